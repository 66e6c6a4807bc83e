// Byte texts: one byte a character, compared byte for byte, with the program's own case rules,
// and the one set of ASCII helpers that every layer uses on them.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

/// A text of the program: a byte string, equal only when every byte is equal.
using Text = std::string;

/// Whether the byte is an ASCII letter, A to Z or a to z.
bool isAsciiLetter(char byte) noexcept;

/// The byte with a to z (0x61-0x7A) made A to Z; every other byte, 0x80-0xFF included, kept.
char upperCaseByte(char byte) noexcept;

/// The text with a to z (0x61-0x7A) made A to Z; every other byte, 0x80-0xFF included, kept.
Text upperCase(std::string_view text);

/// The text without the blanks (0x20) at its end and then at its start; tabs stay.
Text trimBlanks(std::string_view text);

/// True when two texts are equal with ASCII letters compared without case.
bool equalIgnoringAsciiCase(std::string_view left, std::string_view right) noexcept;

/// Whether the byte separates two names of a path as the user gives it: a backslash or a slash.
bool isPathSeparator(char byte) noexcept;

} // namespace tarnwick
