// Placeholder of the Windows console until its own implementation: no console, every byte
// written to standard output as it is.
#include "platform/terminal.hpp"

#include <windows.h>

namespace tarnwick::platform {

bool standardOutputIsTerminal() noexcept {
    return false;
}

bool standardInputIsTerminal() noexcept {
    return false;
}

TerminalSize standardOutputSize() noexcept {
    return {};
}

bool terminalIsDumb() noexcept {
    return true;
}

bool localeIsUtf8() noexcept {
    return false;
}

CursorReport queryCursorPosition() noexcept {
    return {};
}

void discardTerminalInput() noexcept {}

void writeStandardOutput(std::string_view bytes) noexcept {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
                &written, nullptr);
}

void waitForKey() noexcept {}

bool runsInForegroundOf(int /*fd*/) noexcept {
    return false;
}

bool standardOutputInBackground() noexcept {
    return false;
}

} // namespace tarnwick::platform
