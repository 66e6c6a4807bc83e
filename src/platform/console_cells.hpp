// The cell console: a console whose screen is a grid of cells, each written with its glyph and
// its attribute byte, rather than a terminal driven by escape sequences. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnwick::platform {

/// One cell as a cell console stores it: the glyph (a UTF-16 code unit) and the PC attribute
/// byte (foreground in bits 0-3: blue 1, green 2, red 4, bright 8; background in bits 4-6).
struct ConsoleCell {
    char16_t glyph = u' ';
    std::uint8_t attribute = 0x07;
};

/// True when standard output is a cell console; false for a terminal that takes escape
/// sequences, a file, a pipe or a device.
bool standardOutputIsCellConsole() noexcept;

/// The most cells that one writeConsoleCells call writes.
inline constexpr std::size_t mostConsoleCellsAtOnce = 256;

/// Writes cells into line from column on (both from 1, counted in the console's window); cells
/// past the window's right edge, and past the first mostConsoleCellsAtOnce, are dropped. A
/// failure is ignored.
void writeConsoleCells(int line, int column, std::span<const ConsoleCell> cells) noexcept;

/// Moves lines 2 to lastLine of the window up one line and blanks line lastLine in attribute;
/// line 1 goes, the lines below lastLine stay as they are. A failure is ignored.
void scrollConsoleLines(int lastLine, std::uint8_t attribute) noexcept;

/// Puts the console's cursor at line, column of the window (from 1). A failure is ignored.
void setConsoleCursor(int line, int column) noexcept;

/// Writes glyphs (UTF-16 code units) at the console's cursor as a stream of text: CR and LF
/// move the cursor as on a teletype, BEL sounds, the console wraps and scrolls its own buffer.
/// A failure is ignored.
void writeConsoleText(std::span<const char16_t> text) noexcept;

/// Sounds the console's bell.
void ringConsoleBell() noexcept;

} // namespace tarnwick::platform
