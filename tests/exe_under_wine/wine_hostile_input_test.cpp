// tarnwick.exe under wine given every byte 0x01-0xFF inside the path word and inside the menu
// word: each run ends in time with nothing on standard error, in a jump, a numbered failure
// report, the "Error: " line or (a carriage return ends the command text) the usage screen, and
// leaves the record as it was unless it jumped. For ASCII bytes the redirected bytes, status and
// record equal those of this build's own tarnwick.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/binary_under_test.hpp"
#include "support/door_record.hpp"
#include "support/exe_under_wine.hpp"
#include "support/expected_output.hpp"
#include "support/process.hpp"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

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

// Runs every command (each in its own directory, its standard error collected), a few at a time;
// a run under wine that outlives runLimit has hung (a debugger or an error box waiting).
std::vector<RunResult> runAll(const std::vector<std::vector<std::string>>& commands,
                              const std::vector<fs::path>& directories) {
    std::vector<RunResult> results(commands.size());
    std::vector<std::optional<RunningProgram>> runs(commands.size());
    std::size_t next = 0;
    std::size_t running = 0;
    while (next < commands.size() || running > 0) {
        while (next < commands.size() && running < runsAtOnce) {
            RedirectedRun run{commands[next], directories[next]};
            run.collectErrors = true;
            runs[next].emplace(run);
            ++running;
            ++next;
        }
        bool ended = false;
        for (std::size_t i = 0; i < next; ++i) {
            if (runs[i] && runs[i]->finished()) {
                results[i] = runs[i]->wait();
                runs[i].reset();
                --running;
                ended = true;
            }
        }
        if (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return results;
}

// What the run ended in, judged from its bytes, status and the record it left; empty when
// the run is one of the allowed endings.
std::string wrongEnding(const RunResult& run, const std::string& before,
                        const std::optional<std::string>& after) {
    static const std::regex report("\r\n[A-Z][A-Za-z/ -]*" + std::string(failureJoint) +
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
    if (run.exitStatus == 0 && run.output == usageScreenBytes()) {
        return after == before ? "" : "the usage screen changed the record";
    }
    const std::string banner = bannerBytes();
    if (run.output.rfind(banner, 0) != 0) {
        return "no banner: " + run.output;
    }
    const std::string rest = run.output.substr(banner.size());
    const std::string jumped = withMenuCode(before, filesMenuCode);
    if (run.exitStatus == 255 && std::regex_match(rest, report) &&
        rest.find("Unprintable error") == std::string::npos) {
        return after == before ? "" : "a failure changed the record";
    }
    if (run.exitStatus == 0 && std::regex_match(rest, errorLine)) {
        return after == before ? "" : "an unknown word changed the record";
    }
    if (run.exitStatus == 0 && rest == crlf(jumpLine("Main Menu", "Files Menu"))) {
        return after == jumped ? "" : "the jump wrote other bytes than the menu code";
    }
    return "status " + std::to_string(run.exitStatus) + ", output: " + rest;
}

using WineHostileInputTest = ExeUnderWineTest;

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

    const std::vector<RunResult> runs = runAll(commands, directories);

    std::size_t at = 0;
    for (const HostileCase& hostile : cases) {
        SCOPED_TRACE(hostile.name());
        const RunResult& windowsRun = runs[at];
        const fs::path& windowsRoot = directories[at++];
        EXPECT_EQ("", wrongEnding(windowsRun, record, doorsFile(windowsRoot)));
        if (hostile.byte >= 0x80 || wineRewritesByte(hostile.byte)) {
            continue;
        }
        const RunResult& linuxRun = runs[at];
        const fs::path& linuxRoot = directories[at++];
        EXPECT_EQ(linuxRun.exitStatus, windowsRun.exitStatus);
        EXPECT_EQ(withoutLocation(linuxRun.output), withoutLocation(windowsRun.output));
        EXPECT_EQ(doorsFile(linuxRoot), doorsFile(windowsRoot));
    }
}

} // namespace
} // namespace tarnwick::testing
