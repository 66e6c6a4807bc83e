// Files by descriptor: open, create, positioned read and write, sync, status and lock queries.
// Every call returns its errno value with its result; nothing here throws or prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnwick::platform {

/// What a name refers to: once symbolic links are followed (stat), or itself (lstat).
enum class FileKind : std::uint8_t { Regular, Directory, SymbolicLink, Other };

/// The kind and permission bits of a file, or the errno value of the failed query.
struct FileStatus {
    FileKind kind = FileKind::Other;
    std::uint32_t permissions = 0; // the mode's low twelve bits
    int errorCode = 0;
};

/// Bytes transferred and the errno value of the failure that ended the transfer (0: none).
struct IoResult {
    std::size_t count;
    int errorCode;
};

/// Whether another open file holds a lock that conflicts with the one asked about.
struct LockResult {
    bool conflict;
    int errorCode;
};

enum class Access : std::uint8_t { ReadOnly, WriteOnly };

/// The lock whose conflicts a query looks for: a read lock conflicts with write locks only.
enum class LockKind : std::uint8_t { Read, Write };

/// An open file descriptor, closed by the destructor when it was not closed before.
class File {
public:
    File() noexcept = default;
    explicit File(int descriptor) noexcept : descriptor(descriptor) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    bool isOpen() const noexcept { return descriptor >= 0; }

    /// One read of up to the buffer's size from offset; for a regular file a count below the
    /// buffer's size is the end of the file unless errorCode is set.
    IoResult readAt(std::span<std::uint8_t> buffer, std::uint64_t offset) noexcept;

    /// One write of bytes at offset; the count may be short.
    IoResult writeAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) noexcept;

    /// Flushes the file's data to the device (fdatasync); returns the errno value or 0.
    int syncData() noexcept;

    /// The status of the open file (fstat).
    FileStatus status() const noexcept;

    /// Asks whether another open file holds a lock on bytes start..start+length-1 that conflicts
    /// with a lock of this kind; classic record locks of other processes count too.
    LockResult findConflictingLock(LockKind kind, std::uint64_t start,
                                   std::uint64_t length) const noexcept;

    /// Closes the descriptor once; returns the errno value or 0. An interrupted close is not
    /// repeated: the descriptor is gone either way, so EINTR counts as closed.
    int close() noexcept;

private:
    int descriptor = -1;
};

/// The result of an open: an open file, or the errno value.
struct OpenResult {
    File file;
    int errorCode;
};

/// Opens an existing file without truncating it; the open never waits, never becomes the
/// controlling terminal and is not inherited by programs started later.
OpenResult openFile(const char* path, Access access) noexcept;

/// Creates a new empty file, failing with EEXIST when the name exists (even as a dangling
/// symbolic link), with permissions 0666 less the umask and always with its owner's write bit,
/// and closes it at once.
int createFile(const char* path) noexcept;

/// The status of the file a path names, symbolic links followed (stat).
FileStatus fileStatus(const char* path) noexcept;

/// The status of the entry a path names itself, a symbolic link not followed (lstat).
FileStatus linkStatus(const char* path) noexcept;

} // namespace tarnwick::platform
