// Faults and hostile input for the whole program: broken standard output, odd files where the
// record should be, arguments of every byte and of great length.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/binary_under_test.hpp"
#include "support/door_record.hpp"
#include "support/expected_output.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

// Tests pass node paths such as "node1" relative to dir(), the working directory handed to each
// run, so this absolute path names the same record the program opens.
class HostileTest : public TempDirTest {
protected:
    std::filesystem::path doorState() const { return dir() / "node1" / "NWORK" / "DOORS.TMP"; }
};

TEST_F(HostileTest, BrokenStandardOutputDoesNotChangeTheJump) {
    const std::string before = patternedRecord({.size = 1000});
    // This expected record differs from the original only through withMenuCode, so the byte
    // comparison below also catches a change anywhere else in the file.
    const std::string after = withMenuCode(before, 5);
    const OutputTo outputs[] = {OutputTo::File, OutputTo::Closed, OutputTo::DevFull,
                                OutputTo::BrokenPipe, OutputTo::DevNull};
    for (const OutputTo output : outputs) {
        SCOPED_TRACE(static_cast<int>(output));
        // The record is put back on every pass; otherwise a run that wrote nothing would still
        // match the result left by the pass before it.
        writeFile("node1/NWORK/DOORS.TMP", before);
        const RunResult result = runTarnwick({"node1", "files"}, dir(), output);
        EXPECT_EQ(result.exitStatus, 0);
        // Writing to a broken pipe raises SIGPIPE, which by default kills the process, so the run
        // must also be shown to have ended by itself.
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(readFileBytes(doorState()), after);
    }
}

