// Terminal detection, size, locale character set, the cursor position query, the key wait and
// the writes to standard output.
#include "platform/terminal.hpp"

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/signals.hpp"

namespace tarnwick::platform {

namespace {

constexpr std::string_view cursorPositionQuery = "\x1b[6n"; // DSR 6: report the cursor position
constexpr int replyWaitMilliseconds = 250;

// Saves a terminal's modes, lets them be changed, and puts them back when it goes; SIGTERM and
// SIGHUP put them back too while it lives.
class TerminalModeGuard {
public:
    explicit TerminalModeGuard(int terminal) noexcept : fd(terminal) {
        saved = tcgetattr(fd, &original) == 0;
        if (saved) {
            ticket = rememberTerminalModes(fd);
        }
    }
    TerminalModeGuard(const TerminalModeGuard&) = delete;
    TerminalModeGuard& operator=(const TerminalModeGuard&) = delete;
    ~TerminalModeGuard() {
        if (saved) {
            tcsetattr(fd, TCSANOW, &original);
            forgetTerminalModes(ticket);
        }
    }

    /// Non-canonical and silent, signals kept: a read returns after minBytes bytes (0: at once).
    bool makeRaw(cc_t minBytes) noexcept {
        if (!saved) {
            return false;
        }
        termios modes = original;
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        modes.c_cc[VMIN] = minBytes;
        modes.c_cc[VTIME] = 0;
        return tcsetattr(fd, TCSANOW, &modes) == 0;
    }

private:
    int fd;
    termios original{};
    bool saved = false;
    int ticket = -1;
};

// A descriptor opened here is closed when it goes; one of the standard ones is only borrowed.
class TerminalHandle {
public:
    TerminalHandle() = default;
    TerminalHandle(int terminal, bool owned) noexcept : fd(terminal), owned(owned) {}
    TerminalHandle(const TerminalHandle&) = delete;
    TerminalHandle& operator=(const TerminalHandle&) = delete;
    ~TerminalHandle() {
        if (owned && fd >= 0) {
            close(fd);
        }
    }
    int get() const { return fd; }

private:
    int fd = -1;
    bool owned = false;
};

bool sameDevice(int left, int right) {
    struct stat leftStatus {};
    struct stat rightStatus {};
    return fstat(left, &leftStatus) == 0 && fstat(right, &rightStatus) == 0 &&
           S_ISCHR(leftStatus.st_mode) && leftStatus.st_rdev == rightStatus.st_rdev;
}

// The terminal that standard output shows, opened for reading: standard input when it is that
// terminal; otherwise /dev/tty, but only when standard output is the controlling terminal
// (ENXIO there: no controlling terminal at all).
TerminalHandle openOutputTerminalForReading() {
    if (isatty(STDIN_FILENO) == 1 && sameDevice(STDIN_FILENO, STDOUT_FILENO)) {
        return {STDIN_FILENO, false};
    }
    if (tcgetsid(STDOUT_FILENO) < 0) {
        return {};
    }
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    return {fd, true};
}

std::int64_t monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

// Finds ESC [ line ; column R in the bytes as they come; anything else (keys typed ahead) is
// passed over.
class CursorReplyParser {
public:
    bool take(char byte) {
        if (byte == '\x1b') {
            state = State::Bracket;
            numbers = {0, 0};
            return false;
        }
        switch (state) {
        case State::Idle:
            return false;
        case State::Bracket:
            state = byte == '[' ? State::Line : State::Idle;
            return false;
        case State::Line:
        case State::Column:
            return takeDigitOrEnd(byte);
        }
        return false;
    }
    CursorReport report() const { return {true, numbers[0], numbers[1]}; }

private:
    enum class State : std::uint8_t { Idle, Bracket, Line, Column };

    bool takeDigitOrEnd(char byte) {
        int& number = numbers[state == State::Line ? 0 : 1];
        if (byte >= '0' && byte <= '9') {
            if (number < 100000) {
                number = number * 10 + (byte - '0');
            }
            return false;
        }
        if (byte == ';' && state == State::Line) {
            state = State::Column;
            return false;
        }
        const bool complete = byte == 'R' && state == State::Column;
        state = State::Idle;
        return complete && numbers[0] > 0 && numbers[1] > 0;
    }

    State state = State::Idle;
    std::array<int, 2> numbers{0, 0};
};

CursorReport readCursorReply(int fd) {
    CursorReplyParser parser;
    const std::int64_t deadline = monotonicMilliseconds() + replyWaitMilliseconds;
    std::array<char, 32> bytes{};
    while (true) {
        const std::int64_t remaining = deadline - monotonicMilliseconds();
        if (remaining <= 0) {
            return {};
        }
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(remaining));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return {};
        }
        const ssize_t count = read(fd, bytes.data(), bytes.size());
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (count <= 0) {
            return {};
        }
        for (ssize_t i = 0; i < count; ++i) {
            if (parser.take(bytes[static_cast<std::size_t>(i)])) {
                return parser.report();
            }
        }
    }
}

} // namespace

bool standardOutputIsTerminal() noexcept {
    return isatty(STDOUT_FILENO) == 1;
}

bool standardInputIsTerminal() noexcept {
    return isatty(STDIN_FILENO) == 1;
}

TerminalSize standardOutputSize() noexcept {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        return {};
    }
    return {size.ws_col, size.ws_row};
}

bool terminalIsDumb() noexcept {
    const char* term = std::getenv("TERM");
    return term != nullptr && std::strcmp(term, "dumb") == 0;
}

bool localeIsUtf8() noexcept {
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        return false;
    }
    const char* codeset = nl_langinfo(CODESET);
    const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    std::setlocale(LC_CTYPE, "C");
    return utf8;
}

// The reply is read with the terminal non-canonical and silent, so that it is neither held back
// for a line end nor echoed onto the screen.
CursorReport queryCursorPosition() noexcept {
    const TerminalHandle terminal = openOutputTerminalForReading();
    if (terminal.get() < 0) {
        return {};
    }
    TerminalModeGuard guard(terminal.get());
    if (!guard.makeRaw(0)) {
        return {};
    }
    writeStandardOutput(cursorPositionQuery);
    return readCursorReply(terminal.get());
}

void discardTerminalInput() noexcept {
    const TerminalHandle terminal = openOutputTerminalForReading();
    if (terminal.get() >= 0) {
        tcflush(terminal.get(), TCIFLUSH);
    }
}

// A standard output left non-blocking by another program is waited for, as a blocking one is.
void writeStandardOutput(std::string_view bytes) noexcept {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(STDOUT_FILENO, next, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR) {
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

// The second flush drops the rest of a key that sends several bytes (ESC [ A).
void waitForKey() noexcept {
    if (isatty(STDIN_FILENO) != 1) {
        return;
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
    TerminalModeGuard guard(STDIN_FILENO);
    if (!guard.makeRaw(1)) {
        return;
    }
    char key = 0;
    while (true) {
        const ssize_t count = read(STDIN_FILENO, &key, 1);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        break;
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
}

} // namespace tarnwick::platform
