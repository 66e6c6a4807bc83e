// The console on a Windows console: console_driver.exe runs a script on a screen buffer of this
// test's console, and every cell read back (glyph and attribute) and the cursor must equal the
// screen model after the same script. Runs inside a terminal, where a console exists.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "console/cell_renderer.hpp"
#include "console/console.hpp"
#include "support/console_script.hpp"
#include "support/cp437_reference.hpp"
#include "support/door_record.hpp"
#include "support/expected_output.hpp"
#include "support/temp_dir.hpp"
#include "support/test_console.hpp"
#include "support/windows_host.hpp"

namespace tarnwick::testing {
namespace {

constexpr WORD foundAttribute = 0x07; // what the test's fresh buffer holds: grey blanks
constexpr DWORD driverTimeoutMilliseconds = 20000;
constexpr DWORD keyWaitCheckMilliseconds = 700;

// The jump from Main Menu to Files Menu, as the program draws it.
const Script jumpScript = jumpScreenScript("Main Menu", "Files Menu");

// Blinking and bright colours, backgrounds 8-15, glyphs of control and high bytes, a text
// wrapped at the last column and one that starts a fresh line.
const Script coloursScript = {
    {"clear"},
    {"color", "30", "9"},
    {"line", "blinking yellow on bright blue"},
    {"color", "4", "6"},
    {"text", std::string("\x01\x02\x03\x04\x05\x06\x0e\x0f\x10\x7f\xb0\xb1\xb2\xdb\xe1\xfe")},
    {"color", "12", "15"},
    {"line", std::string(100, 'x')},
};

// A cleared screen in colour, then more lines than the text area holds: lines 1 to N-1 move up,
// each new one blank in the colours in force, and line N keeps the clear's colours.
const Script scrollScript = {
    {"color", "15", "1"},     {"clear"},        {"color", "10", "4"},
    {"lines", "30", "line "}, {"text", "last"},
};

// The failure report and its prompt placed by the model, then the key wait.
const Script reportScript = {
    {"color", "14", "0"},
    {"lines", "23", "banner "},
    {"report", crlf("") + crlf(failureLine("Path not found", "1000:0100"))},
    {"report", crlf("") + std::string(keyPrompt)},
    {"key"},
    {"report", "\r\n"},
};

// Quoted as the C runtime splits a command line: backslashes double only before a quote.
std::wstring quotedArgument(const std::string& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const char byte : argument) {
        if (byte == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(byte == '"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += static_cast<wchar_t>(static_cast<unsigned char>(byte));
    }
    quoted.append(2 * backslashes, L'\\');
    quoted += L'"';
    return quoted;
}

// A screen buffer of the test's console of lines x columns, its window the whole buffer, blank
// in grey with the cursor at the top left (bottomLine written on line N), inheritable by the
// program.
class ScreenBuffer {
public:
    ScreenBuffer(int lines, int columns, const std::string& bottomLine = {}) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        handle = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                           CONSOLE_TEXTMODE_BUFFER, nullptr);
        const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1),
                                static_cast<SHORT>(lines - 1)};
        const COORD size{static_cast<SHORT>(columns), static_cast<SHORT>(lines)};
        // The window must fit the buffer at every step: shrink it first, then size the buffer.
        const SMALL_RECT corner{0, 0, 0, 0};
        SetConsoleWindowInfo(handle, TRUE, &corner);
        SetConsoleScreenBufferSize(handle, size);
        SetConsoleWindowInfo(handle, TRUE, &window);
        DWORD written = 0;
        FillConsoleOutputCharacterW(handle, L' ',
                                    static_cast<DWORD>(lines) * static_cast<DWORD>(columns), {0, 0},
                                    &written);
        FillConsoleOutputAttribute(handle, foundAttribute,
                                   static_cast<DWORD>(lines) * static_cast<DWORD>(columns), {0, 0},
                                   &written);
        const std::wstring bottom(bottomLine.begin(), bottomLine.end());
        WriteConsoleOutputCharacterW(handle, bottom.data(), static_cast<DWORD>(bottom.size()),
                                     {0, static_cast<SHORT>(lines - 1)}, &written);
        SetConsoleCursorPosition(handle, {0, 0});
    }
    ScreenBuffer(const ScreenBuffer&) = delete;
    ScreenBuffer& operator=(const ScreenBuffer&) = delete;

    /// Whether the text shows somewhere on the buffer within the time: polled, so that a slow
    /// start of the program under load is waited for rather than raced.
    bool showsWithin(std::wstring_view text, DWORD milliseconds) const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(handle, &info);
        const auto cells = static_cast<DWORD>(info.dwSize.X * info.dwSize.Y);
        std::wstring shown(cells, L' ');
        const ULONGLONG deadline = GetTickCount64() + milliseconds;
        for (;;) {
            DWORD read = 0;
            ReadConsoleOutputCharacterW(handle, shown.data(), cells, {0, 0}, &read);
            if (std::wstring_view(shown.data(), read).find(text) != std::wstring_view::npos) {
                return true;
            }
            if (GetTickCount64() >= deadline) {
                return false;
            }
            Sleep(20);
        }
    }
    ~ScreenBuffer() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    HANDLE get() const { return handle; }

