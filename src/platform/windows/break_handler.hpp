// The console control handler that keeps the break keys from ending the run.
#pragma once

#include <windows.h>

namespace tarnwick::platform::windows {

/// TRUE (handled: the default handler, which ends the process, is not called) for Ctrl-C and
/// Ctrl-Break; FALSE for closing the console, logging off and shutting down, which end the run.
BOOL WINAPI ignoreBreakKeys(DWORD event);

} // namespace tarnwick::platform::windows
