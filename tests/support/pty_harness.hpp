// A program run on a pseudo-terminal whose other end is libvterm, an independent terminal
// emulator: the screen it shows, its cursor, the raw output, the terminal modes before and after.
//
// Use:
//   PtySession session(25, 80);                      // an empty 80 x 25 screen, cursor at 1,1
//   session.feedTerminal("\x1b[25;1HSTATUS\x1b[5;1H"); // what the screen showed before the run
//   ASSERT_TRUE(session.start({{program, "arg"}, {"TERM=xterm", "LANG=C.UTF-8"}}));
//   ASSERT_TRUE(session.waitForOutput("Hit any key"));
//   ASSERT_TRUE(session.waitUntilReading());
//   session.typeKeys("x");
//   ASSERT_TRUE(session.waitForExit());
//   EXPECT_EQ(session.exitStatus(), 255);
//   EXPECT_EQ(session.cell(5, 1).codePoint, U'J');
//
// Every wait has a bound, so a child that hangs fails the test instead of hanging it; a child
// still running when the session goes is killed. Lines and columns count from 1.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

#include <gtest/gtest.h>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace tarnwick::testing {

/// A colour as libvterm holds it: one of the indexed colours (0-15 from SGR 30-37, 90-97,
/// 40-47, 100-107), or the terminal's default (after SGR 0, 39, 49, and in cells never drawn).
struct TerminalColour {
    bool isDefault = true;
    int index = -1; ///< valid when !isDefault and the colour is indexed; -1 for an RGB colour
    friend bool operator==(TerminalColour, TerminalColour) = default;
};

/// One cell of libvterm's screen. A cell never written or erased holds code point 0.
struct TerminalCell {
    char32_t codePoint = 0;
    TerminalColour foreground;
    TerminalColour background;
    bool bold = false;
    bool blink = false;
    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

struct TerminalCursor {
    int line = 1;
    int column = 1;
    friend bool operator==(TerminalCursor, TerminalCursor) = default;
};

enum class StandardInput {
    Terminal, ///< the pty's slave, as for an interactive run
    DevNull,  ///< /dev/null; the pty is still the child's controlling terminal (/dev/tty)
    DevTty,   ///< /dev/tty, the name of the controlling terminal: the pty reached by another name
};

enum class StandardOutput {
    Terminal, ///< the pty's slave
    DevTty,   ///< /dev/tty: the pty reached by the name of the controlling terminal
};

/// The program to run. Standard output is the pty, by one of its names; standard error is
/// collected apart (errorOutput) so that it does not disturb the screen.
struct PtyProgram {
    std::vector<std::string> arguments;     ///< arguments[0] is the program's path
    std::vector<std::string> environment;   ///< "NAME=value" set, "NAME" removed, on the test's own
    std::filesystem::path workingDirectory; ///< empty: the test's working directory
    StandardInput standardInput = StandardInput::Terminal;
    /// When not 0, the child's address space is limited to this many bytes (RLIMIT_AS).
    std::size_t addressSpaceLimit = 0;
    /// False: the child has its standard input and output on the pty, in a session of its own
    /// that has no controlling terminal at all, as a host hands its pty to a door.
    bool controllingTerminal = true;
    /// /dev/tty, as standard input or output, needs the pty as the controlling terminal.
    StandardOutput standardOutput = StandardOutput::Terminal;
};

class PtySession {
public:
    using Milliseconds = std::chrono::milliseconds;

    /// A pty of lines x columns (the child's TIOCGWINSZ) and an empty libvterm screen of the same
    /// size in UTF-8 mode, which answers cursor-position queries (ESC[6n) at once.
    PtySession(int lines, int columns);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    /// Whether libvterm's replies (the cursor position report) reach the child, and how long
    /// after the query they are written to the pty. Call before start.
    void answerQueries(bool answer, Milliseconds delay = Milliseconds(0));
    /// Makes the pty report another size to the child (TIOCSWINSZ) than libvterm's own.
    void reportSize(int lines, int columns);
    /// Feeds bytes to libvterm directly, as if the terminal had shown them before the run (a
    /// cursor position, a status line); after the run, to probe the terminal's modes.
    void feedTerminal(std::string_view bytes);

