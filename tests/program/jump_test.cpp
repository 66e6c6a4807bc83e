// The whole program, run as a sysop's script runs it: standard output redirected, exit status.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

using namespace std::string_literals;

// Runs the program on a record in a temporary directory and compares exit status, output and file,
// byte for byte. The expected output is put together from the banner, the usage screen and
// reportLine; the expected record comes from recordWithCode, changed by withCode. A typical test
// writes the record, calls run() and reads the file back through doorState(), so a changed byte
// outside the menu code fails too.
const std::string banner = "Tarnwick Version 1.0 by Brisleth\r\n"
                           "Brisleth's Tarnwick\r\n"
                           "Moves a node's user to another menu by rewriting NWORK\\DOORS.TMP.\r\n";

// Built from banner, which must stay defined above it, since globals in one file are initialised
// in order. This screen opens with an empty line; the jump and error outputs start directly with
// the banner.
const std::string usageScreen = "\r\n" + banner +
                                "\r\n"
                                "Usage: TARNWICK path  menu\r\n"
                                "\r\n"
                                "Where path is the path to your node's main directory.\r\n"
                                "And menu is the menu to wish to jump to.\r\n";

// An empty name leaves its two spaces standing: "Jumping from  to Message Menu."
std::string reportLine(const std::string& from, const std::string& to) {
    return "Jumping from " + from + " to " + to + ".\r\n";
}

/// A record of the given length (up to 256 bytes, or more) with a recognisable byte pattern and
/// the menu code at bytes 28-29.
std::string recordWithCode(std::uint8_t low, std::uint8_t high, std::size_t length = 256) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        // Byte 0 is 3, byte 1 is 10, byte 36 is 255 and byte 37 wraps to 6. As 7 is odd, no value
        // repeats within 256 bytes, so shifted or swapped bytes show up.
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    }
    // Both code bytes must fit; a record of 29 bytes or fewer keeps the plain pattern.
    if (length > 29) {
        bytes[28] = static_cast<char>(low);
        bytes[29] = static_cast<char>(high);
    }
    return bytes;
}

// Gives the record expected after a jump. It works on its own copy, so the caller's "before" stays
// intact. A short record grows to 256 bytes with zeros, which also makes bytes 28 and 29 valid to
// index; a 1000-byte one keeps its length and tail.
std::string withCode(std::string bytes, std::uint8_t low, std::uint8_t high) {
    if (bytes.size() < 256) {
        bytes.resize(256, '\0');
    }
    bytes[28] = static_cast<char>(low);
    bytes[29] = static_cast<char>(high);
    return bytes;
}

class JumpTest : public TempDirTest {
protected:
    std::filesystem::path doorState(const std::string& node = "node1") {
        return dir() / node / "NWORK" / "DOORS.TMP";
    }
    RunResult run(const std::vector<std::string>& arguments, OutputTo to = OutputTo::File) {
        return runTarnwick(arguments, dir(), to);
    }
};

TEST_F(JumpTest, EachMenuWordWritesItsCodeAndNamesBothMenus) {
    struct MenuCase {
        const char* word;
        std::uint8_t code;
        const char* toName;
    };
    // The mixed case shows that the words ignore case. Each run starts from code 4, so "Main"
    // jumps to the menu it is already on and leaves the same bytes.
    const MenuCase cases[] = {
        {"DOORS", 0, "Doors Menu"}, {"logon", 3, "Logon"},        {"Main", 4, "Main Menu"},
        {"files", 5, "Files Menu"}, {"MeSsAgE", 6, "Message Menu"}, {"sysop", 7, "Sysop Menu"},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string before = recordWithCode(4, 0);
        writeFile("node1/NWORK/DOORS.TMP", before);
        const RunResult result = run({"node1", c.word});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output, banner + reportLine("Main Menu", c.toName));
        EXPECT_EQ(readFileBytes(doorState()), withCode(before, c.code, 0));
    }
}

