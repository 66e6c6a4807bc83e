// The Windows host as the tests built for Windows meet it: Windows itself or wine, the console,
// the paths that the build wrote.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick::testing {

/// The path with backslashes; a path from the build machine's root is on wine's drive Z:.
std::wstring windowsPath(const std::string& path);

/// Each byte as the character of that number: ASCII and Latin-1 text as it reads.
std::wstring widened(std::string_view text);

/// Whether the process runs under wine, which cannot show everything Windows does.
bool runsUnderWine();

/// Whether standard input and output are a console (the process runs inside a terminal).
bool hasConsole();

} // namespace tarnwick::testing
