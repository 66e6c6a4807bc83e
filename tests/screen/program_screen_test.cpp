// The real program on a terminal: the usage screen and the report line as the caller sees them,
// and the interactive failure report with its key wait.
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/binary_under_test.hpp"
#include "support/door_record.hpp"
#include "support/expected_output.hpp"
#include "support/pty_harness.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

using std::chrono::milliseconds;

// libvterm's indexes of the colours the program uses (PC colour -> ANSI: bright red and blue
// swapped): yellow 14 -> 11, bright white 15 -> 15, light green 10 -> 10, light blue 9 -> 12.
constexpr int yellow = 11;
constexpr int brightWhite = 15;
constexpr int lightGreen = 10;
constexpr int lightBlue = 12;

// The child gets a UTF-8 locale through both variables; LC_ALL would override LANG if the two
// differed.
const std::vector<std::string> utf8Terminal = {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};

/// A run of text on one line in one colour, on black.
struct Span {
    // Line and column count from 1, as in the terminal's own cursor sequences.
    int line;
    int column;
    // One byte stands for one cell, so the text must be plain ASCII.
    std::string_view text;
    // A libvterm index such as the constants above, not a PC colour number.
    int foreground;
};

::testing::AssertionResult showsSpan(const PtySession& session, const Span& span) {
    // Byte i is looked up at column + i: a span at column 14 holding "Main Menu" covers columns 14
    // to 22. The first cell that differs ends the check and is the one reported.
    for (std::size_t i = 0; i < span.text.size(); ++i) {
        const int column = span.column + static_cast<int>(i);
        const TerminalCell cell = session.cell(span.line, column);
        // Bold is copied from the cell itself, so it can never cause a mismatch; the character,
        // both colours and the last flag still must agree.
        const TerminalCell expected{static_cast<char32_t>(span.text[i]),
                                    {false, span.foreground},
                                    {false, 0},
                                    cell.bold,
                                    false};
        if (!(cell == expected)) {
            return ::testing::AssertionFailure()
                   << "line " << span.line << " column " << column << ": got U+" << std::hex
                   << static_cast<int>(cell.codePoint) << std::dec << " fg "
                   << cell.foreground.index << " bg " << cell.background.index << ", expected '"
                   << span.text[i] << "' fg " << span.foreground << " on black";
        }
    }
    return ::testing::AssertionSuccess();
}

class ProgramScreenTest : public TempDirTest {
protected:
    // The run starts in the test's temporary directory, where the tests create node1. Input
    // defaults to the terminal, which the key wait needs.
    PtyProgram tarnwick(const std::vector<std::string>& words,
                        StandardInput input = StandardInput::Terminal) {
        return {tarnwickCommand(words), utf8Terminal, dir(), input};
    }
};

TEST_F(ProgramScreenTest, UsageScreenIsLaidOutInItsColours) {
    PtySession session(25, 80);
    session.feedTerminal("\x1b[12;30Hleft over\x1b[25;1Hstatus line\x1b[20;5H");
    ASSERT_TRUE(session.start(tarnwick({})));
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 0);

    const Span spans[] = {
        {2, 1, versionLine, yellow},     {3, 1, titleLine, brightWhite},
        {4, 1, noticeLine, brightWhite}, {6, 1, usageLabel, lightGreen},
        {6, 8, usageForm, yellow},       {8, 1, pathHelpLine, lightBlue},
        {9, 1, menuHelpLine, lightBlue},
    };
    for (const Span& span : spans) {
        EXPECT_TRUE(showsSpan(session, span));
    }
    for (const int line : {1, 5, 7, 10, 12, 25}) {
        EXPECT_EQ(session.lineText(line), "") << "line " << line;
    }
    EXPECT_EQ(session.cursor(), (TerminalCursor{10, 1}));
}

TEST_F(ProgramScreenTest, ReportLineNamesBothMenusInYellow) {
    writeFile("node1/NWORK/DOORS.TMP", patternedRecord({.menuCode = 4}));
    PtySession session(25, 80);
    session.feedTerminal("$ tarnwick node1 files\r\n");
    ASSERT_TRUE(session.start(tarnwick({"node1", "files"})));
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 0);

    // The columns follow from the text widths: "Main Menu" fills 14 to 22, the joint 23 to 26, and
    // the second name starts at 27.
    const Span spans[] = {
        {2, 1, versionLine, yellow},      {3, 1, titleLine, brightWhite},
        {5, 1, jumpOpening, brightWhite}, {5, 14, "Main Menu", yellow},
        {5, 23, jumpJoint, brightWhite},  {5, 27, "Files Menu.", yellow},
    };
    for (const Span& span : spans) {
        EXPECT_TRUE(showsSpan(session, span));
    }
    EXPECT_EQ(session.lineText(1), "$ tarnwick node1 files");
    EXPECT_EQ(session.cursor(), (TerminalCursor{6, 1}));
    EXPECT_EQ(menuCodeOf(readFileBytes(dir() / "node1/NWORK/DOORS.TMP")), filesMenuCode);
}

