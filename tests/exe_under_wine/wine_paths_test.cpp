// tarnwick.exe under wine on paths that only Windows has: a current directory whose name has
// characters that code page 437 lacks, and a second drive with its own current directory.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/binary_under_test.hpp"
#include "support/door_record.hpp"
#include "support/exe_under_wine.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

// NODE1\NWORK\DOORS.TMP below directory: a full record with code 4 (Main Menu).
fs::path buildNode(const fs::path& directory) {
    const fs::path file = directory / "NODE1" / "NWORK" / "DOORS.TMP";
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << patternedRecord();
    EXPECT_TRUE(out.flush());
    return file;
}

// The menu code that the record holds.
std::optional<std::uint16_t> menuCode(const fs::path& file) {
    return menuCodeOf(readFileBytes(file));
}

struct DirectoryNameCase {
    const char* name;
    const char* directory; // UTF-8, as wine gives the host's names to Windows as UTF-16
};

// Code page 437 has "ó" but not "Ł" or "ź"; it has none of the Japanese; the clef is a
// surrogate pair in UTF-16.
const DirectoryNameCase directoryNameCases[] = {
    {"Ascii", "Lodz"},
    {"PolishLetters", "\xC5\x81\xC3\xB3"
                      "d\xC5\xBA"},
    {"NoCodePage437Letter", "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"SurrogatePair", "clef\xF0\x9D\x84\x9E"},
};

void PrintTo(const DirectoryNameCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class WineCurrentDirectoryTest : public ExeUnderWineTest,
                                 public ::testing::WithParamInterface<DirectoryNameCase> {};

TEST_P(WineCurrentDirectoryTest, RelativePathJumpsWhateverTheDirectoryIsCalled) {
    const fs::path current = makeDir(GetParam().directory);
    const fs::path file = buildNode(current);

    const RunResult run = runTarnwick({"NODE1", "FILES"}, current, OutputTo::Pipe);

    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_NE(run.output.find("to Files Menu."), std::string::npos) << run.output;
    EXPECT_EQ(std::optional<std::uint16_t>(filesMenuCode), menuCode(file));
}

INSTANTIATE_TEST_SUITE_P(Names, WineCurrentDirectoryTest, ::testing::ValuesIn(directoryNameCases),
                         [](const ::testing::TestParamInfo<DirectoryNameCase>& info) {
                             return std::string(info.param.name);
                         });

// The Windows form of a host path on wine's Z: drive, this machine's root.
std::string onDriveZ(const fs::path& path) {
    std::string text = "Z:" + path.string();
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }
    return text;
}

// Runs wine's cmd with one command line in directory, standard input /dev/null and output to
// a pipe.
RunResult runCmd(const std::string& line, const fs::path& directory) {
    std::vector<std::string> words = tarnwickCommand({});
    words.back() = "cmd"; // the launcher's words stay, the program is wine's cmd
    words.emplace_back("/c");
    words.push_back(line);
    return runRedirected({words, directory, OutputTo::Pipe});
}

// Drive D: of the wine prefix, a link to a directory of the test, removed at the end.
class WineSecondDriveTest : public ExeUnderWineTest {
protected:
    void SetUp() override {
        ExeUnderWineTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        const char* prefix = std::getenv("WINEPREFIX");
        if (prefix == nullptr) {
            GTEST_SKIP() << "needs a private wine prefix (WINEPREFIX)";
        }
        link = fs::path(prefix) / "dosdevices" / "d:";
        if (fs::exists(fs::symlink_status(link))) {
            link.clear();
            GTEST_SKIP() << "the prefix has a drive D: already";
        }
        fs::create_directory_symlink(makeDir("D"), link);
    }
    void TearDown() override {
        if (!link.empty()) {
            std::error_code ignored;
            fs::remove(link, ignored);
        }
        ExeUnderWineTest::TearDown();
    }
    fs::path link;
};

struct SecondDriveCase {
    const char* dosPath;
    int exitStatus;
    std::uint16_t menuCodeAfter;
};

// Both in one test: the drive letter is the prefix's, one for every test running at once.
// cmd keeps each drive's current directory ("=D:") when it changes drive, as Windows does.
const SecondDriveCase secondDriveCases[] = {
    {"D:NODE1", 0, filesMenuCode}, // from D's current directory, D:\SUB
    {"D:\\NODE1", 255, 4},         // from D's root: Path not found
};

TEST_F(WineSecondDriveTest, DriveLetterStartsAtThatDrivesOwnCurrentDirectory) {
    const fs::path here = makeDir("C");
    const std::string exe = tarnwickCommand({}).back();
    for (const SecondDriveCase& c : secondDriveCases) {
        SCOPED_TRACE(c.dosPath);
        const fs::path onD = buildNode(dir() / "D" / "SUB");
        const std::string line = "cd /d D:\\SUB & cd /d " + onDriveZ(here) + " & " + onDriveZ(exe) +
                                 " " + c.dosPath + " FILES";

        const RunResult run = runCmd(line, here);

        EXPECT_EQ(c.exitStatus, run.exitStatus) << run.output;
        const char* expected = c.exitStatus == 0 ? "to Files Menu." : "Path not found in module";
        EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
        EXPECT_EQ(std::optional<std::uint16_t>(c.menuCodeAfter), menuCode(onD));
    }
}

} // namespace
} // namespace tarnwick::testing
