// The bytes the terminal gets for whole console operations, built from the named sequences.
#include "console/terminal_renderer.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "support/test_console.hpp"

namespace tarnwick::console {
namespace {

using escapes::autowrapOff;
using escapes::autowrapOn;
using escapes::bell;
using escapes::carriageReturn;
using escapes::cursorPosition;
using escapes::eraseDisplay;
using escapes::eraseToLineEnd;
using escapes::graphicRendition;
using escapes::lineEnd;
using escapes::resetRendition;
using escapes::resetScrollRegion;
using escapes::restoreCursor;
using escapes::saveCursor;
using escapes::scrollRegion;
using tarnwick::testing::CapturedOutput;
using tarnwick::testing::startTestConsole;

// A console on a terminal of 80 x 25 (or as given) that reported the cursor at cursor.
class TerminalConsole {
public:
    // When cursorKnown is false the cursor argument is dropped and the console starts with no
    // reported position; the tests below show that such a console is driven as a teletype.
    explicit TerminalConsole(CursorPosition cursor, bool utf8 = true, bool cursorKnown = true,
                             int width = 80, int height = 25) {
        startTestConsole(state,
                         {.outputIsTerminal = true,
                          .inputIsTerminal = true,
                          .size = {width, height},
                          .utf8 = utf8},
                         cursorKnown ? std::optional(cursor) : std::nullopt, captured);
    }
    // The bytes written since the last call, what is held written out first.
    std::string take() {
        flushOutput(state);
        // Leaving the string empty makes each result a difference: a test can draw once, discard
        // that with take(), and then compare nothing but the bytes of the next operation.
        return std::exchange(output, {});
    }

