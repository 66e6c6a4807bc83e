// The door-state file as the host treats it, on the real binary: names as typed, a file the host
// deletes and re-creates, other processes' leases and running programs, descriptor limits, the
// umask; and, traced with strace, the order of write, sync and report and the failures of the
// sync, the open and the lock query.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/binary_under_test.hpp"
#include "support/door_record.hpp"
#include "support/expected_output.hpp"
#include "support/process.hpp"
#include "support/strace.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// A recognisable record holding the menu code.
std::string record(std::uint16_t code) {
    return patternedRecord({.menuCode = code});
}

/// A record of the host's own, unlike record(): its pattern comes from seed.
std::string hostRecord(std::uint16_t code, std::uint8_t seed) {
    return patternedRecord({.menuCode = code, .seed = seed});
}

/// The jump to FILES of node under strace with these options, its calls logged to log; output to
/// a file.
RedirectedRun tracedJumpRun(const fs::path& log, const std::vector<std::string>& options,
                            const std::string& node, const fs::path& directory) {
    return {straceCommand(log, options, tarnwickCommand({node, "files"})),
            directory,
            OutputTo::File,
            InputFrom::DevNull,
            {std::string(withoutLeakCheck)}};
}

class DoorFileTest : public TempDirTest {
protected:
    fs::path doorFile(const std::string& node = "node1") const {
        return dir() / node / "NWORK" / "DOORS.TMP";
    }
    RunResult jump(const std::string& node, std::optional<rlim_t> limit = std::nullopt) {
        RedirectedRun run{tarnwickCommand({node, "files"}), dir()};
        run.descriptorLimit = limit;
        return runRedirected(run);
    }
    /// The jump to FILES under strace with these options, its trace in trace.
    RunResult tracedJump(const std::vector<std::string>& options, const std::string& node,
                         std::string& trace) {
        const fs::path log = dir() / "trace.log";
        RunResult run = runRedirected(tracedJumpRun(log, options, node, dir()));
        trace = readFileBytes(log);
        fs::remove(log);
        return run;
    }
    /// The regular files below the test directory, relative to it.
    std::set<std::string> filesBelow() const {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir())) {
            if (!entry.is_directory()) {
                files.insert(entry.path().lexically_relative(dir()).string());
            }
        }
        return files;
    }
};

// The cases that race a host replacing the file, or hold a run back under strace and time it:
// each runs alone, so that no other test's load moves its timing.
class DoorFileRaceTest : public DoorFileTest {};

TEST_F(DoorFileTest, NamesAreLookedUpAsTypedAndTheFileCaseBlindInNwork) {
    struct TypedCase {
        const char* label;
        std::vector<const char*> files; // each created holding code 4
        const char* node;
        const char* updated; // the one file that then holds code 5; nullptr: "Bad file name"
    };
    const TypedCase cases[] = {
        {"node1 beside NODE1",
         {"NODE1/NWORK/DOORS.TMP", "node1/NWORK/DOORS.TMP"},
         "node1",
         "node1/NWORK/DOORS.TMP"},
        {"NODE1 beside node1",
         {"NODE1/NWORK/DOORS.TMP", "node1/NWORK/DOORS.TMP"},
         "NODE1",
         "NODE1/NWORK/DOORS.TMP"},
        {"DOORS.TMP beside doors.tmp",
         {"node1/NWORK/DOORS.TMP", "node1/NWORK/doors.tmp"},
         "node1",
         nullptr},
        {"lower-case nwork, Doors.Tmp",
         {"node1/nwork/Doors.Tmp"},
         "node1",
         "node1/nwork/Doors.Tmp"},
        {"typed in capitals, host in lower case",
         {"node1/nwork/doors.tmp"},
         "NODE1",
         "node1/nwork/doors.tmp"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.label);
        for (const fs::path& entry : fs::directory_iterator(dir())) {
            fs::remove_all(entry);
        }
        for (const char* file : c.files) {
            writeFile(file, record(4));
        }
        const RunResult run = jump(c.node);
        EXPECT_EQ(run.output, c.updated != nullptr
                                  ? jumpReportBytes("Main Menu", "Files Menu")
                                  : failureReportBytes("Bad file name", "1000:0100"));
        for (const char* file : c.files) {
            const bool isUpdated = c.updated != nullptr && std::string_view(file) == c.updated;
            EXPECT_EQ(readFileBytes(dir() / file),
                      isUpdated ? withMenuCode(record(4), 5) : record(4))
                << file;
        }
        EXPECT_EQ(filesBelow().size(), c.files.size());
    }
}

TEST_F(DoorFileTest, ExactLowerCaseAbsolutePathReadsNoDirectoryButNwork) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    writeFile("srv/bbs/node1/NWORK/DOORS.TMP", record(4));
    writeFile("SRV/BBS/NODE1/NWORK/DOORS.TMP", record(4));
    std::string trace;
    const RunResult run =
        tracedJump({"-y", "-e", "trace=getdents64"}, (dir() / "srv/bbs/node1").string(), trace);
    EXPECT_EQ(run.output, jumpReportBytes("Main Menu", "Files Menu"));
    const std::string nwork = "<" + (dir() / "srv/bbs/node1/NWORK").string() + ">";
    std::size_t reads = 0;
    for (const std::string& line : linesOf(trace)) {
        if (line.rfind("getdents64(", 0) != 0) {
            continue;
        }
        ++reads;
        EXPECT_NE(line.find(nwork), std::string::npos) << line;
    }
    // One scan for the whole jump, by the read: a call that finds the entries and one that finds
    // the end. The write opens the name the read found.
    EXPECT_EQ(reads, 2U) << trace;
}

