// Acceptance cases for what the real program shows on a terminal: each run under libvterm behind a
// pseudo-terminal, compared cell by cell and with its final cursor against a small model of the
// PC text screen that the program draws on.
#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/binary_under_test.hpp"
#include "support/cp437_reference.hpp"
#include "support/door_record.hpp"
#include "support/expected_output.hpp"
#include "support/pty_harness.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

// Colours are PC attribute numbers, not terminal indexes. They go through terminalIndex only when
// a cell is compared, so the model and the drawing functions must stay in PC numbering.
constexpr int black = 0;
constexpr int lightGrey = 7;
constexpr int lightBlue = 9;
constexpr int lightGreen = 10;
constexpr int yellow = 14;
constexpr int brightWhite = 15;

// PC colour n as the terminal's colour index: red and blue swap places, 8-15 are the bright row.
int terminalIndex(int pcColour) {
    // The table is indexed by the low three bits and bit 3 selects the bright row. Yellow 14 has
    // low bits 6, which give 3, and adding 8 makes terminal index 11; light blue 9 becomes 4 + 8 =
    // 12.
    constexpr int ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansiOrder[pcColour & 7] + ((pcColour & 8) != 0 ? 8 : 0);
}

// The origin decides which colour check showsModel applies: a cell from before the run must still
// have default colours, while a drawn cell must carry explicit indexed ones, even where the two
// would look alike.
enum class Origin {
    Before, ///< as the terminal showed it before the run: its own default colours
    Drawn,  ///< written or blanked by the program, in PC colours (the failure report too, in
            ///< the colours in force)
};

// The defaults describe a cell nobody has written: a space in the terminal's default colours. The
// two colour fields are compared only when the origin is Drawn.
struct ExpectedCell {
    char32_t glyph = U' ';
    Origin origin = Origin::Before;
    int foreground = lightGrey;
    int background = black;
};

// The PC text screen as the console operations draw on it: N lines of W cells, the text area
// lines 1 to N - 1, the cursor in column 1 to W + 1.
class ScreenModel {
public:
    ScreenModel(int lines, int columns)
        : lineCount(lines), columnCount(columns),
          cells(static_cast<std::size_t>(lines) * static_cast<std::size_t>(columns)) {}

    int lines() const { return lineCount; }
    int columns() const { return columnCount; }
    int cursorLine() const { return line; }
    int cursorColumn() const { return column; }
    const ExpectedCell& at(int atLine, int atColumn) const {
        return cells[static_cast<std::size_t>((atLine - 1) * columnCount + atColumn - 1)];
    }

    /// Text the terminal showed before the run, in its default colours.
    void showBefore(int atLine, int atColumn, std::string_view ascii) {
        for (const char byte : ascii) {
            // The column only advances and does not wrap, so the text must fit on its line. The
            // zero colours are placeholders, because cells from before the run are checked against
            // the default colours instead.
            cellAt(atLine, atColumn++) = {static_cast<char32_t>(byte), Origin::Before, 0, 0};
        }
    }

    /// The cursor at start; on the last line it counts as the line above, with a scroll pending.
    void startAt(int atLine, int atColumn) {
        line = atLine;
        column = atColumn;
        if (line == lineCount) {
            line = lineCount - 1;
            scrollPending = true;
        }
    }

    void setColor(int newForeground, int newBackground) {
        // The pending scroll has to run before the new colours are stored, because the line it
        // blanks takes the colours that were in force until now.
        actOnScreen();
        foreground = newForeground;
        background = newBackground;
    }

    void clearScreen() {
        // Everything the scroll moves is wiped at once, but the call also clears the pending flag.
        // A flag left set would scroll the fresh screen at the next operation.
        actOnScreen();
        blankScreen();
    }

    void printText(std::string_view text) {
        actOnScreen();
        // This is the fresh-line rule: text that does not fit in the rest of the line starts on a
        // new one. From column 60 of 80 there are 21 cells left, so 22 bytes would move down. In
        // column 1 a new line would gain nothing, so longer text just wraps there. Control bytes
        // count towards the size although they may take no cell.
        if (static_cast<int>(text.size()) > columnCount - column + 1 && column != 1) {
            lineEnd();
        }
        for (const char byte : text) {
            putByte(static_cast<std::uint8_t>(byte));
        }
    }

