// The door-state record: its menu code, and the jump's read and in-place rewrite of record 1.
#include "doorstate/door_state_record.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "common/step_locations.hpp"
#include "doorstate/dos_path.hpp"
#include "doorstate/failure_numbers.hpp"
#include "platform/file.hpp"
#include "platform/process.hpp"

namespace tarnwick::doorstate {

namespace {

// The file is opened for its one access and shared for reading and writing, so error 73 cannot
// arise; each read and write takes its offset with it, so positioning at byte 0 cannot fail and
// error 63 cannot arise either.

/// The steps of one operation, each with the location its failure is reported at.
struct OperationSteps {
    platform::Access access;
    StepLocation resolvePath;
    StepLocation open;
    StepLocation lockCheck;
};

constexpr OperationSteps readSteps{platform::Access::ReadOnly, locations::readResolvePath,
                                   locations::readOpen, locations::readLockCheck};
constexpr OperationSteps writeSteps{platform::Access::ReadWrite, locations::writeResolvePath,
                                    locations::writeOpen, locations::writeLockCheck};

/// A name that a stat misses and the lstat after it finds, or that is missing when opened.
bool isMissing(platform::Failure failure) noexcept {
    return failure == platform::Failure::NotFound || failure == platform::Failure::PathNotFound;
}

/// The name was missing when asked for, or went stale on the way: looked up again.
bool isGoneAtItsName(platform::Failure failure) noexcept {
    return isMissing(failure) || failure == platform::Failure::Stale;
}

/// The file went away under a call of the open file: deleted or replaced on a network file
/// system's server (POSIX), or gone on a network share (Windows).
bool isGoneUnderOpenFile(platform::Failure failure) noexcept {
    return failure == platform::Failure::Stale || failure == platform::Failure::NotFound;
}

/// What a call of the open file met: Done, or FileGone when the file went away under it. Any
/// other failure raises its number for the step at its location.
StepMet judgeCallOfOpenFile(platform::Failure failure, FileStep step, StepLocation location) {
    if (isGoneUnderOpenFile(failure)) {
        return StepMet::FileGone;
    }
    if (failure != platform::Failure::None) {
        raiseFailure(failure, step, location);
    }
    return StepMet::Done;
}

/// Raises 75 unless the status is of a regular file that the operation may open: a directory,
/// FIFO, device or socket is never read or written, and a read-only file is never opened for
/// writing, by root neither.
void checkRecordFile(const platform::FileStatus& status, const OperationSteps& steps) {
    if (status.failure != platform::Failure::None) {
        raiseFailure(status.failure, FileStep::Open, steps.open);
    }
    if (status.kind != platform::FileKind::Regular ||
        (steps.access == platform::Access::ReadWrite && status.readOnly)) {
        raiseError(ErrorNumber::PathFileAccessError, steps.open);
    }
}

/// Creates the missing file with the name the path gives; one made by someone else meanwhile
/// is taken as it is. False when its directory went away meanwhile.
bool createRecordFile(const platform::HostPath& hostPath) {
    const platform::Failure failure = platform::createFile(hostPath);
    if (isGoneAtItsName(failure)) {
        return false;
    }
    if (failure != platform::Failure::None && failure != platform::Failure::Exists) {
        raiseFailure(failure, FileStep::Create, locations::readCreate);
    }
    return true;
}

/// The status of the file found at hostPath, or the failure NotFound when the name has gone
/// (or has come back) since it was found and must be looked up again. Raises 75 for a symbolic
/// link that points nowhere.
platform::FileStatus recordFileStatus(const platform::HostPath& hostPath,
                                      const OperationSteps& steps) {
    const platform::FileStatus status = platform::fileStatus(hostPath);
    if (!isMissing(status.failure)) {
        return status;
    }
    // The host deletes and re-creates the file at any moment, so a stat that misses it and an
    // lstat that finds it may have seen two different files; only a link is left to judge.
    const platform::FileStatus entry = platform::linkStatus(hostPath);
    if (entry.failure != platform::Failure::None ||
        entry.kind != platform::FileKind::SymbolicLink) {
        platform::FileStatus gone;
        gone.failure = platform::Failure::NotFound;
        return gone;
    }
    const platform::FileStatus target = platform::fileStatus(hostPath);
    if (isMissing(target.failure)) {
        raiseError(ErrorNumber::PathFileAccessError, steps.open);
    }
    return target;
}

/// Opens the file found at hostPath with the operation's access; not open when the file was gone
/// or went away on the way, and must be looked up again. Raises 70 when another process holds a
/// conflicting lock on the record's bytes.
platform::File openRecordFile(const platform::HostPath& hostPath, const OperationSteps& steps) {
    // Checked before the open, so that a FIFO or a device there is never opened, and again on
    // the open file, in case the name was replaced in between.
    const platform::FileStatus found = recordFileStatus(hostPath, steps);
    if (isGoneAtItsName(found.failure)) {
        return {};
    }
    checkRecordFile(found, steps);
    platform::OpenResult opened = platform::openFile(hostPath, steps.access);
    if (isGoneAtItsName(opened.failure)) {
        return {};
    }
    if (opened.failure != platform::Failure::None) {
        raiseFailure(opened.failure, FileStep::Open, steps.open);
    }
    const platform::FileStatus status = opened.file.status();
    if (isGoneUnderOpenFile(status.failure)) {
        return {};
    }
    checkRecordFile(status, steps);

    const platform::LockKind wanted = steps.access == platform::Access::ReadOnly
                                          ? platform::LockKind::Read
                                          : platform::LockKind::Write;
    const platform::LockResult lock = opened.file.findConflictingLock(wanted, 0, recordSize);
    if (isGoneUnderOpenFile(lock.failure)) {
        return {};
    }
    // A file system that cannot answer the query keeps no locks that another program could
    // hold there.
    if (lock.failure != platform::Failure::None &&
        lock.failure != platform::Failure::KeepsNoLocks) {
        raiseFailure(lock.failure, FileStep::LockCheck, steps.lockCheck);
    }
    if (lock.conflict) {
        raiseError(ErrorNumber::PermissionDenied, steps.lockCheck);
    }
    return std::move(opened.file);
}

/// Puts back what the write's own read found (found) over the written bytes of a write at
/// offset that came back short, and cuts a file that was shorter back to its length, so that the
/// file is as it was. A failure here changes nothing of the report that follows.
void undoShortWrite(platform::File& file, std::span<const std::uint8_t> found, std::size_t offset,
                    std::size_t written) noexcept {
    const std::size_t end = offset + written;
    if (found.size() > offset) {
        const std::span<const std::uint8_t> over =
            found.subspan(offset, std::min(end, found.size()) - offset);
        (void)file.writeAt(over, offset);
    }
    if (end > found.size()) {
        (void)file.cutTo(found.size());
    }
}

/// Writes bytes at offset into the open file, syncs it and closes it: Done, or FileGone when the
/// file went away under it. A write that comes back short is undone over what the write's own
/// read found, then "Disk full".
StepMet writeInPlace(platform::File& file, std::span<const std::uint8_t> bytes, std::size_t offset,
                     std::span<const std::uint8_t> found) {
    const platform::IoResult written = file.writeAt(bytes, offset);
    if (const StepMet met =
            judgeCallOfOpenFile(written.failure, FileStep::Write, locations::writeRecord);
        met != StepMet::Done) {
        return met;
    }
    if (written.count < bytes.size()) {
        undoShortWrite(file, found, offset, written.count);
        (void)file.close();
        raiseError(ErrorNumber::DiskFull, locations::writeRecord);
    }
    // Synced before the close, so that a jump that is reported is on the disk. A sync that fails
    // is not undone: what reached the disk cannot be told.
    if (const StepMet met =
            judgeCallOfOpenFile(file.syncData(), FileStep::Sync, locations::writeSync);
        met != StepMet::Done) {
        return met;
    }
    return judgeCallOfOpenFile(file.close(), FileStep::Close, locations::writeClose);
}

} // namespace

std::int16_t menuCode(const DoorStateRecord& record) noexcept {
    const auto low = static_cast<std::uint16_t>(record.bytes[menuCodeOffset]);
    const auto high = static_cast<std::uint16_t>(record.bytes[menuCodeOffset + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8U)));
}

