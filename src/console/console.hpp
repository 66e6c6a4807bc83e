// The console: colours, printing, clearing, on the screen or on a redirected standard output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/cell_renderer.hpp"
#include "console/screen.hpp"
#include "console/stream_output.hpp"
#include "console/terminal_renderer.hpp"

namespace tarnwick::console {

/// Where the console's output goes, fixed at start.
enum class ConsoleOutput : std::uint8_t {
    Stream,        ///< standard output is not a terminal: the plain byte stream
    PlainTerminal, ///< a terminal that takes no escape sequence (TERM=dumb): the stream's rules
    Teletype,      ///< a terminal that reported no cursor position: colours and text only
    Screen,        ///< a terminal drawn as the screen model, cell by cell
    Cells,         ///< a cell console drawn as the screen model through its cell operations
};

/// What the start finds out about standard input and output. startConsole asks the system;
/// tests give it directly.
struct ConsoleStart {
    bool outputRedirected = true;
    bool inputRedirected = true;
    bool dumbTerminal = false;
    /// Standard output is a cell console: drawn through its cells, never with escape sequences.
    bool cellConsole = false;
    bool utf8 = false;
    int width = 0; ///< 0 when the terminal does not tell; then the screen is 80 x 25
    int height = 0;
    bool cursorKnown = false;
    CursorPosition cursor; ///< the cursor position report, when cursorKnown
    /// The run is not in the foreground of its terminal (started with &): the terminal is driven
    /// as a teletype, nothing is asked of it and nothing waits for a key.
    bool background = false;
};

/// Where the console's bytes go: standard output, a cell console's text (its bytes as glyphs), or
/// a capture when one is given before the start.
class ConsoleSink final : public OutputSink {
public:
    enum class Target : std::uint8_t { StandardOutput, CellConsoleText, Capture };
    void aimAt(Target newTarget, std::string* newCapture) noexcept {
        target = newTarget;
        capture = newCapture;
    }
    void bytesWritten(std::string_view bytes) noexcept override;

private:
    Target target = Target::StandardOutput;
    std::string* capture = nullptr;
};

/// The console state of the run: where output goes, the screen, the cursor and the colours.
/// It refers to itself once started, so it is neither copied nor moved.
struct ConsoleState {
    ConsoleState() = default;
    ConsoleState(const ConsoleState&) = delete;
    ConsoleState& operator=(const ConsoleState&) = delete;

    ConsoleOutput output = ConsoleOutput::Stream;
    bool outputRedirected = true;
    /// Looked at only when output is not redirected (else the console is not interactive anyway).
    bool inputRedirected = true;
    /// Started in the background of its terminal: not interactive.
    bool background = false;
    /// A teletype whose cursor report may still come: its input is discarded at the end.
    bool discardsInputAtEnd = false;
    Colours colours = startColours;
    std::uint8_t border = 0;
    /// The width that decides where a text starts a fresh line; 80 when output is redirected.
    int width = 80;
    int height = 25;
    Screen screen;
    TerminalRenderer renderer;
    CellRenderer cells;
    StreamOutput stream;
    OutputBuffer buffer;
    ConsoleSink sink;
    /// When set before the start, the output bytes are appended here instead of being written.
    std::string* capturedOutput = nullptr;
    /// True when startConsole set the console up on the process's own standard output.
    bool ownsTerminal = false;
    /// True when the start found no memory for the screen's grid: the console is then driven as
    /// a teletype, and its first operation raises error 7.
    bool outOfMemoryAtStart = false;
};

/// Sets up the console state from standard input and output as they are at start.
void startConsole(ConsoleState& console);

/// Sets up the console state from what a start found, with no system call. Without memory for
/// the screen's grid it drives the terminal as a teletype and leaves error 7 to the first
/// operation (outOfMemoryAtStart).
void startConsoleWith(ConsoleState& console, const ConsoleStart& start);

/// Writes out what is still held of the console's output, on a terminal as on a redirected
/// standard output: before the door-state file is touched and before any wait. The end of the
/// run (finishConsole) does it too.
void flushOutput(ConsoleState& console) noexcept;

/// Writes out what is still held, and puts the terminal back as it was found (modes only; the
/// screen and cursor stay as drawn).
void finishConsole(ConsoleState& console) noexcept;

/// Sets the colours for the output that follows; keeps the border. Raises error 5 when a value
/// is out of range, and then changes nothing.
void setColor(ConsoleState& console, int foreground, int background);
/// As above, and sets the border colour too.
void setColor(ConsoleState& console, int foreground, int background, int border);

/// Prints text, starting a fresh line first when it does not fit into the rest of the line.
void printText(ConsoleState& console, std::string_view text);
/// Prints text as printText does, then ends the line.
void printLine(ConsoleState& console, std::string_view text);
/// Blanks the whole screen in the current colours and puts the cursor in line 1, column 1.
void clearScreen(ConsoleState& console);

/// Writes the failure report's bytes as they come, in the colours in force, with no fresh-line
/// rule. On a terminal drawn as a screen or a teletype they are placed as the screen model places
/// text: CR LF (or a lone CR or LF) is a line end in the text area and a line longer than the
/// width is broken at the width. Anywhere else the bytes go out unchanged. Needs no heap memory.
void printReport(ConsoleState& console, std::string_view bytes) noexcept;

/// True when neither standard input nor standard output is redirected and the run did not start
/// in the background of its terminal.
bool consoleInteractive(const ConsoleState& console) noexcept;

} // namespace tarnwick::console
