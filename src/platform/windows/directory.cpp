// Host paths on Windows: real drives, each with its own current directory, network shares, and
// no directory scan: the file system itself ignores letter case. No system error box is shown.
#include "platform/directory.hpp"

#include <algorithm>
#include <string_view>

#include <windows.h>

#include "common/text.hpp"
#include "platform/windows/win32.hpp"

namespace tarnwick::platform {

namespace {

using windows::Attributes;
using windows::attributesOf;
using windows::failureOf;
using windows::isSeparator;
using windows::toWidePath;

char upperLetter(char letter) noexcept {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

/// Whether a name is one of the devices every directory holds (NUL, CON, COM1, LPT1 ...), with
/// any extension and blanks before it, as Windows takes it.
bool isDeviceName(std::string_view name) noexcept {
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (equalIgnoringAsciiCase(base, device)) {
            return true;
        }
    }
    if (base.size() == 4 && base[3] >= '1' && base[3] <= '9') {
        const std::string_view stem = base.substr(0, 3);
        return equalIgnoringAsciiCase(stem, "COM") || equalIgnoringAsciiCase(stem, "LPT");
    }
    return false;
}

/// The length of a network path's root, "\\SERVER\SHARE", or 0 for another path.
std::size_t networkRootLength(std::string_view path) noexcept {
    if (path.size() < 2 || !isSeparator(path[0]) || !isSeparator(path[1])) {
        return 0;
    }
    const std::size_t serverEnd = path.find_first_of("\\/", 2);
    if (serverEnd == std::string_view::npos) {
        return 0;
    }
    return std::min(path.find_first_of("\\/", serverEnd + 1), path.size());
}

/// Whether a directory of the path (any name but the last) is a device name. A network path's
/// server and share are names on another machine, not devices here.
bool hasDeviceDirectory(std::string_view path) noexcept {
    const std::size_t lastSeparator = path.find_last_of("\\/");
    std::string_view directories =
        path.substr(0, lastSeparator == std::string_view::npos ? 0 : lastSeparator);
    directories.remove_prefix(std::min(networkRootLength(path), directories.size()));
    while (!directories.empty()) {
        const auto end = std::find_if(directories.begin(), directories.end(), isSeparator);
        const auto length = static_cast<std::size_t>(end - directories.begin());
        if (isDeviceName(directories.substr(0, length))) {
            return true;
        }
        directories.remove_prefix(std::min(length + 1, directories.size()));
    }
    return false;
}

/// The letter and colon of a drive path, or 0 when the path is not on a drive.
char driveOf(std::string_view path) noexcept {
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        return upperLetter(path[0]);
    }
    return 0;
}

/// Fills directory with a full path (UTF-16) in code page 437, its separator at the end taken
/// off unless it is the root's.
/// Its wide form is kept as the known directory, for the system calls on the paths made from it.
void storeDirectory(HostDirectory& directory, std::wstring_view wide) noexcept {
    const std::string_view bytes = windows::storeKnownDirectory(wide);
    directory.length = std::min(bytes.size(), directory.bytes.size() - 1);
    std::copy_n(bytes.begin(), directory.length, directory.bytes.begin());
    const std::string_view path(directory.bytes.data(), directory.length);
    directory.rootLength = driveOf(path) != 0 ? 2 : networkRootLength(path);
    while (directory.length > directory.rootLength &&
           isSeparator(directory.bytes[directory.length - 1])) {
        --directory.length;
    }
    if (directory.rootLength == 0) {
        directory.failure = Failure::NoDrive;
    }
}

HostDirectory failedDirectory(Failure failure) noexcept {
    HostDirectory directory;
    directory.length = 0;
    directory.rootLength = 0;
    directory.failure = failure;
    return directory;
}

} // namespace

HostPathForm hostPathForm() noexcept {
    return {'\\', 0, true};
}

