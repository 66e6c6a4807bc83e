// What the Windows platform files share: Win32 error codes as failure kinds, and host paths and
// text between code page 437 and the system's UTF-16.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include <windows.h>

#include "platform/failure.hpp"

namespace tarnwick::platform::windows {

/// Whether a byte of a host path separates two names: a backslash or a slash.
bool isSeparator(char byte) noexcept;

/// Room for a host path given to the system, its "\\?\" or "\\?\UNC\" prefix included.
constexpr std::size_t maxWidePathSize = 4200;

/// A host path as the system takes it: UTF-16, NUL-terminated.
struct WidePath {
    std::array<wchar_t, maxWidePathSize> text;
    bool valid; // false: too long, or a byte that code page 437 cannot convert
};

/// The host path (code page 437 bytes) in UTF-16. A fully resolved path ("X:\..." or
/// "\\SERVER\SHARE\...") gets the prefix that makes the system take it as it is, so that no
/// trailing dot or blank is dropped and no name is taken for a device: the program's own text
/// rules have already decided what the path means.
WidePath toWidePath(std::string_view hostPath) noexcept;

/// The attributes of the file a host path names, or the failure.
struct Attributes {
    DWORD bits;
    Failure failure;
};

Attributes attributesOf(std::string_view hostPath) noexcept;

/// A directory that the system gave in UTF-16, with its code page 437 form. The bytes of a
/// character that code page 437 lacks are '?', which cannot be turned back, so the part of a
/// host path that came from this directory is sent to the system from the wide form.
struct KnownDirectory {
    std::array<wchar_t, maxWidePathSize> wide;
    std::array<char, maxWidePathSize> bytes;
    std::array<std::size_t, maxWidePathSize + 1> wideEnd; // wide length of each byte prefix
    std::size_t length;      // bytes of the directory
    std::size_t knownLength; // leading bytes of the paths now looked up that came from it
};

/// The directory last given to the layers above (a drive's root or current directory), for the
/// whole run.
KnownDirectory& knownDirectory() noexcept;

/// Stores the UTF-16 directory as the known one and returns its code page 437 form (a character
/// that code page 437 lacks becomes '?'); the known length is reset to none.
std::string_view storeKnownDirectory(std::wstring_view wide) noexcept;

/// UTF-16 text in code page 437; a character that code page 437 lacks becomes '?'. Returns the
/// number of bytes written to bytes, which holds at most its size.
std::size_t toCodePage437(std::wstring_view text, char* bytes, std::size_t size) noexcept;

/// The command line after the program's name, taken off by Windows' own rule: a quoted name
/// ends at its closing quote, any other at the first blank or tab.
std::wstring_view commandLineAfterProgramName(std::wstring_view line) noexcept;

/// The failure kind of a Win32 error code, the same at every step; the step's table gives the
/// number.
Failure failureOf(DWORD errorCode) noexcept;

} // namespace tarnwick::platform::windows
