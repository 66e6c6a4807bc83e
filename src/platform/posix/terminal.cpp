// Terminal detection, size, locale character set, the cursor position query, the key wait and
// the writes to standard output.
#include "platform/terminal.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "platform/cursor_reply.hpp"
#include "platform/file.hpp"
#include "platform/locale_name.hpp"
#include "platform/posix/system_calls.hpp"
#include "platform/posix/terminal_modes.hpp"
#include "platform/process.hpp"

namespace tarnwick::platform {

namespace {

constexpr std::string_view cursorPositionQuery = "\x1b[6n"; // DSR 6: report the cursor position
constexpr int replyWaitMilliseconds = 250;

// Sets a terminal for reading while it lives and gives it the run's own setting back when it
// goes. The modes that the end of the run puts back are saved once, by the first change.
class TerminalModeGuard {
public:
    TerminalModeGuard(int terminal, cc_t minBytes) noexcept
        : fd(terminal), changed(setTerminalReading(fd, minBytes)) {}
    TerminalModeGuard(const TerminalModeGuard&) = delete;
    TerminalModeGuard& operator=(const TerminalModeGuard&) = delete;
    ~TerminalModeGuard() {
        if (changed) {
            endTerminalReading(fd);
        }
    }
    bool isSet() const { return changed; }

private:
    int fd;
    bool changed;
};

// What the run asks once of standard input and of standard output: whether it is a terminal and,
// by the same question, the settings it was found with. Neither changes while the run holds the
// descriptor: the program never reopens either, and its own changes are made from these.
struct StandardTerminal {
    bool asked = false;
    bool terminal = false;
    termios settings{};
};

std::array<StandardTerminal, 2> standardTerminals;

const StandardTerminal* standardTerminal(int fd) {
    if (fd != STDIN_FILENO && fd != STDOUT_FILENO) {
        return nullptr;
    }
    StandardTerminal& standard = standardTerminals[static_cast<std::size_t>(fd)];
    if (!standard.asked) {
        standard.terminal = tcgetattr(fd, &standard.settings) == 0;
        standard.asked = true;
    }
    return &standard;
}

// A terminal to read from: one of the standard descriptors, borrowed, or /dev/tty, opened here
// and closed when it goes.
struct TerminalHandle {
    int fd = -1;
    File opened;

    int get() const { return fd; }
};

// The names that reach another terminal than their own number says: /dev/tty (the controlling
// terminal), /dev/console and /dev/tty0 (the virtual console in front).
bool isTerminalAlias(dev_t device) {
    return device == makedev(5, 0) || device == makedev(5, 1) || device == makedev(4, 0);
}

bool sameTerminal(int left, int right) {
    dev_t leftDevice = 0;
    dev_t rightDevice = 0;
    return terminalBehind(left, leftDevice) && terminalBehind(right, rightDevice) &&
           leftDevice == rightDevice;
}

// The terminal that standard output shows, opened for reading: standard input when it is that
// terminal; otherwise /dev/tty, but only when standard output is the controlling terminal
// (ENXIO there: no controlling terminal at all).
TerminalHandle openOutputTerminalForReading() {
    if (isTerminal(STDIN_FILENO) && sameTerminal(STDIN_FILENO, STDOUT_FILENO)) {
        return {STDIN_FILENO, File()};
    }
    if (tcgetsid(STDOUT_FILENO) < 0) {
        return {};
    }
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    return {fd, fd >= 0 ? File(fd) : File()};
}

// Reads what is there now, without waiting: before the query, keys typed ahead only.
void takeWaitingInput(int fd, CursorReplyReader& reader, bool beforeQuery) {
    std::array<char, 256> bytes{};
    while (true) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0) {
            return;
        }
        const ssize_t count =
            posix::retryAfterSignal([&] { return read(fd, bytes.data(), bytes.size()); });
        if (count <= 0) {
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            const char byte = bytes[static_cast<std::size_t>(i)];
            if (beforeQuery) {
                reader.takeTypedAhead(byte);
            } else {
                reader.take(byte);
            }
        }
    }
}

