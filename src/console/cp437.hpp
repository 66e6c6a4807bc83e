// The code page 437 glyphs: the character a PC text screen shows for each byte, as Unicode.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwick::console {

/// The Unicode code point of the glyph shown for byte; 0x00 and 0xFF show as blanks.
char32_t glyphCodePoint(std::uint8_t byte) noexcept;

/// The UTF-8 form of the glyph shown for byte (one to three bytes).
std::string_view glyphUtf8(std::uint8_t byte) noexcept;

/// The bytes that show byte's glyph on a terminal: its UTF-8 form when the terminal takes UTF-8;
/// otherwise the byte itself, except that the bytes a terminal would act on as controls
/// (0x00-0x1F, 0x7F-0x9F) become '?'.
std::string_view glyphBytes(std::uint8_t byte, bool utf8) noexcept;

} // namespace tarnwick::console