char currentDrive() noexcept {
    std::array<wchar_t, windows::maxWidePathSize> current{};
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
    if (length < 2 || length >= current.size()) {
        return 0;
    }
    const wchar_t letter = current[0];
    if (current[1] == L':' &&
        ((letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z'))) {
        return upperLetter(static_cast<char>(letter));
    }
    return 0;
}

Failure checkDrive(char drive) noexcept {
    const std::array<wchar_t, 4> root{static_cast<wchar_t>(upperLetter(drive)), L':', L'\\', L'\0'};
    switch (::GetDriveTypeW(root.data())) {
    case DRIVE_NO_ROOT_DIR:
    case DRIVE_UNKNOWN:
        return Failure::NoDrive;
    default:
        return Failure::None;
    }
}

HostDirectory driveRoot(char drive) noexcept {
    if (drive == 0) {
        // The current directory is on a network share: its root is the share's.
        HostDirectory current = driveCurrentDirectory(0);
        current.length = current.rootLength;
        return current;
    }
    const Failure failure = checkDrive(drive);
    if (failure != Failure::None) {
        return failedDirectory(failure);
    }
    HostDirectory root = failedDirectory(Failure::None);
    const std::array<wchar_t, 2> letterAndColon{static_cast<wchar_t>(upperLetter(drive)), L':'};
    storeDirectory(root, std::wstring_view(letterAndColon.data(), letterAndColon.size()));
    return root;
}

HostDirectory driveCurrentDirectory(char drive) noexcept {
    std::array<wchar_t, windows::maxWidePathSize> full{};
    DWORD length = 0;
    if (drive == 0) {
        length = ::GetCurrentDirectoryW(static_cast<DWORD>(full.size()), full.data());
    } else {
        const Failure failure = checkDrive(drive);
        if (failure != Failure::None) {
            return failedDirectory(failure);
        }
        // "X:" alone is the drive's own current directory, which each drive keeps.
        const std::array<wchar_t, 3> driveOnly{static_cast<wchar_t>(upperLetter(drive)), L':',
                                               L'\0'};
        length = ::GetFullPathNameW(driveOnly.data(), static_cast<DWORD>(full.size()), full.data(),
                                    nullptr);
    }
    if (length == 0 || length >= full.size()) {
        return failedDirectory(Failure::NoDrive);
    }
    HostDirectory current = failedDirectory(Failure::None);
    storeDirectory(current, std::wstring_view(full.data(), length));
    return current;
}

FileLookup lookUpFile(std::span<char> hostPath, std::size_t knownLength) noexcept {
    const std::string_view path(hostPath.data(), hostPath.size());
    // The known bytes are the last directory given out; this path and the file calls on it
    // send them to the system in that directory's own wide form.
    windows::KnownDirectory& known = windows::knownDirectory();
    known.knownLength = std::min({knownLength, known.length, path.size()});
    // Decided from the text before anything is opened: a device is no directory.
    if (hasDeviceDirectory(path)) {
        return {false, Failure::PathNotFound};
    }
    const Attributes file = attributesOf(path);
    if (file.failure == Failure::None) {
        return {true, Failure::None};
    }
    if (file.failure != Failure::NotFound) {
        return {false, file.failure};
    }
    // No file of the name: it is missing only where its directory is one. A root is named with
    // its separator.
    std::size_t directoryEnd = path.find_last_of('\\');
    const std::size_t rootLength = driveOf(path) != 0 ? 2 : networkRootLength(path);
    if (directoryEnd <= rootLength) {
        directoryEnd = rootLength + 1;
    }
    const Attributes directory = attributesOf(path.substr(0, directoryEnd));
    if (directory.failure == Failure::NotFound) {
        return {false, Failure::PathNotFound};
    }
    if (directory.failure != Failure::None) {
        return {false, directory.failure};
    }
    if ((directory.bits & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return {false, Failure::PathNotFound};
    }
    return {false, Failure::None};
}

} // namespace tarnwick::platform