TEST_F(DoorFileTest, CreatedFileKeepsItsOwnersWriteBitWhateverTheUmask) {
    struct UmaskCase {
        mode_t umask;
        fs::perms created;
    };
    using fs::perms;
    const UmaskCase cases[] = {
        {0022, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
        {0222, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
        {0077, perms::owner_read | perms::owner_write},
        {0777, perms::owner_write},
    };
    for (const UmaskCase& c : cases) {
        SCOPED_TRACE(c.umask);
        fs::remove_all(dir() / "node1");
        makeDir("node1/NWORK");
        const mode_t previous = umask(c.umask);
        const RunResult created = jump("node1");
        const RunResult again = jump("node1");
        umask(previous);
        EXPECT_EQ(created.output, jumpReportBytes("Doors Menu", "Files Menu"));
        EXPECT_EQ(again.output, jumpReportBytes("Files Menu", "Files Menu"));
        EXPECT_EQ(fs::status(doorFile()).permissions(), c.created);
    }
}

TEST_F(DoorFileRaceTest, HostDeletingAndRecreatingTheFileNeverBecomesAPathError) {
    writeFile("node1/NWORK/DOORS.TMP", record(4));
    const std::string path = doorFile().string();
    const std::string bytes = record(4);
    HostProcess host([&]() -> int {
        for (;;) {
            unlink(path.c_str());
            const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (file >= 0) {
                if (write(file, bytes.data(), bytes.size()) < 0) {
                    return 1;
                }
                close(file);
            }
            // The file lives a moment before the host replaces it again.
            usleep(100);
        }
    });
    int jumps = 0;
    int busy = 0;
    std::set<std::string> others;
    for (int i = 0; i < 300; ++i) {
        const RunResult run = jump("node1");
        if (run.exitStatus == 0) {
            ++jumps;
        } else if (isBusyFileReport(run.output)) {
            ++busy;
        } else {
            others.insert(run.output);
        }
    }
    host.stop();
    EXPECT_TRUE(others.empty()) << *others.begin();
    EXPECT_GT(jumps, 0);
    // A jump that finds the file gone tries again for up to a second. A host that deletes it
    // again and again without a pause may keep it busy that long, but only rarely natively,
    // where a jump lasts well under a millisecond; under an emulator a jump lasts tens of them.
    if (!tarnwickRunsUnderEmulator()) {
        EXPECT_LE(busy, 30) << "only rarely busy";
    }
    // Stopped at any moment, the host may have left the file deleted, but nothing else exists.
    std::set<std::string> files = filesBelow();
    files.erase("node1/NWORK/DOORS.TMP");
    EXPECT_TRUE(files.empty()) << *files.begin();
}

// The race of the test above made certain: the stat of the read or the write step misses the
// file (the host deleted it) and the lstat after it finds it again (the host re-created it). The
// name is looked up again, never taken for a dangling link ("Path/File access error") nor for a
// missing directory ("Path not found").
TEST_F(DoorFileTest, FileThatAStatMissedAndAnLstatFindsIsLookedUpAgain) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    writeFile("node1/NWORK/DOORS.TMP", record(4));
    // The numbers, among the stat-family calls on DOORS.TMP (by its name or its descriptor), of
    // each step's stat by name: the first one before each of the two opens.
    std::string trace;
    ASSERT_EQ(tracedJump({"-P", doorFile().string(), "-e", "trace=%%stat,openat"}, "node1", trace)
                  .exitStatus,
              0);
    std::vector<int> firstStats;
    int stats = 0;
    int lastByName = 0;
    for (const std::string& line : linesOf(trace)) {
        if (line.rfind("openat(", 0) == 0) {
            if (lastByName != 0) {
                firstStats.push_back(lastByName);
            }
            lastByName = 0;
            continue;
        }
        if (line.rfind("+++", 0) == 0) {
            continue;
        }
        ++stats;
        if (line.find("\"" + doorFile().string() + "\"") != std::string::npos) {
            lastByName = lastByName == 0 ? stats : lastByName;
        }
    }
    ASSERT_EQ(firstStats.size(), 2U) << trace;
    for (const int when : firstStats) {
        SCOPED_TRACE(when);
        writeFile("node1/NWORK/DOORS.TMP", record(4));
        const RunResult run =
            tracedJump({"-P", doorFile().string(), "-e", "trace=%%stat", "-e",
                        "inject=%%stat:error=ENOENT:when=" + std::to_string(when)},
                       "node1", trace);
        EXPECT_EQ(run.output, jumpReportBytes("Main Menu", "Files Menu")) << trace;
        EXPECT_NE(trace.find("(INJECTED)"), std::string::npos) << trace;
        EXPECT_EQ(readFileBytes(doorFile()), withMenuCode(record(4), 5));
    }
}

// No descriptor left when DOORS.TMP itself is opened, for the read and for the write: "Too many
// files" at each step's own address, and the record as it was.
TEST_F(DoorFileTest, NoDescriptorForTheFileIsTooManyFilesAtItsStep) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    struct OpenCase {
        const char* when; // the first open of DOORS.TMP is the read's, the second the write's
        const char* location;
    };
    const OpenCase cases[] = {{"1", "1000:0110"}, {"2", "1000:0210"}};
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.location);
        writeFile("node1/NWORK/DOORS.TMP", record(4));
        std::string trace;
        const RunResult run = tracedJump({"-P", doorFile().string(), "-e", "trace=openat", "-e",
                                          std::string("inject=openat:error=EMFILE:when=") + c.when},
                                         "node1", trace);
        EXPECT_EQ(run.output, failureReportBytes("Too many files", c.location)) << trace;
        EXPECT_EQ(run.exitStatus, 255);
        EXPECT_EQ(readFileBytes(doorFile()), record(4));
    }
}

