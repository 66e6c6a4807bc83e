// The screen model: cells, cursor, wrapping, scrolling and the control bytes.
#include "console/screen.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "common/control_bytes.hpp"

namespace tarnwick::console {

namespace {

constexpr Cell blankCell(Colours colours) {
    return Cell{' ', colours, false};
}

} // namespace

void Screen::start(int width, int height, CursorPosition cursor, bool keepCells) {
    assert(width >= 1 && height >= 2 && "a screen has a text area of at least one line");
    screenWidth = width;
    screenHeight = height;
    cursorPosition.line = std::clamp(cursor.line, 1, height);
    cursorPosition.column = std::clamp(cursor.column, 1, width);
    pendingScroll = cursorPosition.line == height;
    if (pendingScroll) {
        cursorPosition.line = lastTextLine();
    }
    cells.clear();
    if (keepCells) {
        cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Cell{});
    }
}

const Cell& Screen::cell(int line, int column) const {
    assert(keepsCells() && line >= 1 && line <= screenHeight && column >= 1 &&
           column <= screenWidth && "a cell of the screen");
    return cells[static_cast<std::size_t>(line - 1) * static_cast<std::size_t>(screenWidth) +
                 static_cast<std::size_t>(column - 1)];
}

Cell& Screen::cellAt(int line, int column) {
    return const_cast<Cell&>(static_cast<const Screen&>(*this).cell(line, column));
}

void Screen::takePendingScroll() {
    assert(pendingScroll && "a scroll is pending");
    pendingScroll = false;
    scrollTextArea(startColours);
}

// The bytes that act on the screen instead of being shown.
void Screen::putByte(std::uint8_t byte, Colours colours) {
    switch (byte) {
    case controls::bell:
        if (listener != nullptr) {
            listener->bellRung();
        }
        return;
    case controls::lineFeed:
    case controls::carriageReturn:
        endLine(colours);
        return;
    case controls::verticalTab:
        cursorPosition = {1, 1};
        return;
    case controls::formFeed:
        clear(colours);
        return;
    case controls::cursorRight:
        moveRight();
        return;
    case controls::cursorLeft:
        moveLeft();
        return;
    case controls::cursorUp:
        cursorPosition.line = std::max(cursorPosition.line - 1, 1);
        return;
    case controls::cursorDown:
        cursorPosition.line = std::min(cursorPosition.line + 1, lastTextLine());
        return;
    default:
        writeCell(byte, colours);
        return;
    }
}

void Screen::endLine(Colours colours) {
    if (cursorPosition.line >= lastTextLine()) {
        cursorPosition = {lastTextLine(), 1};
        scrollTextArea(colours);
        return;
    }
    cursorPosition = {cursorPosition.line + 1, 1};
}

void Screen::clear(Colours colours) {
    std::fill(cells.begin(), cells.end(), blankCell(colours));
    cursorPosition = {1, 1};
    if (listener != nullptr) {
        listener->screenCleared(colours);
    }
}

void Screen::writeCell(std::uint8_t byte, Colours colours) {
    // Past the right edge the byte goes to column 1 of the next line.
    if (cursorPosition.column > screenWidth) {
        endLine(colours);
    }
    const Cell written{byte, colours, false};
    if (keepsCells()) {
        cellAt(cursorPosition.line, cursorPosition.column) = written;
    }
    if (listener != nullptr) {
        listener->cellWritten(cursorPosition, written);
    }
    ++cursorPosition.column;
}

// Lines 2 to N - 1 move up one line; line N keeps its content. The cursor is not moved here.
void Screen::scrollTextArea(Colours blank) {
    if (keepsCells()) {
        const auto lineStart = [this](int line) {
            return cells.begin() + static_cast<std::ptrdiff_t>(line - 1) * screenWidth;
        };
        std::copy(lineStart(2), lineStart(lastTextLine() + 1), lineStart(1));
        std::fill(lineStart(lastTextLine()), lineStart(lastTextLine() + 1), blankCell(blank));
    }
    if (listener != nullptr) {
        listener->textAreaScrolled(blank, cursorPosition);
    }
}

// At the right edge (the last column or past it) the cursor goes to column 1 of the next line,
// except on the text area's last line, where it stays.
void Screen::moveRight() {
    if (cursorPosition.column < screenWidth) {
        ++cursorPosition.column;
        return;
    }
    if (cursorPosition.line < lastTextLine()) {
        cursorPosition = {cursorPosition.line + 1, 1};
    }
}

// Past the right edge one column left is the last column.
void Screen::moveLeft() {
    if (cursorPosition.column > 1) {
        cursorPosition.column = std::min(cursorPosition.column - 1, screenWidth);
        return;
    }
    if (cursorPosition.line > 1) {
        cursorPosition = {cursorPosition.line - 1, screenWidth};
    }
}

} // namespace tarnwick::console
