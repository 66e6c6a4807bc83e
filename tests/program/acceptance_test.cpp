// Acceptance cases for the whole program: the real binary on real node directories, its
// redirected output compared byte for byte.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/door_record.hpp"
#include "support/expected_output.hpp"
#include "support/lock_holder.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

// Every failure to resolve a node path is reported at the node path's step.
constexpr std::string_view nodePathStep = "1000:0100";

// Gives an empty string for a count of zero, which the path length cases rely on when they want no
// leading ".\" pieces.
std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

// Checks the one-line failure report after the banner; hands back the XXXX:XXXX location.
::testing::AssertionResult isFailureReport(const RunResult& result, std::string_view message,
                                           std::string* location = nullptr) {
    // Looked at before the output, so that a run that crashed or ended normally is reported by its
    // status and signal instead of as a text mismatch.
    if (result.exitStatus != 255) {
        return ::testing::AssertionFailure()
               << "exit status " << result.exitStatus << " (signal " << result.signal
               << "), output: " << ::testing::PrintToString(result.output);
    }
    // The start is built with an empty location, so what remains of the output must be just the
    // location and the line end: 4 + 1 + 4 characters and CR LF, 11 bytes. Anything printed after
    // the report makes the match fail.
    const std::string expectedStart = bannerBytes() + crlf("") + failureLine(message, "");
    const std::regex form(R"(^[0-9A-F]{4}:[0-9A-F]{4}\r\n$)");
    // Searching backwards from position 0 can match only at the very start. This test has to come
    // first: with an output shorter than the expected start, substr would throw instead of giving
    // a failed assertion.
    if (result.output.rfind(expectedStart, 0) != 0 ||
        !std::regex_match(result.output.substr(expectedStart.size()), form)) {
        return ::testing::AssertionFailure()
               << "output " << ::testing::PrintToString(result.output) << " is not the report "
               << ::testing::PrintToString(expectedStart) << "XXXX:XXXX\\r\\n";
    }
    // Set only once the whole report has matched, so a caller's string stays as it was after a
    // failed check. The 9 characters are the location without its line end.
    if (location != nullptr) {
        *location = result.output.substr(expectedStart.size(), 9);
    }
    return ::testing::AssertionSuccess();
}

// A jump from the main menu to the files menu was made, or, when error names a message, the run
// ended in that failure report at the node path's step and the record is unchanged.
void expectFilesJumpOrNodePathFailure(const RunResult& result, const char* error,
                                      const std::string& before, const fs::path& doors) {
    // A null error stands for success. The jump is expected to start from code 4, so the record
    // handed in as before must hold the main menu.
    if (error == nullptr) {
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ(jumpReportBytes("Main Menu", "Files Menu"), result.output);
        EXPECT_EQ(withMenuCode(before, 5), readFileBytes(doors));
        return;
    }
    // Compares the complete report including its location, where isFailureReport takes a location
    // of the right form and leaves its value to the caller.
    EXPECT_EQ(255, result.exitStatus);
    EXPECT_EQ(failureReportBytes(error, nodePathStep), result.output);
    EXPECT_EQ(before, readFileBytes(doors));
}

// Shared by the cases below: makeNode lays down a record, run starts the program, and the test
// then compares both the output and the bytes left in the file. A mistake that shows in just one
// of the two is still caught.
class AcceptanceTest : public TempDirTest {
protected:
    // The program starts in the test's own current directory, so a relative node name such as
    // "node1" is resolved against the same directory that hostCwd and dosCwd describe.
    static RunResult run(const std::vector<std::string>& arguments,
                         OutputTo outputTo = OutputTo::File) {
        return runTarnwick(arguments, fs::current_path(), outputTo);
    }

    // A node directory with its door-state file; returns the file's path.
    fs::path makeNode(const std::string& node, std::string_view record) {
        return writeFile(fs::path(node) / "NWORK" / "DOORS.TMP", record);
    }

    // The working directory as the program sees it, in host form and in DOS form.
    static std::string hostCwd() { return fs::current_path().string(); }
    // The program sees the host's root as drive C:, so a working directory of /tmp/x becomes
    // C:\tmp\x.
    static std::string dosCwd() { return "C:" + replaceAll(hostCwd(), "/", "\\"); }
};

TEST_F(AcceptanceTest, TypicalRunJumpsAndReportsOnFileAndPipeAlike) {
    struct StreamCase {
        const char* label;
        std::vector<std::string> arguments;
        std::uint16_t codeBefore;
        std::string output;
        std::optional<std::uint16_t> codeAfter; // nothing: the record is left as it was
    };
    // The usage case also lays down a record, with code 4, so that the comparison at the end can
    // show it was left alone.
    const StreamCase streamCases[] = {
        {"jump from the main menu",
         {"node1", "files"},
         4,
         jumpReportBytes("Main Menu", "Files Menu"),
         5},
        {"jump from the logon menu",
         {"node1", "main"},
         3,
         jumpReportBytes("Logon", "Main Menu"),
         4},
        {"usage screen", {}, 4, usageScreenBytes(), std::nullopt},
    };
    for (const StreamCase& c : streamCases) {
        // A program may buffer or translate its output differently depending on what it is
        // connected to, so the same bytes are demanded from both.
        for (const OutputTo outputTo : {OutputTo::File, OutputTo::Pipe}) {
            SCOPED_TRACE(std::string(c.label) + (outputTo == OutputTo::File ? ", file" : ", pipe"));
            // Written anew for each run. Without this the pipe run of the first case would find
            // the code 5 left by the file run and report a jump from the files menu.
            const std::string before = patternedRecord({.menuCode = c.codeBefore});
            const fs::path doors = makeNode("NODE1", before);
            const RunResult result = run(c.arguments, outputTo);
            EXPECT_EQ(0, result.exitStatus);
            EXPECT_EQ(c.output, result.output);
            // Comparing the whole file, not just the code, also shows that the other bytes of the
            // record came through unchanged.
            EXPECT_EQ(c.codeAfter ? withMenuCode(before, *c.codeAfter) : before,
                      readFileBytes(doors));
        }
    }
}

