// Runs the real tarnwick binary with its standard output sent to a file, a pipe or elsewhere.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::testing {

enum class OutputTo { File, Pipe, DevNull, DevFull, Closed, BrokenPipe };

struct RunResult {
    int exitStatus = -1; // the exit status, or -1 when the program did not exit normally
    int signal = 0;      // the signal that ended it, if one did
    std::string output;  // what reached standard output (File and Pipe only)
};

/// Runs the binary with these arguments in directory workingDirectory, standard input /dev/null,
/// standard output as asked, and waits for it (at most a few seconds; a hang fails the run).
RunResult runTarnwick(const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingDirectory,
                      OutputTo outputTo = OutputTo::File);

/// Runs another command as runTarnwick runs the binary: command[0] is the path to execute.
RunResult runCommand(const std::vector<std::string>& command,
                     const std::filesystem::path& workingDirectory, OutputTo outputTo);

/// Starts the binary with standard input and output on /dev/null and returns at once; finish
/// the run with waitForTarnwick. For many runs at the same time.
int startTarnwick(const std::vector<std::string>& arguments,
                  const std::filesystem::path& workingDirectory);

/// Waits for a run that startTarnwick began (bounded, as runTarnwick).
RunResult waitForTarnwick(int pid);

} // namespace tarnwick::testing
