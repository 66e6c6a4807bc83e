// The door-state file's bytes as the tests make and read them: a record in a pattern that shows
// any byte shifted, dropped or zeroed, with its menu code; the record a jump leaves; the code a
// file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "doorstate/door_state_record.hpp"

namespace tarnwick::testing {

using doorstate::menuCodeOffset;
using doorstate::recordSize;

/// The menu codes of the menus, as the record holds them.
inline constexpr std::uint16_t doorsMenuCode = 0;
inline constexpr std::uint16_t logonMenuCode = 3;
inline constexpr std::uint16_t mainMenuCode = 4;
inline constexpr std::uint16_t filesMenuCode = 5;
inline constexpr std::uint16_t messageMenuCode = 6;
inline constexpr std::uint16_t sysopMenuCode = 7;

struct RecordPattern {
    /// The two bytes at menuCodeOffset, low byte first, as far as the file holds them.
    std::uint16_t menuCode = mainMenuCode;
    /// The file's length: a whole record unless told.
    std::size_t size = recordSize;
    /// Another seed, another pattern: a record of another program than the one a test began with.
    std::uint8_t seed = 0;
};

/// Bytes that differ from their neighbours and are never zero, with the menu code.
std::string patternedRecord(const RecordPattern& pattern = {});

/// What a jump to menuCode leaves of a file that held these bytes: padded with zero bytes to a
/// whole record, the code at menuCodeOffset, every other byte as it was.
std::string withMenuCode(std::string bytes, std::uint16_t menuCode);

/// The menu code that a file's bytes hold, or nothing when the file is too short to hold it.
std::optional<std::uint16_t> menuCodeOf(const std::string& bytes);

} // namespace tarnwick::testing
