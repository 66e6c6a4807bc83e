// DOS path -> host path: the text rules first, then the host's lookup of the resolved path.
#include "doorstate/dos_path.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <string>
#include <utility>

#include "common/text.hpp"
#include "doorstate/failure_numbers.hpp"
#include "platform/directory.hpp"

namespace tarnwick::doorstate {

namespace {

// Characters that no name may hold, besides control characters; a colon is allowed only as the
// drive's.
constexpr std::string_view forbiddenCharacters = "\"+,:;<=>[]|*?";

// The drive that a host without drives shows its paths on: "C:" and the path.
constexpr std::string_view onlyDrive = "C:";

// Every byte of every path is looked up: a table, made once from the list, instead of a search
// of the list for each byte.
constexpr std::array<bool, 256> forbiddenBytes = [] {
    std::array<bool, 256> forbidden{};
    for (std::size_t control = 0; control < 0x20; ++control) {
        forbidden[control] = true;
    }
    for (const char character : forbiddenCharacters) {
        forbidden[static_cast<unsigned char>(character)] = true;
    }
    return forbidden;
}();

bool isForbidden(char character) noexcept {
    return forbiddenBytes[static_cast<unsigned char>(character)];
}

/// The length of the name at the start of text: up to its first separator.
std::size_t nameLength(std::string_view text) noexcept {
    return static_cast<std::size_t>(std::find_if(text.begin(), text.end(), isPathSeparator) -
                                    text.begin());
}

/// Whether the text begins with a drive: a letter and a colon.
bool startsWithDrive(std::string_view text) noexcept {
    return text.size() >= 2 && text[1] == ':' && isAsciiLetter(text[0]);
}

/// Whether the text begins with two separators, as a network path does.
bool startsWithTwoSeparators(std::string_view text) noexcept {
    return text.size() >= 2 && isPathSeparator(text[0]) && isPathSeparator(text[1]);
}

/// The server and the share of a path that begins with two separators ("\\SERVER\SHARE..."), and
/// the length of the root that they make; the length is 0 when no separator follows the server.
struct NetworkRoot {
    std::string_view server;
    std::string_view share;
    std::size_t length = 0;
};

NetworkRoot findNetworkRoot(std::string_view path) noexcept {
    NetworkRoot root;
    std::string_view rest = path.substr(2);
    root.server = rest.substr(0, nameLength(rest));
    rest.remove_prefix(root.server.size());
    if (rest.empty()) {
        return root;
    }
    rest.remove_prefix(1);
    root.share = rest.substr(0, nameLength(rest));
    root.length = 2 + root.server.size() + 1 + root.share.size();
    return root;
}

/// Calls visit with each name between separators; empty names are skipped.
template <typename Visit> void forEachName(std::string_view names, Visit visit) {
    while (!names.empty()) {
        const std::size_t length = nameLength(names);
        if (length > 0) {
            visit(names.substr(0, length));
        }
        names.remove_prefix(std::min(length + 1, names.size()));
    }
}

bool isDotName(std::string_view name) noexcept {
    return name == "." || name == "..";
}

/// A name may hold one dot, not at its start: "NAME.EXT", "NAME." (empty extension), "NAME".
bool hasValidDots(std::string_view name) noexcept {
    if (isDotName(name)) {
        return true;
    }
    return name.front() != '.' && std::count(name.begin(), name.end(), '.') <= 1;
}

/// Takes a network path's server and share names off rest ("\\SERVER\SHARE..."). Raises 64
/// unless both are there as names, "." and ".." being none.
void takeNetworkShare(std::string_view& rest, DosPathText& text, StepLocation location) {
    const NetworkRoot root = findNetworkRoot(rest);
    text.server = root.server;
    text.share = root.share;
    for (const std::string_view name : {text.server, text.share}) {
        if (name.empty() || isDotName(name) || !hasValidDots(name)) {
            raiseError(ErrorNumber::BadFileName, location);
        }
    }
    rest.remove_prefix(root.length);
}

/// The directory that a path without a network share starts at: the drive's root or current
/// directory, the only drive's on a host without drives; on a host with drives, the process's
/// current directory when no drive is given. Raises the lookup's failure when the host cannot
/// give it.
platform::HostDirectory startDirectory(const DosPathText& text, const platform::HostPathForm& form,
                                       StepLocation location) {
    // A host without drives has its only drive, also when none is given.
    const char drive = text.drive == 0 && !form.hasDrives ? onlyDrive[0] : text.drive;
    platform::HostDirectory directory = drive == 0      ? platform::currentDirectory()
                                        : text.fromRoot ? platform::driveRoot(drive)
                                                        : platform::driveCurrentDirectory(drive);
    if (directory.failure != platform::Failure::None) {
        raiseFailure(directory.failure, FileStep::Lookup, location);
    }
    return directory;
}

} // namespace

DosPathText parseDosPath(std::string_view dosPath, const platform::HostPathForm& form,
                         StepLocation location) {
    DosPathText text;
    std::string_view rest = dosPath;
    if (startsWithDrive(rest)) {
        text.drive = upperCaseByte(rest[0]);
        const platform::Failure drive = platform::checkDrive(text.drive);
        if (drive != platform::Failure::None) {
            raiseFailure(drive, FileStep::Lookup, location);
        }
        rest.remove_prefix(2);
    }
    if (std::any_of(rest.begin(), rest.end(), isForbidden)) {
        raiseError(ErrorNumber::BadFileName, location);
    }
    const bool isNetworkPath =
        text.drive == 0 && form.hasNetworkPaths && startsWithTwoSeparators(rest);
    if (isNetworkPath) {
        takeNetworkShare(rest, text, location);
    }
    forEachName(rest, [&](std::string_view name) {
        if (!hasValidDots(name)) {
            raiseError(ErrorNumber::BadFileName, location);
        }
    });
    text.fromRoot = isNetworkPath || (!rest.empty() && isPathSeparator(rest.front()));
    text.names = rest;
    return text;
}

PathStart startAt(std::string_view hostDirectory, const platform::HostPathForm& form) noexcept {
    std::size_t rootLength = 0;
    bool onNetworkShare = false;
    if (form.hasDrives && startsWithDrive(hostDirectory)) {
        rootLength = 2;
    } else if (form.hasNetworkPaths && startsWithTwoSeparators(hostDirectory)) {
        rootLength = findNetworkRoot(hostDirectory).length;
        onNetworkShare = rootLength > 0;
    }
    return {hostDirectory.substr(0, rootLength), hostDirectory, onNetworkShare};
}

platform::HostPath resolveLexically(const DosPathText& path, PathStart start,
                                    const platform::HostPathForm& form, StepLocation location) {
    const std::string_view root = start.root;
    platform::HostPath lexical;
    lexical.rootLength = root.size();
    lexical.onNetworkShare = start.onNetworkShare;
    std::string& hostPath = lexical.text;
    if (!path.fromRoot) {
        std::string_view currentDirectory = start.currentDirectory;
        assert(currentDirectory.substr(0, root.size()) == root &&
               "the current directory is a host path on the root");
        while (currentDirectory.size() > root.size() && currentDirectory.back() == form.separator) {
            currentDirectory.remove_suffix(1);
        }
        hostPath.reserve(currentDirectory.size() + path.names.size() + 1);
        hostPath = currentDirectory;
    } else {
        hostPath.reserve(root.size() + path.names.size() + 1);
        hostPath = root;
    }
    // The root is its text without a separator while names are added, so that each name is the
    // separator and the name.
    lexical.givenDirectoryLength = hostPath.size();
    forEachName(path.names, [&](std::string_view name) {
        if (name == ".") {
            return;
        }
        if (name == "..") {
            if (hostPath.size() <= root.size()) {
                raiseError(ErrorNumber::BadFileName, location);
            }
            const std::size_t cut = hostPath.rfind(form.separator);
            hostPath.resize(cut == std::string::npos ? root.size() : std::max(cut, root.size()));
            lexical.givenDirectoryLength = std::min(lexical.givenDirectoryLength, hostPath.size());
            return;
        }
        // An empty extension is no extension: "NWORK." names NWORK.
        if (name.back() == '.') {
            name.remove_suffix(1);
        }
        hostPath += form.separator;
        hostPath += name;
    });
    if (hostPath.size() == root.size()) {
        hostPath += form.separator;
    }
    const std::size_t dosPrefixLength = form.hasDrives ? 0 : onlyDrive.size();
    if (hostPath.size() + dosPrefixLength > maxResolvedPathLength) {
        raiseError(ErrorNumber::BadFileName, location);
    }
    return lexical;
}

HostFile findHostFile(std::string_view typedPath, StepLocation location) {
    const platform::HostPathForm form = platform::hostPathForm();
    const DosPathText text = parseDosPath(typedPath, form, location);
    HostFile file;
    if (!text.server.empty()) {
        const std::string root = std::string(2, form.separator) + std::string(text.server) +
                                 form.separator + std::string(text.share);
        file.path = resolveLexically(text, {root, root, true}, form, location);
    } else {
        const platform::HostDirectory directory = startDirectory(text, form, location);
        const PathStart start = startAt(directory.path(), form);
        if (form.hasDrives && start.root.empty()) {
            // Neither on a drive nor on a share: the host has no drive for it.
            raiseFailure(platform::Failure::NoDrive, FileStep::Lookup, location);
        }
        if (text.drive == 0 && startsWithDrive(start.root)) {
            // The current drive is asked for as a drive given by its letter is.
            const platform::Failure drive = platform::checkDrive(upperCaseByte(start.root[0]));
            if (drive != platform::Failure::None) {
                raiseFailure(drive, FileStep::Lookup, location);
            }
        }
        file.path = resolveLexically(text, start, form, location);
        file.path.givenDirectoryNative = directory.nativePath();
    }

    const std::string& hostPath = file.path.text;
    if (hostPath.rfind(form.separator) + 1 == hostPath.size()) {
        // The root itself: a directory, never a file to open.
        raiseError(ErrorNumber::PathFileAccessError, location);
    }
    const platform::FileLookup found = platform::lookUpFile(file.path);
    if (found.failure == platform::Failure::Stale) {
        file.namesChanging = true;
        return file;
    }
    if (found.failure != platform::Failure::None) {
        raiseFailure(found.failure, FileStep::Lookup, location);
    }
    file.exists = found.exists;
    return file;
}

} // namespace tarnwick::doorstate
