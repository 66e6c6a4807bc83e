// The node's door-state record (record 1 of NWORK\DOORS.TMP) and its read and rewrite.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnwick::doorstate {

constexpr std::size_t recordSize = 256;
/// Byte offset of the menu code: signed 16-bit, least significant byte first.
constexpr std::size_t menuCodeOffset = 28;

struct DoorStateRecord {
    std::array<std::uint8_t, recordSize> bytes{};
};

/// The menu code held at bytes 28-29 of the record.
std::int16_t menuCode(const DoorStateRecord& record) noexcept;

/// Stores the whole 16-bit menu code at bytes 28-29; no other byte changes.
void setMenuCode(DoorStateRecord& record, std::int16_t code) noexcept;

/// Fills record with the first 256 bytes of the file named by the DOS-style path, zero past its
/// end; creates the file empty when it is missing. doorStatePath is the path as shown
/// (upper-cased), typedPath the same path as typed, whose names are looked up (findHostFile).
/// Raises ProgramError on any failure.
void readDoorStateRecord(std::string_view doorStatePath, std::string_view typedPath,
                         DoorStateRecord& record);

/// Writes the 256 bytes of record at offset 0 of the file, in place, and syncs them to disk;
/// the paths as for the read. Raises ProgramError on any failure.
void writeDoorStateRecord(std::string_view doorStatePath, std::string_view typedPath,
                          const DoorStateRecord& record);

} // namespace tarnwick::doorstate
