// The real program and the terminal it runs on: a run in the background of its terminal, keys
// typed ahead of the cursor report, the break settings during the key wait, Ctrl-Z, a file size
// limit, and the saved modes put back after a change in between has failed (the kernel's own
// answers replaced with strace's fault injection).
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <csignal>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/binary_under_test.hpp"
#include "support/door_record.hpp"
#include "support/expected_output.hpp"
#include "support/pty_harness.hpp"
#include "support/strace.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {
namespace {

using std::chrono::milliseconds;

constexpr int yellow = 11; // libvterm's index of PC colour 14
const std::vector<std::string> utf8Terminal = {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};

// CUP, HVP and DECSTBM: sequences that need to know where the cursor is.
const std::regex positioning("\x1b\\[[0-9;]*[Hfr]");

// The line of the screen that contains text, or 0.
int lineShowing(const PtySession& session, const std::string& text) {
    for (int line = 1; line <= session.lines(); ++line) {
        if (session.lineText(line).find(text) != std::string::npos) {
            return line;
        }
    }
    return 0;
}

// Empty when strace can trace the program on its terminal here; otherwise why not.
std::string traceUnavailable() {
#if defined(TARNWICK_SANITIZED)
    return "the sanitizer runtime does not run under ptrace";
#else
    return straceUnavailable();
#endif
}

// The menu code of node1's record.
std::uint16_t recordedCode(const std::filesystem::path& directory) {
    return menuCodeOf(readFileBytes(directory / "node1/NWORK/DOORS.TMP")).value_or(0xFFFF);
}

// The calls of a strace log, in order, without its notes of signals and of the exit.
std::vector<std::string> loggedCalls(const std::filesystem::path& log) {
    std::ifstream file(log);
    std::vector<std::string> calls;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("+++", 0) != 0 && line.rfind("---", 0) != 0) {
            calls.push_back(line);
        }
    }
    return calls;
}

struct LoggedCall {
    std::string systemCall;
    int number = 0; ///< 1-based, among the calls of its system call (strace's inject when=)
};

// The first call that begins with one of starts after the first one that begins with marker;
// number 0 when there is none.
LoggedCall firstCallAfter(const std::vector<std::string>& calls, const std::string& marker,
                          const std::vector<std::string>& starts) {
    bool markerSeen = false;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const bool match = std::any_of(starts.begin(), starts.end(), [&](const std::string& start) {
            return calls[i].rfind(start, 0) == 0;
        });
        if (markerSeen && match) {
            const std::string name = calls[i].substr(0, calls[i].find('(') + 1);
            const auto number =
                std::count_if(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                              [&](const std::string& call) { return call.rfind(name, 0) == 0; });
            return {name.substr(0, name.size() - 1), static_cast<int>(number)};
        }
        markerSeen = markerSeen || calls[i].rfind(marker, 0) == 0;
    }
    return {};
}

// The ioctl calls of a strace log (-e trace=ioctl), in order.
std::vector<std::string> ioctlCalls(const std::filesystem::path& log) {
    std::vector<std::string> calls = loggedCalls(log);
    std::erase_if(calls, [](const std::string& call) { return call.rfind("ioctl(", 0) != 0; });
    return calls;
}

// The 1-based numbers of the calls that name request.
std::vector<int> callNumbers(const std::vector<std::string>& calls, const std::string& request) {
    std::vector<int> numbers;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].find(request) != std::string::npos) {
            numbers.push_back(static_cast<int>(i) + 1);
        }
    }
    return numbers;
}

// The shell script run as sh -c script, with command as its $0 and its arguments.
std::vector<std::string> shellRunning(const std::string& script,
                                      const std::vector<std::string>& command) {
    std::vector<std::string> arguments = {"/bin/sh", "-c", script};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
}

// The key wait has begun once the terminal reads keys one by one (the shell's child is not
// the one in read(), so /proc cannot tell).
bool waitForKeyWait(PtySession& session) {
    for (int tries = 0; tries < 600; ++tries) {
        if ((session.modesNow().c_lflag & ICANON) == 0) {
            return true;
        }
        session.readFor(milliseconds(5));
    }
    return false;
}

class ProgramTerminalTest : public TempDirTest {
protected:
    PtyProgram tarnwick(const std::vector<std::string>& words,
                        StandardInput input = StandardInput::Terminal) {
        return {tarnwickCommand(words), utf8Terminal, dir(), input};
    }