TEST_F(DoorFileTest, FileGoneBeforeTheWriteIsReadAgainNotRecreatedWithTheOldRecord) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    writeFile("node1/NWORK/DOORS.TMP", record(4));
    const fs::path log = dir() / "trace.log";
    const fs::path nwork = dir() / "node1/NWORK";
    // The write's first look at DOORS.TMP (the third status asked of it, after the read's by name
    // and of its open file) is held back long enough for the file to be deleted once the read
    // has read.
    RunningProgram traced(
        tracedJumpRun(log,
                      {"-P", nwork.string(), "-P", doorFile().string(), "-e",
                       "trace=%%stat,pread64", "-e", "inject=%%stat:delay_enter=400000:when=3"},
                      "node1", dir()));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (readFileBytes(log).find("pread64(") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(fs::remove(doorFile()));
    const RunResult run = traced.wait();
    ASSERT_GE(run.exitStatus, 0) << "the run did not exit";
    EXPECT_EQ(run.exitStatus, 0) << readFileBytes(log);
    // The record read is not written into a file that was not read: the jump starts again from
    // the read, which creates the file, and reports the record it rewrote.
    EXPECT_EQ(run.output, jumpReportBytes("Doors Menu", "Files Menu"));
    EXPECT_EQ(readFileBytes(doorFile()), withMenuCode("", 5));
}

TEST_F(DoorFileTest, HostSpellingMadeWhileTheFileIsCreatedIsRefusedAsASecondSpelling) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    makeDir("node1/NWORK");
    const fs::path log = dir() / "trace.log";
    const fs::path hostFile = dir() / "node1/NWORK/doors.tmp";
    // The create is the first open of DOORS.TMP; the host makes its own doors.tmp while the
    // program is held right after it.
    RunningProgram traced(tracedJumpRun(log,
                                        {"-P", doorFile().string(), "-e", "trace=openat", "-e",
                                         "inject=openat:delay_exit=1000000:when=1"},
                                        "node1", dir()));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(doorFile()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    writeFile("node1/NWORK/doors.tmp", record(4));
    const RunResult run = traced.wait();
    ASSERT_GE(run.exitStatus, 0) << "the run did not exit";
    EXPECT_EQ(run.exitStatus, 255) << readFileBytes(log);
    EXPECT_NE(run.output.find(failureLine("Bad file name", "1000:0100")), std::string::npos)
        << run.output;
    EXPECT_EQ(readFileBytes(hostFile), record(4));
    EXPECT_EQ(fs::file_size(doorFile()), 0U);
}

/// The times, in milliseconds, of a traced run's injected calls (strace -ttt).
std::vector<double> injectedCallTimes(const std::string& trace) {
    static const std::regex stamped(R"(^(\d+\.\d+) )");
    std::vector<double> times;
    for (const std::string& line : linesOf(trace)) {
        std::smatch match;
        if (line.find("(INJECTED)") != std::string::npos &&
            std::regex_search(line, match, stamped)) {
            times.push_back(std::stod(match[1]) * 1000.0);
        }
    }
    return times;
}

// A file found and gone when it is opened is looked up again after a wait of 1 ms, doubled up to
// 64 ms, for a second in all; a file that stays gone is busy, held by another program.
TEST_F(DoorFileRaceTest, FileGoneWhenOpenedIsLookedUpAgainForASecond) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    struct GoneCase {
        const char* when; // which opens of DOORS.TMP fail with ENOENT; the first creates it
        bool jumps;
    };
    // A jump that meets no change waits for nothing.
    writeFile("node1/NWORK/DOORS.TMP", record(4));
    std::string plain;
    ASSERT_EQ(tracedJump({"-e", "trace=nanosleep,clock_nanosleep"}, "node1", plain).exitStatus, 0);
    EXPECT_EQ(plain.find("sleep("), std::string::npos) << plain;

    const GoneCase cases[] = {{"2", true}, {"2..3", true}, {"2..12", true}, {"2+", false}};
    for (const GoneCase& c : cases) {
        SCOPED_TRACE(c.when);
        fs::remove_all(dir() / "node1");
        makeDir("node1/NWORK");
        std::string trace;
        const auto started = std::chrono::steady_clock::now();
        const RunResult run =
            tracedJump({"-ttt", "-P", doorFile().string(), "-e", "trace=openat", "-e",
                        std::string("inject=openat:error=ENOENT:when=") + c.when},
                       "node1", trace);
        const auto took = std::chrono::steady_clock::now() - started;
        if (c.jumps) {
            EXPECT_EQ(run.output, jumpReportBytes("Doors Menu", "Files Menu")) << trace;
            continue;
        }
        EXPECT_EQ(run.output, failureReportBytes("Permission denied", "1000:0110")) << trace;
        // Between two tries the wait: 1 ms, doubled each time up to 64 ms; a second in all.
        const std::vector<double> times = injectedCallTimes(trace);
        const double waits[] = {1, 2, 4, 8, 16, 32, 64, 64, 64};
        ASSERT_GT(times.size(), std::size(waits)) << trace;
        for (std::size_t i = 0; i < std::size(waits); ++i) {
            const double between = times[i + 1] - times[i];
            EXPECT_GE(between, waits[i]) << i;
            EXPECT_LT(between, waits[i] + 100) << i;
        }
        EXPECT_GE(times.back() - times.front(), 900.0);
        EXPECT_LE(times.back() - times.front(), 1500.0);
        EXPECT_GE(took, 900ms);
        EXPECT_EQ(readFileBytes(doorFile()), "");
    }
}

