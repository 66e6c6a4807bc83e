// The terminal renderer: turns the screen model's changes into ECMA-48 sequences and glyph bytes.
// It never relies on the terminal's own wrapping, scrolling or erasing and never writes line N by
// printing: blanks are painted as blank glyphs in their colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/control_bytes.hpp"
#include "common/fixed_text.hpp"
#include "console/screen.hpp"
#include "console/stream_output.hpp"

namespace tarnwick::console {

/// One escape sequence built without heap memory.
using EscapeSequence = FixedText<48>;

/// The sequences the renderer sends, each under its conventional name.
namespace escapes {

constexpr std::string_view bell{&controls::bell, 1};
constexpr std::string_view carriageReturn{&controls::carriageReturn, 1};
/// Always sent as CR LF, so that the column is 1 whether or not the terminal adds the CR.
constexpr std::string_view lineEnd = controls::lineEnd;
/// DECAWM off: a glyph in the last column leaves the cursor there.
constexpr std::string_view autowrapOff = "\x1b[?7l";
/// DECAWM on.
constexpr std::string_view autowrapOn = "\x1b[?7h";
/// DECSC: save the cursor position.
constexpr std::string_view saveCursor = "\x1b"
                                        "7";
/// DECRC: restore the cursor position.
constexpr std::string_view restoreCursor = "\x1b"
                                           "8";
/// DECSTBM without parameters: the scrolling region is the whole screen again.
constexpr std::string_view resetScrollRegion = "\x1b[r";
/// ED 2: erase the whole display in the current background.
constexpr std::string_view eraseDisplay = "\x1b[2J";
/// EL 0: erase from the cursor to the end of the line.
constexpr std::string_view eraseToLineEnd = "\x1b[K";
/// SGR 0: default rendition.
constexpr std::string_view resetRendition = "\x1b[0m";

/// CUP: cursor to line, column (from 1).
EscapeSequence cursorPosition(int line, int column) noexcept;
/// DECSTBM: the scrolling region is lines top to bottom; the terminal homes the cursor.
EscapeSequence scrollRegion(int top, int bottom) noexcept;
/// SGR for a pair of PC colours, from a reset: ESC[0;3a;4bm; a bright foreground (8-15) as
/// 1;3a;9a, a blinking one (16-31) adds 5; a background 8-15 shows as 0-7.
EscapeSequence graphicRendition(Colours colours) noexcept;

} // namespace escapes

/// How the terminal is driven.
enum class TerminalStyle : std::uint8_t {
    Screen,   ///< cursor known: drawn cell by cell with explicit moves inside a scroll region
    Teletype, ///< cursor unknown: colours and text, CR LF line ends, no cursor moves
};

/// Follows the terminal's own cursor and colours and appends to the output buffer only the
/// bytes that bring the terminal to what the model shows.
class TerminalRenderer final : public ScreenChanges {
public:
    /// terminalCursor is where the terminal's cursor really is (it may be on line N).
    void start(TerminalStyle style, bool utf8, int width, int height, CursorPosition terminalCursor,
               OutputBuffer& output) noexcept;

    void cellWritten(CursorPosition where, const Cell& cell) override;
    void textAreaScrolled(Colours blank, CursorPosition cursorAfter) override;
    void screenCleared(Colours blank) override;
    void bellRung() override;

    /// Ends one console operation: the terminal's cursor to the model's cursor (past the right
    /// edge shows as the last column) and autowrap back on, so that nothing is held back.
    void finishOperation(CursorPosition cursor) noexcept;
    /// Appends what puts the terminal's modes back at the end of the run, if anything was drawn;
    /// the cursor stays where it is.
    void finishRun() noexcept;
    /// The bytes that put the terminal's modes back (also written on SIGTERM and SIGHUP).
    std::string_view restoreSequence() const noexcept;

private:
    void prepareScreen() noexcept;
    void beginDrawing() noexcept;
    void moveTo(CursorPosition target) noexcept;
    void moveRelative(CursorPosition target) noexcept;
    void selectColours(Colours colours) noexcept;
    void paintBlanks(int count) noexcept;
    void paintClearedScreen() noexcept;

    OutputBuffer* output = nullptr;
    TerminalStyle style = TerminalStyle::Screen;
    bool utf8 = false;
    int width = 80;
    int height = 25;
    CursorPosition terminalCursor;
    Colours terminalColours;
    bool coloursKnown = false;
    bool regionSet = false;
    bool autowrapIsOff = false;
    bool drawn = false;
    EscapeSequence screenRestore;
};

} // namespace tarnwick::console