    // A jump to the files menu started with typedAhead waiting in the terminal's input, the
    // terminal answering the cursor query 30 ms after it; succeeds once the query is out.
    ::testing::AssertionResult startJumpAskingTheCursor(PtySession& session,
                                                        std::string_view typedAhead) {
        writeFile("node1/NWORK/DOORS.TMP", patternedRecord());
        session.answerQueries(true, milliseconds(30));
        if (!session.typeAhead(typedAhead) || !session.start(tarnwick({"node1", "files"})) ||
            !session.waitForOutput("\x1b[6n")) {
            return ::testing::AssertionFailure() << "the cursor was not asked";
        }
        return ::testing::AssertionSuccess();
    }

    // The command started with & by a shell with job control: in a process group of its own that
    // is not the terminal's foreground group, with the terminal as its standard input.
    PtyProgram inBackground(const std::vector<std::string>& command) {
        return {shellRunning("set -m; \"$0\" \"$@\" & wait $!", command), utf8Terminal, dir(),
                StandardInput::Terminal};
    }

    // The strace command that logs the calls of command to log, its ioctl calls unless told
    // which (strace's -e trace); inject, when given, is strace's -e inject.
    static std::vector<std::string> tracingIoctls(const std::filesystem::path& log,
                                                  const std::vector<std::string>& command,
                                                  const std::string& inject = "",
                                                  const std::string& calls = "ioctl") {
        std::vector<std::string> options = {"-e", "trace=" + calls};
        if (!inject.empty()) {
            options.insert(options.end(), {"-e", "inject=" + inject});
        }
        return straceCommand(log, options, command);
    }

    // The jump node1 files on session's terminal under strace, its calls (or its ioctl calls)
    // logged to log; the jump made.
    void runTracedJump(PtySession& session, const std::filesystem::path& log,
                       const std::string& calls = "ioctl") {
        writeFile("node1/NWORK/DOORS.TMP", patternedRecord());
        ASSERT_TRUE(session.start(traced({"node1", "files"}, log, "", calls)));
        ASSERT_TRUE(session.waitForExit());
        EXPECT_EQ(session.exitStatus(), 0);
        EXPECT_EQ(recordedCode(dir()), filesMenuCode);
    }

    // The program under strace, its ioctl calls (or calls) logged to log.
    PtyProgram traced(const std::vector<std::string>& words, const std::filesystem::path& log,
                      const std::string& inject = "", const std::string& calls = "ioctl") {
        return {tracingIoctls(log, tarnwickCommand(words), inject, calls), utf8Terminal, dir(),
                StandardInput::Terminal};
    }
};

// Nothing may stop the run (SIGTTOU on a mode change, SIGTTIN on a read): it asks no cursor
// position, draws as a teletype, changes no mode, discards none of the foreground's input.
TEST_F(ProgramTerminalTest, BackgroundJumpIsMadeAsATeletypeAndTouchesNoSetting) {
    writeFile("node1/NWORK/DOORS.TMP", patternedRecord());
    PtySession session(25, 80);
    // The foreground's keys, waiting in the terminal's input.
    ASSERT_TRUE(session.typeAhead("typed"));
    ASSERT_TRUE(session.start(inBackground(tarnwickCommand({"node1", "files"}))));
    ASSERT_TRUE(session.waitForExit(milliseconds(5000))) << "the run was stopped";
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_EQ(recordedCode(dir()), filesMenuCode);

    EXPECT_EQ(session.output().find("\x1b[6n"), std::string::npos) << "the cursor was asked";
    EXPECT_FALSE(std::regex_search(session.output(), positioning)) << "the cursor was placed";
    EXPECT_EQ(session.output().find("\x1b[?7l"), std::string::npos) << "autowrap was changed";
    const int line = lineShowing(session, jumpLine("Main Menu", "Files Menu"));
    ASSERT_NE(line, 0);
    EXPECT_EQ(session.cell(line, 14).foreground, (TerminalColour{false, yellow}));
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
    EXPECT_EQ(session.takePendingInput(), "typed");
}