TEST_F(DoorFileTest, SyncFollowsTheWriteAndPrecedesTheCloseAndTheReport) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    writeFile("node1/NWORK/DOORS.TMP", record(4));
    std::string trace;
    const RunResult run =
        tracedJump({"-f", "-e", "trace=pwrite64,fdatasync,close,write"}, "node1", trace);
    ASSERT_EQ(run.output, jumpReportBytes("Main Menu", "Files Menu"));
    const std::regex call(R"(^(?:\d+ +)?(\w+)\((\d+))");
    std::vector<std::string> order;
    std::string recordDescriptor;
    for (const std::string& line : linesOf(trace)) {
        std::smatch match;
        if (!std::regex_search(line, match, call)) {
            continue;
        }
        const std::string name = match[1];
        const std::string descriptor = match[2];
        if (name == "pwrite64") {
            recordDescriptor = descriptor;
            order.push_back("pwrite64");
        } else if (!recordDescriptor.empty() && descriptor == recordDescriptor &&
                   (name == "fdatasync" || name == "close")) {
            order.push_back(name);
        } else if (name == "write" && descriptor == "1" &&
                   line.find("\"Jumping from ") != std::string::npos) {
            order.push_back("report");
        }
    }
    const std::vector<std::string> expected = {"pwrite64", "fdatasync", "close", "report"};
    EXPECT_EQ(order, expected) << trace;
}

TEST_F(DoorFileTest, FailingSyncIsTheWriteFailing) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    struct SyncCase {
        const char* error;
        const char* message;
    };
    const SyncCase cases[] = {
        {"ENOSPC", "Disk full"},
        {"EDQUOT", "Disk full"},
        {"EIO", "Device fault"},
        {"EROFS", "Permission denied"},
        {"EINVAL", "Path/File access error"},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.error);
        writeFile("node1/NWORK/DOORS.TMP", record(4));
        std::string trace;
        const RunResult run = tracedJump(
            {"-e", "trace=fdatasync", "-e", std::string("inject=fdatasync:error=") + c.error},
            "node1", trace);
        EXPECT_EQ(run.output, failureReportBytes(c.message, "1000:0240")) << trace;
    }
}

TEST_F(DoorFileTest, EachFailureIsJudgedByTheStepThatMetIt) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    struct StepCase {
        const char* call; // failed on the record's file only, the first time it is made
        const char* error;
        const char* message;
        const char* location;
        const char* when = "1";
    };
    const StepCase cases[] = {
        {"openat", "EACCES", "Path/File access error", "1000:0110"},
        {"openat", "ETXTBSY", "Permission denied", "1000:0110"},
        {"openat", "EROFS", "Permission denied", "1000:0110"},
        {"openat", "EIO", "Device I/O error", "1000:0110"},
        {"openat", "EMFILE", "Too many files", "1000:0110"},
        {"openat", "ENOMEM", "Out of memory", "1000:0110"},
        // On the read EACCES is another process's mandatory lock, not the file's permissions.
        {"pread64", "EACCES", "Permission denied", "1000:0130"},
        {"pread64", "EAGAIN", "Permission denied", "1000:0130"},
        {"pread64", "EIO", "Device I/O error", "1000:0130"},
        {"pread64", "ENOSPC", "Path/File access error", "1000:0130"},
        // The second read is the write's own, of what it overwrites.
        {"pread64", "EACCES", "Permission denied", "1000:0225", "2"},
        {"pread64", "EIO", "Device I/O error", "1000:0225", "2"},
        {"pwrite64", "EACCES", "Permission denied", "1000:0230"},
        {"pwrite64", "EROFS", "Permission denied", "1000:0230"},
        {"pwrite64", "EIO", "Device fault", "1000:0230"},
        {"pwrite64", "EFBIG", "Disk full", "1000:0230"},
        {"pwrite64", "EDQUOT", "Disk full", "1000:0230"},
        {"pwrite64", "ENOMEM", "Path/File access error", "1000:0230"},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + c.error);
        writeFile("node1/NWORK/DOORS.TMP", record(4));
        std::string trace;
        const RunResult run =
            tracedJump({"-P", doorFile().string(), "-e", std::string("trace=") + c.call, "-e",
                        std::string("inject=") + c.call + ":error=" + c.error + ":when=" + c.when},
                       "node1", trace);
        EXPECT_EQ(run.output, failureReportBytes(c.message, c.location)) << trace;
        EXPECT_EQ(readFileBytes(doorFile()), record(4));
    }
}

TEST_F(DoorFileTest, LockQueryThatCannotBeAnsweredLetsTheJumpGoOn) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    struct LockQueryCase {
        const char* error;
        const char* message; // nullptr: the jump is made
    };
    const LockQueryCase cases[] = {
        {"ENOLCK", nullptr},
        {"EOPNOTSUPP", nullptr},
        {"EINVAL", nullptr},
        {"EIO", "Device I/O error"},
        {"EACCES", "Path/File access error"},
    };
    for (const LockQueryCase& c : cases) {
        SCOPED_TRACE(c.error);
        writeFile("node1/NWORK/DOORS.TMP", record(4));
        std::string trace;
        // Only the queries on the record's descriptor are failed.
        const RunResult run = tracedJump({"-P", doorFile().string(), "-e", "trace=fcntl", "-e",
                                          std::string("inject=fcntl:error=") + c.error},
                                         "node1", trace);
        if (c.message == nullptr) {
            EXPECT_EQ(run.output, jumpReportBytes("Main Menu", "Files Menu")) << trace;
            EXPECT_EQ(readFileBytes(doorFile()), withMenuCode(record(4), 5));
        } else {
            EXPECT_EQ(run.output, failureReportBytes(c.message, "1000:0120")) << trace;
            EXPECT_EQ(readFileBytes(doorFile()), record(4));
        }
    }
}

