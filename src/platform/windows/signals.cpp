// The break keys on Windows: Ctrl-C and Ctrl-Break ignored by a console control handler. A
// console has no terminal modes for the run to change, so there is nothing to put back.
#include "platform/signals.hpp"

#include <windows.h>

#include "platform/windows/break_handler.hpp"

namespace tarnwick::platform {

BOOL WINAPI windows::ignoreBreakKeys(DWORD event) {
    return (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ? TRUE : FALSE;
}

void ignoreKeyboardBreak() noexcept {
    SetConsoleCtrlHandler(windows::ignoreBreakKeys, TRUE);
}

// A console has no job control: nothing stops the run.
void ignoreTerminalStops() noexcept {}

// A break key prints nothing onto a console's cells and flushes no output.
void turnEchoAndBreakFlushOff() noexcept {}

void putBackTerminalModes() noexcept {}

// The console keeps no drawing modes that an ending process must put back.
void setTerminalRestoreBytes(std::string_view /*bytes*/) noexcept {}

} // namespace tarnwick::platform
