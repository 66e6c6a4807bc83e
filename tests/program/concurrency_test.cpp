// Many jumps at the same moment, and another program's lock on the record.
#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/lock_holder.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

constexpr int jumps = 200;
const char* const menuWords[] = {"doors", "logon", "main", "files", "message", "sysop"};
const std::uint8_t menuCodes[] = {0, 3, 4, 5, 6, 7};

std::string patternedRecord(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>((i * 31 + 11) & 0xFF);
    }
    return bytes;
}

using ConcurrencyTest = TempDirTest;

TEST_F(ConcurrencyTest, JumpsOnManyNodesAtOnceEachGetTheirOwnCode) {
    const std::string before = patternedRecord(1000);
    for (int node = 0; node < jumps; ++node) {
        writeFile("node" + std::to_string(node) + "/NWORK/DOORS.TMP", before);
    }
    std::vector<int> pids;
    for (int node = 0; node < jumps; ++node) {
        pids.push_back(startTarnwick({"node" + std::to_string(node), menuWords[node % 6]}, dir()));
    }
    for (const int pid : pids) {
        EXPECT_EQ(waitForTarnwick(pid).exitStatus, 0);
    }
    for (int node = 0; node < jumps; ++node) {
        std::string expected = before;
        expected[28] = static_cast<char>(menuCodes[node % 6]);
        expected[29] = 0;
        EXPECT_EQ(readFileBytes(dir() / ("node" + std::to_string(node)) / "NWORK" / "DOORS.TMP"),
                  expected)
            << "node " << node;
    }
}

TEST_F(ConcurrencyTest, JumpsOnOneNodeAtOnceNeverDisturbTheRestOfTheFile) {
    const std::string before = patternedRecord(1000);
    const auto path = writeFile("node1/NWORK/DOORS.TMP", before);
    std::vector<int> pids;
    for (int i = 0; i < jumps; ++i) {
        pids.push_back(startTarnwick({"node1", menuWords[i % 6]}, dir()));
    }
    for (const int pid : pids) {
        EXPECT_EQ(waitForTarnwick(pid).exitStatus, 0);
    }
    const std::string after = readFileBytes(path);
    ASSERT_EQ(after.size(), 1000U);
    EXPECT_EQ(after.substr(0, 28), before.substr(0, 28));
    EXPECT_EQ(after.substr(30), before.substr(30));
    EXPECT_EQ(after[29], 0);
    const std::set<std::uint8_t> written(std::begin(menuCodes), std::end(menuCodes));
    EXPECT_EQ(written.count(static_cast<std::uint8_t>(after[28])), 1U);
}

TEST_F(ConcurrencyTest, AnotherProgramsLockOnTheRecordIsPermissionDenied) {
    const std::string before = patternedRecord(300);
    const auto path = writeFile("node1/NWORK/DOORS.TMP", before);
    struct LockCase {
        const char* name;
        short type;
        const char* address;
    };
    const LockCase cases[] = {
        {"write lock stops the read", F_WRLCK, "1000:0120"},
        {"read lock stops the write", F_RDLCK, "1000:0220"},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LockHolder holder(path, c.type);
        ASSERT_TRUE(holder.locked);
        const RunResult result = runTarnwick({"node1", "main"}, dir());
        EXPECT_EQ(result.exitStatus, 255);
        const std::string report =
            std::string("\r\nPermission denied in module TARNWICK at address ") + c.address + "\r\n";
        ASSERT_GE(result.output.size(), report.size());
        EXPECT_EQ(result.output.substr(result.output.size() - report.size()), report);
        EXPECT_EQ(readFileBytes(path), before);
    }
}

} // namespace
} // namespace tarnwick::testing
