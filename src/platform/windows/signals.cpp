// Placeholder of the Windows break handling until its own implementation: nothing is changed.
#include "platform/signals.hpp"

namespace tarnwick::platform {

void ignoreKeyboardBreak() noexcept {}

void switchBreakCheckingOff() noexcept {}

void restoreBreakChecking() noexcept {}

void setTerminalRestoreBytes(std::string_view /*bytes*/) noexcept {}

bool setTerminalReading(int /*fd*/, unsigned char /*minBytes*/) noexcept {
    return false;
}

void endTerminalReading(int /*fd*/) noexcept {}

} // namespace tarnwick::platform
