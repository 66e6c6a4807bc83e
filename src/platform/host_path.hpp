// The values that carry a host path between the layers: how this host spells its paths, a
// directory as the host gave it, and a resolved path as the lookup and the file calls take it.
// Whatever a system call needs to know of a path travels in these values, never beside them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/failure.hpp"

namespace tarnwick::platform {

/// How host paths are spelt on this host.
struct HostPathForm {
    char separator = '/';         // between the names of a host path
    bool hasDrives = false;       // a host path begins with its root: a drive ("C:") or a share;
                                  // false: every path is on drive C:, whose root is the host's
    bool hasNetworkPaths = false; // a path can name a network share, "\\SERVER\SHARE\..."
};

/// Room for any directory that the host gives: bytes, and the host's own spelling of it.
constexpr std::size_t maxHostDirectorySize = 4096;

/// A directory as the host gave it, a drive's root or current directory or the program's, exactly
/// as the system spelt it (a separator at its end kept). The bytes are what the layers above read;
/// where they cannot spell the directory back, native holds the system's own spelling, one
/// character for each byte (Windows: UTF-16, whose characters that code page 437 lacks are '?' in
/// the bytes). native is empty where the bytes are the host's own spelling (POSIX). Only the
/// first length bytes and nativeLength characters are ever written or read: the rest of the
/// 12 KiB is left as it is, not filled, since the value is made on every jump. The lengths and
/// the failure come first, so that a directory that is only a failure or a root writes one
/// place, not three 4 KiB apart.
struct HostDirectory {
    std::size_t length = 0;
    std::size_t nativeLength = 0;
    Failure failure = Failure::None;
    std::array<char, maxHostDirectorySize> bytes;
    std::array<char16_t, maxHostDirectorySize> native;

    std::string_view path() const noexcept { return {bytes.data(), length}; }
    std::u16string_view nativePath() const noexcept { return {native.data(), nativeLength}; }
};

/// A resolved host path, as the lookup and the file calls take it: its bytes, where its root
/// ends, and the leading bytes that came from a directory the host gave, which the system is
/// given in that directory's own spelling.
struct HostPath {
    std::string text;            // names separated by the host's separator
    std::size_t rootLength = 0;  // its root: "" (the host's single root), "C:" or "\\SERVER\SHARE"
    bool onNetworkShare = false; // the root is a network share's, not a drive's
    // The leading bytes that came from a directory the host gave, and that directory's native
    // spelling (HostDirectory::native).
    std::size_t givenDirectoryLength = 0;
    std::u16string givenDirectoryNative;
};

} // namespace tarnwick::platform