void setMenuCode(DoorStateRecord& record, std::int16_t code) noexcept {
    const auto bits = static_cast<std::uint16_t>(code);
    record.bytes[menuCodeOffset] = static_cast<std::uint8_t>(bits & 0xFFU);
    record.bytes[menuCodeOffset + 1] = static_cast<std::uint8_t>(bits >> 8U);
}

DoorStateJump::DoorStateJump(std::string_view typedPath) : typedPath(typedPath) {}

void DoorStateJump::readDoorStateRecord() {
    while (waitForNextMove(JumpStep::Read, readOnce()).move != NextMove::GoOn) {
    }
}

std::int16_t DoorStateJump::writeDoorStateRecord(std::int16_t code) {
    for (;;) {
        std::int16_t overwritten = 0;
        const JumpChoice choice = waitForNextMove(JumpStep::Write, writeOnce(code, overwritten));
        if (choice.move == NextMove::GoOn) {
            return overwritten;
        }
        if (choice.move == NextMove::RepeatJump) {
            readDoorStateRecord();
        }
    }
}

JumpChoice DoorStateJump::waitForNextMove(JumpStep step, StepMet met) {
    if (met == StepMet::Done) {
        return {};
    }
    // The clock is read only once a try is needed: a jump that meets no change reads none.
    const std::uint64_t now = platform::monotonicMilliseconds();
    if (tries.count == 0) {
        firstTryAt = now;
    }
    tries.elapsedMilliseconds = now - firstTryAt;
    const JumpChoice choice = chooseNextMove(step, met, tries);
    if (choice.move == NextMove::GiveUp) {
        // Busy for the whole second: the file is held by another program, as a sharing
        // violation.
        raiseError(ErrorNumber::PermissionDenied, choice.giveUpAt);
    }
    platform::pauseFor(static_cast<int>(choice.waitMilliseconds));
    ++tries.count;
    return choice;
}

