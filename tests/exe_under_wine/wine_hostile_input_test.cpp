// tarnwick.exe under wine given every byte 0x01-0xFF inside the path word and inside the menu
// word: each run ends in time with nothing on standard error, in a jump, a numbered failure
// report, the "Error: " line or (a carriage return ends the command text) the usage screen, and
// leaves the record as it was unless it jumped. For ASCII bytes the redirected bytes, status and
// record equal those of this build's own tarnwick.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/binary_under_test.hpp"
#include "support/temp_dir.hpp"
#include "wine_run.hpp"

extern char** environ;

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

// A run under wine that takes longer than this has hung (a debugger or an error box waiting).
constexpr auto runLimit = std::chrono::seconds(30);
// Runs at the same time: enough to hide wine's start-up, few enough for a 2-core machine.
constexpr std::size_t runsAtOnce = 8;

// Bytes that wine's command line cannot carry as they are: wine rebuilds the command line from
// its arguments and puts a word that holds a blank or a tab in quotes, and writes a quote in a
// word as \". The program then sees other bytes than the Linux build's arguments give.
bool wineRewritesByte(std::uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '"';
}

// The UTF-8 form of a code page 437 byte from 0x80 up, the character that wine turns back into
// that byte: wine takes its arguments as UTF-8 here and the program converts them to code page
// 437. Bytes below 0x80 are the same in both.
const char* const highGlyphs[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0",
};

std::string asWineArgument(const std::string& bytes) {
    std::string argument;
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        argument += byte < 0x80 ? std::string(1, c) : std::string(highGlyphs[byte - 0x80]);
    }
    return argument;
}

// A record with a pattern in every byte and code 4 (Main Menu) at bytes 28-29.
std::string patternedRecord() {
    std::string bytes(recordSize, '\0');
    for (std::size_t i = 0; i < recordSize; ++i) {
        bytes[i] = static_cast<char>((i * 13 + 5) & 0xFF);
    }
    bytes[menuCodeOffset] = 4;
    bytes[menuCodeOffset + 1] = 0;
    return bytes;
}

enum class Word { Path, Menu };

struct HostileCase {
    Word word;
    std::uint8_t byte;

    std::string name() const {
        std::ostringstream text;
        text << (word == Word::Path ? "path" : "menu") << std::hex << static_cast<int>(byte);
        return text.str();
    }
    /// The two words in the program's own bytes: the byte at the end of the path or in the menu.
    std::vector<std::string> words() const {
        const std::string inserted(1, static_cast<char>(byte));
        if (word == Word::Path) {
            return {"NODE1" + inserted, "FILES"};
        }
        return {"NODE1", "FI" + inserted + "LES"};
    }
};

struct FinishedRun {
    pid_t pid = -1;
    int exitStatus = -1; // -1 when it did not exit normally or outlived the limit
    bool hung = false;
    std::string output;
    std::string errors;
};

