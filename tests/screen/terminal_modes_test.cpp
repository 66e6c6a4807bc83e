// The terminal around the drawing: the key wait, the ignored break keys, the modes and sequences
// put back at the end and on SIGTERM/SIGHUP, a terminal that never answers the cursor query,
// TERM=dumb, and standard input that is not the terminal.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <iterator>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_harness.hpp"
#include "support/screen_check.hpp"

namespace tarnwick::testing {
namespace {

using std::chrono::milliseconds;

// Runs console_driver scripts on a pseudo-terminal of 25 lines by 80 columns and checks the
// screen, the terminal modes and the exit status they leave. A test places the cursor and chooses
// how queries are answered before it starts the driver, since the driver's first output depends on
// both. It then waits for output, for a read or for the exit before it looks at the results. This
// status and the next one must equal those console_driver returns for its "interactive" step.
constexpr int interactiveStatus = 10;
constexpr int notInteractiveStatus = 11;

const std::vector<std::string> utf8Environment = {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};

// The driver's path becomes the first word and the script's words follow it unchanged. Standard
// input is the terminal unless the caller overwrites that member before starting the program.
PtyProgram driver(const std::vector<std::string>& script,
                  std::vector<std::string> environment = utf8Environment) {
    std::vector<std::string> arguments = {CONSOLE_DRIVER};
    arguments.insert(arguments.end(), script.begin(), script.end());
    return {arguments, std::move(environment), {}, StandardInput::Terminal};
}

// CUP, HVP and DECSTBM: sequences that need to know where the cursor is.
const std::regex positioning("\x1b\\[[0-9;]*[Hfr]");

// Lines count from 1 and are searched one at a time, so a text that wraps onto a second line is
// not found.
bool screenShows(const PtySession& session, const std::string& text) {
    for (int line = 1; line <= session.lines(); ++line) {
        if (session.lineText(line).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// What the program changed on the terminal must be back once it has ended: a glyph in the last
// column wraps again, a line feed on line N scrolls the whole screen, the rendition is the
// default one.
void expectTerminalPutBack(PtySession& session) {
    const int last = session.lines();
    const int width = session.columns();
    session.feedTerminal("\x1b[" + std::to_string(last) + ";1HBOTTOM\n");
    EXPECT_EQ(session.lineText(last - 1).substr(0, 6), "BOTTOM") << "scroll region not reset";
    session.feedTerminal("\x1b[1;" + std::to_string(width - 1) + "Habc");
    EXPECT_EQ(session.cell(2, 1).codePoint, U'c') << "autowrap not back on";
    EXPECT_TRUE(session.cell(2, 1).foreground.isDefault) << "rendition not reset";
    EXPECT_TRUE(session.cell(2, 1).background.isDefault) << "rendition not reset";
}

TEST(TerminalModesTest, KeyWaitTakesOnlyAKeyTypedAfterItBegan) {
    PtySession session(25, 80);
    // The pause holds the driver between "ready" and the key wait, which gives the test 300 ms to
    // type too early.
    ASSERT_TRUE(session.start(driver({"line", "ready", "pause", "300", "key", "line", "done"})));
    ASSERT_TRUE(session.waitForOutput("ready"));
    session.typeKeys("early");
    ASSERT_TRUE(session.waitUntilReading());
    // The driver gets time to react, so that an early key wrongly taken as the answer would have
    // ended it by the next check.
    session.readFor(milliseconds(200));
    ASSERT_TRUE(session.running()) << "a key typed before the wait answered it";

    session.typeKeys("\x1b[A"); // an arrow key: three bytes, one key
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_TRUE(screenShows(session, "done"));
    EXPECT_FALSE(screenShows(session, "early")) << "keys were echoed";
    EXPECT_FALSE(screenShows(session, "[A")) << "the rest of the key was echoed";
    // A wait that consumed just the ESC byte would leave two bytes, [A, in the input queue.
    EXPECT_EQ(session.pendingInput(), 0) << "the rest of the key was left for the shell";
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
}

TEST(TerminalModesTest, BreakKeysAndSignalsChangeNothing) {
    PtySession session(25, 80);
    ASSERT_TRUE(session.start(driver({"line", "ready", "key", "line", "done"})));
    ASSERT_TRUE(session.waitUntilReading());
    // These bytes must neither end the driver as signals nor count as the key it is waiting for.
    session.typeKeys("\x03\x1c"); // Ctrl-C and Ctrl-\ from the keyboard
    // Signals are also sent directly, because typed control bytes raise none when the terminal's
    // signal keys are off. Each of the three would end a process by default.
    session.sendSignal(SIGINT);
    session.sendSignal(SIGQUIT);
    session.sendSignal(SIGPIPE);
    session.readFor(milliseconds(200));
    ASSERT_TRUE(session.running());
    EXPECT_FALSE(screenShows(session, "^C")) << "the break was echoed onto the screen";

    // An ordinary key must still end the wait, which shows that the breaks did not disturb it.
    session.typeKeys("k");
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_TRUE(screenShows(session, "done"));
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
}

// The signal number decides three things: whether the script gets a key step, what is sent, and
// whether a signal or an exit status is expected.
struct EndCase {
    const char* name;
    int signalNumber; ///< 0: the run ends normally
};

const EndCase endCases[] = {{"NormalEnd", 0}, {"Sigterm", SIGTERM}, {"Sighup", SIGHUP}};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of EndCase.
// Without it, failures would print the parameter as raw bytes.
void PrintTo(const EndCase& end, std::ostream* out) {
    *out << end.name;
}

class TerminalEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(TerminalEndTest, ModesAndSequencesArePutBack) {
    const EndCase& end = GetParam();
    PtySession session(25, 80);
    session.feedTerminal("\x1b[25;1HSTATUS\x1b[3;1H");
    std::vector<std::string> script = {"color", "30", "1", "line", "drawn", "text", "more"};
    if (end.signalNumber != 0) {
        // The key step keeps the driver blocked until the signal arrives; otherwise it could
        // finish normally first.
        script.emplace_back("key");
    }
    ASSERT_TRUE(session.start(driver(script)));
    if (end.signalNumber != 0) {
        ASSERT_TRUE(session.waitUntilReading());
        session.sendSignal(end.signalNumber);
    }
    ASSERT_TRUE(session.waitForExit());
    if (end.signalNumber != 0) {
        // The driver must die of the signal itself, so that its parent sees that and not an
        // ordinary exit status.
        EXPECT_EQ(session.endingSignal(), end.signalNumber);
    } else {
        EXPECT_EQ(session.exitStatus(), 0);
    }
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
    EXPECT_EQ(session.lineText(3), "drawn");
    EXPECT_EQ(session.cursor(), (TerminalCursor{4, 5})) << "the cursor was moved at the end";
    expectTerminalPutBack(session);
}

INSTANTIATE_TEST_SUITE_P(Ends, TerminalEndTest, ::testing::ValuesIn(endCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             // The name becomes the end of the test's name, where GoogleTest
                             // accepts letters, digits and underscores but no spaces.
                             return std::string(info.param.name);
                         });

TEST(TerminalModesTest, SilentTerminalIsDrivenAsATeletype) {
    PtySession session(25, 80);
    // With no reply to the cursor query, the driver has to give up waiting and draw without
    // knowing its line.
    session.answerQueries(false);
    session.feedTerminal("\x1b[6;1H");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.start(driver({"color", "14", "0", "line", "first", "text", "second", "line",
                                      "", "text", std::string(85, 'w')})));
    ASSERT_TRUE(session.waitForExit());
    // The limit covers the whole run, including the time spent waiting for the reply that never
    // comes.
    EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(2000));
    EXPECT_EQ(session.exitStatus(), 0);

    EXPECT_FALSE(std::regex_search(session.output(), positioning)) << "the cursor was placed";
    EXPECT_EQ(session.output().find("\x1b[?7l"), std::string::npos) << "autowrap was changed";
    EXPECT_EQ(strayControlBytes(session.output(), false), "");
    EXPECT_EQ(session.lineText(6), "first");
    EXPECT_EQ(session.lineText(7), "second");
    EXPECT_EQ(session.lineText(8), std::string(80, 'w'));
    EXPECT_EQ(session.lineText(9), "wwwww");
    // Script colour 14 is expected as terminal colour 11, so the number is not passed through
    // unchanged, although 10 stays 10 in a later test.
    EXPECT_EQ(session.cell(6, 1).foreground, (TerminalColour{false, 11}));
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
}

TEST(TerminalModesTest, LateCursorReportNeverBecomesKeys) {
    PtySession session(25, 80);
    session.answerQueries(true, milliseconds(350));
    // The pause outlasts the 350 ms delay, so the report arrives while the driver is still
    // running.
    ASSERT_TRUE(session.start(driver({"line", "slow", "pause", "1000"})));
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 0);
    // Without this check the test would also pass if no query had been sent.
    EXPECT_NE(session.output().find("\x1b[6n"), std::string::npos);
    EXPECT_EQ(session.pendingInput(), 0);
    // The script prints lower-case letters only, so an R can come only from the end of a report.
    EXPECT_FALSE(screenShows(session, "R")) << "the report was echoed";

    session.typeKeys("zz"); // what pendingInput would have seen of a report left behind
    session.readFor(milliseconds(20));
    EXPECT_EQ(session.pendingInput(), 2);
}

TEST(TerminalModesTest, DumbTerminalGetsPlainLinesAndNoEscape) {
    PtySession session(25, 80);
    session.feedTerminal("\x1b[3;1H");
    ASSERT_TRUE(session.start(driver({"color", "14", "1", "line", "plain", "text", "a\x1b[2Jb",
                                      "clear", "line", "", "interactive"},
                                     {"TERM=dumb", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"})));
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), interactiveStatus);
    EXPECT_EQ(session.output().find('\x1b'), std::string::npos);
    // The script's clear step comes after these two lines were drawn, so finding them shows that
    // it erased nothing.
    EXPECT_EQ(session.lineText(3), "plain");
    EXPECT_EQ(session.lineText(4), "a\u2190[2Jb"); // the ESC byte shown as its glyph
    EXPECT_TRUE(session.cell(3, 1).foreground.isDefault);
}

TEST(TerminalModesTest, InputNotATerminalStillDrawsButIsNotInteractive) {
    // Only standard input differs between the cases; the drawing and the restored modes must be
    // the same in both.
    struct InputCase {
        StandardInput input;
        int status;
    };
    const InputCase cases[] = {{StandardInput::Terminal, interactiveStatus},
                               {StandardInput::DevNull, notInteractiveStatus}};
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.status);
        PtySession session(25, 80);
        // Column 7 leaves six blank columns before the text, so drawing from column 1 would be
        // noticed.
        session.feedTerminal("\x1b[5;7H");
        PtyProgram program = driver({"color", "10", "0", "text", "here", "interactive"});
        program.standardInput = c.input;
        ASSERT_TRUE(session.start(program));
        ASSERT_TRUE(session.waitForExit());
        EXPECT_EQ(session.exitStatus(), c.status);
        // Drawn at the reported cursor position: the report was read from the terminal.
        EXPECT_EQ(session.lineText(5), "      here");
        EXPECT_EQ(session.cell(5, 7).foreground, (TerminalColour{false, 10}));
        EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
    }
}

TEST(TerminalModesTest, ColourOutOfRangeRaisesAndDrawsNothing) {
    PtySession session(25, 80);
    // The raised error's number becomes the exit status, and the driver drops the remaining steps,
    // so "never" is not printed. Colour 30, used in the end cases, is accepted.
    ASSERT_TRUE(session.start(driver({"color", "32", "0", "line", "never"})));
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 5);
    EXPECT_FALSE(screenShows(session, "never"));
}

} // namespace
} // namespace tarnwick::testing
