// What the wine tests share: the record's layout, and reading back what a run left on a node
// tree.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "doorstate/door_state_record.hpp"
#include "support/argv.hpp"
#include "support/process.hpp"

namespace tarnwick::testing {

using doorstate::menuCodeOffset;
using doorstate::recordSize;
inline constexpr char filesMenuCode = 5;

/// NODE1\NWORK\DOORS.TMP's bytes below root, or nothing when there is no such file.
std::optional<std::string> doorsFile(const std::filesystem::path& root);

/// The output with the failure report's location pair blanked out: each build numbers it by
/// its own steps.
std::string withoutLocation(const std::string& output);

} // namespace tarnwick::testing
