// The door-state record: its menu code, and the read and in-place rewrite of record 1.
#include "doorstate/door_state_record.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "common/step_locations.hpp"
#include "doorstate/dos_path.hpp"
#include "doorstate/failure_numbers.hpp"
#include "platform/file.hpp"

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
constexpr OperationSteps writeSteps{platform::Access::WriteOnly, locations::writeResolvePath,
                                    locations::writeOpen, locations::writeLockCheck};

bool isGone(platform::Failure failure) noexcept {
    return failure == platform::Failure::NotFound || failure == platform::Failure::PathNotFound;
}

/// A file that vanished, or went stale on a network file system's server: looked up again.
bool isGoneOrStale(platform::Failure failure) noexcept {
    return isGone(failure) || failure == platform::Failure::Stale;
}

/// Uses one of the jump's tries for a file that was gone, stale or not the one read; when it
/// was the last, the file is not found, at the location of the open that met it.
void useTry(DoorStateAccess& access, StepLocation open) {
    --access.triesLeft;
    if (access.triesLeft <= 0) {
        raiseError(ErrorNumber::FileNotFound, open);
    }
}

/// Raises 75 unless the status is of a regular file that the operation may open: a directory,
/// FIFO, device or socket is never read or written, and a read-only file is never opened for
/// writing, by root neither.
void checkRecordFile(const platform::FileStatus& status, const OperationSteps& steps) {
    if (status.failure != platform::Failure::None) {
        raiseFailure(status.failure, FileStep::Open, steps.open);
    }
    if (status.kind != platform::FileKind::Regular ||
        (steps.access == platform::Access::WriteOnly && status.readOnly)) {
        raiseError(ErrorNumber::PathFileAccessError, steps.open);
    }
}

/// Creates the missing file with the name the path gives; one made by someone else meanwhile
/// is taken as it is.
void createRecordFile(const platform::HostPath& hostPath) {
    const platform::Failure failure = platform::createFile(hostPath);
    if (failure != platform::Failure::None && failure != platform::Failure::Exists) {
        raiseFailure(failure, FileStep::Create, locations::readCreate);
    }
}

