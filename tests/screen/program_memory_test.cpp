// The real program out of memory: under an address-space limit an allocation fails, from the
// screen's grid or from the command line, and the run ends in the failure report, never an abort.
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/binary_under_test.hpp"
#include "support/door_record.hpp"
#include "support/expected_output.hpp"
#include "support/pty_harness.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

// Enough for the statically linked program and its arguments, far too little for what the cases
// make it allocate.
constexpr std::size_t addressSpaceLimit = std::size_t{4} << 20;

class ProgramMemoryTest : public TempDirTest {};

TEST_F(ProgramMemoryTest, FailedAllocationIsReportedAsOutOfMemory) {
#ifdef TARNWICK_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtime needs terabytes of address space: no limit fits";
#endif
    if (tarnwickRunsUnderEmulator()) {
        GTEST_SKIP() << emulatorSkipReason("reserves its 128 MiB translation buffer and the "
                                           "program's address space inside the same limit");
    }
    struct MemoryCase {
        const char* name;
        int reportedLines; ///< the size the program reads from its terminal; 0: libvterm's own
        int reportedColumns;
        int longWords; ///< words of 120,000 bytes after the two words of the jump
    };
    // The grid of 2048 x 2048 cells is the largest kept; 15 long words make a command tail of
    // 1.8 MB, copied several times while the words are split.
    const MemoryCase cases[] = {
        {"screen grid of 2048 x 2048 cells", 2048, 2048, 0},
        {"command line of 1.8 MB", 0, 0, 15},
    };
    const std::string before = patternedRecord();
    writeFile("node1/NWORK/DOORS.TMP", before);
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session(25, 80);
        if (c.reportedLines != 0) {
            session.reportSize(c.reportedLines, c.reportedColumns);
        }
        PtyProgram program{tarnwickCommand({"node1", "main"}),
                           {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"},
                           dir(),
                           StandardInput::DevNull,
                           addressSpaceLimit};
        for (int word = 0; word < c.longWords; ++word) {
            program.arguments.emplace_back(120000, 'w');
        }
        ASSERT_TRUE(session.start(program));
        ASSERT_TRUE(session.waitForExit());
        EXPECT_EQ(session.endingSignal(), 0);
        EXPECT_EQ(session.exitStatus(), 255) << session.errorOutput();
        EXPECT_EQ(session.errorOutput(), "");
        EXPECT_EQ(session.lineText(2), failureLine("Out of memory", "3000:0100"));
        EXPECT_EQ(readFileBytes(dir() / "node1/NWORK/DOORS.TMP"), before)
            << "the record was written";
    }
}

} // namespace
} // namespace tarnwick::testing
