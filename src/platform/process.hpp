// Process-level settings and waits of the program frame.
#pragma once

#include <cstdint>

namespace tarnwick::platform {

/// Switches the system's error boxes off for the process, before its first system call: on
/// Windows a drive without its disk, or a failing one, then answers with an error code instead
/// of the retry box. Nothing on Linux, which has none.
void switchSystemErrorBoxesOff() noexcept;

/// Waits for the given number of milliseconds, an interruption included.
void pauseFor(int milliseconds) noexcept;

/// Milliseconds on a clock that only goes forward (not the time of day), from an arbitrary start.
std::uint64_t monotonicMilliseconds() noexcept;

} // namespace tarnwick::platform
