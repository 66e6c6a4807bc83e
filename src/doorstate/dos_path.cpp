// DOS path -> host path: the text rules first (no system call), then the lookup of each name.
#include "doorstate/dos_path.hpp"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <span>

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

// The host's answer while a name is looked up.
ErrorNumber lookupError(int errorCode) noexcept {
    switch (errorCode) {
    case ENOENT:
    case ENOTDIR:
        return ErrorNumber::PathNotFound;
    case ENOMEM:
        return ErrorNumber::OutOfMemory;
    case EMFILE:
    case ENFILE:
        return ErrorNumber::TooManyFiles;
    case EIO: // the disk failed
        return ErrorNumber::DeviceIoError;
    default:
        // EACCES (a directory that cannot be searched or read), ELOOP: the name itself
        // passed the rules, so the host's refusal is an access error, not a bad name.
        return ErrorNumber::PathFileAccessError;
    }
}

/// Looks up, from the first name after knownLength on, each name of directoryPath in its
/// directory, replacing a name by the one entry that differs from it only in case when there is
/// none spelled exactly so. Raises 76 unless every name is a directory.
void findEachDirectory(std::string& directoryPath, std::size_t knownLength, StepLocation location) {
    std::string& path = directoryPath;
    if (knownLength + 1 >= path.size()) {
        // Nothing after the working directory, so the working directory itself has gone.
        raiseError(ErrorNumber::PathNotFound, location);
    }
    std::size_t nameStart = knownLength + 1;
    for (;;) {
        const std::size_t nameEnd = std::min(path.find('/', nameStart), path.size());
        const std::string prefix = path.substr(0, nameEnd);
        platform::FileStatus status = platform::fileStatus(prefix.c_str());
        if (status.errorCode == ENOENT) {
            // Only when no entry has exactly this name, not even a dangling link, may one that
            // differs in case stand for it.
            const int exactEntry = platform::entryStatus(prefix.c_str());
            if (exactEntry != 0 && exactEntry != ENOENT) {
                raiseError(lookupError(exactEntry), location);
            }
            if (exactEntry == ENOENT) {
                const std::string directory =
                    nameStart == 1 ? std::string("/") : path.substr(0, nameStart - 1);
                const platform::NameMatches matches = platform::findNameIgnoringCase(
                    directory.c_str(), std::span(path.data() + nameStart, nameEnd - nameStart));
                if (matches.errorCode != 0) {
                    raiseError(lookupError(matches.errorCode), location);
                }
                if (matches.count > 1) {
                    raiseError(ErrorNumber::BadFileName, location);
                }
                if (matches.count == 0) {
                    raiseError(ErrorNumber::PathNotFound, location);
                }
                status = platform::fileStatus(path.substr(0, nameEnd).c_str());
            }
        }
        if (status.errorCode != 0) {
            raiseError(lookupError(status.errorCode), location);
        }
        if (status.kind != platform::FileKind::Directory) {
            raiseError(ErrorNumber::PathNotFound, location);
        }
        if (nameEnd == path.size()) {
            return;
        }
        nameStart = nameEnd + 1;
    }
}

} // namespace

DosPathText parseDosPath(std::string_view dosPath, StepLocation location) {
    std::string_view rest = dosPath;
    if (rest.size() >= 2 && rest[1] == ':' && isAsciiLetter(rest[0])) {
        if (rest[0] != 'C' && rest[0] != 'c') {
            raiseError(ErrorNumber::DeviceUnavailable, location);
        }
        rest.remove_prefix(2);
    }
    if (std::any_of(rest.begin(), rest.end(), isForbidden)) {
        raiseError(ErrorNumber::BadFileName, location);
    }
    forEachName(rest, [&](std::string_view name) {
        if (!hasValidDots(name)) {
            raiseError(ErrorNumber::BadFileName, location);
        }
    });
    return {!rest.empty() && isSeparator(rest.front()), rest};
}