TEST_F(DoorFileTest, RunningProgramAsTheFileIsPermissionDeniedOnTheWrite) {
    const fs::path file = doorFile();
    fs::create_directories(file.parent_path());
    fs::copy_file("/bin/sleep", file);
    HostProcess running([&]() -> int {
        execl(file.c_str(), "sleep", "30", static_cast<char*>(nullptr));
        return 127;
    });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    std::error_code ignored;
    while (fs::read_symlink("/proc/" + std::to_string(running.id()) + "/exe", ignored) != file &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    const std::string before = readFileBytes(file);
    const int probe = open(file.c_str(), O_WRONLY);
    const bool busy = probe < 0 && errno == ETXTBSY;
    if (probe >= 0) {
        close(probe);
    }
    RunResult run;
    if (busy) {
        run = jump("node1");
    }
    running.stop();
    if (!busy) {
        GTEST_SKIP() << "this kernel lets a running program's file be opened for writing";
    }
    EXPECT_EQ(run.output, failureReportBytes("Permission denied", "1000:0210"));
    EXPECT_EQ(readFileBytes(file), before);
}

TEST_F(DoorFileTest, LeaseOfAnotherProcessIsPermissionDeniedOnTheWrite) {
    writeFile("node1/NWORK/DOORS.TMP", record(4));
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    HostProcess holder([&]() -> int {
        // Breaking the lease signals its holder, which waits to be told to go.
        signal(SIGIO, SIG_IGN);
        close(ready[0]);
        close(release[1]);
        const int file = open(doorFile().c_str(), O_RDONLY);
        const char leased = fcntl(file, F_SETLEASE, F_RDLCK) == 0 ? 'y' : 'n';
        if (write(ready[1], &leased, 1) != 1) {
            return 1;
        }
        char go = 0;
        if (read(release[0], &go, 1) < 0) {
            return 1;
        }
        return 0;
    });
    char leased = 'n';
    ASSERT_EQ(read(ready[0], &leased, 1), 1);
    RunResult run;
    if (leased == 'y') {
        run = jump("node1");
    }
    close(release[1]);
    holder.wait();
    for (const int end : {ready[0], ready[1], release[0]}) {
        close(end);
    }
    if (leased != 'y') {
        GTEST_SKIP() << "no lease could be taken on this file system";
    }
    EXPECT_EQ(run.output, failureReportBytes("Permission denied", "1000:0210"));
    EXPECT_EQ(readFileBytes(doorFile()), record(4));
}

/// How often text occurs in the file at path.
std::size_t occurrences(const fs::path& path, const std::string& text) {
    const std::string bytes = readFileBytes(path);
    std::size_t count = 0;
    for (std::size_t at = bytes.find(text); at != std::string::npos;
         at = bytes.find(text, at + 1)) {
        ++count;
    }
    return count;
}

/// Runs the jump of node1 to FILES under strace with the write's first look at DOORS.TMP held
/// back (the third status asked of it: the read's by name and of its open file, then the
/// write's), and calls hostChange once the read has read, so that all the write does comes after
/// the change.
RunResult jumpWithHostChangeBetweenReadAndWrite(const fs::path& directory,
                                                const std::function<void()>& hostChange) {
    const fs::path log = directory / "trace.log";
    const fs::path nwork = directory / "node1/NWORK";
    RunningProgram traced(
        tracedJumpRun(log,
                      {"-P", nwork.string(), "-P", (nwork / "DOORS.TMP").string(), "-e",
                       "trace=%%stat,pread64", "-e", "inject=%%stat:delay_enter=400000:when=3"},
                      "node1", directory));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (occurrences(log, "pread64(") == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    hostChange();
    return traced.wait();
}

// What the host does to the file between the read and the write is never undone by the write:
// the write reads what it overwrites, writes only the code into a whole record, and a short file
// that is not what the jump read is read again. The report names the code the write overwrote.
TEST_F(DoorFileRaceTest, HostsChangeBetweenTheReadAndTheWriteIsSeenByTheWrite) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    const std::string replacement = hostRecord(6, 3);
    const std::string otherNode = hostRecord(7, 5);
    const std::string completed = hostRecord(6, 9);
    std::string edited = record(4);
    edited[100] = '\xEE';
    const auto putInPlace = [&](const std::string& bytes) {
        ASSERT_TRUE(overwriteInPlace(doorFile(), bytes));
    };
    struct ChangeCase {
        const char* label;
        std::string before; // node1's record before the jump
        std::function<void()> change;
        const char* from;          // the from-name reported
        const char* changedFile;   // the file that the jump rewrites
        std::string changedBytes;  // its bytes before the jump's write
        const char* untouchedFile; // nullptr, or a file the jump must leave as it was
    };
    const ChangeCase cases[] = {
        {"unlinked and re-created", record(4),
         [&] {
             fs::remove(doorFile());
             writeFile("node1/NWORK/DOORS.TMP", replacement);
         },
         "Mesage Menu", "node1/NWORK/DOORS.TMP", replacement, nullptr},
        {"the code set in place", record(4), [&] { putInPlace(withMenuCode(record(4), 7)); },
         "Sysop Menu", "node1/NWORK/DOORS.TMP", withMenuCode(record(4), 7), nullptr},
        {"another byte edited in place", record(4), [&] { putInPlace(edited); }, "Main Menu",
         "node1/NWORK/DOORS.TMP", edited, nullptr},
        {"cut short", record(4), [&] { fs::resize_file(doorFile(), 10); }, "Doors Menu",
         "node1/NWORK/DOORS.TMP", record(4).substr(0, 10), nullptr},
        {"re-created empty", record(4),
         [&] {
             fs::remove(doorFile());
             writeFile("node1/NWORK/DOORS.TMP", "");
         },
         "Doors Menu", "node1/NWORK/DOORS.TMP", "", nullptr},
        {"a short file completed", record(4).substr(0, 10), [&] { putInPlace(completed); },
         "Mesage Menu", "node1/NWORK/DOORS.TMP", completed, nullptr},
        {"NWORK swapped for a link to another node's", record(4),
         [&] {
             fs::rename(dir() / "node1/NWORK", dir() / "node1/OLD");
             fs::create_directory_symlink("../node2/NWORK", dir() / "node1/NWORK");
         },
         "Sysop Menu", "node2/NWORK/DOORS.TMP", otherNode, "node1/OLD/DOORS.TMP"},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dir() / "node1");
        fs::remove_all(dir() / "node2");
        writeFile("node1/NWORK/DOORS.TMP", c.before);
        writeFile("node2/NWORK/DOORS.TMP", otherNode);
        const RunResult run = jumpWithHostChangeBetweenReadAndWrite(dir(), c.change);
        EXPECT_EQ(run.exitStatus, 0) << readFileBytes(dir() / "trace.log");
        EXPECT_EQ(run.output, jumpReportBytes(c.from, "Files Menu"));
        EXPECT_EQ(readFileBytes(dir() / c.changedFile), withMenuCode(c.changedBytes, 5));
        if (c.untouchedFile != nullptr) {
            EXPECT_EQ(readFileBytes(dir() / c.untouchedFile), c.before);
        }
    }
}

