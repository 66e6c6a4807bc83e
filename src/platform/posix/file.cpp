// Files by descriptor on POSIX: each call retried on EINTR where a retry is safe, and each
// errno value judged as a failure kind by the kind of call that met it (system_calls.hpp).
#include "platform/file.hpp"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/system_calls.hpp"

namespace tarnwick::platform {

namespace {

using posix::CallKind;
using posix::failureOf;
using posix::retryAfterSignal;

// No open waits (a FIFO, a lease), none makes a terminal ours, none leaks into a child.
constexpr int commonOpenFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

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

FileStatus toFailedStatus(Failure failure) noexcept {
    FileStatus status;
    status.failure = failure;
    return status;
}

/// The status of the name at path, followed through symbolic links by stat or not by lstat.
FileStatus statusOf(const HostPath& path, int (*statCall)(const char*, struct stat*)) noexcept {
    struct stat info {};
    if (retryAfterSignal([&] { return statCall(path.text.c_str(), &info); }) != 0) {
        return toFailedStatus(failureOf(errno, CallKind::Open));
    }
    return toFileStatus(info);
}

} // namespace

// One read: a regular file gives all it has up to the buffer's size at once.
IoResult File::readAt(std::span<std::uint8_t> buffer, std::uint64_t offset) noexcept {
    const ssize_t count = retryAfterSignal([&] {
        return ::pread(descriptorOf(handle), buffer.data(), buffer.size(),
                       static_cast<off_t>(offset));
    });
    if (count < 0) {
        return {0, failureOf(errno, CallKind::Read)};
    }
    return {static_cast<std::size_t>(count), Failure::None};
}

IoResult File::writeAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) noexcept {
    const ssize_t count = retryAfterSignal([&] {
        return ::pwrite(descriptorOf(handle), bytes.data(), bytes.size(),
                        static_cast<off_t>(offset));
    });
    if (count < 0) {
        return {0, failureOf(errno, CallKind::Write)};
    }
    return {static_cast<std::size_t>(count), Failure::None};
}

Failure File::cutTo(std::uint64_t length) noexcept {
    if (retryAfterSignal(
            [&] { return ::ftruncate(descriptorOf(handle), static_cast<off_t>(length)); }) != 0) {
        return failureOf(errno, CallKind::Write);
    }
    return Failure::None;
}

Failure File::syncData() noexcept {
    if (retryAfterSignal([&] { return ::fdatasync(descriptorOf(handle)); }) != 0) {
        return failureOf(errno, CallKind::Sync);
    }
    return Failure::None;
}

FileStatus File::status() const noexcept {
    struct stat info {};
    if (::fstat(descriptorOf(handle), &info) != 0) {
        return toFailedStatus(failureOf(errno, CallKind::Status));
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
    if (retryAfterSignal([&] { return ::fcntl(descriptorOf(handle), F_OFD_GETLK, &lock); }) != 0) {
        return {false, failureOf(errno, CallKind::LockQuery)};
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
        return failureOf(errno, CallKind::Close);
    }
    return Failure::None;
}

OpenResult openFile(const HostPath& path, Access access) noexcept {
    const int accessFlag = access == Access::ReadOnly ? O_RDONLY : O_RDWR;
    const int descriptor =
        retryAfterSignal([&] { return ::open(path.text.c_str(), accessFlag | commonOpenFlags); });
    if (descriptor < 0) {
        return {File(), failureOf(errno, CallKind::Open)};
    }
    return {File(descriptor), Failure::None};
}

Failure createFile(const HostPath& path) noexcept {
    const int descriptor = retryAfterSignal([&] {
        return ::open(path.text.c_str(), O_WRONLY | O_CREAT | O_EXCL | commonOpenFlags, 0666);
    });
    if (descriptor < 0) {
        return failureOf(errno, CallKind::Create);
    }
    File created(descriptor);
    // A umask may take the owner's write bit away, which would make the file read-only to the
    // program itself; the mode is read back rather than the umask changed.
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        return failureOf(errno, CallKind::Create);
    }
    if ((info.st_mode & S_IWUSR) == 0 &&
        ::fchmod(descriptor, (info.st_mode & 07777) | S_IWUSR) != 0) {
        return failureOf(errno, CallKind::Create);
    }
    return created.close();
}

FileStatus fileStatus(const HostPath& path) noexcept {
    return statusOf(path, ::stat);
}

FileStatus linkStatus(const HostPath& path) noexcept {
    return statusOf(path, ::lstat);
}

} // namespace tarnwick::platform
