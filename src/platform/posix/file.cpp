// Files by descriptor on POSIX: each call retried on EINTR where a retry is safe, and each
// errno value judged as a failure kind by the call that met it.
#include "platform/file.hpp"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::platform {

namespace {

// No open waits (a FIFO, a lease), none makes a terminal ours, none leaks into a child.
constexpr int commonOpenFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// ESTALE, and ENOENT from any call on an open descriptor (GlusterFS's open-behind opens the file
// at its first call), are the file deleted or replaced on the server.
bool isGoneUnderDescriptor(int errorCode) noexcept {
    return errorCode == ESTALE || errorCode == ENOENT;
}

// Opening the file, or asking for its status on the way to the open.
Failure openFailure(int errorCode) noexcept {
    switch (errorCode) {
    case ENOENT:
        return Failure::NotFound;
    case ENOTDIR:
        return Failure::PathNotFound;
    case ESTALE: // the file, or its directory, deleted or replaced on the server
        return Failure::Stale;
    case EROFS:
        return Failure::WriteProtected;
    case ETXTBSY: // a file being executed
    case EAGAIN:  // a lease held by another process: the open would have to wait for it
        return Failure::SharingViolation;
    case EMFILE:
    case ENFILE:
        return Failure::TooManyOpenFiles;
    case ENOMEM:
        return Failure::OutOfMemory;
    case EIO: // the disk failed
        return Failure::DeviceError;
    case EACCES:
    case EPERM:
        return Failure::AccessRefused;
    default:
        // ELOOP, ENAMETOOLONG and the rest.
        return Failure::Other;
    }
}

// Creating a missing file.
Failure createFailure(int errorCode) noexcept {
    switch (errorCode) {
    case EEXIST:
        return Failure::Exists;
    case ENOSPC: // no room for another entry or inode
    case EDQUOT:
        return Failure::DiskFull;
    case EMFILE:
    case ENFILE:
        return Failure::TooManyOpenFiles;
    case EROFS:
        return Failure::WriteProtected;
    case EIO:
        return Failure::DeviceError;
    case ENOENT: // the directory vanished after it was found
    case ENOTDIR:
        return Failure::PathNotFound;
    case ENOMEM:
        return Failure::OutOfMemory;
    default:
        return Failure::Other;
    }
}

// Reading: EACCES and EAGAIN are a mandatory lock of another process here, not permissions.
Failure readFailure(int errorCode) noexcept {
    switch (errorCode) {
    case EAGAIN:
    case EACCES:
        return Failure::SharingViolation;
    case ESTALE:
    case ENOENT:
        return Failure::Stale;
    case EIO:
        return Failure::DeviceError;
    default:
        return Failure::Other;
    }
}

// Writing: as the read, and a file-size limit (SIGXFSZ ignored) is a full disk.
Failure writeFailure(int errorCode) noexcept {
    switch (errorCode) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Failure::DiskFull;
    case EAGAIN:
    case EACCES:
        return Failure::SharingViolation;
    case EROFS:
        return Failure::WriteProtected;
    case ESTALE:
    case ENOENT:
        return Failure::Stale;
    case EIO:
        return Failure::DeviceError;
    default:
        return Failure::Other;
    }
}

// Syncing: the write reaching the disk, so it fails as the write does, except that no other
// process's lock can refuse it.
Failure syncFailure(int errorCode) noexcept {
    switch (errorCode) {
    case ENOSPC:
    case EDQUOT:
        return Failure::DiskFull;
    case EIO:
        return Failure::DeviceError;
    case EROFS:
        return Failure::WriteProtected;
    case ESTALE:
    case ENOENT:
        return Failure::Stale;
    default:
        return Failure::Other;
    }
}

// Asking for other processes' locks. A file system that cannot answer (an NFS mount without its
// lock manager, some FUSE file systems) keeps no locks that another program could hold there.
Failure lockQueryFailure(int errorCode) noexcept {
    switch (errorCode) {
    case ENOLCK:
    case EOPNOTSUPP:
    case EINVAL:
        return Failure::KeepsNoLocks;
    case ESTALE:
    case ENOENT:
        return Failure::Stale;
    case EIO:
        return Failure::DeviceError;
    default:
        return Failure::Other;
    }
}

// Closing: judged as the create's, whose close ends the creation (on a network file system the
// close may be what finds the disk full), except that a file gone from the server is stale.
Failure closeFailure(int errorCode) noexcept {
    return isGoneUnderDescriptor(errorCode) ? Failure::Stale : createFailure(errorCode);
}

int descriptorOf(std::intptr_t handle) noexcept {
    return static_cast<int>(handle);
}

FileStatus toFileStatus(const struct stat& info) noexcept {
    FileStatus status;
    if (S_ISREG(info.st_mode)) {
        status.kind = FileKind::Regular;
    } else if (S_ISDIR(info.st_mode)) {
        status.kind = FileKind::Directory;
    } else if (S_ISLNK(info.st_mode)) {
        status.kind = FileKind::SymbolicLink;
    }
    // No write permission bit at all is the read-only attribute, which holds for root too.
    status.readOnly = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return status;
}

