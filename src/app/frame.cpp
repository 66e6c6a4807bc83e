// Start and end of the run, and the failure report that every raised error ends in.
#include "app/frame.hpp"

#include <algorithm>
#include <array>
#include <new>

#include "app/command_line.hpp"
#include "app/driver.hpp"
#include "common/control_bytes.hpp"
#include "common/step_locations.hpp"
#include "console/console.hpp"
#include "platform/command_tail.hpp"
#include "platform/process.hpp"
#include "platform/signals.hpp"
#include "platform/terminal.hpp"

namespace tarnwick::app {

namespace {

constexpr std::string_view moduleName = "TARNWICK";
constexpr std::string_view keyPrompt = "\r\nHit any key to return to system";
// The pause before the key wait, long enough for keys typed before the prompt to arrive, so that
// they are discarded rather than taken as the answer.
constexpr int keyWaitPauseMilliseconds = 50;

void appendHex4(ReportLine& line, std::uint16_t value) noexcept {
    constexpr std::string_view digits = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        line.append(digits[(value >> shift) & 0xFU]);
    }
}

// The report sets no colour. On a terminal the console places it as it places text; in a file or
// pipe its bytes go out unchanged. Nothing here allocates, so that "Out of memory" is reported too.
void reportFailure(const ProgramError& error, console::ConsoleState& console) noexcept {
    console::printReport(console, failureReportLine(error).view());
    if (!console::consoleInteractive(console)) {
        return;
    }
    console::printReport(console, keyPrompt);
    console::flushOutput(console);
    // Keys already on their way arrive during the pause and are discarded by the key wait.
    platform::pauseFor(keyWaitPauseMilliseconds);
    platform::waitForKey();
    console::printReport(console, controls::lineEnd);
}

} // namespace

ReportLine failureReportLine(const ProgramError& error) noexcept {
    ReportLine line;
    line.append(controls::lineEnd);
    line.append(error.what());
    line.append(" in ");
    line.append("module ");
    line.append(moduleName);
    line.append(" at address ");
    appendHex4(line, error.location.segment);
    line.append(':');
    appendHex4(line, error.location.offset);
    line.append(controls::lineEnd);
    return line;
}

int runProgram(int argc, const char* const* argv) {
    platform::switchSystemErrorBoxesOff();
    platform::ignoreKeyboardBreak();
    console::ConsoleState console;
    console::startConsoleOnStandardOutput(console);
    // Only on the terminal the program draws on: with output redirected nothing of the run shows
    // on a terminal, and its settings are left alone.
    platform::turnEchoAndBreakFlushOff();

    int status = normalExitStatus;
    DriverState driver;
    try {
        runDriver(driver, platform::commandTail(argc, argv), console);
    } catch (const ProgramError& error) {
        // A failing step has closed its file while the error left it.
        reportFailure(error, console);
        status = failureExitStatus;
    } catch (const std::bad_alloc&) {
        reportFailure(ProgramError(ErrorNumber::OutOfMemory, locations::outOfMemory), console);
        status = failureExitStatus;
    }

    console::finishConsole(console);
    platform::putBackTerminalModes();
    return status;
}

} // namespace tarnwick::app
