// What the Windows platform files share: Win32 error codes as failure kinds, and host paths and
// text between code page 437 and the system's UTF-16.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include <windows.h>

#include "platform/failure.hpp"
#include "platform/host_path.hpp"

namespace tarnwick::platform::windows {

/// Room for a host path given to the system, its "\\?\" or "\\?\UNC\" prefix included.
constexpr std::size_t maxWidePathSize = 4200;

/// A host path as the system takes it: UTF-16, NUL-terminated.
struct WidePath {
    std::array<wchar_t, maxWidePathSize> text{};
    bool valid = false; // false: too long, or a byte that code page 437 cannot convert
};

/// The first length bytes of the host path (code page 437) in UTF-16; the bytes that came from a
/// directory the host gave are that directory's own UTF-16 (path.givenDirectoryNative). A fully
/// resolved path (on a drive, "X:\...", or a share) gets the prefix that makes the system take it
/// as it is, so that no trailing dot or blank is dropped and no name is taken for a device: the
/// program's own text rules have already decided what the path means.
WidePath toWidePath(const HostPath& path, std::size_t length) noexcept;

/// The attributes of the file a host path names, or the failure.
struct Attributes {
    DWORD bits = 0;
    Failure failure = Failure::None;
};

/// The attributes of the file that the first length bytes of the host path name.
Attributes attributesOf(const HostPath& path, std::size_t length) noexcept;

/// A directory that the system gave in UTF-16: its code page 437 bytes, one for each character
/// (a character that code page 437 lacks, or a surrogate pair, is '?'), and the UTF-16 itself as
/// its native spelling. Fails with NoDrive when it does not fit.
HostDirectory hostDirectoryOf(std::wstring_view wide) noexcept;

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
