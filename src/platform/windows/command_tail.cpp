// The command tail on Windows: the raw command line after the program's name, in code page 437.
#include "platform/command_tail.hpp"

#include <string_view>

#include <windows.h>

#include "platform/windows/win32.hpp"

namespace tarnwick::platform {

std::string commandTail(int /*argc*/, const char* const* /*argv*/) {
    const wchar_t* line = ::GetCommandLineW();
    const std::wstring_view tail =
        windows::commandLineAfterProgramName(line != nullptr ? line : L"");
    // Code page 437 has one byte for each character it holds, and '?' for each it lacks.
    std::string bytes(tail.size(), '\0');
    bytes.resize(windows::toCodePage437(tail, bytes.data(), bytes.size()));
    return bytes;
}

} // namespace tarnwick::platform
