// The terminal renderer: escape sequences and glyphs for the model's changes.
#include "console/terminal_renderer.hpp"

#include <algorithm>

#include "console/cp437.hpp"

namespace tarnwick::console {

namespace {

constexpr std::string_view controlSequenceIntroducer = "\x1b[";

// PC colour numbers run black, blue, green, cyan, red, magenta, brown, grey; ANSI swaps red and
// blue.
constexpr std::array<int, 8> ansiColour{0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::uint8_t brightBit = 8;
constexpr std::uint8_t blinkBit = 16;

// What puts a drawn screen back: the scroll region reset (which homes the cursor) between a save
// and a restore of the cursor, then autowrap and the default rendition.
EscapeSequence screenRestoreSequence() noexcept {
    EscapeSequence sequence(escapes::saveCursor);
    sequence.append(escapes::resetScrollRegion);
    sequence.append(escapes::restoreCursor);
    sequence.append(escapes::autowrapOn);
    sequence.append(escapes::resetRendition);
    return sequence;
}

EscapeSequence controlSequence(int first, int second, char final) noexcept {
    EscapeSequence sequence(controlSequenceIntroducer);
    sequence.appendNumber(first);
    sequence.append(";");
    sequence.appendNumber(second);
    sequence.append(std::string_view(&final, 1));
    return sequence;
}

} // namespace

namespace escapes {

EscapeSequence cursorPosition(int line, int column) noexcept {
    return controlSequence(line, column, 'H');
}
EscapeSequence scrollRegion(int top, int bottom) noexcept {
    return controlSequence(top, bottom, 'r');
}

// Bright is bold for ANSI clients and 90-97 for terminals that do not brighten bold.
EscapeSequence graphicRendition(Colours colours) noexcept {
    const int foreground = ansiColour[colours.foreground & 7U];
    const int background = ansiColour[colours.background & 7U];
    const bool bright = (colours.foreground & brightBit) != 0;
    const bool blink = (colours.foreground & blinkBit) != 0;
    EscapeSequence sequence(controlSequenceIntroducer);
    sequence.append("0");
    if (bright) {
        sequence.append(";1");
    }
    if (blink) {
        sequence.append(";5");
    }
    sequence.append(";");
    sequence.appendNumber(30 + foreground);
    if (bright) {
        sequence.append(";");
        sequence.appendNumber(90 + foreground);
    }
    sequence.append(";");
    sequence.appendNumber(40 + background);
    sequence.append("m");
    return sequence;
}

} // namespace escapes

void TerminalRenderer::start(TerminalStyle newStyle, bool utf8Glyphs, int screenWidth,
                             int screenHeight, CursorPosition cursor,
                             OutputBuffer& buffer) noexcept {
    output = &buffer;
    style = newStyle;
    utf8 = utf8Glyphs;
    width = screenWidth;
    height = screenHeight;
    terminalCursor = cursor;
    coloursKnown = false;
    regionSet = false;
    autowrapIsOff = false;
    drawn = false;
    screenRestore = screenRestoreSequence();
}

void TerminalRenderer::cellWritten(CursorPosition where, const Cell& cell) {
    beginDrawing();
    moveTo(where);
    selectColours(cell.colours);
    output->append(glyphBytes(cell.byte, utf8));
    terminalCursor.column = std::min(where.column + 1, width);
}

// The terminal scrolls its region when a line feed comes on the region's last line. The line it
// brings in is painted: many terminals fill it with their own default background, not the
// current one. A teletype's width is not known well enough to paint a line.
void TerminalRenderer::textAreaScrolled(Colours blank, CursorPosition /*cursorAfter*/) {
    if (style == TerminalStyle::Screen) {
        beginDrawing();
    } else {
        prepareScreen();
    }
    selectColours(blank);
    if (style == TerminalStyle::Screen && terminalCursor.line != height - 1) {
        output->append(escapes::cursorPosition(height - 1, 1));
    }
    output->append(escapes::lineEnd);
    terminalCursor = {height - 1, 1};
    if (style == TerminalStyle::Screen) {
        paintBlanks(width);
    }
}

// A teletype, whose cursor is not known, is erased and homed; a screen is painted.
void TerminalRenderer::screenCleared(Colours blank) {
    if (style == TerminalStyle::Teletype) {
        prepareScreen();
        selectColours(blank);
        output->append(escapes::eraseDisplay);
        output->append(escapes::cursorPosition(1, 1));
        terminalCursor = {1, 1};
        return;
    }
    beginDrawing();
    selectColours(blank);
    paintClearedScreen();
}

void TerminalRenderer::bellRung() {
    drawn = true;
    output->append(escapes::bell);
}

void TerminalRenderer::finishOperation(CursorPosition cursor) noexcept {
    moveTo({cursor.line, std::min(cursor.column, width)});
    if (autowrapIsOff) {
        output->append(escapes::autowrapOn);
        autowrapIsOff = false;
    }
}

void TerminalRenderer::finishRun() noexcept {
    if (drawn) {
        output->append(restoreSequence());
    }
}

std::string_view TerminalRenderer::restoreSequence() const noexcept {
    return style == TerminalStyle::Screen ? screenRestore.view() : escapes::resetRendition;
}

// The scroll region is set once, before the first byte is drawn; it homes the cursor.
void TerminalRenderer::prepareScreen() noexcept {
    drawn = true;
    if (style != TerminalStyle::Screen || regionSet) {
        return;
    }
    output->append(escapes::scrollRegion(1, height - 1));
    terminalCursor = {1, 1};
    regionSet = true;
}

// A teletype keeps its own wrapping: the model breaks its lines before the terminal would.
void TerminalRenderer::beginDrawing() noexcept {
    prepareScreen();
    if (style != TerminalStyle::Screen || autowrapIsOff) {
        return;
    }
    output->append(escapes::autowrapOff);
    autowrapIsOff = true;
}

// CR and CR LF where they reach the target, a cursor position otherwise. A line feed is used
// only above the region's last line, where it cannot scroll.
void TerminalRenderer::moveTo(CursorPosition target) noexcept {
    if (target == terminalCursor) {
        return;
    }
    if (style == TerminalStyle::Teletype) {
        moveRelative(target);
        return;
    }
    drawn = true;
    if (target.column == 1 && target.line == terminalCursor.line) {
        output->append(escapes::carriageReturn);
    } else if (target.column == 1 && target.line == terminalCursor.line + 1 &&
               target.line <= height - 1) {
        output->append(escapes::lineEnd);
    } else {
        output->append(escapes::cursorPosition(target.line, target.column));
    }
    terminalCursor = target;
}

// Where the terminal's cursor is not known it is not positioned at all: a line end is CR LF and a
// return to column 1 is CR; the moves of the control bytes (11, 28-31) are followed by the model
// only.
void TerminalRenderer::moveRelative(CursorPosition target) noexcept {
    drawn = true;
    if (target.column == 1 && target.line == terminalCursor.line + 1) {
        output->append(escapes::lineEnd);
    } else if (target.column == 1 && terminalCursor.column != 1) {
        output->append(escapes::carriageReturn);
    }
    terminalCursor = target;
}

// With autowrap off the cursor stays in the last column once it is reached.
void TerminalRenderer::paintBlanks(int count) noexcept {
    constexpr std::string_view blanks = "                                                ";
    if (count <= 0) {
        return;
    }
    const int column = terminalCursor.column;
    for (int left = count; left > 0;) {
        const int taken = std::min(left, static_cast<int>(blanks.size()));
        output->append(blanks.substr(0, static_cast<std::size_t>(taken)));
        left -= taken;
    }
    terminalCursor.column = std::min(column + count, width);
}

// Every line from column 1 in the current colours, reached by CR LF where it cannot scroll.
// The bottom-right cell is never written, so that the terminal cannot scroll or wrap: it is
// erased (EL from the last column), and takes the colour where the terminal erases in colour.
void TerminalRenderer::paintClearedScreen() noexcept {
    for (int line = 1; line < height; ++line) {
        moveTo({line, 1});
        paintBlanks(width);
    }
    moveTo({height, 1});
    paintBlanks(width - 1);
    output->append(escapes::eraseToLineEnd);
}

void TerminalRenderer::selectColours(Colours colours) noexcept {
    if (coloursKnown && colours == terminalColours) {
        return;
    }
    output->append(escapes::graphicRendition(colours));
    terminalColours = colours;
    coloursKnown = true;
}

} // namespace tarnwick::console
