// Win32 error codes as failure kinds, and the code page 437 <-> UTF-16 conversions of paths.
#include "platform/windows/win32.hpp"

#include <algorithm>

namespace tarnwick::platform::windows {

bool isSeparator(char byte) noexcept {
    return byte == '\\' || byte == '/';
}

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

} // namespace

KnownDirectory& knownDirectory() noexcept {
    static KnownDirectory directory{};
    return directory;
}

std::string_view storeKnownDirectory(std::wstring_view wide) noexcept {
    KnownDirectory& known = knownDirectory();
    known.length = 0;
    known.knownLength = 0;
    known.wideEnd[0] = 0;
    std::size_t used = 0;
    // One character at a time, so that each byte knows where its character ends in the wide
    // form; a surrogate pair is one character, one '?'.
    while (used < wide.size() && used < known.wide.size() - 1 &&
           known.length < known.bytes.size() - 1) {
        const bool isPair = used + 1 < wide.size() && wide[used] >= 0xD800 &&
                            wide[used] <= 0xDBFF && wide[used + 1] >= 0xDC00 &&
                            wide[used + 1] <= 0xDFFF;
        const std::size_t units = isPair ? 2 : 1;
        if (used + units > known.wide.size() - 1) {
            break;
        }
        char byte = '?';
        if (!isPair) {
            toCodePage437(wide.substr(used, 1), &byte, 1);
        }
        std::copy_n(wide.begin() + static_cast<std::ptrdiff_t>(used), units,
                    known.wide.begin() + static_cast<std::ptrdiff_t>(used));
        used += units;
        known.bytes[known.length] = byte;
        ++known.length;
        known.wideEnd[known.length] = used;
    }
    known.wide[used] = L'\0';
    return {known.bytes.data(), known.length};
}

WidePath toWidePath(std::string_view hostPath) noexcept {
    WidePath path{};
    std::size_t length = 0;
    bool converted = true;
    const KnownDirectory& known = knownDirectory();
    const std::string_view knownPart(known.bytes.data(), known.knownLength);
    const bool startsKnown =
        !knownPart.empty() && hostPath.substr(0, knownPart.size()) == knownPart;
    const bool isDrivePath = hostPath.size() >= 3 && hostPath[1] == ':' && isSeparator(hostPath[2]);
    const bool isNetworkPath =
        hostPath.size() >= 2 && isSeparator(hostPath[0]) && isSeparator(hostPath[1]);
    std::size_t taken = 0; // bytes of hostPath already given their wide form
    if (isDrivePath) {
        converted = appendWide(path, length, "\\\\?\\");
    } else if (isNetworkPath) {
        converted = appendWide(path, length, "\\\\?\\UNC");
        taken = 1;
    }
    if (converted && startsKnown && knownPart.size() > taken) {
        // The part that came from the directory goes back to the system as it gave it: its
        // characters that code page 437 lacks are '?' in the bytes.
        const std::size_t from = known.wideEnd[taken];
        const std::size_t count = known.wideEnd[knownPart.size()] - from;
        converted = count < path.text.size() - length;
        if (converted) {
            std::copy_n(known.wide.begin() + static_cast<std::ptrdiff_t>(from), count,
                        path.text.begin() + static_cast<std::ptrdiff_t>(length));
            length += count;
            taken = knownPart.size();
        }
    }
    path.valid = converted && appendWide(path, length, hostPath.substr(taken));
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

Attributes attributesOf(std::string_view hostPath) noexcept {
    const WidePath wide = toWidePath(hostPath);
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
