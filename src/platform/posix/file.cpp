// Files by descriptor on POSIX: each call retried on EINTR where a retry is safe.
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

FileStatus toFileStatus(const struct stat& info) noexcept {
    FileStatus status;
    if (S_ISREG(info.st_mode)) {
        status.kind = FileKind::Regular;
    } else if (S_ISDIR(info.st_mode)) {
        status.kind = FileKind::Directory;
    } else if (S_ISLNK(info.st_mode)) {
        status.kind = FileKind::SymbolicLink;
    }
    status.permissions = static_cast<std::uint32_t>(info.st_mode & 07777);
    return status;
}

FileStatus toFailedStatus(int errorCode) noexcept {
    FileStatus status;
    status.errorCode = errorCode;
    return status;
}

} // namespace

File::File(File&& other) noexcept : descriptor(std::exchange(other.descriptor, -1)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        descriptor = std::exchange(other.descriptor, -1);
    }
    return *this;
}

File::~File() {
    close();
}

// One read: a regular file gives all it has up to the buffer's size at once.
IoResult File::readAt(std::span<std::uint8_t> buffer, std::uint64_t offset) noexcept {
    for (;;) {
        const ssize_t count =
            ::pread(descriptor, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (count >= 0) {
            return {static_cast<std::size_t>(count), 0};
        }
        if (errno != EINTR) {
            return {0, errno};
        }
    }
}

IoResult File::writeAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) noexcept {
    for (;;) {
        const ssize_t count =
            ::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (count >= 0) {
            return {static_cast<std::size_t>(count), 0};
        }
        if (errno != EINTR) {
            return {0, errno};
        }
    }
}

int File::syncData() noexcept {
    while (::fdatasync(descriptor) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

FileStatus File::status() const noexcept {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        return toFailedStatus(errno);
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
    while (::fcntl(descriptor, F_OFD_GETLK, &lock) != 0) {
        if (errno != EINTR) {
            return {false, errno};
        }
    }
    return {lock.l_type != F_UNLCK, 0};
}

int File::close() noexcept {
    if (descriptor < 0) {
        return 0;
    }
    const int closing = std::exchange(descriptor, -1);
    // Linux releases the descriptor even when close reports EINTR; a retry could close a
    // descriptor that another open has been given meanwhile.
    if (::close(closing) != 0 && errno != EINTR) {
        return errno;
    }
    return 0;
}

OpenResult openFile(const char* path, Access access) noexcept {
    const int accessFlag = access == Access::ReadOnly ? O_RDONLY : O_WRONLY;
    for (;;) {
        const int descriptor = ::open(path, accessFlag | commonOpenFlags);
        if (descriptor >= 0) {
            return {File(descriptor), 0};
        }
        if (errno != EINTR) {
            return {File(), errno};
        }
    }
}

int createFile(const char* path) noexcept {
    for (;;) {
        const int descriptor = ::open(path, O_WRONLY | O_CREAT | O_EXCL | commonOpenFlags, 0666);
        if (descriptor >= 0) {
            File created(descriptor);
            // A umask may take the owner's write bit away, which would make the file read-only
            // to the program itself; the mode is read back rather than the umask changed.
            struct stat info {};
            if (::fstat(descriptor, &info) != 0) {
                return errno;
            }
            if ((info.st_mode & S_IWUSR) == 0 &&
                ::fchmod(descriptor, (info.st_mode & 07777) | S_IWUSR) != 0) {
                return errno;
            }
            return created.close();
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

FileStatus fileStatus(const char* path) noexcept {
    struct stat info {};
    for (;;) {
        if (::stat(path, &info) == 0) {
            return toFileStatus(info);
        }
        if (errno != EINTR) {
            return toFailedStatus(errno);
        }
    }
}

FileStatus linkStatus(const char* path) noexcept {
    struct stat info {};
    for (;;) {
        if (::lstat(path, &info) == 0) {
            return toFileStatus(info);
        }
        if (errno != EINTR) {
            return toFailedStatus(errno);
        }
    }
}

} // namespace tarnwick::platform
