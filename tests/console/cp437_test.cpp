// The code page 437 glyph table, every byte compared with the glyphs written out apart from it.
#include "console/cp437.hpp"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/cp437_reference.hpp"

namespace tarnwick::console {
namespace {

using tarnwick::testing::referenceGlyph;
using tarnwick::testing::referenceGlyphUtf8;

TEST(Cp437Test, EveryByteShowsThePcGlyphInUtf8) {
    for (int value = 0; value <= 0xFF; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        SCOPED_TRACE(::testing::Message() << "byte 0x" << std::hex << value);
        EXPECT_EQ(static_cast<std::uint32_t>(glyphCodePoint(byte)),
                  static_cast<std::uint32_t>(referenceGlyph(byte)));
        EXPECT_EQ(std::string(glyphUtf8(byte)), std::string(referenceGlyphUtf8(byte)));
        EXPECT_EQ(glyphBytes(byte, true), glyphUtf8(byte));
    }
}

} // namespace
} // namespace tarnwick::console
