// DOS paths on the host: the one parse of a path's text (its separators, drive, network share,
// names and dots) and its resolution without the host, then the file that the resolved path
// names looked up by the host's own rules. The host is handed what the parse found.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/error.hpp"
#include "platform/host_path.hpp"

namespace tarnwick::doorstate {

/// The longest fully resolved path, "C:\" and every name counted.
constexpr std::size_t maxResolvedPathLength = 129;

/// A DOS path with its drive, or its network share, taken off.
struct DosPathText {
    char drive = 0;          // the drive letter given, upper-cased; 0 when none is given
    bool fromRoot = false;   // a separator follows the drive: the path starts at the root
    std::string_view server; // a network path's server and share ("\\SERVER\SHARE\..."), where
    std::string_view share;  // the host has network paths; both empty otherwise
    std::string_view names;  // the names and their separators, '\' or '/'
};

/// Checks the path's characters and dots and takes off its drive or network share, for paths of
/// the given form (whether network paths exist). Raises 64 for a character or a dot that no name
/// may hold (the server's and the share's names included, and "." or ".." as either), 68 for a
/// drive letter that names no drive of the host. A name may end in a dot: "NWORK." is NWORK, as
/// on DOS.
DosPathText parseDosPath(std::string_view dosPath, const platform::HostPathForm& form,
                         StepLocation location);

/// Where a path's names are put: the host's spelling of the root of its drive or share, and of
/// the directory that a path not from the root starts at (it begins with the root).
struct PathStart {
    std::string_view root;
    std::string_view currentDirectory;
    bool onNetworkShare = false; // the root is a network share's
};

/// A directory that the host gave, as a start: its root is its drive ("C:") or its network share
/// ("\\SERVER\SHARE"), as the host's form has them, else "" (the host's single root).
PathStart startAt(std::string_view hostDirectory, const platform::HostPathForm& form) noexcept;

/// Puts the names after the root or after the current directory (taken as it is, but for the
/// separators at its end), skipping empty names and ".", and letting ".." drop the name before
/// it, for host paths of the given form (separator, drives). The host path's given directory is
/// the bytes that came from the current directory. Raises 64 when ".." climbs above the root or
/// the resolved path is longer than maxResolvedPathLength.
platform::HostPath resolveLexically(const DosPathText& path, PathStart start,
                                    const platform::HostPathForm& form, StepLocation location);

/// The host file that a DOS path names.
struct HostFile {
    platform::HostPath path; // each name as the host spells it; the last one as given when missing
    bool exists = false; // false: no entry of the last name, in any case, in an existing directory
    bool namesChanging = false; // the names changed while they were looked up: look again
};

/// Finds the host file of a DOS path, as typed (its letters in the case the user gave; what is
/// shown is the same path upper-cased, which breaks the same text rules), resolved and looked up
/// by the host (platform::lookUpFile). Raises 64 (bad name; names that differ only in case where
/// the host cannot tell which is meant), 68 (no such drive, no current directory), 76 (a
/// directory on the path is missing or is not a directory), 75 for the root itself, and the
/// host's failures as numbered for the lookup.
HostFile findHostFile(std::string_view typedPath, StepLocation location);

} // namespace tarnwick::doorstate