// Once a report is in, the input still waiting is read too, so that everything given back
// keeps the order in which it was typed, and a report behind a key that looks like one is the
// one taken.
void readCursorReply(int fd, CursorReplyReader& reader) {
    const std::uint64_t deadline = monotonicMilliseconds() + std::uint64_t{replyWaitMilliseconds};
    std::array<char, 32> bytes{};
    while (!reader.hasReport()) {
        // A poll interrupted by a signal waits again only for what is left of the time.
        pollfd ready{fd, POLLIN, 0};
        const int polled = posix::retryAfterSignal([&] {
            const std::uint64_t now = monotonicMilliseconds();
            return now < deadline ? poll(&ready, 1, static_cast<int>(deadline - now)) : 0;
        });
        if (polled <= 0) {
            return;
        }
        const ssize_t count =
            posix::retryAfterSignal([&] { return read(fd, bytes.data(), bytes.size()); });
        if (count < 0 && errno == EAGAIN) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            reader.take(bytes[static_cast<std::size_t>(i)]);
        }
    }
    takeWaitingInput(fd, reader, false);
}

// TIOCSTI puts bytes into a terminal's input as if typed. The kernel refuses it for a terminal
// that is not the caller's controlling terminal (EPERM) and, where dev.tty.legacy_tiocsti is 0,
// everywhere (EIO), unless the caller has CAP_SYS_ADMIN; the bytes from the first refused one
// on are then lost. False once one is refused.
bool giveBackInput(int fd, std::string_view bytes) {
    for (char byte : bytes) {
        if (ioctl(fd, TIOCSTI, &byte) != 0) {
            return false;
        }
    }
    return true;
}

TerminalSize standardOutputSize() noexcept {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        return {};
    }
    return {size.ws_col, size.ws_row};
}

std::string_view environmentValue(const char* name) noexcept {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

bool terminalIsDumb() noexcept {
    return environmentValue("TERM") == "dumb";
}

// From the names alone, so that no locale file is read, and a UTF-8 locale whose files are not
// installed is UTF-8 all the same.
bool localeIsUtf8() noexcept {
    return isUtf8LocaleName(characterSetLocale(
        environmentValue("LC_ALL"), environmentValue("LC_CTYPE"), environmentValue("LANG")));
}

} // namespace

// The reply is read with the terminal non-canonical and silent, so that it is neither held back
// for a line end nor echoed onto the screen. The modes are set through standard output, open for
// the whole run, whatever descriptor the reply is read from: both are the same terminal. Keys
// typed ahead go back while echo is still off, so that they do not show on the drawn screen.
// What waits before the query goes out was typed ahead, even where it looks like a report.
// Without a report nothing goes back: the run is then a teletype, which discards its input at
// the end.
CursorReport queryCursorGivingKeysBack() noexcept {
    const TerminalHandle terminal = openOutputTerminalForReading();
    if (terminal.get() < 0) {
        return {};
    }
    const TerminalModeGuard guard(STDOUT_FILENO, 0);
    if (!guard.isSet()) {
        return {};
    }
    CursorReplyReader reader;
    takeWaitingInput(terminal.get(), reader, true);
    writeStandardOutput(cursorPositionQuery);
    readCursorReply(terminal.get(), reader);
    if (!reader.hasReport()) {
        return {};
    }
    if (giveBackInput(terminal.get(), reader.typedAheadBefore())) {
        giveBackInput(terminal.get(), reader.typedAheadAfter());
    }
    return reader.report();
}

// None of these questions stops a run in the background of its terminal: only a read or a
// change of its settings would.
ConsoleDescription describeConsole() noexcept {
    ConsoleDescription console;
    console.outputIsTerminal = isTerminal(STDOUT_FILENO);
    if (!console.outputIsTerminal) {
        return console;
    }
    console.inputIsTerminal = isTerminal(STDIN_FILENO);
    console.dumb = terminalIsDumb();
    console.size = standardOutputSize();
    console.utf8 = localeIsUtf8();
    console.background = !runsInForegroundOf(STDOUT_FILENO);
    return console;
}

