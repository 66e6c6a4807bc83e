// The console operations on the screen model: the wrap rule, line ends and scrolling of the text
// area, the start on the last line, clearing, colours and their range checks.
#include "console/console.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/error.hpp"
#include "common/step_locations.hpp"
#include "support/raises_error.hpp"
#include "support/test_console.hpp"

namespace tarnwick::console {
namespace {

using tarnwick::testing::CapturedOutput;
using tarnwick::testing::raisesError;
using tarnwick::testing::startTestConsole;

constexpr int illegalFunctionCall = 5;

// A console on an 80 x 25 terminal (or the size given) whose bytes are captured.
class ScreenConsole {
public:
    // Both members are already constructed when the body runs, so the start can be given captured
    // as its sink. The cursor is passed as a known position, because a terminal that reports none
    // becomes a teletype instead of a screen.
    explicit ScreenConsole(CursorPosition cursor, int width = 80, int height = 25) {
        startTestConsole(state,
                         {.outputIsTerminal = true,
                          .inputIsTerminal = true,
                          .size = {width, height},
                          .utf8 = true},
                         cursor, captured);
    }
    // The tests read the result from this model rather than from the captured bytes.
    const Screen& screen() const { return state.screen(); }
    // The bytes of a line as the model holds them, blanks at the end removed.
    std::string lineText(int line) const {
        // Lines and columns count from 1. The bytes are taken as stored, before any turning into
        // glyphs, so they compare directly with the printed text.
        std::string text;
        for (int column = 1; column <= screen().width(); ++column) {
            text += static_cast<char>(screen().cell(line, column).byte);
        }
        // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
        // is erased. With no blank at the end the position equals the size, and erase removes
        // nothing.
        return text.erase(text.find_last_not_of(' ') + 1);
    }