private:
    HANDLE handle = INVALID_HANDLE_VALUE;
};

std::wstring driverCommandLine(const Script& script) {
    std::wstring commandLine = quotedArgument("console_driver");
    for (const std::string& word : scriptWords(script)) {
        commandLine += L' ';
        commandLine += quotedArgument(word);
    }
    return commandLine;
}

// A program started on the buffer and the console's input, as a door is started by its host:
// console_driver.exe with a script, or tarnwick.exe with its command line.
class Driver {
public:
    Driver(const ScreenBuffer& buffer, HANDLE input, const Script& script)
        : Driver(buffer, input, windowsPath(CONSOLE_DRIVER), driverCommandLine(script)) {}
    Driver(const ScreenBuffer& buffer, HANDLE input, const std::wstring& program,
           std::wstring commandLine) {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = buffer.get();
        startup.hStdError = buffer.get();
        started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                 nullptr, nullptr, &startup, &process) != 0;
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;
    ~Driver() {
        if (started) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process.hProcess, 1);
            }
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    bool isStarted() const { return started; }
    bool endsWithin(DWORD milliseconds) const {
        return WaitForSingleObject(process.hProcess, milliseconds) == WAIT_OBJECT_0;
    }
    DWORD exitStatus() const {
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        return status;
    }

private:
    PROCESS_INFORMATION process{};
    bool started = false;
};

// The console's input, opened for the driver to inherit and for the test to type into.
class ConsoleInput {
public:
    ConsoleInput() {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        handle =
            CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        &inherit, OPEN_EXISTING, 0, nullptr);
    }
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;
    ~ConsoleInput() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    HANDLE get() const { return handle; }

    /// One key event, as the keyboard delivers it.
    void type(WORD virtualKey, wchar_t character, bool down) const {
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
        record.Event.KeyEvent.wRepeatCount = 1;
        record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
        record.Event.KeyEvent.uChar.UnicodeChar = character;
        DWORD written = 0;
        WriteConsoleInputW(handle, &record, 1, &written);
    }

private:
    HANDLE handle = INVALID_HANDLE_VALUE;
};

// Keys that a PC keyboard does not deliver as a keystroke when pressed alone.
struct LoneKey {
    const char* name;
    WORD virtualKey;
};

const LoneKey loneKeys[] = {
    {"Shift", VK_SHIFT},       {"Ctrl", VK_CONTROL}, {"Alt", VK_MENU},
    {"Caps Lock", VK_CAPITAL}, {"Pause", VK_PAUSE},
};

// Each lone key pressed and released in turn; the key wait must outlast every one of them.
::testing::AssertionResult outlastsLoneKeys(const ConsoleInput& input, const Driver& program) {
    for (const LoneKey& key : loneKeys) {
        input.type(key.virtualKey, 0, true);
        input.type(key.virtualKey, 0, false);
        if (program.endsWithin(keyWaitCheckMilliseconds)) {
            return ::testing::AssertionFailure() << key.name << " alone ended the key wait";
        }
    }
    return ::testing::AssertionSuccess();
}

// The model after the same script on a screen of that size, the cursor at the top left.
struct Model {
    console::ConsoleState state;
    CapturedOutput output; // the escape renderer's output, not compared
};

