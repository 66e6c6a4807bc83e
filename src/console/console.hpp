// The console: colours, printing, clearing, on the screen or on a redirected standard output.
#pragma once

#include <string_view>

namespace tarnwick::console {

/// The console state of the run: where output goes, the screen, the cursor and the colours.
struct ConsoleState;

/// Sets up the console state from standard input and output as they are at start.
void startConsole(ConsoleState& console);

/// Puts the terminal back as it was found (modes only; the screen and cursor stay as drawn).
void finishConsole(ConsoleState& console) noexcept;

/// Sets the colours for the output that follows; keeps the border. Raises error 5 when a value
/// is out of range, and then changes nothing.
void setColor(ConsoleState& console, int foreground, int background);
/// As above, and sets the border colour too.
void setColor(ConsoleState& console, int foreground, int background, int border);

/// Prints text, starting a fresh line first when it does not fit into the rest of the line.
void printText(ConsoleState& console, std::string_view text);
/// Prints text as printText does, then ends the line.
void printLine(ConsoleState& console, std::string_view text);
/// Blanks the whole screen in the current colours and puts the cursor in line 1, column 1.
void clearScreen(ConsoleState& console);

/// True when neither standard input nor standard output is redirected.
bool consoleInteractive(const ConsoleState& console) noexcept;

} // namespace tarnwick::console