TEST_F(ProgramTerminalTest, BackgroundFailureReportWaitsForNoKey) {
    makeDir("node1");
    PtySession session(25, 80);
    ASSERT_TRUE(session.start(inBackground(tarnwickCommand({"node1", "main"}))));
    ASSERT_TRUE(session.waitForExit(milliseconds(5000))) << "the run was stopped or waits";
    EXPECT_EQ(session.exitStatus(), 255);
    EXPECT_NE(session.output().find(failureLine("Path not found", "1000:0100")), std::string::npos);
    EXPECT_EQ(session.output().find(keyPrompt), std::string::npos);
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
}

// From the background not one terminal setting is made, no input flushed, no key given back,
// even where the ignored SIGTTOU would let them through.
TEST_F(ProgramTerminalTest, BackgroundRunMakesNoTerminalChange) {
    const std::string unavailable = traceUnavailable();
    if (!unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    writeFile("node1/NWORK/DOORS.TMP", patternedRecord());
    PtySession session(25, 80);
    const std::filesystem::path log = dir() / "background.log";
    ASSERT_TRUE(
        session.start(inBackground(tracingIoctls(log, tarnwickCommand({"node1", "files"})))));
    ASSERT_TRUE(session.waitForExit(milliseconds(5000))) << "the run was stopped";
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_EQ(recordedCode(dir()), filesMenuCode);
    const std::vector<std::string> calls = ioctlCalls(log);
    EXPECT_FALSE(calls.empty());
    for (const char* change : {"TCSETS", "TCFLSH", "TIOCSTI"}) {
        EXPECT_TRUE(callNumbers(calls, change).empty()) << change << " from the background";
    }
}

// Keys typed before the query and while it waits, an arrow key among them, go back to the
// terminal's input in their order, unseen on the drawn screen.
TEST_F(ProgramTerminalTest, KeysTypedAheadOfTheCursorReportComeBackInOrder) {
    PtySession session(25, 80);
    ASSERT_TRUE(startJumpAskingTheCursor(session, "ab"));
    session.typeKeys("c\x1b[Ad");
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_EQ(recordedCode(dir()), filesMenuCode);
    EXPECT_NE(session.output().find("\x1b[?7l"), std::string::npos) << "not drawn as the screen";
    EXPECT_EQ(lineShowing(session, "[A"), 0) << "a key given back was echoed";
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
    EXPECT_EQ(session.takePendingInput(), "abc\x1b[Ad");
}

// Keys typed after the cursor report, more than one read of the reply takes, go back after the
// keys typed before it, every one in its order.
TEST_F(ProgramTerminalTest, KeysTypedAfterTheCursorReportComeBackAfterTheKeysBeforeIt) {
    const std::string after = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    PtySession session(25, 80);
    ASSERT_TRUE(startJumpAskingTheCursor(session, "ab"));
    // Held while the report and then the keys arrive, so that they wait behind it together.
    session.sendSignal(SIGSTOP);
    const int shortestReport = 6; // ESC [ 1 ; 1 R
    for (int waited = 0; waited < 200 && session.pendingInput() < shortestReport; ++waited) {
        session.readFor(milliseconds(10));
    }
    ASSERT_GE(session.pendingInput(), shortestReport) << "no cursor report came";
    session.typeKeys(after);
    session.sendSignal(SIGCONT);
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_EQ(recordedCode(dir()), filesMenuCode);
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
    EXPECT_EQ(session.takePendingInput(), "ab" + after);
}

// A key that sends what looks like a cursor report (xterm's Ctrl-F3, ESC[1;5R) is a key: typed
// before the query, or arriving during the wait just ahead of the terminal's report, it comes
// back with the key after it, in order, and the screen is drawn at the real cursor.
TEST_F(ProgramTerminalTest, KeyThatLooksLikeACursorReportIsGivenBackAsAKey) {
    const std::string lookalike = "\x1b[1;5R";
    for (const bool duringTheWait : {false, true}) {
        SCOPED_TRACE(duringTheWait ? "during the wait" : "typed ahead");
        writeFile("node1/NWORK/DOORS.TMP", patternedRecord());
        PtySession session(25, 80);
        session.feedTerminal("\x1b[10;1H");
        if (!duringTheWait) {
            ASSERT_TRUE(session.typeAhead(lookalike + "k"));
        }
        session.answerQueries(true, milliseconds(30));
        ASSERT_TRUE(session.start(tarnwick({"node1", "files"})));
        ASSERT_TRUE(session.waitForOutput("\x1b[6n"));
        if (duringTheWait) {
            // Held while the key and then the report arrive, so that it reads both at once.
            session.sendSignal(SIGSTOP);
            session.typeKeys(lookalike + "k");
            session.readFor(milliseconds(60));
            session.sendSignal(SIGCONT);
        }
        ASSERT_TRUE(session.waitForExit());
        EXPECT_EQ(session.exitStatus(), 0);
        EXPECT_EQ(lineShowing(session, std::string(versionLine)), 10);
        EXPECT_EQ(lineShowing(session, jumpLine("Main Menu", "Files Menu")), 13);
        EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
        EXPECT_EQ(session.takePendingInput(), lookalike + "k");
    }
}

// A host's pty handed to a door is not the door's controlling terminal (tcgetpgrp: ENOTTY): it
// counts as the foreground. The cursor is asked, the screen drawn as a screen, and the failure
// report waits for a key.
TEST_F(ProgramTerminalTest, TerminalThatIsNotTheControllingOneIsTheForeground) {
    makeDir("node1");
    PtySession session(25, 80);
    session.feedTerminal("\x1b[5;1H");
    PtyProgram program = tarnwick({"node1", "main"});
    program.controllingTerminal = false;
    ASSERT_TRUE(session.start(program));
    ASSERT_TRUE(session.waitForOutput(keyPrompt));
    ASSERT_TRUE(session.waitUntilReading());
    session.readFor(milliseconds(50));
    ASSERT_TRUE(session.running()) << "the report did not wait for a key";
    session.typeKeys("k");
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 255);
    EXPECT_NE(session.output().find("\x1b[6n"), std::string::npos) << "the cursor was not asked";
    EXPECT_TRUE(std::regex_search(session.output(), positioning)) << "drawn as a teletype";
    EXPECT_NE(session.output().find("\x1b[?7l"), std::string::npos) << "drawn as a teletype";
    EXPECT_EQ(session.lineText(5), versionLine);
    EXPECT_EQ(session.lineText(9), failureLine("Path not found", "1000:0100"));
    EXPECT_EQ(session.lineText(11), keyPrompt);
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
}