void discardTerminalInput() noexcept {
    const TerminalHandle terminal = openOutputTerminalForReading();
    if (terminal.get() >= 0 && runsInForegroundOf(terminal.get())) {
        tcflush(terminal.get(), TCIFLUSH);
    }
}

// A standard output left non-blocking by another program is waited for, as a blocking one is.
void writeStandardOutput(std::string_view bytes) noexcept {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written =
            posix::retryAfterSignal([&] { return write(STDOUT_FILENO, next, left); });
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            if (posix::retryAfterSignal([&] { return poll(&ready, 1, -1); }) < 0) {
                return;
            }
            continue;
        }
        if (written <= 0) {
            return;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The second flush drops the rest of a key that sends several bytes (ESC [ A). A run in the
// background of the terminal neither flushes nor reads. A run moved to the background while it
// reads (stopped and continued there) gets EIO from the read, SIGTTIN being ignored: that ends
// the wait as a hang-up does, and the guard gives the terminal its modes back.
void waitForKey() noexcept {
    if (!isTerminal(STDIN_FILENO) || !runsInForegroundOf(STDIN_FILENO)) {
        return;
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
    const TerminalModeGuard guard(STDIN_FILENO, 1);
    if (!guard.isSet()) {
        return;
    }
    char key = 0;
    posix::retryAfterSignal([&] { return read(STDIN_FILENO, &key, 1); });
    if (runsInForegroundOf(STDIN_FILENO)) {
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
}

bool isTerminal(int fd) noexcept {
    const StandardTerminal* standard = standardTerminal(fd);
    return standard != nullptr ? standard->terminal : isatty(fd) == 1;
}

bool terminalSettings(int fd, termios& settings) noexcept {
    const StandardTerminal* standard = standardTerminal(fd);
    if (standard == nullptr) {
        return tcgetattr(fd, &settings) == 0;
    }
    if (!standard->terminal) {
        return false;
    }
    settings = standard->settings;
    return true;
}

// The settings go to the kernel as they are, in one call: the C library's tcsetattr reads them
// back before and after setting them (two calls more), to check a speed or a c_cflag that the
// program never changes. Every setting made comes from tcgetattr's answer, and the kernel's
// struct termios (flags, line discipline, 19 control characters) is the start of the C
// library's on the Linux targets built here. Async-signal-safe.
static_assert(offsetof(termios, c_line) == 16 && offsetof(termios, c_cc) == 17 && NCCS >= 19,
              "the kernel's struct termios begins the C library's");
bool setTerminalSettings(int fd, const termios& settings) noexcept {
    return ioctl(fd, TCSETS, &settings) == 0;
}

// Only an alias costs a call more: the kernel names the terminal behind it (TIOCGDEV), in its
// 32-bit form of a device number (the minor number in bits 0-7 and 20-31, the major number in
// bits 8-19). Where the request is unknown (under an emulator) the terminal is not told.
bool terminalBehind(int fd, dev_t& device) noexcept {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) {
        return false;
    }
    if (!isTerminalAlias(status.st_rdev)) {
        device = status.st_rdev;
        return true;
    }
    unsigned int number = 0;
    if (ioctl(fd, TIOCGDEV, &number) != 0) {
        return false;
    }
    device = makedev((number >> 8) & 0xfffU, (number & 0xffU) | ((number >> 12) & 0xfff00U));
    return true;
}

bool runsInForegroundOf(int fd) noexcept {
    const pid_t foreground = tcgetpgrp(fd);
    // ENOTTY: not this process's controlling terminal (a host's pty handed to a door), where no
    // job control can stop the run; 0: no foreground group at all, which stops nothing either.
    return foreground <= 0 || foreground == getpgrp();
}

} // namespace tarnwick::platform
