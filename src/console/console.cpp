// The console operations: the start rule, setColor, printText, printLine, clearScreen, and the
// placing of the failure report.
#include "console/console.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <span>

#include "common/control_bytes.hpp"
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

bool inRange(int value, int highest) {
    return value >= 0 && value <= highest;
}

// A text that does not fit into the rest of the line starts on a fresh one, unless the line is
// still empty; it is not broken up here.
bool startsFreshLine(std::int64_t length, std::int64_t width, std::int64_t column) {
    return column != 1 && length > width - column + 1;
}

ConsoleOutput terminalOutput(const platform::ConsoleDescription& found,
                             const platform::CursorReport& cursor, int width, int height) {
    if (found.dumb) {
        return ConsoleOutput::PlainTerminal;
    }
    const bool fits = height >= fewestScreenLines &&
                      std::int64_t{width} * std::int64_t{height} <= mostScreenCells;
    // A cell console takes no escape sequence: one it cannot draw as a screen gets the text as
    // plain glyph bytes, as a terminal without escape sequences does.
    if (found.cells) {
        return (cursor.known && fits) ? ConsoleOutput::Cells : ConsoleOutput::PlainTerminal;
    }
    return (cursor.known && fits) ? ConsoleOutput::Screen : ConsoleOutput::Teletype;
}

// The process's standard output: its bytes as they are.
class StandardOutputSink final : public OutputSink {
public:
    void bytesWritten(std::string_view bytes) noexcept override {
        platform::writeStandardOutput(bytes);
    }
};

// A cell console's text stream: its line ends and bell stay controls (the stream writes a CR or
// LF byte only as a line end), every other byte goes out as its glyph.
class CellConsoleTextSink final : public OutputSink {
public:
    void bytesWritten(std::string_view bytes) noexcept override;
};

void CellConsoleTextSink::bytesWritten(std::string_view bytes) noexcept {
    std::array<char16_t, 512> glyphs{};
    while (!bytes.empty()) {
        const std::size_t count = std::min(bytes.size(), glyphs.size());
        for (std::size_t at = 0; at < count; ++at) {
            const auto byte = static_cast<std::uint8_t>(bytes[at]);
            const bool control = bytes[at] == controls::carriageReturn ||
                                 bytes[at] == controls::lineFeed || bytes[at] == controls::bell;
            glyphs[at] = control ? char16_t{byte} : static_cast<char16_t>(glyphCodePoint(byte));
        }
        platform::writeConsoleText(std::span<const char16_t>(glyphs.data(), count));
        bytes.remove_prefix(count);
    }
}

StandardOutputSink standardOutput;
CellConsoleTextSink cellConsoleText;

} // namespace

OutputSink& standardOutputSink() noexcept {
    return standardOutput;
}

OutputSink& cellConsoleTextSink() noexcept {
    return cellConsoleText;
}

bool ConsoleState::onTerminal() const {
    return outputKind == ConsoleOutput::Screen || outputKind == ConsoleOutput::Teletype ||
           outputKind == ConsoleOutput::Cells;
}

bool ConsoleState::drawsWithEscapes() const {
    return outputKind == ConsoleOutput::Screen || outputKind == ConsoleOutput::Teletype;
}

// Every operation acts on the screen when output goes to the terminal: the first one takes the
// pending scroll of the start rule. A grid the start could not allocate fails the first one.
void ConsoleState::beginOperation() {
    if (outOfMemoryAtStart) {
        outOfMemoryAtStart = false;
        raiseError(ErrorNumber::OutOfMemory, locations::outOfMemory);
    }
    if (onTerminal()) {
        takePendingScroll();
    }
}

void ConsoleState::takePendingScroll() {
    if (screenModel.scrollPending()) {
        screenModel.takePendingScroll();
    }
}