    void printLine(std::string_view text) {
        // When the text ends exactly in the last column the cursor waits in column W + 1, so the
        // line end that follows advances one line and leaves no empty line between.
        printText(text);
        lineEnd();
    }

    /// The failure report, placed as text in the colours in force without the fresh-line rule:
    /// a line end, the line (broken at the width), a line end.
    void writeReport(std::string_view reportLine) {
        // Unlike the other drawing operations this one does not settle a pending scroll, so
        // something such as drawBanner must have run on the model first.
        lineEnd();
        for (const char byte : reportLine) {
            // Going straight to putGlyph means that each byte takes a cell; a control byte would
            // be drawn here, not acted on as in printText.
            putGlyph(static_cast<std::uint8_t>(byte), Origin::Drawn);
        }
        lineEnd();
    }

    std::string lineText(int atLine) const {
        std::string text;
        for (int atColumn = 1; atColumn <= columnCount; ++atColumn) {
            const char32_t glyph = at(atLine, atColumn).glyph;
            // This text serves only the failure listing, so glyphs outside ASCII are reduced to a
            // question mark; the real comparison uses the cells.
            text += glyph == 0 ? ' ' : (glyph < 0x80 ? static_cast<char>(glyph) : '?');
        }
        // On a blank line find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
        // string is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

private:
    ExpectedCell& cellAt(int atLine, int atColumn) {
        return cells[static_cast<std::size_t>((atLine - 1) * columnCount + atColumn - 1)];
    }

    // Blanked cells count as drawn and take the current background, so the terminal must show an
    // explicit background there, not its default one.
    ExpectedCell blank() const { return {U' ', Origin::Drawn, foreground, background}; }

    // Runs the owed scroll once, at the first operation that touches the screen, and does nothing
    // after that.
    void actOnScreen() {
        if (scrollPending) {
            scrollPending = false;
            scrollTextArea();
        }
    }

    void blankScreen() {
        // The fill includes the last line, which scrolling leaves alone. The colours in force are
        // kept.
        std::fill(cells.begin(), cells.end(), blank());
        line = 1;
        column = 1;
    }

    // Lines 2 to N - 1 move up, line N - 1 is blanked, line N stays as it is.
    void scrollTextArea() {
        const int textLines = lineCount - 1;
        // Copying from the top down reads each source line before it is overwritten. Whole cells
        // move, origin included, so earlier output that scrolls up is still expected in the
        // terminal's default colours.
        for (int target = 1; target < textLines; ++target) {
            for (int atColumn = 1; atColumn <= columnCount; ++atColumn) {
                cellAt(target, atColumn) = cellAt(target + 1, atColumn);
            }
        }
        for (int atColumn = 1; atColumn <= columnCount; ++atColumn) {
            cellAt(textLines, atColumn) = blank();
        }
    }

    void lineEnd() {
        column = 1;
        if (line >= lineCount - 1) {
            scrollTextArea();
            line = lineCount - 1;
            return;
        }
        ++line;
    }

    void putGlyph(std::uint8_t byte, Origin origin) {
        // Wrapping waits for the next glyph. After column 80 is filled the cursor rests in column
        // 81, and only another glyph forces the line end, so text that exactly fills a line does
        // not scroll by itself.
        if (column > columnCount) {
            lineEnd();
        }
        cellAt(line, column) = {referenceGlyph(byte), origin, foreground, background};
        ++column;
    }

    void putByte(std::uint8_t byte) {
        const int lastTextLine = lineCount - 1;
        // Only the bytes listed here act on the cursor or the screen. Others, such as 8 and 27,
        // fall to the default and are drawn as glyphs.
        switch (byte) {
        case 7:
            return;
        // Each of the two bytes is a complete line end, so a 13 followed by a 10 advances two
        // lines.
        case 10:
        case 13:
            lineEnd();
            return;
        case 11:
            line = 1;
            column = 1;
            return;
        case 12:
            blankScreen();
            return;
        case 28:
            if (column < columnCount) {
                ++column;
            } else if (line < lastTextLine) {
                ++line;
                column = 1;
            }
            return;
        case 29:
            if (column > 1) {
                --column;
            } else if (line > 1) {
                --line;
                column = columnCount;
            }
            return;
        case 30:
            // Vertical moves keep the column and are clamped to the text area, so they neither
            // scroll nor reach the last line.
            line = std::max(1, line - 1);
            return;
        case 31:
            line = std::min(lastTextLine, line + 1);
            return;
        default:
            putGlyph(byte, Origin::Drawn);
        }
    }

    int lineCount;
    int columnCount;
    std::vector<ExpectedCell> cells;
    // The line stays within 1 to N - 1 and the column within 1 to W + 1, where W + 1 means that
    // the line is full and the wrap is still to come.
    int line = 1;
    int column = 1;
    // These are the colours in force before the first setColor, and so the ones used for a line
    // blanked by the initial scroll.
    int foreground = lightGrey;
    int background = black;
    // Set only by startAt and cleared by actOnScreen.
    bool scrollPending = false;
};

// The program's screens, one console operation after another as the program draws them.
void drawBanner(ScreenModel& model) {
    // The first call also settles a pending scroll. The banner ends with bright white on black in
    // force and the cursor in column 1, which the jump, unknown-word and failure screens build on.
    model.setColor(yellow, black);
    model.printLine(versionLine);
    model.setColor(brightWhite, black);
    model.printLine(titleLine);
    model.printLine(noticeLine);
}

void drawUsage(ScreenModel& model) {
    // Clearing comes first, which makes the result independent of the start cursor and of any
    // earlier output. The blank cells take the initial black background.
    model.clearScreen();
    model.printLine("");
    model.setColor(yellow, black);
    model.printLine(versionLine);
    model.setColor(brightWhite, black);
    model.printLine(titleLine);
    model.printLine(noticeLine);
    model.printLine("");
    model.setColor(lightGreen, black);
    model.printText(usageLabel);
    model.setColor(yellow, black);
    model.printLine(usageForm);
    model.printLine("");
    model.setColor(lightBlue, black);
    model.printLine(pathHelpLine);
    model.printLine(menuHelpLine);
}

void drawJump(ScreenModel& model, std::string_view fromName, std::string_view toName) {
    drawBanner(model);
    // The sentence is printed in pieces, and each piece goes through the fresh-line rule on its
    // own. Joining pieces would change where narrow screens break the line, so the calls must
    // match the program's pieces.
    model.printText(jumpOpening);
    model.setColor(yellow, black);
    model.printText(fromName);
    model.setColor(brightWhite, black);
    model.printText(jumpJoint);
    model.setColor(yellow, black);
    model.printText(toName);
    // No colour change comes before this piece, so it is expected in the yellow of the name. If
    // the name fills the line exactly, the end piece moves to a fresh line.
    model.printLine(jumpEnd);
}

std::string inCapitals(std::string word) {
    for (char& byte : word) {
        // Only ASCII letters change, whatever the locale. Control bytes and bytes from 0x80 up
        // pass through, so they still act or show as given.
        if (byte >= 'a' && byte <= 'z') {
            byte = static_cast<char>(byte - 'a' + 'A');
        }
    }
    return word;
}

void drawUnknownWord(ScreenModel& model, const std::string& word) {
    drawBanner(model);
    // Label and word are separate texts. On 80 columns the label leaves the cursor in column 8
    // with 73 cells free: 73 letters stay on the line, while 100 start a fresh one and wrap after
    // 80.
    model.printText("Error: ");
    model.printLine(inCapitals(word));
}

// What the terminal showed before the run: every line of the text area holds earlier output,
// the last line a status text, and the cursor's own line holds text up to the cursor.
struct StartScreen {
    // Positions count from 1, and the cursor may stand on the last line. The test tables give
    // lines before columns.
    int lines;
    int columns;
    int cursorLine;
    int cursorColumn;
};

std::string earlierOutput(int line, int length) {
    std::ostringstream label;
    label << "L" << std::setw(2) << std::setfill('0') << line << "-";
    std::string text = label.str();
    for (int i = static_cast<int>(text.size()); i < length; ++i) {
        text += static_cast<char>('a' + (i + line) % 26);
    }
    // Lengths below the four-character label cut it short, and length 0 gives an empty string, as
    // for a cursor in column 1.
    return text.substr(0, static_cast<std::size_t>(length));
}

// Feeds the start screen to the terminal and to the model alike.
void prepare(const StartScreen& start, PtySession& session, ScreenModel& model) {
    std::string bytes;
    // Both sides get the same text from one place, so the model cannot drift from what the
    // terminal was fed.
    const auto show = [&](int line, const std::string& text) {
        bytes += "\x1b[" + std::to_string(line) + ";1H" + text;
        model.showBefore(line, 1, text);
    };
    for (int line = 1; line < start.lines; ++line) {
        // The filler is 70 characters on 80 columns, 38 on 40 and 28 on 30. It stops short of the
        // last column, so the preparation itself causes no wrap. The loop leaves out the last
        // line, which gets the status text even when the cursor starts there.
        const int length =
            line == start.cursorLine ? start.cursorColumn - 1 : std::min(70, start.columns - 2);
        show(line, earlierOutput(line, length));
    }
    // Cutting at one less than the width keeps the bottom right cell free, so writing the last
    // line cannot scroll the terminal. At 30 columns 29 characters remain.
    show(start.lines, std::string("STATUS LINE KEPT BY THE TERMINAL")
                          .substr(0, static_cast<std::size_t>(start.columns - 1)));
    // The cursor is placed last because every line shown above has moved it.
    bytes +=
        "\x1b[" + std::to_string(start.cursorLine) + ";" + std::to_string(start.cursorColumn) + "H";
    session.feedTerminal(bytes);
    model.startAt(start.cursorLine, start.cursorColumn);
}

std::string printable(char32_t glyph) {
    if (glyph == 0) {
        return "(none)";
    }
    std::ostringstream text;
    // The cast makes the stream print a number instead of a character, padded to at least four
    // digits as in U+00E9.
    text << "U+" << std::hex << std::uppercase << std::setw(4) << std::setfill('0')
         << static_cast<std::uint32_t>(glyph);
    return text.str();
}

std::string describe(const TerminalColour& colour) {
    return colour.isDefault ? "default" : std::to_string(colour.index);
}

// Success when every cell shows the model's glyph in its colours and the cursor stands where the
// model left it; otherwise lists the cells that differ and both screens.
::testing::AssertionResult showsModel(const PtySession& session, const ScreenModel& model) {
    std::ostringstream faults;
    int faultCount = 0;
    const auto fault = [&](int line, int column, const std::string& what) {
        // All differences are counted but only the first 16 are listed, so a shifted screen does
        // not flood the report; both full screens follow anyway.
        if (++faultCount <= 16) {
            faults << "  line " << line << ", column " << column << ": " << what << "\n";
        }
    };
    for (int line = 1; line <= model.lines(); ++line) {
        for (int column = 1; column <= model.columns(); ++column) {
            const ExpectedCell& expected = model.at(line, column);
            const TerminalCell actual = session.cell(line, column);
            // A cell without a code point looks the same as a space, so both sides treat the two
            // as equal.
            const char32_t expectedGlyph = expected.glyph == 0 ? U' ' : expected.glyph;
            const char32_t actualGlyph = actual.codePoint == 0 ? U' ' : actual.codePoint;
            if (expectedGlyph != actualGlyph) {
                fault(line, column,
                      "glyph " + printable(actualGlyph) + ", expected " + printable(expectedGlyph));
                // Once the glyph differs, the colours of that cell say little, so each such cell
                // is reported once.
                continue;
            }
            if (expected.origin == Origin::Before) {
                // This catches a program that repaints old text in the right glyphs but with
                // colours of its own.
                if (!actual.foreground.isDefault || !actual.background.isDefault) {
                    fault(line, column,
                          "recoloured to " + describe(actual.foreground) + " on " +
                              describe(actual.background) + ", expected as before the run");
                }
                continue;
            }
            const TerminalColour background{false, terminalIndex(expected.background & 7)};
            if (actual.background != background) {
                fault(line, column,
                      "background " + describe(actual.background) + ", expected " +
                          describe(background));
            }
            const TerminalColour foreground{false, terminalIndex(expected.foreground & 15)};
            // The foreground of a space cannot be seen, so only its background is compared.
            if (expectedGlyph != U' ' && actual.foreground != foreground) {
                fault(line, column,
                      "foreground " + describe(actual.foreground) + ", expected " +
                          describe(foreground));
            }
            // A foreground of 16 or more stands for blinking text, which is why the colour check
            // above masks it to four bits. The colours drawn here are all below 16, so a blinking
            // drawn cell is a fault.
            if (actual.blink != (expected.foreground >= 16)) {
                fault(line, column, actual.blink ? "blinks" : "does not blink");
            }
        }
    }
    // The terminal's cursor stays in the last column when a line is full, while the model moves to
    // W + 1. Model column 81 is therefore expected as 80.
    const int expectedColumn = std::min(model.cursorColumn(), model.columns());
    const TerminalCursor cursor = session.cursor();
    if (cursor != TerminalCursor{model.cursorLine(), expectedColumn}) {
        faults << "  cursor at " << cursor.line << "," << cursor.column << ", expected "
               << model.cursorLine() << "," << expectedColumn << "\n";
        ++faultCount;
    }
    if (faultCount == 0) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream screens;
    for (int line = 1; line <= model.lines(); ++line) {
        screens << std::setw(2) << line << " shown    |" << session.lineText(line) << "\n"
                << std::setw(2) << line << " expected |" << model.lineText(line) << "\n";
    }
    return ::testing::AssertionFailure() << faultCount << " differences:\n"
                                         << faults.str() << screens.str();
}

std::string startName(const StartScreen& start) {
    // The name gives columns before lines, as in 80x25, the reverse of the order in StartScreen.
    return std::to_string(start.columns) + "x" + std::to_string(start.lines) + ", cursor at " +
           std::to_string(start.cursorLine) + "," + std::to_string(start.cursorColumn);
}

// Each test follows the same path: prepare gives session and model the same start screen, endsWith
// runs the program to its end, a draw function replays the expected operations on the model, and
// showsModel compares the two.
class ScreenAcceptanceTest : public TempDirTest {
protected:
    // A node whose door-state record holds the code given, in an otherwise patterned record.
    void makeNode(std::uint8_t menuCode) {
        writeFile("NODE1/NWORK/DOORS.TMP", patternedRecord({.menuCode = menuCode}));
    }

