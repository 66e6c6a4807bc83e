// The cell console: the attribute byte of each pair of colours, and the start rule that draws a
// cell console through its cells and never with escape sequences.
#include "console/cell_renderer.hpp"

#include <string>

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "support/test_console.hpp"

namespace tarnwick::console {
namespace {

struct AttributeCase {
    int foreground;
    int background;
    unsigned attribute;
};

// PC bit order (blue 1, green 2, red 4, bright 8), so blue stays 1 and red 4; blinking 16-31
// shows as 0-15 and backgrounds 8-15 as 0-7.
const AttributeCase attributeCases[] = {
    {7, 0, 0x07},  {1, 0, 0x01},  {4, 0, 0x04},   {6, 3, 0x36},   {14, 1, 0x1E},
    {15, 4, 0x4F}, {30, 9, 0x1E}, {16, 15, 0x70}, {31, 12, 0x4F},
};

TEST(CellRendererTest, AttributeIsThePcBitOrderWithoutBlinkOrBrightBackground) {
    for (const AttributeCase& c : attributeCases) {
        SCOPED_TRACE(::testing::Message() << c.foreground << " on " << c.background);
        const Colours colours{static_cast<std::uint8_t>(c.foreground),
                              static_cast<std::uint8_t>(c.background)};
        EXPECT_EQ(c.attribute, cellAttribute(colours));
    }
}

struct CellStartCase {
    const char* name;
    int lines;
    bool cursorKnown;
    ConsoleOutput output;
};

// A cell console too small for a text area and line N, or with no cursor, gets plain glyph
// bytes: it takes no escape sequence at all.
const CellStartCase cellStartCases[] = {
    {"ScreenOfCells", 25, true, ConsoleOutput::Cells},
    {"TwoLines", 2, true, ConsoleOutput::PlainTerminal},
    {"NoCursor", 25, false, ConsoleOutput::PlainTerminal},
};

TEST(CellRendererTest, CellConsoleIsDrawnThroughCellsWithNoEscapeSequence) {
    for (const CellStartCase& c : cellStartCases) {
        SCOPED_TRACE(c.name);
        ConsoleState console;
        tarnwick::testing::CapturedOutput captured;
        const std::string& output = captured.bytes;
        tarnwick::testing::startTestConsole(
            console,
            {.outputIsTerminal = true,
             .inputIsTerminal = true,
             .cells = true,
             .size = {80, c.lines}},
            c.cursorKnown ? std::optional(CursorPosition{1, 1}) : std::nullopt, captured);
        EXPECT_EQ(c.output, console.output());
        setColor(console, 14, 1);
        clearScreen(console);
        printLine(console, "Tarnwick");
        finishConsole(console);
        EXPECT_EQ(std::string::npos, output.find('\x1b'));
        if (c.output == ConsoleOutput::Cells) {
            EXPECT_EQ("", output);
            EXPECT_EQ((CursorPosition{2, 1}), console.screen().cursor());
        }
    }
}

} // namespace
} // namespace tarnwick::console
