// Facts of the Windows host, for the tests built for Windows.
#include "support/windows_host.hpp"

#include <windows.h>

namespace tarnwick::testing {

std::wstring windowsPath(const std::string& path) {
    // "/build/a.exe" becomes "Z:\build\a.exe", while "a/b" gets no drive and becomes "a\b".
    std::wstring converted = !path.empty() && path[0] == '/' ? L"Z:" : L"";
    for (const char byte : path) {
        converted += byte == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(byte));
    }
    return converted;
}

std::wstring widened(std::string_view text) {
    std::wstring wide;
    for (const char byte : text) {
        // Without the unsigned step a signed char would extend its sign: 0xE9 would become 0xFFE9.
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    }
    return wide;
}

bool runsUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function and Windows's own does not.
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool hasConsole() {
    DWORD mode = 0;
    // GetConsoleMode fails on a file or pipe, so redirecting either stream gives false.
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0 &&
           ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

} // namespace tarnwick::testing
