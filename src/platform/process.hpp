// Process-level settings and waits of the program frame.
#pragma once

namespace tarnwick::platform {

/// Sets what the process needs before its first system call: on Windows, no system error box
/// (a drive without its disk, or a failing one, answers with an error code instead of the retry
/// box). Nothing on Linux.
void startProcess() noexcept;

/// A short fixed pause before the failure report's key wait, so that keys typed before the
/// prompt have arrived and are discarded rather than taken as the answer.
void pauseBeforeKeyWait() noexcept;

} // namespace tarnwick::platform
