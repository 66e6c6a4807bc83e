// Start and end of the run, and the failure report that every raised error ends in.
#include "app/frame.hpp"

#include <array>

#include "app/command_line.hpp"
#include "app/driver.hpp"
#include "console/console.hpp"
#include "platform/process.hpp"
#include "platform/signals.hpp"
#include "platform/terminal.hpp"

namespace tarnwick::app {

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view moduleName = "TARNWICK";
constexpr std::string_view keyPrompt = "Hit any key to return to system";

void appendHex4(Text& text, std::uint16_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        text += digits[(value >> shift) & 0xFU];
    }
}

// The report goes straight to standard output, on a terminal as in a file: it sets no colour.
void reportFailure(const ProgramError& error, const console::ConsoleState& console) {
    platform::writeStandardOutput(failureReportLine(error));
    if (!console::consoleInteractive(console)) {
        return;
    }
    Text prompt(lineEnd);
    prompt += keyPrompt;
    platform::writeStandardOutput(prompt);
    // Keys already on their way arrive during the pause and are discarded by the key wait.
    platform::pauseBeforeKeyWait();
    platform::waitForKey();
    platform::writeStandardOutput(lineEnd);
}

} // namespace

Text failureReportLine(const ProgramError& error) {
    Text line(lineEnd);
    line += error.what();
    line += " in ";
    line += "module ";
    line += moduleName;
    line += " at address ";
    appendHex4(line, error.location.segment);
    line += ':';
    appendHex4(line, error.location.offset);
    line += lineEnd;
    return line;
}

int runProgram(int argc, const char* const* argv) {
    platform::ignoreKeyboardBreak();
    console::ConsoleState console;
    console::startConsole(console);
    // The terminal's break setting matters only while the program draws on it: with output
    // redirected nothing of the run shows on the terminal, and its settings are left alone.
    const bool drawsOnTerminal = !console.outputRedirected;
    if (drawsOnTerminal) {
        platform::switchBreakCheckingOff();
    }

    int status = normalExitStatus;
    DriverState driver;
    try {
        runDriver(driver, commandTailFromArguments(argc, argv), console);
    } catch (const ProgramError& error) {
        // A failing step has closed its file while the error left it.
        reportFailure(error, console);
        status = failureExitStatus;
    }

    console::finishConsole(console);
    platform::restoreBreakChecking();
    return status;
}

} // namespace tarnwick::app
