// The Windows console: what standard input and output are, the window's size, the cursor, the
// key wait, and writing to standard output.
#include "platform/terminal.hpp"

#include <windows.h>

#include "platform/console_cells.hpp"

namespace tarnwick::platform {

namespace {

// A console answers GetConsoleMode; a file, a pipe and NUL (a character device) do not.
bool isConsole(DWORD standardHandle) {
    DWORD mode = 0;
    const HANDLE handle = GetStdHandle(standardHandle);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetConsoleMode(handle, &mode) != 0;
}

bool outputBufferInfo(CONSOLE_SCREEN_BUFFER_INFO& info) {
    return GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) != 0;
}

// Keys that a PC keyboard does not deliver as a keystroke on their own: the modifiers, the lock
// keys and Pause.
bool isKeystroke(const KEY_EVENT_RECORD& key) {
    if (key.bKeyDown == FALSE) {
        return false;
    }
    switch (key.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_PAUSE:
        return false;
    default:
        return true;
    }
}

bool standardOutputIsTerminal() noexcept {
    return isConsole(STD_OUTPUT_HANDLE);
}

bool standardInputIsTerminal() noexcept {
    return isConsole(STD_INPUT_HANDLE);
}

// The text screen is the console's window, not its whole buffer.
TerminalSize standardOutputSize() noexcept {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!outputBufferInfo(info)) {
        return {};
    }
    return {info.srWindow.Right - info.srWindow.Left + 1,
            info.srWindow.Bottom - info.srWindow.Top + 1};
}

} // namespace

// The console knows its cursor: no query is sent, and nothing is typed back. A cursor outside
// the window counts as unknown.
CursorReport queryCursorGivingKeysBack() noexcept {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!outputBufferInfo(info)) {
        return {};
    }
    const SMALL_RECT window = info.srWindow;
    const COORD cursor = info.dwCursorPosition;
    if (cursor.X < window.Left || cursor.X > window.Right || cursor.Y < window.Top ||
        cursor.Y > window.Bottom) {
        return {};
    }
    return {true, cursor.Y - window.Top + 1, cursor.X - window.Left + 1};
}

// A console takes no escape sequence and is drawn through its cells, whatever TERM says; its
// cells hold UTF-16 glyphs, so no locale is involved; and it has no job control, so a run is
// always in its foreground.
ConsoleDescription describeConsole() noexcept {
    ConsoleDescription console;
    console.outputIsTerminal = standardOutputIsTerminal();
    if (!console.outputIsTerminal) {
        return console;
    }
    console.inputIsTerminal = standardInputIsTerminal();
    console.cells = standardOutputIsCellConsole();
    console.size = standardOutputSize();
    return console;
}

// Nothing was asked of the console, so nothing can arrive late.
void discardTerminalInput() noexcept {}

// WriteFile passes the bytes as they are; the C runtime's text mode would turn LF into CR LF.
void writeStandardOutput(std::string_view bytes) noexcept {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = left > 0x10000 ? 0x10000 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (WriteFile(output, next, chunk, &written, nullptr) == 0 || written == 0) {
            return;
        }
        next += written;
        left -= written;
    }
}

// Keys typed before the wait are flushed, and so is the rest of what the key sent (its key-up,
// a character a dead key made).
void waitForKey() noexcept {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) == 0) {
        return;
    }
    FlushConsoleInputBuffer(input);
    while (true) {
        INPUT_RECORD record{};
        DWORD count = 0;
        if (ReadConsoleInputW(input, &record, 1, &count) == 0) {
            return;
        }
        if (count == 1 && record.EventType == KEY_EVENT && isKeystroke(record.Event.KeyEvent)) {
            break;
        }
    }
    FlushConsoleInputBuffer(input);
}

} // namespace tarnwick::platform
