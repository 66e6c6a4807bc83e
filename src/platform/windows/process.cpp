// Process-level settings and waits.
#include "platform/process.hpp"

#include <windows.h>

namespace tarnwick::platform {

// Thin wrappers over Win32 calls: SetErrorMode replaces the process's whole error mode, and
// GetTickCount64 avoids the 32-bit tick count's wrap.
void switchSystemErrorBoxesOff() noexcept {
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void pauseFor(int milliseconds) noexcept {
    ::Sleep(static_cast<DWORD>(milliseconds));
}

std::uint64_t monotonicMilliseconds() noexcept {
    return ::GetTickCount64();
}

} // namespace tarnwick::platform
