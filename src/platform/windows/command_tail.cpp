// The command tail on Windows: the raw command line after the program's name, in code page 437.
#include "platform/command_tail.hpp"

#include <string_view>

#include <windows.h>

#include "platform/windows/win32.hpp"

namespace tarnwick::platform {

namespace {

/// The command line after the program's name, taken off by Windows' own rule: a quoted name
/// ends at its closing quote, any other at the first blank or tab.
std::wstring_view afterProgramName(std::wstring_view line) noexcept {
    if (!line.empty() && line.front() == L'"') {
        const std::size_t closing = line.find(L'"', 1);
        return closing == std::wstring_view::npos ? std::wstring_view{} : line.substr(closing + 1);
    }
    const std::size_t end = line.find_first_of(L" \t");
    return end == std::wstring_view::npos ? std::wstring_view{} : line.substr(end);
}

} // namespace

std::string commandTail(int /*argc*/, const char* const* /*argv*/) {
    const wchar_t* line = ::GetCommandLineW();
    const std::wstring_view tail = afterProgramName(line != nullptr ? line : L"");
    // Code page 437 has one byte for each character it holds, and '?' for each it lacks.
    std::string bytes(tail.size(), '\0');
    bytes.resize(windows::toCodePage437(tail, bytes.data(), bytes.size()));
    return bytes;
}

} // namespace tarnwick::platform