/// The status of the file found at hostPath, or the failure NotFound when the name has gone
/// (or has come back) since it was found and must be looked up again. Raises 75 for a symbolic
/// link that points nowhere.
platform::FileStatus recordFileStatus(const platform::HostPath& hostPath,
                                      const OperationSteps& steps) {
    const platform::FileStatus status = platform::fileStatus(hostPath);
    if (!isGone(status.failure)) {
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
    if (isGone(target.failure)) {
        raiseError(ErrorNumber::PathFileAccessError, steps.open);
    }
    return target;
}

/// The record's file opened, with the open file's own status; or not open, when the file was
/// gone or went stale on the way and must be looked up again.
struct OpenedRecord {
    platform::File file;
    platform::FileStatus status;
};

/// Opens the file found at hostPath with the operation's access, and raises 70 when another
/// process holds a conflicting lock on the record's bytes.
OpenedRecord openRecordFile(const platform::HostPath& hostPath, const OperationSteps& steps) {
    // Checked before the open, so that a FIFO or a device there is never opened, and again on
    // the open file, in case the name was replaced in between.
    const platform::FileStatus found = recordFileStatus(hostPath, steps);
    if (isGoneOrStale(found.failure)) {
        return {};
    }
    checkRecordFile(found, steps);
    platform::OpenResult opened = platform::openFile(hostPath, steps.access);
    if (isGoneOrStale(opened.failure)) {
        return {};
    }
    if (opened.failure != platform::Failure::None) {
        raiseFailure(opened.failure, FileStep::Open, steps.open);
    }
    const platform::FileStatus status = opened.file.status();
    if (status.failure == platform::Failure::Stale) {
        return {};
    }
    checkRecordFile(status, steps);

    const platform::LockKind wanted = steps.access == platform::Access::ReadOnly
                                          ? platform::LockKind::Read
                                          : platform::LockKind::Write;
    const platform::LockResult lock = opened.file.findConflictingLock(wanted, 0, recordSize);
    if (lock.failure == platform::Failure::Stale) {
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
    return {std::move(opened.file), status};
}

/// Looks the file up for the read, creating it empty when it is missing, and opens it; not open
/// when the file was gone by then.
OpenedRecord findAndOpenForReading(std::string_view doorStatePath, std::string_view typedPath,
                                   platform::HostPath& hostPath) {
    HostFile host = findHostFile(doorStatePath, typedPath, readSteps.resolvePath);
    if (!host.exists) {
        createRecordFile(host.path);
        // NWORK is read again after the create: a host's own spelling of the file, made
        // meanwhile beside the new one, is refused as a second spelling rather than left
        // unseen while the jump goes into the file the host does not read.
        host = findHostFile(doorStatePath, typedPath, readSteps.resolvePath);
        if (!host.exists) {
            return {};
        }
    }
    hostPath = std::move(host.path);
    return openRecordFile(hostPath, readSteps);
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

void readDoorStateRecord(std::string_view doorStatePath, std::string_view typedPath,
                         DoorStateRecord& record, DoorStateAccess& access) {
    for (;;) {
        OpenedRecord opened = findAndOpenForReading(doorStatePath, typedPath, access.hostPath);
        if (!opened.file.isOpen()) {
            // Found and gone when opened: a missing file again.
            useTry(access, locations::readOpen);
            continue;
        }
        const platform::IoResult read = opened.file.readAt(record.bytes, 0);
        if (read.failure == platform::Failure::Stale) {
            useTry(access, locations::readOpen);
            continue;
        }
        if (read.failure != platform::Failure::None) {
            raiseFailure(read.failure, FileStep::Read, locations::readRecord);
        }
        // A file shorter than the record reads as if it went on with zero bytes.
        std::fill(record.bytes.begin() + static_cast<std::ptrdiff_t>(read.count),
                  record.bytes.end(), std::uint8_t{0});
        const platform::Failure closed = opened.file.close();
        if (closed != platform::Failure::None) {
            raiseFailure(closed, FileStep::Close, locations::readClose);
        }
        access.identity = opened.status.identity;
        return;
    }
}

bool writeDoorStateRecord(std::string_view doorStatePath, std::string_view typedPath,
                          const DoorStateRecord& record, DoorStateAccess& access) {
    // The name the read found is opened again; NWORK is read again only when it has gone (for a
    // host that renamed the file it keeps) or when no read has found the file.
    const auto lookUpAgain = [&] {
        HostFile host = findHostFile(doorStatePath, typedPath, writeSteps.resolvePath);
        access.hostPath = host.exists ? std::move(host.path) : platform::HostPath();
        return host.exists;
    };
    if (access.hostPath.text.empty() && !lookUpAgain()) {
        return false;
    }
    OpenedRecord opened = openRecordFile(access.hostPath, writeSteps);
    while (!opened.file.isOpen()) {
        useTry(access, locations::writeOpen);
        if (!lookUpAgain()) {
            // The file read is gone; the read creates the file again.
            return false;
        }
        opened = openRecordFile(access.hostPath, writeSteps);
    }
    // The same file as the read's, unchanged since: a host that replaced the file, or edited it
    // in place, between the read and the write has its record read again, not overwritten.
    if (opened.status.identity != access.identity) {
        useTry(access, locations::writeOpen);
        return false;
    }
    // A whole record in the file: only the menu code's bytes are written, so that a change the
    // host makes to another byte from now on is kept. A shorter file gets the whole record,
    // padded with the zero bytes its end read as.
    const bool holdsWholeRecord = opened.status.size >= recordSize;
    const std::span<const std::uint8_t> bytes =
        holdsWholeRecord ? std::span<const std::uint8_t>(record.bytes).subspan(menuCodeOffset, 2)
                         : std::span<const std::uint8_t>(record.bytes);
    const platform::IoResult written =
        opened.file.writeAt(bytes, holdsWholeRecord ? menuCodeOffset : 0);
    if (written.failure == platform::Failure::Stale) {
        // The file read was deleted or replaced on the server: nothing to rewrite there.
        useTry(access, locations::writeOpen);
        return false;
    }
    if (written.failure != platform::Failure::None) {
        raiseFailure(written.failure, FileStep::Write, locations::writeRecord);
    }
    if (written.count < bytes.size()) {
        opened.file.close();
        raiseError(ErrorNumber::DiskFull, locations::writeRecord);
    }
    // Synced before the close, so that a jump that is reported is on the disk.
    const platform::Failure synced = opened.file.syncData();
    if (synced == platform::Failure::Stale) {
        useTry(access, locations::writeOpen);
        return false;
    }
    if (synced != platform::Failure::None) {
        raiseFailure(synced, FileStep::Sync, locations::writeSync);
    }
    const platform::Failure closed = opened.file.close();
    if (closed != platform::Failure::None) {
        raiseFailure(closed, FileStep::Close, locations::writeClose);
    }
    return true;
}

} // namespace tarnwick::doorstate
