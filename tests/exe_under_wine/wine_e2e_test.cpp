// tarnwick.exe under wine on real node directories (wine's Z: is this machine's root), run on
// one tree while this build's own tarnwick runs on an identical one: the same redirected bytes
// but for the location pair, the same exit status, the same record afterwards.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/binary_under_test.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "wine_run.hpp"

extern char** environ;

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

// A record with a pattern in every byte and code 4 (Main Menu) at bytes 28-29.
std::string patternedBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    }
    if (size > menuCodeOffset + 1) {
        bytes[menuCodeOffset] = 4;
        bytes[menuCodeOffset + 1] = 0;
    }
    return bytes;
}

enum class Tree { Record, ShortFile, LongFile, NoDoorsFile, NoNwork };

void buildTree(const fs::path& root, Tree tree) {
    const fs::path nwork = root / "NODE1" / "NWORK";
    if (tree == Tree::NoNwork) {
        fs::create_directories(root / "NODE1");
        return;
    }
    fs::create_directories(nwork);
    if (tree == Tree::NoDoorsFile) {
        return;
    }
    const std::size_t size = tree == Tree::ShortFile  ? 40
                             : tree == Tree::LongFile ? 300
                                                      : recordSize;
    const std::string bytes = patternedBytes(size);
    const int fd = ::open((nwork / "DOORS.TMP").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

struct WineCase {
    const char* name;
    std::vector<std::string> arguments;
    Tree tree;
    const char* failure; // the report's message, or nullptr for a run that ends with status 0
};

const WineCase wineCases[] = {
    {"Doors", {"NODE1", "doors"}, Tree::Record, nullptr},
    {"Logon", {"NODE1", "LOGON"}, Tree::Record, nullptr},
    {"Main", {"NODE1", "Main"}, Tree::Record, nullptr},
    {"Files", {"NODE1", "files"}, Tree::Record, nullptr},
    {"Message", {"NODE1", "MESSAGE"}, Tree::Record, nullptr},
    {"Sysop", {"NODE1", "sysop", "ignored"}, Tree::Record, nullptr},
    {"UsageWithoutWords", {}, Tree::Record, nullptr},
    {"UsageWithOneWord", {"NODE1"}, Tree::Record, nullptr},
    {"UnknownWord", {"NODE1", "lobby"}, Tree::Record, nullptr},
    {"MissingDoorsFileIsCreated", {"NODE1", "FILES"}, Tree::NoDoorsFile, nullptr},
    {"ShortFile", {"NODE1", "FILES"}, Tree::ShortFile, nullptr},
    {"LongFile", {"NODE1", "FILES"}, Tree::LongFile, nullptr},
    {"DosFormSeparators", {"NODE1\\NWORK\\..\\", "SYSOP"}, Tree::Record, nullptr},
    {"MissingNwork", {"NODE1", "FILES"}, Tree::NoNwork, "Path not found"},
    {"BadName", {"NODE+1", "FILES"}, Tree::Record, "Bad file name"},
    {"ClimbAboveTheRoot", {"\\..\\NODE1", "FILES"}, Tree::Record, "Bad file name"},
    {"DriveWithNothingBehindIt", {"Q:\\NODE1", "FILES"}, Tree::Record, "Device unavailable"},
    {"DeviceNameAsDirectory", {"NUL\\NODE1", "FILES"}, Tree::Record, "Path not found"},
    {"DeviceNameWithExtensionAsDirectory",
     {"NODE1\\COM1.TXT", "FILES"},
     Tree::Record,
     "Path not found"},
};

// The case's name for GoogleTest's listing, instead of its bytes.
void PrintTo(const WineCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class WineEndToEndTest : public TempDirTest, public ::testing::WithParamInterface<WineCase> {};

TEST_P(WineEndToEndTest, GivesTheLinuxBuildsBytesStatusAndRecord) {
    const WineCase& testCase = GetParam();
    // Two trees with names of one length, so that both resolved paths are equally long.
    const fs::path linuxRoot = makeDir("L");
    const fs::path windowsRoot = makeDir("W");
    buildTree(linuxRoot, testCase.tree);
    buildTree(windowsRoot, testCase.tree);
    const std::optional<std::string> before = doorsFile(windowsRoot);

    std::vector<std::string> linuxCommand{LINUX_TARNWICK};
    linuxCommand.insert(linuxCommand.end(), testCase.arguments.begin(), testCase.arguments.end());
    const RunResult linuxRun = runCommand(linuxCommand, linuxRoot, OutputTo::Pipe);
    const RunResult windowsRun = runTarnwick(testCase.arguments, windowsRoot, OutputTo::Pipe);

    EXPECT_EQ(testCase.failure == nullptr ? 0 : 255, windowsRun.exitStatus);
    EXPECT_EQ(linuxRun.exitStatus, windowsRun.exitStatus);
    EXPECT_EQ(withoutLocation(linuxRun.output), withoutLocation(windowsRun.output));
    if (testCase.failure != nullptr) {
        EXPECT_NE(windowsRun.output.find(std::string(testCase.failure) + " in module TARNWICK"),
                  std::string::npos)
            << windowsRun.output;
        EXPECT_EQ(before, doorsFile(windowsRoot)) << "a failed run changed the record";
    }
    EXPECT_EQ(doorsFile(linuxRoot), doorsFile(windowsRoot));
}

INSTANTIATE_TEST_SUITE_P(Cases, WineEndToEndTest, ::testing::ValuesIn(wineCases),
                         [](const ::testing::TestParamInfo<WineCase>& info) {
                             return std::string(info.param.name);
                         });

// file_holder.exe under wine, holding NODE1\NWORK\DOORS.TMP until its standard input ends.
class FileHolder {
public:
    FileHolder(const char* mode, const fs::path& directory) {
        std::vector<std::string> words = tarnwickCommand({});
        words.back() = FILE_HOLDER; // the launcher's words stay, the binary is the holder
        words.emplace_back(mode);
        words.emplace_back("NODE1\\NWORK\\DOORS.TMP");
        const std::vector<char*> argv = pointersTo(words);
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        release = input[1];
        reply = output[0];
    }
    ~FileHolder() {
        if (release >= 0) {
            ::close(release);
        }
        if (reply >= 0) {
            ::close(reply);
        }
        if (pid > 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    /// The holder's first line ("held" or "held wine"), waited for at most 20 s.
    std::string firstLine() {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (reply >= 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{reply, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) {
                continue;
            }
            char c = 0;
            if (::read(reply, &c, 1) != 1 || c == '\n') {
                return line;
            }
            if (c != '\r') { // the C runtime's text mode ends the line with CR LF
                line.push_back(c);
            }
        }
        return line;
    }

private:
    pid_t pid = -1;
    int release = -1;
    int reply = -1;
};

class WineHeldFileTest : public TempDirTest {};

TEST_F(WineHeldFileTest, FileOpenedUnsharedByAnotherProcessIsPermissionDenied) {
    buildTree(dir(), Tree::Record);
    const std::optional<std::string> before = doorsFile(dir());
    FileHolder holder("share", dir());
    ASSERT_EQ(holder.firstLine().substr(0, 4), "held");

    const RunResult run = runTarnwick({"NODE1", "FILES"}, dir(), OutputTo::Pipe);

    EXPECT_EQ(255, run.exitStatus);
    EXPECT_NE(run.output.find("Permission denied in module TARNWICK"), std::string::npos)
        << run.output;
    EXPECT_EQ(before, doorsFile(dir()));
}

TEST_F(WineHeldFileTest, RecordLockedByAnotherProcessIsPermissionDenied) {
    buildTree(dir(), Tree::Record);
    const std::optional<std::string> before = doorsFile(dir());
    FileHolder holder("lock", dir());
    const std::string held = holder.firstLine();
    ASSERT_EQ(held.substr(0, 4), "held");
    if (held == "held wine") {
        GTEST_SKIP() << "wine's byte-range locks do not block ReadFile or WriteFile";
    }

    const RunResult run = runTarnwick({"NODE1", "FILES"}, dir(), OutputTo::Pipe);

    EXPECT_EQ(255, run.exitStatus);
    EXPECT_NE(run.output.find("Permission denied in module TARNWICK"), std::string::npos)
        << run.output;
    EXPECT_EQ(before, doorsFile(dir()));
}

TEST_F(WineHeldFileTest, ReadOnlyFileIsAnAccessError) {
    if (tarnwickRunsUnderEmulator() && ::geteuid() == 0) {
        GTEST_SKIP() << "wine run as root writes a read-only file (the Unix mode is not enforced "
                        "for root)";
    }
    buildTree(dir(), Tree::Record);
    ::chmod((dir() / "NODE1" / "NWORK" / "DOORS.TMP").c_str(), 0444);
    const std::optional<std::string> before = doorsFile(dir());

    const RunResult run = runTarnwick({"NODE1", "FILES"}, dir(), OutputTo::Pipe);

    EXPECT_EQ(255, run.exitStatus);
    EXPECT_NE(run.output.find("Path/File access error in module TARNWICK"), std::string::npos)
        << run.output;
    EXPECT_EQ(before, doorsFile(dir()));
}

} // namespace
} // namespace tarnwick::testing
