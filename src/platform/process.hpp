// Process-level settings and waits of the program frame.
#pragma once

#include <cstdint>

namespace tarnwick::platform {

/// Sets what the process needs before its first system call: on Windows, no system error box
/// (a drive without its disk, or a failing one, answers with an error code instead of the retry
/// box). Nothing on Linux.
void startProcess() noexcept;

/// Waits for the given number of milliseconds, an interruption included.
void pauseFor(int milliseconds) noexcept;

/// Milliseconds on a clock that only goes forward (not the time of day), from an arbitrary start.
std::uint64_t monotonicMilliseconds() noexcept;

} // namespace tarnwick::platform
