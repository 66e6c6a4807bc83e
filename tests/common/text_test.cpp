// Upper-casing, trimming and case-blind comparison of byte texts, and the ASCII helpers.
#include "common/text.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Checks the byte-text helpers with literals at the edges of their rules. Case changes touch A to
// Z and a to z alone, so bytes from 0x80 up pass through unchanged, and trimming takes blanks but
// not tabs. The last test puts the single-byte helpers through one table.
TEST(TextTest, UpperCaseChangesOnlyAsciiLetters) {
    EXPECT_EQ(upperCase("main Menu z{`@"), "MAIN MENU Z{`@");
    EXPECT_EQ(upperCase("\x81\xe4\xa0\t\r"), "\x81\xe4\xa0\t\r");
    EXPECT_EQ(upperCase(""), "");
}

TEST(TextTest, TrimRemovesOnlyBlanksAtBothEnds) {
    EXPECT_EQ(trimBlanks("  MAIN  "), "MAIN");
    EXPECT_EQ(trimBlanks("   "), "");
    // The tab stops the trim: the blank after it goes, the tab itself stays.
    EXPECT_EQ(trimBlanks("\tMAIN\t "), "\tMAIN\t");
    EXPECT_EQ(trimBlanks("A B"), "A B");
}

TEST(TextTest, CaseBlindEqualityFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(equalIgnoringAsciiCase("NWork", "NWORK"));
    EXPECT_FALSE(equalIgnoringAsciiCase("NWORK", "NWORKS"));
    // These bytes differ only in bit 0x20, as do [ (0x5B) and { (0x7B), so folding by that bit
    // alone would wrongly make them equal.
    EXPECT_FALSE(equalIgnoringAsciiCase("\xe4", "\xc4"));
    EXPECT_FALSE(equalIgnoringAsciiCase("[", "{"));
}

TEST(TextTest, AsciiHelpersTakeOnlyAsciiLettersAndBothSlashes) {
    struct ByteCase {
        char byte;
        bool letter;
        char upper;
        bool separator;
    };
    // The bytes on either side of each range, and letters of code page 437 (0x84, 0xA4).
    const ByteCase cases[] = {
        {'@', false, '@', false},       {'A', true, 'A', false},        {'Z', true, 'Z', false},
        {'[', false, '[', false},       {'`', false, '`', false},       {'a', true, 'A', false},
        {'z', true, 'Z', false},        {'{', false, '{', false},       {'\\', false, '\\', true},
        {'/', false, '/', true},        {':', false, ':', false},       {'|', false, '|', false},
        {'\x84', false, '\x84', false}, {'\xA4', false, '\xA4', false},
    };
    for (const ByteCase& c : cases) {
        // Goes through unsigned char so that 0x84 is traced as 132, not as -124 where char is
        // signed.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.byte)));
        EXPECT_EQ(isAsciiLetter(c.byte), c.letter);
        EXPECT_EQ(upperCaseByte(c.byte), c.upper);
        EXPECT_EQ(isPathSeparator(c.byte), c.separator);
    }
}

} // namespace
} // namespace tarnwick
