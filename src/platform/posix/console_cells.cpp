// Linux has no cell console: a terminal there is always driven by escape sequences, so these
// operations are never called and do nothing.
#include "platform/console_cells.hpp"

namespace tarnwick::platform {

bool standardOutputIsCellConsole() noexcept {
    return false;
}

void writeConsoleCells(int /*line*/, int /*column*/,
                       std::span<const ConsoleCell> /*cells*/) noexcept {}

void scrollConsoleLines(int /*lastLine*/, std::uint8_t /*attribute*/) noexcept {}

void setConsoleCursor(int /*line*/, int /*column*/) noexcept {}

void writeConsoleText(std::span<const char16_t> /*text*/) noexcept {}

void ringConsoleBell() noexcept {}

} // namespace tarnwick::platform
