// A path that the build wrote, as a Windows test program under wine opens it.
#include "support/windows_host.hpp"

namespace tarnwick::testing {

std::wstring windowsPath(const std::string& path) {
    std::wstring converted = !path.empty() && path[0] == '/' ? L"Z:" : L"";
    for (const char byte : path) {
        converted += byte == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(byte));
    }
    return converted;
}

} // namespace tarnwick::testing
