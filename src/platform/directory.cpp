// Directories on POSIX: getcwd, lstat, and the readdir scan behind a case-blind lookup.
#include "platform/directory.hpp"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/text.hpp"

namespace tarnwick::platform {

namespace {

// Longest name a directory entry can have (NAME_MAX).
constexpr std::size_t maxEntryName = 255;

/// Closes the directory stream however the scan ends.
class DirectoryStream {
public:
    explicit DirectoryStream(DIR* stream) noexcept : stream(stream) {}
    // A copy would hold the same DIR pointer, and the second destructor would close it again.
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;
    ~DirectoryStream() {
        if (stream != nullptr) {
            ::closedir(stream);
        }
    }
    DIR* get() const noexcept { return stream; }

private:
    DIR* stream;
};

} // namespace

CurrentDirectory currentDirectory() noexcept {
    CurrentDirectory current;
    // getcwd fails with ERANGE when the path and its final NUL don't fit in bytes.
    if (::getcwd(current.bytes.data(), current.bytes.size()) == nullptr) {
        current.length = 0;
        current.errorCode = errno;
        return current;
    }
    current.length = std::string_view(current.bytes.data()).size();
    current.errorCode = 0;
    return current;
}

int entryStatus(const char* path) noexcept {
    struct stat info {};
    for (;;) {
        // lstat doesn't follow a final symbolic link, so a link whose target is gone still counts
        // as an entry.
        if (::lstat(path, &info) == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

NameMatches findNameIgnoringCase(const char* directory, std::span<char> name) noexcept {
    // No entry can match a longer name; firstMatch relies on this bound too.
    if (name.size() > maxEntryName) {
        return {0, 0};
    }
    const DirectoryStream stream(::opendir(directory));
    if (stream.get() == nullptr) {
        return {0, errno};
    }
    const std::string_view wanted(name.data(), name.size());
    std::array<char, maxEntryName> firstMatch{};
    std::size_t count = 0;
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (entry == nullptr) {
            if (errno != 0) {
                // The result takes errno before the stream's destructor calls closedir, which may
                // change it.
                return {0, errno};
            }
            break;
        }
        const std::string_view entryName(entry->d_name);
        if (!equalIgnoringAsciiCase(entryName, wanted)) {
            continue;
        }
        ++count;
        if (count == 2) {
            return {2, 0};
        }
        // The next readdir may overwrite entry, so its name is copied. The caller's name waits,
        // since wanted views those bytes and two matches must leave them unchanged.
        std::copy(entryName.begin(), entryName.end(), firstMatch.begin());
    }
    if (count == 1) {
        // With "NWORK" wanted and only "nwork" present, name becomes "nwork".
        std::copy_n(firstMatch.begin(), name.size(), name.begin());
    }
    return {count, 0};
}

} // namespace tarnwick::platform