// The moment between the write's own read and its write, which no open without a lock can
// guard: a whole record gets only the code's two bytes, so a host's change to another byte there
// is kept; a short file that the host completes then still gets the whole record the jump read,
// padded with zero bytes, over the host's bytes.
TEST_F(DoorFileRaceTest, HostsChangeBetweenTheWritesReadAndItsWrite) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    std::string edited = record(4);
    edited[200] = '\xEE';
    struct LateCase {
        const char* label;
        std::string before;
        std::string hostWrites; // at offset 0, in place
        std::string after;
    };
    const LateCase cases[] = {
        {"another byte of a whole record", record(4), edited, withMenuCode(edited, 5)},
        {"a short file completed", record(4).substr(0, 10), hostRecord(6, 9),
         withMenuCode(record(4).substr(0, 10), 5)},
    };
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile("node1/NWORK/DOORS.TMP", c.before);
        const fs::path log = dir() / "trace.log";
        fs::remove(log);
        RunningProgram traced(
            tracedJumpRun(log,
                          {"-P", doorFile().string(), "-e", "trace=pread64,pwrite64", "-e",
                           "inject=pwrite64:delay_enter=500000:when=1"},
                          "node1", dir()));
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (occurrences(log, "pread64(") < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(overwriteInPlace(doorFile(), c.hostWrites));
        const RunResult run = traced.wait();
        ASSERT_GE(run.exitStatus, 0) << "the run did not exit";
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(readFileBytes(doorFile()), c.after);
    }
}

// ESTALE is what NFS gives a descriptor whose file was deleted or replaced on the server, and
// ENOENT what GlusterFS's open-behind gives at the first call that really opens it: the file is
// gone, and the step starts again from the lookup after a wait. A file that stays gone for the
// jump's second of tries is busy, at the open of the step that saw it, or at its path for the
// scan of NWORK.
TEST_F(DoorFileTest, FileGoneUnderAnyCallIsLookedUpAgain) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    struct GoneCase {
        const char* call;
        const char* when;     // which calls fail: on DOORS.TMP the read's come before the write's
        const char* location; // nullptr: the jump goes through
        const char* from = "Main Menu";
        bool onNwork = false; // the calls on NWORK fail, not those on DOORS.TMP
    };
    // A sync or close that fails comes after a write that reached the file, which an injected
    // error (unlike a real one) leaves in place: the write made again finds its own code there.
    const GoneCase cases[] = {
        {"openat", "1", nullptr},
        {"fcntl", "1", nullptr},
        {"pread64", "1", nullptr},
        {"close", "1", nullptr},
        {"openat", "2", nullptr},
        {"fcntl", "2", nullptr},
        {"pread64", "2", nullptr},
        {"pwrite64", "1", nullptr},
        {"fdatasync", "1", nullptr, "Files Menu"},
        {"close", "2", nullptr, "Files Menu"},
        {"openat", "1", nullptr, "Main Menu", true},
        {"pread64", "1+", "1000:0110"},
        {"fcntl", "1+", "1000:0110"},
        {"pwrite64", "1+", "1000:0210"},
        {"fdatasync", "1+", "1000:0210"},
        {"openat", "1+", "1000:0100", "", true},
    };
    for (const char* error : {"ESTALE", "ENOENT"}) {
        for (const GoneCase& c : cases) {
            SCOPED_TRACE(std::string(error) + " " + c.call + " " + c.when +
                         (c.onNwork ? " on NWORK" : ""));
            writeFile("node1/NWORK/DOORS.TMP", record(4));
            const fs::path failing = c.onNwork ? doorFile().parent_path() : doorFile();
            std::string trace;
            const RunResult run = tracedJump(
                {"-P", failing.string(), "-e", std::string("trace=") + c.call, "-e",
                 std::string("inject=") + c.call + ":error=" + error + ":when=" + c.when},
                "node1", trace);
            EXPECT_NE(trace.find("(INJECTED)"), std::string::npos) << trace;
            if (c.location == nullptr) {
                EXPECT_EQ(run.output, jumpReportBytes(c.from, "Files Menu")) << trace;
                EXPECT_EQ(readFileBytes(doorFile()), withMenuCode(record(4), 5));
                continue;
            }
            EXPECT_EQ(run.output, failureReportBytes("Permission denied", c.location)) << trace;
            EXPECT_EQ(run.exitStatus, 255);
            // Only a sync that fails comes after the write reached the file.
            const bool written = std::string_view(c.call) == "fdatasync";
            EXPECT_EQ(readFileBytes(doorFile()), written ? withMenuCode(record(4), 5) : record(4));
        }
    }
}