// A terminal, like a file or pipe, gets the bytes gathered until flushOutput (before each
// door-state operation and each wait) or the end of the run, in as few writes as the buffer
// allows. A cell console's cells are written at once.
void ConsoleState::endOperation() {
    if (outputKind == ConsoleOutput::Cells) {
        cells.finishOperation(screenModel.cursor());
        buffer.flush();
    } else if (onTerminal()) {
        renderer.finishOperation(screenModel.cursor());
    }
}

void ConsoleState::changeColours(int foreground, int background, const int* border) {
    if (!inRange(foreground, highestForeground) || !inRange(background, highestBackground) ||
        (border != nullptr && !inRange(*border, highestBorder))) {
        raiseError(ErrorNumber::IllegalFunctionCall, locations::setColorRange);
    }
    beginOperation();
    currentColours = {static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(background)};
    // A terminal has no border: the colour is kept and shown nowhere.
    if (border != nullptr) {
        borderColour = static_cast<std::uint8_t>(*border);
    }
    endOperation();
}

void ConsoleState::print(std::string_view text, bool endsLine) {
    beginOperation();
    const auto length = static_cast<std::int64_t>(text.size());
    if (onTerminal()) {
        if (startsFreshLine(length, screenModel.width(), screenModel.cursor().column)) {
            screenModel.endLine(currentColours);
        }
        for (const char byte : text) {
            screenModel.putByte(static_cast<std::uint8_t>(byte), currentColours);
        }
        if (endsLine) {
            screenModel.endLine(currentColours);
        }
    } else {
        if (startsFreshLine(length, width, stream.column())) {
            stream.endLine(buffer);
        }
        stream.putText(text, buffer);
        if (endsLine) {
            stream.endLine(buffer);
        }
    }
    endOperation();
}

// The screen model and its renderer, for a terminal drawn as a screen, a teletype or cells.
void ConsoleState::startModel(const platform::CursorReport& cursor, bool utf8) {
    // The console keeps its own cells: the model only follows the cursor and the text area, so
    // the start needs no memory for a grid.
    if (outputKind == ConsoleOutput::Cells) {
        const CursorPosition found{std::clamp(cursor.line, 1, height),
                                   std::clamp(cursor.column, 1, width)};
        screenModel.start(width, height, found, false);
        cells.start(width, height);
        screenModel.reportChangesTo(&cells);
        return;
    }
    // A teletype's model starts at column 1 of the text area's last line: a program is started
    // after a line end, and every line end from there on moves the text up, as a teletype's does.
    // Its grid is not kept: nothing shows where its lines really are.
    bool screen = outputKind == ConsoleOutput::Screen;
    const int modelHeight = std::max(height, 2);
    CursorPosition terminalCursor = screen ? CursorPosition{std::clamp(cursor.line, 1, modelHeight),
                                                            std::clamp(cursor.column, 1, width)}
                                           : CursorPosition{modelHeight - 1, 1};
    try {
        screenModel.start(width, modelHeight, terminalCursor, screen);
    } catch (const std::bad_alloc&) {
        // Without a grid the report of error 7 can still be drawn, as on a teletype.
        screen = false;
        outputKind = ConsoleOutput::Teletype;
        outOfMemoryAtStart = true;
        terminalCursor = {modelHeight - 1, 1};
        screenModel.start(width, modelHeight, terminalCursor, false);
    }
    renderer.start(screen ? TerminalStyle::Screen : TerminalStyle::Teletype, utf8, width,
                   modelHeight, terminalCursor, buffer);
    screenModel.reportChangesTo(&renderer);
}

