// The signals of the run, the terminal settings it makes, and putting the terminal back on
// SIGTERM and SIGHUP. Nothing here throws.
#pragma once

#include <string_view>

namespace tarnwick::platform {

/// Ignores for the whole run SIGINT (Ctrl-C), SIGQUIT (Ctrl-\) and SIGTSTP (Ctrl-Z), so that no
/// key stops the run with its terminal settings changed; SIGTTIN and SIGTTOU, so that the
/// terminal never stops a run moved to its background (a read there fails with EIO instead);
/// SIGXFSZ, so that a file size limit is a failed write (EFBIG); and SIGPIPE.
void ignoreKeyboardBreak() noexcept;

/// When standard output is a terminal and the run is in its foreground: turns echo off (a break
/// prints no ^C onto the screen) and NOFLSH on (a break flushes nothing) for the rest of the run.
void switchBreakCheckingOff() noexcept;

/// Puts back, on every terminal the program changed, the modes saved before its first change
/// there; nothing when it changed none.
void restoreBreakChecking() noexcept;

/// The bytes that SIGTERM and SIGHUP write to standard output before the process ends (at most
/// 64: autowrap on, scroll region reset, ...); empty for none. Arms the restore.
void setTerminalRestoreBytes(std::string_view bytes) noexcept;

/// Sets the terminal of fd, a descriptor open for the rest of the run, for reading: not
/// canonical, no echo, a read returning after minBytes bytes (0: at once), on top of the run's
/// own setting. The first change of a terminal saves its modes first; that one copy is what
/// every way out puts back (SIGTERM and SIGHUP included). False, and nothing changed, when fd is
/// not a terminal, the run is in its background, or its modes cannot be saved or set.
bool setTerminalReading(int fd, unsigned char minBytes) noexcept;

/// Gives the terminal of fd the run's own setting again after setTerminalReading: the saved
/// modes, with echo off and NOFLSH on while break checking is off.
void endTerminalReading(int fd) noexcept;

} // namespace tarnwick::platform
