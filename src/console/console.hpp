// The console: colours, printing, clearing, on the screen or on a redirected standard output.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/cell_renderer.hpp"
#include "console/screen.hpp"
#include "console/stream_output.hpp"
#include "console/terminal_renderer.hpp"
#include "platform/terminal.hpp"

namespace tarnwick::console {

/// Where the console's output goes, fixed at start.
enum class ConsoleOutput : std::uint8_t {
    Stream,        ///< standard output is not a terminal: the plain byte stream
    PlainTerminal, ///< a terminal that takes no escape sequence (TERM=dumb): the stream's rules
    Teletype,      ///< a terminal that reported no cursor position: colours and text only
    Screen,        ///< a terminal drawn as the screen model, cell by cell
    Cells,         ///< a cell console drawn as the screen model through its cell operations
};

/// The process's standard output as a sink: the bytes as they are, to a terminal, a file or a
/// pipe.
OutputSink& standardOutputSink() noexcept;
/// A cell console's text as a sink: each byte shown by its glyph; its line ends and bell stay
/// controls.
OutputSink& cellConsoleTextSink() noexcept;

class ConsoleState;

/// Starts the console on the process's own standard input and output, as the run finds them: asks
/// the platform what they are and, on a terminal, ignores its stops, asks it where its cursor is
/// (which sets its reading modes for the reply and gives keys typed meanwhile back) and arms
/// SIGTERM and SIGHUP to put it back. Its bytes go to standard output, or to the cell console.
void startConsoleOnStandardOutput(ConsoleState& console);

/// Starts the console from what the platform found of standard input and output and where the
/// terminal's cursor is (not known: it did not say, or was not asked), its bytes handed to sink,
/// which outlives the console. No system call. Without memory for the screen's grid it drives
/// the terminal as a teletype and leaves error 7 to the first operation.
void startConsole(ConsoleState& console, const platform::ConsoleDescription& found,
                  const platform::CursorReport& cursor, OutputSink& sink);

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

/// The console state of the run: where output goes, the screen, the cursor and the colours, held
/// behind the console operations above. It refers to itself once started, so it is neither
/// copied nor moved.
class ConsoleState {
public:
    ConsoleState() = default;
    ConsoleState(const ConsoleState&) = delete;
    ConsoleState& operator=(const ConsoleState&) = delete;

    ConsoleOutput output() const { return outputKind; }
    Colours colours() const { return currentColours; }
    std::uint8_t border() const { return borderColour; }
    /// The screen model; its grid is kept only when output is Screen.
    const Screen& screen() const { return screenModel; }
    /// The stream column, when output is Stream or PlainTerminal.
    std::int64_t streamColumn() const { return stream.column(); }
    /// A teletype whose cursor report may still come: its input is discarded at the end.
    bool discardsInputAtEnd() const { return discardsInput; }

private:
    friend void startConsoleOnStandardOutput(ConsoleState& console);
    friend void startConsole(ConsoleState& console, const platform::ConsoleDescription& found,
                             const platform::CursorReport& cursor, OutputSink& sink);
    friend void flushOutput(ConsoleState& console) noexcept;
    friend void finishConsole(ConsoleState& console) noexcept;
    friend void setColor(ConsoleState& console, int foreground, int background);
    friend void setColor(ConsoleState& console, int foreground, int background, int border);
    friend void printText(ConsoleState& console, std::string_view text);
    friend void printLine(ConsoleState& console, std::string_view text);
    friend void clearScreen(ConsoleState& console);
    friend void printReport(ConsoleState& console, std::string_view bytes) noexcept;
    friend bool consoleInteractive(const ConsoleState& console) noexcept;

    bool onTerminal() const;
    bool drawsWithEscapes() const;
    void beginOperation();
    void takePendingScroll();
    void endOperation();
    void changeColours(int foreground, int background, const int* border);
    void print(std::string_view text, bool endsLine);
    void startModel(const platform::CursorReport& cursor, bool utf8);

    ConsoleOutput outputKind = ConsoleOutput::Stream;
    /// Looked at only on a terminal (else the console is not interactive anyway).
    bool inputIsTerminal = false;
    /// Started in the background of its terminal: not interactive.
    bool background = false;
    bool discardsInput = false;
    Colours currentColours = startColours;
    std::uint8_t borderColour = 0;
    /// The width that decides where a text starts a fresh line; 80 when output is redirected.
    int width = 80;
    int height = 25;
    Screen screenModel;
    TerminalRenderer renderer;
    CellRenderer cells;
    StreamOutput stream;
    OutputBuffer buffer;
    /// True when the console was started on the process's own standard output: its end puts
    /// that terminal back.
    bool ownsTerminal = false;
    /// True when the start found no memory for the screen's grid: the console is then driven as
    /// a teletype, and its first operation raises error 7.
    bool outOfMemoryAtStart = false;
};

} // namespace tarnwick::console
