// The lock-holding child process.
#include "support/lock_holder.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::testing {

// Forks a child that takes the lock and then sleeps on a pipe for as long as this object lives.
// The constructor waits for the child's one-byte answer, so it returns only once the lock is held
// or refused. Nothing is written to the other pipe: the destructor closes its writing end, and the
// end of file lets the child exit, which drops the lock.
LockHolder::LockHolder(const std::filesystem::path& file, short lockType, off_t start,
                       off_t length) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) {
        return;
    }
    child = fork();
    if (child == 0) {
        close(ready[0]);
        // With this copy left open, the read below would never see an end of file.
        close(release[1]);
        const int descriptor = open(file.c_str(), lockType == F_WRLCK ? O_RDWR : O_RDONLY);
        struct flock lock {};
        lock.l_type = lockType;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        const char answer = descriptor >= 0 && fcntl(descriptor, F_SETLK, &lock) == 0 ? 'y' : 'n';
        [[maybe_unused]] const ssize_t sent = write(ready[1], &answer, 1);
        char ignored = 0;
        // Returns when the parent closes its end of the pipe.
        [[maybe_unused]] const ssize_t got = read(release[0], &ignored, 1);
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    releaseEnd = release[1];
    char answer = 'n';
    // A child that dies without answering gives a read of 0 bytes, which counts as not locked.
    locked = child > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
}

LockHolder::~LockHolder() {
    if (releaseEnd >= 0) {
        close(releaseEnd);
    }
    if (child > 0) {
        waitpid(child, nullptr, 0);
    }
}

} // namespace tarnwick::testing
