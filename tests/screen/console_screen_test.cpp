// The console on a real terminal: console_driver runs a script on a pty, libvterm shows what it
// drew, and every cell and the cursor must equal the screen model after the same script.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/console_script.hpp"
#include "support/expected_output.hpp"
#include "support/pty_harness.hpp"
#include "support/screen_check.hpp"

namespace tarnwick::testing {
namespace {

// What the driver shows when a word is missing, in its operations.
const Script& usageScript = usageScreenScript();

const Script jumpScript = jumpScreenScript("Main Menu", "Files Menu");

// From column 75 a 10-byte text starts a fresh line; a 100-byte text from column 1 wraps after
// the last column; a line that ends exactly in the last column goes to the very next line.
Script wrapScript(int columns) {
    return {
        {"color", "10", "0"},
        {"text", "0123456789"},
        {"line", ""},
        {"text", std::string(100, 'x')},
        {"line", ""},
        {"color", "12", "1"},
        {"line", std::string(static_cast<std::size_t>(columns), 'y')},
        {"text", "z"},
    };
}

// Every byte that is shown in a cell (all but the control bytes that act), in lines of 32.
Script everyCellByteScript(int highest) {
    Script script = {{"color", "15", "1"}};
    std::string line;
    for (int byte = 1; byte <= highest; ++byte) {
        const bool acts = byte == 7 || (byte >= 10 && byte <= 13) || (byte >= 28 && byte <= 31);
        if (!acts) {
            line += static_cast<char>(byte);
        }
        if (line.size() == 32 || byte == highest) {
            script.push_back({"line", line});
            line.clear();
        }
    }
    return script;
}

const Script cursorMoveScript = {
    {"color", "14", "0"},
    {"line", "first line"},
    {"text", "12345\x1d\x1dX"}, // two left, then X over the 4
    {"text", "\x1eUP"},         // one line up
    {"text", "\037\037DOWN"},   // two lines down
    {"text", "\x1c\x1cRIGHT"},  // two right
    {"line", ""},
    {"text", "\x1d"}, // left from column 1: last column of the line above
    {"text", "L"},    // into that last column; the cursor is past the edge
    {"text", "\x1c"}, // right from past the edge: column 1 of the next line
    {"text", "R"},
    {"text", "\x0bHOME"},    // line 1, column 1
    {"text", "cr\rlf\nend"}, // CR and LF are line ends
    {"text", "ring\x07"},
};

const Script bottomMoveScript = {
    {"lines", "12", "row "},        // the text area is full; the cursor is on its last line
    {"text", "\037down"},           // stays on the last line
    {"text", std::string(34, '.')}, // the line is now full: the cursor is past the edge
    {"text", "\x1c"},               // right at the edge of the last line: stays
    {"text", "!"},
};

struct ScreenScenario {
    const char* name;
    int lines;
    int columns;
    std::string before; ///< fed to libvterm before the start: cursor position, last-line text
    Script script;
    bool utf8 = true;
};

std::string cursorTo(int line, int column) {
    return "\x1b[" + std::to_string(line) + ";" + std::to_string(column) + "H";
}

const Script longScroll = {{"color", "11", "1"},
                           {"lines", "60", "Line "},
                           {"color", "14", "4"},
                           {"line", "after"},
                           {"text", "end"}};
const Script longScrollBlinking = {
    {"lines", "30", "Line "}, {"color", "30", "2"}, {"line", "blinking"}, {"text", "end"}};
const Script printFirst = {{"color", "14", "0"}, {"text", "abc"}, {"line", ""}, {"text", "next"}};
const Script clearInColour = {
    {"color", "15", "1"}, {"clear"}, {"line", "on blue"}, {"color", "14", "4"}, {"text", "red"}};
const Script colourChanges = {{"color", "10", "0"},      {"text", "green"},    {"color", "12", "6"},
                              {"text", " red on brown"}, {"color", "25", "0"}, {"text", " blink"}};

// The failure report after the banner's colours: its line (here longer than the width) broken
// at the width, each CR LF a line end, its prompt and the last line end following.
Script reportScript(int columns) {
    const std::string message = failureLine("Path/File access error", "1000:0210");
    const std::string longLine =
        message + std::string(static_cast<std::size_t>(columns) + 5 - message.size() % 40, '!');
    return {{"color", "15", "0"},
            {"text", std::string(titleLine)},
            {"report", "\r\n" + longLine + "\r\n"},
            {"report", crlf("") + std::string(keyPrompt)},
            {"report", "\r\n"}};
}

const ScreenScenario screenScenarios[] = {
    {"ReportFromTheLastTextLine", 25, 80, cursorTo(25, 1) + "HOST STATUS" + cursorTo(24, 1),
     reportScript(80)},
    {"ReportFromTheLastTextLineSmall", 10, 40, cursorTo(10, 1) + "STATUS" + cursorTo(9, 5),
     reportScript(40)},
    {"ReportFromTheTop", 10, 40, cursorTo(1, 1), reportScript(40)},
    {"UsageScreen", 25, 80, cursorTo(12, 1), usageScript},
    {"UsageScreenSmall", 10, 40, cursorTo(4, 1), usageScript},
    {"JumpReport", 25, 80, cursorTo(25, 1) + "HOST STATUS" + cursorTo(5, 1), jumpScript},
    {"JumpReportSmall", 10, 40, cursorTo(10, 1) + "STATUS" + cursorTo(9, 1), jumpScript},
    {"Wrapping", 25, 80, cursorTo(3, 75), wrapScript(80)},
    {"WrappingSmall", 10, 40, cursorTo(2, 35), wrapScript(40)},
    {"LongScroll", 25, 80, cursorTo(25, 1) + "STATUS LINE 25" + cursorTo(1, 1), longScroll},
    {"LongScrollSmall", 10, 40, cursorTo(10, 3) + "ST" + cursorTo(3, 1), longScrollBlinking},
    {"StartOnLastLine", 25, 80, cursorTo(25, 1) + "HOST STATUS" + cursorTo(25, 10), printFirst},
    {"StartOnLastLineSmall",
     10,
     40,
     cursorTo(10, 1) + "STATUS" + cursorTo(10, 7),
     {{"text", "first"}, {"line", "second"}}},
    {"StartOnLastLineThenClear",
     25,
     80,
     cursorTo(25, 1) + "HOST STATUS" + cursorTo(25, 12),
     {{"clear"}, {"text", "top"}}},
    {"ClearBeforeAnyColour", 25, 80, cursorTo(7, 3), {{"clear"}}},
    {"ClearInColour", 25, 80, cursorTo(7, 3), clearInColour},
    {"ColourChangeRecoloursNothing", 25, 80, cursorTo(2, 1), colourChanges},
    {"EveryCellByteUtf8", 25, 80, cursorTo(1, 1), everyCellByteScript(255)},
    {"CellBytesLangC", 25, 80, cursorTo(1, 1), everyCellByteScript(127), false},
    {"ControlBytes", 25, 80, cursorTo(5, 1), cursorMoveScript},
    {"ControlBytesOnLastTextLine", 10, 40, cursorTo(1, 1), bottomMoveScript},
    {"FormFeedInText", 25, 80, cursorTo(20, 1), {{"color", "14", "1"}, {"text", "gone\x0cnew"}}},
};

void PrintTo(const ScreenScenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

// Only clearing writes line N.
bool clears(const Script& script) {
    for (const std::vector<std::string>& step : script) {
        if (step[0] == "clear" || (step.size() > 1 && step[1].find('\f') != std::string::npos)) {
            return true;
        }
    }
    return false;
}

class ConsoleScreenTest : public ::testing::TestWithParam<ScreenScenario> {};

TEST_P(ConsoleScreenTest, TerminalShowsTheModel) {
    const ScreenScenario& scenario = GetParam();
    PtySession session(scenario.lines, scenario.columns);
    session.feedTerminal(scenario.before);
    const std::vector<TerminalCell> lastLine = lastLineOf(session);
    for (int line = 1; line < session.lines(); ++line) {
        ASSERT_EQ(session.lineText(line).find_first_not_of(' '), std::string::npos)
            << "a scenario shows text before the start only on the last line";
    }
    ScreenModel model;
    model.utf8 = scenario.utf8;
    const std::vector<std::string> script = scriptWords(scenario.script);
    runModel(model, session, script);

    std::vector<std::string> arguments = {CONSOLE_DRIVER};
    arguments.insert(arguments.end(), script.begin(), script.end());
    const std::string locale = scenario.utf8 ? "C.UTF-8" : "C";
    ASSERT_TRUE(session.start({arguments,
                               {"TERM=xterm", "LANG=" + locale, "LC_ALL=" + locale, "LC_CTYPE"},
                               {},
                               StandardInput::Terminal}));
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 0) << session.errorOutput();
    EXPECT_EQ(session.errorOutput(), "");

    EXPECT_TRUE(screenMatchesModel(session, model, lastLine));
    if (!clears(scenario.script)) {
        EXPECT_EQ(lastLineOf(session), lastLine) << "line N was written";
    }
    const bool rings = scenario.script == cursorMoveScript;
    EXPECT_EQ(strayControlBytes(session.output(), rings), "");
    EXPECT_EQ(session.output().find('\a') != std::string::npos, rings);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ConsoleScreenTest, ::testing::ValuesIn(screenScenarios),
                         [](const ::testing::TestParamInfo<ScreenScenario>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace tarnwick::testing
