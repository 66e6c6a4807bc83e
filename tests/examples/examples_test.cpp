// The host examples shipped with the program (packaging/examples/), run as written against
// sample nodes: the cron.d line's command, the event script and the systemd unit's command, with
// the binary under test for /usr/bin/tarnwick, a sample tree for /srv/bbs and a logger that
// notes what it is given; the unit and its timer checked by systemd-analyze.
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/binary_under_test.hpp"
#include "support/door_record.hpp"
#include "support/expected_output.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

const fs::path examplesDir = TARNWICK_EXAMPLES_DIR;

// Where the examples name the program and the nodes.
constexpr std::string_view installedBinary = "/usr/bin/tarnwick";
constexpr std::string_view nodesDir = "/srv/bbs";

std::string singleQuoted(const std::string& word) {
    return "'" + word + "'";
}

// The words of a line split at blanks.
std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// The value of the first "KEY=" line of a unit file.
std::string unitValue(const std::string& unit, std::string_view key) {
    std::istringstream lines(unit);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(std::string(key) + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

// The cron.d line's fields: the five of the schedule, the user, then the command (the rest).
struct CronLine {
    std::string schedule;
    std::string user;
    std::string command;
};

CronLine cronLine(const std::string& text) {
    std::istringstream fields(text.substr(0, text.find('\n')));
    std::vector<std::string> schedule(5);
    CronLine line;
    fields >> schedule[0] >> schedule[1] >> schedule[2] >> schedule[3] >> schedule[4] >> line.user;
    std::getline(fields >> std::ws, line.command);
    line.schedule = schedule[0];
    for (std::size_t i = 1; i < schedule.size(); ++i) {
        line.schedule += " " + schedule[i];
    }
    return line;
}

enum class Example { CronLine, EventScript, Unit };

class ExamplesTest : public TempDirTest {
protected:
    // bin/tarnwick starts the binary under test (through its launcher, if any); bin/logger
    // appends its arguments to a file, one call a line.
    void SetUp() override {
        TempDirTest::SetUp();
        std::string starter = "#!/bin/sh\nexec";
        for (const std::string& word : tarnwickCommand({})) {
            starter += " " + singleQuoted(word);
        }
        writeExecutable("bin/tarnwick", starter + " \"$@\"\n");
        writeExecutable("bin/logger",
                        "#!/bin/sh\nprintf '%s\\n' \"$*\" >>" + singleQuoted(loggedPath()) + "\n");
    }

    fs::path loggedPath() const { return dir() / "logged"; }

    void writeExecutable(const fs::path& relative, const std::string& text) {
        fs::permissions(writeFile(relative, text), fs::perms(0755));
    }

    /// An example's text with this test's program and nodes in place of the installed ones.
    std::string localized(const std::string& text) const {
        return replaceAll(replaceAll(text, installedBinary, (dir() / "bin/tarnwick").string()),
                          nodesDir, (dir() / "bbs").string());
    }

    /// Runs an example as its host runs it: the cron line's command by /bin/sh, the event script
    /// as a file, the unit's command split at blanks with no shell.
    RunResult runExample(Example example) {
        std::vector<std::string> command;
        switch (example) {
        case Example::CronLine:
            command = {"/bin/sh", "-c",
                       localized(cronLine(readFileBytes(examplesDir / "tarnwick.cron")).command)};
            break;
        case Example::EventScript:
            writeExecutable("event.sh",
                            localized(readFileBytes(examplesDir / "main-menu-all-nodes.sh")));
            command = {(dir() / "event.sh").string()};
            break;
        case Example::Unit:
            command = wordsOf(localized(
                unitValue(readFileBytes(examplesDir / "tarnwick-node1.service"), "ExecStart")));
            break;
        }
        // cron's own PATH, after the test's logger.
        return runRedirected({command,
                              dir(),
                              OutputTo::DevNull,
                              InputFrom::DevNull,
                              {"PATH=" + (dir() / "bin").string() + ":/usr/bin:/bin"}});
    }
};

TEST_F(ExamplesTest, CronLineRunsAtFourAsTheUserBbs) {
    const CronLine line = cronLine(readFileBytes(examplesDir / "tarnwick.cron"));
    EXPECT_EQ(line.schedule, "0 4 * * *");
    EXPECT_EQ(line.user, "bbs");
}

// Nodes 1 and 2 hold another menu than the main one; node 3 has no NWORK, unless the case
// breaks node 1 instead. Each example sends the callers of the nodes it names to the main menu
// and logs a node where the jump failed with the failure's status.
TEST_F(ExamplesTest, EachExampleJumpsItsNodesAndLogsAFailedJump) {
    struct ExampleCase {
        const char* name;
        Example example;
        const char* brokenNode;
        std::vector<const char*> jumped;
        std::vector<const char*> untouched;
        const char* logged;
        int exitStatus;
    };
    const ExampleCase cases[] = {
        {"cron line",
         Example::CronLine,
         "node3",
         {"node1", "node2"},
         {},
         "-t tarnwick no jump on BBS/node3 (status 255)\n",
         0},
        {"event script",
         Example::EventScript,
         "node3",
         {"node1", "node2"},
         {},
         "-t tarnwick no jump on BBS/node3 (status 255)\n",
         0},
        {"unit", Example::Unit, "node3", {"node1"}, {"node2"}, "", 0},
        {"unit on a node without NWORK", Example::Unit, "node1", {}, {"node2"}, "", 255},
    };
    for (const ExampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir() / "bbs");
        fs::remove(loggedPath());
        const std::string record = patternedRecord({.menuCode = filesMenuCode});
        for (const char* node : {"node1", "node2", "node3"}) {
            makeDir(fs::path("bbs") / node);
            if (std::string_view(node) != c.brokenNode) {
                writeFile(fs::path("bbs") / node / "NWORK/DOORS.TMP", record);
            }
        }

        const RunResult result = runExample(c.example);

        EXPECT_EQ(result.exitStatus, c.exitStatus);
        for (const char* node : c.jumped) {
            EXPECT_EQ(readFileBytes(dir() / "bbs" / node / "NWORK/DOORS.TMP"),
                      withMenuCode(record, mainMenuCode))
                << node;
        }
        for (const char* node : c.untouched) {
            EXPECT_EQ(readFileBytes(dir() / "bbs" / node / "NWORK/DOORS.TMP"), record) << node;
        }
        EXPECT_EQ(readFileBytes(loggedPath()),
                  replaceAll(c.logged, "BBS", (dir() / "bbs").string()));
    }
}

// systemd-analyze checks the unit and the timer as systemd would load them, the unit's command
// the binary under test (it must be an executable file).
TEST_F(ExamplesTest, SystemdAcceptsTheUnitAndTheTimer) {
    const std::string analyze = programPath("systemd-analyze");
    if (analyze.find('/') == std::string::npos) {
        GTEST_SKIP() << "no systemd-analyze here (Debian's systemd package)";
    }
    writeFile("probe.service", "[Service]\nType=oneshot\nExecStart=/bin/true\n");
    const RunResult probe =
        runRedirected({{analyze, "verify", "--man=no", "probe.service"}, dir(), OutputTo::Pipe});
    if (probe.exitStatus != 0) {
        GTEST_SKIP() << "systemd-analyze verify cannot run here: " << probe.output;
    }
    for (const char* unit : {"tarnwick-node1.service", "tarnwick-node1.timer"}) {
        writeFile(fs::path("units") / unit, localized(readFileBytes(examplesDir / unit)));
    }
    const RunResult verified =
        runRedirected({{analyze, "verify", "--man=no", "units/tarnwick-node1.service",
                        "units/tarnwick-node1.timer"},
                       dir(),
                       OutputTo::Pipe,
                       InputFrom::DevNull,
                       {},
                       {},
                       true});
    EXPECT_EQ(verified.exitStatus, 0) << verified.output << verified.errors;
    EXPECT_EQ(verified.errors, "");
}

} // namespace
} // namespace tarnwick::testing
