// Fuzzes the console on a screen, differentially: arbitrary sequences of the four operations and
// of the failure report's placing, with arbitrary texts and colours, on screens of several sizes;
// the bytes sent to the terminal are fed to libvterm, whose screen and cursor must equal the
// model's own grid and cursor.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <vterm.h>

#include "common/error.hpp"
#include "console/console.hpp"
#include "console/cp437.hpp"
#include "support/test_console.hpp"

namespace {

using tarnwick::console::ConsoleState;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The input, read byte by byte; zero once it runs out.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : rest(data), left(size) {}
    bool empty() const { return left == 0; }
    std::uint8_t next() {
        if (left == 0) {
            return 0;
        }
        --left;
        return *rest++;
    }
    std::string_view take(std::size_t count) {
        count = std::min(count, left);
        const std::string_view taken(reinterpret_cast<const char*>(rest), count);
        rest += count;
        left -= count;
        return taken;
    }

private:
    const std::uint8_t* rest;
    std::size_t left;
};

// PC colour number to the terminal's palette index: red and blue swap places.
int terminalIndex(int pcColour) {
    constexpr int ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansiOrder[pcColour & 7] + (pcColour & 8);
}

void requireSameScreen(VTerm* terminal, const ConsoleState& console) {
    VTermScreen* screen = vterm_obtain_screen(terminal);
    const auto& model = console.screen();
    for (int line = 1; line <= model.height(); ++line) {
        for (int column = 1; column <= model.width(); ++column) {
            const tarnwick::console::Cell& cell = model.cell(line, column);
            VTermScreenCell shown{};
            vterm_screen_get_cell(screen, VTermPos{line - 1, column - 1}, &shown);
            const char32_t glyph = shown.chars[0] == 0 ? U' ' : shown.chars[0];
            if (cell.asFound) {
                require(glyph == U' ');
                continue;
            }
            // A blank shows only its background; any other glyph its foreground and blink too.
            require(VTERM_COLOR_IS_INDEXED(&shown.bg));
            require(shown.bg.indexed.idx == terminalIndex(cell.colours.background & 7));
            const char32_t expected = tarnwick::console::glyphCodePoint(cell.byte);
            require(glyph == expected);
            if (expected == U' ') {
                continue;
            }
            require(VTERM_COLOR_IS_INDEXED(&shown.fg));
            require(shown.fg.indexed.idx == terminalIndex(cell.colours.foreground & 15));
            require((shown.attrs.blink != 0) == ((cell.colours.foreground & 16) != 0));
        }
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal), &cursor);
    // Until the pending scroll of a start on line N is taken, the cursor is still on line N.
    require(cursor.row + 1 == model.cursor().line + (model.scrollPending() ? 1 : 0));
    require(cursor.col + 1 == std::min(model.cursor().column, model.width()));
}

void requireModelInvariants(const ConsoleState& console, bool cleared) {
    const auto& model = console.screen();
    require(model.cursor().line >= 1 && model.cursor().line <= model.height() - 1);
    require(model.cursor().column >= 1 && model.cursor().column <= model.width() + 1);
    // Line N is never printed on: it is as found, or blank after a clear.
    for (int column = 1; column <= model.width(); ++column) {
        const auto& cell = model.cell(model.height(), column);
        require(cleared ? cell.byte == ' ' && !cell.asFound : cell.asFound);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int widths[] = {80, 40, 13, 132, 2, 1};
    constexpr int heights[] = {25, 10, 3, 4, 50};
    Input input(data, size);
    const int width = widths[input.next() % std::size(widths)];
    const int height = heights[input.next() % std::size(heights)];
    const tarnwick::console::CursorPosition cursor{1 + input.next() % height,
                                                   1 + input.next() % width};

    VTerm* terminal = vterm_new(height, width);
    vterm_set_utf8(terminal, 1);
    vterm_screen_reset(vterm_obtain_screen(terminal), 1);
    const std::string place =
        "\x1b[" + std::to_string(cursor.line) + ";" + std::to_string(cursor.column) + "H";
    vterm_input_write(terminal, place.data(), place.size());

    tarnwick::testing::CapturedOutput captured;
    const std::string& sent = captured.bytes;
    ConsoleState console;
    tarnwick::testing::startTestConsole(
        console,
        {.outputIsTerminal = true, .inputIsTerminal = true, .size = {width, height}, .utf8 = true},
        cursor, captured);
    require(console.output() == tarnwick::console::ConsoleOutput::Screen);

    bool cleared = false;
    while (!input.empty()) {
        const std::uint8_t operation = input.next();
        std::string_view text;
        try {
            switch (operation % 6) {
            case 0:
                tarnwick::console::setColor(console, input.next() % 40 - 4, input.next() % 20);
                break;
            case 1:
                tarnwick::console::setColor(console, input.next() % 40 - 4, input.next() % 20,
                                            input.next() % 20);
                break;
            case 2:
                text = input.take(input.next() % 128);
                tarnwick::console::printText(console, text);
                break;
            case 3:
                text = input.take(input.next() % 128);
                tarnwick::console::printLine(console, text);
                break;
            case 4:
                text = input.take(input.next() % 128);
                tarnwick::console::printReport(console, text);
                break;
            default:
                tarnwick::console::clearScreen(console);
                break;
            }
        } catch (const tarnwick::ProgramError& error) {
            require(error.number == tarnwick::ErrorNumber::IllegalFunctionCall);
        }
        // Byte 12 in a text acts as a clear.
        cleared = cleared || operation % 6 == 5 || text.find('\x0c') != std::string_view::npos;
        requireModelInvariants(console, cleared);
    }
    tarnwick::console::finishConsole(console);
    vterm_input_write(terminal, sent.data(), sent.size());
    requireSameScreen(terminal, console);
    vterm_free(terminal);
    return 0;
}
