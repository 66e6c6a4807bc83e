// What the POSIX terminal and signal files share: whether a descriptor is a terminal, its settings,
// which terminal it reaches, the terminal's reading modes, which every way out of the run puts
// back, arming that restore, and whether the run is in a terminal's foreground.
#pragma once

#include <sys/types.h>
#include <termios.h>

namespace tarnwick::platform {

/// Whether fd is a terminal. Standard input and output are asked once for the run, by the one
/// question that also gives their settings as the run found them.
bool isTerminal(int fd) noexcept;

/// Sets settings to those of fd's terminal: for standard input and output as the run found them
/// (the answer that isTerminal kept). False when fd is not a terminal.
bool terminalSettings(int fd, termios& settings) noexcept;

/// Gives fd's terminal settings, now (TCSANOW). False when they could not be set.
bool setTerminalSettings(int fd, const termios& settings) noexcept;

/// Sets device to the device number of the terminal that fd reaches, whatever name reached it:
/// /dev/tty, /dev/console and /dev/tty0 stand for another terminal, which the kernel names
/// (TIOCGDEV). False when fd is not a character device or its terminal cannot be told.
bool terminalBehind(int fd, dev_t& device) noexcept;

/// Sets the terminal of fd, a descriptor open for the rest of the run, for reading: not
/// canonical, no echo, a read returning after minBytes bytes (0: at once), on top of the run's
/// own setting. The first change of a terminal saves its modes first; that one copy is what
/// every way out puts back (SIGTERM and SIGHUP included). False, and nothing changed, when fd is
/// not a terminal, the run is in its background, or its modes cannot be saved or set.
bool setTerminalReading(int fd, unsigned char minBytes) noexcept;

/// Gives the terminal of fd the run's own setting again after setTerminalReading: the saved
/// modes, with echo off and NOFLSH on once turnEchoAndBreakFlushOff turned them so.
void endTerminalReading(int fd) noexcept;

/// Lets SIGTERM and SIGHUP put the terminal back before the process ends (the restore bytes, the
/// saved modes), from now on; once is enough.
void armTerminalRestore() noexcept;

/// False when the run is in the background of terminal fd: fd is this process's controlling
/// terminal and its foreground process group is another one. True for any other descriptor.
bool runsInForegroundOf(int fd) noexcept;

} // namespace tarnwick::platform
