// Programs run under strace, for the cases that watch the system calls of a run or make one of
// them fail on purpose (strace's fault injection, -e inject).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::testing {

/// LeakSanitizer cannot run under ptrace: a sanitizer build's traced run goes without it (an
/// entry for RedirectedRun::environment or PtyProgram::environment).
inline constexpr std::string_view withoutLeakCheck = "ASAN_OPTIONS=detect_leaks=0";

/// Empty when strace is installed and may trace here (ptrace can be refused in a container);
/// otherwise why not, to skip with.
std::string straceUnavailable();

/// The command that runs command under strace with these options (-e trace=..., -P ...), its
/// calls logged to log.
std::vector<std::string> straceCommand(const std::filesystem::path& log,
                                       const std::vector<std::string>& options,
                                       const std::vector<std::string>& command);

/// The lines of a text such as a trace, in order.
std::vector<std::string> linesOf(const std::string& text);

} // namespace tarnwick::testing
