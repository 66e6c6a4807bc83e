// The code page 437 glyphs as the tests know them, from sources apart from the program's own
// table: what the screen and cell checks expect, and what the glyph table is compared with.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwick::testing {

/// The glyph that a PC text screen shows for byte: 0x00 a blank, 0x01-0x1F and 0x7F the PC's
/// symbols, 0x20-0x7E ASCII, 0x80-0xFF as glibc's IBM437 charmap gives them.
char32_t referenceGlyph(std::uint8_t byte);

/// The same glyph in UTF-8, as the compiler encodes it.
std::string_view referenceGlyphUtf8(std::uint8_t byte);

} // namespace tarnwick::testing
