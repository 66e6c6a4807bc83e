// How the POSIX platform makes its calls: each one retried while a signal interrupts it, and the
// errno value it fails with judged as a failure kind by one table, by the kind of call.
#pragma once

#include <cerrno>
#include <cstdint>

#include "platform/failure.hpp"

namespace tarnwick::platform::posix {

/// Makes call until it returns anything but -1 with errno EINTR; returns what it last returned,
/// errno as it left it. Never for close, which releases the descriptor even when interrupted.
template <typename Call> auto retryAfterSignal(const Call& call) noexcept {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) {
            return result;
        }
    }
}

/// The kinds of call whose errno values mean different things.
enum class CallKind : std::uint8_t {
    Open,      // opening a file, or asking for a name's status on the way to the open
    Create,    // creating a missing file
    Read,      // reading an open file
    Write,     // writing an open file, or cutting it back
    Sync,      // syncing what was written
    LockQuery, // asking for other processes' locks
    Close,     // closing a file that was read, written or created
    Status,    // asking for an open file's status
    Lookup,    // looking up the names of a path
};

/// The failure kind that errorCode stands for when a call of this kind fails with it.
Failure failureOf(int errorCode, CallKind call) noexcept;

} // namespace tarnwick::platform::posix
