// Files by handle: open, create, positioned read and write, sync, status and lock queries.
// Every call returns its failure kind with its result; nothing here throws or prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/failure.hpp"
#include "platform/host_path.hpp"

namespace tarnwick::platform {

/// What a name refers to: once symbolic links are followed (stat), or itself (lstat).
enum class FileKind : std::uint8_t { Regular, Directory, SymbolicLink, Other };

/// The kind and attributes of a file, or the failure of the query: by name judged as the open's
/// (NotFound, PathNotFound, Stale, TooManyOpenFiles, OutOfMemory, DeviceError, ..., Other); of an
/// open file, Stale when the file went away under it.
struct FileStatus {
    FileKind kind = FileKind::Other;
    bool readOnly = false; // no write permission bit at all, or the read-only attribute
    Failure failure = Failure::None;
};

/// Bytes transferred and the failure that ended the transfer (None: none).
struct IoResult {
    std::size_t count = 0;
    Failure failure = Failure::None;
};

/// Whether another open file holds a lock that conflicts with the one asked about; the failure
/// KeepsNoLocks when the file system cannot answer because it keeps none.
struct LockResult {
    bool conflict = false;
    Failure failure = Failure::None;
};

/// The read opens for reading only; the write for reading and writing, since it reads what it
/// overwrites.
enum class Access : std::uint8_t { ReadOnly, ReadWrite };

/// The lock whose conflicts a query looks for: a read lock conflicts with write locks only.
enum class LockKind : std::uint8_t { Read, Write };

/// An open file (a descriptor or a handle), closed by the destructor when it was not closed
/// before.
class File {
public:
    File() noexcept = default;
    explicit File(std::intptr_t handle) noexcept : handle(handle) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    bool isOpen() const noexcept { return handle != closedHandle; }

    /// One read of up to the buffer's size from offset; for a regular file a count below the
    /// buffer's size is the end of the file unless a failure is set. Failures: SharingViolation
    /// (a lock of another process), Stale, DeviceError, MediaError, NotReady, Other. On every
    /// call of an open file, Stale is the file deleted or replaced under it (on a network file
    /// system's server).
    IoResult readAt(std::span<std::uint8_t> buffer, std::uint64_t offset) noexcept;

    /// One write of bytes at offset; the count may be short. Failures: DiskFull,
    /// SharingViolation, WriteProtected, Stale, DeviceError, WriteFault, ..., Other.
    IoResult writeAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) noexcept;

    /// Flushes the file's data to the device; fails as the write does, but for locks.
    Failure syncData() noexcept;

    /// Cuts the file to length bytes; fails as the write does.
    Failure cutTo(std::uint64_t length) noexcept;

    /// The status of the open file (fstat).
    FileStatus status() const noexcept;

    /// Asks whether another open file holds a lock on bytes start..start+length-1 that conflicts
    /// with a lock of this kind; classic record locks of other processes count too. Failures:
    /// KeepsNoLocks, Stale, DeviceError, Other.
    LockResult findConflictingLock(LockKind kind, std::uint64_t start,
                                   std::uint64_t length) const noexcept;

    /// Closes the file once; a close the system interrupted counts as closed. Failures: Stale,
    /// DiskFull (a network file system that writes at the close), ..., Other.
    Failure close() noexcept;

private:
    static constexpr std::intptr_t closedHandle = -1;
    std::intptr_t handle = closedHandle;
};

/// The result of an open: an open file, or the failure.
struct OpenResult {
    File file;
    Failure failure = Failure::None;
};

/// Opens an existing file without truncating it, shared with other programs; the open never
/// waits and is not inherited by programs started later. Failures: NotFound, PathNotFound,
/// SharingViolation, WriteProtected, TooManyOpenFiles, OutOfMemory, DeviceError, NoDrive,
/// NotReady, MediaError, AccessRefused, Other.
OpenResult openFile(const HostPath& path, Access access) noexcept;

/// Creates a new empty file that is never read-only to the program, failing with Exists when
/// the name exists (even as a dangling symbolic link), and closes it at once. Other failures:
/// DiskFull (no room for an entry), TooManyOpenFiles, WriteProtected, PathNotFound, ..., Other.
Failure createFile(const HostPath& path) noexcept;

/// The status of the file a path names, symbolic links followed (stat).
FileStatus fileStatus(const HostPath& path) noexcept;

/// The status of the entry a path names itself, a symbolic link not followed (lstat).
FileStatus linkStatus(const HostPath& path) noexcept;

} // namespace tarnwick::platform
