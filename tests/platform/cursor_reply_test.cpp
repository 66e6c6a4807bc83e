// The cursor-position reply found among keys: bytes in, against the report and the keys kept
// before and after it.
#include "platform/cursor_reply.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tarnwick::platform {
namespace {

struct ReplyCase {
    const char* name;
    std::string typedAhead; // read before the query went out
    std::string bytes;      // read while the reply was awaited
    // When this is false the case ends after the check for a report, so its line, column, before
    // and after are placeholders that nothing compares.
    bool reported;
    int line;
    int column;
    std::string before; // the keys kept before the report
    std::string after;  // and after it
};

TEST(CursorReplyTest, ReportIsFoundAndEveryOtherByteKeptInOrder) {
    // The sizes in the last cases turn on 4096 kept bytes. A six-byte report after 4093 keys would
    // end at 4099 and is not kept, and the z behind it is dropped too. After 4090 keys it ends at
    // exactly 4096, so once a second report arrives the first one joins the keys before it.
    const std::string fullQueue(4096, 'k');
    const ReplyCase cases[] = {
        {"the report alone", "", "\x1b[12;40R", true, 12, 40, "", ""},
        {"keys before and after", "ab", "x\x1b[3;4Ry", true, 3, 4, "abx", "y"},
        {"an arrow key before it", "", "\x1b[A\x1b[5;6R", true, 5, 6, "\x1b[A", ""},
        {"a key that looks like a report, then the report", "", "\x1b[1;5R\x1b[20;1R", true, 20, 1,
         "\x1b[1;5R", ""},
        {"typed ahead, a report's look is a key", "\x1b[1;5R", "\x1b[7;8R", true, 7, 8, "\x1b[1;5R",
         ""},
        {"a report broken off by ESC", "", "\x1b[2\x1b[9;9R", true, 9, 9, "\x1b[2", ""},
        {"no column, then the report", "", "\x1b[12;R\x1b[1;1R", true, 1, 1, "\x1b[12;R", ""},
        {"line 0 is no position", "", "\x1b[0;5R\x1b[1;1R", true, 1, 1, "\x1b[0;5R", ""},
        {"no bracket", "", "\x1bO5;6R\x1b[1;1R", true, 1, 1, "\x1bO5;6R", ""},
        {"longer than a report can be", "", "\x1b[1234567890123456;1R\x1b[1;1R", true, 1, 1,
         "\x1b[1234567890123456;1R", ""},
        {"keys alone are no report", "a", "\x1b[5;R", false, 0, 0, "", ""},
        {"a full input queue keeps no byte after it", fullQueue, "\x1b[4;4Rz", true, 4, 4,
         fullQueue, ""},
        {"a report that does not fit keeps no byte after it", std::string(4093, 'k'), "\x1b[4;4Rz",
         true, 4, 4, std::string(4093, 'k'), ""},
        {"a report that just fits is kept, and is a key once a later one comes",
         std::string(4090, 'k'), "\x1b[1;5R\x1b[4;4R", true, 4, 4,
         std::string(4090, 'k') + "\x1b[1;5R", ""},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh reader for each case, since kept keys and a found report would otherwise carry
        // over into the next one.
        CursorReplyReader reader;
        // These bytes go in by their own entry point, where a sequence shaped like a report stays
        // a key: "\x1b[1;5R" typed ahead ends up in the keys before 7;8.
        for (const char byte : c.typedAhead) {
            reader.takeTypedAhead(byte);
        }
        for (const char byte : c.bytes) {
            reader.take(byte);
        }
        ASSERT_EQ(reader.hasReport(), c.reported);
        if (!c.reported) {
            continue;
        }
        EXPECT_EQ(reader.report().line, c.line);
        EXPECT_EQ(reader.report().column, c.column);
        EXPECT_EQ(reader.typedAheadBefore(), c.before);
        EXPECT_EQ(reader.typedAheadAfter(), c.after);
    }
}

TEST(CursorReplyTest, OnlyTheByteThatEndsAReportSaysSo) {
    CursorReplyReader reader;
    const std::string reply = "\x1b[2;3R";
    // Stops one short of the end: the first five of the six bytes must return false, and the
    // closing R, fed after the loop, true.
    for (std::size_t i = 0; i + 1 < reply.size(); ++i) {
        EXPECT_FALSE(reader.take(reply[i])) << i;
    }
    EXPECT_TRUE(reader.take(reply.back()));
}

} // namespace
} // namespace tarnwick::platform
