// The keyboard break and the terminal settings of the run, and putting the terminal back on
// SIGTERM and SIGHUP. Nothing here throws.
#pragma once

#include <string_view>

namespace tarnwick::platform {

/// Ignores SIGINT (Ctrl-C), SIGQUIT (Ctrl-\) and SIGPIPE for the whole run.
void ignoreKeyboardBreak() noexcept;

/// When standard output is a terminal: saves its modes, then turns echo off (a break prints no
/// ^C onto the screen) and NOFLSH on (a break flushes nothing) for the run. Arms the SIGTERM and
/// SIGHUP restore.
void switchBreakCheckingOff() noexcept;

/// Puts back the modes that switchBreakCheckingOff saved; nothing when it changed none.
void restoreBreakChecking() noexcept;

/// The bytes that SIGTERM and SIGHUP write to standard output before the process ends (at most
/// 64: autowrap on, scroll region reset, ...); empty for none. Arms the restore.
void setTerminalRestoreBytes(std::string_view bytes) noexcept;

/// Remembers the modes terminal fd has now, so that SIGTERM and SIGHUP put them back, and arms
/// that restore; call it before changing the modes. Returns a
/// ticket for forgetTerminalModes, or -1 when fd is not a terminal or too many are remembered.
int rememberTerminalModes(int fd) noexcept;
/// Stops putting back the modes of a ticket from rememberTerminalModes (-1: nothing).
void forgetTerminalModes(int ticket) noexcept;

} // namespace tarnwick::platform
