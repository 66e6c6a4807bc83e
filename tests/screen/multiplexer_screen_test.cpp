// The real program drawn on libvterm directly and through GNU screen with "defbce off", a terminal
// that fills what it erases or scrolls in with its own default background: every cell the
// program blanked must still show the colour the model gives it, since blanks are painted.
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/binary_under_test.hpp"
#include "support/console_script.hpp"
#include "support/door_record.hpp"
#include "support/expected_output.hpp"
#include "support/pty_harness.hpp"
#include "support/screen_check.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

using std::chrono::milliseconds;

// The driver's console script words for its three screens.
std::vector<std::string> usageWords() {
    return scriptWords(usageScreenScript());
}

std::vector<std::string> jumpWords() {
    return scriptWords(jumpScreenScript("Main Menu", "Files Menu"));
}

// The banner and the failure report alone: the driver waits for no key here.
std::vector<std::string> failureWords() {
    Script script = bannerScript();
    script.push_back({"report", crlf("") + crlf(failureLine("Path not found", "1000:0100"))});
    return scriptWords(script);
}

enum class Terminal { Libvterm, GnuScreen };

struct MultiplexerCase {
    const char* name;
    Terminal terminal;
    int lines;
    int columns;
    int startLine; ///< where the cursor stands when the program starts, in column 1
    std::vector<std::string> arguments;
    std::vector<std::string> (*script)();
};

void PrintTo(const MultiplexerCase& c, std::ostream* out) {
    *out << c.name;
}

const MultiplexerCase multiplexerCases[] = {
    {"UsageScreenOnLibvterm", Terminal::Libvterm, 25, 80, 12, {}, usageWords},
    {"UsageScreenOnGnuScreen", Terminal::GnuScreen, 25, 80, 12, {}, usageWords},
    {"JumpOnTheLastTextLineOnLibvterm",
     Terminal::Libvterm,
     25,
     80,
     24,
     {"node1", "files"},
     jumpWords},
    {"JumpOnTheLastTextLineOnGnuScreen",
     Terminal::GnuScreen,
     25,
     80,
     24,
     {"node1", "files"},
     jumpWords},
    {"FailureReportAt40ColumnsOnLibvterm",
     Terminal::Libvterm,
     10,
     40,
     8,
     {"node2", "main"},
     failureWords},
    {"FailureReportAt40ColumnsOnGnuScreen",
     Terminal::GnuScreen,
     10,
     40,
     8,
     {"node2", "main"},
     failureWords},
};

// GNU screen's own configuration: no erase in the current background, no start-up message, no
// alternate screen, UTF-8 windows.
constexpr const char* screenConfiguration = "defbce off\n"
                                            "startup_message off\n"
                                            "defutf8 on\n"
                                            "altscreen off\n"
                                            "termcapinfo xterm* ti@:te@\n";

class MultiplexerScreenTest : public TempDirTest,
                              public ::testing::WithParamInterface<MultiplexerCase> {
protected:
    // A shell that places the cursor, runs the program with standard input on /dev/null, keeps
    // its exit status, and stays (so that GNU screen keeps the window) until released.
    std::vector<std::string> wrappedProgram(const MultiplexerCase& c) {
        const std::string script = "printf '\\033[" + std::to_string(c.startLine) +
                                   ";1H'; \"$0\" \"$@\" </dev/null; echo $? > status; "
                                   "while [ ! -e release ]; do sleep 0.02; done";
        std::vector<std::string> words = {"/bin/sh", "-c", script};
        const std::vector<std::string> command = tarnwickCommand(c.arguments);
        words.insert(words.end(), command.begin(), command.end());
        if (c.terminal == Terminal::Libvterm) {
            return words;
        }
        writeFile("screenrc", screenConfiguration);
        const std::filesystem::path sockets = dir() / "sockets";
        std::filesystem::create_directory(sockets);
        std::filesystem::permissions(sockets, std::filesystem::perms::owner_all);
        std::vector<std::string> multiplexer = {
            "/usr/bin/screen", "-U", "-c", (dir() / "screenrc").string(), "-S", "tarnwick-test"};
        multiplexer.insert(multiplexer.end(), words.begin(), words.end());
        return multiplexer;
    }
};

TEST_P(MultiplexerScreenTest, BlankedCellsShowTheModelsColours) {
    const MultiplexerCase& c = GetParam();
    if (c.terminal == Terminal::GnuScreen && !std::filesystem::exists("/usr/bin/screen")) {
        GTEST_SKIP() << "GNU screen is not installed";
    }
    writeFile("node1/NWORK/DOORS.TMP", patternedRecord({.menuCode = 4}));
    makeDir("node2");
    PtySession session(c.lines, c.columns);
    const std::vector<TerminalCell> lastLine = lastLineOf(session);
    ScreenModel model;
    runModelFrom(model, c.lines, c.columns, {c.startLine, 1}, c.script());

    ASSERT_TRUE(
        session.start({wrappedProgram(c),
                       {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                        "SCREENDIR=" + (dir() / "sockets").string(), "SHELL=/bin/sh", "STY"},
                       dir(),
                       StandardInput::Terminal}));
    // The shell creates the file before it writes the status into it.
    const auto statusWritten = [&] {
        return readFileBytes(dir() / "status").find('\n') != std::string::npos;
    };
    for (int wait = 0; wait < 250 && !statusWritten(); ++wait) {
        session.readFor(milliseconds(20));
    }
    ASSERT_TRUE(statusWritten()) << session.errorOutput();
    const int expectedStatus = c.script == failureWords ? 255 : 0;
    EXPECT_EQ(readFileBytes(dir() / "status"), std::to_string(expectedStatus) + "\n");

    // GNU screen draws what the window shows a little later: read until the screen matches or
    // a few seconds have passed.
    const bool multiplexed = c.terminal == Terminal::GnuScreen;
    for (int wait = 0; wait < 250 && !screenMatchesModel(session, model, lastLine, multiplexed);
         ++wait) {
        session.readFor(milliseconds(20));
    }
    EXPECT_TRUE(screenMatchesModel(session, model, lastLine, multiplexed));
    writeFile("release", "");
    EXPECT_TRUE(session.waitForExit());
}

INSTANTIATE_TEST_SUITE_P(Terminals, MultiplexerScreenTest, ::testing::ValuesIn(multiplexerCases),
                         [](const ::testing::TestParamInfo<MultiplexerCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace tarnwick::testing
