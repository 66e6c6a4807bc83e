// The completion of tarnwick's two words for bash, zsh and fish, each run by its shell with
// nothing else loaded: what the completion offers for the words typed (bash's function called as
// bash calls it, fish's `complete -C`), and each shell's own line editor on a terminal.
#include <algorithm>
#include <filesystem>
#include <ostream>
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

namespace fs = std::filesystem;

enum class Shell { Bash, Zsh, Fish };

struct ShellCompletion {
    Shell shell;
    const char* name;
    const char* completionFile;
};

// A case names its shell.
void PrintTo(const ShellCompletion& completion, std::ostream* out) {
    *out << completion.name;
}

const ShellCompletion shells[] = {
    {Shell::Bash, "bash", TARNWICK_BASH_COMPLETION_FILE},
    {Shell::Zsh, "zsh", TARNWICK_ZSH_COMPLETION_FILE},
    {Shell::Fish, "fish", TARNWICK_FISH_COMPLETION_FILE},
};

// Sources the completion ($1), finds the function that bash calls for tarnwick, sets the
// completion variables for the words typed so far ($2 ...) with the last one being completed,
// calls the function as bash does and prints what it offers, one per line.
constexpr const char* bashCompleteScript = R"(set -u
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

// Sources the completion ($argv[1]) and prints what fish offers for the command line
// ($argv[2]), one offer a line, each followed by a tab and its description if it has one.
constexpr const char* fishCompleteScript = R"(source $argv[1]; or exit 3
complete --do-complete $argv[2]
)";

// The words as typed on fish's command line: a blank or a wildcard escaped.
std::string fishLine(const std::vector<std::string>& typed) {
    std::string line = "tarnwick";
    for (const std::string& word : typed) {
        line += ' ';
        for (const char c : word) {
            if (c == ' ' || c == '*') {
                line += '\\';
            }
            line += c;
        }
    }
    return line;
}

// An offer as the table names it: fish's description and a directory's slash dropped.
std::string plainOffer(std::string offer) {
    offer = offer.substr(0, offer.find('\t'));
    if (offer.size() > 1 && offer.back() == '/') {
        offer.pop_back();
    }
    return offer;
}

bool installed(const char* program) {
    return programPath(program).find('/') != std::string::npos;
}

class CompletionTest : public TempDirTest, public ::testing::WithParamInterface<ShellCompletion> {
protected:
    // Directories named to trip word splitting ("my dir") and file-name expansion ("n*", which
    // also matches the files), one named like a menu word, and files that must not be offered.
    void SetUp() override {
        TempDirTest::SetUp();
        if (!installed(GetParam().name)) {
            GTEST_SKIP() << "no " << GetParam().name
                         << " here (scripts/install-deps.sh installs it)";
        }
        for (const char* name : {"node1/NWORK", "node2", "my dir", "n*", "MAIN"}) {
            makeDir(name);
        }
        writeFile("notes", "");
        writeFile("node3.txt", "");
    }

    /// What the completion offers for the last of these words, sorted; fails the test when the
    /// shell does not end with status 0.
    std::vector<std::string> offered(const std::vector<std::string>& typed) {
        std::vector<std::string> command;
        if (GetParam().shell == Shell::Bash) {
            command = {"/bin/bash",
                       "--norc",
                       "--noprofile",
                       "-c",
                       bashCompleteScript,
                       "bash",
                       GetParam().completionFile};
            command.insert(command.end(), typed.begin(), typed.end());
        } else {
            command = {programPath("fish"),       "--no-config",  "-c", fishCompleteScript,
                       GetParam().completionFile, fishLine(typed)};
        }
        const RunResult result = runRedirected({command, dir(), OutputTo::Pipe});
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        std::vector<std::string> offers;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            offers.push_back(plainOffer(line));
        }
        std::sort(offers.begin(), offers.end());
        return offers;
    }

    /// The shell on a terminal, with none of its start-up files, a prompt of "$ " and the
    /// completion loaded; its configuration lives in hidden directories of dir().
    PtyProgram interactiveShell() {
        const std::string completion = GetParam().completionFile;
        switch (GetParam().shell) {
        case Shell::Bash:
            // Before the first prompt the shell sends its standard error, where the line editor
            // draws, to the terminal as in a login, sets a plain prompt and sources the
            // completion.
            return {{"/bin/bash", "--norc", "--noprofile", "-i"},
                    {"TERM=xterm", "INPUTRC=/dev/null", "HISTFILE=/dev/null",
                     "PROMPT_COMMAND=exec 2>&1; PS1='$ '; PROMPT_COMMAND=; source '" + completion +
                         "'"},
                    dir()};
        case Shell::Zsh:
            // zsh finds _tarnwick in its function path once compinit has started completion.
            fs::create_directories(dir() / ".zsh/functions");
            fs::copy_file(completion, dir() / ".zsh/functions/_tarnwick",
                          fs::copy_options::overwrite_existing);
            writeFile(".zsh/.zshrc", "PS1='$ '\nPROMPT_EOL_MARK=''\nfpath=(" +
                                         (dir() / ".zsh/functions").string() +
                                         " $fpath)\nautoload -Uz compinit\ncompinit -u -D\n");
            return {{programPath("zsh"), "-d", "-i"},
                    {"TERM=xterm", "HISTFILE=/dev/null", "ZDOTDIR=" + (dir() / ".zsh").string()},
                    dir()};
        case Shell::Fish:
            return {{programPath("fish"), "--no-config", "-i", "-C",
                     "function fish_prompt; echo -n '$ '; end; set -g fish_autosuggestion_enabled "
                     "0; source '" +
                         completion + "'"},
                    {"TERM=xterm", "XDG_CONFIG_HOME=" + (dir() / ".fish").string(),
                     "XDG_DATA_HOME=" + (dir() / ".fish").string()},
                    dir()};
        }
        return {};
    }
};

