// The pty + libvterm harness: starting the child, pumping its output into libvterm, answering
// its queries, bounded waits.
#include "support/pty_harness.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include "support/argv.hpp"
#include "support/process.hpp"

namespace tarnwick::testing {

namespace {

using Clock = std::chrono::steady_clock;

// After the child has ended its last bytes may still be on their way through the pty.
constexpr PtySession::Milliseconds quietAfterExit(60);
// The wait loops pass this to pump or poll, so that they look at their deadline and at the child
// again at short intervals even when nothing arrives.
constexpr PtySession::Milliseconds pollSlice(10);

// The syscall number of read(2), as /proc/PID/syscall shows it first.
#if defined(__x86_64__)
constexpr std::string_view readSyscallPrefix = "0 ";
#elif defined(__aarch64__)
// The trailing blank makes the whole number match: "63 " does not take 630 for a read.
constexpr std::string_view readSyscallPrefix = "63 ";
#else
#error "the read syscall number of this architecture is not known"
#endif

// The default test comes first, since libvterm marks a default colour by a flag on top of its
// indexed or RGB kind. An RGB colour has no palette index and yields -1.
TerminalColour colourOf(const VTermColor& colour, bool foreground) {
    const bool isDefault =
        foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
    if (isDefault) {
        return {};
    }
    return {false, VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1};
}

void appendUtf8(std::string& text, char32_t codePoint) {
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // U+2500 takes this branch: 2 gives E2, the middle six bits 0x14 give 94, and the low six
        // bits 0 give 80.
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

PtySession::PtySession(int lines, int columns) : screenLines(lines), screenColumns(columns) {
    // The terminal is made before the pty, so the destructor can free it even when openpty fails.
    // In that case master stays -1 and start refuses to run.
    terminal = vterm_new(lines, columns);
    vterm_set_utf8(terminal, 1);
    screen = vterm_obtain_screen(terminal);
    vterm_screen_reset(screen, 1);
    state = vterm_obtain_state(terminal);
    // libvterm keeps this pointer and hands it to takeReply, so the session must stay at its
    // address while the terminal lives.
    vterm_output_set_callback(terminal, &PtySession::takeReply, this);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(lines);
    size.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        master = -1;
        slave = -1;
        return;
    }
    // With both ends closed at exec, the program holds the terminal only through the streams that
    // start gives it. The parent keeps slave open too: modes and pending input are read through
    // it, and the child's end does not hang up the master. That end is therefore learned from
    // waitpid, not from a failed read.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
    if (childRunning) {
        kill(child, SIGKILL);
        reapChild(true);
    }
    for (const int fd : {master, slave, errorPipe}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    vterm_free(terminal);
}

void PtySession::answerQueries(bool answer, Milliseconds delay) {
    // The delay is added when a reply is queued, so replies already waiting keep their old due
    // time.
    answering = answer;
    replyDelay = delay;
}

void PtySession::reportSize(int lines, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(lines);
    size.ws_col = static_cast<unsigned short>(columns);
    // Changes the size that the kernel reports to the child. The libvterm screen keeps the size
    // given at construction, and so do cell and lineText.
    ioctl(master, TIOCSWINSZ, &size);
}

void PtySession::feedTerminal(std::string_view bytes) {
    // These bytes reach the screen but not outputBytes, so waitForOutput does not find them. A
    // query among them can still queue a reply.
    vterm_input_write(terminal, bytes.data(), bytes.size());
}

bool PtySession::start(const PtyProgram& program) {
    if (master < 0 || childRunning || program.arguments.empty()) {
        return false;
    }
    // Taken before the fork, while the child cannot yet have changed the modes, as the state to
    // compare with later.
    tcgetattr(slave, &slaveModesBefore);

    std::vector<std::string> arguments = program.arguments;
    std::vector<std::string> environment = environmentWith(program.environment);
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);
    const std::string directory = program.workingDirectory.string();
    const StandardInput inputName = program.standardInput;
    const bool devTtyOutput = program.standardOutput == StandardOutput::DevTty;
    const bool controllingTerminal = program.controllingTerminal;
    rlimit addressSpace{};
    // Reading the present limits first keeps the hard limit as it is; only the soft one is
    // replaced.
    getrlimit(RLIMIT_AS, &addressSpace);
    if (program.addressSpaceLimit != 0) {
        addressSpace.rlim_cur = program.addressSpaceLimit;
    }

    int errorEnds[2] = {-1, -1};
    if (pipe2(errorEnds, O_CLOEXEC) != 0) {
        return false;
    }
    child = fork();
    if (child < 0) {
        close(errorEnds[0]);
        close(errorEnds[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here to exec.
        setsid();
        // dup2 of the open slave makes no terminal controlling: only TIOCSCTTY (or an open
        // without O_NOCTTY) does.
        if (controllingTerminal) {
            // Works only for a session leader without a terminal, hence after setsid. It must also
            // precede the opens of /dev/tty below, which need a controlling terminal.
            ioctl(slave, TIOCSCTTY, 0);
        }
        int input = slave;
        if (inputName == StandardInput::DevNull) {
            input = open("/dev/null", O_RDONLY);
        } else if (inputName == StandardInput::DevTty) {
            input = open("/dev/tty", O_RDWR | O_CLOEXEC);
        }
        dup2(input, STDIN_FILENO);
        const int output = devTtyOutput ? open("/dev/tty", O_RDWR | O_CLOEXEC) : slave;
        dup2(output, STDOUT_FILENO);
        // Standard error gets a pipe of its own, so that its text mixes neither with the screen
        // nor with outputBytes.
        dup2(errorEnds[1], STDERR_FILENO);
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        if (program.addressSpaceLimit != 0 && setrlimit(RLIMIT_AS, &addressSpace) != 0) {
            // The child's failures before the program runs show as exit statuses: 125 for the
            // memory limit, 126 for the directory, 127 for exec. start has returned true by then.
            _exit(125);
        }
        // execve does not search PATH, so the first argument must be a path.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held this write end, readErrors could not see the pipe end after the child
    // is gone.
    close(errorEnds[1]);
    errorPipe = errorEnds[0];
    fcntl(errorPipe, F_SETFL, fcntl(errorPipe, F_GETFL) | O_NONBLOCK);
    childRunning = true;
    return true;
}

bool PtySession::waitForOutput(std::string_view text, Milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Searches outputBytes from its start, so text printed before the call satisfies it at once;
    // waiting for a second showing of the same text needs another way.
    while (outputBytes.find(text) == std::string::npos) {
        if (!childRunning || Clock::now() >= deadline) {
            return outputBytes.find(text) != std::string::npos;
        }
        pump(pollSlice);
    }
    return true;
}

bool PtySession::waitUntilReading(Milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const std::string path = "/proc/" + std::to_string(child) + "/syscall";
    while (childRunning && Clock::now() < deadline) {
        std::ifstream file(path);
        const std::string line((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        // While a process is blocked in a system call, this file begins with the call's number;
        // otherwise it holds other text. A read on any descriptor counts, not just one on the
        // terminal.
        if (line.compare(0, readSyscallPrefix.size(), readSyscallPrefix) == 0) {
            return true;
        }
        // The pump keeps output and replies moving, since the child may have to write or get an
        // answer before it comes to its read.
        pump(Milliseconds(2));
    }
    return false;
}

void PtySession::typeKeys(std::string_view keys) {
    while (!keys.empty()) {
        const ssize_t written = write(master, keys.data(), keys.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // The master does not block, so a full input queue gives EAGAIN; the loop waits for room
        // and goes on with the keys not yet written.
        if (written < 0 && errno == EAGAIN) {
            pollfd writable{master, POLLOUT, 0};
            poll(&writable, 1, static_cast<int>(pollSlice.count()));
            continue;
        }
        if (written <= 0) {
            return;
        }
        keys.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PtySession::sendSignal(int signalNumber) {
    if (childRunning) {
        kill(child, signalNumber);
    }
}

bool PtySession::waitForExit(Milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (childRunning && Clock::now() < deadline) {
        // Reading while waiting matters: a child blocked on a full pty could not get to its exit.
        pump(pollSlice);
    }
    const bool ended = !childRunning;
    if (!ended) {
        kill(child, SIGKILL);
        reapChild(true);
    }
    // Drain what is still in the pty until it has been quiet for a while.
    auto quietUntil = Clock::now() + quietAfterExit;
    // The parent's own slave end keeps the master from reporting an end, so silence is the sign
    // that all has arrived. Each new piece of output starts the 60 ms afresh.
    while (Clock::now() < quietUntil) {
        const std::size_t before = outputBytes.size();
        pump(pollSlice);
        if (outputBytes.size() != before) {
            quietUntil = Clock::now() + quietAfterExit;
        }
    }
    return ended;
}

bool PtySession::typeAhead(std::string_view keys, Milliseconds timeout) {
    // A pty echoes a control byte (but tab and line feed) as ^ and a letter: ESC as "^[".
    std::string echo;
    for (const char key : keys) {
        const auto byte = static_cast<unsigned char>(key);
        if ((byte < 0x20 && key != '\t' && key != '\n') || byte == 0x7F) {
            echo += '^';
            // Flipping bit 0x40 gives the letter shown: 0x03 becomes C and 0x7F becomes a question
            // mark, so "^C" and "^?".
            echo += static_cast<char>(byte ^ 0x40U);
        } else {
            echo += key;
        }
    }
    // Taken before typing, so that the same text printed earlier is not mistaken for the echo. The
    // echo shows that the terminal has accepted the keys, and it comes only while the terminal's
    // echo is on.
    const std::size_t echoFrom = outputBytes.size();
    typeKeys(keys);
    const auto deadline = Clock::now() + timeout;
    while (outputBytes.find(echo, echoFrom) == std::string::npos) {
        if (Clock::now() >= deadline) {
            return false;
        }
        pump(pollSlice);
    }
    return true;
}

void PtySession::readFor(Milliseconds duration) {
    const auto until = Clock::now() + duration;
    while (Clock::now() < until) {
        // Pumping instead of sleeping keeps the pty from filling up and sends the replies that
        // fall due meanwhile.
        pump(pollSlice);
    }
}

termios PtySession::modesNow() const {
    termios modes{};
    // Modes belong to the terminal, not to a descriptor, so the parent's slave end shows what the
    // child has set.
    tcgetattr(slave, &modes);
    return modes;
}

// In canonical mode TIOCINQ counts only whole lines: count with the line discipline raw.
int PtySession::pendingInput() const {
    const termios modes = modesNow();
    termios counting = modes;
    counting.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    tcsetattr(slave, TCSANOW, &counting);
    int count = 0;
    ioctl(slave, TIOCINQ, &count);
    // The child shares these modes and would otherwise be left without line editing.
    tcsetattr(slave, TCSANOW, &modes);
    return count;
}

// Read raw and at once, so that neither a missing line end nor an empty queue holds the read.
std::string PtySession::takePendingInput() {
    const termios modes = modesNow();
    termios raw = modes;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave, TCSANOW, &raw);
    std::string bytes;
    std::array<char, 256> buffer{};
    while (true) {
        const ssize_t count = read(slave, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
    }
    // Puts back the modes found on entry; the bytes read above are gone from the queue, and the
    // child will not get them.
    tcsetattr(slave, TCSANOW, &modes);
    return bytes;
}

TerminalCell PtySession::cell(int line, int column) const {
    VTermScreenCell vtermCell{};
    // Callers count lines and columns from 1, libvterm from 0: cell(1, 1) reads position 0, 0.
    vterm_screen_get_cell(screen, VTermPos{line - 1, column - 1}, &vtermCell);
    TerminalCell result;
    // Takes the cell's base character only; combining marks stored behind it are left out. An
    // empty cell gives 0, which lineText turns into a blank.
    result.codePoint = vtermCell.chars[0];
    result.foreground = colourOf(vtermCell.fg, true);
    result.background = colourOf(vtermCell.bg, false);
    result.bold = vtermCell.attrs.bold != 0;
    result.blink = vtermCell.attrs.blink != 0;
    return result;
}

TerminalCursor PtySession::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(state, &position);
    return {position.row + 1, position.col + 1};
}

std::string PtySession::lineText(int line) const {
    std::string text;
    for (int column = 1; column <= screenColumns; ++column) {
        const char32_t codePoint = cell(line, column).codePoint;
        appendUtf8(text, codePoint == 0 ? U' ' : codePoint);
    }
    // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Waits up to timeout for output (or a reply that falls due), then takes everything there is.
void PtySession::pump(Milliseconds timeout) {
    sendDueReplies();
    std::array<pollfd, 2> ready{{{master, POLLIN, 0}, {errorPipe, POLLIN, 0}}};
    // Once readErrors has closed the pipe, only the first entry is polled.
    const int polled =
        poll(ready.data(), errorPipe >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
    if (polled > 0) {
        // Both are read whichever one woke the poll, which is harmless because neither descriptor
        // blocks.
        readMaster();
        readErrors();
    }
    // Reading may just have queued replies; those without a delay go out now instead of at the
    // next pump.
    sendDueReplies();
    if (childRunning) {
        reapChild(false);
    }
}

void PtySession::readMaster() {
    std::array<char, 4096> bytes{};
    while (true) {
        const ssize_t count = read(master, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        const auto length = static_cast<std::size_t>(count);
        outputBytes.append(bytes.data(), length);
        // libvterm calls takeReply from within this call when the bytes hold a query, which is why
        // that function only queues.
        vterm_input_write(terminal, bytes.data(), length);
    }
}

void PtySession::readErrors() {
    if (errorPipe < 0) {
        return;
    }
    std::array<char, 4096> bytes{};
    while (true) {
        const ssize_t count = read(errorPipe, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count == 0) {
            // Every writer is gone: stop polling a pipe that would report its hang-up forever.
            close(errorPipe);
            errorPipe = -1;
            return;
        }
        // An empty pipe (EAGAIN) ends up here and stays open for the next pump.
        if (count < 0) {
            return;
        }
        errorBytes.append(bytes.data(), static_cast<std::size_t>(count));
    }
}

void PtySession::sendDueReplies() {
    const auto now = Clock::now();
    // Only the front is looked at, so replies leave in the order they were made, even if a later
    // one has a shorter delay.
    while (!pendingReplies.empty() && pendingReplies.front().due <= now) {
        const std::string bytes = pendingReplies.front().bytes;
        pendingReplies.erase(pendingReplies.begin());
        typeKeys(bytes);
    }
}

void PtySession::reapChild(bool wait) {
    int waitStatus = 0;
    const pid_t done = waitpid(child, &waitStatus, wait ? 0 : WNOHANG);
    // Without waiting, waitpid returns 0 for a child that still runs, and childRunning stays true.
    // Once it is false, the pid is no longer signalled.
    if (done != child) {
        return;
    }
    childRunning = false;
    if (WIFEXITED(waitStatus)) {
        status = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        endSignal = WTERMSIG(waitStatus);
    }
}

// libvterm's answers (the cursor position report) go back to the child as its terminal's input.
void PtySession::takeReply(const char* bytes, std::size_t length, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (!session->answering) {
        return;
    }
    // The bytes are copied into a string, since libvterm's buffer need not outlast the callback.
    // sendDueReplies types them when their time has come.
    session->pendingReplies.push_back(
        {Clock::now() + session->replyDelay, std::string(bytes, length)});
}

::testing::AssertionResult sameTerminalModes(const termios& before, const termios& after) {
    // Compares the four flag words and the control characters, not the line speeds. The failure
    // text prints only lflag and iflag, so a difference elsewhere fails with both printed pairs
    // equal.
    if (before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
        before.c_cflag == after.c_cflag && before.c_lflag == after.c_lflag &&
        std::equal(std::begin(before.c_cc), std::end(before.c_cc), std::begin(after.c_cc))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << std::hex << "lflag before " << before.c_lflag << ", after " << after.c_lflag
           << "; iflag before " << before.c_iflag << ", after " << after.c_iflag;
}

} // namespace tarnwick::testing
