// Starting a program with its standard streams redirected, and collecting its output and exit
// status within the run limit.
#include "support/process.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/argv.hpp"
#include "support/binary_under_test.hpp"

// Starts programs with fork and execve, sets up their streams between the two calls, and gathers
// what they write and how they end. In a RunningProgram, readLine and wait share the output pipe,
// the text pending from it and one deadline that starts at construction, so lines already handed
// out by readLine are absent from the result of wait. runRedirected and runTarnwick come down to a
// construction followed at once by that wait. HostProcess forks without execve and has no deadline
// of its own.
extern char** environ;

namespace tarnwick::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A file of the test's own that the program writes and the test reads back, already unlinked;
// like every descriptor the test holds, closed in the program unless made one of its streams.
int scratchFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-run-XXXXXX").string();
    // mkostemp writes the chosen name over the six X's, so it needs a modifiable string, and the
    // unlink below uses the name it left there.
    const int file = mkostemp(pattern.data(), O_CLOEXEC);
    if (file >= 0) {
        unlink(pattern.c_str());
    }
    return file;
}

std::string readFromStart(int file) {
    std::string bytes;
    // The program writes through a duplicate of this descriptor, and duplicates share one offset,
    // so the file stands at the end of what was written until it is rewound. A descriptor of -1,
    // as when errors are not collected, gives an empty string.
    if (file < 0 || lseek(file, 0, SEEK_SET) != 0) {
        return bytes;
    }
    char buffer[4096];
    for (ssize_t count = 0; (count = read(file, buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

// Appends what the pipe holds now, without waiting; false at its end (every writer gone).
bool readAvailable(int pipeEnd, std::string& bytes) {
    char buffer[4096];
    while (true) {
        const ssize_t count = read(pipeEnd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            // EAGAIN means that the pipe is empty but still has a writer. This depends on the
            // O_NONBLOCK set in the constructor: without it the read would block and the deadline
            // would go unchecked. Another error counts as the end of the output.
            return errno == EAGAIN;
        }
        if (count == 0) {
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

void closeIfOpen(int& descriptor) {
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
}

// In the child, between fork and exec: only async-signal-safe calls.
void openAs(const char* path, int flags, int stream) {
    const int file = open(path, flags);
    // open takes the lowest free number, which is stream itself when that one was closed; then
    // nothing needs duplicating, and the close would undo the redirection.
    if (file >= 0 && file != stream) {
        dup2(file, stream);
        close(file);
    }
}

} // namespace

RunningProgram::RunningProgram(const RedirectedRun& run) : deadline(Clock::now() + runLimit) {
    if (run.command.empty()) {
        // child stays -1, so started() is false, finished() is true and wait() returns a default
        // RunResult.
        return;
    }
    // The strings and pointer arrays are built before the fork, because allocating memory between
    // fork and execve is not async-signal-safe.
    std::vector<std::string> arguments = run.command;
    const std::string path = programPath(arguments.front());
    std::vector<std::string> environment = environmentWith(run.environment);
    const std::vector<char*> argv = pointersTo(arguments);
    const std::vector<char*> envp = pointersTo(environment);
    const std::string directory = run.workingDirectory.string();

    int inputPipe[2] = {-1, -1};
    int outputPipe[2] = {-1, -1};
    if ((run.input == InputFrom::Pipe && pipe2(inputPipe, O_CLOEXEC) != 0) ||
        ((run.output == OutputTo::Pipe || run.output == OutputTo::NonBlockingPipe ||
          run.output == OutputTo::BrokenPipe) &&
         pipe2(outputPipe, O_CLOEXEC) != 0)) {
        return;
    }
    if (run.output == OutputTo::BrokenPipe) {
        // With the reading end gone before the fork, a write by the program raises SIGPIPE, or
        // fails with EPIPE where that signal is ignored.
        closeIfOpen(outputPipe[0]);
    }
    if (run.output == OutputTo::File) {
        outputFile = scratchFile();
    }
    if (run.collectErrors) {
        errorFile = scratchFile();
    }

    child = fork();
    if (child == 0) {
        if (run.input == InputFrom::Pipe) {
            // The copy that dup2 makes does not carry close-on-exec, so the stream survives execve
            // while the original pipe ends close.
            dup2(inputPipe[0], STDIN_FILENO);
        } else {
            openAs("/dev/null", O_RDONLY, STDIN_FILENO);
        }
        switch (run.output) {
        case OutputTo::File:
            dup2(outputFile, STDOUT_FILENO);
            break;
        case OutputTo::Pipe:
        case OutputTo::BrokenPipe:
            dup2(outputPipe[1], STDOUT_FILENO);
            break;
        case OutputTo::NonBlockingPipe:
            dup2(outputPipe[1], STDOUT_FILENO);
            // The two ends of a pipe have separate status flags, so this affects the program's
            // writes only: on a full pipe they fail with EAGAIN.
            fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
            break;
        case OutputTo::DevNull:
            openAs("/dev/null", O_WRONLY, STDOUT_FILENO);
            break;
        case OutputTo::DevFull:
            openAs("/dev/full", O_WRONLY, STDOUT_FILENO);
            break;
        case OutputTo::Closed:
            close(STDOUT_FILENO);
            break;
        }
        if (errorFile >= 0) {
            dup2(errorFile, STDERR_FILENO);
        }
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            // From here a failure can only be told through the exit status: 126 for the directory,
            // 127 for a program that cannot be executed. started() is true in both cases, since
            // the fork itself succeeded.
            _exit(126);
        }
        if (run.descriptorLimit) {
            // Set once the streams are in place, so that a small limit cannot make the open and
            // dup2 calls above fail.
            const rlimit limit{*run.descriptorLimit, *run.descriptorLimit};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    closeIfOpen(inputPipe[0]);
    // If the parent kept this writing end, the output pipe would never report its end.
    closeIfOpen(outputPipe[1]);
    inputEnd = inputPipe[1];
    outputEnd = outputPipe[0];
    if (outputEnd >= 0) {
        fcntl(outputEnd, F_SETFL, fcntl(outputEnd, F_GETFL) | O_NONBLOCK);
    }
    if (child < 0) {
        closeIfOpen(inputEnd);
        closeIfOpen(outputEnd);
    }
}

// Leaves -1 behind for the child and each descriptor, so that the destructor of other neither
// kills the program nor closes what now belongs here.
RunningProgram::RunningProgram(RunningProgram&& other) noexcept
    : child(std::exchange(other.child, -1)), deadline(other.deadline), status(other.status),
      reaped(other.reaped), killed(other.killed), inputEnd(std::exchange(other.inputEnd, -1)),
      outputEnd(std::exchange(other.outputEnd, -1)),
      outputFile(std::exchange(other.outputFile, -1)),
      errorFile(std::exchange(other.errorFile, -1)), pendingOutput(std::move(other.pendingOutput)) {
}

HostProcess::HostProcess(const std::function<int()>& body) : child(fork()) {
    if (child == 0) {
        // _exit skips the exit handlers and stream buffers copied from the test, which would
        // otherwise run and be flushed a second time.
        _exit(body());
    }
}

HostProcess::~HostProcess() {
    stop();
}

int HostProcess::wait() {
    // The status is not stored, so a second call, or one after stop(), also returns -1.
    if (child <= 0 || reaped) {
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    reaped = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void HostProcess::stop() {
    // A child keeps its process id until it is waited for, so checking reaped ensures that the
    // signal cannot hit an unrelated process that got the same id later.
    if (child > 0 && !reaped) {
        kill(child, SIGKILL);
        wait();
    }
}

RunningProgram::~RunningProgram() {
    if (child > 0 && !reaped) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    for (int* descriptor : {&inputEnd, &outputEnd, &outputFile, &errorFile}) {
        closeIfOpen(*descriptor);
    }
}

bool RunningProgram::finished() {
    if (child <= 0 || reaped) {
        return true;
    }
    // Reaps the child if it has ended and keeps its status for wait(), which then skips its loop.
    if (waitpid(child, &status, WNOHANG) == child) {
        reaped = true;
        return true;
    }
    // Past the deadline this is true while the program still runs; the kill is left to wait() or
    // the destructor.
    return Clock::now() > deadline;
}

std::string RunningProgram::readLine() {
    while (true) {
        // Lines already pending are handed out first, even after the deadline or the end of the
        // output. For the output "one\r\ntwo" the calls return "one", then "two" once the pipe has
        // ended, then empty strings.
        const std::size_t end = pendingOutput.find('\n');
        if (end != std::string::npos) {
            std::string line = pendingOutput.substr(0, end);
            pendingOutput.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return line;
        }
        if (outputEnd < 0 || Clock::now() > deadline) {
            return std::exchange(pendingOutput, {});
        }
        pollfd ready{outputEnd, POLLIN, 0};
        // The result is not needed, as readAvailable copes with an empty pipe; the 100 ms only
        // bound the sleep so that the deadline is checked again.
        poll(&ready, 1, 100);
        if (!readAvailable(outputEnd, pendingOutput)) {
            closeIfOpen(outputEnd);
        }
    }
}

void RunningProgram::closeInput() {
    closeIfOpen(inputEnd);
}

RunResult RunningProgram::wait() {
    RunResult result;
    if (child <= 0) {
        return result;
    }
    // The pipe is read while the program runs, so that a full pipe never holds it up.
    while (!reaped) {
        if (outputEnd >= 0) {
            pollfd ready{outputEnd, POLLIN, 0};
            poll(&ready, 1, 10);
            if (!readAvailable(outputEnd, pendingOutput)) {
                closeIfOpen(outputEnd);
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            reaped = true;
        } else if (Clock::now() > deadline) {
            // SIGKILL cannot be caught or ignored, so the blocking waitpid that follows is sure to
            // get its child.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            reaped = true;
            killed = true;
        }
    }
    // Everything the program wrote before it ended is in the pipe now.
    if (outputEnd >= 0) {
        // After finished() has reaped the child, the loop above is skipped and this is the read
        // that collects the output. It takes what is there and does not wait for the end, so a
        // descendant still holding the writing end cannot delay it.
        readAvailable(outputEnd, pendingOutput);
        closeIfOpen(outputEnd);
    }
    // The input stays open until the program has ended, so one that reads to end of file needs
    // closeInput() before wait(), or it runs into the deadline.
    closeIfOpen(inputEnd);
    result.hung = killed;
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.output = outputFile >= 0 ? readFromStart(outputFile) : std::exchange(pendingOutput, {});
    result.errors = readFromStart(errorFile);
    closeIfOpen(outputFile);
    closeIfOpen(errorFile);
    return result;
}

RunResult runRedirected(const RedirectedRun& run) {
    return RunningProgram(run).wait();
}

RunResult runTarnwick(const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingDirectory, OutputTo outputTo) {
    return runRedirected({tarnwickCommand(arguments), workingDirectory, outputTo});
}

std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    for (const std::string& change : changes) {
        const std::size_t equals = change.find('=');
        // Without an equals sign, find gives npos and substr returns the whole change, which is
        // then the name to remove.
        const std::string name = change.substr(0, equals);
        std::erase_if(entries, [&](const std::string& entry) {
            // The equals sign is part of the comparison, so a change to LANG leaves LANGUAGE=en
            // alone.
            return entry.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (equals != std::string::npos) {
            entries.push_back(change);
        }
    }
    return entries;
}

std::string programPath(std::string_view name) {
    if (name.find('/') != std::string_view::npos) {
        return std::string(name);
    }
    const char* const searched = std::getenv("PATH");
    const std::string_view directories = searched != nullptr ? searched : "/usr/bin:/bin";
    // The bound is inclusive so that an empty last entry counts, and an empty entry means the
    // current directory. For "/bin:" the passes start at 0 and 5; the second finds an empty
    // directory and looks in ".".
    for (std::size_t start = 0; start <= directories.size();) {
        const std::size_t end = std::min(directories.find(':', start), directories.size());
        const std::string_view directory = directories.substr(start, end - start);
        const std::filesystem::path candidate =
            std::filesystem::path(directory.empty() ? "." : directory) / name;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = end + 1;
    }
    return std::string(name);
}

} // namespace tarnwick::testing
