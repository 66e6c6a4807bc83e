// The node's door-state record (record 1 of NWORK\DOORS.TMP) and its read and rewrite.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file.hpp"
#include "platform/host_path.hpp"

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

/// How often a jump finds its file gone, stale or changed before the file is not found.
constexpr int jumpTries = 3;

/// What a jump's read hands to its write: the host file it read, which file that was, and the
/// tries the jump has left. One lives for the whole jump, read and write alike.
struct DoorStateAccess {
    platform::HostPath hostPath; // the file as the host spells it, once a read has read it
    platform::FileIdentity identity;
    int triesLeft = jumpTries;
};

/// Fills record with the first 256 bytes of the file named by the DOS-style path, zero past its
/// end; creates the file empty when it is missing. doorStatePath is the path as shown
/// (upper-cased), typedPath the same path as typed, whose names are looked up (findHostFile).
/// A file that is gone when it is opened, or goes stale, is looked up again, using one of the
/// access's tries. On return the access names the file read. Raises ProgramError on any
/// failure, 53 when the last try is used.
void readDoorStateRecord(std::string_view doorStatePath, std::string_view typedPath,
                         DoorStateRecord& record, DoorStateAccess& access);

/// Rewrites the record in the file that the read read, in place, and syncs it to disk: only the
/// menu code's two bytes when the file holds a whole record, else the 256 bytes at offset 0.
/// Returns false, having written nothing and used one of the access's tries, when that file has
/// been replaced, changed or has gone stale since the read: the jump then starts again from the
/// read. The paths as for the read. Raises ProgramError on any failure, 53 when the last try is
/// used.
[[nodiscard]] bool writeDoorStateRecord(std::string_view doorStatePath, std::string_view typedPath,
                                        const DoorStateRecord& record, DoorStateAccess& access);

} // namespace tarnwick::doorstate