TEST_F(AcceptanceTest, EveryMenuWordInAnyLetterCaseSetsItsCode) {
    struct MenuCase {
        const char* word;
        std::uint16_t code;
        const char* toName;
    };
    // No word leads to code 1 or 2, so the codes jump from 0 to 3. For a target the name of code 6
    // is spelt "Message Menu", unlike the spelling printed when the same code is the menu being
    // left.
    const MenuCase menuCases[] = {
        {"doors", 0, "Doors Menu"},     {"DOORS", 0, "Doors Menu"},
        {"dOoRs", 0, "Doors Menu"},     {"logon", 3, "Logon"},
        {"LogOn", 3, "Logon"},          {"main", 4, "Main Menu"},
        {"Main", 4, "Main Menu"},       {"MAIN", 4, "Main Menu"},
        {"files", 5, "Files Menu"},     {"fILES", 5, "Files Menu"},
        {"message", 6, "Message Menu"}, {"Message", 6, "Message Menu"},
        {"MESSAGE", 6, "Message Menu"}, {"MeSsAgE", 6, "Message Menu"},
        {"sysop", 7, "Sysop Menu"},     {"SysOp", 7, "Sysop Menu"},
        {"SYSOP", 7, "Sysop Menu"},
    };
    // Code 3 makes the from-name "Logon" throughout. For the word logon the record is the same
    // before and after, so there the exit status and the printed report are what shows the jump.
    const std::string before = patternedRecord({.menuCode = 3});
    for (const MenuCase& c : menuCases) {
        SCOPED_TRACE(c.word);
        const fs::path doors = makeNode("NODE1", before);
        const RunResult result = run({"node1", c.word});
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ(jumpReportBytes("Logon", c.toName), result.output);
        EXPECT_EQ(withMenuCode(before, c.code), readFileBytes(doors));
    }
}

TEST_F(AcceptanceTest, FromNameFollowsTheRecordedCode) {
    struct FromCase {
        const char* label;
        std::uint16_t code; // as the record holds it: bytes 28 and 29
        const char* fromName;
    };
    // The code is a 16-bit value with its low byte at 28. 0x0500 has a low byte of 0 and 0x0106
    // one of 6, so a reader that ignored the high byte would print "Doors Menu" and "Mesage Menu"
    // where no name belongs. An unnamed code is no failure: the name is left empty and the jump is
    // made.
    const FromCase fromCases[] = {
        {"code 0", 0x0000, "Doors Menu"},
        {"code 3", 0x0003, "Logon"},
        {"code 4", 0x0004, "Main Menu"},
        {"code 5", 0x0005, "Files Menu"},
        {"code 6 is spelt with one s", 0x0006, "Mesage Menu"},
        {"code 7", 0x0007, "Sysop Menu"},
        {"code 1 has no name", 0x0001, ""},
        {"code 2 has no name", 0x0002, ""},
        {"code 8 has no name", 0x0008, ""},
        {"high byte counts: 1280", 0x0500, ""},
        {"high byte counts: 262", 0x0106, ""},
        {"minus one", 0xFFFF, ""},
        {"most negative", 0x8000, ""},
        {"high byte 0x80 beside a menu's low byte", 0x8005, ""},
    };
    for (const FromCase& c : fromCases) {
        SCOPED_TRACE(c.label);
        const std::string before = patternedRecord({.menuCode = c.code});
        const fs::path doors = makeNode("NODE1", before);
        // Message is the target in each case, so when code 6 is recorded both spellings stand in
        // one report, "Mesage Menu" as the old menu and "Message Menu" as the new one.
        const RunResult result = run({"node1", "message"});
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ(jumpReportBytes(c.fromName, "Message Menu"), result.output);
        EXPECT_EQ(withMenuCode(before, 6), readFileBytes(doors));
    }
}

TEST_F(AcceptanceTest, JumpToTheRecordedMenuStillRewritesTheRecord) {
    // The record already holds the code that files sets, so its bytes cannot tell a write from no
    // write. The modification time has to show it.
    const std::string before = patternedRecord({.menuCode = 5});
    const fs::path doors = makeNode("NODE1", before);
    // A year back leaves a gap that no coarse file clock can hide, and whole seconds survive a
    // file system that stores no fractions.
    const auto longAgo = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() -
                                                                  std::chrono::hours(24 * 365));
    fs::last_write_time(doors, longAgo);

    const RunResult result = run({"node1", "files"});
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(jumpReportBytes("Files Menu", "Files Menu"), result.output);
    EXPECT_EQ(before, readFileBytes(doors));
    EXPECT_GT(fs::last_write_time(doors), longAgo) << "the record was not written";
}

