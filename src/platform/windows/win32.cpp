// Win32 error codes as failure kinds, and the code page 437 <-> UTF-16 conversions of paths.
#include "platform/windows/win32.hpp"

#include <algorithm>

namespace tarnwick::platform::windows {

namespace {

constexpr UINT codePage437 = 437;

bool isSeparator(char byte) noexcept {
    return byte == '\\' || byte == '/';
}

/// Appends the wide form of bytes at text[length]; false when it does not fit or fails.
bool appendWide(WidePath& path, std::size_t& length, std::string_view bytes) noexcept {
    if (bytes.empty()) {
        return true;
    }
    const std::size_t room = path.text.size() - length - 1;
    if (bytes.size() > room) {
        return false;
    }
    const int converted =
        ::MultiByteToWideChar(codePage437, 0, bytes.data(), static_cast<int>(bytes.size()),
                              path.text.data() + length, static_cast<int>(room));
    if (converted <= 0) {
        return false;
    }
    length += static_cast<std::size_t>(converted);
    return true;
}

} // namespace

WidePath toWidePath(std::string_view hostPath) noexcept {
    WidePath path{};
    std::size_t length = 0;
    bool converted = true;
    const bool isDrivePath = hostPath.size() >= 3 && hostPath[1] == ':' && isSeparator(hostPath[2]);
    const bool isNetworkPath =
        hostPath.size() >= 2 && isSeparator(hostPath[0]) && isSeparator(hostPath[1]);
    if (isDrivePath) {
        converted = appendWide(path, length, "\\\\?\\");
    } else if (isNetworkPath) {
        converted = appendWide(path, length, "\\\\?\\UNC");
        hostPath.remove_prefix(1);
    }
    path.valid = converted && appendWide(path, length, hostPath);
    if (!path.valid) {
        length = 0;
    }
    // The "\\?\" form takes no '/' for a separator.
    std::replace(path.text.begin(), path.text.begin() + static_cast<std::ptrdiff_t>(length), L'/',
                 L'\\');
    path.text[length] = L'\0';
    return path;
}

std::size_t toCodePage437(std::wstring_view text, char* bytes, std::size_t size) noexcept {
    if (text.empty() || size == 0) {
        return 0;
    }
    // No best fit: a character that code page 437 lacks is '?', never a look-alike letter.
    BOOL usedDefault = FALSE;
    const int converted = ::WideCharToMultiByte(
        codePage437, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), bytes,
        static_cast<int>(std::min<std::size_t>(size, 0x7FFFFFFF)), "?", &usedDefault);
    return converted > 0 ? static_cast<std::size_t>(converted) : 0;
}

std::wstring_view commandLineAfterProgramName(std::wstring_view line) noexcept {
    if (!line.empty() && line.front() == L'"') {
        const std::size_t closing = line.find(L'"', 1);
        return closing == std::wstring_view::npos ? std::wstring_view{} : line.substr(closing + 1);
    }
    const std::size_t end = line.find_first_of(L" \t");
    return end == std::wstring_view::npos ? std::wstring_view{} : line.substr(end);
}

Failure failureOf(DWORD errorCode) noexcept {
    switch (errorCode) {
    case ERROR_SUCCESS:
        return Failure::None;
    case ERROR_FILE_NOT_FOUND:
        return Failure::NotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return Failure::PathNotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return Failure::Exists;
    case ERROR_ACCESS_DENIED: // a read-only file opened for writing, a directory
        return Failure::AccessRefused;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return Failure::SharingViolation;
    case ERROR_WRITE_PROTECT:
        return Failure::WriteProtected;
    case ERROR_TOO_MANY_OPEN_FILES:
        return Failure::TooManyOpenFiles;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Failure::DiskFull;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return Failure::OutOfMemory;
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return Failure::DeviceError;
    case ERROR_WRITE_FAULT:
        return Failure::WriteFault;
    case ERROR_INVALID_DRIVE:
    case ERROR_DEV_NOT_EXIST:
        return Failure::NoDrive;
    case ERROR_NOT_READY:
        return Failure::NotReady;
    case ERROR_UNRECOGNIZED_MEDIA:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
        return Failure::MediaError;
    default:
        return Failure::Other;
    }
}

} // namespace tarnwick::platform::windows
