// Files on Windows: a stand-in that refuses every call until the Windows file calls are written.
#include "platform/file.hpp"

#include <cerrno>
#include <utility>

namespace tarnwick::platform {

namespace {

constexpr int notAvailable = ENOSYS;

FileStatus failedStatus() noexcept {
    FileStatus status;
    status.errorCode = notAvailable;
    return status;
}

} // namespace

File::File(File&& other) noexcept : descriptor(std::exchange(other.descriptor, -1)) {}

File& File::operator=(File&& other) noexcept {
    descriptor = std::exchange(other.descriptor, -1);
    return *this;
}

File::~File() = default;

IoResult File::readAt(std::span<std::uint8_t> /*buffer*/, std::uint64_t /*offset*/) noexcept {
    return {0, notAvailable};
}

IoResult File::writeAt(std::span<const std::uint8_t> /*bytes*/, std::uint64_t /*offset*/) noexcept {
    return {0, notAvailable};
}

int File::syncData() noexcept {
    return notAvailable;
}

FileStatus File::status() const noexcept {
    return failedStatus();
}

LockResult File::findConflictingLock(LockKind /*kind*/, std::uint64_t /*start*/,
                                     std::uint64_t /*length*/) const noexcept {
    return {false, notAvailable};
}

int File::close() noexcept {
    descriptor = -1;
    return 0;
}

OpenResult openFile(const char* /*path*/, Access /*access*/) noexcept {
    return {File{}, notAvailable};
}

int createFile(const char* /*path*/) noexcept {
    return notAvailable;
}

FileStatus fileStatus(const char* /*path*/) noexcept {
    return failedStatus();
}

FileStatus linkStatus(const char* /*path*/) noexcept {
    return failedStatus();
}

} // namespace tarnwick::platform
