// The screen model: the cell grid, the cursor and the rules of the text area. No output of its
// own: every change is reported to a ScreenChanges listener, which turns it into bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace tarnwick::console {

/// A foreground (0-31; 16-31 blink) and a background (0-15) colour number of the PC palette.
struct Colours {
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    friend bool operator==(Colours, Colours) = default;
};

/// The colours at start: light grey on black.
constexpr Colours startColours{7, 0};

/// A place on the screen, counted from 1. Column width + 1 is past the right edge: the cursor
/// stands there after a character went into the last column.
struct CursorPosition {
    int line = 1;
    int column = 1;
    friend bool operator==(CursorPosition, CursorPosition) = default;
};

/// One character cell. asFound is true while the cell still holds whatever the screen showed
/// at start (the program has not written, blanked or scrolled anything into it).
struct Cell {
    std::uint8_t byte = ' ';
    Colours colours;
    bool asFound = true;
};

/// Receives each change of the screen as it happens, in order.
class ScreenChanges {
public:
    /// The byte went into the cell at where, in the cell's colours.
    virtual void cellWritten(CursorPosition where, const Cell& cell) = 0;
    /// The text area moved up one line; its last line is now blank in blank's colours and the
    /// cursor stands at cursorAfter.
    virtual void textAreaScrolled(Colours blank, CursorPosition cursorAfter) = 0;
    /// Every line was blanked in blank's colours; the cursor is in line 1, column 1.
    virtual void screenCleared(Colours blank) = 0;
    /// The bell sounded.
    virtual void bellRung() = 0;

protected:
    ~ScreenChanges() = default;
};

/// The screen of W columns by N lines. Lines 1 to N - 1 are the text area: printing, wrapping
/// and scrolling stay inside it; line N changes only when the whole screen is cleared.
class Screen {
public:
    /// Sets the size (at least 1 x 2) and the cursor found at start. A cursor on line N is taken
    /// as on line N - 1 with a pending scroll. Without keepCells the grid is not stored (only the
    /// cursor is followed) and cell() must not be called.
    void start(int width, int height, CursorPosition cursor, bool keepCells);

    int width() const { return screenWidth; }
    int height() const { return screenHeight; }
    CursorPosition cursor() const { return cursorPosition; }
    /// The start found the cursor on line N: the first operation scrolls the text area first.
    bool scrollPending() const { return pendingScroll; }
    bool keepsCells() const { return !cells.empty(); }
    /// The cell at line, column (both from 1, inside the screen).
    const Cell& cell(int line, int column) const;

    /// Reports every later change to changes (nullptr: to nobody).
    void reportChangesTo(ScreenChanges* changes) { listener = changes; }

    /// The first operation that acts on the screen calls this when scrollPending(): it performs
    /// the pending scroll of the start rule, in the start colours, keeping the cursor's column.
    void takePendingScroll();
    /// One byte of a text: a control byte acts, any other is written into the cell at the cursor.
    void putByte(std::uint8_t byte, Colours colours);
    /// A line end: column 1 of the next line, or the text area scrolls on its last line.
    void endLine(Colours colours);
    /// Blanks all N lines in colours and puts the cursor in line 1, column 1.
    void clear(Colours colours);

private:
    int lastTextLine() const { return screenHeight - 1; }
    Cell& cellAt(int line, int column);
    void writeCell(std::uint8_t byte, Colours colours);
    void scrollTextArea(Colours blank);
    void moveRight();
    void moveLeft();

    int screenWidth = 80;
    int screenHeight = 25;
    CursorPosition cursorPosition;
    bool pendingScroll = false;
    ScreenChanges* listener = nullptr;
    std::vector<Cell> cells;
};

} // namespace tarnwick::console
