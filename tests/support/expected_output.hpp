// What the program prints, built from its named parts: the banner, the usage screen, the jump
// report, the "Error: " line and the failure report, as the texts of their lines and as the
// bytes of a redirected run, where each line ends with CR LF; and the replacing of words in a text.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::testing {

/// The banner's three lines.
inline constexpr std::string_view versionLine = "Tarnwick Version 1.0 by Brisleth";
inline constexpr std::string_view titleLine = "Brisleth's Tarnwick";
inline constexpr std::string_view noticeLine =
    "Moves a node's user to another menu by rewriting NWORK\\DOORS.TMP.";

/// The usage screen after the banner: the label and the form on one line, then the two lines of
/// help.
inline constexpr std::string_view usageLabel = "Usage: ";
inline constexpr std::string_view usageForm = "TARNWICK path  menu";
inline constexpr std::string_view pathHelpLine =
    "Where path is the path to your node's main directory.";
inline constexpr std::string_view menuHelpLine = "And menu is the menu to wish to jump to.";

/// The jump report's fixed words: "Jumping from " FROM " to " TO ".".
inline constexpr std::string_view jumpOpening = "Jumping from ";
inline constexpr std::string_view jumpJoint = " to ";
inline constexpr std::string_view jumpEnd = ".";

/// What precedes an unknown menu word, shown in capitals.
inline constexpr std::string_view unknownWordOpening = "Error: ";

/// What joins the failure report's message and its location.
inline constexpr std::string_view failureJoint = " in module TARNWICK at address ";

/// The prompt of the key wait after an interactive failure report.
inline constexpr std::string_view keyPrompt = "Hit any key to return to system";

/// The line and CR LF, as a redirected run ends each line.
std::string crlf(std::string_view line);

/// "Jumping from FROM to TO."
std::string jumpLine(std::string_view fromName, std::string_view toName);

/// "MESSAGE in module TARNWICK at address LOCATION"
std::string failureLine(std::string_view message, std::string_view location);

/// The banner of a redirected run.
std::string bannerBytes();

/// The usage screen of a redirected run: a line end, the banner, then the usage lines.
std::string usageScreenBytes();

/// The banner and the jump report of a redirected run.
std::string jumpReportBytes(std::string_view fromName, std::string_view toName);

/// The banner, "Error: " and printed: the word as shown, with its line ends.
std::string unknownWordBytes(std::string_view printed);

/// The banner and the failure report of a redirected run: a line end, the report's line, a line
/// end.
std::string failureReportBytes(std::string_view message, std::string_view location);

/// Whether the output is the failure report of a jump whose file stayed busy for its second of
/// tries: "Permission denied" at the read's open or at the write's open.
bool isBusyFileReport(const std::string& output);

/// The output with each failure report's location shown as ????:????: each build numbers the
/// locations by its own steps.
std::string withoutLocation(const std::string& output);

/// The text with every from replaced by to, left to right.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

} // namespace tarnwick::testing
