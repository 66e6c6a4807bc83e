// Process-level waits.
#include "platform/process.hpp"

#include <windows.h>

namespace tarnwick::platform {

void pauseBeforeKeyWait() noexcept {
    Sleep(50);
}

} // namespace tarnwick::platform
