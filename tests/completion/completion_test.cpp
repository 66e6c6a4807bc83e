// The bash completion of tarnwick's two words, run by bash with nothing but bash loaded: the
// completion function called as bash calls it, and bash's own line editor on a terminal.
#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/driver.hpp"
#include "support/process.hpp"
#include "support/pty_harness.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

constexpr const char* completionFile = TARNWICK_COMPLETION_FILE;

// Sources the completion ($1), finds the function that bash calls for tarnwick, sets the
// completion variables for the words typed so far ($2 ...) with the last one being completed,
// calls the function as bash does and prints what it offers, one per line.
constexpr const char* completeScript = R"(set -u
source "$1" || exit 3
registration=$(complete -p tarnwick) || exit 4
function=${registration##* -F }
function=${function%% *}
shift
COMP_WORDS=(tarnwick "$@")
COMP_CWORD=$#
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
"$function" tarnwick "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
for offer in "${COMPREPLY[@]}"; do
    printf '%s\n' "$offer"
done
)";

class CompletionTest : public TempDirTest {
protected:
    // Directories named to trip word splitting ("my dir") and file-name expansion ("n*", which
    // also matches the files), one named like a menu word, and files that must not be offered.
    void SetUp() override {
        TempDirTest::SetUp();
        for (const char* name : {"node1/NWORK", "node2", "my dir", "n*", "MAIN"}) {
            makeDir(name);
        }
        writeFile("notes", "");
        writeFile("node3.txt", "");
    }

    /// What the completion offers for the last of these words, sorted; fails the test when bash
    /// does not end with status 0.
    std::vector<std::string> offered(const std::vector<std::string>& typed) {
        std::vector<std::string> command = {"/bin/bash",    "--norc", "--noprofile", "-c",
                                            completeScript, "bash",   completionFile};
        command.insert(command.end(), typed.begin(), typed.end());
        const RunResult result = runRedirected({command, dir(), OutputTo::Pipe});
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        std::vector<std::string> offers;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            offers.push_back(line);
        }
        std::sort(offers.begin(), offers.end());
        return offers;
    }
};

TEST_F(CompletionTest, OffersDirectoriesThenMenuWordsInCapitalsThenNothing) {
    struct CompletionCase {
        std::vector<std::string> typed;
        std::vector<std::string> offered;
    };
    const CompletionCase cases[] = {
        {{""}, {"MAIN", "my dir", "n*", "node1", "node2"}},
        {{"no"}, {"node1", "node2"}},
        {{"n*"}, {"n*"}},
        {{"my"}, {"my dir"}},
        {{"node1/"}, {"node1/NWORK"}},
        {{"notes"}, {}},
        {{"node1", "fi"}, {"FILES"}},
        {{"node1", "Fi"}, {"FILES"}},
        {{"node1", "FI"}, {"FILES"}},
        {{"node1", "files"}, {"FILES"}},
        {{"node1", "m"}, {"MAIN", "MESSAGE"}},
        {{"node1", "mEs"}, {"MESSAGE"}},
        {{"node1", "sy"}, {"SYSOP"}},
        {{"node1", "no"}, {}},
        {{"node1", "FILES", ""}, {}},
        {{"node1", "FILES", "m"}, {}},
        {{"node1", "FILES", "no"}, {}},
    };
    for (const CompletionCase& c : cases) {
        std::string line = "tarnwick";
        for (const std::string& word : c.typed) {
            line += " " + word;
        }
        SCOPED_TRACE(line);
        EXPECT_EQ(offered(c.typed), c.offered);
    }
}

TEST_F(CompletionTest, OffersExactlyTheMenuWordsTheProgramAccepts) {
    const std::vector<std::string_view> keywords = app::menuKeywords();
    std::vector<std::string> expected(keywords.begin(), keywords.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered({"node1", ""}), expected);
}

// Bash on a terminal, with no start-up file: what a line shows after Tab (and an @ typed after it,
// which shows where the cursor is and that the Tab was taken). Before the first prompt the shell
// sends its standard error, where the line editor draws, to the terminal as in a login, sets a
// plain prompt and sources the completion.
TEST_F(CompletionTest, BashCompletesTheLineAsForAnyFileName) {
    struct LineCase {
        const char* typed;
        const char* shown;
    };
    const LineCase cases[] = {
        {"tarnwick no\t@", "tarnwick node@"},
        {"tarnwick my\\ d\t@", "tarnwick my\\ dir/@"},
        {"tarnwick n\\*\t@", "tarnwick n\\*/@"},
        {"tarnwick node1/\t@", "tarnwick node1/NWORK/@"},
        {"tarnwick node1 fi\t@", "tarnwick node1 FILES @"},
        {"tarnwick node1 Mai\t@", "tarnwick node1 MAIN @"},
        {"tarnwick node1 m\t@", "tarnwick node1 M@"},
        {"tarnwick node1 my\t@", "tarnwick node1 my@"},
        {"tarnwick node1 FILES my\t@", "tarnwick node1 FILES my@"},
    };
    const std::string firstPromptCommand =
        "exec 2>&1; PS1='$ '; PROMPT_COMMAND=; source '" + std::string(completionFile) + "'";
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.typed);
        PtySession session(25, 80);
        ASSERT_TRUE(session.start({{"/bin/bash", "--norc", "--noprofile", "-i"},
                                   {"TERM=xterm", "INPUTRC=/dev/null", "HISTFILE=/dev/null",
                                    "PROMPT_COMMAND=" + firstPromptCommand},
                                   dir()}));
        ASSERT_TRUE(session.waitForOutput("$ ")) << session.output();
        session.typeKeys(c.typed);
        ASSERT_TRUE(session.waitForOutput("@")) << session.output();
        EXPECT_EQ(session.lineText(session.cursor().line), std::string("$ ") + c.shown);
    }
}

} // namespace
} // namespace tarnwick::testing
