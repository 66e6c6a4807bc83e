// The signals of the run, the terminal settings it makes, and putting the terminal back on
// SIGTERM and SIGHUP. Nothing here throws.
#pragma once

#include <string_view>

namespace tarnwick::platform {

/// Ignores for the whole run SIGINT (Ctrl-C) and SIGQUIT (Ctrl-\), so that no break key ends the
/// run midway; SIGXFSZ, so that a file size limit is a failed write (EFBIG); and SIGPIPE.
void ignoreKeyboardBreak() noexcept;

/// Ignores, for a run that draws on a terminal, SIGTSTP (Ctrl-Z), so that no key stops the run
/// with its terminal settings changed, and SIGTTIN and SIGTTOU, so that the terminal never stops
/// a run moved to its background (a read there fails with EIO instead). A run without a
/// terminal leaves them as they were: there is no setting a stop could leave changed. Nothing on
/// a console without job control (Windows).
void ignoreTerminalStops() noexcept;

/// When standard output is a terminal and the run is in its foreground: turns echo off (a break
/// prints no ^C onto the screen) and NOFLSH on (a break flushes nothing) for the rest of the run,
/// saving the terminal's modes first and arming their restore on SIGTERM and SIGHUP.
void turnEchoAndBreakFlushOff() noexcept;

/// Puts back, on every terminal the program changed, the modes saved before its first change
/// there; nothing when it changed none.
void putBackTerminalModes() noexcept;

/// The bytes that SIGTERM and SIGHUP write to standard output before the process ends (at most
/// 64: autowrap on, scroll region reset, ...); empty for none. Arms the restore.
void setTerminalRestoreBytes(std::string_view bytes) noexcept;

} // namespace tarnwick::platform