void runModel(Model& model, int lines, int columns, const Script& script) {
    startTestConsole(
        model.state,
        {.outputIsTerminal = true, .inputIsTerminal = true, .size = {columns, lines}, .utf8 = true},
        console::CursorPosition{1, 1}, model.output);
    const auto steps = parseScript(scriptWords(script));
    ASSERT_TRUE(steps.has_value());
    for (const ScriptStep& step : *steps) {
        applyStep(model.state, step);
    }
}

::testing::AssertionResult cellsMatchModel(HANDLE buffer, const console::Screen& screen,
                                           const std::string& bottomLine = {}) {
    const int lines = screen.height();
    const int columns = screen.width();
    std::vector<CHAR_INFO> shown(static_cast<std::size_t>(lines * columns));
    SMALL_RECT region{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(lines - 1)};
    if (ReadConsoleOutputW(buffer, shown.data(),
                           {static_cast<SHORT>(columns), static_cast<SHORT>(lines)}, {0, 0},
                           &region) == 0) {
        return ::testing::AssertionFailure() << "ReadConsoleOutputW failed: " << GetLastError();
    }
    int mismatches = 0;
    auto failure = ::testing::AssertionFailure();
    for (int line = 1; line <= lines; ++line) {
        for (int column = 1; column <= columns; ++column) {
            const console::Cell& cell = screen.cell(line, column);
            const bool foundText =
                line == lines && static_cast<std::size_t>(column) <= bottomLine.size();
            const auto foundGlyph = static_cast<unsigned>(
                foundText
                    ? static_cast<unsigned char>(bottomLine[static_cast<std::size_t>(column - 1)])
                    : ' ');
            const auto glyph =
                cell.asFound ? foundGlyph
                             : static_cast<unsigned>(tarnwick::testing::referenceGlyph(cell.byte));
            const unsigned attribute =
                cell.asFound ? foundAttribute : console::cellAttribute(cell.colours);
            const CHAR_INFO& got =
                shown[static_cast<std::size_t>(line - 1) * static_cast<std::size_t>(columns) +
                      static_cast<std::size_t>(column - 1)];
            const auto gotGlyph = static_cast<unsigned>(got.Char.UnicodeChar);
            const unsigned gotAttribute = got.Attributes & 0xFFU;
            if (gotGlyph != glyph || gotAttribute != attribute) {
                if (++mismatches <= 8) {
                    failure << "line " << line << " column " << column << ": glyph U+" << std::hex
                            << gotGlyph << " attribute " << gotAttribute << ", model U+" << glyph
                            << " attribute " << attribute << std::dec << "\n";
                }
            }
        }
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(buffer, &info);
    const console::CursorPosition cursor = screen.cursor();
    const int modelColumn = std::min(cursor.column, columns);
    if (info.dwCursorPosition.Y + 1 != cursor.line || info.dwCursorPosition.X + 1 != modelColumn) {
        ++mismatches;
        failure << "cursor at " << info.dwCursorPosition.Y + 1 << "," << info.dwCursorPosition.X + 1
                << ", model " << cursor.line << "," << modelColumn << "\n";
    }
    if (mismatches > 0) {
        return failure << mismatches << " differences";
    }
    return ::testing::AssertionSuccess();
}

struct CellCase {
    const char* name;
    int lines;
    int columns;
    const Script* script;
};

const CellCase cellCases[] = {
    {"UsageScreen", 25, 80, &usageScreenScript()},
    {"Jump", 25, 80, &jumpScript},
    {"JumpInANarrowWindow", 25, 40, &jumpScript},
    {"ColoursAndGlyphs", 25, 80, &coloursScript},
    {"TextAreaScrollsAndLineNStays", 12, 50, &scrollScript},
};

class ConsoleCellsTest : public ::testing::TestWithParam<CellCase> {
protected:
    void SetUp() override {
        if (!hasConsole()) {
            GTEST_SKIP() << "needs a console: run inside a terminal";
        }
    }
};

TEST_P(ConsoleCellsTest, CellsAndCursorEqualTheModel) {
    const CellCase& cellCase = GetParam();
    const ScreenBuffer buffer(cellCase.lines, cellCase.columns);
    const ConsoleInput input;
    const Driver driver(buffer, input.get(), *cellCase.script);
    ASSERT_TRUE(driver.isStarted()) << "CreateProcessW failed: " << GetLastError();
    ASSERT_TRUE(driver.endsWithin(driverTimeoutMilliseconds));
    EXPECT_EQ(0U, driver.exitStatus());
    Model model;
    runModel(model, cellCase.lines, cellCase.columns, *cellCase.script);
    EXPECT_TRUE(cellsMatchModel(buffer.get(), model.state.screen()));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ConsoleCellsTest, ::testing::ValuesIn(cellCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The report is placed by the model; the key wait ends on the test's key and on nothing else:
// not on the time passing, not on a modifier, lock or Pause key alone, not on an end of input
// from the terminal.
TEST_F(ConsoleCellsTest, ReportWaitsForARealKeyAndIsPlacedByTheModel) {
    const ScreenBuffer buffer(25, 80);
    const ConsoleInput input;
    const Driver driver(buffer, input.get(), reportScript);
    ASSERT_TRUE(driver.isStarted()) << "CreateProcessW failed: " << GetLastError();
    // The keys are typed only once the prompt shows, so that they cannot be taken for keys
    // typed ahead of it and discarded.
    ASSERT_TRUE(buffer.showsWithin(widened(keyPrompt), driverTimeoutMilliseconds))
        << "no key prompt";
    ASSERT_FALSE(driver.endsWithin(keyWaitCheckMilliseconds)) << "the key wait ended by itself";
    ASSERT_TRUE(outlastsLoneKeys(input, driver));
    input.type('K', L'k', true);
    input.type('K', L'k', false);
    ASSERT_TRUE(driver.endsWithin(driverTimeoutMilliseconds)) << "the key did not end the wait";
    EXPECT_EQ(0U, driver.exitStatus());
    Model model;
    runModel(model, 25, 80, reportScript);
    EXPECT_TRUE(cellsMatchModel(buffer.get(), model.state.screen()));
}

// A node directory NODE1 in a fresh directory of wine's temporary directory, with NWORK and a
// record of code 4 (Main Menu) in DOORS.TMP, or without NWORK; removed at the end.
class NodeTree {
public:
    explicit NodeTree(bool withNwork) : root(freshTemporaryDirectory().wstring()) {
        CreateDirectoryW(node().c_str(), nullptr);
        if (!withNwork) {
            return;
        }
        CreateDirectoryW(nwork().c_str(), nullptr);
        const std::string record = patternedRecord();
        const HANDLE file = CreateFileW(doorsFile().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
        CloseHandle(file);
    }
    NodeTree(const NodeTree&) = delete;
    NodeTree& operator=(const NodeTree&) = delete;
    ~NodeTree() {
        DeleteFileW(doorsFile().c_str());
        RemoveDirectoryW(nwork().c_str());
        RemoveDirectoryW(node().c_str());
        RemoveDirectoryW(root.c_str());
    }
    std::wstring node() const { return root + L"\\NODE1"; }

    /// The menu code of DOORS.TMP's whole record, or -1 when it cannot be read.
    int menuCode() const {
        const HANDLE file = CreateFileW(doorsFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return -1;
        }
        std::string record(recordSize, '\0');
        DWORD read = 0;
        const BOOL done =
            ReadFile(file, record.data(), static_cast<DWORD>(record.size()), &read, nullptr);
        CloseHandle(file);
        const std::optional<std::uint16_t> code = menuCodeOf(record);
        return done != 0 && read == record.size() && code ? int{*code} : -1;
    }

private:
    std::wstring nwork() const { return node() + L"\\NWORK"; }
    std::wstring doorsFile() const { return nwork() + L"\\DOORS.TMP"; }
    std::wstring root;
};

struct ProgramCase {
    const char* name;
    int lines;
    int columns;
    bool withWords; // the node path and FILES on the command line, else no words at all
    Script script;  // the console operations the run must have made
};

const ProgramCase programCases[] = {
    {"UsageScreen", 25, 80, false, usageScreenScript()},
    {"Jump", 25, 80, true, jumpScreenScript("Main Menu", "Files Menu")},
    {"JumpInANarrowWindow", 25, 40, true, jumpScreenScript("Main Menu", "Files Menu")},
};

class ProgramCellsTest : public ::testing::TestWithParam<ProgramCase> {
protected:
    void SetUp() override {
        if (!hasConsole()) {
            GTEST_SKIP() << "needs a console: run inside a terminal";
        }
    }
};

std::wstring tarnwickCommandLine(const NodeTree& tree, const wchar_t* menu) {
    return L"tarnwick " + tree.node() + L" " + menu;
}

// tarnwick.exe itself on the console: its cells and cursor equal the model after the console
// operations it is known to make, and the jump is in the record.
TEST_P(ProgramCellsTest, CellsAndCursorEqualTheModel) {
    const ProgramCase& programCase = GetParam();
    const NodeTree tree(true);
    const ScreenBuffer buffer(programCase.lines, programCase.columns);
    const ConsoleInput input;
    const Driver program(buffer, input.get(), windowsPath(TARNWICK_EXE),
                         programCase.withWords ? tarnwickCommandLine(tree, L"FILES")
                                               : std::wstring(L"tarnwick"));
    ASSERT_TRUE(program.isStarted()) << "CreateProcessW failed: " << GetLastError();
    ASSERT_TRUE(program.endsWithin(driverTimeoutMilliseconds));
    EXPECT_EQ(0U, program.exitStatus());
    Model model;
    runModel(model, programCase.lines, programCase.columns, programCase.script);
    EXPECT_TRUE(cellsMatchModel(buffer.get(), model.state.screen()));
    EXPECT_EQ(programCase.withWords ? 5 : 4, tree.menuCode());
}

INSTANTIATE_TEST_SUITE_P(Runs, ProgramCellsTest, ::testing::ValuesIn(programCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A node without NWORK: the report and its prompt placed by the model in a small, narrow
// window (the line broken at the width, the text area scrolled, line N kept as found), and the
// key wait ended only by the test's key, then status 255.
TEST_F(ProgramCellsTest, FailureReportWaitsForARealKeyAndIsPlacedByTheModel) {
    const int lines = 6;
    const int columns = 40;
    const std::string hostStatus = "HOST STATUS LINE";
    const NodeTree tree(false);
    const ScreenBuffer buffer(lines, columns, hostStatus);
    const ConsoleInput input;
    const Driver program(buffer, input.get(), windowsPath(TARNWICK_EXE),
                         tarnwickCommandLine(tree, L"FILES"));
    ASSERT_TRUE(program.isStarted()) << "CreateProcessW failed: " << GetLastError();
    // The keys are typed only once the prompt shows, so that they cannot be taken for keys
    // typed ahead of it and discarded.
    ASSERT_TRUE(buffer.showsWithin(widened(keyPrompt), driverTimeoutMilliseconds))
        << "no key prompt";
    ASSERT_FALSE(program.endsWithin(keyWaitCheckMilliseconds)) << "the key wait ended by itself";
    ASSERT_TRUE(outlastsLoneKeys(input, program));
    input.type(VK_SPACE, L' ', true);
    input.type(VK_SPACE, L' ', false);
    ASSERT_TRUE(program.endsWithin(driverTimeoutMilliseconds)) << "the key did not end the wait";
    EXPECT_EQ(255U, program.exitStatus());
    Model model;
    runModel(model, lines, columns,
             failureReportScript("Path not found in module TARNWICK at address 1000:0100"));
    EXPECT_TRUE(cellsMatchModel(buffer.get(), model.state.screen(), hostStatus));
}

// A window too small for a text area and line N gets the program's text as a stream of its
// bytes' glyphs, whatever the console's output code page would make of the bytes: an unknown
// menu word of code page 437's 0x80 shows as its glyph, also in the UTF-8 code page, where the
// byte alone is no character at all.
TEST_F(ProgramCellsTest, WindowTooSmallForAScreenShowsEachBytesGlyph) {
    const NodeTree tree(true);
    const ScreenBuffer buffer(2, 40);
    const ConsoleInput input;
    const UINT codePage = GetConsoleOutputCP();
    SetConsoleOutputCP(65001);
    const Driver program(buffer, input.get(), windowsPath(TARNWICK_EXE),
                         tarnwickCommandLine(tree, L"\u00c7"));
    ASSERT_TRUE(program.isStarted()) << "CreateProcessW failed: " << GetLastError();
    const bool ended = program.endsWithin(driverTimeoutMilliseconds);
    SetConsoleOutputCP(codePage);
    ASSERT_TRUE(ended);
    EXPECT_EQ(0U, program.exitStatus());
    EXPECT_TRUE(buffer.showsWithin(L"Error: \u00c7", 0));
    EXPECT_EQ(4, tree.menuCode());
}

} // namespace
} // namespace tarnwick::testing
