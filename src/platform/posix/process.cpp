// Process-level settings and waits.
#include "platform/process.hpp"

#include <cerrno>
#include <ctime>

namespace tarnwick::platform {

void startProcess() noexcept {}

void pauseBeforeKeyWait() noexcept {
    timespec remaining{0, 50'000'000};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

} // namespace tarnwick::platform
