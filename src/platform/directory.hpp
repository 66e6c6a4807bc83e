// Directories: the working directory, whether a name has an entry, and a case-blind scan.
// Every call returns its errno value with its result; nothing here throws or prints.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace tarnwick::platform {

/// Room for any working directory that Linux reports (the kernel's limit is one page).
constexpr std::size_t maxCurrentDirectorySize = 4096;

/// The working directory as the host spells it, or the errno value.
struct CurrentDirectory {
    std::array<char, maxCurrentDirectorySize> bytes;
    std::size_t length;
    int errorCode;

    std::string_view path() const noexcept { return {bytes.data(), length}; }
};

/// The process's working directory (getcwd); a working directory that was removed fails.
CurrentDirectory currentDirectory() noexcept;

/// 0 when the directory holds an entry of exactly this name, even a dangling symbolic link
/// (lstat); else the errno value, ENOENT when there is none.
int entryStatus(const char* path) noexcept;

/// How many entries of a directory a case-blind scan found: 0, 1, or 2 for two or more.
struct NameMatches {
    std::size_t count;
    int errorCode;
};

/// Scans the directory for entries equal to name when ASCII letters are compared without case.
/// When exactly one is found, name is overwritten with that entry's bytes (the same length).
NameMatches findNameIgnoringCase(const char* directory, std::span<char> name) noexcept;

} // namespace tarnwick::platform
