// Finding strace, and the command lines that run a program under it.
#include "support/strace.hpp"

#include <sstream>

#include "support/process.hpp"

namespace tarnwick::testing {

std::string straceUnavailable() {
    // The static makes the probe run once per process; later calls return the stored reason.
    static const std::string reason = [] {
        // Getting the bare name back is taken as strace not being found.
        if (programPath("strace") == "strace") {
            return std::string("strace is not installed");
        }
        // strace exits with the traced program's status, so 0 shows that true really ran under it.
        const RunResult probe =
            runRedirected({{"strace", "-o", "/dev/null", "true"}, {}, OutputTo::DevNull});
        return probe.exitStatus == 0 ? std::string() : std::string("ptrace is refused here");
    }();
    return reason;
}

std::vector<std::string> straceCommand(const std::filesystem::path& log,
                                       const std::vector<std::string>& options,
                                       const std::vector<std::string>& command) {
    std::vector<std::string> words = {programPath("strace"), "-o", log.string()};
    // Options must precede the command, because strace takes the first non-option word as the
    // program.
    words.insert(words.end(), options.begin(), options.end());
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line: "a\n\nb\n" gives three lines, and empty text gives none.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace tarnwick::testing
