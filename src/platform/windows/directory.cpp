// Host paths on Windows: real drives, each with its own current directory, network shares, and
// no directory scan: the file system itself ignores letter case. No system error box is shown.
#include "platform/directory.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include <windows.h>

#include "common/text.hpp"
#include "platform/windows/win32.hpp"

namespace tarnwick::platform {

namespace {

using windows::Attributes;
using windows::attributesOf;
using windows::hostDirectoryOf;

// Between the names of a host path given to the system.
constexpr char separator = '\\';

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

/// Whether a directory of the path (any name after the root but the last) is a device name. A
/// network path's server and share are names on another machine, not devices here.
bool hasDeviceDirectory(const HostPath& path) noexcept {
    const std::string_view text = path.text;
    const std::size_t lastSeparator = text.rfind(separator);
    std::string_view directories =
        text.substr(0, lastSeparator == std::string_view::npos ? 0 : lastSeparator);
    directories.remove_prefix(std::min(path.rootLength, directories.size()));
    while (!directories.empty()) {
        const std::size_t length = std::min(directories.find(separator), directories.size());
        if (isDeviceName(directories.substr(0, length))) {
            return true;
        }
        directories.remove_prefix(std::min(length + 1, directories.size()));
    }
    return false;
}

HostDirectory failedDirectory(Failure failure) noexcept {
    HostDirectory directory;
    directory.failure = failure;
    return directory;
}

} // namespace

HostPathForm hostPathForm() noexcept {
    return {separator, true, true};
}

Failure checkDrive(char drive) noexcept {
    const std::array<wchar_t, 4> root{static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
    switch (::GetDriveTypeW(root.data())) {
    case DRIVE_NO_ROOT_DIR:
    case DRIVE_UNKNOWN:
        return Failure::NoDrive;
    default:
        return Failure::None;
    }
}

HostDirectory driveRoot(char drive) noexcept {
    const Failure failure = checkDrive(drive);
    if (failure != Failure::None) {
        return failedDirectory(failure);
    }
    const std::array<wchar_t, 2> letterAndColon{static_cast<wchar_t>(drive), L':'};
    return hostDirectoryOf(std::wstring_view(letterAndColon.data(), letterAndColon.size()));
}

HostDirectory driveCurrentDirectory(char drive) noexcept {
    const Failure failure = checkDrive(drive);
    if (failure != Failure::None) {
        return failedDirectory(failure);
    }
    // "X:" alone is the drive's own current directory, which each drive keeps.
    const std::array<wchar_t, 3> driveOnly{static_cast<wchar_t>(drive), L':', L'\0'};
    std::array<wchar_t, windows::maxWidePathSize> full{};
    const DWORD length =
        ::GetFullPathNameW(driveOnly.data(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) {
        return failedDirectory(Failure::NoDrive);
    }
    return hostDirectoryOf(std::wstring_view(full.data(), length));
}

HostDirectory currentDirectory() noexcept {
    std::array<wchar_t, windows::maxWidePathSize> current{};
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
    if (length == 0 || length >= current.size()) {
        return failedDirectory(Failure::NoDrive);
    }
    return hostDirectoryOf(std::wstring_view(current.data(), length));
}

FileLookup lookUpFile(HostPath& path) noexcept {
    // Decided from the text before anything is opened: a device is no directory.
    if (hasDeviceDirectory(path)) {
        return {false, Failure::PathNotFound};
    }
    const Attributes file = attributesOf(path, path.text.size());
    if (file.failure == Failure::None) {
        return {true, Failure::None};
    }
    if (file.failure != Failure::NotFound) {
        return {false, file.failure};
    }
    // No file of the name: it is missing only where its directory is one. A root is named with
    // its separator.
    std::size_t directoryEnd = path.text.rfind(separator);
    if (directoryEnd <= path.rootLength) {
        directoryEnd = path.rootLength + 1;
    }
    const Attributes directory = attributesOf(path, std::min(directoryEnd, path.text.size()));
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
