// Win32 error codes as failure kinds, and the code page 437 <-> UTF-16 conversions of paths.
#include "platform/windows/win32.hpp"

#include <algorithm>

namespace tarnwick::platform::windows {

namespace {

constexpr UINT codePage437 = 437;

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

/// Whether a surrogate pair, one character in two code units, starts at text[at].
bool isSurrogatePair(std::u16string_view text, std::size_t at) noexcept {
    return at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF &&
           text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF;
}

/// The code units of the first characters of text: each byte of a directory's code page 437
/// form is one character of its UTF-16.
std::size_t unitsOfCharacters(std::u16string_view text, std::size_t characters) noexcept {
    std::size_t units = 0;
    for (std::size_t character = 0; character < characters && units < text.size(); ++character) {
        units += isSurrogatePair(text, units) ? 2 : 1;
    }
    return units;
}

} // namespace

HostDirectory hostDirectoryOf(std::wstring_view wide) noexcept {
    HostDirectory directory;
    if (wide.size() >= directory.native.size()) {
        directory.failure = Failure::NoDrive;
        return directory;
    }
    std::copy(wide.begin(), wide.end(), directory.native.begin());
    directory.nativeLength = wide.size();
    // One character at a time, so that each byte is one character of the UTF-16; a surrogate
    // pair is one character, one '?'.
    const std::u16string_view native = directory.nativePath();
    for (std::size_t used = 0; used < native.size();) {
        const std::size_t units = isSurrogatePair(native, used) ? 2 : 1;
        char byte = '?';
        if (units == 1) {
            toCodePage437(wide.substr(used, 1), &byte, 1);
        }
        directory.bytes[directory.length] = byte;
        ++directory.length;
        used += units;
    }
    return directory;
}

WidePath toWidePath(const HostPath& path, std::size_t length) noexcept {
    WidePath wide;
    const std::string_view bytes = std::string_view(path.text).substr(0, length);
    std::size_t used = 0;
    bool converted = true;
    std::size_t taken = 0; // bytes of the path already given their wide form
    if (path.onNetworkShare) {
        converted = appendWide(wide, used, "\\\\?\\UNC");
        taken = 1;
    } else if (path.rootLength > 0 && bytes.size() > path.rootLength) {
        converted = appendWide(wide, used, "\\\\?\\");
    }
    const std::size_t givenDirectoryLength = std::min(path.givenDirectoryLength, bytes.size());
    if (converted && !path.givenDirectoryNative.empty() && givenDirectoryLength > taken) {
        // The part that came from the directory goes back to the system as it gave it: its
        // characters that code page 437 lacks are '?' in the bytes.
        const std::u16string_view native = path.givenDirectoryNative;
        const std::size_t from = unitsOfCharacters(native, taken);
        const std::size_t count = unitsOfCharacters(native, givenDirectoryLength) - from;
        converted = count < wide.text.size() - used;
        if (converted) {
            std::copy_n(native.begin() + static_cast<std::ptrdiff_t>(from), count,
                        wide.text.begin() + static_cast<std::ptrdiff_t>(used));
            used += count;
            taken = givenDirectoryLength;
        }
    }
    wide.valid = converted && appendWide(wide, used, bytes.substr(taken));
    if (!wide.valid) {
        used = 0;
    }
    wide.text[used] = L'\0';
    return wide;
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

Attributes attributesOf(const HostPath& path, std::size_t length) noexcept {
    const WidePath wide = toWidePath(path, length);
    if (!wide.valid) {
        return {0, Failure::Other};
    }
    const DWORD bits = ::GetFileAttributesW(wide.text.data());
    if (bits == INVALID_FILE_ATTRIBUTES) {
        return {0, failureOf(::GetLastError())};
    }
    return {bits, Failure::None};
}

} // namespace tarnwick::platform::windows