// A directory of the node path that one stat misses and the lstat after it finds (a host
// re-pointing the node's link: rm, then ln) is looked at again, never "Path not found".
TEST_F(DoorFileTest, DirectoryThatAStatMissedAndAnLstatFindsIsLookedAtAgain) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    writeFile("node1/NWORK/DOORS.TMP", record(4));
    const fs::path node = dir() / "node1";
    // The first open of NWORK fails, so the node path is walked name by name; the walk's first
    // stat of node1 misses it.
    std::string trace;
    const RunResult run = tracedJump(
        {"-P", node.string(), "-P", (node / "NWORK").string(), "-e", "trace=openat,%%stat", "-e",
         "inject=openat:error=ENOENT:when=1", "-e", "inject=%%stat:error=ENOENT:when=1"},
        "node1", trace);
    EXPECT_EQ(run.output, jumpReportBytes("Main Menu", "Files Menu")) << trace;
    std::size_t injected = 0;
    for (const std::string& line : linesOf(trace)) {
        injected += line.find("(INJECTED)") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(injected, 2U) << trace;
    EXPECT_EQ(readFileBytes(doorFile()), withMenuCode(record(4), 5));
}

// A host that replaces the file as fast as it can, each time with a complete record of its own
// renamed over the old one (made as an unnamed file, then linked in, so that the name never
// holds a short file and is never missing), while jumps run: every jump is made into the file
// the host has at its write, no jump changes any byte of a host's record but the menu code, and
// each jump names a menu that a record it could have read held.
TEST_F(DoorFileRaceTest, HostReplacingCompleteRecordsWhileJumpsRunLosesNoByte) {
    const fs::path nwork = makeDir("node1/NWORK");
    const fs::path kept = makeDir("kept");
    writeFile("node1/NWORK/DOORS.TMP", record(4));
    const auto hostBytes = [](std::uint32_t sequence) {
        std::string bytes =
            hostRecord(sequence % 2 == 0 ? 4 : 6, static_cast<std::uint8_t>(sequence));
        std::memcpy(bytes.data() + 100, &sequence, sizeof sequence);
        return bytes;
    };
    HostProcess host([&]() -> int {
        const std::string name = (nwork / "DOORS.TMP").string();
        const std::string newName = (nwork / "NEW.TMP").string();
        for (std::uint32_t sequence = 1;; ++sequence) {
            const int file = open(nwork.c_str(), O_TMPFILE | O_WRONLY, 0644);
            if (file < 0) {
                return 2;
            }
            const std::string bytes = hostBytes(sequence);
            if (write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(recordSize)) {
                return 3;
            }
            const std::string keptName = (kept / std::to_string(sequence)).string();
            // Linked where the test finds it afterwards, then renamed over the record's name.
            if (linkat(file, "", AT_FDCWD, keptName.c_str(), AT_EMPTY_PATH) != 0 &&
                linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(file)).c_str(), AT_FDCWD,
                       keptName.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                return 4;
            }
            if (link(keptName.c_str(), newName.c_str()) != 0 ||
                rename(newName.c_str(), name.c_str()) != 0) {
                return 5;
            }
            close(file);
        }
    });
    const char* const targets[] = {"files", "sysop"};
    // The host's codes and the jumps' own.
    const std::set<std::string> readable = {"Main Menu", "Mesage Menu", "Files Menu", "Sysop Menu"};
    for (int i = 0; i < 200; ++i) {
        const std::string target = targets[i % 2];
        const RunResult run = runRedirected({tarnwickCommand({"node1", target}), dir()});
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        const std::string to = target == "files" ? "Files Menu" : "Sysop Menu";
        bool named = false;
        for (const std::string& from : readable) {
            named = named || run.output == jumpReportBytes(from, to);
        }
        EXPECT_TRUE(named) << run.output;
    }
    host.stop();

    std::size_t records = 0;
    std::size_t rewritten = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kept)) {
        const auto sequence = static_cast<std::uint32_t>(std::stoul(entry.path().filename()));
        const std::string original = hostBytes(sequence);
        const std::string bytes = readFileBytes(entry.path());
        ++records;
        ASSERT_EQ(bytes.size(), recordSize) << sequence;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i != menuCodeOffset && i != menuCodeOffset + 1) {
                ASSERT_EQ(bytes[i], original[i]) << "record " << sequence << ", byte " << i;
            }
        }
        const std::uint16_t code = menuCodeOf(bytes).value_or(0);
        const std::uint16_t hostCode = menuCodeOf(original).value_or(0);
        EXPECT_TRUE(code == hostCode || code == 5 || code == 7) << code;
        rewritten += code != hostCode ? 1 : 0;
    }
    EXPECT_GT(records, 200U);
    EXPECT_GT(rewritten, 0U);
}

