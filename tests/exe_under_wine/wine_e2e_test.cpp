// tarnwick.exe under wine on real node directories (wine's Z: is this machine's root), run on
// one tree while this build's own tarnwick runs on an identical one: the same redirected bytes
// but for the location pair, the same exit status, the same record afterwards.
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/binary_under_test.hpp"
#include "support/door_record.hpp"
#include "support/exe_under_wine.hpp"
#include "support/expected_output.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

// The starting state of NODE1 for a run, from a complete record down to a node without its NWORK
// directory.
enum class Tree { Record, ShortFile, LongFile, NoDoorsFile, NoNwork };

// Returns void because ASSERT_TRUE needs that; a failed write therefore ends only this function,
// and the calling test goes on with the failure recorded.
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
    // NoNwork and NoDoorsFile have returned by now, so the last branch is reached by Tree::Record
    // alone.
    const std::size_t size = tree == Tree::ShortFile  ? 40
                             : tree == Tree::LongFile ? 300
                                                      : recordSize;
    std::ofstream file(nwork / "DOORS.TMP", std::ios::binary);
    file << patternedRecord({.size = size});
    // Flushing here makes a write error visible; left to the stream's destructor it would be lost,
    // and the run would start from an incomplete file.
    ASSERT_TRUE(file.flush());
}

// One row drives both builds: the same arguments and the same starting tree, with the expected
// ending judged from failure.
struct WineCase {
    const char* name;
    std::vector<std::string> arguments;
    Tree tree;
    const char* failure; // the report's message, or nullptr for a run that ends with status 0
};

// A nullptr does not mean that a jump took place: the usage screen and the unknown word also end
// with status 0. Names become test name suffixes, so they must be unique and hold only letters,
// digits or underscores.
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

class WineEndToEndTest : public ExeUnderWineTest, public ::testing::WithParamInterface<WineCase> {};

// Each build gets a tree of its own, since a run may change the record and the second would
// otherwise start from what the first left.
TEST_P(WineEndToEndTest, GivesTheLinuxBuildsBytesStatusAndRecord) {
    const WineCase& testCase = GetParam();
    // Two trees with names of one length, so that both resolved paths are equally long.
    const fs::path linuxRoot = makeDir("L");
    const fs::path windowsRoot = makeDir("W");
    buildTree(linuxRoot, testCase.tree);
    buildTree(windowsRoot, testCase.tree);
    // Taken before either run. It is empty for the trees without DOORS.TMP, so the later
    // comparison also notices a file that a failed run created.
    const std::optional<std::string> before = doorsFile(windowsRoot);

    std::vector<std::string> linuxCommand{LINUX_TARNWICK};
    linuxCommand.insert(linuxCommand.end(), testCase.arguments.begin(), testCase.arguments.end());
    // Each root is its run's current directory, which is where the relative NODE1 of the arguments
    // is found.
    const RunResult linuxRun = runRedirected({linuxCommand, linuxRoot, OutputTo::Pipe});
    const RunResult windowsRun = runTarnwick(testCase.arguments, windowsRoot, OutputTo::Pipe);

    // Comparing the builds with each other would miss a wrong status they share, so the table
    // comes first: MissingNwork has a message and must give 255, Doors has none and must give 0.
    EXPECT_EQ(testCase.failure == nullptr ? 0 : 255, windowsRun.exitStatus);
    EXPECT_EQ(linuxRun.exitStatus, windowsRun.exitStatus);
    EXPECT_EQ(withoutLocation(linuxRun.output), withoutLocation(windowsRun.output));
    if (testCase.failure != nullptr) {
        // Searched for within the output because the banner and the location surround it; the
        // equality above extends the result to the Linux build.
        EXPECT_NE(windowsRun.output.find(failureLine(testCase.failure, "")), std::string::npos)
            << windowsRun.output;
        EXPECT_EQ(before, doorsFile(windowsRoot)) << "a failed run changed the record";
    }
    // A successful run may change the record, so here the two trees are compared with each other
    // and not with the starting bytes.
    EXPECT_EQ(doorsFile(linuxRoot), doorsFile(windowsRoot));
}