    ConsoleState state;
    CapturedOutput captured;
};

// One print operation of a wrap case: endsLine chooses printLine, otherwise the text goes to
// printText and the cursor stays behind it.
struct Print {
    bool endsLine;
    std::string text;
};

void perform(ConsoleState& console, const std::vector<Print>& prints) {
    for (const Print& print : prints) {
        if (print.endsLine) {
            printLine(console, print.text);
        } else {
            printText(console, print.text);
        }
    }
}

TEST(ConsoleTest, TextThatDoesNotFitStartsOnAFreshLine) {
    struct WrapCase {
        const char* name;
        CursorPosition start;
        std::vector<Print> prints;
        // Column 81 is a legal cursor value on a line of 80: the line is full, but the move to the
        // next line waits for another byte. An empty text leaves it there, and a line end from
        // there goes down one line, not two.
        CursorPosition cursor;
        std::vector<std::string> lines; ///< the lines from the start line on
    };
    const std::string hundred(100, 'h');
    const std::string eighty(80, 'e');
    const std::string h80(80, 'h');
    const std::string h20(20, 'h');
    const std::string digits = "0123456789";
    // lineText removes only the blanks at the end, so the 70 cells in front of the digits belong
    // to the expected text.
    const std::string digitsAt71 = std::string(70, ' ') + digits;
    const WrapCase cases[] = {
        {"10 bytes at column 75", {3, 75}, {{false, digits}}, {4, 11}, {"", digits}},
        {"10 bytes at column 71 fit", {3, 71}, {{false, digits}}, {3, 81}, {digitsAt71}},
        {"100 bytes wrap after 80", {3, 1}, {{false, hundred}}, {4, 21}, {h80, h20}},
        {"line ending in column 80", {3, 1}, {{true, eighty}}, {4, 1}, {eighty, ""}},
        {"empty line", {3, 5}, {{true, ""}}, {4, 1}, {""}},
        {"empty text past the edge", {3, 1}, {{false, eighty}, {false, ""}}, {3, 81}, {eighty}},
        {"1 byte past the edge", {3, 1}, {{false, eighty}, {false, "x"}}, {4, 2}, {eighty, "x"}},
        {"100 bytes from column 2",
         {3, 2},
         {{false, "a"}, {false, hundred}},
         {5, 21},
         {" a", h80, h20}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenConsole console(c.start);
        perform(console.state, c.prints);
        EXPECT_EQ(console.screen().cursor(), c.cursor);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(console.lineText(c.start.line + static_cast<int>(i)), c.lines[i]);
        }
    }
}

TEST(ConsoleTest, LineEndOnTheLastTextLineScrollsAndKeepsLineN) {
    ScreenConsole console({1, 1});
    for (int k = 1; k <= 29; ++k) {
        printLine(console.state, "L" + std::to_string(k));
    }
    // The colours change just before the last scroll, so the line that L30's end brings in shows
    // whether a scroll paints with the current colours.
    setColor(console.state, 14, 1);
    printLine(console.state, "L30");

    EXPECT_EQ(console.screen().cursor(), (CursorPosition{24, 1}));
    EXPECT_EQ(console.lineText(1), "L8");
    EXPECT_EQ(console.lineText(23), "L30");
    EXPECT_EQ(console.lineText(24), "");
    const Cell& newBlank = console.screen().cell(24, 1);
    EXPECT_FALSE(newBlank.asFound);
    EXPECT_EQ(newBlank.colours, (Colours{14, 1})) << "the new line is blank in the current colours";
    for (int column = 1; column <= 80; ++column) {
        ASSERT_TRUE(console.screen().cell(25, column).asFound) << "line N was written";
    }
}

TEST(ConsoleTest, StartOnTheLastLineScrollsAtTheFirstOperation) {
    struct FirstOperation {
        const char* name;
        void (*perform)(ConsoleState&);
        CursorPosition cursor;
        const char* line24;
    };
    const FirstOperation cases[] = {
        {"setColor", [](ConsoleState& c) { setColor(c, 14, 1); }, {24, 10}, ""},
        {"setColor with border", [](ConsoleState& c) { setColor(c, 14, 1, 0); }, {24, 10}, ""},
        {"printText", [](ConsoleState& c) { printText(c, "abc"); }, {24, 13}, "         abc"},
        {"printLine", [](ConsoleState& c) { printLine(c, "abc"); }, {24, 1}, ""},
    };
    for (const FirstOperation& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenConsole console({25, 10});
        EXPECT_TRUE(console.screen().scrollPending());
        EXPECT_EQ(console.screen().cursor(), (CursorPosition{24, 10}));
        c.perform(console.state);
        EXPECT_FALSE(console.screen().scrollPending());
        EXPECT_EQ(console.screen().cursor(), c.cursor);
        EXPECT_EQ(console.lineText(24), c.line24);
        // This fixes the order inside setColor: the pending scroll paints its blank line first,
        // and only then do colours 14 and 1 come into force. The other order would give the new
        // line the new colours.
        EXPECT_EQ(console.screen().cell(24, 1).colours, startColours)
            << "the scrolled-in line takes the start colours";
        EXPECT_TRUE(console.screen().cell(25, 10).asFound) << "line N was written";
    }
    ScreenConsole cleared({25, 10});
    clearScreen(cleared.state);
    EXPECT_FALSE(cleared.screen().scrollPending());
    EXPECT_EQ(cleared.screen().cursor(), (CursorPosition{1, 1}));
}

TEST(ConsoleTest, ClearScreenBlanksEveryLineInTheCurrentColours) {
    struct ClearCase {
        const char* name;
        bool setColourFirst;
        Colours blank;
    };
    const ClearCase cases[] = {{"before any setColor", false, {7, 0}},
                               {"after a colour change", true, {15, 1}}};
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenConsole console({12, 40});
        // This puts something other than blanks on the screen and moves the cursor, so that
        // clearing has both to undo.
        printText(console.state, "text");
        if (c.setColourFirst) {
            setColor(console.state, 15, 1);
        }
        clearScreen(console.state);
        EXPECT_EQ(console.screen().cursor(), (CursorPosition{1, 1}));
        for (int line = 1; line <= 25; ++line) {
            for (int column = 1; column <= 80; ++column) {
                const Cell& cell = console.screen().cell(line, column);
                ASSERT_EQ(cell.byte, ' ');
                ASSERT_EQ(cell.colours, c.blank);
                ASSERT_FALSE(cell.asFound);
            }
        }
    }
}

// A cell keeps the colours in force when it was printed. "green" fills columns 1 to 5 and "blink"
// starts in column 6, so columns 5 and 6 are the two sides of the change.
TEST(ConsoleTest, ColourChangeRecoloursNothing) {
    ScreenConsole console({1, 1});
    setColor(console.state, 10, 0);
    printText(console.state, "green");
    // The model holds the blinking foreground 28 as given; bringing 16-31 down to 0-15 is left to
    // cellAttribute when cells are drawn.
    setColor(console.state, 28, 6);
    printText(console.state, "blink");
    EXPECT_EQ(console.screen().cell(1, 1).colours, (Colours{10, 0}));
    EXPECT_EQ(console.screen().cell(1, 5).colours, (Colours{10, 0}));
    EXPECT_EQ(console.screen().cell(1, 6).colours, (Colours{28, 6}));
}

// The accepted ranges are 0 to 31 for the foreground and 0 to 15 for the background and the
// border. The cases stand on both sides of these limits.
TEST(ConsoleTest, ColourOutOfRangeRaisesAndChangesNothing) {
    struct RangeCase {
        int foreground;
        int background;
        int border; ///< -100: setColor without a border
        bool accepted;
    };
    // This must differ from every border a case really passes, and -1 is one of them: it has to
    // reach setColor and raise.
    constexpr int none = -100;
    const RangeCase cases[] = {
        {31, 0, none, true}, {32, 0, none, false}, {0, 15, none, true},  {0, 16, none, false},
        {31, 15, 15, true},  {0, 0, 16, false},    {-1, 0, none, false}, {0, -1, none, false},
        {0, 0, -1, false},   {7, 0, 0, true},      {100, 0, 0, false},   {0, 100, 0, false},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.foreground) + "," + std::to_string(c.background) + "," +
                     std::to_string(c.border));
        // The range check must not depend on where output goes, so each case runs on a redirected
        // stream and on a screen.
        for (const bool redirected : {false, true}) {
            SCOPED_TRACE(redirected ? "redirected" : "screen");
            // A new console for each pass, so that after a refused call the colours and border can
            // be compared with their start values.
            ConsoleState console;
            CapturedOutput captured;
            const std::string& output = captured.bytes;
            startTestConsole(
                console,
                {.outputIsTerminal = !redirected, .inputIsTerminal = !redirected, .size = {}},
                CursorPosition{25, 1}, captured);
            const auto change = [&] {
                if (c.border == none) {
                    setColor(console, c.foreground, c.background);
                } else {
                    setColor(console, c.foreground, c.background, c.border);
                }
            };
            if (c.accepted) {
                EXPECT_NO_THROW(change());
                // The narrowing loses nothing here, as an accepted case has values from 0 to 31.
                EXPECT_EQ(console.colours(), (Colours{static_cast<std::uint8_t>(c.foreground),
                                                      static_cast<std::uint8_t>(c.background)}));
                // A call without a border leaves it at its start value of 0.
                EXPECT_EQ(console.border(), c.border == none ? 0 : c.border);
                continue;
            }
            EXPECT_TRUE(raisesError(illegalFunctionCall, change));
            EXPECT_EQ(console.colours(), startColours);
            EXPECT_EQ(console.border(), 0);
            EXPECT_EQ(output, "");
            EXPECT_EQ(console.screen().scrollPending(), !redirected)
                << "the pending scroll of the start was taken";
        }
    }
}

