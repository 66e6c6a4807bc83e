// A path that the build wrote, as a Windows test program under wine opens it.
#pragma once

#include <string>

namespace tarnwick::testing {

/// The path with backslashes; a path from the build machine's root is on wine's drive Z:.
std::wstring windowsPath(const std::string& path);

} // namespace tarnwick::testing