// A pipe left non-blocking that fills up (a reader slower than the program) is waited for as a
// blocking one is: every byte arrives, none is dropped.
TEST_F(HostileTest, FullNonBlockingPipeLosesNoOutput) {
    makeDir("node1/NWORK");
    // At 100,000 bytes the word exceeds the 65,536 a 64 KiB pipe holds, so at least 34,464 bytes
    // must wait for the reader.
    const std::string word(100'000, 'W');
    RunningProgram run({tarnwickCommand({"node1", word}), dir(), OutputTo::NonBlockingPipe});
    // The pipe holds 64 KiB: the program meets it full before the test reads at all.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const RunResult result = run.wait();
    EXPECT_EQ(result.exitStatus, 0);
    // A word longer than the rest of the line starts on a line of its own.
    EXPECT_EQ(result.output, unknownWordBytes("\r\n" + word + "\r\n"));
}

TEST_F(HostileTest, FailureStatusDoesNotDependOnStandardOutput) {
    // The node directory exists but has no NWORK and no record, so the jump has to fail whatever
    // happens to its output.
    makeDir("node1");
    for (const OutputTo output : {OutputTo::Closed, OutputTo::DevFull, OutputTo::BrokenPipe}) {
        SCOPED_TRACE(static_cast<int>(output));
        EXPECT_EQ(runTarnwick({"node1", "files"}, dir(), output).exitStatus, 255);
    }
}

TEST_F(HostileTest, RecordThatIsNoOrdinaryFileEndsInAnErrorAndNothingChanges) {
    makeDir("node1/NWORK");
    const std::string target = "some target";
    writeFile("target.txt", target);
    struct OddCase {
        const char* name;
        // The maker gets a bare file name and runs with NWORK as the current directory. A
        // std::function is needed because one of the lambdas captures this.
        std::function<void(const std::string&)> make;
    };
    const OddCase cases[] = {
        {"directory", [](const std::string& p) { mkdir(p.c_str(), 0755); }},
        {"fifo", [](const std::string& p) { mkfifo(p.c_str(), 0666); }},
        {"socket",
         [](const std::string& p) {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             // Zeroing the whole address matters because string::copy adds no terminator: copying
             // at most size - 1 bytes leaves a null at the end of sun_path.
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             (void)p.copy(address.sun_path, sizeof address.sun_path - 1);
             EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             // Closing the descriptor does not remove the name that bind created, so the socket
             // file is still there when the program runs.
             close(fd);
         }},
        {"symlink to a directory",
         [this](const std::string& p) { symlink(dir().c_str(), p.c_str()); }},
        {"symlink to /dev/null", [](const std::string& p) { symlink("/dev/null", p.c_str()); }},
        {"symlink to /dev/full", [](const std::string& p) { symlink("/dev/full", p.c_str()); }},
        {"dangling symlink", [](const std::string& p) { symlink("nowhere/at/all", p.c_str()); }},
    };
    for (const OddCase& c : cases) {
        SCOPED_TRACE(c.name);
        // For a symlink, remove_all deletes the link and not what it points to, so clearing up
        // after the link to dir() leaves the test directory intact. On the first pass there is
        // nothing to remove, which is no error.
        std::filesystem::remove_all(doorState());
        // A socket path must be short: make it from inside the directory.
        std::filesystem::current_path(doorState().parent_path());
        c.make("DOORS.TMP");
        std::filesystem::current_path(dir());
        const auto start = std::chrono::steady_clock::now();
        const RunResult result = runTarnwick({"node1", "main"}, dir());
        // Opening a FIFO can block until its other end is opened, so the time taken is checked as
        // well as the status.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(result.exitStatus, 255) << result.output;
        EXPECT_NE(result.output.find(failureJoint), std::string::npos);
        EXPECT_EQ(readFileBytes(dir() / "target.txt"), target);
        EXPECT_FALSE(std::filesystem::exists(dir() / "nowhere"));
    }
}

TEST_F(HostileTest, EveryByteInAWordEndsInAJumpOrAnErrorOrTheErrorLine) {
    const std::string before = patternedRecord({.size = 300});
    writeFile("node1/NWORK/DOORS.TMP", before);
    // Zero is left out because it would end the argument string early.
    for (int value = 1; value <= 0xFF; ++value) {
        SCOPED_TRACE(value);
        const char byte = static_cast<char>(value);
        const RunResult inPath = runTarnwick({std::string("node1") + byte, "main"}, dir());
        EXPECT_TRUE(inPath.exitStatus == 0 || inPath.exitStatus == 255) << inPath.signal;
        const RunResult inWord = runTarnwick({"node1", std::string("doors") + byte}, dir());
        // An unrecognised word still exits with 0; only the byte added to the path may lead to
        // 255.
        EXPECT_EQ(inWord.exitStatus, 0);
    }
    // Only the node path and the record itself exist afterwards: nothing was created elsewhere.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::recursive_directory_iterator(dir())) {
        ++entries;
    }
    // The iterator counts directories too: node1, NWORK inside it and DOORS.TMP make three.
    EXPECT_EQ(entries, 3U);
}

TEST_F(HostileTest, HugeArgumentsEndInACleanErrorOrACorrectJump) {
    const std::string before = patternedRecord({.size = 300});
    writeFile("node1/NWORK/DOORS.TMP", before);
    std::string manyNames;
    for (int i = 0; i < 10000; ++i) {
        manyNames += "a\\";
    }
    std::string climbs = "node1";
    for (int i = 0; i < 5000; ++i) {
        // Each round enters x and steps back out, so the 25,005-character path still names node1,
        // and the jump succeeds although no x exists.
        climbs += "\\x\\..";
    }
    struct HugeCase {
        const char* name;
        std::string path;
        int status;
    };
    const HugeCase cases[] = {
        {"100,000-byte argument", std::string(100000, 'n'), 255},
        {"10,000 names", manyNames + "node1", 255},
        {"deep .. nesting", climbs, 0},
        {"climbing above the root", std::string("\\..\\..\\..") + dir().string(), 255},
    };
    for (const HugeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const RunResult result = runTarnwick({c.path, "files"}, dir());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(result.exitStatus, c.status) << result.output;
    }
    // Only the nested path is expected to succeed, so the record must show that one jump and no
    // trace of the three failed runs.
    EXPECT_EQ(readFileBytes(doorState()), withMenuCode(before, 5));
}

} // namespace
} // namespace tarnwick::testing
