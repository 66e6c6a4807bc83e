// Runs a program as a script runs it: standard input /dev/null or a pipe, standard output to a
// file, a pipe or elsewhere, its environment and descriptor limit as asked, every wait bounded.
//
// Use:
//   RunResult run = runTarnwick({"node1", "files"}, dir());           // output to a file
//   RunResult piped = runRedirected({command, dir(), OutputTo::Pipe});
//   RunningProgram holder({command, dir(), OutputTo::Pipe, InputFrom::Pipe});
//   holder.readLine(); ... holder.closeInput(); RunResult ended = holder.wait();
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

namespace tarnwick::testing {

/// How long a run may take: one that outlives it is killed, so that a hang fails the test.
inline constexpr std::chrono::seconds runLimit{30};

/// Where standard output goes. NonBlockingPipe: a pipe whose writing end the program is given
/// non-blocking, as another program may leave it.
enum class OutputTo { File, Pipe, NonBlockingPipe, DevNull, DevFull, Closed, BrokenPipe };
enum class InputFrom { DevNull, Pipe };

/// A program to run, and where its standard streams go.
struct RedirectedRun {
    std::vector<std::string> command{};       ///< command[0]: a path, or a name looked up in PATH
    std::filesystem::path workingDirectory{}; ///< empty: the test's own
    OutputTo output = OutputTo::File;
    InputFrom input = InputFrom::DevNull;
    /// "NAME=value" set, "NAME" removed, on the test's own environment.
    std::vector<std::string> environment{};
    /// The run's limit on open descriptors (RLIMIT_NOFILE), when given.
    std::optional<rlim_t> descriptorLimit{};
    /// Standard error kept in RunResult::errors; otherwise it is the test's own.
    bool collectErrors = false;
};

struct RunResult {
    int exitStatus = -1; ///< the exit status, or -1 when the program did not exit normally
    int signal = 0;      ///< the signal that ended it, if one did
    bool hung = false;   ///< it outlived runLimit and was killed
    std::string output;  ///< what reached standard output (File and Pipe only)
    std::string errors;  ///< what reached standard error (collectErrors only)
};

/// A run started at once and waited for later: many at the same time, or one that the test
/// talks to through its standard input and output. One still running at the end is killed.
class RunningProgram {
public:
    explicit RunningProgram(const RedirectedRun& run);
    RunningProgram(RunningProgram&& other) noexcept;
    RunningProgram& operator=(RunningProgram&&) = delete;
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram();

    /// Whether the program could be started.
    bool started() const { return child > 0; }
    /// Whether it has ended or outlived runLimit; never waits.
    bool finished();
    /// The next line of standard output (OutputTo::Pipe) without its line end (LF or CR LF);
    /// what there is when the output ends or runLimit has passed.
    std::string readLine();
    /// Ends standard input (InputFrom::Pipe): the program reads an end of file.
    void closeInput();
    /// Waits for the end, killing a run that outlives runLimit, and collects its output.
    RunResult wait();

private:
    pid_t child = -1;
    std::chrono::steady_clock::time_point deadline;
    int status = 0;
    bool reaped = false;
    bool killed = false;
    int inputEnd = -1;  ///< the pipe the test writes (InputFrom::Pipe)
    int outputEnd = -1; ///< the pipe the test reads (OutputTo::Pipe)
    int outputFile = -1;
    int errorFile = -1;
    std::string pendingOutput; ///< read from the pipe but not yet handed out by readLine
};

/// A process of the test's own, forked to play the host or another program beside the runs: it
/// runs body and exits with what body returns. One still running when it goes is killed, so that
/// none outlives its test.
class HostProcess {
public:
    explicit HostProcess(const std::function<int()>& body);
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;
    ~HostProcess();

    pid_t id() const { return child; }
    /// Waits for its end: its exit status, or -1 when a signal ended it.
    int wait();
    /// Ends it at once (SIGKILL) and waits for it.
    void stop();

private:
    pid_t child = -1;
    bool reaped = false;
};

/// Runs the program and waits for it (at most runLimit).
RunResult runRedirected(const RedirectedRun& run);

/// Runs the binary under test with these arguments in workingDirectory, standard input
/// /dev/null, standard output as asked.
RunResult runTarnwick(const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingDirectory,
                      OutputTo outputTo = OutputTo::File);

/// The test's environment with changes applied: "NAME=value" set, "NAME" removed.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

/// The path that starts the program: name itself when it holds a slash, else the first
/// executable file of that name in PATH (name when there is none).
std::string programPath(std::string_view name);

} // namespace tarnwick::testing
