// Host paths on POSIX: drive C: is the root and the working directory its current directory;
// names are looked up as typed and else case-blind (lstat, stat and a getdents64 scan).
#include "platform/directory.hpp"

#include <algorithm>
#include <cerrno>
#include <span>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/text.hpp"
#include "platform/file.hpp"
#include "platform/posix/system_calls.hpp"

namespace tarnwick::platform {

namespace {

// Longest name a directory entry can have (NAME_MAX).
constexpr std::size_t maxEntryName = 255;

// Room for the entries one getdents64 call returns; a directory of a handful of entries (NWORK)
// is read in one call and one more that finds the end.
constexpr std::size_t entryBufferSize = 16384;

// How often a directory's name is looked at while a stat misses it and an lstat finds it, before
// it is taken for a link that points nowhere.
constexpr int danglingLooks = 3;

// The host's answer while a name is looked up.
Failure lookupFailure(int errorCode) noexcept {
    return posix::failureOf(errorCode, posix::CallKind::Lookup);
}

bool isGone(int errorCode) noexcept {
    return errorCode == ENOENT || errorCode == ENOTDIR;
}

// The host's answer to the scan of a directory that was found a moment before (by a stat, or
// as a directory the host gave): gone now, it is being replaced, and is looked up again.
Failure scanFailure(int errorCode) noexcept {
    return isGone(errorCode) ? Failure::Stale : lookupFailure(errorCode);
}

int openDirectory(const char* path) noexcept {
    return posix::retryAfterSignal(
        [&] { return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK); });
}

/// 0 when the path names an entry, even a dangling symbolic link (lstat); else the errno value.
int entryStatus(const char* path) noexcept {
    struct stat info {};
    return posix::retryAfterSignal([&] { return ::lstat(path, &info); }) == 0 ? 0 : errno;
}

/// 0 when the path names a directory once links are followed (stat), ENOTDIR when it names
/// something else; else the errno value.
int directoryStatus(const char* path) noexcept {
    struct stat info {};
    if (posix::retryAfterSignal([&] { return ::stat(path, &info); }) != 0) {
        return errno;
    }
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

/// How many entries of a directory a case-blind scan found: 0, 1, or 2 for two or more.
struct NameMatches {
    std::size_t count;
    int errorCode;
};

/// Scans the directory for entries equal to name when ASCII letters are compared without case.
/// When exactly one is found, name is overwritten with that entry's bytes (the same length).
NameMatches findNameIgnoringCase(const char* directory, std::span<char> name) noexcept {
    // getdents64 itself rather than a directory stream, which would also fstat the directory.
    const int opened = openDirectory(directory);
    if (opened < 0) {
        return {0, errno};
    }
    // Closed however the scan ends.
    const File stream(opened);
    if (name.size() > maxEntryName) {
        return {0, 0};
    }
    alignas(struct dirent64) std::array<char, entryBufferSize> buffer;
    std::array<char, maxEntryName> firstMatch{};
    std::size_t count = 0;
    for (;;) {
        const ssize_t length = posix::retryAfterSignal(
            [&] { return ::getdents64(opened, buffer.data(), buffer.size()); });
        if (length < 0) {
            return {0, errno};
        }
        if (length == 0) {
            break;
        }
        const std::string_view wanted(name.data(), name.size());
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

/// Ends the text of path at byte end for as long as it lives, so that the leading bytes can be
/// given to the system as a path of their own without a copy.
class PathPrefix {
public:
    PathPrefix(std::span<char> path, std::size_t end) noexcept
        : path(path), end(end), saved(path.data()[end]) {
        path.data()[end] = '\0';
    }
    PathPrefix(const PathPrefix&) = delete;
    PathPrefix& operator=(const PathPrefix&) = delete;
    ~PathPrefix() { path.data()[end] = saved; }
    const char* get() const noexcept { return path.data(); }

private:
    std::span<char> path;
    std::size_t end;
    char saved;
};

/// The directory that the bytes before nameStart name, the root for the first name.
NameMatches findNameIn(std::span<char> path, std::size_t nameStart, std::size_t nameEnd) noexcept {
    const std::span<char> name = path.subspan(nameStart, nameEnd - nameStart);
    if (nameStart == 1) {
        return findNameIgnoringCase("/", name);
    }
    const PathPrefix directory(path, nameStart - 1);
    return findNameIgnoringCase(directory.get(), name);
}

/// Finds the directory that the name at nameStart..nameEnd of path stands for, in the directory
/// the bytes before it name: the entry spelt so, else the one entry equal to it without case,
/// which then replaces it in path. None, or why not.
Failure findDirectoryName(std::span<char> path, std::size_t nameStart,
                          std::size_t nameEnd) noexcept {
    int status = directoryStatus(PathPrefix(path, nameEnd).get());
    int exactEntry = status == ENOENT ? entryStatus(PathPrefix(path, nameEnd).get()) : 0;
    // A stat that misses a name and an lstat that finds it may have seen two different entries
    // (a host re-pointing a node's link, re-creating a directory): the name is looked at again.
    // Only a link that points nowhere at every look is a directory that is missing.
    const bool entrySeen = status == ENOENT && exactEntry == 0;
    for (int look = 1; status == ENOENT && exactEntry == 0 && look < danglingLooks; ++look) {
        status = directoryStatus(PathPrefix(path, nameEnd).get());
        exactEntry = status == ENOENT ? entryStatus(PathPrefix(path, nameEnd).get()) : 0;
    }
    if (entrySeen && status == ENOENT && exactEntry == ENOENT) {
        // An entry one look found and the next did not: the looks disagree.
        return Failure::Stale;
    }
    // Only when no entry has exactly this name, not even a dangling link, may one that differs in
    // case stand for it.
    if (status == ENOENT && exactEntry != 0 && exactEntry != ENOENT) {
        return lookupFailure(exactEntry);
    }
    if (status == ENOENT && exactEntry == ENOENT) {
        const NameMatches matches = findNameIn(path, nameStart, nameEnd);
        if (matches.errorCode != 0) {
            return scanFailure(matches.errorCode);
        }
        if (matches.count != 1) {
            return matches.count > 1 ? Failure::AmbiguousName : Failure::PathNotFound;
        }
        status = directoryStatus(PathPrefix(path, nameEnd).get());
        if (status == ENOENT) {
            // The scan found the entry that the stat then misses.
            return Failure::Stale;
        }
    }
    return status == 0 ? Failure::None : lookupFailure(status);
}

/// Looks up, from the first name after givenDirectoryLength on, each name of the directory that the
/// first directoryLength bytes of path name, replacing a name by the one entry that differs
/// from it only in case when there is none spelled exactly so. PathNotFound unless every name is
/// a directory.
Failure findEachDirectory(std::span<char> path, std::size_t directoryLength,
                          std::size_t givenDirectoryLength) noexcept {
    if (givenDirectoryLength + 1 >= directoryLength) {
        // Nothing after the working directory, so the working directory itself has gone.
        return Failure::PathNotFound;
    }
    for (std::size_t nameStart = givenDirectoryLength + 1;;) {
        const std::string_view directory(path.data(), directoryLength);
        const std::size_t nameEnd = std::min(directory.find('/', nameStart), directoryLength);
        if (const Failure failure = findDirectoryName(path, nameStart, nameEnd);
            failure != Failure::None) {
            return failure;
        }
        if (nameEnd == directoryLength) {
            return Failure::None;
        }
        nameStart = nameEnd + 1;
    }
}

} // namespace

HostPathForm hostPathForm() noexcept {
    // Every path is on drive C:, shown as "C:" before it and '\' for each '/'.
    return {'/', false, false};
}

Failure checkDrive(char drive) noexcept {
    return drive == 'C' ? Failure::None : Failure::NoDrive;
}

HostDirectory driveRoot(char drive) noexcept {
    HostDirectory root;
    root.failure = checkDrive(drive);
    return root;
}

HostDirectory driveCurrentDirectory(char drive) noexcept {
    if (const Failure failure = checkDrive(drive); failure != Failure::None) {
        HostDirectory none;
        none.failure = failure;
        return none;
    }
    return currentDirectory();
}

HostDirectory currentDirectory() noexcept {
    HostDirectory current;
    // A working directory that was removed fails: the drive has no current directory.
    if (::getcwd(current.bytes.data(), current.bytes.size()) == nullptr) {
        current.failure = Failure::NoDrive;
        return current;
    }
    current.length = std::string_view(current.bytes.data()).size();
    return current;
}

FileLookup lookUpFile(HostPath& resolved) noexcept {
    const std::span<char> hostPath(resolved.text.data(), resolved.text.size());
    const std::size_t givenDirectoryLength = resolved.givenDirectoryLength;
    const std::string_view path(hostPath.data(), hostPath.size());
    const std::size_t lastSeparator = path.rfind('/');
    // The file itself is always found by reading its directory, so that a host's spelling of it
    // is found, and a second spelling beside it is refused rather than one of the two guessed.
    // The directory is read by its names as typed first: when they all exist, which is the
    // common case, no directory on the way is looked at.
    NameMatches matches = findNameIn(hostPath, lastSeparator + 1, path.size());
    if (isGone(matches.errorCode) && lastSeparator > 0) {
        const Failure directories =
            findEachDirectory(hostPath, lastSeparator, givenDirectoryLength);
        if (directories != Failure::None) {
            return {false, directories};
        }
        matches = findNameIn(hostPath, lastSeparator + 1, path.size());
        if (matches.errorCode != 0) {
            return {false, scanFailure(matches.errorCode)};
        }
    }
    if (matches.errorCode != 0) {
        return {false, lookupFailure(matches.errorCode)};
    }
    if (matches.count > 1) {
        return {false, Failure::AmbiguousName};
    }
    return {matches.count == 1, Failure::None};
}

} // namespace tarnwick::platform
