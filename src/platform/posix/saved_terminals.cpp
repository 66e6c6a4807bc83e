// The saved modes of each terminal the program changes, and the settings it makes from them:
// echo and the break's flush turned off for the run, and the reading modes of the cursor query and
// the key wait.
#include "platform/posix/saved_terminals.hpp"

#include <array>
#include <atomic>
#include <csignal>

#include <termios.h>
#include <unistd.h>

#include "platform/posix/terminal_modes.hpp"
#include "platform/signals.hpp"

namespace tarnwick::platform {

namespace {

// One saved copy per terminal, the settings the run found it with (asked once, at the start),
// kept from the program's first change of it on and never taken again, so that a change or a
// return that fails in between cannot become what is put back.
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
    bool echoAndBreakFlushOff = false; ///< the run's setting: echo off, NOFLSH on
};

// Standard input and standard output: two terminals at most.
std::array<SavedTerminal, 2> savedTerminals;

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
        if (!terminalSettings(fd, slot.modes)) {
            return nullptr;
        }
        slot.fd = fd;
        slot.device = device;
        slot.echoAndBreakFlushOff = false;
        std::atomic_signal_fence(std::memory_order_release);
        slot.active = 1;
        armTerminalRestore();
        return &slot;
    }
    return nullptr;
}

termios runSetting(const SavedTerminal& saved) {
    termios modes = saved.modes;
    if (saved.echoAndBreakFlushOff) {
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        modes.c_lflag |= NOFLSH;
    }
    return modes;
}

} // namespace

void putBackSavedTerminals() noexcept {
    std::atomic_signal_fence(std::memory_order_acquire);
    for (const SavedTerminal& saved : savedTerminals) {
        if (saved.active != 0) {
            setTerminalSettings(saved.fd, saved.modes);
        }
    }
}

// The terminal the program draws on: a break typed there must not print onto the screen.
void turnEchoAndBreakFlushOff() noexcept {
    if (!isTerminal(STDOUT_FILENO) || !runsInForegroundOf(STDOUT_FILENO)) {
        return;
    }
    SavedTerminal* saved = savedBeforeChange(STDOUT_FILENO);
    if (saved == nullptr) {
        return;
    }
    saved->echoAndBreakFlushOff = true;
    const termios quiet = runSetting(*saved);
    setTerminalSettings(STDOUT_FILENO, quiet);
}

// Putting back is not a change of the terminal: it is done in the background too, where the
// ignored SIGTTOU lets it through.
void putBackTerminalModes() noexcept {
    for (SavedTerminal& saved : savedTerminals) {
        if (saved.active == 0) {
            continue;
        }
        setTerminalSettings(saved.fd, saved.modes);
        saved.active = 0;
    }
}

bool setTerminalReading(int fd, unsigned char minBytes) noexcept {
    if (!isTerminal(fd) || !runsInForegroundOf(fd)) {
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
    return setTerminalSettings(fd, modes);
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
    setTerminalSettings(fd, modes);
}

} // namespace tarnwick::platform