    // Declaration order matters here: output is a reference into captured, so captured has to be
    // declared before it. The constructor's body runs after these members exist and can hand them
    // to startTestConsole.
    ConsoleState state;
    CapturedOutput captured;
    std::string& output = captured.bytes;
};

// The pieces are views, so temporaries such as blanks(80) have to be written inside the call,
// where they live until the bytes are copied. A piece given as a string literal ends at its first
// zero byte.
std::string join(std::initializer_list<std::string_view> pieces) {
    std::string bytes;
    for (const std::string_view piece : pieces) {
        bytes.append(piece);
    }
    return bytes;
}

// The count must not be negative, since the cast would turn it into a huge length; zero is fine
// and gives an empty string, as on the last line of a screen one column wide.
std::string blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

// A cleared screen of width x height painted from line 1, column 1: each line of the text area
// in blanks, the next one reached by CR LF; line N by a cursor position and its last cell erased.
std::string paintedScreen(int width, int height) {
    std::string bytes = blanks(width);
    for (int line = 2; line < height; ++line) {
        bytes += join({lineEnd, blanks(width)});
    }
    // Printing width - 1 blanks leaves the cursor on the last cell, which the erase then fills
    // without a character being printed there.
    return bytes + join({cursorPosition(height, 1), blanks(width - 1), eraseToLineEnd});
}

TEST(TerminalRendererTest, ColoursAreOneCompleteRenditionFromAReset) {
    struct RenditionCase {
        Colours colours;
        const char* sequence;
    };
    // Bits 1, 2 and 4 are blue, green and red here, while ANSI counts red first, so 1 becomes 34
    // and 4 becomes 41. Foreground 30 is 16 + 8 + 6: 16 adds blink (5), 8 adds bold and the 9x
    // colour, and 6 gives 33. A background keeps its low three bits, so 12 gives the same 41 as 4.
    const RenditionCase cases[] = {
        {{7, 0}, "\x1b[0;37;40m"},         {{0, 7}, "\x1b[0;30;47m"},
        {{1, 4}, "\x1b[0;34;41m"},         {{6, 3}, "\x1b[0;33;46m"},
        {{14, 0}, "\x1b[0;1;33;93;40m"},   {{9, 0}, "\x1b[0;1;34;94;40m"},
        {{15, 12}, "\x1b[0;1;37;97;41m"},  {{16, 8}, "\x1b[0;5;30;40m"},
        {{30, 2}, "\x1b[0;1;5;33;93;42m"},
    };
    for (const RenditionCase& c : cases) {
        EXPECT_EQ(graphicRendition(c.colours).view(), c.sequence);
    }
}

TEST(TerminalRendererTest, FirstLineSetsTheRegionAndDrawsWithAutowrapOff) {
    TerminalConsole console({5, 1});
    setColor(console.state, 14, 0);
    EXPECT_EQ(console.take(), "") << "a colour is sent with the first cell that needs it";

    printLine(console.state, "Hi");
    EXPECT_EQ(console.take(), join({scrollRegion(1, 24), autowrapOff, cursorPosition(5, 1),
                                    graphicRendition({14, 0}), "Hi", lineEnd, autowrapOn}));

    printText(console.state, "x");
    // The region, position and colours are already what the terminal has, so the second write
    // repeats none of them; the autowrap pair alone surrounds every drawn batch.
    EXPECT_EQ(console.take(), join({autowrapOff, "x", autowrapOn}));

    setColor(console.state, 15, 1);
    printText(console.state, "y");
    EXPECT_EQ(console.take(), join({autowrapOff, graphicRendition({15, 1}), "y", autowrapOn}));
}

TEST(TerminalRendererTest, LineEndOnTheLastTextLineScrollsTheRegionAndPaintsTheNewLine) {
    TerminalConsole console({24, 1});
    printText(console.state, "a");
    console.take();
    setColor(console.state, 10, 2);
    printLine(console.state, "end");
    // The line end scrolls the region, and the 80 blanks give the new line the current background.
    // With autowrap off they leave the cursor in the last column, so a carriage return is enough
    // to reach column 1.
    EXPECT_EQ(console.take(), join({autowrapOff, graphicRendition({10, 2}), "end", lineEnd,
                                    blanks(80), carriageReturn, autowrapOn}));
    EXPECT_EQ(console.state.screen().cursor(), (CursorPosition{24, 1}));
}

TEST(TerminalRendererTest, StartOnLineNScrollsInTheStartColoursAndKeepsTheColumn) {
    TerminalConsole console({25, 10});
    setColor(console.state, 14, 0);
    EXPECT_EQ(console.take(), join({scrollRegion(1, 24), autowrapOff,
                                    graphicRendition(startColours), cursorPosition(24, 1), lineEnd,
                                    blanks(80), cursorPosition(24, 10), autowrapOn}));
}

TEST(TerminalRendererTest, ClearScreenPaintsEveryCellButTheLastInTheCurrentColours) {
    struct ClearCase {
        int width;
        int height;
        CursorPosition cursor;
    };
    // Height 3 is the smallest that is still driven as a screen, and width 1 leaves no blanks to
    // print on the last line.
    const ClearCase cases[] = {{80, 25, {12, 1}}, {40, 10, {1, 1}}, {1, 3, {2, 1}}};
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TerminalConsole console(c.cursor, true, true, c.width, c.height);
        setColor(console.state, 15, 1);
        clearScreen(console.state);
        EXPECT_EQ(console.take(),
                  join({scrollRegion(1, c.height - 1), autowrapOff, graphicRendition({15, 1}),
                        paintedScreen(c.width, c.height), cursorPosition(1, 1), autowrapOn}));
        EXPECT_EQ(console.output.find(eraseDisplay), std::string::npos);
    }
}

TEST(TerminalRendererTest, SecondClearReachesLineOneFirst) {
    TerminalConsole console({12, 1});
    clearScreen(console.state);
    printLine(console.state, "ab");
    printText(console.state, "cd");
    console.take();
    clearScreen(console.state);
    // The cursor is at (2, 3) after "ab", a line end and "cd", and no region is set this time to
    // home it, so the clear has to position first. The colours have not changed and are not sent
    // again.
    EXPECT_EQ(console.take(), join({autowrapOff, cursorPosition(1, 1), paintedScreen(80, 25),
                                    cursorPosition(1, 1), autowrapOn}));
}

TEST(TerminalRendererTest, TeletypeClearIsAnEraseAndAHome) {
    TerminalConsole console({0, 0}, true, false);
    setColor(console.state, 15, 1);
    clearScreen(console.state);
    // The colours go first, so that a terminal which erases in the current background fills the
    // screen with the new one.
    EXPECT_EQ(console.take(),
              join({graphicRendition({15, 1}), eraseDisplay, cursorPosition(1, 1)}));
}

// The report's bytes go through the model: its line is broken at the width and each line end on
// the last text line scrolls and paints, so the terminal never wraps or scrolls by itself.
TEST(TerminalRendererTest, ReportIsPlacedAsTheModelPlacesIt) {
    TerminalConsole console({2, 1}, true, true, 10, 4);
    setColor(console.state, 15, 1);
    printReport(console.state, "\r\n0123456789ABC\r\n");
    EXPECT_EQ(console.take(),
              join({scrollRegion(1, 3), autowrapOff, cursorPosition(3, 1),
                    graphicRendition({15, 1}), "0123456789", lineEnd, blanks(10), carriageReturn,
                    "ABC", lineEnd, blanks(10), carriageReturn, autowrapOn}));

    TerminalConsole teletype({0, 0}, true, false, 10, 4);
    printReport(teletype.state, "\r\n0123456789ABC\r\n");
    // The break after ten columns is made for a teletype too, but the new lines are not painted.
    EXPECT_EQ(teletype.take(), join({graphicRendition(startColours), lineEnd, "0123456789", lineEnd,
                                     "ABC", lineEnd}));
}

TEST(TerminalRendererTest, EndPutsModesBackAndKeepsTheCursor) {
    TerminalConsole drawn({3, 1});
    printText(drawn.state, "x");
    drawn.take();
    finishConsole(drawn.state);
    // Resetting the region moves the cursor home, hence the save before it and the restore after
    // it.
    EXPECT_EQ(drawn.take(),
              join({saveCursor, resetScrollRegion, restoreCursor, autowrapOn, resetRendition}));

    TerminalConsole untouched({3, 1});
    finishConsole(untouched.state);
    EXPECT_EQ(untouched.take(), "") << "nothing to put back when nothing was drawn";
}

TEST(TerminalRendererTest, CellsAreSentAsGlyphsAndNeverAsControls) {
    struct GlyphCase {
        const char* name;
        bool utf8;
        std::string bytes;
    };
    const GlyphCase cases[] = {
        {"UTF-8", true, "\u263a\u2190A\u2302\u00c7\u0192\u00a2\u00e1\u2588\u00a0"},
        // C1 bytes (0x80-0x9F) too: 0x9B is CSI on an 8-bit terminal.
        {"another character set", false, "??A????\xa0\xdb\xff"},
    };
    for (const GlyphCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalConsole console({1, 1}, c.utf8);
        printText(console.state, "x");
        console.take();
        // The literal is split after \x1b because a hex escape takes in every hex digit that
        // follows, and "A" is one.
        printText(console.state, "\x01\x1b"
                                 "A\x7f\x80\x9f\x9b\xa0\xdb\xff");
        EXPECT_EQ(console.take(), join({autowrapOff, c.bytes, autowrapOn}));
    }
}

TEST(TerminalRendererTest, BellAndCursorBytesBecomeBellAndMoves) {
    TerminalConsole console({5, 10});
    printText(console.state, "a");
    console.take();
    printText(console.state, "\x07\x1e\x1e"
                             "b\x0b");
    // The first "a" leaves the cursor at (5, 11). Two up bytes become one move to (3, 11), and the
    // home byte after "b" becomes position (1, 1). The bell draws no cell and goes out ahead of
    // the autowrap pair.
    EXPECT_EQ(console.take(), join({bell, autowrapOff, cursorPosition(3, 11), "b",
                                    cursorPosition(1, 1), autowrapOn}));
}

TEST(TerminalRendererTest, TextEndingInTheLastColumnLeavesTheCursorThere) {
    TerminalConsole console({5, 1});
    printText(console.state, std::string(80, 'x'));
    EXPECT_EQ(console.take(),
              join({scrollRegion(1, 24), autowrapOff, cursorPosition(5, 1),
                    graphicRendition(startColours), std::string(80, 'x'), autowrapOn}));
    // The full line has not moved the cursor on yet, so the empty line adds exactly one line end
    // and not a second one for the wrap.
    printLine(console.state, "");
    EXPECT_EQ(console.take(), join({lineEnd}));
}

TEST(TerminalRendererTest, TeletypeGetsColoursTextAndLineEndsOnly) {
    TerminalConsole console({0, 0}, true, false);
    EXPECT_EQ(console.state.output(), ConsoleOutput::Teletype);
    setColor(console.state, 14, 0);
    printLine(console.state, "one");
    printText(console.state, "two");
    printText(console.state, std::string(78, 'w'));
    // "two" and 78 more characters make 81 columns, one too many for 80, so the whole second
    // string moves to the next line instead of being split.
    EXPECT_EQ(console.take(), join({graphicRendition({14, 0}), "one", lineEnd, "two", lineEnd,
                                    std::string(78, 'w')}));
    finishConsole(console.state);
    EXPECT_EQ(console.take(), join({resetRendition}));
}

TEST(TerminalRendererTest, TeletypeIsNeverPositioned) {
    TerminalConsole console({0, 0}, true, false);
    printText(console.state, "ab");
    // Home is a carriage return; right, left, up and down move the model only; a carriage
    // return byte stays a line end.
    printText(console.state, "\x0b"
                             "c\x1c\x1d\x1e\x1f"
                             "d\x0d"
                             "e");
    // "c" and "d" arrive side by side, which shows that the four cursor bytes between them sent
    // nothing.
    EXPECT_EQ(console.take(), join({graphicRendition(startColours), "ab", escapes::carriageReturn,
                                    "cd", lineEnd, "e"}));
}

TEST(TerminalRendererTest, TooSmallOrTooLargeScreensAreDrivenAsATeletype) {
    struct SizeCase {
        int width;
        int height;
        ConsoleOutput output;
    };
    // A size of 0 x 0 still counts as a screen, unlike the real but too low 80 x 2.
    const SizeCase cases[] = {{80, 2, ConsoleOutput::Teletype},
                              {80, 3, ConsoleOutput::Screen},
                              {0, 0, ConsoleOutput::Screen},
                              {2048, 2048, ConsoleOutput::Screen},
                              {65535, 65535, ConsoleOutput::Teletype}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ConsoleState console;
        CapturedOutput captured;
        const std::string& output = captured.bytes;
        startTestConsole(console, {.outputIsTerminal = true, .size = {c.width, c.height}},
                         CursorPosition{1, 1}, captured);
        EXPECT_EQ(console.output(), c.output);
        printLine(console, "still prints");
        flushOutput(console);
        // The search ignores the control sequences around the text, so one check serves both kinds
        // of output.
        EXPECT_NE(output.find("still prints"), std::string::npos);
    }
}

} // namespace
} // namespace tarnwick::console
