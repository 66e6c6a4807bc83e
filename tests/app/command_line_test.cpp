// The command text and the word splitter, as tables of tails and the words they give.
#include "app/command_line.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tarnwick::app {
namespace {

using namespace std::string_literals;

// Runs two functions over tables of command tails and compares the results with fixed
// expectations. commandText is checked by the text it returns, splitCommandLine by its count and
// two slots of a WordTable. Both tables expect the same capitals and the same end at CR or NUL, so
// a change to those rules shows in each.
struct TextCase {
    std::string tail;
    std::string text;
};

TEST(CommandLineTest, CommandTextSkipsLeadingBlanksEndsAtCrOrNulAndUpperCasesAToZ) {
    // The s suffix keeps the NUL inside the string: without it "ma\0in" would arrive as "ma" and
    // the cut would go untested.
    const TextCase cases[] = {
        {"", ""},
        {"   ", ""},
        {" c:\\bbs\\node1  files", "C:\\BBS\\NODE1  FILES"},
        {"\tmain", "\tMAIN"},
        {"main \t ", "MAIN \t "},
        {"ma\rin", "MA"},
        {"ma\0in"s, "MA"},
        {"\r", ""},
        {"z{`@\x81\xe4\xff", "Z{`@\x81\xe4\xff"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.tail);
        EXPECT_EQ(commandText(c.tail), c.text);
    }
}

struct SplitCase {
    std::string tail;
    std::int16_t count;
    std::string slot1;
    std::string slot2;
};

TEST(CommandLineTest, SplitterStoresTheFirstTwoWordsWhole) {
    // A quote groups nothing: the quoted path splits at its blank, BBS" takes slot 2 and main is
    // dropped. Four words still give a count of 2, although the maximum is 6.
    const SplitCase cases[] = {
        {"", 0, "", ""},
        {"    ", 0, "", ""},
        {"\t\t\t", 0, "", ""},
        {"node1", 1, "NODE1", ""},
        {" node1  main", 2, "NODE1", "MAIN"},
        {"\t node1 \t\t main \t", 2, "NODE1", "MAIN"},
        {"node1 main sysop doors", 2, "NODE1", "MAIN"},
        {"\"c:\\my bbs\" main", 2, "\"C:\\MY", "BBS\""},
        {"a,b;c=d/e main", 2, "A,B;C=D/E", "MAIN"},
        {"n\x81\xe9 m\xff", 2, "N\x81\xe9", "M\xff"},
        {"node1 ma\rin", 2, "NODE1", "MA"},
        {"node1\0 main"s, 1, "NODE1", ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.tail);
        // Starts at -1, so a row expecting 0 passes only if the splitter sets the count itself.
        std::int16_t count = -1;
        WordTable words;
        const std::int16_t maximum = 6;
        splitCommandLine(c.tail, count, words, maximum);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(words.slot(1), c.slot1);
        EXPECT_EQ(words.slot(2), c.slot2);
    }
}

TEST(CommandLineTest, SplitterStopsAtTheMaximumBeforeANewWord) {
    std::int16_t count = 0;
    WordTable words;
    const std::int16_t maximum = 1;
    splitCommandLine("node1 main", count, words, maximum);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(words.slot(1), "NODE1");
    EXPECT_EQ(words.slot(2), "");
}

TEST(CommandLineTest, LongTailIsNotCut) {
    const std::string path(1000, 'p');
    std::int16_t count = 0;
    WordTable words;
    const std::int16_t maximum = 6;
    splitCommandLine(path + " main", count, words, maximum);
    EXPECT_EQ(words.slot(1), std::string(1000, 'P'));
    EXPECT_EQ(words.slot(2), "MAIN");
}

} // namespace
} // namespace tarnwick::app
