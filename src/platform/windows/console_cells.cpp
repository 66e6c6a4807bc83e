// The Windows console's cells: glyphs and attributes written straight into the screen buffer,
// the text area scrolled inside it, the cursor placed; all counted in the console's window.
#include "platform/console_cells.hpp"

#include <algorithm>
#include <array>

#include <windows.h>

namespace tarnwick::platform {

namespace {

HANDLE outputHandle() {
    return GetStdHandle(STD_OUTPUT_HANDLE);
}

bool windowOf(HANDLE output, SMALL_RECT& window) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output, &info) == 0) {
        return false;
    }
    window = info.srWindow;
    return true;
}

SHORT windowLine(const SMALL_RECT& window, int line) {
    return static_cast<SHORT>(window.Top + line - 1);
}

SHORT windowColumn(const SMALL_RECT& window, int column) {
    return static_cast<SHORT>(window.Left + column - 1);
}

} // namespace

bool standardOutputIsCellConsole() noexcept {
    DWORD mode = 0;
    return GetConsoleMode(outputHandle(), &mode) != 0;
}

void writeConsoleCells(int line, int column, std::span<const ConsoleCell> cells) noexcept {
    const HANDLE output = outputHandle();
    SMALL_RECT window{};
    if (!windowOf(output, window) || line < 1 || column < 1) {
        return;
    }
    const int width = window.Right - window.Left + 1;
    std::size_t count = cells.size();
    if (column > width || count == 0) {
        return;
    }
    count = std::min<std::size_t>(
        {count, static_cast<std::size_t>(width - column + 1), mostConsoleCellsAtOnce});
    std::array<CHAR_INFO, mostConsoleCellsAtOnce> row{};
    for (std::size_t at = 0; at < count; ++at) {
        row[at].Char.UnicodeChar = static_cast<WCHAR>(cells[at].glyph);
        row[at].Attributes = cells[at].attribute;
    }
    const SHORT first = windowColumn(window, column);
    SMALL_RECT target{first, windowLine(window, line),
                      static_cast<SHORT>(first + static_cast<SHORT>(count) - 1),
                      windowLine(window, line)};
    WriteConsoleOutputW(output, row.data(), COORD{static_cast<SHORT>(count), 1}, COORD{0, 0},
                        &target);
}

// The lines move inside a clip of lines 1 to lastLine, so line 1 leaves through its top and the
// lines below are never touched.
void scrollConsoleLines(int lastLine, std::uint8_t attribute) noexcept {
    const HANDLE output = outputHandle();
    SMALL_RECT window{};
    if (!windowOf(output, window) || lastLine < 2) {
        return;
    }
    const SMALL_RECT moved{window.Left, windowLine(window, 2), window.Right,
                           windowLine(window, lastLine)};
    const SMALL_RECT clip{window.Left, window.Top, window.Right, windowLine(window, lastLine)};
    CHAR_INFO blank{};
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = attribute;
    ScrollConsoleScreenBufferW(output, &moved, &clip, COORD{window.Left, window.Top}, &blank);
}

void setConsoleCursor(int line, int column) noexcept {
    const HANDLE output = outputHandle();
    SMALL_RECT window{};
    if (!windowOf(output, window)) {
        return;
    }
    SetConsoleCursorPosition(output, COORD{windowColumn(window, column), windowLine(window, line)});
}

// WriteConsoleW takes the glyphs as they are, whatever the console's output code page.
void writeConsoleText(std::span<const char16_t> text) noexcept {
    const HANDLE output = outputHandle();
    while (!text.empty()) {
        const std::size_t chunk = std::min<std::size_t>(text.size(), 0x4000);
        std::array<WCHAR, 0x4000> units{};
        std::copy_n(text.begin(), chunk, units.begin());
        DWORD written = 0;
        if (WriteConsoleW(output, units.data(), static_cast<DWORD>(chunk), &written, nullptr) ==
                0 ||
            written == 0) {
            return;
        }
        text = text.subspan(std::min<std::size_t>(written, chunk));
    }
}

// With processed output (the console's default) BEL sounds and writes no cell.
void ringConsoleBell() noexcept {
    const HANDLE output = outputHandle();
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode) == 0 || (mode & ENABLE_PROCESSED_OUTPUT) == 0) {
        return;
    }
    DWORD written = 0;
    WriteConsoleW(output, L"\a", 1, &written, nullptr);
}

} // namespace tarnwick::platform