void startConsole(ConsoleState& console, const platform::ConsoleDescription& found,
                  const platform::CursorReport& cursor, OutputSink& sink) {
    console.background = found.outputIsTerminal && found.background;
    console.inputIsTerminal = found.inputIsTerminal;
    console.discardsInput = false;
    console.currentColours = startColours;
    console.borderColour = 0;
    console.outOfMemoryAtStart = false;
    console.ownsTerminal = false;
    console.buffer.setSink(&sink);

    if (!found.outputIsTerminal) {
        console.outputKind = ConsoleOutput::Stream;
        console.width = defaultWidth;
        console.height = defaultHeight;
        console.stream.start(StreamStyle::Plain, false);
        return;
    }
    const bool sizeKnown = found.size.columns > 0 && found.size.lines > 0;
    console.width = sizeKnown ? found.size.columns : defaultWidth;
    console.height = sizeKnown ? found.size.lines : defaultHeight;
    console.outputKind = terminalOutput(found, cursor, console.width, console.height);
    // Only a query that went unanswered can leave a report on its way; a run in the background
    // asked nothing, and the input it would discard is the foreground's.
    console.discardsInput =
        console.outputKind == ConsoleOutput::Teletype && !cursor.known && !found.background;
    if (console.outputKind == ConsoleOutput::PlainTerminal) {
        // A cell console decodes bytes in its own output code page: its text goes out as glyphs.
        console.stream.start(found.cells ? StreamStyle::CellGlyphs : StreamStyle::Glyphs,
                             !found.cells && found.utf8);
        return;
    }
    console.startModel(cursor, found.utf8);
}

// When output is redirected nothing but the stream is set up: no locale, no terminal query. The
// terminal's stops are ignored before anything is changed on it; a terminal that takes no escape
// sequence is asked nothing, and from the background a read of the reply would stop the run
// (SIGTTIN).
void startConsoleOnStandardOutput(ConsoleState& console) {
    const platform::ConsoleDescription found = platform::describeConsole();
    platform::CursorReport cursor;
    if (found.outputIsTerminal) {
        platform::ignoreTerminalStops();
        if (!found.dumb && !found.background) {
            cursor = platform::queryCursorGivingKeysBack();
        }
    }
    startConsole(console, found, cursor,
                 found.cells ? cellConsoleTextSink() : standardOutputSink());
    console.ownsTerminal = true;
    if (console.drawsWithEscapes()) {
        platform::setTerminalRestoreBytes(console.renderer.restoreSequence());
    }
}

void finishConsole(ConsoleState& console) noexcept {
    if (!console.drawsWithEscapes()) {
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
    if (console.discardsInput) {
        platform::discardTerminalInput();
    }
}

void flushOutput(ConsoleState& console) noexcept {
    console.buffer.flush();
}

void setColor(ConsoleState& console, int foreground, int background) {
    console.changeColours(foreground, background, nullptr);
}

void setColor(ConsoleState& console, int foreground, int background, int border) {
    console.changeColours(foreground, background, &border);
}

void printText(ConsoleState& console, std::string_view text) {
    console.print(text, false);
}

void printLine(ConsoleState& console, std::string_view text) {
    console.print(text, true);
}

void clearScreen(ConsoleState& console) {
    console.beginOperation();
    if (console.onTerminal()) {
        console.screenModel.clear(console.currentColours);
    }
    console.endOperation();
}

// The model keeps the report inside the text area and breaks its line at the width, so the
// terminal never wraps or scrolls on its own; only the stream gets the bytes as they are.
void printReport(ConsoleState& console, std::string_view bytes) noexcept {
    if (!console.onTerminal()) {
        console.buffer.append(bytes);
        return;
    }
    console.takePendingScroll();
    Screen& screen = console.screenModel;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<std::uint8_t>(bytes[at]);
        if (byte == controls::carriageReturn || byte == controls::lineFeed) {
            if (byte == controls::carriageReturn && at + 1 < bytes.size() &&
                bytes[at + 1] == controls::lineFeed) {
                ++at;
            }
            screen.endLine(console.currentColours);
            continue;
        }
        screen.putByte(byte, console.currentColours);
    }
    console.endOperation();
}

bool consoleInteractive(const ConsoleState& console) noexcept {
    return console.outputKind != ConsoleOutput::Stream && console.inputIsTerminal &&
           !console.background;
}

} // namespace tarnwick::console
