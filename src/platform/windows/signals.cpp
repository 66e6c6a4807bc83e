// The break keys on Windows: Ctrl-C and Ctrl-Break ignored by a console control handler. A
// console has no terminal modes for the run to change, so there is nothing to put back.
#include "platform/signals.hpp"

#include <windows.h>

namespace tarnwick::platform {

namespace {

// TRUE: handled, so the default handler (which ends the process) is not called. Closing the
// console, logging off and shutting down still end the run.
BOOL WINAPI ignoreBreakKeys(DWORD event) {
    return (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ? TRUE : FALSE;
}

} // namespace

void ignoreKeyboardBreak() noexcept {
    SetConsoleCtrlHandler(ignoreBreakKeys, TRUE);
}

// A console has no job control: nothing stops the run.
void ignoreTerminalStops() noexcept {}

// A break key prints nothing onto a console's cells and flushes no output.
void turnEchoAndBreakFlushOff() noexcept {}

void putBackTerminalModes() noexcept {}

// The console keeps no drawing modes that an ending process must put back.
void setTerminalRestoreBytes(std::string_view /*bytes*/) noexcept {}

} // namespace tarnwick::platform