// A host that edits its own bytes of the record in place as fast as it can while jumps run: each
// jump writes only the code's two bytes, so no edit of the host's is ever undone by a jump
// writing back the bytes it read, and every jump is made.
TEST_F(DoorFileRaceTest, HostEditingTheRecordInPlaceWhileJumpsRunLosesNoEdit) {
    writeFile("node1/NWORK/DOORS.TMP", record(4));
    int stop[2];
    int told[2];
    ASSERT_EQ(pipe(stop), 0);
    ASSERT_EQ(pipe(told), 0);
    HostProcess host([&]() -> int {
        close(stop[1]);
        close(told[0]);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        const int file = open(doorFile().c_str(), O_RDWR);
        std::uint32_t last = 0;
        std::uint32_t lost = 0;
        char ignored = 0;
        // Each edit reads the counter back first: a value other than the host's last is an
        // edit that a jump undid.
        while (read(stop[0], &ignored, 1) < 0 && errno == EAGAIN) {
            std::uint32_t found = 0;
            if (pread(file, &found, sizeof found, 100) != sizeof found) {
                return 2;
            }
            lost += found != last && last != 0 ? 1 : 0;
            ++last;
            if (pwrite(file, &last, sizeof last, 100) != sizeof last) {
                return 3;
            }
        }
        const std::uint32_t counts[] = {last, lost};
        return write(told[1], counts, sizeof counts) == sizeof counts ? 0 : 4;
    });
    close(stop[0]);
    close(told[1]);
    const std::set<std::string> readable = {"Main Menu", "Files Menu", "Sysop Menu"};
    for (int i = 0; i < 200; ++i) {
        const char* target = i % 2 == 0 ? "files" : "sysop";
        const RunResult run = runRedirected({tarnwickCommand({"node1", target}), dir()});
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        bool named = false;
        for (const std::string& from : readable) {
            named = named ||
                    run.output == jumpReportBytes(from, i % 2 == 0 ? "Files Menu" : "Sysop Menu");
        }
        EXPECT_TRUE(named) << run.output;
    }
    close(stop[1]);
    std::uint32_t counts[2] = {0, 0};
    EXPECT_EQ(read(told[0], counts, sizeof counts), static_cast<ssize_t>(sizeof counts));
    close(told[0]);
    EXPECT_EQ(host.wait(), 0);
    EXPECT_GT(counts[0], 200U) << "edits made";
    EXPECT_EQ(counts[1], 0U) << "edits undone by a jump";
    std::string expected = withMenuCode(record(4), 7);
    std::memcpy(expected.data() + 100, &counts[0], sizeof counts[0]);
    EXPECT_EQ(readFileBytes(doorFile()), expected);
}

// A file-size limit that the write would pass is "Disk full", and the write is undone first: a
// whole record cut inside its code, or a missing file given a record, is left as it was.
TEST_F(DoorFileTest, FileSizeLimitIsDiskFullAndLeavesTheFileAsItWas) {
    struct LimitCase {
        const char* label;
        std::optional<std::string> file; // nullopt: missing, created empty by the read
        const char* limit;
        bool jumps;
    };
    const LimitCase cases[] = {
        {"whole record, 29 bytes", record(4), "29", false},
        {"whole record, 30 bytes", record(4), "30", true},
        {"missing file, 29 bytes", std::nullopt, "29", false},
        {"missing file, 100 bytes", std::nullopt, "100", false},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dir() / "node1");
        makeDir("node1/NWORK");
        if (c.file) {
            writeFile("node1/NWORK/DOORS.TMP", *c.file);
        }
        std::vector<std::string> command = {"prlimit", std::string("--fsize=") + c.limit};
        for (const std::string& part : tarnwickCommand({"node1", "files"})) {
            command.push_back(part);
        }
        // To a pipe: the limit would cut a file that the output went to.
        const RunResult run = runRedirected({command, dir(), OutputTo::Pipe});
        const std::string before = c.file.value_or("");
        if (c.jumps) {
            EXPECT_EQ(run.output, jumpReportBytes("Main Menu", "Files Menu"));
            EXPECT_EQ(readFileBytes(doorFile()), withMenuCode(before, 5));
            continue;
        }
        EXPECT_EQ(run.output, failureReportBytes("Disk full", "1000:0230"));
        EXPECT_EQ(readFileBytes(doorFile()), before);
    }
}

// With neither standard input nor output a terminal, no stop could leave a terminal setting
// changed: the stop signals are left as they were, and only the break keys, the file-size limit
// and a closed pipe are held off, blocked for the run in one call.
TEST_F(DoorFileTest, RunWithoutATerminalHoldsOffOnlyTheBreakKeysAndTheLimitSignals) {
    if (const std::string unavailable = straceUnavailable(); !unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    if (tarnwickRunsUnderEmulator()) {
        GTEST_SKIP() << emulatorSkipReason("sets signals of its own");
    }
    writeFile("node1/NWORK/DOORS.TMP", record(4));
    std::string trace;
    const RunResult run = tracedJump({"-e", "trace=rt_sigaction,rt_sigprocmask"}, "node1", trace);
    EXPECT_EQ(run.output, jumpReportBytes("Main Menu", "Files Menu"));
    // A sanitizer runtime sets handlers and masks of its own: only the run's signals count.
    const std::regex ownSignal(
        R"(SIG(INT|QUIT|TSTP|TTIN|TTOU|XFSZ|PIPE)\b|\[(INT|QUIT|TSTP|TTIN|TTOU|XFSZ|PIPE)\b)");
    std::vector<std::string> calls;
    for (const std::string& line : linesOf(trace)) {
        if (std::regex_search(line, ownSignal)) {
            calls.push_back(line.substr(0, line.find(", NULL")));
        }
    }
    const std::vector<std::string> expected = {"rt_sigprocmask(SIG_BLOCK, [INT QUIT PIPE XFSZ]"};
    EXPECT_EQ(calls, expected) << trace;
}

TEST_F(DoorFileTest, TooFewDescriptorsIsTooManyFiles) {
#ifdef TARNWICK_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own";
#endif
    if (tarnwickRunsUnderEmulator()) {
        GTEST_SKIP() << emulatorSkipReason(
            "opens the program's file on a descriptor of its own: with three it cannot start");
    }
    writeFile("node1/NWORK/DOORS.TMP", record(4));
    // Standard input, output and error take the three descriptors there are: the first open,
    // of NWORK to find DOORS.TMP in it, fails (the node path's step, 1000:0100). The opens of
    // DOORS.TMP itself are failed one by one in NoDescriptorForTheFileIsTooManyFilesAtItsStep.
    const RunResult run = jump("node1", 3);
    EXPECT_EQ(run.output, failureReportBytes("Too many files", "1000:0100"));
    EXPECT_EQ(readFileBytes(doorFile()), record(4));
}

} // namespace
} // namespace tarnwick::testing
