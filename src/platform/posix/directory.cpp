// Directories on POSIX: getcwd, lstat, and the getdents64 scan behind a case-blind lookup.
#include "platform/directory.hpp"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/text.hpp"

namespace tarnwick::platform {

namespace {

// Longest name a directory entry can have (NAME_MAX).
constexpr std::size_t maxEntryName = 255;

// Room for the entries one getdents64 call returns; a directory of a handful of entries (NWORK)
// is read in one call and one more that finds the end.
constexpr std::size_t entryBufferSize = 16384;

/// Closes the directory's descriptor however the scan ends.
class DirectoryDescriptor {
public:
    explicit DirectoryDescriptor(int descriptor) noexcept : descriptor(descriptor) {}
    DirectoryDescriptor(const DirectoryDescriptor&) = delete;
    DirectoryDescriptor& operator=(const DirectoryDescriptor&) = delete;
    ~DirectoryDescriptor() {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
    int get() const noexcept { return descriptor; }

private:
    int descriptor;
};

int openDirectory(const char* path) noexcept {
    for (;;) {
        const int descriptor = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (descriptor >= 0 || errno != EINTR) {
            return descriptor;
        }
    }
}

} // namespace

CurrentDirectory currentDirectory() noexcept {
    CurrentDirectory current;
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
        if (::lstat(path, &info) == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

NameMatches findNameIgnoringCase(const char* directory, std::span<char> name) noexcept {
    // getdents64 itself rather than a directory stream, which would also fstat the directory.
    const DirectoryDescriptor stream(openDirectory(directory));
    if (stream.get() < 0) {
        return {0, errno};
    }
    if (name.size() > maxEntryName) {
        return {0, 0};
    }
    const std::string_view wanted(name.data(), name.size());
    alignas(struct dirent64) std::array<char, entryBufferSize> buffer;
    std::array<char, maxEntryName> firstMatch{};
    std::size_t count = 0;
    for (;;) {
        const ssize_t length = ::getdents64(stream.get(), buffer.data(), buffer.size());
        if (length < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {0, errno};
        }
        if (length == 0) {
            break;
        }
        for (std::size_t offset = 0; offset < static_cast<std::size_t>(length);) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + offset);
            offset += entry->d_reclen;
            const std::string_view entryName(entry->d_name);
            if (!equalIgnoringAsciiCase(entryName, wanted)) {
                continue;
            }
            ++count;
            if (count == 2) {
                return {2, 0};
            }
            std::copy(entryName.begin(), entryName.end(), firstMatch.begin());
        }
    }
    if (count == 1) {
        std::copy_n(firstMatch.begin(), name.size(), name.begin());
    }
    return {count, 0};
}

} // namespace tarnwick::platform