StepMet DoorStateJump::readOnce() {
    HostFile host = findHostFile(typedPath, readSteps.resolvePath);
    if (host.namesChanging) {
        return StepMet::NamesChanging;
    }
    if (!host.exists) {
        if (!createRecordFile(host.path)) {
            return StepMet::NamesChanging;
        }
        // NWORK is read again after the create: a host's own spelling of the file, made
        // meanwhile beside the new one, is refused as a second spelling rather than left
        // unseen while the jump goes into the file the host does not read.
        host = findHostFile(typedPath, readSteps.resolvePath);
        if (host.namesChanging) {
            return StepMet::NamesChanging;
        }
        if (!host.exists) {
            return StepMet::FileGone;
        }
    }
    hostPath = std::move(host.path);
    platform::File file = openRecordFile(hostPath, readSteps);
    if (!file.isOpen()) {
        // Found and gone when opened: a missing file again.
        return StepMet::FileGone;
    }
    const platform::IoResult read = file.readAt(record.bytes, 0);
    if (const StepMet met =
            judgeCallOfOpenFile(read.failure, FileStep::Read, locations::readRecord);
        met != StepMet::Done) {
        return met;
    }
    // A file shorter than the record reads as if it went on with zero bytes.
    recordLength = read.count;
    std::fill(record.bytes.begin() + static_cast<std::ptrdiff_t>(read.count), record.bytes.end(),
              std::uint8_t{0});
    return judgeCallOfOpenFile(file.close(), FileStep::Close, locations::readClose);
}

// The name the read found is opened again; NWORK is read again only when it has gone (for a
// host that renamed the file it keeps) or when no read has found the file.
StepMet DoorStateJump::findFileToWrite() {
    if (!hostPath.text.empty()) {
        return StepMet::Done;
    }
    HostFile host = findHostFile(typedPath, writeSteps.resolvePath);
    if (host.namesChanging) {
        return StepMet::NamesChanging;
    }
    if (!host.exists) {
        return StepMet::NoFile;
    }
    hostPath = std::move(host.path);
    return StepMet::Done;
}

StepMet DoorStateJump::writeOnce(std::int16_t code, std::int16_t& overwritten) {
    if (const StepMet found = findFileToWrite(); found != StepMet::Done) {
        return found;
    }
    platform::File file = openRecordFile(hostPath, writeSteps);
    if (!file.isOpen()) {
        hostPath = {};
        return StepMet::FileGone;
    }
    // What the write overwrites is read from the file it writes, whatever the host did since the
    // jump's read: the report names the code found here.
    DoorStateRecord found;
    const platform::IoResult read = file.readAt(found.bytes, 0);
    if (const StepMet met =
            judgeCallOfOpenFile(read.failure, FileStep::Read, locations::writeReadBack);
        met != StepMet::Done) {
        return met;
    }
    // A whole record: only the menu code's two bytes are written, so that every other byte the
    // host has there is kept. A shorter file gets the whole record read, padded with the zero
    // bytes its end read as, and only while it holds exactly what was read.
    const bool holdsWholeRecord = read.count == recordSize;
    const auto foundEnd = found.bytes.begin() + static_cast<std::ptrdiff_t>(read.count);
    if (!holdsWholeRecord && (read.count != recordLength ||
                              !std::equal(found.bytes.begin(), foundEnd, record.bytes.begin()))) {
        return StepMet::ShortFileChanged;
    }
    DoorStateRecord jumped = holdsWholeRecord ? found : record;
    const std::int16_t overwrittenCode = menuCode(jumped);
    setMenuCode(jumped, code);
    const std::size_t offset = holdsWholeRecord ? menuCodeOffset : 0;
    const std::span<const std::uint8_t> bytes =
        holdsWholeRecord ? std::span<const std::uint8_t>(jumped.bytes).subspan(menuCodeOffset, 2)
                         : std::span<const std::uint8_t>(jumped.bytes);
    const StepMet met = writeInPlace(file, bytes, offset,
                                     std::span<const std::uint8_t>(found.bytes).first(read.count));
    if (met != StepMet::Done) {
        return met;
    }
    record = jumped;
    recordLength = recordSize;
    overwritten = overwrittenCode;
    return StepMet::Done;
}

} // namespace tarnwick::doorstate
