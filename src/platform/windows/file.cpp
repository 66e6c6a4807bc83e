// Files by handle on Windows: shared opens with CreateFileW, reads and writes at an offset
// through an OVERLAPPED on the synchronous handle, FlushFileBuffers before the close. Every
// Win32 call of this file goes through the one table of file_calls.hpp.
#include "platform/file.hpp"

#include <utility>

#include <windows.h>

#include "platform/windows/file_calls.hpp"
#include "platform/windows/win32.hpp"

namespace tarnwick::platform {

namespace windows {

FileCalls& fileCalls() noexcept {
    static FileCalls calls;
    return calls;
}

} // namespace windows

namespace {

using windows::failureOf;
using windows::fileCalls;
using windows::toWidePath;

HANDLE handleOf(std::intptr_t handle) noexcept {
    return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t handleValue(HANDLE handle) noexcept {
    return reinterpret_cast<std::intptr_t>(handle);
}

OVERLAPPED atOffset(std::uint64_t offset) noexcept {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFU);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32U);
    return position;
}

FileStatus toFileStatus(DWORD attributes) noexcept {
    FileStatus status;
    status.kind =
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory : FileKind::Regular;
    status.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    return status;
}

FileStatus toFailedStatus(Failure failure) noexcept {
    FileStatus status;
    status.failure = failure;
    return status;
}

// Every file of the program is shared for reading and writing: the host and its other
// programs keep it open.
constexpr DWORD sharedAccess = FILE_SHARE_READ | FILE_SHARE_WRITE;

} // namespace

IoResult File::readAt(std::span<std::uint8_t> buffer, std::uint64_t offset) noexcept {
    OVERLAPPED position = atOffset(offset);
    DWORD count = 0;
    if (fileCalls().readFile(handleOf(handle), buffer.data(), static_cast<DWORD>(buffer.size()),
                             &count, &position) == 0) {
        const DWORD error = ::GetLastError();
        // At or past the end of the file a read at an offset fails instead of reading nothing.
        if (error == ERROR_HANDLE_EOF) {
            return {0, Failure::None};
        }
        return {0, failureOf(error)};
    }
    return {count, Failure::None};
}

IoResult File::writeAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) noexcept {
    OVERLAPPED position = atOffset(offset);
    DWORD count = 0;
    if (fileCalls().writeFile(handleOf(handle), bytes.data(), static_cast<DWORD>(bytes.size()),
                              &count, &position) == 0) {
        return {0, failureOf(::GetLastError())};
    }
    return {count, Failure::None};
}

// The end of the file moves to the file pointer, which no other call of the program uses: each
// read and write carries its own offset.
Failure File::cutTo(std::uint64_t length) noexcept {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(length);
    if (fileCalls().setFilePointerEx(handleOf(handle), end, nullptr, FILE_BEGIN) == 0 ||
        fileCalls().setEndOfFile(handleOf(handle)) == 0) {
        return failureOf(::GetLastError());
    }
    return Failure::None;
}

Failure File::syncData() noexcept {
    if (fileCalls().flushFileBuffers(handleOf(handle)) == 0) {
        const Failure failure = failureOf(::GetLastError());
        // No other process's lock can refuse the flush of what was written.
        return failure == Failure::SharingViolation ? Failure::Other : failure;
    }
    return Failure::None;
}

// Only a disk file is used: a console, a pipe or a device (NUL, COM1) is "Other".
FileStatus File::status() const noexcept {
    if (fileCalls().getFileType(handleOf(handle)) != FILE_TYPE_DISK) {
        FileStatus other;
        other.kind = FileKind::Other;
        return other;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (fileCalls().getFileInformationByHandle(handleOf(handle), &information) == 0) {
        return toFailedStatus(failureOf(::GetLastError()));
    }
    return toFileStatus(information.dwFileAttributes);
}

// Windows' locks are mandatory: a locked byte fails the read or write itself with
// ERROR_LOCK_VIOLATION, so there is nothing to ask before.
LockResult File::findConflictingLock(LockKind /*kind*/, std::uint64_t /*start*/,
                                     std::uint64_t /*length*/) const noexcept {
    return {false, Failure::None};
}

Failure File::close() noexcept {
    if (handle == closedHandle) {
        return Failure::None;
    }
    if (fileCalls().closeHandle(handleOf(std::exchange(handle, closedHandle))) == 0) {
        return failureOf(::GetLastError());
    }
    return Failure::None;
}

OpenResult openFile(const HostPath& path, Access access) noexcept {
    const windows::WidePath wide = toWidePath(path, path.text.size());
    if (!wide.valid) {
        return {File(), Failure::Other};
    }
    const DWORD desired = access == Access::ReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const HANDLE opened = fileCalls().createFileW(wide.text.data(), desired, sharedAccess, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return {File(), failureOf(::GetLastError())};
    }
    return {File(handleValue(opened)), Failure::None};
}

Failure createFile(const HostPath& path) noexcept {
    const windows::WidePath wide = toWidePath(path, path.text.size());
    if (!wide.valid) {
        return Failure::Other;
    }
    // Never read-only: the program must be able to write what it created.
    const HANDLE created =
        fileCalls().createFileW(wide.text.data(), GENERIC_WRITE, sharedAccess, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
        return failureOf(::GetLastError());
    }
    File file(handleValue(created));
    return file.close();
}

FileStatus fileStatus(const HostPath& path) noexcept {
    const windows::Attributes attributes = windows::attributesOf(path, path.text.size());
    if (attributes.failure != Failure::None) {
        return toFailedStatus(attributes.failure);
    }
    return toFileStatus(attributes.bits);
}

// No entry is followed on Windows before the open, so the entry's status is the file's.
FileStatus linkStatus(const HostPath& path) noexcept {
    return fileStatus(path);
}

} // namespace tarnwick::platform