// /dev/tty as standard input or output is the pty reached by another name: one terminal, saved
// once, before the run's first change of it. The key wait's setting then saves no copy with the
// run's echo off, and after the failure report every mode is what it was.
TEST_F(ProgramTerminalTest, TerminalReachedAsDevTtyIsSavedOnce) {
    struct NameCase {
        const char* name;
        StandardInput input;
        StandardOutput output;
    };
    const NameCase cases[] = {
        {"input /dev/tty", StandardInput::DevTty, StandardOutput::Terminal},
        {"output /dev/tty", StandardInput::Terminal, StandardOutput::DevTty},
        {"input and output /dev/tty", StandardInput::DevTty, StandardOutput::DevTty},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session(25, 80);
        PtyProgram program = tarnwick({"NONODE", "main"}, c.input);
        program.standardOutput = c.output;
        ASSERT_TRUE(session.start(program));
        ASSERT_TRUE(session.waitForOutput(keyPrompt));
        // An emulator that knows no TIOCGDEV cannot tell the terminal behind /dev/tty: the key
        // wait then changes nothing through it, and waits for nothing.
        if (c.input == StandardInput::Terminal || !tarnwickRunsUnderEmulator()) {
            ASSERT_TRUE(waitForKeyWait(session));
            EXPECT_EQ(session.modesNow().c_lflag & ECHO, 0U);
            session.typeKeys("k");
        }
        ASSERT_TRUE(session.waitForExit());
        EXPECT_EQ(session.exitStatus(), 255);
        EXPECT_NE(lineShowing(session, failureLine("Path not found", "1000:0100")), 0);
        EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
    }
}

