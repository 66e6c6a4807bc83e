// The terminal: what standard input and output are, the screen size, the character set, the
// cursor position report, the key wait, and writing to standard output. Nothing here throws.
#pragma once

#include <string_view>

namespace tarnwick::platform {

struct TerminalSize {
    int columns = 0; ///< 0 when the terminal does not tell
    int lines = 0;
};

struct CursorReport {
    bool known = false;
    int line = 0; ///< from 1, as the terminal reported it
    int column = 0;
};

/// What standard input and output are, for the console's start, found in one go.
struct ConsoleDescription {
    /// Standard output is a terminal (or a console); a file, pipe, socket or /dev/null is not,
    /// and then nothing else is asked.
    bool outputIsTerminal = false;
    /// Standard input is a terminal.
    bool inputIsTerminal = false;
    /// TERM says the terminal takes no escape sequence ("dumb").
    bool dumb = false;
    /// Standard output is a cell console, drawn through its cells (Windows).
    bool cells = false;
    /// The size of standard output's terminal; 0 x 0 when it does not tell.
    TerminalSize size;
    /// The character set of the user's locale is UTF-8, as its name in the environment says
    /// (LC_ALL, LC_CTYPE, LANG); no locale file is read, and the program's own locale stays "C".
    bool utf8 = false;
    /// The run is in the background of standard output's terminal (started with &).
    bool background = false;
};

/// Describes standard input and output for the console's start. Only asks: changes nothing.
ConsoleDescription describeConsole() noexcept;

/// Where the cursor of standard output's terminal is, for a terminal that takes escape sequences
/// and whose foreground the run is in, once its stops are ignored. On a terminal the question is
/// ESC[6n, whose reply is read from the same terminal within 250 ms; this changes the terminal:
/// its modes are set for reading the reply (saved first, and their restore on SIGTERM and SIGHUP
/// armed) and put back to the run's own after it, and keys typed meanwhile are given back to its
/// input in their order, where the kernel allows it (TIOCSTI). A console knows its cursor: it is
/// only asked.
CursorReport queryCursorGivingKeysBack() noexcept;

/// Discards input waiting on standard output's terminal (a cursor report that came too late);
/// nothing when the run is in that terminal's background.
void discardTerminalInput() noexcept;

/// Writes all of bytes to standard output, retrying after interruptions and partial writes;
/// a failure is ignored.
void writeStandardOutput(std::string_view bytes) noexcept;

/// Waits for one key press on standard input's terminal, not shown: discards keys typed before,
/// reads one key (all the bytes of a key that sends several), restores the terminal's modes.
/// Returns at once when standard input is not a terminal or the run is in its background, and on
/// a hang-up.
void waitForKey() noexcept;

} // namespace tarnwick::platform
