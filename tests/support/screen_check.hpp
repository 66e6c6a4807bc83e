// Checks of what libvterm shows against the console's screen model, for the terminal tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "support/pty_harness.hpp"
#include "support/test_console.hpp"

namespace tarnwick::testing {

/// libvterm's last line before the run, to compare the cells the program never touched with.
std::vector<TerminalCell> lastLineOf(const PtySession& session);

/// The model of the console after the script, started as a screen of the session's size with
/// the cursor where libvterm has it now (call before the child starts).
struct ScreenModel {
    console::ConsoleState state;
    bool utf8 = true;
    CapturedOutput output; ///< what the model's renderer produced (not compared)
};
void runModel(ScreenModel& model, const PtySession& session,
              const std::vector<std::string>& script);
/// The same for a screen of lines x columns with the cursor at cursor.
void runModelFrom(ScreenModel& model, int lines, int columns, console::CursorPosition cursor,
                  const std::vector<std::string>& script);

/// Success when libvterm's screen equals the model cell by cell (glyph, foreground and
/// background index, blink and bold where a glyph shows) and its cursor equals the model's.
/// Cells the program never touched are compared with what the screen showed before: lastLine
/// on line N, blank elsewhere. With skipBottomRight the last cell of line N, which the program
/// only erases, is not compared (a terminal that does not erase in colour).
::testing::AssertionResult screenMatchesModel(const PtySession& session, const ScreenModel& model,
                                              const std::vector<TerminalCell>& lastLine,
                                              bool skipBottomRight = false);

/// The control bytes of the output that are not part of an escape sequence, a CR, a LF, or a
/// BEL (when bellAllowed): empty when no cell write sent a raw control byte.
std::string strayControlBytes(std::string_view output, bool bellAllowed);

} // namespace tarnwick::testing