TEST(ConsoleTest, RaisedColourErrorCarriesItsLocation) {
    ConsoleState console;
    CapturedOutput captured;
    startTestConsole(console, {}, std::nullopt, captured);
    try {
        setColor(console, 32, 0);
        // FAIL returns from the test rather than throwing, so the handler below sees only what
        // setColor raised.
        FAIL() << "nothing raised";
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.location.segment, locations::setColorRange.segment);
        EXPECT_EQ(error.location.offset, locations::setColorRange.offset);
    }
}

// The report's bytes as they come: no fresh-line rule, CR LF one line end, a line longer than the
// width broken at the width, every line end on the last text line a scroll that keeps line N.
TEST(ConsoleTest, ReportIsPlacedInTheTextAreaInTheColoursInForce) {
    // This line is 54 bytes long, so on the 40 columns below it breaks into 40 and 14 bytes.
    const std::string reportLine = "Path not found in module TARNWICK at address 1000:0100";
    ScreenConsole console({9, 1}, 40, 10);
    setColor(console.state, 15, 1);
    printText(console.state, "banner");
    printReport(console.state, "\r\n" + reportLine + "\r\n");
    printReport(console.state, "\r\nHit any key to return to system");
    printReport(console.state, "\r\n");

    const std::vector<std::string> lines = {
        "banner", reportLine.substr(0, 40),          reportLine.substr(40),
        "",       "Hit any key to return to system", ""};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(console.lineText(static_cast<int>(i) + 4), lines[i]) << "line " << i + 4;
    }
    EXPECT_EQ(console.screen().cursor(), (CursorPosition{9, 1}));
    // Lines 5 to 9 came in by the report's scrolling: every cell written or painted by it.
    for (int line = 5; line <= 9; ++line) {
        for (int column = 1; column <= 40; ++column) {
            const Cell& cell = console.screen().cell(line, column);
            ASSERT_FALSE(cell.asFound) << line << "," << column;
            ASSERT_EQ(cell.colours, (Colours{15, 1})) << line << "," << column;
        }
    }
    for (int column = 1; column <= 40; ++column) {
        ASSERT_TRUE(console.screen().cell(10, column).asFound) << "line N was written";
    }

    ScreenConsole midLine({3, 30}, 40, 10);
    printReport(midLine.state, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(midLine.lineText(3), std::string(29, ' ') + "ABCDEFGHIJK");
    EXPECT_EQ(midLine.lineText(4), "LMNO");
    EXPECT_EQ(midLine.screen().cursor(), (CursorPosition{4, 5}));
}

