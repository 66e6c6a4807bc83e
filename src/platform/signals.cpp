// Signal dispositions, the break-checking modes of standard input, and the SIGTERM/SIGHUP
// handler that puts the terminal back before the process ends.
#include "platform/signals.hpp"

#include <algorithm>
#include <atomic>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include <termios.h>
#include <unistd.h>

namespace tarnwick::platform {

namespace {

// Everything the handler reads is written completely before its flag is set (a signal fence
// keeps the compiler from moving the stores past the flag), and the flag is cleared before it
// is written again, so the handler never sees half of it. No allocation.
struct RememberedModes {
    volatile std::sig_atomic_t active = 0;
    int fd = -1;
    termios modes{};
};

std::array<RememberedModes, 4> rememberedModes;

struct RestoreBytes {
    std::array<char, 64> bytes{};
    volatile std::sig_atomic_t length = 0;
};

RestoreBytes restoreBytes;

int breakCheckingTicket = -1;
bool breakCheckingSwitched = false;
termios breakCheckingModes{};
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

// Async-signal-safe only: write, tcsetattr, sigaction, raise. The innermost modes are put back
// first, so each terminal ends with the modes it had before the program changed any.
extern "C" void restoreTerminalAndEnd(int signalNumber) {
    std::atomic_signal_fence(std::memory_order_acquire);
    writeAllRaw(restoreBytes.bytes.data(), static_cast<std::size_t>(restoreBytes.length));
    for (std::size_t i = rememberedModes.size(); i-- > 0;) {
        const RememberedModes& remembered = rememberedModes[i];
        if (remembered.active != 0) {
            tcsetattr(remembered.fd, TCSANOW, &remembered.modes);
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

} // namespace

void ignoreKeyboardBreak() noexcept {
    for (const int signalNumber : {SIGINT, SIGQUIT, SIGPIPE}) {
        setDisposition(signalNumber, SIG_IGN);
    }
}

void switchBreakCheckingOff() noexcept {
    // The terminal the program draws on: a break typed there must not print onto the screen.
    if (tcgetattr(STDOUT_FILENO, &breakCheckingModes) != 0) {
        return;
    }
    breakCheckingTicket = rememberTerminalModes(STDOUT_FILENO);
    breakCheckingSwitched = true;
    termios quiet = breakCheckingModes;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= NOFLSH;
    tcsetattr(STDOUT_FILENO, TCSANOW, &quiet);
}

void restoreBreakChecking() noexcept {
    if (!breakCheckingSwitched) {
        return;
    }
    tcsetattr(STDOUT_FILENO, TCSANOW, &breakCheckingModes);
    forgetTerminalModes(breakCheckingTicket);
    breakCheckingTicket = -1;
    breakCheckingSwitched = false;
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

int rememberTerminalModes(int fd) noexcept {
    for (std::size_t i = 0; i < rememberedModes.size(); ++i) {
        RememberedModes& slot = rememberedModes[i];
        if (slot.active != 0) {
            continue;
        }
        if (tcgetattr(fd, &slot.modes) != 0) {
            return -1;
        }
        slot.fd = fd;
        std::atomic_signal_fence(std::memory_order_release);
        slot.active = 1;
        // From the first change of a terminal mode on, SIGTERM and SIGHUP put the modes back.
        armRestore();
        return static_cast<int>(i);
    }
    return -1;
}

void forgetTerminalModes(int ticket) noexcept {
    if (ticket >= 0 && static_cast<std::size_t>(ticket) < rememberedModes.size()) {
        rememberedModes[static_cast<std::size_t>(ticket)].active = 0;
    }
}

} // namespace tarnwick::platform
