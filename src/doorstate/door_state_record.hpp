// The node's door-state record (record 1 of NWORK\DOORS.TMP), and the jump that reads it and
// rewrites its menu code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "doorstate/jump_tries.hpp"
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

/// One jump on a node's door-state file: its path, the host file that the read found, the record
/// read, and the jump's tries. The host may change, replace or delete the file at any moment; a
/// step that meets such a change is made again (jump_tries.hpp), and one whose file stays busy for
/// the jump's second of tries ends in "Permission denied".
class DoorStateJump {
public:
    /// The jump on the file that the DOS-style path names, as typed: each name is looked up as
    /// the user spelt it, and what is shown of it is the same path upper-cased.
    explicit DoorStateJump(std::string_view typedPath);

    /// Fills the record with the first 256 bytes of the file, zero past its end; creates the file
    /// empty when it is missing. Raises ProgramError on any failure.
    void readDoorStateRecord();

    /// Sets code as the file's menu code, in place, and syncs the file to disk. The write reads
    /// what it overwrites: a file that holds a whole record gets only the code's two bytes, and
    /// one that is shorter the whole record read, padded with zero bytes, only while it still
    /// holds what was read (else the jump starts again from the read). A write that comes back
    /// short is undone before "Disk full". Returns the code that was overwritten. Raises
    /// ProgramError on any failure.
    std::int16_t writeDoorStateRecord(std::int16_t code);

    /// The record as the jump last read it, with its new code once the write is made.
    const DoorStateRecord& doorState() const noexcept { return record; }

private:
    StepMet readOnce();
    /// The host file for the write: Done with hostPath set, or what its lookup met.
    StepMet findFileToWrite();
    StepMet writeOnce(std::int16_t code, std::int16_t& overwritten);
    /// The move after a step that met met, made once its wait is over; raises "Permission denied"
    /// when the jump's second of tries is up.
    JumpChoice waitForNextMove(JumpStep step, StepMet met);

    std::string typedPath;
    platform::HostPath hostPath; // the file as the host spells it, once a lookup has found it
    DoorStateRecord record;
    std::size_t recordLength = 0; // how many of the record's bytes came from the file
    TriesSoFar tries;
    std::uint64_t firstTryAt = 0; // the clock, read when the first try is needed
};

} // namespace tarnwick::doorstate