TEST(ConsoleTest, ReportInAStreamIsItsBytesUnchanged) {
    const std::string report = "\r\nDisk full in module TARNWICK at address 1000:0230\r\n";
    struct StreamCase {
        const char* name;
        bool outputRedirected;
        bool dumbTerminal;
    };
    const StreamCase cases[] = {{"file or pipe", true, false}, {"TERM=dumb", false, true}};
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleState console;
        CapturedOutput captured;
        const std::string& output = captured.bytes;
        // The width of 20 is less than the report's line, so a break at the width on the dumb
        // terminal would show in the bytes.
        startTestConsole(console,
                         {.outputIsTerminal = !c.outputRedirected,
                          .inputIsTerminal = false,
                          .dumb = c.dumbTerminal,
                          .size = {20, 5}},
                         std::nullopt, captured);
        printText(console, "Tarnwick");
        printReport(console, report);
        printReport(console, "\r\nHit any key to return to system");
        // Output is held until a flush, so without this the comparison would miss bytes still in
        // the buffer.
        flushOutput(console);
        EXPECT_EQ(output, "Tarnwick" + report + "\r\nHit any key to return to system");
    }
}

// Each of the three conditions alone is enough to make the console not interactive. The cursor is
// unknown throughout, so the first case also shows that an interactive console needs no cursor
// report.
TEST(ConsoleTest, InteractiveOnlyWhenNeitherStreamIsRedirectedInTheForeground) {
    struct InteractiveCase {
        bool outputRedirected;
        bool inputRedirected;
        bool background;
        bool interactive;
    };
    const InteractiveCase cases[] = {{false, false, false, true},
                                     {true, false, false, false},
                                     {false, true, false, false},
                                     {true, true, false, false},
                                     {false, false, true, false}};
    for (const InteractiveCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.outputRedirected << c.inputRedirected << c.background);
        ConsoleState console;
        CapturedOutput captured;
        startTestConsole(console,
                         {.outputIsTerminal = !c.outputRedirected,
                          .inputIsTerminal = !c.inputRedirected,
                          .size = {},
                          .background = c.background},
                         std::nullopt, captured);
        EXPECT_EQ(consoleInteractive(console), c.interactive);
    }
}

// Only an unanswered query can leave a late report in the input: a report that came, a terminal
// too small for the screen, and a run in the background (which asked nothing) discard nothing.
TEST(ConsoleTest, OnlyATeletypeWithoutAReportDiscardsInputAtTheEnd) {
    struct DiscardCase {
        int height;
        // False is passed on as an empty optional, which stands for a terminal that gave no cursor
        // report.
        bool cursorKnown;
        bool background;
        ConsoleOutput output;
        bool discards;
    };
    const DiscardCase cases[] = {
        {25, true, false, ConsoleOutput::Screen, false},
        {25, false, false, ConsoleOutput::Teletype, true},
        {2, true, false, ConsoleOutput::Teletype, false},
        {25, false, true, ConsoleOutput::Teletype, false},
    };
    for (const DiscardCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height << c.cursorKnown << c.background);
        ConsoleState console;
        CapturedOutput captured;
        startTestConsole(console,
                         {.outputIsTerminal = true,
                          .inputIsTerminal = true,
                          .size = {80, c.height},
                          .background = c.background},
                         c.cursorKnown ? std::optional(CursorPosition{1, 1}) : std::nullopt,
                         captured);
        EXPECT_EQ(console.output(), c.output);
        EXPECT_EQ(console.discardsInputAtEnd(), c.discards);
    }
}

} // namespace
} // namespace tarnwick::console
