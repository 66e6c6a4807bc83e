// The host side of a DOS path: the drives and their current directories, how a host path is
// spelt, and the lookup of each name of a resolved path. The path's text is parsed above; the
// calls here take what the parse found and give the host's directories as the system spells them.
// Every call returns its failure kind with its result; nothing here throws or prints.
#pragma once

#include "platform/failure.hpp"
#include "platform/host_path.hpp"

namespace tarnwick::platform {

/// The form of this host's paths.
HostPathForm hostPathForm() noexcept;

/// None when the drive letter (A-Z, upper case) names a drive of this host; else NoDrive, or the
/// failure of asking for it.
Failure checkDrive(char drive) noexcept;

/// The root of a drive (A-Z), spelt as the host does ("" on a host with a single root). Fails as
/// checkDrive does.
HostDirectory driveRoot(char drive) noexcept;

/// The current directory of a drive (A-Z), spelt as the host does. Fails as checkDrive does, and
/// with NoDrive when the directory is gone or cannot be told.
HostDirectory driveCurrentDirectory(char drive) noexcept;

/// The program's current directory: the current drive's current directory, or a directory on a
/// network share (Windows). Fails with NoDrive when it is gone or cannot be told.
HostDirectory currentDirectory() noexcept;

/// What the lookup of a file's path found.
struct FileLookup {
    bool exists = false; // false: no entry of the last name in an existing directory
    Failure failure = Failure::None;
};

/// Looks up the file that path names, each name as typed. path is resolved (not a root); its
/// first givenDirectoryLength bytes came from a directory the host gave and are taken as they are.
/// Where the host's names are case-sensitive, each name is replaced in place by the host's own
/// spelling of it (the same length). Failures: PathNotFound (a directory of the path is missing or
/// is not a directory), Stale (the names changed while they were looked at: two looks disagree, or
/// a directory went stale on a network file system's server; to be looked up again), AmbiguousName,
/// TooManyOpenFiles, OutOfMemory, DeviceError, NotReady, NoDrive, MediaError, Other.
FileLookup lookUpFile(HostPath& path) noexcept;

} // namespace tarnwick::platform
