// Process-level settings and waits.
#include "platform/process.hpp"

#include <cerrno>
#include <ctime>

namespace tarnwick::platform {

void startProcess() noexcept {}

void pauseFor(int milliseconds) noexcept {
    // For example, 1500 becomes 1 second and 500,000,000 nanoseconds.
    timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000};
    // A signal leaves the unslept time in remaining, so the retry waits only for the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

} // namespace tarnwick::platform
