// The door-state record: its menu code, and the read and in-place rewrite of record 1.
#include "doorstate/door_state_record.hpp"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "common/step_locations.hpp"
#include "doorstate/dos_path.hpp"
#include "platform/file.hpp"

namespace tarnwick::doorstate {

namespace {

// Every Linux file system opens a file with an access and no sharing restriction, so error 73
// cannot arise; pread and pwrite take their offset with them, so positioning at byte 0 cannot
// fail and error 63 cannot arise either.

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

// Opening the file, for the read or the write. After the file was just created, a missing file
// is one that vanished before it could be opened again.
ErrorNumber openError(int errorCode, bool justCreated) noexcept {
    switch (errorCode) {
    case ENOENT:
        return justCreated ? ErrorNumber::FileNotFound : ErrorNumber::PathNotFound;
    case ENOTDIR:
        return ErrorNumber::PathNotFound;
    case EROFS:   // a write-protected disk
    case ETXTBSY: // a file being executed: a sharing violation
    case EAGAIN:  // a lease held by another process: the open would have to wait for it
        return ErrorNumber::PermissionDenied;
    case EMFILE:
    case ENFILE:
        return ErrorNumber::TooManyFiles;
    case ENOMEM:
        return ErrorNumber::OutOfMemory;
    case EIO: // the disk failed
        return ErrorNumber::DeviceIoError;
    default:
        // EACCES, EPERM, ELOOP, ENAMETOOLONG and the rest.
        return ErrorNumber::PathFileAccessError;
    }
}

// Creating the missing file.
ErrorNumber createError(int errorCode) noexcept {
    switch (errorCode) {
    case ENOSPC: // no room for another entry or inode
    case EDQUOT:
    case EMFILE:
    case ENFILE:
        return ErrorNumber::TooManyFiles;
    case EROFS:
        return ErrorNumber::PermissionDenied;
    case EIO: // the disk failed
        return ErrorNumber::DeviceIoError;
    case ENOENT: // the directory vanished after it was found
    case ENOTDIR:
        return ErrorNumber::PathNotFound;
    case ENOMEM:
        return ErrorNumber::OutOfMemory;
    default:
        return ErrorNumber::PathFileAccessError;
    }
}

// Reading the record.
ErrorNumber readError(int errorCode) noexcept {
    switch (errorCode) {
    case EAGAIN: // a mandatory lock of another process
    case EACCES:
        return ErrorNumber::PermissionDenied;
    case EIO:
        return ErrorNumber::DeviceIoError;
    default:
        return ErrorNumber::PathFileAccessError;
    }
}

// Writing the record.
ErrorNumber writeError(int errorCode) noexcept {
    switch (errorCode) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ErrorNumber::DiskFull;
    case EAGAIN:
    case EACCES:
    case EROFS:
        return ErrorNumber::PermissionDenied;
    case EIO:
        return ErrorNumber::DeviceFault;
    default:
        return ErrorNumber::PathFileAccessError;
    }
}

// Syncing the record to disk.
ErrorNumber syncError(int errorCode) noexcept {
    switch (errorCode) {
    case ENOSPC:
    case EDQUOT:
        return ErrorNumber::DiskFull;
    default:
        return ErrorNumber::PathFileAccessError;
    }
}

// Closing the file (an interrupted close already counts as closed).
ErrorNumber closeError(int /*errorCode*/) noexcept {
    return ErrorNumber::PathFileAccessError;
}

// Asking for other processes' locks.
ErrorNumber lockCheckError(int /*errorCode*/) noexcept {
    return ErrorNumber::PathFileAccessError;
}

/// Raises 75 unless the status is of a regular file that the operation may open: a directory,
/// FIFO, device or socket is never opened, and a file with no write permission bit at all
/// carries the read-only attribute, which holds for root too.
void checkRecordFile(const platform::FileStatus& status, const OperationSteps& steps,
                     bool justCreated) {
    if (status.errorCode == ENOENT && !justCreated) {
        // The entry exists, so this is a symbolic link that points nowhere.
        raiseError(ErrorNumber::PathFileAccessError, steps.open);
    }
    if (status.errorCode != 0) {
        raiseError(openError(status.errorCode, justCreated), steps.open);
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
    const int errorCode = platform::createFile(hostPath.c_str());
    if (errorCode != 0 && errorCode != EEXIST) {
        raiseError(createError(errorCode), location);
    }
}

/// Opens the record's file with the operation's access, creating it empty when it is missing,
/// and raises 70 when another process holds a conflicting lock on the record's bytes.
platform::File openRecordFile(std::string_view doorStatePath, const OperationSteps& steps) {
    HostFile host = findHostFile(doorStatePath, steps.resolvePath);
    const bool justCreated = !host.exists;
    if (justCreated) {
        createRecordFile(host.path, steps.create);
        host.status = platform::fileStatus(host.path.c_str());
    }
    // Checked before the open, so that a FIFO is never opened, and again on the open file, in
    // case the name was replaced in between.
    checkRecordFile(host.status, steps, justCreated);
    platform::OpenResult opened = platform::openFile(host.path.c_str(), steps.access);
    if (opened.errorCode != 0) {
        raiseError(openError(opened.errorCode, justCreated), steps.open);
    }
    checkRecordFile(opened.file.status(), steps, justCreated);

    const platform::LockKind wanted = steps.access == platform::Access::ReadOnly
                                          ? platform::LockKind::Read
                                          : platform::LockKind::Write;
    const platform::LockResult lock = opened.file.findConflictingLock(wanted, 0, recordSize);
    if (lock.errorCode != 0) {
        raiseError(lockCheckError(lock.errorCode), steps.lockCheck);
    }
    if (lock.conflict) {
        raiseError(ErrorNumber::PermissionDenied, steps.lockCheck);
    }
    return std::move(opened.file);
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

void readDoorStateRecord(std::string_view doorStatePath, DoorStateRecord& record) {
    platform::File file = openRecordFile(doorStatePath, readSteps);
    const platform::IoResult read = file.readAt(record.bytes, 0);
    if (read.errorCode != 0) {
        raiseError(readError(read.errorCode), locations::readRecord);
    }
    // A file shorter than the record reads as if it went on with zero bytes.
    std::fill(record.bytes.begin() + static_cast<std::ptrdiff_t>(read.count), record.bytes.end(),
              std::uint8_t{0});
    const int closed = file.close();
    if (closed != 0) {
        raiseError(closeError(closed), locations::readClose);
    }
}

void writeDoorStateRecord(std::string_view doorStatePath, const DoorStateRecord& record) {
    platform::File file = openRecordFile(doorStatePath, writeSteps);
    const platform::IoResult written = file.writeAt(record.bytes, 0);
    if (written.errorCode != 0) {
        raiseError(writeError(written.errorCode), locations::writeRecord);
    }
    if (written.count < recordSize) {
        file.close();
        raiseError(ErrorNumber::DiskFull, locations::writeRecord);
    }
    // Synced before the close, so that a jump that is reported is on the disk.
    const int synced = file.syncData();
    if (synced != 0) {
        raiseError(syncError(synced), locations::writeSync);
    }
    const int closed = file.close();
    if (closed != 0) {
        raiseError(closeError(closed), locations::writeClose);
    }
}

} // namespace tarnwick::doorstate
