// Signal dispositions, and the SIGTERM/SIGHUP handler that puts the terminal back before the
// process ends.
#include "platform/signals.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <initializer_list>

#include <unistd.h>

#include "platform/posix/saved_terminals.hpp"
#include "platform/posix/system_calls.hpp"
#include "platform/posix/terminal_modes.hpp"

namespace tarnwick::platform {

namespace {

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
        const ssize_t written =
            posix::retryAfterSignal([&] { return write(STDOUT_FILENO, bytes, length); });
        if (written <= 0) {
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Async-signal-safe only: write, ioctl (in putBackSavedTerminals), sigaction, raise.
extern "C" void restoreTerminalAndEnd(int signalNumber) {
    std::atomic_signal_fence(std::memory_order_acquire);
    writeAllRaw(restoreBytes.bytes.data(), static_cast<std::size_t>(restoreBytes.length));
    putBackSavedTerminals();
    setDisposition(signalNumber, SIG_DFL);
    // Still blocked inside the handler: the default action ends the process once it returns.
    raise(signalNumber);
}

} // namespace

// A signal that was ignored at start (nohup) stays ignored.
void armTerminalRestore() noexcept {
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

namespace {

// The signals are blocked for the rest of the run, in one call, rather than ignored one by one:
// the program starts no other program and never unblocks them, so a blocked one is never
// delivered, and every call the program makes acts as if it were ignored. The kernel counts a
// blocked SIGTTOU or SIGTTIN as ignored (a background tcsetattr goes through, a background read
// fails with EIO); a write to a closed pipe fails with EPIPE and one past a file-size limit with
// EFBIG, the signal left pending; a break key's SIGINT or SIGQUIT, and Ctrl-Z's SIGTSTP, stay
// pending and are dropped when the process ends.
void blockForTheRun(std::initializer_list<int> signalNumbers) noexcept {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signalNumber : signalNumbers) {
        sigaddset(&blocked, signalNumber);
    }
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
}

} // namespace

void ignoreKeyboardBreak() noexcept {
    blockForTheRun({SIGINT, SIGQUIT, SIGXFSZ, SIGPIPE});
}

void ignoreTerminalStops() noexcept {
    blockForTheRun({SIGTSTP, SIGTTIN, SIGTTOU});
}

void setTerminalRestoreBytes(std::string_view bytes) noexcept {
    restoreBytes.length = 0;
    const std::size_t length = std::min(bytes.size(), restoreBytes.bytes.size());
    std::copy_n(bytes.data(), length, restoreBytes.bytes.data());
    std::atomic_signal_fence(std::memory_order_release);
    restoreBytes.length = static_cast<std::sig_atomic_t>(length);
    if (length != 0) {
        armTerminalRestore();
    }
}

} // namespace tarnwick::platform
