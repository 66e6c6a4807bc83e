// The console operations: the start rule, setColor, printText, printLine, clearScreen, and the
// placing of the failure report.
#include "console/console.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <span>

#include "common/error.hpp"
#include "common/step_locations.hpp"
#include "console/cp437.hpp"
#include "platform/console_cells.hpp"
#include "platform/signals.hpp"
#include "platform/terminal.hpp"

namespace tarnwick::console {

namespace {

constexpr int defaultWidth = 80;
constexpr int defaultHeight = 25;
constexpr int highestForeground = 31;
constexpr int highestBackground = 15;
constexpr int highestBorder = 15;

// A text area and a line N that stays need three lines; a grid larger than this (a terminal
// reporting an absurd size) is not kept either. Both are driven as a teletype.
constexpr int fewestScreenLines = 3;
constexpr std::int64_t mostScreenCells = std::int64_t{1} << 22;

bool onTerminal(const ConsoleState& console) {
    return console.output == ConsoleOutput::Screen || console.output == ConsoleOutput::Teletype ||
           console.output == ConsoleOutput::Cells;
}

bool drawsWithEscapes(const ConsoleState& console) {
    return console.output == ConsoleOutput::Screen || console.output == ConsoleOutput::Teletype;
}

bool inRange(int value, int highest) {
    return value >= 0 && value <= highest;
}

// Every operation acts on the screen when output goes to the terminal: the first one takes the
// pending scroll of the start rule. A grid the start could not allocate fails the first one.
void beginOperation(ConsoleState& console) {
    if (console.outOfMemoryAtStart) {
        console.outOfMemoryAtStart = false;
        raiseError(ErrorNumber::OutOfMemory, locations::outOfMemory);
    }
    if (onTerminal(console)) {
        console.screen.takePendingScroll();
    }
}

// A terminal, like a file or pipe, gets the bytes gathered until flushOutput (before each
// door-state operation and each wait) or the end of the run, in as few writes as the buffer
// allows. A cell console's cells are written at once, so its bytes (the bell) go with them.
void endOperation(ConsoleState& console) {
    if (console.output == ConsoleOutput::Cells) {
        console.cells.finishOperation(console.screen.cursor());
        console.buffer.flush();
    } else if (onTerminal(console)) {
        console.renderer.finishOperation(console.screen.cursor());
    }
}

void changeColours(ConsoleState& console, int foreground, int background, const int* border) {
    if (!inRange(foreground, highestForeground) || !inRange(background, highestBackground) ||
        (border != nullptr && !inRange(*border, highestBorder))) {
        raiseError(ErrorNumber::IllegalFunctionCall, locations::setColorRange);
    }
    beginOperation(console);
    console.colours = {static_cast<std::uint8_t>(foreground),
                       static_cast<std::uint8_t>(background)};
    // A terminal has no border: the colour is kept and shown nowhere.
    if (border != nullptr) {
        console.border = static_cast<std::uint8_t>(*border);
    }
    endOperation(console);
}

// A text that does not fit into the rest of the line starts on a fresh one, unless the line is
// still empty; it is not broken up here.
bool startsFreshLine(std::int64_t length, std::int64_t width, std::int64_t column) {
    return column != 1 && length > width - column + 1;
}

void print(ConsoleState& console, std::string_view text, bool endsLine) {
    beginOperation(console);
    const auto length = static_cast<std::int64_t>(text.size());
    if (onTerminal(console)) {
        Screen& screen = console.screen;
        if (startsFreshLine(length, screen.width(), screen.cursor().column)) {
            screen.endLine(console.colours);
        }
        for (const char byte : text) {
            screen.putByte(static_cast<std::uint8_t>(byte), console.colours);
        }
        if (endsLine) {
            screen.endLine(console.colours);
        }
    } else {
        StreamOutput& stream = console.stream;
        if (startsFreshLine(length, console.width, stream.column())) {
            stream.endLine(console.buffer);
        }
        stream.putText(text, console.buffer);
        if (endsLine) {
            stream.endLine(console.buffer);
        }
    }
    endOperation(console);
}

ConsoleOutput terminalOutput(const ConsoleStart& start, int width, int height) {
    if (start.dumbTerminal) {
        return ConsoleOutput::PlainTerminal;
    }
    const bool fits = height >= fewestScreenLines &&
                      std::int64_t{width} * std::int64_t{height} <= mostScreenCells;
    // A cell console takes no escape sequence: one it cannot draw as a screen gets the text as
    // plain glyph bytes, as a terminal without escape sequences does.
    if (start.cellConsole) {
        return (start.cursorKnown && fits) ? ConsoleOutput::Cells : ConsoleOutput::PlainTerminal;
    }
    return (start.cursorKnown && fits) ? ConsoleOutput::Screen : ConsoleOutput::Teletype;
}

} // namespace

// A cell console's text stream: its line ends and bell stay controls (the stream writes a CR or
// LF byte only as a line end), every other byte goes out as its glyph.
void ConsoleSink::bytesWritten(std::string_view bytes) noexcept {
    if (target == Target::StandardOutput) {
        platform::writeStandardOutput(bytes);
        return;
    }
    if (target == Target::Capture) {
        try {
            capture->append(bytes);
        } catch (...) {
            // A capture is a test's; a byte it cannot hold is lost as a failed write would be.
        }
        return;
    }
    constexpr char bell = 7;
    std::array<char16_t, 512> glyphs{};
    while (!bytes.empty()) {
        const std::size_t count = std::min(bytes.size(), glyphs.size());
        for (std::size_t at = 0; at < count; ++at) {
            const auto byte = static_cast<std::uint8_t>(bytes[at]);
            const bool control = bytes[at] == '\r' || bytes[at] == '\n' || bytes[at] == bell;
            glyphs[at] = control ? char16_t{byte} : static_cast<char16_t>(glyphCodePoint(byte));
        }
        platform::writeConsoleText(std::span<const char16_t>(glyphs.data(), count));
        bytes.remove_prefix(count);
    }
}

void startConsoleWith(ConsoleState& console, const ConsoleStart& start) {
    console.outputRedirected = start.outputRedirected;
    console.inputRedirected = start.inputRedirected;
    console.background = !start.outputRedirected && start.background;
    console.discardsInputAtEnd = false;
    console.colours = startColours;
    console.border = 0;
    console.outOfMemoryAtStart = false;
    console.sink.aimAt(console.capturedOutput != nullptr ? ConsoleSink::Target::Capture
                                                         : ConsoleSink::Target::StandardOutput,
                       console.capturedOutput);
    console.buffer.setSink(&console.sink);

    const bool sizeKnown = start.width > 0 && start.height > 0;
    console.width = sizeKnown ? start.width : defaultWidth;
    console.height = sizeKnown ? start.height : defaultHeight;
    if (start.outputRedirected) {
        console.output = ConsoleOutput::Stream;
        console.width = defaultWidth;
        console.height = defaultHeight;
        console.stream.start(StreamStyle::Plain, false);
        return;
    }
    console.output = terminalOutput(start, console.width, console.height);
    // Only a query that went unanswered can leave a report on its way; a run in the background
    // asked nothing, and the input it would discard is the foreground's.
    console.discardsInputAtEnd =
        console.output == ConsoleOutput::Teletype && !start.cursorKnown && !start.background;
    if (console.output == ConsoleOutput::PlainTerminal) {
        // A cell console decodes bytes in its own output code page: its text goes out as glyphs.
        if (start.cellConsole) {
            console.stream.start(StreamStyle::CellGlyphs, false);
            if (console.capturedOutput == nullptr) {
                console.sink.aimAt(ConsoleSink::Target::CellConsoleText, nullptr);
            }
            return;
        }
        console.stream.start(StreamStyle::Glyphs, start.utf8);
        return;
    }
    // The console keeps its own cells: the model only follows the cursor and the text area, so
    // the start needs no memory for a grid.
    if (console.output == ConsoleOutput::Cells) {
        const CursorPosition cursor{std::clamp(start.cursor.line, 1, console.height),
                                    std::clamp(start.cursor.column, 1, console.width)};
        console.screen.start(console.width, console.height, cursor, false);
        console.cells.start(console.width, console.height);
        console.screen.reportChangesTo(&console.cells);
        return;
    }

    // A teletype's model starts at column 1 of the text area's last line: a program is started
    // after a line end, and every line end from there on moves the text up, as a teletype's does.
    // Its grid is not kept: nothing shows where its lines really are.
    bool screen = console.output == ConsoleOutput::Screen;
    const int modelHeight = std::max(console.height, 2);
    CursorPosition terminalCursor =
        screen ? CursorPosition{std::clamp(start.cursor.line, 1, modelHeight),
                                std::clamp(start.cursor.column, 1, console.width)}
               : CursorPosition{modelHeight - 1, 1};
    try {
        console.screen.start(console.width, modelHeight, terminalCursor, screen);
    } catch (const std::bad_alloc&) {
        // Without a grid the report of error 7 can still be drawn, as on a teletype.
        screen = false;
        console.output = ConsoleOutput::Teletype;
        console.outOfMemoryAtStart = true;
        terminalCursor = {modelHeight - 1, 1};
        console.screen.start(console.width, modelHeight, terminalCursor, false);
    }
    console.renderer.start(screen ? TerminalStyle::Screen : TerminalStyle::Teletype, start.utf8,
                           console.width, modelHeight, terminalCursor, console.buffer);
    console.screen.reportChangesTo(&console.renderer);
}

// When output is redirected nothing but the stream is set up: no locale, no terminal query.
void startConsole(ConsoleState& console) {
    const platform::ConsoleDescription found = platform::describeConsole();
    ConsoleStart start;
    start.outputRedirected = !found.outputIsTerminal;
    if (!start.outputRedirected) {
        start.inputRedirected = !found.inputIsTerminal;
        start.dumbTerminal = found.dumb;
        start.cellConsole = found.cells;
        start.width = found.size.columns;
        start.height = found.size.lines;
        start.utf8 = found.utf8;
        start.background = found.background;
        start.cursorKnown = found.cursor.known;
        start.cursor = {found.cursor.line, found.cursor.column};
    }
    console.capturedOutput = nullptr;
    startConsoleWith(console, start);
    console.ownsTerminal = true;
    if (drawsWithEscapes(console)) {
        platform::setTerminalRestoreBytes(console.renderer.restoreSequence());
    }
}

void finishConsole(ConsoleState& console) noexcept {
    if (!drawsWithEscapes(console)) {
        console.buffer.flush();
        return;
    }
    console.renderer.finishRun();
    console.buffer.flush();
    if (!console.ownsTerminal) {
        return;
    }
    platform::setTerminalRestoreBytes({});
    // A cursor report that came too late must not reach the shell as typed keys.
    if (console.discardsInputAtEnd) {
        platform::discardTerminalInput();
    }
}

void flushOutput(ConsoleState& console) noexcept {
    console.buffer.flush();
}

void setColor(ConsoleState& console, int foreground, int background) {
    changeColours(console, foreground, background, nullptr);
}

void setColor(ConsoleState& console, int foreground, int background, int border) {
    changeColours(console, foreground, background, &border);
}

void printText(ConsoleState& console, std::string_view text) {
    print(console, text, false);
}

void printLine(ConsoleState& console, std::string_view text) {
    print(console, text, true);
}

void clearScreen(ConsoleState& console) {
    beginOperation(console);
    if (onTerminal(console)) {
        console.screen.clear(console.colours);
    }
    endOperation(console);
}

// The model keeps the report inside the text area and breaks its line at the width, so the
// terminal never wraps or scrolls on its own; only the stream gets the bytes as they are.
void printReport(ConsoleState& console, std::string_view bytes) noexcept {
    if (!onTerminal(console)) {
        console.buffer.append(bytes);
        return;
    }
    Screen& screen = console.screen;
    screen.takePendingScroll();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<std::uint8_t>(bytes[at]);
        if (byte == '\r' || byte == '\n') {
            if (byte == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
                ++at;
            }
            screen.endLine(console.colours);
            continue;
        }
        screen.putByte(byte, console.colours);
    }
    endOperation(console);
}

bool consoleInteractive(const ConsoleState& console) noexcept {
    return !console.outputRedirected && !console.inputRedirected && !console.background;
}

} // namespace tarnwick::console
