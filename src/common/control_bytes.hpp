// The control bytes that the program's texts carry and act on, and the CR LF line end: each
// defined once, for the command line, the console and the terminal's replies.
#pragma once

#include <string_view>

namespace tarnwick::controls {

constexpr char nul = '\x00';
/// BEL: the console sounds its bell.
constexpr char bell = '\x07';
constexpr char tab = '\x09';
constexpr char lineFeed = '\x0a';
/// VT: on the console, the cursor to line 1, column 1.
constexpr char verticalTab = '\x0b';
/// FF: on the console, the screen cleared.
constexpr char formFeed = '\x0c';
constexpr char carriageReturn = '\x0d';
/// ESC: the start of an escape sequence.
constexpr char escape = '\x1b';
/// FS, GS, RS and US: on the console, the cursor right, left, up and down.
constexpr char cursorRight = '\x1c';
constexpr char cursorLeft = '\x1d';
constexpr char cursorUp = '\x1e';
constexpr char cursorDown = '\x1f';

/// The line end of every text the program writes: CR LF.
constexpr std::string_view lineEnd = "\r\n";

} // namespace tarnwick::controls