TEST_F(JumpTest, FromNameComesFromTheRecordedCode) {
    struct CodeCase {
        std::uint8_t low;
        std::uint8_t high;
        const char* fromName;
    };
    // The low byte comes first: {0, 5} is 5 * 256 = 1280. That pair and {5, 0x80} would be named
    // Doors Menu and Files Menu if only the low byte were looked at. Code 6 as the old menu is
    // expected as "Mesage Menu", a different literal from the "Message Menu" printed for the new
    // one.
    const CodeCase cases[] = {
        {0, 0, "Doors Menu"}, {1, 0, ""},          {2, 0, ""},
        {3, 0, "Logon"},      {4, 0, "Main Menu"}, {5, 0, "Files Menu"},
        {6, 0, "Mesage Menu"}, {7, 0, "Sysop Menu"}, {8, 0, ""},
        {0, 5, ""} /* 1280 */, {0xFF, 0xFF, ""} /* -1 */, {5, 0x80, ""},
    };
    for (const CodeCase& c : cases) {
        // The casts make the trace print numbers; a uint8_t would be printed as a character.
        SCOPED_TRACE(::testing::Message() << int(c.low) << " " << int(c.high));
        const std::string before = recordWithCode(c.low, c.high);
        writeFile("node1/NWORK/DOORS.TMP", before);
        const RunResult result = run({"node1", "message"});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output, banner + reportLine(c.fromName, "Message Menu"));
        // The high byte must become 0 as well, whatever it held before.
        EXPECT_EQ(readFileBytes(doorState()), withCode(before, 6, 0));
    }
}

TEST_F(JumpTest, WordsAreTakenAsTheCommandLineSplitsThem) {
    struct WordsCase {
        std::vector<std::string> arguments;
    };
    // All of these must act like plain "node1 sysop": blanks around words are dropped, one
    // argument may hold both words, and further words or text after a carriage return do not
    // count.
    const WordsCase cases[] = {
        {{"node1", "sysop"}},
        {{"NODE1", "SYSOP"}},
        {{"Node1", "SySoP"}},
        {{"\t node1 \t", " \tsysop\t "}},
        {{"node1 sysop"}},
        {{"node1", "sysop", "main", "doors"}},
        {{"node1", "sysop\rmain"}},
        {{"node1/", "sysop"}},
        {{"./node1//", "sysop"}},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.arguments.front() + "|" + c.arguments.back());
        const std::string before = recordWithCode(5, 0, 1000);
        writeFile("node1/NWORK/DOORS.TMP", before);
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output, banner + reportLine("Files Menu", "Sysop Menu"));
        EXPECT_EQ(readFileBytes(doorState()), withCode(before, 7, 0));
    }
}

TEST_F(JumpTest, MissingWordShowsTheUsageScreenAndTouchesNothing) {
    // NWORK exists, so a run that went on to the record could create it; the check for a missing
    // file below relies on this.
    makeDir("node1/NWORK");
    // Each entry holds at most one word once blanks are taken away, even where two arguments are
    // given.
    const std::vector<std::vector<std::string>> cases = {
        {}, {""}, {"   "}, {"\t\t"}, {"node1"}, {" node1 ", "  "}, {"\t", "node1"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.size());
        const RunResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output, usageScreen);
        EXPECT_FALSE(std::filesystem::exists(doorState()));
    }
}

TEST_F(JumpTest, UnknownWordPrintsErrorAndLeavesTheFileUnwritten) {
    struct UnknownCase {
        std::string word;
        std::string shown;
    };
    // Shortened menu words are not accepted. Only ASCII letters are raised, so byte 0xE9 stays as
    // it is, and quotes are part of the word. The 100-byte word is expected on a fresh line after
    // "Error: ".
    const UnknownCase cases[] = {
        {"msg", "MSG"},
        {"mess", "MESS"},
        {"main\xe9", "MAIN\xe9"},
        {"\"main\"", "\"MAIN\""},
        {std::string(100, 'x'), "\r\n" + std::string(100, 'X')},
    };
    const std::string before = recordWithCode(4, 0, 300);
    // Written once for all cases, as none of them may change it.
    writeFile("node1/NWORK/DOORS.TMP", before);
    for (const UnknownCase& c : cases) {
        SCOPED_TRACE(c.word);
        const RunResult result = run({"node1", c.word});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output, banner + "Error: " + c.shown + "\r\n");
        EXPECT_EQ(readFileBytes(doorState()), before);
    }
}