    // Runs the real program on the session's terminal; success when it ended with this status.
    ::testing::AssertionResult endsWith(int expectedStatus, PtySession& session,
                                        const std::vector<std::string>& arguments,
                                        StandardInput input = StandardInput::Terminal) {
        // Terminal type and locale are named explicitly, so the expected glyphs beyond ASCII do
        // not hang on the settings of the machine that runs the tests.
        const PtyProgram program{tarnwickCommand(arguments),
                                 {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"},
                                 dir(),
                                 input};
        if (!session.start(program)) {
            return ::testing::AssertionFailure() << "the program could not be started";
        }
        // The wait must come before the status is read and before the caller looks at cells, so
        // that the comparison sees the finished screen.
        if (!session.waitForExit()) {
            return ::testing::AssertionFailure() << "the program did not end";
        }
        if (session.exitStatus() != expectedStatus) {
            return ::testing::AssertionFailure()
                   << "exit status " << session.exitStatus() << " (signal "
                   << session.endingSignal() << "), standard error: " << session.errorOutput();
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(ScreenAcceptanceTest, UsageScreenClearsFirstSoAnyStartCursorGivesTheSameScreen) {
    struct UsageCase {
        StartScreen start;
        std::vector<std::string> arguments;
    };
    // clang-format off
    const UsageCase usageCases[] = {
        {{25, 80, 1, 1}, {}},
        {{25, 80, 10, 37}, {}},
        {{25, 80, 24, 80}, {"node1"}},
        {{25, 80, 25, 1}, {}},
        {{25, 80, 25, 50}, {"node1"}},
        {{12, 40, 1, 1}, {}},
        {{12, 40, 12, 30}, {"node1"}},
    };
    // clang-format on
    for (const UsageCase& c : usageCases) {
        SCOPED_TRACE(startName(c.start) + ", " + std::to_string(c.arguments.size()) + " words");
        // Session and model are new for every case, so nothing drawn in one case carries over to
        // the next.
        PtySession session(c.start.lines, c.start.columns);
        ScreenModel model(c.start.lines, c.start.columns);
        prepare(c.start, session, model);
        // A run that fails leaves no screen worth comparing, so this ends the test, whereas a
        // differing screen below lets the remaining cases go on.
        ASSERT_TRUE(endsWith(0, session, c.arguments));
        drawUsage(model);
        EXPECT_TRUE(showsModel(session, model));
        // The literal list checks the terminal without the model, so a mistake shared by model and
        // program would still show. It is tied to 80 x 25 because narrower screens may wrap these
        // lines.
        if (c.start.lines == 25 && c.start.columns == 80) {
            // The usage screen line by line, as it is meant to look on an 80 x 25 screen.
            const std::vector<std::string> listed = {
                "",
                std::string(versionLine),
                std::string(titleLine),
                std::string(noticeLine),
                "",
                std::string(usageLabel) + std::string(usageForm),
                "",
                std::string(pathHelpLine),
                std::string(menuHelpLine),
            };
            for (std::size_t i = 0; i < listed.size(); ++i) {
                EXPECT_EQ(listed[i], session.lineText(static_cast<int>(i) + 1)) << "line " << i + 1;
            }
            EXPECT_EQ((TerminalCursor{10, 1}), session.cursor());
        }
    }
}

TEST_F(ScreenAcceptanceTest, JumpReportFollowsTheBannerWhereverTheCursorStood) {
    struct JumpCase {
        const char* label;
        StartScreen start;
        std::uint8_t recordedCode;
        const char* keyword;
        // Both names are compared letter for letter and listed separately, since the from-name
        // belongs to the recorded code and the to-name to the keyword. Code 1 expects an empty
        // from-name, for which the model draws nothing.
        const char* fromName;
        const char* toName;
    };
    // clang-format off
    const JumpCase jumpCases[] = {
        {"top of the screen", {25, 80, 1, 1}, 4, "files", "Main Menu", "Files Menu"},
        {"line 10: later lines keep what the banner does not cover",
         {25, 80, 10, 1}, 4, "files", "Main Menu", "Files Menu"},
        {"last text line: every line end scrolls, line 25 kept",
         {25, 80, 24, 1}, 6, "message", "Mesage Menu", "Message Menu"},
        {"last line: the text area scrolls first, line 25 kept",
         {25, 80, 25, 1}, 4, "files", "Main Menu", "Files Menu"},
        {"last line, column 30: output begins on line 24 in that column",
         {25, 80, 25, 30}, 0, "sysop", "Doors Menu", "Sysop Menu"},
        {"column 60: the version does not fit and starts a fresh line",
         {25, 80, 10, 60}, 4, "files", "Main Menu", "Files Menu"},
        {"column 49: the version ends exactly in column 80, one line end follows",
         {25, 80, 10, 49}, 4, "files", "Main Menu", "Files Menu"},
        {"column 40: the version fits behind the earlier text",
         {25, 80, 10, 40}, 1, "logon", "", "Logon"},
        {"40 columns: the notice wraps, the report ends in column 40, '.' on a fresh line",
         {12, 40, 1, 1}, 6, "message", "Mesage Menu", "Message Menu"},
        {"40 columns, last line", {12, 40, 12, 1}, 4, "doors", "Main Menu", "Doors Menu"},
        {"40 columns, mid-line on the last text line",
         {12, 40, 11, 20}, 5, "main", "Files Menu", "Main Menu"},
        {"30 columns: the to-name does not fit and starts a fresh line",
         {10, 30, 1, 1}, 6, "message", "Mesage Menu", "Message Menu"},
    };
    // clang-format on
    for (const JumpCase& c : jumpCases) {
        SCOPED_TRACE(std::string(c.label) + " (" + startName(c.start) + ")");
        // The record is written before the run because the program reads the from-menu out of it;
        // the keyword decides the other half of the report.
        makeNode(c.recordedCode);
        PtySession session(c.start.lines, c.start.columns);
        ScreenModel model(c.start.lines, c.start.columns);
        prepare(c.start, session, model);
        // The word is lower case while makeNode creates NODE1, so these runs also depend on the
        // program finding the directory regardless of case.
        ASSERT_TRUE(endsWith(0, session, {"node1", c.keyword}));
        drawJump(model, c.fromName, c.toName);
        EXPECT_TRUE(showsModel(session, model));
    }
}

TEST_F(ScreenAcceptanceTest, UnknownWordIsShownInCapitalsWithItsControlBytesActing) {
    struct WordCase {
        const char* label;
        StartScreen start;
        // In the table, literals such as "ab\x0b" "cd" are split because a hex escape swallows
        // every hex digit that follows it. Words are passed as program arguments, so they cannot
        // contain a zero byte.
        std::string word;
    };
    // clang-format off
    const WordCase wordCases[] = {
        {"100 letters: a fresh line, then a wrap after column 80", {25, 80, 1, 1},
         std::string(100, 'q')},
        {"73 letters end exactly in column 80", {25, 80, 1, 1}, std::string(73, 'q')},
        {"100 letters at 40 columns wrap twice", {12, 40, 1, 1}, std::string(100, 'q')},
        {"100 letters on the last line scroll, line 12 kept", {12, 40, 12, 1},
         std::string(100, 'q')},
        {"bytes 0x80-0xFF are glyphs and keep their case", {25, 80, 1, 1},
         "caf\x82\x90\xe1\xb0\x7f\x9b\xff"},
        {"an escape byte is a glyph and starts no sequence", {25, 80, 1, 1},
         "\x1b[31mred\x1b[2J\x01\x08"},
        {"bell sounds and takes no cell", {25, 80, 1, 1}, "be\x07ll\x07"},
        {"11 goes home and overwrites the version", {25, 80, 10, 1}, "ab\x0b" "cd"},
        {"12 clears the whole screen, the last line too", {25, 80, 10, 1}, "ab\x0c" "cd"},
        {"30 and 31 move a line, 28 and 29 a column", {25, 80, 10, 1},
         "ab\x1e\x1e" "cd\x1f" "ef\x1d\x1d\x1d" "gh\x1c\x1cij"},
        {"29 in column 1 goes to column 80 of the line above, 28 in column 80 to the next line",
         {25, 80, 10, 1}, "ab\n\x1d\x1dx\x1c\x1cy"},
        {"30 and 29 stop on line 1", {25, 80, 10, 1}, "ab\x0b\x1e\x1d" "cd"},
        {"31 stops above the last line", {25, 80, 10, 1},
         "ab" + std::string(30, '\x1f') + "cd"},
        {"31 on the last text line stays there", {25, 80, 24, 1}, "ab\x1f" "cd"},
        {"line feeds on the last text line scroll, line 25 kept", {25, 80, 24, 1},
         "ab\ncd\nef"},
        {"29 at 40 columns goes to column 40", {12, 40, 5, 1}, "ab\n\x1dx"},
    };
    // clang-format on
    for (const WordCase& c : wordCases) {
        SCOPED_TRACE(std::string(c.label) + " (" + startName(c.start) + ")");
        // A record is in place so that the run gets as far as the unknown word; without one, as in
        // the failure test, it ends in a report instead.
        makeNode(4);
        PtySession session(c.start.lines, c.start.columns);
        ScreenModel model(c.start.lines, c.start.columns);
        prepare(c.start, session, model);
        ASSERT_TRUE(endsWith(0, session, {"node1", c.word}));
        drawUnknownWord(model, c.word);
        EXPECT_TRUE(showsModel(session, model));
        // The bell leaves nothing on the screen: what reaches the terminal is the only trace.
        EXPECT_EQ(std::count(c.word.begin(), c.word.end(), '\x07'),
                  std::count(session.output().begin(), session.output().end(), '\x07'));
    }
}

TEST_F(ScreenAcceptanceTest, FailureReportFollowsTheBannerAndWaitsForNoKeyWithoutInput) {
    const StartScreen starts[] = {
        {25, 80, 1, 1}, {25, 80, 10, 60}, {25, 80, 24, 1}, {25, 80, 25, 1}, {12, 40, 1, 1},
    };
    // Only the directory exists, without the door-state record below it, which is what leads to
    // the expected path failure.
    makeDir("NODE1");
    const std::regex location("[0-9A-F]{4}:[0-9A-F]{4}");
    for (const StartScreen& start : starts) {
        SCOPED_TRACE(startName(start));
        PtySession session(start.lines, start.columns);
        ScreenModel model(start.lines, start.columns);
        prepare(start, session, model);
        // With no terminal on standard input no key can arrive, so a program that waited for one
        // would not end and endsWith would fail.
        ASSERT_TRUE(endsWith(255, session, {"node1", "main"}, StandardInput::DevNull));
        std::smatch found;
        // The location cannot be predicted, so it is taken from the output and only its form is
        // checked; the rest of the report must match exactly. The match refers into the session's
        // output, so the session must outlive the use of found.
        ASSERT_TRUE(std::regex_search(session.output(), found, location))
            << "no location in the output";
        // The banner has to be drawn first: it settles the pending scroll of a last-line start and
        // sets the bright white that the report is written in. As it ends in column 1, the
        // report's leading line end leaves one empty line.
        drawBanner(model);
        model.writeReport(failureLine("Path not found", found.str()));
        EXPECT_TRUE(showsModel(session, model));
    }
}

} // namespace
} // namespace tarnwick::testing
