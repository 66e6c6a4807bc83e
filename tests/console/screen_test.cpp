// The screen model itself: the control bytes and the scrolling of the text area.
#include "console/screen.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tarnwick::console {
namespace {

TEST(ScreenTest, ControlBytesActInsteadOfBeingShown) {
    struct ControlCase {
        const char* name;
        CursorPosition start;
        std::string bytes;
        CursorPosition cursor;
    };
    const ControlCase cases[] = {
        {"28 moves right", {5, 5}, "\x1c", {5, 6}},
        {"28 in the last column goes to the next line", {5, 80}, "\x1c", {6, 1}},
        {"28 past the edge goes to the next line", {5, 80}, "a\x1c", {6, 1}},
        {"28 at the edge of the last text line stays", {24, 80}, "\x1c", {24, 80}},
        {"29 moves left", {5, 5}, "\x1d", {5, 4}},
        {"29 in column 1 goes to the last column above", {5, 1}, "\x1d", {4, 80}},
        {"29 in column 1 of line 1 stays", {1, 1}, "\x1d", {1, 1}},
        {"29 past the edge goes to the last column", {5, 80}, "a\x1d", {5, 80}},
        {"30 moves up", {5, 5}, "\x1e", {4, 5}},
        {"30 on line 1 stays", {1, 5}, "\x1e", {1, 5}},
        {"31 moves down", {5, 5}, "\x1f", {6, 5}},
        {"31 on the last text line stays", {24, 5}, "\x1f", {24, 5}},
        {"11 goes home", {9, 9}, "\x0b", {1, 1}},
        {"10 is a line end", {9, 9}, "\x0a", {10, 1}},
        {"13 is a line end", {9, 9}, "\x0d", {10, 1}},
        {"7 does not move", {9, 9}, "\x07", {9, 9}},
        {"12 clears", {9, 9}, "\x0c", {1, 1}},
        {"a byte past the edge goes to the next line", {5, 80}, "ab", {6, 2}},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        screen.start(80, 25, c.start, true);
        for (const char byte : c.bytes) {
            screen.putByte(static_cast<std::uint8_t>(byte), startColours);
        }
        EXPECT_EQ(screen.cursor(), c.cursor);
    }
}

TEST(ScreenTest, LineEndOnTheLastTextLineScrollsOnlyTheTextArea) {
    Screen screen;
    screen.start(4, 3, {1, 1}, true);
    for (const char byte : std::string("ab\ncd\nef")) {
        screen.putByte(static_cast<std::uint8_t>(byte), {14, 1});
    }
    EXPECT_EQ(screen.cursor(), (CursorPosition{2, 3}));
    EXPECT_EQ(screen.cell(1, 1).byte, 'c');
    EXPECT_EQ(screen.cell(2, 1).byte, 'e');
    // No byte was written in this cell, so its colours come from the painting of the scrolled-in
    // line.
    EXPECT_EQ(screen.cell(2, 3).colours, (Colours{14, 1}));
    EXPECT_TRUE(screen.cell(3, 1).asFound);
}

} // namespace
} // namespace tarnwick::console
