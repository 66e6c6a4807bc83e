// What the wine tests share: the record's layout, starting a process on a node tree and reading
// back what it left there.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "support/argv.hpp"

namespace tarnwick::testing {

inline constexpr std::size_t recordSize = 256;
inline constexpr std::size_t menuCodeOffset = 28;
inline constexpr char filesMenuCode = 5;

/// Runs command in directory with standard input /dev/null and output to a pipe, and waits
/// for it; the exit status is -1 when it could not start or did not exit normally.
RunResult runCommand(const std::vector<std::string>& command,
                     const std::filesystem::path& directory);

/// NODE1\NWORK\DOORS.TMP's bytes below root, or nothing when there is no such file.
std::optional<std::string> doorsFile(const std::filesystem::path& root);

/// The output with the failure report's location pair blanked out: each build numbers it by
/// its own steps.
std::string withoutLocation(const std::string& output);

} // namespace tarnwick::testing
