// Process-level waits of the program frame.
#pragma once

namespace tarnwick::platform {

/// A short fixed pause before the failure report's key wait, so that keys typed before the
/// prompt have arrived and are discarded rather than taken as the answer.
void pauseBeforeKeyWait() noexcept;

} // namespace tarnwick::platform
