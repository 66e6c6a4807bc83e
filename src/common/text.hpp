// Byte texts: one byte a character, compared byte for byte, with the program's own case rules.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

/// A text of the program: a byte string, equal only when every byte is equal.
using Text = std::string;

/// The text with a to z (0x61-0x7A) made A to Z; every other byte, 0x80-0xFF included, kept.
Text upperCase(std::string_view text);

/// The text without the blanks (0x20) at its end and then at its start; tabs stay.
Text trimBlanks(std::string_view text);

/// True when two texts are equal with ASCII letters compared without case.
bool equalIgnoringAsciiCase(std::string_view left, std::string_view right) noexcept;

} // namespace tarnwick
