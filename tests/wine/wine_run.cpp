/*
 * Runs a command to its end while collecting its standard output, then helps compare what it left:
 * the drop file's bytes, and output whose varying addresses are masked.
 */
#include "wine_run.hpp"

#include <regex>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.hpp"

extern char** environ;

namespace tarnwick::testing {

namespace fs = std::filesystem;

RunResult runCommand(const std::vector<std::string>& command, const fs::path& directory) {
    // The argument array needs modifiable characters, so it is built from a copy that lives until
    // the spawn.
    std::vector<std::string> words = command;
    const std::vector<char*> argv = pointersTo(words);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The duplicate on descriptor 1 loses close-on-exec, while both original pipe ends close at
    // exec; standard error stays inherited.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    RunResult result;
    if (spawned != 0) {
        ::close(ends[0]);
        return result;
    }
    char buffer[4096];
    ssize_t n = 0;
    // Reading ends once every write end is closed, hence the parent's close above. Draining before
    // waitpid keeps a child with much output from blocking on a full pipe.
    while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0) {
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::optional<std::string> doorsFile(const fs::path& root) {
    const fs::path path = root / "NODE1" / "NWORK" / "DOORS.TMP";
    if (!fs::exists(path)) {
        return std::nullopt;
    }
    return readFileBytes(path);
}

std::string withoutLocation(const std::string& output) {
    static const std::regex pair("at address [0-9A-F]{4}:[0-9A-F]{4}");
    return std::regex_replace(output, pair, "at address ????:????");
}

} // namespace tarnwick::testing
