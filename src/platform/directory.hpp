// The host side of a DOS path: the drives and their current directories, network shares, how a
// host path is spelt, and the lookup of each name of a resolved path.
// Every call returns its failure kind with its result; nothing here throws or prints.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/failure.hpp"

namespace tarnwick::platform {

/// Room for any directory that the host reports as a drive's current directory.
constexpr std::size_t maxHostDirectorySize = 4096;

/// How host paths are spelt on this host.
struct HostPathForm {
    char separator;              // between the names of a host path
    std::size_t dosPrefixLength; // characters the DOS form "X:\..." has beyond the host path
    bool hasNetworkPaths;        // a path can name a network share, "\\SERVER\SHARE\..."
};

/// The form of this host's paths.
HostPathForm hostPathForm() noexcept;

/// A host directory where a path starts: a drive's root or current directory.
struct HostDirectory {
    std::array<char, maxHostDirectorySize> bytes;
    std::size_t length;     // the directory, without a separator at its end
    std::size_t rootLength; // leading bytes that are the drive's root ("" or "C:"), which ".."
                            // never climbs above
    Failure failure;

    std::string_view path() const noexcept { return {bytes.data(), length}; }
};

/// The current drive's letter, upper case; 0 when the current directory is on a network share
/// (Windows), whose root and directory driveRoot(0) and driveCurrentDirectory(0) then give.
char currentDrive() noexcept;

/// None when the drive letter (A-Z or a-z) names a drive of this host; else NoDrive, or the
/// failure of asking for it.
Failure checkDrive(char drive) noexcept;

/// The root of a drive, spelt as the host does ("" on a host with a single root). Fails as
/// checkDrive does.
HostDirectory driveRoot(char drive) noexcept;

/// The current directory of a drive, spelt as the host does. Fails as checkDrive does, and with
/// NoDrive when the directory is gone or cannot be told.
HostDirectory driveCurrentDirectory(char drive) noexcept;

/// What the lookup of a file's path found.
struct FileLookup {
    bool exists; // false: no entry of the last name in an existing directory
    Failure failure;
};

/// Looks up the file that hostPath names, each name as typed. hostPath is a resolved host path
/// (not a root), its bytes followed by a NUL in its buffer; its first knownLength bytes came from
/// the drive's current directory as the host spells it and are taken as they are. Where the
/// host's names are case-sensitive, each name is replaced in place by the host's own spelling of
/// it (the same length). Failures: PathNotFound (a directory of the path is missing or is not a
/// directory), AmbiguousName, TooManyOpenFiles, OutOfMemory, DeviceError, NotReady, NoDrive,
/// MediaError, Other.
FileLookup lookUpFile(std::span<char> hostPath, std::size_t knownLength) noexcept;

} // namespace tarnwick::platform