TEST_F(ProgramScreenTest, StartOnTheLastLineScrollsTheTextAreaAndKeepsTheLastLine) {
    writeFile("node1/NWORK/DOORS.TMP", patternedRecord({.menuCode = 6}));
    PtySession session(25, 80);
    session.feedTerminal("\x1b[1;1Hfirst line\x1b[25;1H$ tarnwick node1 main");
    ASSERT_TRUE(session.start(tarnwick({"node1", "main"})));
    ASSERT_TRUE(session.waitForExit());

    // The first operation scrolls lines 1-24 up one; the banner begins on line 24 in the
    // cursor's column, and each line end scrolls again.
    EXPECT_EQ(session.lineText(25), "$ tarnwick node1 main");
    EXPECT_TRUE(showsSpan(session, {20, 22, versionLine, yellow}));
    EXPECT_TRUE(showsSpan(session, {23, 1, jumpOpening, brightWhite}));
    EXPECT_TRUE(showsSpan(session, {23, 14, "Mesage Menu", yellow}));
    EXPECT_TRUE(showsSpan(session, {23, 29, "Main Menu.", yellow}));
    EXPECT_EQ(session.cursor(), (TerminalCursor{24, 1}));
}

// The failure report follows the banner, and only from the keyboard (standard input the terminal)
// does it wait for a key: keys typed earlier are dropped, Ctrl-C and Ctrl-\ change nothing, and
// one key, not shown, ends the run. Without the keyboard (standard input /dev/null) there is no
// prompt and no wait. Either way the status is 255 and the terminal's modes are as they were.
TEST_F(ProgramScreenTest, FailureReportWaitsForANewKeyOnlyFromTheKeyboard) {
    struct KeyboardCase {
        const char* name;
        StandardInput input;
    };
    const KeyboardCase cases[] = {
        {"input from the terminal: prompt, then a key", StandardInput::Terminal},
        {"input from /dev/null: no prompt, no wait", StandardInput::DevNull},
    };
    makeDir("node1");
    for (const KeyboardCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool keyboard = c.input == StandardInput::Terminal;
        PtySession session(25, 80);
        if (keyboard) {
            // Typed before the program started: waiting in the terminal's input at the prompt.
            ASSERT_TRUE(session.typeAhead("early keys"));
        }
        ASSERT_TRUE(session.start(tarnwick({"node1", "main"}, c.input)));
        if (keyboard) {
            ASSERT_TRUE(session.waitForOutput(keyPrompt));
            ASSERT_TRUE(session.waitUntilReading());
            session.readFor(milliseconds(100));
            ASSERT_TRUE(session.running()) << "a key typed before the prompt answered it";

            session.typeKeys("\x03\x1c");
            session.readFor(milliseconds(200));
            ASSERT_TRUE(session.running()) << "the break keys ended the wait";

            session.typeKeys("x");
            ASSERT_TRUE(session.waitForExit());
        } else {
            ASSERT_TRUE(session.waitForExit(milliseconds(3000)));
        }
        EXPECT_EQ(session.exitStatus(), 255);
        // The early keys were echoed before the program switched echo off; the banner follows.
        EXPECT_EQ(session.lineText(1), (keyboard ? "early keys" : "") + std::string(versionLine));
        EXPECT_EQ(session.lineText(4), "");
        EXPECT_EQ(session.lineText(5), failureLine("Path not found", "1000:0100"));
        EXPECT_EQ(session.lineText(6), "");
        EXPECT_EQ(session.lineText(7), keyboard ? keyPrompt : "");
        EXPECT_EQ(session.lineText(8), "");
        EXPECT_EQ(session.cursor(), keyboard ? (TerminalCursor{8, 1}) : (TerminalCursor{6, 1}));
        EXPECT_EQ(session.output().find(keyPrompt) != std::string::npos, keyboard);
        for (int line = 1; line <= session.lines(); ++line) {
            EXPECT_EQ(session.lineText(line).find('x'), std::string::npos)
                << "the key was shown on line " << line;
        }
        EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
        EXPECT_EQ(session.pendingInput(), 0);
        EXPECT_FALSE(std::filesystem::exists(dir() / "node1" / "NWORK"));
    }
}

TEST_F(ProgramScreenTest, EndingSignalDuringTheKeyWaitPutsTheTerminalBack) {
    makeDir("node1");
    // Each signal ends its run, so each needs a session of its own; node1 can be shared.
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        PtySession session(25, 80);
        ASSERT_TRUE(session.start(tarnwick({"node1", "main"})));
        ASSERT_TRUE(session.waitForOutput(keyPrompt));
        // The signal must arrive when the key wait has already changed the modes, or there would
        // be nothing to put back.
        ASSERT_TRUE(session.waitUntilReading());
        session.sendSignal(signalNumber);
        ASSERT_TRUE(session.waitForExit());
        // The run must die of the signal itself, not exit with a status, so that its parent can
        // see the cause.
        EXPECT_EQ(session.endingSignal(), signalNumber);
        EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
    }
}

TEST_F(ProgramScreenTest, EndingSignalWhileWaitingForTheCursorReportPutsTheTerminalBack) {
    PtySession session(25, 80);
    // With the harness silent, the cursor query gets no reply and the program is still waiting
    // when the signal comes.
    session.answerQueries(false);
    ASSERT_TRUE(session.start(tarnwick({})));
    // The query in the output marks the moment the wait begins; a signal sent earlier could miss
    // it.
    ASSERT_TRUE(session.waitForOutput("\x1b[6n"));
    session.sendSignal(SIGTERM);
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.endingSignal(), SIGTERM);
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
}

} // namespace
} // namespace tarnwick::testing
