// Process-level settings and waits.
#include "platform/process.hpp"

#include <windows.h>

namespace tarnwick::platform {

void startProcess() noexcept {
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void pauseBeforeKeyWait() noexcept {
    Sleep(50);
}

} // namespace tarnwick::platform
