// DOS path -> host path: the text rules first, then the host's lookup of the resolved path.
#include "doorstate/dos_path.hpp"

#include <algorithm>
#include <cassert>
#include <span>
#include <utility>

#include "doorstate/failure_numbers.hpp"
#include "platform/directory.hpp"

namespace tarnwick::doorstate {

namespace {

// Characters that no name may hold, besides control characters; a colon is allowed only as the
// drive's.
constexpr std::string_view forbiddenCharacters = "\"+,:;<=>[]|*?";

bool isSeparator(char character) noexcept {
    return character == '\\' || character == '/';
}

bool isAsciiLetter(char character) noexcept {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}

bool isForbidden(char character) noexcept {
    return static_cast<unsigned char>(character) < 0x20 ||
           forbiddenCharacters.find(character) != std::string_view::npos;
}

/// Calls visit with each name between separators; empty names are skipped.
template <typename Visit> void forEachName(std::string_view names, Visit visit) {
    while (!names.empty()) {
        const auto end = std::find_if(names.begin(), names.end(), isSeparator);
        const auto length = static_cast<std::size_t>(end - names.begin());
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
    rest.remove_prefix(2);
    const auto takeName = [&rest] {
        const auto end = std::find_if(rest.begin(), rest.end(), isSeparator);
        const std::string_view name = rest.substr(0, static_cast<std::size_t>(end - rest.begin()));
        rest.remove_prefix(name.size());
        return name;
    };
    text.server = takeName();
    if (!rest.empty()) {
        rest.remove_prefix(1);
    }
    text.share = takeName();
    for (const std::string_view name : {text.server, text.share}) {
        if (name.empty() || isDotName(name) || !hasValidDots(name)) {
            raiseError(ErrorNumber::BadFileName, location);
        }
    }
}

} // namespace

DosPathText parseDosPath(std::string_view dosPath, StepLocation location) {
    return parseDosPath(dosPath, platform::hostPathForm(), location);
}

DosPathText parseDosPath(std::string_view dosPath, const platform::HostPathForm& form,
                         StepLocation location) {
    DosPathText text{0, false, {}, {}, {}};
    std::string_view rest = dosPath;
    if (rest.size() >= 2 && rest[1] == ':' && isAsciiLetter(rest[0])) {
        const platform::Failure drive = platform::checkDrive(rest[0]);
        if (drive != platform::Failure::None) {
            raiseFailure(drive, FileStep::Lookup, location);
        }
        text.drive = rest[0];
        rest.remove_prefix(2);
    }
    if (std::any_of(rest.begin(), rest.end(), isForbidden)) {
        raiseError(ErrorNumber::BadFileName, location);
    }
    const bool isNetworkPath = text.drive == 0 && form.hasNetworkPaths &&
                               rest.size() >= 2 && isSeparator(rest[0]) && isSeparator(rest[1]);
    if (isNetworkPath) {
        takeNetworkShare(rest, text, location);
    }
    forEachName(rest, [&](std::string_view name) {
        if (!hasValidDots(name)) {
            raiseError(ErrorNumber::BadFileName, location);
        }
    });
    text.fromRoot = isNetworkPath || (!rest.empty() && isSeparator(rest.front()));
    text.names = rest;
    return text;
}

LexicalPath resolveLexically(const DosPathText& path, PathStart start, StepLocation location) {
    return resolveLexically(path, start, platform::hostPathForm(), location);
}

LexicalPath resolveLexically(const DosPathText& path, PathStart start,
                             const platform::HostPathForm& form, StepLocation location) {
    const std::string_view root = start.root;
    LexicalPath lexical;
    if (!path.fromRoot) {
        std::string_view currentDirectory = start.currentDirectory;
        assert(currentDirectory.substr(0, root.size()) == root &&
               "the current directory is a host path on the root");
        while (currentDirectory.size() > root.size() && currentDirectory.back() == form.separator) {
            currentDirectory.remove_suffix(1);
        }
        lexical.hostPath.reserve(currentDirectory.size() + path.names.size() + 1);
        lexical.hostPath = currentDirectory;
    } else {
        lexical.hostPath.reserve(root.size() + path.names.size() + 1);
        lexical.hostPath = root;
    }
    // The root is its text without a separator while names are added, so that each name is the
    // separator and the name.
    lexical.knownLength = lexical.hostPath.size();
    forEachName(path.names, [&](std::string_view name) {
        if (name == ".") {
            return;
        }
        if (name == "..") {
            if (lexical.hostPath.size() <= root.size()) {
                raiseError(ErrorNumber::BadFileName, location);
            }
            const std::size_t cut = lexical.hostPath.rfind(form.separator);
            lexical.hostPath.resize(cut == std::string::npos ? root.size()
                                                             : std::max(cut, root.size()));
            lexical.knownLength = std::min(lexical.knownLength, lexical.hostPath.size());
            return;
        }
        // An empty extension is no extension: "NWORK." names NWORK.
        if (name.back() == '.') {
            name.remove_suffix(1);
        }
        lexical.hostPath += form.separator;
        lexical.hostPath += name;
    });
    if (lexical.hostPath.size() == root.size()) {
        lexical.hostPath += form.separator;
    }
    if (lexical.hostPath.size() + form.dosPrefixLength > maxResolvedPathLength) {
        raiseError(ErrorNumber::BadFileName, location);
    }
    return lexical;
}

HostFile findHostFile(std::string_view shownPath, std::string_view typedPath,
                      StepLocation location) {
    assert(shownPath.size() == typedPath.size() && "the typed path differs only in letter case");
    const platform::HostPathForm form = platform::hostPathForm();
    parseDosPath(shownPath, form, location);
    // The typed path breaks the same rules as the shown one, since only letters differ.
    const DosPathText text = parseDosPath(typedPath, form, location);
    LexicalPath lexical;
    if (!text.server.empty()) {
        const std::string root = std::string(2, form.separator) + std::string(text.server) +
                                 form.separator + std::string(text.share);
        lexical = resolveLexically(text, {root, root}, form, location);
    } else {
        const char drive = text.drive != 0 ? text.drive : platform::currentDrive();
        const platform::HostDirectory start =
            text.fromRoot ? platform::driveRoot(drive) : platform::driveCurrentDirectory(drive);
        if (start.failure != platform::Failure::None) {
            raiseFailure(start.failure, FileStep::Lookup, location);
        }
        const std::string_view startPath = start.path();
        lexical =
            resolveLexically(text, {startPath.substr(0, start.rootLength), startPath}, form, location);
    }

    if (lexical.hostPath.rfind(form.separator) + 1 == lexical.hostPath.size()) {
        // The root itself: a directory, never a file to open.
        raiseError(ErrorNumber::PathFileAccessError, location);
    }
    const platform::FileLookup found = platform::lookUpFile(
        std::span(lexical.hostPath.data(), lexical.hostPath.size()), lexical.knownLength);
    if (found.failure != platform::Failure::None) {
        raiseFailure(found.failure, FileStep::Lookup, location);
    }
    return {std::move(lexical.hostPath), found.exists};
}

} // namespace tarnwick::doorstate
