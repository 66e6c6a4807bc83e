// Placeholder of the Windows process waits until their own implementation: no pause.
#include "platform/process.hpp"

namespace tarnwick::platform {

void pauseBeforeKeyWait() noexcept {}

} // namespace tarnwick::platform