    /// Starts the program on the pty. False when it could not be started.
    bool start(const PtyProgram& program);

    /// Reads output until the raw output contains text; false when it did not within timeout or
    /// the child ended without it.
    bool waitForOutput(std::string_view text, Milliseconds timeout = Milliseconds(5000));
    /// Waits until the child is blocked in read() (/proc/PID/syscall), reading its output
    /// meanwhile; false when it was not within timeout.
    bool waitUntilReading(Milliseconds timeout = Milliseconds(5000));
    /// Writes keys to the pty's master, as typed.
    void typeKeys(std::string_view keys);
    /// Keys typed before a program starts: writes them and waits until their echo (a control byte
    /// as ^ and a letter) is back, so that they are in the terminal's input when it starts (the
    /// line discipline takes what the master is given in a kernel worker, later). False when the
    /// echo did not come within timeout.
    bool typeAhead(std::string_view keys, Milliseconds timeout = Milliseconds(5000));
    /// Sends a signal to the child.
    void sendSignal(int signalNumber);
    /// Reads output until the child has ended and its last output has arrived. False when it did
    /// not end within timeout; it is then killed (SIGKILL) and reaped.
    bool waitForExit(Milliseconds timeout = Milliseconds(10000));
    /// Reads output for duration (a child that must keep running, or must not write).
    void readFor(Milliseconds duration);

    bool running() const { return childRunning; }
    /// The child's process id (the leader of its own session).
    pid_t childProcess() const { return child; }
    /// The exit status, or -1 when the child did not exit normally (or has not ended).
    int exitStatus() const { return status; }
    /// The signal that ended the child, or 0.
    int endingSignal() const { return endSignal; }

    /// Every byte the child wrote to the terminal, in order.
    const std::string& output() const { return outputBytes; }
    /// What the child wrote to standard error.
    const std::string& errorOutput() const { return errorBytes; }

    /// The slave's modes just before the child started, and after it ended (or now).
    const termios& modesBefore() const { return slaveModesBefore; }
    termios modesNow() const;
    /// Bytes waiting in the slave's input queue that nobody read, whole lines or not (TIOCINQ).
    int pendingInput() const;
    /// Takes the bytes waiting in the slave's input queue, as the next program to read the
    /// terminal would get them.
    std::string takePendingInput();

    int lines() const { return screenLines; }
    int columns() const { return screenColumns; }
    TerminalCell cell(int line, int column) const;
    TerminalCursor cursor() const;
    /// The text of a line as UTF-8, cells never written as blanks, trailing blanks removed.
    std::string lineText(int line) const;

private:
    void pump(Milliseconds timeout);
    void readMaster();
    void readErrors();
    void sendDueReplies();
    void reapChild(bool wait);
    static void takeReply(const char* bytes, std::size_t length, void* user);

    int screenLines;
    int screenColumns;
    VTerm* terminal = nullptr;
    VTermScreen* screen = nullptr;
    VTermState* state = nullptr;
    int master = -1;
    int slave = -1;
    int errorPipe = -1;
    pid_t child = -1;
    bool childRunning = false;
    int status = -1;
    int endSignal = 0;
    bool answering = true;
    Milliseconds replyDelay{0};
    struct PendingReply {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
    };
    std::vector<PendingReply> pendingReplies;
    std::string outputBytes;
    std::string errorBytes;
    termios slaveModesBefore{};
};

/// Success when two sets of terminal modes are the same (flags and control characters); else
/// says which flags differ.
::testing::AssertionResult sameTerminalModes(const termios& before, const termios& after);

} // namespace tarnwick::testing