FileStatus toFailedStatus(int errorCode) noexcept {
    FileStatus status;
    status.failure = openFailure(errorCode);
    return status;
}

} // namespace

// One read: a regular file gives all it has up to the buffer's size at once.
IoResult File::readAt(std::span<std::uint8_t> buffer, std::uint64_t offset) noexcept {
    for (;;) {
        const ssize_t count =
            ::pread(descriptorOf(handle), buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (count >= 0) {
            return {static_cast<std::size_t>(count), Failure::None};
        }
        if (errno != EINTR) {
            return {0, readFailure(errno)};
        }
    }
}

IoResult File::writeAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) noexcept {
    for (;;) {
        const ssize_t count =
            ::pwrite(descriptorOf(handle), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (count >= 0) {
            return {static_cast<std::size_t>(count), Failure::None};
        }
        if (errno != EINTR) {
            return {0, writeFailure(errno)};
        }
    }
}

Failure File::cutTo(std::uint64_t length) noexcept {
    while (::ftruncate(descriptorOf(handle), static_cast<off_t>(length)) != 0) {
        if (errno != EINTR) {
            return writeFailure(errno);
        }
    }
    return Failure::None;
}

Failure File::syncData() noexcept {
    while (::fdatasync(descriptorOf(handle)) != 0) {
        if (errno != EINTR) {
            return syncFailure(errno);
        }
    }
    return Failure::None;
}

FileStatus File::status() const noexcept {
    struct stat info {};
    if (::fstat(descriptorOf(handle), &info) != 0) {
        FileStatus status;
        status.failure = isGoneUnderDescriptor(errno) ? Failure::Stale : openFailure(errno);
        return status;
    }
    return toFileStatus(info);
}

LockResult File::findConflictingLock(LockKind kind, std::uint64_t start,
                                     std::uint64_t length) const noexcept {
    struct flock lock {};
    lock.l_type = kind == LockKind::Read ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(start);
    lock.l_len = static_cast<off_t>(length);
    lock.l_pid = 0; // must be 0 for open-file-description locks
    while (::fcntl(descriptorOf(handle), F_OFD_GETLK, &lock) != 0) {
        if (errno != EINTR) {
            return {false, lockQueryFailure(errno)};
        }
    }
    return {lock.l_type != F_UNLCK, Failure::None};
}

Failure File::close() noexcept {
    if (handle == closedHandle) {
        return Failure::None;
    }
    const int closing = descriptorOf(std::exchange(handle, closedHandle));
    // Linux releases the descriptor even when close reports EINTR; a retry could close a
    // descriptor that another open has been given meanwhile.
    if (::close(closing) != 0 && errno != EINTR) {
        return closeFailure(errno);
    }
    return Failure::None;
}

OpenResult openFile(const HostPath& path, Access access) noexcept {
    const int accessFlag = access == Access::ReadOnly ? O_RDONLY : O_RDWR;
    for (;;) {
        const int descriptor = ::open(path.text.c_str(), accessFlag | commonOpenFlags);
        if (descriptor >= 0) {
            return {File(descriptor), Failure::None};
        }
        if (errno != EINTR) {
            return {File(), openFailure(errno)};
        }
    }
}

Failure createFile(const HostPath& path) noexcept {
    for (;;) {
        const int descriptor =
            ::open(path.text.c_str(), O_WRONLY | O_CREAT | O_EXCL | commonOpenFlags, 0666);
        if (descriptor >= 0) {
            File created(descriptor);
            // A umask may take the owner's write bit away, which would make the file read-only
            // to the program itself; the mode is read back rather than the umask changed.
            struct stat info {};
            if (::fstat(descriptor, &info) != 0) {
                return createFailure(errno);
            }
            if ((info.st_mode & S_IWUSR) == 0 &&
                ::fchmod(descriptor, (info.st_mode & 07777) | S_IWUSR) != 0) {
                return createFailure(errno);
            }
            return created.close();
        }
        if (errno != EINTR) {
            return createFailure(errno);
        }
    }
}

FileStatus fileStatus(const HostPath& path) noexcept {
    struct stat info {};
    for (;;) {
        if (::stat(path.text.c_str(), &info) == 0) {
            return toFileStatus(info);
        }
        if (errno != EINTR) {
            return toFailedStatus(errno);
        }
    }
}

FileStatus linkStatus(const HostPath& path) noexcept {
    struct stat info {};
    for (;;) {
        if (::lstat(path.text.c_str(), &info) == 0) {
            return toFileStatus(info);
        }
        if (errno != EINTR) {
            return toFailedStatus(errno);
        }
    }
}

} // namespace tarnwick::platform