// When the terminal that standard input reaches cannot be told as the key wait begins (its
// status fails; the kernel does not name the terminal behind /dev/tty), nothing is saved or
// changed through standard input: the report waits for no key, and the copy the end puts back
// is the one saved before the run's echo went off.
TEST_F(ProgramTerminalTest, TerminalThatCannotBeToldIsNotChanged) {
    const std::string unavailable = traceUnavailable();
    if (!unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    struct UntoldCase {
        const char* name;
        StandardInput input;
        std::vector<std::string> failingCalls; ///< how the call made to fail may begin in the log
    };
    // The status call is the one the C library makes of fstat here, or the one an emulator makes.
    const UntoldCase cases[] = {
        {"status fails",
         StandardInput::Terminal,
         {"newfstatat(0, \"\"", "statx(0, \"\"", "fstat(0,", "fstat64(0,"}},
        {"/dev/tty not named", StandardInput::DevTty, {"ioctl(0, TIOCGDEV"}},
    };
    for (const UntoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An emulator that knows no TIOCGDEV never asks the kernel: /dev/tty is then never told.
        if (c.input == StandardInput::DevTty && tarnwickRunsUnderEmulator()) {
            continue;
        }
        const std::string calls = "ioctl,%fstat";
        LoggedCall failing;
        {
            PtySession counting(25, 80);
            PtyProgram program = traced({"NONODE", "main"}, dir() / "count.log", "", calls);
            program.standardInput = c.input;
            ASSERT_TRUE(counting.start(program));
            ASSERT_TRUE(counting.waitForOutput(keyPrompt));
            ASSERT_TRUE(waitForKeyWait(counting));
            counting.typeKeys("k");
            ASSERT_TRUE(counting.waitForExit());
            // The key wait begins with the flush of standard input.
            failing =
                firstCallAfter(loggedCalls(dir() / "count.log"), "ioctl(0, TCFLSH", c.failingCalls);
            ASSERT_NE(failing.number, 0) << "the key wait made no such call";
        }
        const std::string inject =
            failing.systemCall + ":error=EIO:when=" + std::to_string(failing.number);
        PtySession session(25, 80);
        PtyProgram program = traced({"NONODE", "main"}, dir() / "inject.log", inject, calls);
        program.standardInput = c.input;
        ASSERT_TRUE(session.start(program));
        ASSERT_TRUE(session.waitForExit(milliseconds(3000))) << "the report waited for a key";
        EXPECT_EQ(session.exitStatus(), 255);
        const std::vector<std::string> logged = loggedCalls(dir() / "inject.log");
        const auto injected = std::find_if(logged.begin(), logged.end(), [](const auto& call) {
            return call.find("INJECTED") != std::string::npos;
        });
        ASSERT_NE(injected, logged.end());
        EXPECT_EQ(injected->rfind(failing.systemCall + "(0, ", 0), 0U) << *injected;
        EXPECT_TRUE(std::none_of(injected, logged.end(), [](const std::string& call) {
            return call.rfind("ioctl(0, ", 0) == 0 && call.find("TCSETS") != std::string::npos;
        })) << "standard input's terminal was changed";
        EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
    }
}

// Where the kernel refuses TIOCSTI (EIO: dev.tty.legacy_tiocsti=0) the keys from the refused one
// on are lost, and nothing else changes.
TEST_F(ProgramTerminalTest, RefusedGiveBackLosesTheKeysButNotTheJump) {
    const std::string unavailable = traceUnavailable();
    if (!unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    writeFile("node1/NWORK/DOORS.TMP", patternedRecord());
    std::vector<int> giveBacks;
    {
        PtySession counting(25, 80);
        ASSERT_TRUE(counting.typeAhead("xyz"));
        ASSERT_TRUE(counting.start(traced({"node1", "files"}, dir() / "count.log")));
        ASSERT_TRUE(counting.waitForExit());
        ASSERT_EQ(counting.takePendingInput(), "xyz");
        giveBacks = callNumbers(ioctlCalls(dir() / "count.log"), "TIOCSTI");
        ASSERT_EQ(giveBacks.size(), 3U);
    }
    struct RefusalCase {
        const char* name;
        std::size_t firstRefused; // of the three give-backs
        std::size_t lastRefused;
        const char* keysLeft;
    };
    const RefusalCase cases[] = {
        {"every key refused", 0, 2, ""},
        {"the second key refused: it and the key after it are lost", 1, 1, "x"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("node1/NWORK/DOORS.TMP", patternedRecord());
        PtySession session(25, 80);
        ASSERT_TRUE(session.typeAhead("xyz"));
        const int refused = giveBacks[c.firstRefused];
        const std::string inject = "ioctl:error=EIO:when=" + std::to_string(refused) + ".." +
                                   std::to_string(giveBacks[c.lastRefused]);
        ASSERT_TRUE(session.start(traced({"node1", "files"}, dir() / "inject.log", inject)));
        ASSERT_TRUE(session.waitForExit());
        EXPECT_EQ(session.exitStatus(), 0);
        EXPECT_EQ(recordedCode(dir()), filesMenuCode);
        const std::vector<std::string> calls = ioctlCalls(dir() / "inject.log");
        ASSERT_GE(calls.size(), static_cast<std::size_t>(refused));
        EXPECT_NE(calls[static_cast<std::size_t>(refused) - 1].find("TIOCSTI"), std::string::npos);
        EXPECT_NE(calls[static_cast<std::size_t>(refused) - 1].find("INJECTED"), std::string::npos);
        EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
        EXPECT_EQ(session.takePendingInput(), c.keysLeft);
    }
}

// The return to the run's setting after the cursor query fails (the second TCSETS, the terminal
// left silent and non-canonical); what the end puts back is still the copy saved before the
// first change.
TEST_F(ProgramTerminalTest, FailedReturnAfterTheQueryIsNotWhatTheEndPutsBack) {
    const std::string unavailable = traceUnavailable();
    if (!unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    writeFile("node1/NWORK/DOORS.TMP", patternedRecord());
    std::vector<int> settings;
    {
        PtySession counting(25, 80);
        ASSERT_TRUE(counting.start(traced({"node1", "files"}, dir() / "count.log")));
        ASSERT_TRUE(counting.waitForExit());
        settings = callNumbers(ioctlCalls(dir() / "count.log"), "TCSETS");
        ASSERT_GE(settings.size(), 3U);
    }
    PtySession session(25, 80);
    const std::string inject = "ioctl:error=EIO:when=" + std::to_string(settings[1]);
    ASSERT_TRUE(session.start(traced({"node1", "files"}, dir() / "inject.log", inject)));
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 0);
    const std::vector<std::string> calls = ioctlCalls(dir() / "inject.log");
    ASSERT_GE(calls.size(), static_cast<std::size_t>(settings[1]));
    EXPECT_NE(calls[static_cast<std::size_t>(settings[1]) - 1].find("INJECTED"), std::string::npos);
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
}

// The run's own setting, made once the drawing begins and seen in the call that makes it: the
// flags of the saved modes with echo off and NOFLSH on, still canonical.
TEST_F(ProgramTerminalTest, RunSettingIsEchoOffAndNoflshOn) {
    const std::string unavailable = traceUnavailable();
    if (!unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    PtySession session(25, 80);
    runTracedJump(session, dir() / "run.log");
    std::vector<std::vector<std::string>> runSettings;
    for (const std::string& call : ioctlCalls(dir() / "run.log")) {
        const std::size_t flags = call.find("c_lflag=");
        if (call.find("TCSETS") == std::string::npos || flags == std::string::npos) {
            continue;
        }
        std::vector<std::string> names;
        std::stringstream list(call.substr(flags + 8, call.find_first_of(",}", flags) - flags - 8));
        for (std::string name; std::getline(list, name, '|');) {
            names.push_back(name);
        }
        if (std::find(names.begin(), names.end(), "NOFLSH") != names.end()) {
            runSettings.push_back(names);
        }
    }
    ASSERT_EQ(runSettings.size(), 1U) << "NOFLSH set once for the drawing";
    const std::vector<std::string>& names = runSettings.front();
    EXPECT_EQ(std::find(names.begin(), names.end(), "ECHO"), names.end()) << "echo left on";
    EXPECT_NE(std::find(names.begin(), names.end(), "ICANON"), names.end());
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
}

// While the program waits for the key: echo off and NOFLSH on. Ctrl-Z stops nothing; a key then
// ends the run and every mode is back. The shell runs the program as a foreground job of its
// own, in a process group that a stop signal can stop (the kernel never stops an orphaned one).
TEST_F(ProgramTerminalTest, KeyWaitKeepsTheBreakSettingsAndIgnoresCtrlZ) {
    makeDir("node1");
    PtySession session(25, 80);
    const PtyProgram program = {
        shellRunning("set -m; \"$0\" \"$@\"; exit $?", tarnwickCommand({"node1", "main"})),
        utf8Terminal, dir(), StandardInput::Terminal};
    ASSERT_TRUE(session.start(program));
    ASSERT_TRUE(session.waitForOutput(keyPrompt));
    ASSERT_TRUE(waitForKeyWait(session));
    const termios during = session.modesNow();
    EXPECT_EQ(during.c_lflag & ECHO, 0U) << "echo on during the run";
    EXPECT_NE(during.c_lflag & NOFLSH, 0U) << "NOFLSH off during the run";

    session.typeKeys("\x1a"); // SIGTSTP to the terminal's foreground group
    session.readFor(milliseconds(200));
    ASSERT_TRUE(session.running()) << "the shell saw its job stop";
    session.typeKeys("k");
    ASSERT_TRUE(session.waitForExit(milliseconds(3000))) << "the run did not take the key";
    EXPECT_EQ(session.exitStatus(), 255);
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
}

// A job stopped during the key wait and continued in the background (kill -STOP, then bg): its
// read is made again from the background, where the terminal would stop it (SIGTTIN) with echo
// off and the terminal non-canonical. With SIGTTIN ignored the read fails, the wait ends and
// the modes are put back.
TEST_F(ProgramTerminalTest, KeyWaitMovedToTheBackgroundEndsAndPutsTheModesBack) {
    if (tarnwickRunsUnderEmulator()) {
        GTEST_SKIP() << emulatorSkipReason("the emulator takes the terminal's stop signals itself");
    }
    makeDir("node1");
    PtySession session(25, 80);
    // The shell takes the terminal back when its job stops, then stays without waiting for it.
    const PtyProgram program = {
        shellRunning("set -m; \"$0\" \"$@\"; echo \"job $?\"; exec sleep 30",
                     tarnwickCommand({"node1", "main"})),
        utf8Terminal, dir(), StandardInput::Terminal};
    ASSERT_TRUE(session.start(program));
    ASSERT_TRUE(session.waitForOutput(keyPrompt));
    ASSERT_TRUE(waitForKeyWait(session));
    const std::string shell = std::to_string(session.childProcess());
    const pid_t job =
        std::atoi(readFileBytes("/proc/" + shell + "/task/" + shell + "/children").c_str());
    ASSERT_GT(job, 0);

    kill(job, SIGSTOP);
    ASSERT_TRUE(session.waitForOutput("job ")) << "the shell did not see its job stop";
    kill(job, SIGCONT);
    // The job stays the shell's zombie: its state and exit code are in /proc/PID/stat.
    const std::string statPath = "/proc/" + std::to_string(job) + "/stat";
    std::vector<std::string> fields;
    for (int tries = 0; tries < 300; ++tries) {
        // The fields after the command name, which is in parentheses.
        const std::string line = readFileBytes(statPath);
        const std::size_t nameEnd = line.rfind(')');
        std::istringstream stat(nameEnd == std::string::npos ? "" : line.substr(nameEnd + 1));
        fields.assign(std::istream_iterator<std::string>(stat), {});
        if (!fields.empty() && fields[0] == "Z") {
            break;
        }
        session.readFor(milliseconds(10));
    }
    kill(job, SIGKILL);
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields[0], "Z") << "the job was stopped again in the background";
    // Field 52 of stat, the exit code as waitpid gives it; fields here start at field 3.
    ASSERT_GE(fields.size(), 50U);
    EXPECT_EQ(std::atoi(fields[49].c_str()), 255 << 8);
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
}

// With SIGXFSZ ignored a file size limit is the write failing with EFBIG: "Disk full".
TEST_F(ProgramTerminalTest, FileSizeLimitIsReportedAsDiskFull) {
    writeFile("node1/NWORK/DOORS.TMP", "");
    PtySession session(25, 80);
    PtyProgram program = {
        shellRunning("ulimit -f 0; exec \"$0\" \"$@\"", tarnwickCommand({"node1", "files"})),
        utf8Terminal, dir(), StandardInput::DevNull};
    ASSERT_TRUE(session.start(program));
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.endingSignal(), 0);
    EXPECT_EQ(session.exitStatus(), 255);
    EXPECT_NE(session.output().find(failureLine("Disk full", "1000:0230")), std::string::npos);
    EXPECT_EQ(readFileBytes(dir() / "node1/NWORK/DOORS.TMP"), "");
}

// The drawing is gathered as a redirected stream is: one write before the file is touched (the
// banner), one at the end (the report line and the modes put back), beside the cursor query.
TEST_F(ProgramTerminalTest, DrawingGoesOutBeforeTheFileAndAtTheEndOnly) {
    const std::string unavailable = traceUnavailable();
    if (!unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    PtySession session(25, 80);
    runTracedJump(session, dir() / "writes.log", "write");
    std::vector<std::string> writes = loggedCalls(dir() / "writes.log");
    std::erase_if(writes, [](const std::string& call) { return call.rfind("write(1, ", 0) != 0; });
    ASSERT_EQ(writes.size(), 3U);
    EXPECT_EQ(writes[0].rfind("write(1, \"\\33[6n\"", 0), 0U) << writes[0];
    EXPECT_NE(lineShowing(session, jumpLine("Main Menu", "Files Menu")), 0);
}

// Each fact of a terminal is asked once for the run: whether standard input and output are
// terminals, with their settings (TCGETS), and the size; every setting is one call, the check
// of the foreground made before each change.
TEST_F(ProgramTerminalTest, EachTerminalFactIsAskedOnce) {
    const std::string unavailable = traceUnavailable();
    if (!unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    PtySession session(25, 80);
    runTracedJump(session, dir() / "facts.log");
    const std::vector<std::string> calls = ioctlCalls(dir() / "facts.log");
    struct FactCase {
        const char* request;
        std::size_t calls;
    };
    const FactCase facts[] = {
        {"ioctl(0, TCGETS", 1}, {"ioctl(1, TCGETS", 1}, {"TIOCGWINSZ", 1}, {"TCSETS", 4}};
    for (const FactCase& fact : facts) {
        SCOPED_TRACE(fact.request);
        EXPECT_EQ(callNumbers(calls, fact.request).size(), fact.calls);
    }
    EXPECT_EQ(calls.size(), 10U);
    EXPECT_TRUE(sameTerminalModes(session.modesBefore(), session.modesNow()));
}

// The locale's character set comes from its name alone: no locale file is opened, and a UTF-8
// name draws the glyph of a control byte in the menu word (0x01, the smiley) whether or not its
// locale is installed; any other name draws it as '?'.
TEST_F(ProgramTerminalTest, LocaleNameAloneTellsUtf8AndNoLocaleFileIsOpened) {
    const std::string unavailable = traceUnavailable();
    if (!unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    struct LocaleCase {
        const char* name;
        std::vector<std::string> environment;
        char32_t glyph;
    };
    const LocaleCase cases[] = {
        {"LANG alone", {"TERM=xterm", "LC_ALL", "LC_CTYPE", "LANG=C.UTF-8"}, U'\u263a'},
        {"LC_ALL of a locale not installed",
         {"TERM=xterm", "LC_ALL=en_US.UTF-8", "LC_CTYPE", "LANG"},
         U'\u263a'},
        {"LC_CTYPE before LANG", {"TERM=xterm", "LC_ALL", "LC_CTYPE=C.utf8", "LANG=C"}, U'\u263a'},
        {"LC_ALL C before a UTF-8 LANG", {"TERM=xterm", "LC_ALL=C", "LANG=C.UTF-8"}, U'?'},
        {"an empty LC_ALL passed over",
         {"TERM=xterm", "LC_ALL=", "LC_CTYPE=POSIX", "LANG=C.UTF-8"},
         U'?'},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("node1/NWORK/DOORS.TMP", patternedRecord());
        const std::filesystem::path log = dir() / "opens.log";
        PtySession session(25, 80);
        const PtyProgram program = {
            tracingIoctls(log, tarnwickCommand({"node1", "x\x01"}), "", "open,openat"),
            c.environment, dir(), StandardInput::Terminal};
        ASSERT_TRUE(session.start(program));
        ASSERT_TRUE(session.waitForExit());
        EXPECT_EQ(session.exitStatus(), 0);
        const int line = lineShowing(session, "Error: X");
        ASSERT_NE(line, 0);
        EXPECT_EQ(session.cell(line, 9).codePoint, c.glyph);
        for (const std::string& call : loggedCalls(log)) {
            EXPECT_EQ(call.find("locale"), std::string::npos) << call;
            EXPECT_EQ(call.find("gconv"), std::string::npos) << call;
        }
    }
}

} // namespace
} // namespace tarnwick::testing