LexicalPath resolveLexically(const DosPathText& path, std::string_view currentDirectory,
                             StepLocation location) {
    LexicalPath lexical;
    if (!path.fromRoot) {
        assert(!currentDirectory.empty() && currentDirectory.front() == '/' &&
               "the working directory is an absolute host path");
        while (!currentDirectory.empty() && currentDirectory.back() == '/') {
            currentDirectory.remove_suffix(1);
        }
        lexical.hostPath.reserve(currentDirectory.size() + path.names.size() + 1);
        lexical.hostPath = currentDirectory;
    } else {
        lexical.hostPath.reserve(path.names.size() + 1);
    }
    // The root is the empty text while names are added, so that each name is "/" + name.
    lexical.knownLength = lexical.hostPath.size();
    forEachName(path.names, [&](std::string_view name) {
        if (name == ".") {
            return;
        }
        if (name == "..") {
            if (lexical.hostPath.empty()) {
                raiseError(ErrorNumber::BadFileName, location);
            }
            lexical.hostPath.resize(lexical.hostPath.rfind('/'));
            lexical.knownLength = std::min(lexical.knownLength, lexical.hostPath.size());
            return;
        }
        // An empty extension is no extension: "NWORK." names NWORK.
        if (name.back() == '.') {
            name.remove_suffix(1);
        }
        lexical.hostPath += '/';
        lexical.hostPath += name;
    });
    if (lexical.hostPath.empty()) {
        lexical.hostPath = "/";
    }
    // "C:" before the names and '\' for each '/': two characters more than the host path.
    if (lexical.hostPath.size() + 2 > maxResolvedPathLength) {
        raiseError(ErrorNumber::BadFileName, location);
    }
    return lexical;
}

HostFile findHostFile(std::string_view shownPath, std::string_view typedPath,
                      StepLocation location) {
    assert(shownPath.size() == typedPath.size() && "the typed path differs only in letter case");
    parseDosPath(shownPath, location);
    // The typed path breaks the same rules as the shown one, since only letters differ.
    const DosPathText text = parseDosPath(typedPath, location);
    LexicalPath lexical;
    if (text.fromRoot) {
        lexical = resolveLexically(text, {}, location);
    } else {
        const platform::CurrentDirectory current = platform::currentDirectory();
        if (current.errorCode != 0) {
            raiseError(ErrorNumber::DeviceUnavailable, location);
        }
        lexical = resolveLexically(text, current.path(), location);
    }

    const std::size_t lastSeparator = lexical.hostPath.rfind('/');
    if (lastSeparator + 1 == lexical.hostPath.size()) {
        // The root itself: a directory, never a file to open.
        raiseError(ErrorNumber::PathFileAccessError, location);
    }
    std::string directory = lexical.hostPath.substr(0, std::max<std::size_t>(lastSeparator, 1));
    std::string name = lexical.hostPath.substr(lastSeparator + 1);
    // The file itself is always found by reading its directory, so that a host's spelling of it
    // is found, and a second spelling beside it is refused rather than one of the two guessed.
    // The directory is read by its names as typed first: when they all exist, which is the
    // common case, no directory on the way is looked at.
    platform::NameMatches matches = platform::findNameIgnoringCase(directory.c_str(), name);
    if ((matches.errorCode == ENOENT || matches.errorCode == ENOTDIR) && lastSeparator > 0) {
        findEachDirectory(directory, lexical.knownLength, location);
        matches = platform::findNameIgnoringCase(directory.c_str(), name);
    }
    if (matches.errorCode != 0) {
        raiseError(lookupError(matches.errorCode), location);
    }
    if (matches.count > 1) {
        raiseError(ErrorNumber::BadFileName, location);
    }
    if (directory.back() != '/') {
        directory += '/';
    }
    return {directory + name, matches.count == 1};
}

} // namespace tarnwick::doorstate
