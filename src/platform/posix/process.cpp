// Process-level settings and waits.
#include "platform/process.hpp"

#include <ctime>

#include "platform/posix/system_calls.hpp"

namespace tarnwick::platform {

// Sleeps and reads a monotonic clock, both in milliseconds; the error box switch does nothing
// here.
void switchSystemErrorBoxesOff() noexcept {}

void pauseFor(int milliseconds) noexcept {
    // 2500 gives 2 s and 500,000,000 ns, so tv_nsec stays below one second as nanosleep requires.
    timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000};
    // An interrupted nanosleep writes the time left into remaining, so the retry sleeps only the
    // rest.
    posix::retryAfterSignal([&] { return nanosleep(&remaining, &remaining); });
}

std::uint64_t monotonicMilliseconds() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000U +
           static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000U;
}

} // namespace tarnwick::platform