TEST_F(JumpTest, MissingRecordIsCreatedByTheRead) {
    makeDir("node1/NWORK");
    RunResult result = run({"node1", "msg"});
    EXPECT_EQ(result.output, banner + "Error: MSG\r\n");
    // An assertion that stops the test, because file_size throws if the file is absent.
    ASSERT_TRUE(std::filesystem::exists(doorState()));
    EXPECT_EQ(std::filesystem::file_size(doorState()), 0U);

    result = run({"node1", "files"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, banner + reportLine("Doors Menu", "Files Menu"));
    // The empty file was read as code 0, hence "Doors Menu" above, and the jump writes a full 256
    // bytes, zero but for the code.
    EXPECT_EQ(readFileBytes(doorState()), withCode(std::string(256, '\0'), 5, 0));
}

TEST_F(JumpTest, OutputToAPipeIsTheSameByteStream) {
    writeFile("node1/NWORK/DOORS.TMP", recordWithCode(3, 0));
    EXPECT_EQ(run({"node1", "main"}, OutputTo::Pipe).output,
              banner + reportLine("Logon", "Main Menu"));
    EXPECT_EQ(run({}, OutputTo::Pipe).output, usageScreen);
}

TEST_F(JumpTest, FailureEndsWithTheReportLineAndStatus255) {
    struct FailureCase {
        const char* name;
        std::vector<std::string> arguments;
        std::string report;
    };
    // This node exists without NWORK, while "nonode" is never made; both must give the same
    // report.
    makeDir("nonwork");
    writeFile("node1/NWORK/DOORS.TMP", recordWithCode(4, 0));
    const FailureCase cases[] = {
        {"missing NWORK", {"nonwork", "main"},
         "Path not found in module TARNWICK at address 1000:0100"},
        {"missing node", {"nonode", "main"},
         "Path not found in module TARNWICK at address 1000:0100"},
        {"quoted path", {"\"node1 x\"", "main"},
         "Bad file name in module TARNWICK at address 1000:0100"},
        {"other drive", {"d:\\node1", "main"},
         "Device unavailable in module TARNWICK at address 1000:0100"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.exitStatus, 255);
        // The banner already ends its line, so the extra line end puts an empty line before the
        // report.
        EXPECT_EQ(result.output, banner + "\r\n" + c.report + "\r\n");
    }
    // A failed run must not create the missing directories.
    EXPECT_FALSE(std::filesystem::exists(dir() / "nonwork" / "NWORK"));
    EXPECT_FALSE(std::filesystem::exists(dir() / "nonode"));
}

TEST_F(JumpTest, ReadOnlyRecordIsReadButNotWritten) {
    const std::string before = recordWithCode(4, 0, 1000);
    writeFile("node1/NWORK/DOORS.TMP", before);
    // Must follow writeFile, which needs write access. Root is not held back by file modes, so the
    // expected failure presupposes an ordinary user.
    chmod(doorState().c_str(), 0444);
    const RunResult result = run({"node1", "files"});
    EXPECT_EQ(result.exitStatus, 255);
    // No "Jumping from" line is expected: the failed write ends the run before that report.
    EXPECT_EQ(result.output,
              banner + "\r\nPath/File access error in module TARNWICK at address 1000:0210\r\n");
    EXPECT_EQ(readFileBytes(doorState()), before);

    // The read alone still succeeds: an unknown word reads the record and stops.
    EXPECT_EQ(run({"node1", "msg"}).output, banner + "Error: MSG\r\n");
}

} // namespace
} // namespace tarnwick::testing
