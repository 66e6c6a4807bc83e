// The Windows process and its console: the error mode set at start, the break keys ignored, and
// the text of a cell console that cannot be drawn as a screen written as glyphs. Runs inside a
// terminal, where a console exists; the console cases skip without one.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <windows.h>

#include "console/console.hpp"
#include "platform/console_cells.hpp"
#include "platform/process.hpp"
#include "platform/signals.hpp"
#include "platform/terminal.hpp"
#include "platform/windows/break_handler.hpp"
#include "support/cp437_reference.hpp"
#include "support/test_console.hpp"
#include "support/windows_host.hpp"

namespace tarnwick {
namespace {

using tarnwick::testing::hasConsole;

TEST(WindowsProcessTest, StartShowsNoSystemErrorBox) {
    ::SetErrorMode(0);

    platform::switchSystemErrorBoxesOff();

    const UINT mode = ::GetErrorMode();
    EXPECT_EQ(static_cast<UINT>(SEM_FAILCRITICALERRORS),
              mode & static_cast<UINT>(SEM_FAILCRITICALERRORS));
    EXPECT_EQ(static_cast<UINT>(SEM_NOOPENFILEERRORBOX),
              mode & static_cast<UINT>(SEM_NOOPENFILEERRORBOX));
}

std::atomic<int> breaksSeen{0};

// Registered after the program's handler, so called before it: counts the event and passes it on.
BOOL WINAPI countBreak(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        ++breaksSeen;
    }
    return FALSE;
}

// Waits at most two seconds for the handlers' thread to see count events.
bool breaksArrive(int count) {
    for (int waited = 0; waited < 200 && breaksSeen.load() < count; ++waited) {
        ::Sleep(10);
    }
    return breaksSeen.load() >= count;
}

TEST(WindowsProcessTest, BreakKeysDoNotEndTheRun) {
    if (!hasConsole()) {
        GTEST_SKIP() << "no console: the break keys come only from one";
    }
    platform::ignoreKeyboardBreak();
    ASSERT_NE(::SetConsoleCtrlHandler(countBreak, TRUE), 0);
    breaksSeen = 0;

    int sent = 0;
    std::string notSent;
    for (const DWORD event :
         {static_cast<DWORD>(CTRL_C_EVENT), static_cast<DWORD>(CTRL_BREAK_EVENT)}) {
        const char* key = event == CTRL_C_EVENT ? "Ctrl-C" : "Ctrl-Break";
        SCOPED_TRACE(key);
        if (::GenerateConsoleCtrlEvent(event, 0) == 0) {
            notSent += std::string(notSent.empty() ? "" : " and ") + key;
            continue;
        }
        ++sent;
        // Only a live process gets this far: the default handler would have ended it.
        EXPECT_TRUE(breaksArrive(sent)) << "the event was not delivered";
    }
    ::SetConsoleCtrlHandler(countBreak, FALSE);
    if (!notSent.empty()) {
        // wine sends no Ctrl-Break; the handler's answer to it is checked directly below.
        GTEST_SKIP() << "the console cannot send " << notSent << " here";
    }
}

// The handler itself, for the events a console can send, whether or not this one sends them.
TEST(WindowsProcessTest, BreakHandlerTakesTheBreakKeysAndLetsTheEndingEventsEndTheRun) {
    struct EventCase {
        const char* name;
        DWORD event;
        BOOL handled;
    };
    const EventCase cases[] = {
        {"Ctrl-C", CTRL_C_EVENT, TRUE},
        {"Ctrl-Break", CTRL_BREAK_EVENT, TRUE},
        {"console closed", CTRL_CLOSE_EVENT, FALSE},
        {"log-off", CTRL_LOGOFF_EVENT, FALSE},
        {"shut-down", CTRL_SHUTDOWN_EVENT, FALSE},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::windows::ignoreBreakKeys(c.event), c.handled);
    }
}