TEST_F(AcceptanceTest, CommandLineWordsAreSplitAtBlanksAndTabsOnly) {
    struct SplitCase {
        const char* label;
        std::vector<std::string> arguments;
        std::uint16_t code;
        const char* toName;
    };
    // The words come from one command line made of the arguments, not from the arguments
    // themselves. Thus {"node1 \t files"} gives two words, and "files\rsysop" gives files because
    // the line ends at the carriage return. Slashes stay inside the node word and are left to the
    // path rules.
    const SplitCase splitCases[] = {
        {"two plain words", {"node1", "files"}, 5, "Files Menu"},
        {"two plain words, another menu", {"node1", "sysop"}, 7, "Sysop Menu"},
        {"both words in capitals", {"NODE1", "SYSOP"}, 7, "Sysop Menu"},
        {"both words in mixed case", {"Node1", "SySoP"}, 7, "Sysop Menu"},
        {"blanks and tabs around and between", {"  node1\t", "\t files  "}, 5, "Files Menu"},
        {"tabs and blanks on both sides of each word",
         {"\t node1 \t", " \tsysop\t "},
         7,
         "Sysop Menu"},
        {"both words in one argument", {"node1 \t files"}, 5, "Files Menu"},
        {"both words in one argument, one blank between", {"node1 sysop"}, 7, "Sysop Menu"},
        {"a leading tab separates", {"\tnode1", "files"}, 5, "Files Menu"},
        {"words after the second are ignored",
         {"node1", "files", "sysop", "x", "y", "z", "w"},
         5,
         "Files Menu"},
        {"menu words after the second are ignored",
         {"node1", "sysop", "main", "doors"},
         7,
         "Sysop Menu"},
        {"a carriage return ends the command line", {"node1", "files\rsysop"}, 5, "Files Menu"},
        {"a carriage return ends the second word", {"node1", "sysop\rmain"}, 7, "Sysop Menu"},
        {"a trailing slash on the node path", {"node1/", "sysop"}, 7, "Sysop Menu"},
        {"a dot and doubled slashes in the node path", {"./node1//", "sysop"}, 7, "Sysop Menu"},
    };
    // Longer than a record: the bytes behind it stay as they are.
    const std::string before = patternedRecord({.size = 1000});
    for (const SplitCase& c : splitCases) {
        SCOPED_TRACE(c.label);
        const fs::path doors = makeNode("NODE1", before);
        const RunResult result = run(c.arguments);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ(jumpReportBytes("Main Menu", c.toName), result.output);
        EXPECT_EQ(withMenuCode(before, c.code), readFileBytes(doors));
    }
}

TEST_F(AcceptanceTest, MissingWordShowsUsageScreenAndTouchesNoFile) {
    struct UsageCase {
        const char* label;
        std::vector<std::string> arguments;
    };
    // The last two rows lose words to the carriage return: "node1\rfiles" leaves one word, and a
    // leading carriage return leaves none although two arguments follow. The usage screen counts
    // as a normal end, with status 0.
    const UsageCase usageCases[] = {
        {"no arguments", {}},
        {"one empty argument", {""}},
        {"two empty arguments", {"", ""}},
        {"blanks only", {"   ", " "}},
        {"blanks only, one argument", {"   "}},
        {"tabs only", {"\t\t"}},
        {"blanks and tabs only", {" \t ", "\t"}},
        {"one word", {"node1"}},
        {"one word after a blank", {"", "node1"}},
        {"one word and an empty one", {"node1", ""}},
        {"one word and a tab", {"node1", "\t"}},
        {"one word among blanks", {" node1 ", "  "}},
        {"one word after a tab", {"\t", "node1"}},
        {"second word behind a carriage return", {"node1\rfiles"}},
        {"carriage return first", {"\rnode1", "files"}},
    };
    // The directory is there but the file is not. A run that went as far as the read would create
    // DOORS.TMP, so its absence afterwards shows that the program stopped before touching the
    // node.
    makeDir("NODE1/NWORK");
    for (const UsageCase& c : usageCases) {
        SCOPED_TRACE(c.label);
        const RunResult result = run(c.arguments);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ(usageScreenBytes(), result.output);
        EXPECT_FALSE(fs::exists(dir() / "NODE1/NWORK/DOORS.TMP"));
    }
}