// The shells whose completion can be asked outside the line editor: bash and fish (zsh
// completes only in its line editor, below).
class OfferedCompletionTest : public CompletionTest {};

TEST_P(OfferedCompletionTest, OffersDirectoriesThenMenuWordsInCapitalsThenNothing) {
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
        SCOPED_TRACE(fishLine(c.typed));
        EXPECT_EQ(offered(c.typed), c.offered);
    }
}

// The words offered for the second word: by the completion itself, or (zsh) as the line editor
// lists them under the line after a Tab on an empty word.
TEST_P(CompletionTest, OffersExactlyTheMenuWordsTheProgramAccepts) {
    const std::vector<std::string_view> keywords = app::menuKeywords();
    std::vector<std::string> expected(keywords.begin(), keywords.end());
    std::sort(expected.begin(), expected.end());
    if (GetParam().shell != Shell::Zsh) {
        EXPECT_EQ(offered({"node1", ""}), expected);
        return;
    }
    PtySession session(25, 80);
    ASSERT_TRUE(session.start(interactiveShell()));
    ASSERT_TRUE(session.waitForOutput("$ ")) << session.output();
    session.typeKeys("tarnwick node1 \t");
    ASSERT_TRUE(session.waitForOutput("SYSOP")) << session.output();
    session.readFor(PtySession::Milliseconds(200));
    std::vector<std::string> listed;
    for (int line = session.cursor().line + 1; line <= session.lines(); ++line) {
        std::istringstream words(session.lineText(line));
        for (std::string word; words >> word;) {
            listed.push_back(word);
        }
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

// The shell on a terminal: what a line shows after Tab (and an @ typed after it, which shows
// where the cursor is and that the Tab was taken). Where fish's line editor shows another line
// than bash's and zsh's, the case says so: fish leaves a prefix that two words share as typed
// (its list shows them), and takes a directory named with a wildcard for a finished word.
TEST_P(CompletionTest, LineEditorCompletesTheLineAsForAnyFileName) {
    struct LineCase {
        const char* typed;
        const char* shown;
        const char* shownByFish;
    };
    const LineCase cases[] = {
        {"tarnwick no\t@", "tarnwick node@", nullptr},
        {"tarnwick my\\ d\t@", "tarnwick my\\ dir/@", nullptr},
        {"tarnwick n\\*\t@", "tarnwick n\\*/@", "tarnwick n\\* @"},
        {"tarnwick node1/\t@", "tarnwick node1/NWORK/@", nullptr},
        {"tarnwick node1 fi\t@", "tarnwick node1 FILES @", nullptr},
        {"tarnwick node1 Mai\t@", "tarnwick node1 MAIN @", nullptr},
        {"tarnwick node1 m\t@", "tarnwick node1 M@", "tarnwick node1 m@"},
        {"tarnwick node1 my\t@", "tarnwick node1 my@", nullptr},
        {"tarnwick node1 FILES my\t@", "tarnwick node1 FILES my@", nullptr},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const bool fishShowsOther = GetParam().shell == Shell::Fish && c.shownByFish != nullptr;
        const std::string shown = fishShowsOther ? c.shownByFish : c.shown;
        PtySession session(25, 80);
        ASSERT_TRUE(session.start(interactiveShell()));
        ASSERT_TRUE(session.waitForOutput("$ ")) << session.output();
        session.typeKeys(c.typed);
        ASSERT_TRUE(session.waitForOutput("@")) << session.output();
        session.readFor(PtySession::Milliseconds(100));
        EXPECT_EQ(session.lineText(session.cursor().line), "$ " + shown);
    }
}

std::string shellName(const ::testing::TestParamInfo<ShellCompletion>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Shells, CompletionTest, ::testing::ValuesIn(shells), shellName);
INSTANTIATE_TEST_SUITE_P(Shells, OfferedCompletionTest, ::testing::Values(shells[0], shells[2]),
                         shellName);

} // namespace
} // namespace tarnwick::testing
