// Signal dispositions, the saved modes of each terminal the program changes and the settings it
// makes from them, and the SIGTERM/SIGHUP handler that puts the terminal back before the
// process ends.
#include "platform/signals.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include <termios.h>
#include <unistd.h>

#include "platform/posix/terminal_modes.hpp"

namespace tarnwick::platform {

namespace {

// One saved copy per terminal, taken before the program's first change of it and never taken
// again, so that a change or a return that fails in between cannot become what is put back.
// A terminal is known by its own device number, whatever name reaches it (/dev/tty, the pty's
// own name), so that it has one copy; through a descriptor whose terminal cannot be told
// nothing is saved or changed. Everything the handler reads is written completely before its
// flag is set (a signal fence keeps the compiler from moving the stores past the flag). No
// allocation.
struct SavedTerminal {
    volatile std::sig_atomic_t active = 0;
    int fd = -1; ///< the descriptor the copy was saved through; open for the whole run
    dev_t device = 0;
    termios modes{};
    bool breakCheckingOff = false; ///< the run's setting: echo off, NOFLSH on
};

// Standard input and standard output: two terminals at most.
std::array<SavedTerminal, 2> savedTerminals;

struct RestoreBytes {
    std::array<char, 64> bytes{};
    volatile std::sig_atomic_t length = 0;
};

RestoreBytes restoreBytes;

bool restoreArmed = false;

void setDisposition(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

// Unlike writeStandardOutput, never waits for a full non-blocking output: the process is ending.
void writeAllRaw(const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Async-signal-safe only: write, tcsetattr, sigaction, raise.
extern "C" void restoreTerminalAndEnd(int signalNumber) {
    std::atomic_signal_fence(std::memory_order_acquire);
    writeAllRaw(restoreBytes.bytes.data(), static_cast<std::size_t>(restoreBytes.length));
    for (const SavedTerminal& saved : savedTerminals) {
        if (saved.active != 0) {
            tcsetattr(saved.fd, TCSANOW, &saved.modes);
        }
    }
    setDisposition(signalNumber, SIG_DFL);
    // Still blocked inside the handler: the default action ends the process once it returns.
    raise(signalNumber);
}

// A signal that was ignored at start (nohup) stays ignored.
void armRestore() {
    if (restoreArmed) {
        return;
    }
    restoreArmed = true;
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = restoreTerminalAndEnd;
        sigfillset(&action.sa_mask);
        struct sigaction previous {};
        sigaction(signalNumber, &action, &previous);
        if (previous.sa_handler == SIG_IGN) {
            sigaction(signalNumber, &previous, nullptr);
        }
    }
}

SavedTerminal* findSaved(dev_t device) {
    for (SavedTerminal& saved : savedTerminals) {
        if (saved.active != 0 && saved.device == device) {
            return &saved;
        }
    }
    return nullptr;
}

// The copy of fd's terminal, saved now when this is the program's first change of it. From
// then on SIGTERM and SIGHUP put it back.
SavedTerminal* savedBeforeChange(int fd) {
    dev_t device = 0;
    if (!terminalBehind(fd, device)) {
        return nullptr;
    }
    if (SavedTerminal* saved = findSaved(device)) {
        return saved;
    }
    for (SavedTerminal& slot : savedTerminals) {
        if (slot.active != 0) {
            continue;
        }
        if (tcgetattr(fd, &slot.modes) != 0) {
            return nullptr;
        }
        slot.fd = fd;
        slot.device = device;
        slot.breakCheckingOff = false;
        std::atomic_signal_fence(std::memory_order_release);
        slot.active = 1;
        armRestore();
        return &slot;
    }
    return nullptr;
}

termios runSetting(const SavedTerminal& saved) {
    termios modes = saved.modes;
    if (saved.breakCheckingOff) {
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        modes.c_lflag |= NOFLSH;
    }
    return modes;
}

} // namespace

void ignoreKeyboardBreak() noexcept {
    for (const int signalNumber : {SIGINT, SIGQUIT, SIGXFSZ, SIGPIPE}) {
        setDisposition(signalNumber, SIG_IGN);
    }
}

void ignoreTerminalStops() noexcept {
    for (const int signalNumber : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        setDisposition(signalNumber, SIG_IGN);
    }
}

// The terminal the program draws on: a break typed there must not print onto the screen.
void switchBreakCheckingOff() noexcept {
    if (isatty(STDOUT_FILENO) != 1 || !runsInForegroundOf(STDOUT_FILENO)) {
        return;
    }
    SavedTerminal* saved = savedBeforeChange(STDOUT_FILENO);
    if (saved == nullptr) {
        return;
    }
    saved->breakCheckingOff = true;
    const termios quiet = runSetting(*saved);
    tcsetattr(STDOUT_FILENO, TCSANOW, &quiet);
}

// Putting back is not a change of the terminal: it is done in the background too, where the
// ignored SIGTTOU lets it through.
void restoreBreakChecking() noexcept {
    for (SavedTerminal& saved : savedTerminals) {
        if (saved.active == 0) {
            continue;
        }
        tcsetattr(saved.fd, TCSANOW, &saved.modes);
        saved.active = 0;
    }
}

void setTerminalRestoreBytes(std::string_view bytes) noexcept {
    restoreBytes.length = 0;
    const std::size_t length = std::min(bytes.size(), restoreBytes.bytes.size());
    std::copy_n(bytes.data(), length, restoreBytes.bytes.data());
    std::atomic_signal_fence(std::memory_order_release);
    restoreBytes.length = static_cast<std::sig_atomic_t>(length);
    if (length != 0) {
        armRestore();
    }
}

bool setTerminalReading(int fd, unsigned char minBytes) noexcept {
    if (isatty(fd) != 1 || !runsInForegroundOf(fd)) {
        return false;
    }
    const SavedTerminal* saved = savedBeforeChange(fd);
    if (saved == nullptr) {
        return false;
    }
    termios modes = runSetting(*saved);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modes.c_cc[VMIN] = minBytes;
    modes.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &modes) == 0;
}

void endTerminalReading(int fd) noexcept {
    dev_t device = 0;
    if (!terminalBehind(fd, device)) {
        return;
    }
    const SavedTerminal* saved = findSaved(device);
    if (saved == nullptr) {
        return;
    }
    const termios modes = runSetting(*saved);
    tcsetattr(fd, TCSANOW, &modes);
}

} // namespace tarnwick::platform