TEST_F(AcceptanceTest, UnknownKeywordPrintsErrorAndLeavesFileUnwritten) {
    struct KeywordCase {
        const char* label;
        std::string word;
        std::string printed; // what follows "Error: "
    };
    // The word is printed in capitals, with only a to z changed, so the byte 0xE4 stays as it is.
    // "Error: " takes 7 columns of an 80-column line: 73 letters reach column 80 and stay there,
    // while 74 would need 81 and move to a new line first. Once moved, even 200 letters go out
    // unbroken.
    const KeywordCase keywordCases[] = {
        {"abbreviation", "msg", "MSG\r\n"},
        {"abbreviation of another menu", "mess", "MESS\r\n"},
        {"mixed-case abbreviation", "Mess", "MESS\r\n"},
        {"comma is part of the word", "main,", "MAIN,\r\n"},
        {"trailing dot is part of the word", "doors.", "DOORS.\r\n"},
        {"carriage return cuts the word", "fi\rles", "FI\r\n"},
        {"high bytes pass unchanged", "m\xe4in", "M\xe4IN\r\n"},
        {"a high byte at the end passes unchanged", "main\xe9", "MAIN\xe9\r\n"},
        {"quotes are part of the word", "\"main\"", "\"MAIN\"\r\n"},
        {"line feed becomes a line end", "ma\nin", "MA\r\nIN\r\n"},
        {"word that just fits the line", std::string(73, 'k'), std::string(73, 'K') + "\r\n"},
        {"word one too long starts a new line", std::string(74, 'k'),
         "\r\n" + std::string(74, 'K') + "\r\n"},
        {"100 letters start a new line", std::string(100, 'x'),
         "\r\n" + std::string(100, 'X') + "\r\n"},
        {"long word is not wrapped", std::string(200, 'k'),
         "\r\n" + std::string(200, 'K') + "\r\n"},
    };
    const std::string before = patternedRecord({.size = 300});
    for (const KeywordCase& c : keywordCases) {
        SCOPED_TRACE(c.label);
        const fs::path doors = makeNode("NODE1", before);
        // Cut to whole seconds because the time is compared for equality below, and a file system
        // with coarser times would not give the fractions back.
        const auto longAgo = std::chrono::floor<std::chrono::seconds>(
            fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
        fs::last_write_time(doors, longAgo);
        // The record is read before the word is looked up, but an unknown word ends the run with
        // status 0 and without a write. Both the bytes and the modification time must therefore be
        // the old ones.
        const RunResult result = run({"node1", c.word});
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ(unknownWordBytes(c.printed), result.output);
        EXPECT_EQ(before, readFileBytes(doors));
        EXPECT_EQ(longAgo, fs::last_write_time(doors)) << "the file was written";
    }
}

TEST_F(AcceptanceTest, MissingFileIsCreatedByTheRead) {
    struct CreateStep {
        const char* keyword;
        std::string expectedOutput;
        std::string expectedFile; // after the step
    };
    struct CreateCase {
        const char* label;
        std::vector<CreateStep> steps; // run one after the other on the same node
    };
    // A newly created file is empty and reads as code 0, which is why the jump is reported from
    // "Doors Menu". The last case runs twice: msg creates the file and leaves it empty, then files
    // finds that empty file and writes a full record with code 5.
    const CreateCase createCases[] = {
        {"known keyword writes a zero record",
         {{"sysop", jumpReportBytes("Doors Menu", "Sysop Menu"), withMenuCode("", 7)}}},
        {"unknown keyword leaves it empty", {{"mess", unknownWordBytes("MESS\r\n"), ""}}},
        {"the empty file it leaves reads as code 0",
         {{"msg", unknownWordBytes("MSG\r\n"), ""},
          {"files", jumpReportBytes("Doors Menu", "Files Menu"), withMenuCode("", 5)}}},
    };
    const mode_t mask = umask(022);
    umask(mask);
    for (const CreateCase& c : createCases) {
        SCOPED_TRACE(c.label);
        // Cleared once per case and not per step, because the second step depends on the file the
        // first one left behind.
        fs::remove_all(dir() / "NODE1");
        makeDir("NODE1/NWORK");
        for (const CreateStep& step : c.steps) {
            SCOPED_TRACE(step.keyword);
            const RunResult result = run({"node1", step.keyword});
            EXPECT_EQ(0, result.exitStatus);
            EXPECT_EQ(step.expectedOutput, result.output);
            const fs::path doors = dir() / "NODE1/NWORK/DOORS.TMP";
            // An assertion that stops the test, as reading or examining a file that is not there
            // would only add misleading failures.
            ASSERT_TRUE(fs::is_regular_file(doors));
            EXPECT_EQ(step.expectedFile, readFileBytes(doors));
            struct stat info {};
            ASSERT_EQ(0, stat(doors.c_str(), &info));
            // A file created with 0666 loses the bits in the mask: with a mask of 022 the result
            // is 0644. The 07777 drops the file type from st_mode and keeps the permission and
            // set-id bits.
            EXPECT_EQ(0666 & ~mask, info.st_mode & 07777);
        }
    }
}

TEST_F(AcceptanceTest, RecordIsRewrittenInPlaceWhateverTheFileLength) {
    struct LengthCase {
        const char* label;
        std::string before;
        const char* fromName;
    };
    // What lies beyond the end of a short file counts as zero. In the 29-byte file, byte 28 holds
    // 0x05 and the 0x77 of byte 29 is cut off, so the code is 5 and not 0x7705. With 10 bytes both
    // halves are missing and the code is 0.
    const LengthCase lengthCases[] = {
        {"empty file", "", "Doors Menu"},
        {"10 bytes: the code reads as zero", patternedRecord({.size = 10}), "Doors Menu"},
        {"29 bytes: low byte from the file, high byte zero",
         patternedRecord({.menuCode = 0x7705, .size = 29}), "Files Menu"},
        {"exactly 256 bytes", patternedRecord({.menuCode = 7, .size = 256}), "Sysop Menu"},
        {"257 bytes", patternedRecord({.menuCode = 3, .size = 257}), "Logon"},
        {"1000 bytes", patternedRecord({.menuCode = 6, .size = 1000}), "Mesage Menu"},
    };
    for (const LengthCase& c : lengthCases) {
        SCOPED_TRACE(c.label);
        const fs::path doors = makeNode("NODE1", c.before);
        const RunResult result = run({"node1", "main"});
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ(jumpReportBytes(c.fromName, "Main Menu"), result.output);
        // The expected file is built from the old bytes, so a long file must keep its length and
        // its tail, and a short one must grow to a full record.
        EXPECT_EQ(withMenuCode(c.before, 4), readFileBytes(doors));
    }
}

// Node paths, with %H for the working directory in host form, %D for it in DOS form without its
// drive, %B for its last name and %U for enough "..\" to climb above the root.
TEST_F(AcceptanceTest, NodePathFormsResolveToTheNodeOrFail) {
    struct PathCase {
        const char* label;
        const char* node;
        const char* error; // nullptr: the jump is made
    };
    // A drive other than C: is refused whatever path follows it, and climbing above the root is an
    // error instead of stopping there. The last row's command line splits into "\"node1", "x\""
    // and files, so the node word keeps an opening quote, which no name may hold.
    const PathCase pathCases[] = {
        {"relative name", "node1", nullptr},
        {"trailing backslash", "node1\\", nullptr},
        {"trailing slash", "node1/", nullptr},
        {"doubled separators", ".\\\\sub\\\\..//node1\\\\", nullptr},
        {"dot and dot-dot with slashes", "./sub/../node1", nullptr},
        {"dot and dot-dot with backslashes", "sub\\..\\.\\node1", nullptr},
        {"up and back down by name", "..\\%B\\node1", nullptr},
        {"absolute host path", "%H/node1", nullptr},
        {"C: drive with backslashes", "C:%D\\NODE1", nullptr},
        {"lower-case drive with slashes", "c:%H/node1", nullptr},
        {"root-relative without a drive", "%D\\node1", nullptr},
        {"drive-relative C:", "C:node1", nullptr},
        {"other drive letter", "D:\\node1", "Device unavailable"},
        {"other drive letter in lower case", "d:\\node1", "Device unavailable"},
        {"other drive, relative", "z:node1", "Device unavailable"},
        {"other drive before the right path", "a:%D\\node1", "Device unavailable"},
        {"dot-dot above the root", "C:\\..%D\\node1", "Bad file name"},
        {"relative dot-dot above the root", "%Unode1", "Bad file name"},
        {"missing node directory", "node2", "Path not found"},
        {"node directory without NWORK", "sub", "Path not found"},
        {"NWORK inside NWORK", "node1\\nwork", "Path not found"},
        {"a file taken for a directory", "node1\\nwork\\doors.tmp", "Path not found"},
        {"quoted path: cut at its blank, the quote kept", "\"node1 x\"", "Bad file name"},
    };
    // Needed twice: the rows that go through sub and back step into it, and the row with sub as
    // the node must fail for want of NWORK, not for want of the directory.
    makeDir("SUB");
    const std::string host = hostCwd();
    // Drops the "C:" so that a row can put its own drive, or none, in front of %D.
    const std::string dos = dosCwd().substr(2);
    const std::string base = fs::current_path().filename().string();
    // The number of slashes is the depth: /tmp/x has two, and the three "..\" pieces made from it
    // below climb one level past the root.
    const auto depth = static_cast<std::size_t>(std::count(host.begin(), host.end(), '/'));
    const std::string before = patternedRecord();
    for (const PathCase& c : pathCases) {
        std::string node = replaceAll(c.node, "%H", host);
        node = replaceAll(node, "%D", dos);
        node = replaceAll(node, "%B", base);
        node = replaceAll(node, "%U", repeated("..\\", depth + 1));
        SCOPED_TRACE(std::string(c.label) + ": " + node);
        const fs::path doors = makeNode("NODE1", before);
        // The record is laid down before each run, so every row that resolves starts from code 4
        // again.
        const RunResult result = run({node, "files"});
        expectFilesJumpOrNodePathFailure(result, c.error, before, doors);
        // A path that fails must leave nothing behind. These are the directories a program would
        // make if it created the missing parts of the path.
        EXPECT_FALSE(fs::exists(dir() / "NODE2"));
        EXPECT_FALSE(fs::exists(dir() / "SUB/NWORK"));
        EXPECT_FALSE(fs::exists(dir() / "NODE1/NWORK/NWORK"));
    }
}

TEST_F(AcceptanceTest, ForbiddenCharacterInANameIsABadFileName) {
    // Besides the single characters, the list has two rules about dots: a name may hold one dot at
    // most, and it may not begin with one. The control character \001 is refused like the
    // punctuation.
    const char* const badNames[] = {"A+B",  "A,B",    "A;B",   "A<B",    "A=B", "A>B",
                                    "A[B",  "A]B",    "A|B",   "A*B",    "A?B", "NO:DE",
                                    "A\"B", "A\001B", "A.B.C", ".HIDDEN"};
    const std::string before = patternedRecord();
    for (const char* name : badNames) {
        // Printed in escaped form, since one of the names holds a control character that would not
        // show in the trace.
        SCOPED_TRACE(::testing::PrintToString(std::string(name)));
        // The directory exists, so only the name rule can refuse it.
        const fs::path doors = makeNode(name, before);
        EXPECT_TRUE(isFailureReport(run({name, "files"}), "Bad file name"));
        EXPECT_EQ(before, readFileBytes(doors));
    }

    SCOPED_TRACE("a quoted path is cut at its blank and keeps its quote");
    const fs::path doors = makeNode("\"NODE", before);
    // The blank inside the argument ends the first word, which leaves "\"node" as the path and
    // "one\"" as the menu word. The directory \"NODE exists, so the quote is what gets refused,
    // and the odd menu word is not reached.
    EXPECT_TRUE(isFailureReport(run({"\"node one\"", "files"}), "Bad file name"));
    EXPECT_EQ(before, readFileBytes(doors));

    SCOPED_TRACE("one dot in a name is fine");
    const fs::path dotted = makeNode("NODE.1", before);
    const RunResult result = run({"node.1", "files"});
    // The counterpart to A.B.C above: with a single dot the same kind of name resolves, and it is
    // still matched without regard to case.
    EXPECT_EQ(jumpReportBytes("Main Menu", "Files Menu"), result.output);
    EXPECT_EQ(withMenuCode(before, 5), readFileBytes(dotted));
}

TEST_F(AcceptanceTest, NamesAreMatchedWithoutCaseButNeverGuessed) {
    struct CaseFoldCase {
        const char* label;
        std::vector<const char*> doorFiles; // created holding code 4
        std::vector<const char*> emptyDirs;
        const char* node;
        const char* error;   // nullptr: the jump is made
        const char* updated; // the file that must then hold code 5
        const char* created; // a file the run must create, or nullptr
    };
    // A directory spelt just as typed is taken even beside one that differs in case. Otherwise a
    // single match without case will do, and two are refused instead of picking one. For the file
    // itself a pair is refused even if one is spelt DOORS.TMP. Folding stops at a to z, so 0xE9
    // and 0xC9 are different letters and the path is not found.
    const CaseFoldCase caseFoldCases[] = {
        {"every name in lower case",
         {"node1/nwork/doors.tmp"},
         {},
         "node1",
         nullptr,
         "node1/nwork/doors.tmp",
         nullptr},
        {"mixed-case names",
         {"Node1/NWork/Doors.Tmp"},
         {},
         "NODE1",
         nullptr,
         "Node1/NWork/Doors.Tmp",
         nullptr},
        {"missing file in a lower-case directory is created in capitals",
         {},
         {"node1/nwork"},
         "node1",
         nullptr,
         nullptr,
         "node1/nwork/DOORS.TMP"},
        {"the directory as typed wins",
         {"NODE1/NWORK/DOORS.TMP", "node1/NWORK/DOORS.TMP"},
         {},
         "node1",
         nullptr,
         "node1/NWORK/DOORS.TMP",
         nullptr},
        {"the directory as typed wins in capitals too",
         {"NODE1/NWORK/DOORS.TMP", "node1/NWORK/DOORS.TMP"},
         {},
         "NODE1",
         nullptr,
         "NODE1/NWORK/DOORS.TMP",
         nullptr},
        {"DOORS.TMP beside a doors.tmp is refused",
         {"NODE1/NWORK/DOORS.TMP", "NODE1/NWORK/doors.tmp"},
         {},
         "node1",
         "Bad file name",
         nullptr,
         nullptr},
        {"two directories differing in case, neither as typed",
         {"node1/NWORK/DOORS.TMP", "Node1/NWORK/DOORS.TMP"},
         {},
         "NODE1",
         "Bad file name",
         nullptr,
         nullptr},
        {"two NWORK directories differing in case",
         {"NODE1/nwork/DOORS.TMP", "NODE1/Nwork/DOORS.TMP"},
         {},
         "node1",
         "Bad file name",
         nullptr,
         nullptr},
        {"two files differing in case",
         {"NODE1/NWORK/doors.tmp", "NODE1/NWORK/Doors.tmp"},
         {},
         "node1",
         "Bad file name",
         nullptr,
         nullptr},
        {"high bytes match only themselves",
         {"n\xe9ud/NWORK/DOORS.TMP"},
         {},
         "n\xe9ud",
         nullptr,
         "n\xe9ud/NWORK/DOORS.TMP",
         nullptr},
        {"no case folding beyond a to z",
         {"N\xc9UD/NWORK/DOORS.TMP"},
         {},
         "n\xe9ud",
         "Path not found",
         nullptr,
         nullptr},
    };
    const std::string before = patternedRecord();
    for (const CaseFoldCase& c : caseFoldCases) {
        SCOPED_TRACE(c.label);
        // The test directory is emptied between cases, because a leftover such as Node1 beside
        // node1 would make the next case ambiguous.
        for (const fs::path& entry : fs::directory_iterator(dir())) {
            fs::remove_all(entry);
        }
        for (const char* file : c.doorFiles) {
            writeFile(file, before);
        }
        for (const char* empty : c.emptyDirs) {
            makeDir(empty);
        }
        const RunResult result = run({c.node, "files"});
        if (c.error == nullptr) {
            EXPECT_EQ(0, result.exitStatus);
            // Success without an updated file means that the run created one. A new file reads as
            // code 0, so the report then names "Doors Menu" as the menu left, not the main menu.
            EXPECT_EQ(c.updated != nullptr ? jumpReportBytes("Main Menu", "Files Menu")
                                           : jumpReportBytes("Doors Menu", "Files Menu"),
                      result.output);
        } else {
            EXPECT_TRUE(isFailureReport(result, c.error));
        }
        for (const char* file : c.doorFiles) {
            // Compared as text through string_view; two plain pointers would be compared by
            // address.
            const bool isUpdated = c.updated != nullptr && std::string_view(file) == c.updated;
            EXPECT_EQ(isUpdated ? withMenuCode(before, 5) : before, readFileBytes(dir() / file))
                << file;
        }
        // Counts the files in the whole tree, so that one created under an unexpected name or in
        // the wrong directory is noticed too. The case of a created file allows for exactly one
        // more than was laid down.
        std::size_t fileCount = 0;
        for (const auto& entry : fs::recursive_directory_iterator(dir())) {
            fileCount += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_EQ(c.doorFiles.size() + (c.created != nullptr ? 1 : 0), fileCount)
            << "a file was created that should not be";
        if (c.created != nullptr) {
            EXPECT_EQ(withMenuCode("", 5), readFileBytes(dir() / c.created));
        }
    }
}

// The limit as a user meets it: an absolute host path of at most 111 characters (129 less "C:"
// and "\NWORK\DOORS.TMP"), a relative one shorter by the working directory and a separator.
TEST_F(AcceptanceTest, ResolvedPathIsLimitedTo129CharactersWithTheWorkingDirectory) {
    enum class Form { Relative, DosAbsolute, HostAbsolute };
    struct LengthLimitCase {
        const char* label;
        std::size_t resolvedLength; // of C:\<working directory>\<name>\NWORK\DOORS.TMP
        Form form;
        std::size_t leadingDots; // ".\" pieces before a relative name
        const char* error;
    };
    // The limit applies to the resolved path and not to what was typed. A host path of 111
    // characters gains "C:" and the 16 characters of "\NWORK\DOORS.TMP" and comes to 129. Thirty
    // ".\" pieces add 60 typed characters but vanish when the path is resolved.
    const LengthLimitCase limitCases[] = {
        {"relative, exactly 129", 129, Form::Relative, 0, nullptr},
        {"relative, 130 with the working directory counted", 130, Form::Relative, 0,
         "Bad file name"},
        {"absolute, exactly 129", 129, Form::DosAbsolute, 0, nullptr},
        {"absolute, 130", 130, Form::DosAbsolute, 0, "Bad file name"},
        {"absolute host path of 111 characters", 129, Form::HostAbsolute, 0, nullptr},
        {"absolute host path of 112 characters", 130, Form::HostAbsolute, 0, "Bad file name"},
        {"dots resolved away do not count", 129, Form::Relative, 30, nullptr},
    };
    const std::string cwd = dosCwd();
    // What the resolved path holds besides the name: the working directory, one separator and the
    // 16 characters of the tail. With a working directory of 30 characters that is 47, which
    // leaves 82 for the name at 129 and 83 at 130.
    const std::size_t fixedPart = cwd.size() + 1 + std::string_view("\\NWORK\\DOORS.TMP").size();
    // Leaves room for a name of at least two letters. The lengths are unsigned, so without this
    // check the subtraction that sizes the name could wrap round to a huge count.
    if (fixedPart + 2 > 129) {
        GTEST_SKIP() << "working directory too long for this case";
    }
    const std::string before = patternedRecord();
    for (const LengthLimitCase& c : limitCases) {
        SCOPED_TRACE(c.label);
        const std::string name(c.resolvedLength - fixedPart, 'N');
        // Confirms the arithmetic before the run, so that a wrong length shows up as an error of
        // the test and not of the program.
        ASSERT_EQ(c.resolvedLength, (cwd + "\\" + name + "\\NWORK\\DOORS.TMP").size());
        const fs::path doors = makeNode(name, before);
        std::string node = repeated(".\\", c.leadingDots) + name;
        if (c.form == Form::DosAbsolute) {
            node = cwd + "\\" + name;
        }
        if (c.form == Form::HostAbsolute) {
            node = (dir() / name).string();
            // The 18 are the 2 characters of "C:" and the 16 of the tail, neither of which is part
            // of the typed host path.
            EXPECT_EQ(node.size(), c.resolvedLength - 18);
        }
        const RunResult result = run({node, "files"});
        expectFilesJumpOrNodePathFailure(result, c.error, before, doors);
    }
}

TEST_F(AcceptanceTest, DoorStateFileThatCannotBeUsedIsReported) {
    enum class Kind { Directory, Fifo, LinkToDirectory, LinkToFile, ReadOnlyFile };
    struct KindCase {
        const char* label;
        Kind kind;
        const char* keyword;
        int exitStatus;
        std::string expectedOutput;
    };
    // The open of the read refuses what is no file; the open of the write a read-only file.
    const KindCase kindCases[] = {
        {"a directory", Kind::Directory, "files", 255,
         failureReportBytes("Path/File access error", "1000:0110")},
        {"a FIFO, without waiting for a writer", Kind::Fifo, "files", 255,
         failureReportBytes("Path/File access error", "1000:0110")},
        {"a link to a directory", Kind::LinkToDirectory, "files", 255,
         failureReportBytes("Path/File access error", "1000:0110")},
        {"a link to a file writes the file", Kind::LinkToFile, "files", 0,
         jumpReportBytes("Main Menu", "Files Menu")},
        {"a read-only file is read but not written", Kind::ReadOnlyFile, "files", 255,
         failureReportBytes("Path/File access error", "1000:0210")},
        {"a read-only file with an unknown keyword", Kind::ReadOnlyFile, "msg", 0,
         unknownWordBytes("MSG\r\n")},
    };
    // Longer than a record: no byte of the file may change.
    const std::string before = patternedRecord({.size = 1000});
    const fs::path doors = dir() / "NODE1/NWORK/DOORS.TMP";
    const fs::path target = dir() / "TARGET";
    for (const KindCase& c : kindCases) {
        SCOPED_TRACE(c.label);
        // Both are removed because deleting a symbolic link leaves its target in place, and a
        // TARGET of the wrong kind would spoil the next case.
        fs::remove_all(dir() / "NODE1");
        fs::remove_all(target);
        makeDir("NODE1/NWORK");
        switch (c.kind) {
        case Kind::Directory:
            fs::create_directory(doors);
            break;
        case Kind::Fifo:
            ASSERT_EQ(0, mkfifo(doors.c_str(), 0666));
            break;
        case Kind::LinkToDirectory:
            fs::create_directory(target);
            fs::create_symlink(target, doors);
            break;
        case Kind::LinkToFile:
            writeFile("TARGET", before);
            fs::create_symlink(target, doors);
            break;
        case Kind::ReadOnlyFile:
            writeFile("NODE1/NWORK/DOORS.TMP", before);
            fs::permissions(doors,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            break;
        }
        const RunResult result = run({"node1", c.keyword});
        EXPECT_EQ(c.exitStatus, result.exitStatus);
        EXPECT_EQ(c.expectedOutput, result.output);
        // The link must still be a link, which rules out a write that puts a new file in its
        // place. The new code has to arrive in the file behind it.
        if (c.kind == Kind::LinkToFile) {
            EXPECT_TRUE(fs::is_symlink(doors));
            EXPECT_EQ(withMenuCode(before, 5), readFileBytes(target));
        }
        // Holds for both keywords: files fails at the open for writing and msg does not get that
        // far, so no byte changes either way.
        if (c.kind == Kind::ReadOnlyFile) {
            EXPECT_EQ(before, readFileBytes(doors));
        }
    }
}

TEST_F(AcceptanceTest, LocksHeldByAnotherProgramAreHonoured) {
    struct LockCase {
        const char* label;
        short type;
        off_t start;
        off_t length;
        const char* keyword;
        const char* error;          // nullptr: no failure
        std::string expectedOutput; // without a failure; with one, the step's address
    };
    // A write lock shuts out reading and a read lock shuts out only writing, so the failing step
    // moves from 1000:0120 to 1000:0220. The record covers bytes 0 to 255: a lock on byte 255
    // alone is enough to refuse it, while one that starts at 256 has no effect.
    const LockCase lockCases[] = {
        {"write lock on the record refuses the read", F_WRLCK, 0, 256, "files", "Permission denied",
         "1000:0120"},
        {"write lock on one byte of the record", F_WRLCK, 255, 1, "files", "Permission denied",
         "1000:0120"},
        {"read lock on the record refuses the write", F_RDLCK, 0, 256, "files", "Permission denied",
         "1000:0220"},
        {"read lock does not stop an unknown keyword", F_RDLCK, 0, 256, "msg", nullptr,
         unknownWordBytes("MSG\r\n")},
        {"write lock behind the record does not matter", F_WRLCK, 256, 256, "files", nullptr,
         jumpReportBytes("Main Menu", "Files Menu")},
    };
    // The 600 bytes reach past the lock that covers bytes 256 to 511, so that case locks real data
    // behind the record.
    const std::string before = patternedRecord({.size = 600});
    for (const LockCase& c : lockCases) {
        SCOPED_TRACE(c.label);
        const fs::path doors = makeNode("NODE1", before);
        RunResult result;
        {
            // The block limits the holder's life to the run, so the file is read back after the
            // holder is gone.
            const LockHolder lock(doors, c.type, c.start, c.length);
            // Without a lock in place the cases that expect a refusal would fail for the wrong
            // reason, and the others would pass without testing anything.
            ASSERT_TRUE(lock.locked);
            result = run({"node1", c.keyword});
        }
        if (c.error == nullptr) {
            EXPECT_EQ(0, result.exitStatus);
            EXPECT_EQ(c.expectedOutput, result.output);
            // The keyword decides what the file must hold: files writes code 5, and msg leaves the
            // record as it was.
            EXPECT_EQ(c.keyword == std::string_view("files") ? withMenuCode(before, 5) : before,
                      readFileBytes(doors));
        } else {
            std::string address;
            EXPECT_TRUE(isFailureReport(result, c.error, &address));
            EXPECT_EQ(c.expectedOutput, address);
            EXPECT_EQ(before, readFileBytes(doors));
        }
    }
}

TEST_F(AcceptanceTest, FailedReadEndsTheRunBeforeTheKeywordIsLookedAt) {
    makeDir("NODE1");
    // Two things are wrong at once: NWORK is missing and msg is no menu word. If the word were
    // checked first, the run would print the unknown word and end with status 0.
    EXPECT_TRUE(isFailureReport(run({"node1", "msg"}), "Path not found"));
    EXPECT_TRUE(fs::is_empty(dir() / "NODE1")) << "something was created";
}

TEST_F(AcceptanceTest, EachFailingStepReportsItsOwnAddress) {
    const std::string before = patternedRecord();
    // Two separate nodes that fail in the same way, so that their reports can show the address
    // depends on the step and not on the node or the menu word.
    makeDir("EMPTY1");
    makeDir("EMPTY2");
    // DOORS.TMP is itself a directory here, which makes the open for reading fail. The ROM node
    // below passes that open and fails at the one for writing.
    makeDir("DIRNODE/NWORK/DOORS.TMP");
    const fs::path readOnly = makeNode("ROM", before);
    fs::permissions(readOnly, fs::perms::owner_read);
    const fs::path locked = makeNode("LOCKED", before);

    std::string noNwork;
    std::string noNworkAgain;
    std::string readOpen;
    std::string writeOpen;
    std::string writeLocked;
    EXPECT_TRUE(isFailureReport(run({"empty1", "main"}), "Path not found", &noNwork));
    EXPECT_TRUE(isFailureReport(run({"empty2", "sysop"}), "Path not found", &noNworkAgain));
    EXPECT_TRUE(isFailureReport(run({"dirnode", "main"}), "Path/File access error", &readOpen));
    EXPECT_TRUE(isFailureReport(run({"rom", "main"}), "Path/File access error", &writeOpen));
    {
        // A read lock lets the record be read, so this run gets through both opens and fails at
        // the write itself, one step later than the read-only file.
        const LockHolder lock(locked, F_RDLCK);
        ASSERT_TRUE(lock.locked);
        EXPECT_TRUE(isFailureReport(run({"locked", "main"}), "Permission denied", &writeLocked));
    }

    EXPECT_EQ(noNwork, noNworkAgain) << "the same step gave two addresses";
    // A set drops duplicates, so its size falls below four as soon as two of the steps share an
    // address. Addresses that were not filled in because their reports did not match are empty and
    // count as equal.
    const std::set<std::string> distinct{noNwork, readOpen, writeOpen, writeLocked};
    EXPECT_EQ(4U, distinct.size())
        << noNwork << " " << readOpen << " " << writeOpen << " " << writeLocked;
}

} // namespace
} // namespace tarnwick::testing
