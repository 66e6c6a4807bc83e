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
#include "console/cp437.hpp"
#include "platform/process.hpp"
#include "platform/signals.hpp"
#include "support/test_console.hpp"
#include "support/windows_host.hpp"

namespace tarnwick {
namespace {

using tarnwick::testing::hasConsole;

TEST(WindowsProcessTest, StartShowsNoSystemErrorBox) {
    ::SetErrorMode(0);

    platform::startProcess();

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
    for (const DWORD event : {static_cast<DWORD>(CTRL_C_EVENT),
                              static_cast<DWORD>(CTRL_BREAK_EVENT)}) {
        SCOPED_TRACE(event == CTRL_C_EVENT ? "Ctrl-C" : "Ctrl-Break");
        if (::GenerateConsoleCtrlEvent(event, 0) == 0) {
            continue;
        }
        ++sent;
        // Only a live process gets this far: the default handler would have ended it.
        EXPECT_TRUE(breaksArrive(sent)) << "the event was not delivered";
    }
    ::SetConsoleCtrlHandler(countBreak, FALSE);
    if (sent == 0) {
        GTEST_SKIP() << "the console generates no break events here";
    }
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
        glyphs.push_back(
            static_cast<char16_t>(console::glyphCodePoint(static_cast<std::uint8_t>(byte))));
    }
    return glyphs;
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
