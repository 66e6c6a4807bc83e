// The terminal: what standard input and output are, the screen size, the character set, the
// cursor position report, the key wait, and writing to standard output. Nothing here throws.
#pragma once

#include <string_view>

namespace tarnwick::platform {

/// True when standard output (fd 1) is a terminal; a file, pipe, socket or /dev/null is not.
bool standardOutputIsTerminal() noexcept;
/// True when standard input (fd 0) is a terminal.
bool standardInputIsTerminal() noexcept;

struct TerminalSize {
    int columns = 0; ///< 0 when the terminal does not tell
    int lines = 0;
};

/// The size of standard output's terminal (TIOCGWINSZ); 0 x 0 when it cannot be read.
TerminalSize standardOutputSize() noexcept;

/// True when TERM says the terminal takes no escape sequence ("dumb").
bool terminalIsDumb() noexcept;

/// True when the character set of the user's locale (LC_CTYPE from the environment) is UTF-8.
/// The program's own locale is left as "C".
bool localeIsUtf8() noexcept;

struct CursorReport {
    bool known = false;
    int line = 0; ///< from 1, as the terminal reported it
    int column = 0;
};

/// Asks standard output's terminal where its cursor is (ESC[6n) and reads the reply from the same
/// terminal (standard input, or /dev/tty when standard input is not that terminal), waiting at
/// most 250 ms in all. Keys read meanwhile that are not part of the reply are given back to the
/// terminal's input in their order, where the kernel allows it (TIOCSTI). Unknown when there is
/// no such terminal, the run is in its background, or no reply came in time.
CursorReport queryCursorPosition() noexcept;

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

/// True when standard output is a terminal in whose background the run is (started with &).
bool standardOutputInBackground() noexcept;

} // namespace tarnwick::platform
