// The driver: the whole jump, once, from the command line to the report line.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "common/text.hpp"

namespace tarnwick::console {
class ConsoleState;
}

namespace tarnwick::app {

/// Everything the driver keeps for the run; integers start at 0 and texts empty.
struct DriverState {
    WordTable wordTable;
    Text versionText;
    Text titleText;
    Text noticeText;
    std::int16_t maxWords = 0;
    std::int16_t wordCount = 0;
    Text menuKeyword;
    Text fromName;
    Text toName;
};

/// Runs the jump for the command tail: banner, read, keyword match, write, report line; or the
/// usage screen when a word is missing. Returns at every normal end; a failing step raises
/// ProgramError, which never comes back here.
void runDriver(DriverState& state, std::string_view commandTail, console::ConsoleState& console);

/// The menu words that the second word is matched against, upper case, in the order tested.
std::vector<std::string_view> menuKeywords();

/// The usage screen: what the two words are.
void showUsage(const DriverState& state, console::ConsoleState& console);

} // namespace tarnwick::app
