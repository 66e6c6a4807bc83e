// The door-state record: its menu code, and the read and in-place rewrite of record 1.
#include "doorstate/door_state_record.hpp"

#include <algorithm>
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
    StepLocation create;
    StepLocation open;
    StepLocation lockCheck;
};

constexpr OperationSteps readSteps{platform::Access::ReadOnly, locations::readResolvePath,
                                   locations::readCreate, locations::readOpen,
                                   locations::readLockCheck};
constexpr OperationSteps writeSteps{platform::Access::WriteOnly, locations::writeResolvePath,
                                    locations::writeCreate, locations::writeOpen,
                                    locations::writeLockCheck};

// How often the file is looked up and opened before a file that keeps vanishing is not found.
constexpr int maxOpenTries = 3;

bool isGone(platform::Failure failure) noexcept {
    return failure == platform::Failure::NotFound || failure == platform::Failure::PathNotFound;
}

/// Raises 75 unless the status is of a regular file that the operation may open: a directory,
/// FIFO, device or socket is never opened, and a file with no write permission bit at all
/// carries the read-only attribute, which holds for root too.
void checkRecordFile(const platform::FileStatus& status, const OperationSteps& steps) {
    if (status.failure != platform::Failure::None) {
        raiseFailure(status.failure, FileStep::Open, steps.open);
    }
    const bool isReadOnly = (status.permissions & 0222U) == 0;
    if (status.kind != platform::FileKind::Regular ||
        (steps.access == platform::Access::WriteOnly && isReadOnly)) {
        raiseError(ErrorNumber::PathFileAccessError, steps.open);
    }
}

/// Creates the missing file with the name the path gives; one made by someone else meanwhile
/// is taken as it is.
void createRecordFile(const std::string& hostPath, StepLocation location) {
    const platform::Failure failure = platform::createFile(hostPath.c_str());
    if (failure != platform::Failure::None && failure != platform::Failure::Exists) {
        raiseFailure(failure, FileStep::Create, location);
    }
}

/// The status of the file found at hostPath, or the failure NotFound when the name has gone
/// (or has come back) since it was found and must be looked up again. Raises 75 for a symbolic
/// link that points nowhere.
platform::FileStatus recordFileStatus(const std::string& hostPath, const OperationSteps& steps) {
    const platform::FileStatus status = platform::fileStatus(hostPath.c_str());
    if (!isGone(status.failure)) {
        return status;
    }
    // The host deletes and re-creates the file at any moment, so a stat that misses it and an
    // lstat that finds it may have seen two different files; only a link is left to judge.
    const platform::FileStatus entry = platform::linkStatus(hostPath.c_str());
    if (entry.failure != platform::Failure::None ||
        entry.kind != platform::FileKind::SymbolicLink) {
        return platform::FileStatus{platform::FileKind::Other, 0, platform::Failure::NotFound};
    }
    const platform::FileStatus target = platform::fileStatus(hostPath.c_str());
    if (isGone(target.failure)) {
        raiseError(ErrorNumber::PathFileAccessError, steps.open);
    }
    return target;
}

/// Opens the record's file with the operation's access, creating it empty when it is missing,
/// and raises 70 when another process holds a conflicting lock on the record's bytes.
platform::File openRecordFile(std::string_view doorStatePath, std::string_view typedPath,
                              const OperationSteps& steps) {
    for (int attempt = 0; attempt < maxOpenTries; ++attempt) {
        HostFile host = findHostFile(doorStatePath, typedPath, steps.resolvePath);
        if (!host.exists) {
            createRecordFile(host.path, steps.create);
            // NWORK is read again after the create: a host's own spelling of the file, made
            // meanwhile beside the new one, is refused as a second spelling rather than left
            // unseen while the jump goes into the file the host does not read.
            host = findHostFile(doorStatePath, typedPath, steps.resolvePath);
            if (!host.exists) {
                continue;
            }
        }
        // Checked before the open, so that a FIFO is never opened, and again on the open file,
        // in case the name was replaced in between.
        const platform::FileStatus status = recordFileStatus(host.path, steps);
        if (isGone(status.failure)) {
            continue;
        }
        checkRecordFile(status, steps);
        platform::OpenResult opened = platform::openFile(host.path.c_str(), steps.access);
        if (isGone(opened.failure)) {
            // Found and gone when opened: a missing file again.
            continue;
        }
        if (opened.failure != platform::Failure::None) {
            raiseFailure(opened.failure, FileStep::Open, steps.open);
        }
        checkRecordFile(opened.file.status(), steps);

        const platform::LockKind wanted = steps.access == platform::Access::ReadOnly
                                              ? platform::LockKind::Read
                                              : platform::LockKind::Write;
        const platform::LockResult lock = opened.file.findConflictingLock(wanted, 0, recordSize);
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
    raiseError(ErrorNumber::FileNotFound, steps.open);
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
                         DoorStateRecord& record) {
    platform::File file = openRecordFile(doorStatePath, typedPath, readSteps);
    const platform::IoResult read = file.readAt(record.bytes, 0);
    if (read.failure != platform::Failure::None) {
        raiseFailure(read.failure, FileStep::Read, locations::readRecord);
    }
    // A file shorter than the record reads as if it went on with zero bytes.
    std::fill(record.bytes.begin() + static_cast<std::ptrdiff_t>(read.count), record.bytes.end(),
              std::uint8_t{0});
    const platform::Failure closed = file.close();
    if (closed != platform::Failure::None) {
        raiseFailure(closed, FileStep::Close, locations::readClose);
    }
}

void writeDoorStateRecord(std::string_view doorStatePath, std::string_view typedPath,
                          const DoorStateRecord& record) {
    platform::File file = openRecordFile(doorStatePath, typedPath, writeSteps);
    const platform::IoResult written = file.writeAt(record.bytes, 0);
    if (written.failure != platform::Failure::None) {
        raiseFailure(written.failure, FileStep::Write, locations::writeRecord);
    }
    if (written.count < recordSize) {
        file.close();
        raiseError(ErrorNumber::DiskFull, locations::writeRecord);
    }
    // Synced before the close, so that a jump that is reported is on the disk.
    const platform::Failure synced = file.syncData();
    if (synced != platform::Failure::None) {
        raiseFailure(synced, FileStep::Sync, locations::writeSync);
    }
    const platform::Failure closed = file.close();
    if (closed != platform::Failure::None) {
        raiseFailure(closed, FileStep::Close, locations::writeClose);
    }
}

} // namespace tarnwick::doorstate
