// console_driver: runs the console operations of a script given as arguments on its own standard
// output, framed as the program frames them (what is held written out before each wait), and
// prints nothing else. Exit status: 0; the error number when an operation raised one; 10 or 11
// for "interactive"; 2 for a bad script.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/error.hpp"
#include "console/console.hpp"
#include "platform/signals.hpp"
#include "platform/terminal.hpp"
#include "support/console_script.hpp"

namespace {

constexpr int badScriptStatus = 2;
constexpr int interactiveStatus = 10;
constexpr int notInteractiveStatus = 11;

int runSteps(tarnwick::console::ConsoleState& console,
             const std::vector<tarnwick::testing::ScriptStep>& steps) {
    using tarnwick::testing::StepKind;
    for (const tarnwick::testing::ScriptStep& step : steps) {
        switch (step.kind) {
        case StepKind::Pause:
            tarnwick::console::flushOutput(console);
            std::this_thread::sleep_for(std::chrono::milliseconds(step.numbers[0]));
            break;
        case StepKind::Key:
            tarnwick::console::flushOutput(console);
            tarnwick::platform::waitForKey();
            break;
        case StepKind::Interactive:
            return tarnwick::console::consoleInteractive(console) ? interactiveStatus
                                                                  : notInteractiveStatus;
        default:
            tarnwick::testing::applyStep(console, step);
            break;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const auto steps =
        tarnwick::testing::parseScript(std::vector<std::string>(argv + 1, argv + argc));
    if (!steps) {
        return badScriptStatus;
    }
    tarnwick::platform::ignoreKeyboardBreak();
    tarnwick::platform::turnEchoAndBreakFlushOff();
    int status = 0;
    {
        tarnwick::console::ConsoleState console;
        tarnwick::console::startConsoleOnStandardOutput(console);
        try {
            status = runSteps(console, *steps);
        } catch (const tarnwick::ProgramError& error) {
            status = static_cast<int>(error.number);
        }
        tarnwick::console::finishConsole(console);
    }
    tarnwick::platform::putBackTerminalModes();
    return status;
}
