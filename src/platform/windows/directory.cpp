// Directories on Windows: a stand-in that refuses every call until the Windows path calls are
// written.
#include "platform/directory.hpp"

#include <cerrno>

namespace tarnwick::platform {

namespace {

constexpr int notAvailable = ENOSYS;

} // namespace

CurrentDirectory currentDirectory() noexcept {
    CurrentDirectory directory{};
    directory.errorCode = notAvailable;
    return directory;
}

int entryStatus(const char* /*path*/) noexcept {
    return notAvailable;
}

NameMatches findNameIgnoringCase(const char* /*directory*/, std::span<char> /*name*/) noexcept {
    return {0, notAvailable};
}

} // namespace tarnwick::platform
