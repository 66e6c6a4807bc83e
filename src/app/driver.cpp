// The main sequence of the jump and the usage screen.
#include "app/driver.hpp"

#include <array>

#include "console/console.hpp"
#include "doorstate/door_state_record.hpp"

namespace tarnwick::app {

namespace {

// Colour numbers of the palette used by the program's own output.
constexpr int black = 0;
constexpr int lightBlue = 9;
constexpr int lightGreen = 10;
constexpr int yellow = 14;
constexpr int brightWhite = 15;

struct MenuRow {
    const char* keyword;
    std::int16_t menuCode;
    const char* toName;
    const char* fromName;
};

// The six menus, in the order in which the keyword is tested. The from-name of code 6 is
// "Mesage Menu", with one s, unlike its to-name: that is the text users know, kept byte for byte.
constexpr std::array<MenuRow, 6> menuTable{{
    {"DOORS", 0, "Doors Menu", "Doors Menu"},
    {"LOGON", 3, "Logon", "Logon"},
    {"MAIN", 4, "Main Menu", "Main Menu"},
    {"FILES", 5, "Files Menu", "Files Menu"},
    {"MESSAGE", 6, "Message Menu", "Mesage Menu"},
    {"SYSOP", 7, "Sysop Menu", "Sysop Menu"},
}};

constexpr std::string_view doorStateSuffix = "\\NWORK\\DOORS.TMP";

/// The name of the menu a code stands for, as the menu jumped from; empty for a code with no
/// menu.
Text fromNameOf(std::int16_t code) {
    // Every row is tested, so the last equal row would win; the codes are distinct.
    Text name;
    for (const MenuRow& row : menuTable) {
        if (code == row.menuCode) {
            name = row.fromName;
        }
    }
    return name;
}

/// The row of the menu word, or nullptr for a word that names no menu.
const MenuRow* menuOf(const Text& keyword) {
    for (const MenuRow& row : menuTable) {
        if (keyword == row.keyword) {
            return &row;
        }
    }
    return nullptr;
}

/// The three lines that open a jump: the version in yellow, then the title and the notice.
void printBanner(const DriverState& state, console::ConsoleState& console) {
    console::setColor(console, yellow, black);
    console::printLine(console, state.versionText);
    console::setColor(console, brightWhite, black);
    console::printLine(console, state.titleText);
    console::printLine(console, state.noticeText);
}

/// The report line: "Jumping from FROM to TO.", the menus in yellow.
void printJumpReport(const DriverState& state, console::ConsoleState& console) {
    console::printText(console, "Jumping from ");
    console::setColor(console, yellow, black);
    console::printText(console, state.fromName);
    console::setColor(console, brightWhite, black);
    console::printText(console, " to ");
    console::setColor(console, yellow, black);
    console::printText(console, state.toName);
    console::printLine(console, ".");
}

} // namespace

void runDriver(DriverState& state, std::string_view commandTail, console::ConsoleState& console) {
    state.versionText = "Tarnwick Version 1.0 by Brisleth";
    state.titleText = "Brisleth's Tarnwick";
    state.noticeText = "Moves a node's user to another menu by rewriting NWORK\\DOORS.TMP.";

    if (commandText(commandTail).empty()) {
        showUsage(state, console);
        return;
    }
    state.maxWords = 6;
    splitCommandLine(commandTail, state.wordCount, state.wordTable, state.maxWords);
    if (state.wordTable.slot(1).empty() || state.wordTable.slot(2).empty()) {
        showUsage(state, console);
        return;
    }

    printBanner(state, console);
    state.menuKeyword = trimBlanks(upperCase(state.wordTable.slot(2)));

    // The node path as typed, whose names are looked up; what is shown is slot 1, upper-cased.
    doorstate::DoorStateJump jump(typedNodePath(commandTail) + Text(doorStateSuffix));
    // What was printed is out before the file is touched, whatever happens to the file.
    console::flushOutput(console);
    jump.readDoorStateRecord();
    const MenuRow* chosen = menuOf(state.menuKeyword);
    if (chosen == nullptr) {
        console::printText(console, "Error: ");
        console::printLine(console, state.menuKeyword);
        return;
    }
    state.toName = chosen->toName;
    console::flushOutput(console);
    // The report names the code that the write overwrote, whatever the host did since the read.
    state.fromName = fromNameOf(jump.writeDoorStateRecord(chosen->menuCode));
    printJumpReport(state, console);
}

std::vector<std::string_view> menuKeywords() {
    std::vector<std::string_view> keywords;
    for (const MenuRow& row : menuTable) {
        keywords.emplace_back(row.keyword);
    }
    return keywords;
}

void showUsage(const DriverState& state, console::ConsoleState& console) {
    console::clearScreen(console);
    console::printLine(console, "");
    console::setColor(console, yellow, black);
    console::printLine(console, state.versionText);
    console::setColor(console, brightWhite, black, black);
    console::printLine(console, state.titleText);
    console::printLine(console, state.noticeText);
    console::printLine(console, "");
    console::setColor(console, lightGreen, black, black);
    console::printText(console, "Usage: ");
    console::setColor(console, yellow, black, black);
    console::printLine(console, "TARNWICK path  menu");
    console::printLine(console, "");
    console::setColor(console, lightBlue, black, black);
    console::printLine(console, "Where path is the path to your node's main directory.");
    console::printLine(console, "And menu is the menu to wish to jump to.");
}

} // namespace tarnwick::app
