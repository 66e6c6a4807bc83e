// Spawning the binary under test and collecting its output and exit status.
#include "support/process.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/argv.hpp"
#include "support/binary_under_test.hpp"

extern char** environ;

namespace tarnwick::testing {

namespace {

constexpr auto runLimit = std::chrono::seconds(20);

// Waits for the child, killing it when it outlives the limit so that a hang fails the test.
int waitBounded(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + runLimit;
    int status = 0;
    while (true) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return status;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Reads until end of file; a pipe is given up on at the run limit so that a hang fails the test.
std::string readAll(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + runLimit;
    std::string bytes;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) == 0) {
            continue;
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// A command (for the binary, its launcher first, if any) as the NUL-terminated array that
// posix_spawn takes.
class CommandLine {
public:
    explicit CommandLine(const std::vector<std::string>& command)
        : words(command), pointers(pointersTo(words)) {}
    const char* path() const { return words.front().c_str(); }
    char* const* argv() { return pointers.data(); }

private:
    std::vector<std::string> words;
    std::vector<char*> pointers;
};

int spawnCommand(pid_t& pid, const posix_spawn_file_actions_t& actions, CommandLine& commandLine) {
    return posix_spawn(&pid, commandLine.path(), &actions, nullptr, commandLine.argv(), environ);
}

RunResult resultOf(int status) {
    RunResult result;
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

} // namespace

RunResult runTarnwick(const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingDirectory, OutputTo outputTo) {
    return runCommand(tarnwickCommand(arguments), workingDirectory, outputTo);
}

RunResult runCommand(const std::vector<std::string>& command,
                     const std::filesystem::path& workingDirectory, OutputTo outputTo) {
    CommandLine commandLine(command);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

    std::string outputPattern =
        (std::filesystem::temp_directory_path() / "tarnwick-output-XXXXXX").string();
    int outputFile = -1;
    int pipeEnds[2] = {-1, -1};
    switch (outputTo) {
    case OutputTo::File:
        outputFile = mkstemp(outputPattern.data());
        unlink(outputPattern.c_str());
        posix_spawn_file_actions_adddup2(&actions, outputFile, 1);
        break;
    case OutputTo::Pipe:
    case OutputTo::BrokenPipe:
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
            return {};
        }
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        if (outputTo == OutputTo::BrokenPipe) {
            close(pipeEnds[0]);
            pipeEnds[0] = -1;
        }
        break;
    case OutputTo::DevNull:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        break;
    case OutputTo::DevFull:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    case OutputTo::Closed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    }

    RunResult result;
    pid_t pid = 0;
    const int spawned = spawnCommand(pid, actions, commandLine);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0) {
        close(pipeEnds[1]);
    }
    if (spawned != 0) {
        return result;
    }
    if (pipeEnds[0] >= 0) {
        result.output = readAll(pipeEnds[0]);
        close(pipeEnds[0]);
    }
    const RunResult ended = resultOf(waitBounded(pid));
    result.exitStatus = ended.exitStatus;
    result.signal = ended.signal;
    if (outputFile >= 0) {
        lseek(outputFile, 0, SEEK_SET);
        result.output = readAll(outputFile);
        close(outputFile);
    }
    return result;
}

int startTarnwick(const std::vector<std::string>& arguments,
                  const std::filesystem::path& workingDirectory) {
    CommandLine commandLine(tarnwickCommand(arguments));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    pid_t pid = -1;
    if (spawnCommand(pid, actions, commandLine) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

RunResult waitForTarnwick(int pid) {
    if (pid <= 0) {
        return {};
    }
    return resultOf(waitBounded(pid));
}

} // namespace tarnwick::testing
