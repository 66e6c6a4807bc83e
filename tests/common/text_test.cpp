// Upper-casing, trimming and case-blind comparison of byte texts.
#include "common/text.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(TextTest, UpperCaseChangesOnlyAsciiLetters) {
    EXPECT_EQ(upperCase("main Menu z{`@"), "MAIN MENU Z{`@");
    EXPECT_EQ(upperCase("\x81\xe4\xa0\t\r"), "\x81\xe4\xa0\t\r");
    EXPECT_EQ(upperCase(""), "");
}

TEST(TextTest, TrimRemovesOnlyBlanksAtBothEnds) {
    EXPECT_EQ(trimBlanks("  MAIN  "), "MAIN");
    EXPECT_EQ(trimBlanks("   "), "");
    EXPECT_EQ(trimBlanks("\tMAIN\t "), "\tMAIN\t");
    EXPECT_EQ(trimBlanks("A B"), "A B");
}

TEST(TextTest, CaseBlindEqualityFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(equalIgnoringAsciiCase("NWork", "NWORK"));
    EXPECT_FALSE(equalIgnoringAsciiCase("NWORK", "NWORKS"));
    EXPECT_FALSE(equalIgnoringAsciiCase("\xe4", "\xc4"));
    EXPECT_FALSE(equalIgnoringAsciiCase("[", "{"));
}

} // namespace
} // namespace tarnwick
