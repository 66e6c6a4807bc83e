// DOS paths on the host: the path's text checked and resolved without the host, then each name
// looked up in its directory, the exact name first and else the one that differs only in case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "platform/file.hpp"

namespace tarnwick::doorstate {

/// The longest fully resolved path, "C:\" and every name counted.
constexpr std::size_t maxResolvedPathLength = 129;

/// A DOS path with its drive taken off.
struct DosPathText {
    bool fromRoot;          // a separator follows the drive: the path starts at the root
    std::string_view names; // the names and their separators, '\' or '/'
};

/// Checks the path's characters and dots and takes off its drive ("C:" or "c:", the host's
/// root and the current drive). Raises 64 for a character or a dot that no name may hold, 68 for
/// any other drive letter. A name may end in a dot: "NWORK." is NWORK, as on DOS.
DosPathText parseDosPath(std::string_view dosPath, StepLocation location);

/// A host path made from a DOS path's text alone.
struct LexicalPath {
    std::string hostPath;    // absolute, names separated by '/'
    std::size_t knownLength; // leading bytes that came from the working directory as it is spelt
};

/// Puts the names after the root or after currentDirectory (a host path, taken as it is),
/// skipping empty names and ".", and letting ".." drop the name before it. Raises 64 when ".."
/// climbs above the root or the resolved path is longer than maxResolvedPathLength.
LexicalPath resolveLexically(const DosPathText& path, std::string_view currentDirectory,
                             StepLocation location);

/// The host file that a DOS path names.
struct HostFile {
    std::string path; // each name as the host spells it; the last one as given when missing
    bool exists;      // false: no entry of the last name, in any case, in an existing directory
};

/// Finds the host file of a DOS path, given as shown (upper-cased) and as typed (the same text
/// with its letters in the case the user gave). The text rules apply to the shown path. Each
/// directory of the typed path is looked up by its name as typed first, else as the one entry
/// that differs from it only in the case of ASCII letters; the last name is always found by
/// reading its directory for the one entry equal to it without regard to case. Raises 64 (bad
/// name; two directory entries differ only in case and none is as typed; two entries of the
/// last name), 68 (other drive, no working directory), 76 (a directory on the path is missing
/// or is not a directory), 67, 7, 57 or 75 when the host cannot answer.
HostFile findHostFile(std::string_view shownPath, std::string_view typedPath,
                      StepLocation location);

} // namespace tarnwick::doorstate