// The generator puts the row's name in the test name in place of its index, so a single case can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, WineEndToEndTest, ::testing::ValuesIn(wineCases),
                         [](const ::testing::TestParamInfo<WineCase>& info) {
                             return std::string(info.param.name);
                         });

// file_holder.exe under wine, holding NODE1\NWORK\DOORS.TMP until its standard input ends: the
// Windows build's, beside the tarnwick.exe under test.
class FileHolder {
public:
    // Directory becomes the holder's current directory, so the tree must already be built there.
    // The piped input stays open and keeps the process holding the file.
    FileHolder(const char* mode, const fs::path& directory)
        : holder({holderCommand(mode), directory, OutputTo::Pipe, InputFrom::Pipe}) {}
    // The destructor ends the process, so exactly one object may own it.
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    // The input has to be closed before the wait: the holder runs until its input ends, and
    // waiting first would never return.
    ~FileHolder() {
        holder.closeInput();
        holder.wait();
    }

    /// The holder's first line ("held" or "held wine").
    std::string firstLine() { return holder.readLine(); }

private:
    // Without arguments the command's last word is the executable, which is replaced before the
    // mode and file are appended: dir/tarnwick.exe becomes dir/tests/windows/file_holder.exe.
    static std::vector<std::string> holderCommand(const char* mode) {
        std::vector<std::string> words = tarnwickCommand({});
        // The launcher's words stay, the binary is the holder.
        words.back() =
            (fs::path(words.back()).parent_path() / "tests" / "windows" / "file_holder.exe")
                .string();
        words.emplace_back(mode);
        words.emplace_back("NODE1\\NWORK\\DOORS.TMP");
        return words;
    }
    RunningProgram holder;
};

using WineHeldFileTest = ExeUnderWineTest;

TEST_F(WineHeldFileTest, FileOpenedUnsharedByAnotherProcessIsPermissionDenied) {
    buildTree(dir(), Tree::Record);
    const std::optional<std::string> before = doorsFile(dir());
    FileHolder holder("share", dir());
    // Reading this line blocks until the holder reports, so the run below cannot get to the file
    // first. The prefix check accepts both forms of the answer.
    ASSERT_EQ(holder.firstLine().substr(0, 4), "held");

    const RunResult run = runTarnwick({"NODE1", "FILES"}, dir(), OutputTo::Pipe);

    EXPECT_EQ(255, run.exitStatus);
    EXPECT_NE(run.output.find("Permission denied in module TARNWICK"), std::string::npos)
        << run.output;
    // The holder is still alive here; the read goes through the host's file system, where wine's
    // sharing rules do not apply.
    EXPECT_EQ(before, doorsFile(dir()));
}

TEST_F(WineHeldFileTest, RecordLockedByAnotherProcessIsPermissionDenied) {
    buildTree(dir(), Tree::Record);
    const std::optional<std::string> before = doorsFile(dir());
    FileHolder holder("lock", dir());
    const std::string held = holder.firstLine();
    ASSERT_EQ(held.substr(0, 4), "held");
    // The lock can only be tested where it blocks other processes, and the holder's answer tells
    // which case this is. Skipping returns from the test, and the destructor still ends the
    // holder.
    if (held == "held wine") {
        GTEST_SKIP() << "wine's byte-range locks do not block ReadFile or WriteFile";
    }

    const RunResult run = runTarnwick({"NODE1", "FILES"}, dir(), OutputTo::Pipe);

    EXPECT_EQ(255, run.exitStatus);
    EXPECT_NE(run.output.find("Permission denied in module TARNWICK"), std::string::npos)
        << run.output;
    EXPECT_EQ(before, doorsFile(dir()));
}

// The refusal comes from the file itself and not from another program, so the message differs from
// that of the two tests above.
TEST_F(WineHeldFileTest, ReadOnlyFileIsAnAccessError) {
    if (::geteuid() == 0) {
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
    // Mode 0444 still allows reading, so the bytes can be compared without restoring the mode.
    EXPECT_EQ(before, doorsFile(dir()));
}

} // namespace
} // namespace tarnwick::testing
