// The binary under test and its launcher, as the build configured them.
#include "support/binary_under_test.hpp"

#include "binary_under_test_paths.hpp"

namespace tarnwick::testing {

std::vector<std::string> tarnwickCommand(const std::vector<std::string>& arguments) {
    std::vector<std::string> command;
    // The launcher's words end with an empty one, so that the list is never empty.
    for (const char* word : binaryLauncher) {
        if (*word != '\0') {
            command.emplace_back(word);
        }
    }
    command.emplace_back(binaryUnderTest);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

bool tarnwickRunsUnderEmulator() {
    return tarnwickCommand({}).size() > 1;
}

bool testRunsUnderEmulator() {
    return testProgramEmulated;
}

std::string emulatorSkipReason(std::string_view why) {
    return "runs under an emulator, which " + std::string(why);
}

} // namespace tarnwick::testing