// The start's description of the console: the window's size (not the buffer's), the cursor
// counted from the window's top-left corner, and unknown outside the window.
TEST(WindowsProcessTest, StartDescribesTheWindowAndTheCursorInIt) {
    if (!hasConsole()) {
        GTEST_SKIP() << "no console";
    }
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO before{};
    ASSERT_NE(::GetConsoleScreenBufferInfo(output, &before), 0);
    const SMALL_RECT window = before.srWindow;
    const int width = window.Right - window.Left + 1;
    const int height = window.Bottom - window.Top + 1;
    // A buffer taller than the window, the window moved down into it, where the console allows.
    const SHORT below = 3;
    const SMALL_RECT moved{window.Left, static_cast<SHORT>(window.Top + below), window.Right,
                           static_cast<SHORT>(window.Bottom + below)};
    const bool windowMoved =
        ::SetConsoleScreenBufferSize(
            output, COORD{before.dwSize.X, static_cast<SHORT>(before.dwSize.Y + below)}) != 0 &&
        ::SetConsoleWindowInfo(output, TRUE, &moved) != 0;
    CONSOLE_SCREEN_BUFFER_INFO now{};
    ASSERT_NE(::GetConsoleScreenBufferInfo(output, &now), 0);
    const SMALL_RECT shown = now.srWindow;

    struct CursorCase {
        const char* name;
        SHORT x;
        SHORT y;
        platform::CursorReport expected;
    };
    const CursorCase cases[] = {
        {"top left", shown.Left, shown.Top, {true, 1, 1}},
        {"last cell", shown.Right, shown.Bottom, {true, height, width}},
        {"end of the first line", shown.Right, shown.Top, {true, 1, width}},
        {"above the window", shown.Left, static_cast<SHORT>(shown.Top - 1), {}},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.y < 0) {
            continue;
        }
        ASSERT_NE(::SetConsoleCursorPosition(output, COORD{c.x, c.y}), 0);
        // The window follows the cursor that is placed outside it: put back where it was.
        ::SetConsoleWindowInfo(output, TRUE, &shown);
        const platform::ConsoleDescription console = platform::describeConsole();
        EXPECT_TRUE(console.outputIsTerminal);
        EXPECT_TRUE(console.inputIsTerminal);
        EXPECT_TRUE(console.cells);
        EXPECT_EQ(console.size.columns, width);
        EXPECT_EQ(console.size.lines, height);
        const platform::CursorReport cursor = platform::queryCursorGivingKeysBack();
        EXPECT_EQ(cursor.known, c.expected.known);
        EXPECT_EQ(cursor.line, c.expected.line);
        EXPECT_EQ(cursor.column, c.expected.column);
    }
    ::SetConsoleWindowInfo(output, TRUE, &window);
    ::SetConsoleScreenBufferSize(output, before.dwSize);
    ::SetConsoleCursorPosition(output, before.dwCursorPosition);
    if (!windowMoved) {
        GTEST_SKIP() << "the console cannot move its window inside a taller buffer here";
    }
}

// Standard input is the console only when it answers as one: a file or NUL is redirected input.
TEST(WindowsProcessTest, StartTellsTheConsoleFromARedirectedInput) {
    if (!hasConsole()) {
        GTEST_SKIP() << "no console";
    }
    const HANDLE console = ::GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    struct InputCase {
        const char* name;
        HANDLE input;
        bool terminal;
    };
    const InputCase cases[] = {{"the console", console, true}, {"NUL", nul, false}};
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetStdHandle(STD_INPUT_HANDLE, c.input);
        const platform::ConsoleDescription described = platform::describeConsole();
        EXPECT_TRUE(described.outputIsTerminal);
        EXPECT_EQ(described.inputIsTerminal, c.terminal);
    }
    ::SetStdHandle(STD_INPUT_HANDLE, console);
    ::CloseHandle(nul);
}

struct ConsoleTextCase {
    const char* name;
    std::string_view text;
};

// Bytes that code pages 850 and 65001 show otherwise, and the glyph row below 0x20.
const ConsoleTextCase consoleTextCases[] = {
    {"BoxAndBlocks", "\xC9\xCD\xBB\xB0\xB1\xB2\xDB"},
    {"Letters", "\x80\x81\x9B\xE1\xF8"},
    {"GlyphRow", "\x01\x03\x1B\x7F"},
};

/// The glyphs of the console's cells from column 0 of line, count of them.
std::u16string cellsAt(SHORT line, std::size_t count) {
    std::array<CHAR_INFO, 128> cells{};
    SMALL_RECT area{0, line, static_cast<SHORT>(count - 1), line};
    ::ReadConsoleOutputW(::GetStdHandle(STD_OUTPUT_HANDLE), cells.data(),
                         COORD{static_cast<SHORT>(count), 1}, COORD{0, 0}, &area);
    std::u16string glyphs;
    for (std::size_t at = 0; at < count; ++at) {
        glyphs.push_back(static_cast<char16_t>(cells[at].Char.UnicodeChar));
    }
    return glyphs;
}

