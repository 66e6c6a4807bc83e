// A second process that holds a byte-range lock on a file, for the tests of sharing rules.
#pragma once

#include <filesystem>

#include <sys/types.h>

namespace tarnwick::testing {

/// A child process that holds a classic record lock (F_RDLCK or F_WRLCK) on length bytes of a
/// file from start (the record, bytes 0-255, unless told) while this lives; locked tells whether
/// it got the lock.
class LockHolder {
public:
    LockHolder(const std::filesystem::path& file, short lockType, off_t start = 0,
               off_t length = 256);
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder();

    bool locked = false;

private:
    pid_t child = -1;
    int releaseEnd = -1;
};

} // namespace tarnwick::testing
