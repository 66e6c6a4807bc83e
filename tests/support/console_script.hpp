// Scripted console operations: what console_driver runs on its terminal, and what the tests
// replay on a model of the same screen to know what the terminal must show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"

namespace tarnwick::testing {

enum class StepKind {
    Color,           ///< color F B: setColor(F, B)
    ColorWithBorder, ///< border F B R: setColor(F, B, R)
    Text,            ///< text T: printText(T)
    Line,            ///< line T: printLine(T)
    Clear,           ///< clear: clearScreen()
    Report,          ///< report T: printReport(T), the failure report's bytes
    NumberedLines,   ///< lines N P: printLine(P + "1") ... printLine(P + "N")
    Pause,           ///< pause MS: the driver sleeps (no console operation)
    Key,             ///< key: the driver waits for a key (no console operation)
    Interactive,     ///< interactive: the driver ends with status 10 if consoleInteractive, else 11
};

struct ScriptStep {
    StepKind kind;
    std::vector<int> numbers;
    std::string text;
};

/// The steps of a script given as words; nothing when a word is unknown or lacks an argument.
std::optional<std::vector<ScriptStep>> parseScript(const std::vector<std::string>& words);

/// A script as its steps, each a step word and its arguments.
using Script = std::vector<std::vector<std::string>>;

/// A script's words as the driver takes them: each step word and its arguments, in order.
std::vector<std::string> scriptWords(const Script& script);

/// The program's banner (its three lines, with their colours) as console operations.
Script bannerScript();

/// The program's usage screen as the console operations it makes, in order.
const Script& usageScreenScript();

/// The program's banner and its report of a jump from one menu to another, as console operations.
Script jumpScreenScript(const std::string& fromName, const std::string& toName);

/// The banner, then the failure report of message (with its location) and its prompt, the key
/// wait and the last line end, as the program makes them on an interactive console.
Script failureReportScript(const std::string& report);

/// Performs one step's console operation; the driver's own steps change nothing here.
/// Raises ProgramError as the operation does.
void applyStep(console::ConsoleState& console, const ScriptStep& step);

} // namespace tarnwick::testing