std::u16string glyphsOf(std::string_view bytes) {
    std::u16string glyphs;
    for (const char byte : bytes) {
        glyphs.push_back(static_cast<char16_t>(
            tarnwick::testing::referenceGlyph(static_cast<std::uint8_t>(byte))));
    }
    return glyphs;
}

// The bell takes no cell and leaves the cursor where it was, with processed output (where BEL
// sounds) and without it (where it would be written as a glyph, so nothing is written).
TEST(WindowsProcessTest, BellTakesNoCellWhateverTheOutputMode) {
    if (!hasConsole()) {
        GTEST_SKIP() << "no console";
    }
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    ASSERT_NE(::GetConsoleMode(output, &mode), 0);
    for (const bool processed : {true, false}) {
        SCOPED_TRACE(processed ? "processed output" : "raw output");
        ::SetConsoleMode(output, processed ? (mode | ENABLE_PROCESSED_OUTPUT)
                                           : (mode & ~static_cast<DWORD>(ENABLE_PROCESSED_OUTPUT)));
        CONSOLE_SCREEN_BUFFER_INFO before{};
        ASSERT_NE(::GetConsoleScreenBufferInfo(output, &before), 0);
        const SHORT line = before.dwCursorPosition.Y;
        ::SetConsoleCursorPosition(output, COORD{0, line});
        ::WriteConsoleW(output, L"ab", 2, nullptr, nullptr);
        ::SetConsoleCursorPosition(output, COORD{1, line});

        platform::ringConsoleBell();

        CONSOLE_SCREEN_BUFFER_INFO after{};
        ASSERT_NE(::GetConsoleScreenBufferInfo(output, &after), 0);
        EXPECT_EQ(after.dwCursorPosition.X, 1);
        EXPECT_EQ(after.dwCursorPosition.Y, line);
        EXPECT_EQ(cellsAt(line, 2), u"ab");
        ::SetConsoleMode(output, mode);
        ::WriteConsoleW(output, L"\r\n", 2, nullptr, nullptr);
    }
}

// A console of two lines has no text area and line N: its text goes out as a stream, each byte
// as its code page 437 glyph whatever the console's output code page.
TEST(WindowsProcessTest, ConsoleTooSmallForAScreenShowsEachBytesGlyph) {
    if (!hasConsole()) {
        GTEST_SKIP() << "no console";
    }
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const UINT codePage = ::GetConsoleOutputCP();
    for (const UINT shownIn : {850U, 65001U}) {
        ::SetConsoleOutputCP(shownIn);
        for (const ConsoleTextCase& c : consoleTextCases) {
            SCOPED_TRACE(std::string(c.name) + " in code page " + std::to_string(shownIn));
            CONSOLE_SCREEN_BUFFER_INFO before{};
            ASSERT_NE(::GetConsoleScreenBufferInfo(output, &before), 0);
            ::SetConsoleCursorPosition(output, COORD{0, before.dwCursorPosition.Y});
            console::ConsoleState console;
            tarnwick::testing::startTestConsole(
                console,
                {.outputIsTerminal = true, .inputIsTerminal = true, .cells = true, .size = {80, 2}},
                console::CursorPosition{1, 1}, console::cellConsoleTextSink());
            ASSERT_EQ(console::ConsoleOutput::PlainTerminal, console.output());

            console::printLine(console, c.text);
            console::printText(console, "AB");
            console::finishConsole(console);

            CONSOLE_SCREEN_BUFFER_INFO after{};
            ASSERT_NE(::GetConsoleScreenBufferInfo(output, &after), 0);
            EXPECT_EQ(after.dwCursorPosition.Y, before.dwCursorPosition.Y + 1) << "CR LF";
            EXPECT_EQ(2, after.dwCursorPosition.X);
            EXPECT_EQ(glyphsOf(c.text), cellsAt(before.dwCursorPosition.Y, c.text.size()));
            EXPECT_EQ(u"AB", cellsAt(after.dwCursorPosition.Y, 2));
            ::WriteConsoleW(output, L"\r\n", 2, nullptr, nullptr);
        }
    }
    ::SetConsoleOutputCP(codePage);
}

} // namespace
} // namespace tarnwick
