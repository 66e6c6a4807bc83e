// The redirected standard output: exact bytes with CR LF line ends, the stream column, nothing
// for colours and clearing; and a terminal without escape sequences (TERM=dumb).
#include "console/console.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_console.hpp"

namespace tarnwick::console {
namespace {

using tarnwick::testing::CapturedOutput;
using tarnwick::testing::startTestConsole;

/// Every piece the buffer hands on, as it was handed.
class WriteLog final : public OutputSink {
public:
    // The view is copied into a string of its own, so the log does not depend on the buffer
    // keeping those bytes. One entry stands for one call, which lets the tests check how the
    // output was cut into pieces as well as what it held.
    void bytesWritten(std::string_view bytes) noexcept override { writes.emplace_back(bytes); }
    std::vector<std::string> writes;
};

// A console whose standard output is redirected, or a dumb terminal when asked; its bytes are
// captured, or handed to log when one is given.
class StreamConsole {
public:
    explicit StreamConsole(bool dumbTerminal = false, bool utf8 = false, WriteLog* log = nullptr) {
        // The size is seen by a dumb terminal only: a redirected stream is 80 wide.
        startTestConsole(state,
                         {.outputIsTerminal = dumbTerminal,
                          .inputIsTerminal = dumbTerminal,
                          .dumb = dumbTerminal,
                          .size = {40, 10},
                          .utf8 = utf8},
                         CursorPosition{10, 1},
                         log != nullptr ? static_cast<OutputSink&>(*log) : captured);
    }
    /// What the console has written out: a redirected stream holds its bytes until a flush.
    const std::string& written() {
        flushOutput(state);
        return output;
    }
    ConsoleState state;
    CapturedOutput captured;
    const std::string& output = captured.bytes;
};

TEST(StreamOutputTest, UsageScreenIsItsTextsWithCrLfAndNothingElse) {
    StreamConsole console;
    ConsoleState& c = console.state;
    clearScreen(c);
    printLine(c, "");
    setColor(c, 14, 0);
    printLine(c, "Tarnwick Version 1.0 by Brisleth");
    setColor(c, 15, 0, 0);
    printLine(c, "Brisleth's Tarnwick");
    printLine(c, "");
    setColor(c, 10, 0, 0);
    printText(c, "Usage: ");
    setColor(c, 14, 0, 0);
    printLine(c, "TARNWICK path  menu");
    EXPECT_EQ(console.written(), "\r\n"
                                 "Tarnwick Version 1.0 by Brisleth\r\n"
                                 "Brisleth's Tarnwick\r\n"
                                 "\r\n"
                                 "Usage: TARNWICK path  menu\r\n");
    EXPECT_EQ(c.streamColumn(), 1);
}

TEST(StreamOutputTest, BytesOfATextAndTheStreamColumn) {
    struct StreamCase {
        const char* name;
        std::vector<std::string> texts; ///< printed with printText, one after the other
        std::string bytes;
        std::int64_t column;
    };
    const std::string seventyFive(75, 's');
    const std::string hundred(100, 'h');
    const StreamCase cases[] = {
        {"CR and LF in a text become CR LF", {"a\rb\nc"}, "a\r\nb\r\nc", 2},
        {"other bytes go out unchanged", {"\x01\x07\x1b[2J\xff"}, "\x01\x07\x1b[2J\xff", 8},
        {"a text that does not fit starts a fresh line",
         {seventyFive, "0123456789"},
         seventyFive + "\r\n0123456789",
         11},
        {"a text that just fits does not", {seventyFive, "01234", ""}, seventyFive + "01234", 81},
        {"nothing is wrapped at the width", {hundred}, hundred, 101},
        {"VT and FF start the column anew",
         {seventyFive + "\x0b", "0123456789", "\x0c"},
         seventyFive + "\x0b"
                       "0123456789\x0c",
         1},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        StreamConsole console;
        for (const std::string& text : c.texts) {
            printText(console.state, text);
        }
        EXPECT_EQ(console.written(), c.bytes);
        EXPECT_EQ(console.state.streamColumn(), c.column);
    }
}

TEST(StreamOutputTest, ColoursAndClearingWriteNothingAndKeepTheColumn) {
    StreamConsole console;
    printText(console.state, "abc");
    setColor(console.state, 30, 15, 15);
    clearScreen(console.state);
    EXPECT_EQ(console.written(), "abc");
    EXPECT_EQ(console.state.streamColumn(), 4);
    EXPECT_EQ(console.state.colours(), (Colours{30, 15}));
}

TEST(StreamOutputTest, BytesAreHeldUntilAFlushAndWrittenInOnePiece) {
    WriteLog log;
    StreamConsole console(false, false, &log);
    const std::vector<std::string>& writes = log.writes;
    printLine(console.state, "first");
    setColor(console.state, 14, 0);
    printText(console.state, std::string(75, 'x'));
    EXPECT_TRUE(writes.empty());
    flushOutput(console.state);
    printLine(console.state, "0123456789");
    flushOutput(console.state);
    flushOutput(console.state);
    // More than the buffer holds goes out as each buffer fills.
    printLine(console.state, std::string(5000, 'y'));
    finishConsole(console.state);
    EXPECT_EQ(writes,
              (std::vector<std::string>{"first\r\n" + std::string(75, 'x'), "\r\n0123456789\r\n",
                                        std::string(4096, 'y'), std::string(904, 'y') + "\r\n"}));
}

// Whatever standard output is, the operations' bytes are held until a flush (before the file is
// touched, before a wait) and then written in one piece.
TEST(StreamOutputTest, EveryOutputIsHeldUntilAFlushAndWrittenInOnePiece) {
    struct OutputCase {
        const char* name;
        bool outputRedirected;
        bool dumbTerminal;
        bool cursorKnown;
    };
    const OutputCase cases[] = {
        {"file or pipe", true, false, false},
        {"TERM=dumb", false, true, false},
        {"a screen", false, false, true},
        {"a teletype", false, false, false},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleState console;
        WriteLog log;
        startTestConsole(console,
                         {.outputIsTerminal = !c.outputRedirected,
                          .inputIsTerminal = !c.outputRedirected,
                          .dumb = c.dumbTerminal,
                          .size = {40, 10}},
                         c.cursorKnown ? std::optional(CursorPosition{3, 1}) : std::nullopt, log);
        printLine(console, "first");
        setColor(console, 14, 0);
        printText(console, std::string(35, 'x'));
        EXPECT_TRUE(log.writes.empty());
        flushOutput(console);
        EXPECT_EQ(log.writes.size(), 1U);
        printLine(console, "0123456789");
        clearScreen(console);
        EXPECT_EQ(log.writes.size(), 1U);
        finishConsole(console);
        EXPECT_EQ(log.writes.size(), 2U);
    }
}

// ESC has to arrive as a glyph, or the "[2J" after it would act as a clear. Only the bell and the
// line end keep their effect. Without UTF-8 the low control bytes turn into question marks, while
// 0xDB goes out as it is.
TEST(StreamOutputTest, DumbTerminalShowsControlBytesAsGlyphs) {
    struct DumbCase {
        const char* name;
        bool utf8;
        std::string text;
        std::string bytes;
    };
    const DumbCase cases[] = {
        {"UTF-8", true, "a\x1b[2J\x01\x07\xdb\rz", "a\u2190[2J\u263a\a\u2588\r\nz"},
        {"another character set", false, "a\x1b[2J\x01\x07\xdb\rz", "a?[2J?\a\xdb\r\nz"},
    };
    for (const DumbCase& c : cases) {
        SCOPED_TRACE(c.name);
        StreamConsole console(true, c.utf8);
        // Neither the colour nor the clear may add bytes, so the expected output is the text and
        // its line end alone.
        setColor(console.state, 14, 1);
        clearScreen(console.state);
        printLine(console.state, c.text);
        EXPECT_EQ(console.written(), c.bytes + "\r\n");
        EXPECT_TRUE(consoleInteractive(console.state));
    }
}

// The 35 and 10 bytes make 45, which is too much for the 40 columns given at the start. A
// redirected stream, 80 wide, would have kept them on one line.
TEST(StreamOutputTest, DumbTerminalWrapsTextsAtItsOwnWidth) {
    StreamConsole console(true);
    printText(console.state, std::string(35, 'a'));
    printText(console.state, "0123456789");
    EXPECT_EQ(console.written(), std::string(35, 'a') + "\r\n0123456789");
}

} // namespace
} // namespace tarnwick::console
