// The binary under test and its launcher, as the environment names them.
#include "support/binary_under_test.hpp"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/process.hpp"

namespace tarnwick::testing {

namespace {

// The launcher's words, its program found in PATH, then the binary's absolute path: a relative
// TARNWICK_BINARY is taken from the directory the test program started in.
std::vector<std::string> commandFromEnvironment() {
    std::vector<std::string> command;
    if (const char* launcher = std::getenv("TARNWICK_LAUNCHER"); launcher != nullptr) {
        std::istringstream words(launcher);
        for (std::string word; words >> word;) {
            command.push_back(command.empty() ? programPath(word) : word);
        }
    }
    const char* const binary = std::getenv("TARNWICK_BINARY");
    command.push_back(binary != nullptr && *binary != '\0'
                          ? std::filesystem::absolute(binary).string()
                          : std::string(TARNWICK_BUILD_BINARY));
    return command;
}

// Read as the test program starts, before any test changes the working directory.
const std::vector<std::string> binaryCommand = commandFromEnvironment();

} // namespace

std::vector<std::string> tarnwickCommand(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = binaryCommand;
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

bool tarnwickRunsUnderEmulator() {
    return binaryCommand.size() > 1;
}

bool testRunsUnderEmulator() {
    return TARNWICK_TESTS_EMULATED;
}

std::string emulatorSkipReason(std::string_view why) {
    return "runs under an emulator, which " + std::string(why);
}

} // namespace tarnwick::testing