// Starts command in directory, standard input /dev/null, output and errors to files there.
pid_t startRun(const std::vector<std::string>& command, const fs::path& directory) {
    std::vector<std::string> words = command;
    const std::vector<char*> argv = pointersTo(words);
    const std::string output = (directory / "out").string();
    const std::string errors = (directory / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs every command (each in its own directory), a few at a time, each within runLimit.
std::vector<FinishedRun> runAll(const std::vector<std::vector<std::string>>& commands,
                                const std::vector<fs::path>& directories) {
    std::vector<FinishedRun> runs(commands.size());
    std::vector<std::chrono::steady_clock::time_point> started(commands.size());
    std::size_t next = 0;
    std::size_t running = 0;
    while (next < commands.size() || running > 0) {
        while (next < commands.size() && running < runsAtOnce) {
            runs[next].pid = startRun(commands[next], directories[next]);
            started[next] = std::chrono::steady_clock::now();
            running += runs[next].pid > 0 ? 1 : 0;
            ++next;
        }
        bool ended = false;
        for (std::size_t i = 0; i < next; ++i) {
            FinishedRun& run = runs[i];
            if (run.pid <= 0) {
                continue;
            }
            int status = 0;
            const pid_t waited = ::waitpid(run.pid, &status, WNOHANG);
            if (waited == 0 && std::chrono::steady_clock::now() - started[i] > runLimit) {
                ::kill(run.pid, SIGKILL);
                ::waitpid(run.pid, &status, 0);
                run.hung = true;
            } else if (waited == 0) {
                continue;
            }
            run.exitStatus = !run.hung && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.pid = 0;
            run.output = readFileBytes(directories[i] / "out");
            run.errors = readFileBytes(directories[i] / "err");
            --running;
            ended = true;
        }
        if (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return runs;
}

const std::string banner = "Tarnwick Version 1.0 by Brisleth\r\nBrisleth's Tarnwick\r\n"
                           "Moves a node's user to another menu by rewriting NWORK\\DOORS.TMP.\r\n";

const std::string usageScreen = "\r\n" + banner +
                                "\r\nUsage: TARNWICK path  menu\r\n\r\n"
                                "Where path is the path to your node's main directory.\r\n"
                                "And menu is the menu to wish to jump to.\r\n";

// What the run ended in, judged from its bytes, status and the record it left; empty when
// the run is one of the allowed endings.
std::string wrongEnding(const FinishedRun& run, const std::string& before,
                        const std::optional<std::string>& after) {
    static const std::regex report("\r\n[A-Z][A-Za-z/ -]* in module TARNWICK at address "
                                   "[0-9A-F]{4}:[0-9A-F]{4}\r\n");
    // The unknown word is shown as it was typed, a line feed in it as a line end.
    static const std::regex errorLine("Error: [\\s\\S]*\r\n");
    if (run.hung) {
        return "did not end within the limit";
    }
    if (!run.errors.empty()) {
        return "wrote to standard error: " + run.errors;
    }
    // A carriage return ends the command text, as on DOS, so a word can be missing.
    if (run.exitStatus == 0 && run.output == usageScreen) {
        return after == before ? "" : "the usage screen changed the record";
    }
    if (run.output.rfind(banner, 0) != 0) {
        return "no banner: " + run.output;
    }
    const std::string rest = run.output.substr(banner.size());
    std::string jumped = before;
    jumped[menuCodeOffset] = filesMenuCode;
    jumped[menuCodeOffset + 1] = 0;
    if (run.exitStatus == 255 && std::regex_match(rest, report) &&
        rest.find("Unprintable error") == std::string::npos) {
        return after == before ? "" : "a failure changed the record";
    }
    if (run.exitStatus == 0 && std::regex_match(rest, errorLine)) {
        return after == before ? "" : "an unknown word changed the record";
    }
    if (run.exitStatus == 0 && rest == "Jumping from Main Menu to Files Menu.\r\n") {
        return after == jumped ? "" : "the jump wrote other bytes than the menu code";
    }
    return "status " + std::to_string(run.exitStatus) + ", output: " + rest;
}

class WineHostileInputTest : public TempDirTest {};

TEST_F(WineHostileInputTest, EveryByteInEitherWordEndsInAJumpAReportOrTheErrorLine) {
    std::vector<HostileCase> cases;
    for (const Word word : {Word::Path, Word::Menu}) {
        for (int byte = 0x01; byte <= 0xFF; ++byte) {
            cases.push_back({word, static_cast<std::uint8_t>(byte)});
        }
    }
    const std::string record = patternedRecord();
    std::vector<std::vector<std::string>> commands;
    std::vector<fs::path> directories;
    // Linux and Windows trees of names of one length, so that both resolved paths are equally
    // long; the Linux build runs only where both see the same bytes.
    for (const HostileCase& hostile : cases) {
        for (const char* side : {"W", "L"}) {
            const bool windows = side[0] == 'W';
            if (!windows && (hostile.byte >= 0x80 || wineRewritesByte(hostile.byte))) {
                continue;
            }
            const fs::path root = makeDir(side + hostile.name());
            writeFile(root / "NODE1" / "NWORK" / "DOORS.TMP", record);
            std::vector<std::string> words = hostile.words();
            if (windows) {
                for (std::string& word : words) {
                    word = asWineArgument(word);
                }
            }
            std::vector<std::string> command =
                windows ? tarnwickCommand(words) : std::vector<std::string>{LINUX_TARNWICK};
            if (!windows) {
                command.insert(command.end(), words.begin(), words.end());
            }
            commands.push_back(command);
            directories.push_back(root);
        }
    }

    const std::vector<FinishedRun> runs = runAll(commands, directories);

    std::size_t at = 0;
    for (const HostileCase& hostile : cases) {
        SCOPED_TRACE(hostile.name());
        const FinishedRun& windowsRun = runs[at];
        const fs::path& windowsRoot = directories[at++];
        EXPECT_EQ("", wrongEnding(windowsRun, record, doorsFile(windowsRoot)));
        if (hostile.byte >= 0x80 || wineRewritesByte(hostile.byte)) {
            continue;
        }
        const FinishedRun& linuxRun = runs[at];
        const fs::path& linuxRoot = directories[at++];
        EXPECT_EQ(linuxRun.exitStatus, windowsRun.exitStatus);
        EXPECT_EQ(withoutLocation(linuxRun.output), withoutLocation(windowsRun.output));
        EXPECT_EQ(doorsFile(linuxRoot), doorsFile(windowsRoot));
    }
}

} // namespace
} // namespace tarnwick::testing
