// The program frame: start, the one place where errors end, the failure report and exit status.
#pragma once

#include "common/error.hpp"
#include "common/text.hpp"

namespace tarnwick::app {

constexpr int normalExitStatus = 0;
constexpr int failureExitStatus = 255;

/// The failure report line of an error, CR LF before and after it:
/// "\r\nPath not found in module TARNWICK at address 1000:0100\r\n".
Text failureReportLine(const ProgramError& error);

/// Runs the whole program once for its arguments and returns the exit status: 0 for every normal
/// end, 255 after the failure report.
int runProgram(int argc, const char* const* argv);

} // namespace tarnwick::app
