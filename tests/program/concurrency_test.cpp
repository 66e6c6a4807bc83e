// Many jumps at the same moment, on many nodes and on one.
#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/binary_under_test.hpp"
#include "support/door_record.hpp"
#include "support/expected_output.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

constexpr int jumps = 200;
struct Menu {
    const char* word;
    std::uint16_t code;
    const char* toName;
    const char* fromName;
};
const Menu menus[] = {
    {"doors", 0, "Doors Menu", "Doors Menu"},      {"logon", 3, "Logon", "Logon"},
    {"main", 4, "Main Menu", "Main Menu"},         {"files", 5, "Files Menu", "Files Menu"},
    {"message", 6, "Message Menu", "Mesage Menu"}, {"sysop", 7, "Sysop Menu", "Sysop Menu"},
};

// A jump started at once, its output on /dev/null, for many at the same time.
RedirectedRun jumpOf(const std::string& node, const char* word) {
    return {tarnwickCommand({node, word}), std::filesystem::current_path(), OutputTo::DevNull};
}

using ConcurrencyTest = TempDirTest;

TEST_F(ConcurrencyTest, JumpsOnManyNodesAtOnceEachGetTheirOwnCode) {
    const std::string before = patternedRecord({.size = 1000});
    for (int node = 0; node < jumps; ++node) {
        writeFile("node" + std::to_string(node) + "/NWORK/DOORS.TMP", before);
    }
    std::vector<RunningProgram> runs;
    for (int node = 0; node < jumps; ++node) {
        runs.emplace_back(jumpOf("node" + std::to_string(node), menus[node % 6].word));
    }
    for (RunningProgram& run : runs) {
        EXPECT_EQ(run.wait().exitStatus, 0);
    }
    for (int node = 0; node < jumps; ++node) {
        EXPECT_EQ(readFileBytes(dir() / ("node" + std::to_string(node)) / "NWORK" / "DOORS.TMP"),
                  withMenuCode(before, menus[node % 6].code))
            << "node " << node;
    }
}

// Each jump's write reads what it overwrites and writes only the code's two bytes, so jumps on
// one node at once are all made, whatever the others wrote meanwhile, and the file ends with the
// code of one of them and every other byte as it was.
TEST_F(ConcurrencyTest, JumpsOnOneNodeAtOnceAreAllMadeAndDisturbNothingElse) {
    for (const int together : {2, 4, 12, 50, jumps}) {
        SCOPED_TRACE(together);
        const std::string before = patternedRecord({.size = 1000});
        const auto path = writeFile("node1/NWORK/DOORS.TMP", before);
        std::vector<RunningProgram> runs;
        for (int i = 0; i < together; ++i) {
            runs.emplace_back(RedirectedRun{tarnwickCommand({"node1", menus[i % 6].word}), dir()});
        }
        std::set<std::uint16_t> madeCodes;
        for (int i = 0; i < together; ++i) {
            const RunResult run = runs[i].wait();
            EXPECT_EQ(run.exitStatus, 0) << i << ": " << run.output;
            bool named = false;
            for (const Menu& from : menus) {
                named = named || run.output == jumpReportBytes(from.fromName, menus[i % 6].toName);
            }
            EXPECT_TRUE(named) << i << ": " << run.output;
            madeCodes.insert(menus[i % 6].code);
        }
        const std::string after = readFileBytes(path);
        ASSERT_EQ(after.size(), 1000U);
        const std::uint16_t code = menuCodeOf(after).value_or(0xFFFF);
        EXPECT_EQ(after, withMenuCode(before, code)) << "a byte besides the menu code changed";
        EXPECT_EQ(madeCodes.count(code), 1U) << "the code " << code << " of no jump";
    }
}

} // namespace
} // namespace tarnwick::testing
