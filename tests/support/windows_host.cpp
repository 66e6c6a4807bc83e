// Facts of the Windows host, for the tests built for Windows.
#include "support/windows_host.hpp"

#include <array>

#include <windows.h>

namespace tarnwick::testing {

// The drive is added only for a leading slash: "/b/a.exe" gives "Z:\b\a.exe", while "b/a.exe"
// stays relative and an empty path stays empty.
std::wstring windowsPath(const std::string& path) {
    std::wstring converted = !path.empty() && path[0] == '/' ? L"Z:" : L"";
    for (const char byte : path) {
        converted += byte == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(byte));
    }
    return converted;
}

std::wstring widened(std::string_view text) {
    std::wstring wide;
    for (const char byte : text) {
        // Going through unsigned char keeps byte 0xE9 as U+00E9; a signed char would extend to
        // 0xFFE9.
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    }
    return wide;
}

bool runsUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function and Windows' own does not.
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool hasConsole() {
    DWORD mode = 0;
    // GetConsoleMode fails on a file or pipe, so redirecting either stream gives false.
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0 &&
           ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

std::filesystem::path freshTemporaryDirectory() {
    static unsigned made = 0;
    std::array<wchar_t, MAX_PATH + 1> temporary{};
    ::GetTempPathW(static_cast<DWORD>(temporary.size()), temporary.data());
    // The tick count sets a reused process id apart, and the counter separates calls within one
    // tick.
    const std::filesystem::path directory =
        std::filesystem::path(temporary.data()) /
        (L"tarnwick-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(++made));
    std::filesystem::create_directories(directory);
    return directory;
}

} // namespace tarnwick::testing
