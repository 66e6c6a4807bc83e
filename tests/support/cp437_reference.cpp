// The code page 437 glyphs written out once as text, one glyph a byte, and split into glyphs
// once.
#include "support/cp437_reference.hpp"

#include <array>
#include <cstddef>
#include <string>

namespace tarnwick::testing {

namespace {

// 0x00-0x1F: a blank for 0x00, then the symbols an IBM PC text screen shows for the control
// bytes (its character generator's glyph row), and 0x7F, the house.
constexpr std::string_view controlGlyphs = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"  // 0x00-0x0F
                                           "►◄↕‼¶§▬↨↑↓→←∟↔▲▼"; // 0x10-0x1F
constexpr std::string_view deleteGlyph = "⌂";

// 0x80-0xFF as glibc converts them, made with
//   printf "$(printf '\\%o' $(seq 128 255))" | iconv -f IBM437 -t UTF-8
// and cut into rows of sixteen (Python's cp437 codec gives the same text). 0xFF is a no-break
// space.
constexpr std::string_view highGlyphs = "ÇüéâäàåçêëèïîìÄÅ"       // 0x80-0x8F
                                        "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"       // 0x90-0x9F
                                        "áíóúñÑªº¿⌐¬½¼¡«»"       // 0xA0-0xAF
                                        "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"       // 0xB0-0xBF
                                        "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"       // 0xC0-0xCF
                                        "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"       // 0xD0-0xDF
                                        "αßΓπΣσµτΦΘΩδ∞φε∩"       // 0xE0-0xEF
                                        "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"; // 0xF0-0xFF

/// The glyphs of text in their order: each starts at a byte that is no UTF-8 continuation byte.
template <std::size_t count>
std::array<std::string_view, count> splitGlyphs(std::string_view text) {
    std::array<std::string_view, count> glyphs{};
    std::size_t start = 0;
    for (std::string_view& glyph : glyphs) {
        std::size_t end = start + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
            ++end;
        }
        glyph = text.substr(start, end - start);
        start = end;
    }
    return glyphs;
}

std::array<std::string, 256> buildGlyphs() {
    std::array<std::string, 256> glyphs{};
    const auto control = splitGlyphs<0x20>(controlGlyphs);
    const auto high = splitGlyphs<0x80>(highGlyphs);
    for (std::size_t byte = 0; byte < glyphs.size(); ++byte) {
        if (byte < 0x20) {
            glyphs[byte] = control[byte];
        } else if (byte == 0x7F) {
            glyphs[byte] = deleteGlyph;
        } else if (byte < 0x80) {
            glyphs[byte] = std::string(1, static_cast<char>(byte));
        } else {
            glyphs[byte] = high[byte - 0x80];
        }
    }
    return glyphs;
}

} // namespace

std::string_view referenceGlyphUtf8(std::uint8_t byte) {
    static const std::array<std::string, 256> glyphs = buildGlyphs();
    return glyphs[byte];
}

char32_t referenceGlyph(std::uint8_t byte) {
    const std::string_view glyph = referenceGlyphUtf8(byte);
    const auto lead = static_cast<unsigned char>(glyph[0]);
    if (glyph.size() == 1) {
        return lead;
    }
    // The lead byte keeps 5 bits of a two-byte form and 4 of a three-byte one, each following
    // byte 6.
    char32_t codePoint = lead & (glyph.size() == 2 ? 0x1FU : 0x0FU);
    for (const char following : glyph.substr(1)) {
        codePoint = (codePoint << 6U) | (static_cast<unsigned char>(following) & 0x3FU);
    }
    return codePoint;
}

} // namespace tarnwick::testing
