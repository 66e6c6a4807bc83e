// The cell renderer: the model's changes as cell writes, scrolls and cursor moves.
#include "console/cell_renderer.hpp"

#include <algorithm>

#include "console/cp437.hpp"

namespace tarnwick::console {

namespace {

// Gathers neighbouring cell writes into one run and passes it to the platform console in a single
// call. A scroll, a clear, a bell, a break in the run or the end of an operation writes the held
// cells first, so the console receives the changes in the order they were made.
constexpr std::uint8_t foregroundBits = 0x0F;
constexpr std::uint8_t backgroundBits = 0x07;

// Every code page 437 glyph lies in the Basic Multilingual Plane: one UTF-16 unit each.
platform::ConsoleCell consoleCell(std::uint8_t byte, Colours colours) {
    return {static_cast<char16_t>(glyphCodePoint(byte)), cellAttribute(colours)};
}

} // namespace

std::uint8_t cellAttribute(Colours colours) noexcept {
    // Foreground 30 on background 1 gives 14 | (1 << 4), which is 0x1E.
    return static_cast<std::uint8_t>((colours.foreground & foregroundBits) |
                                     ((colours.background & backgroundBits) << 4));
}

void CellRenderer::start(int screenWidth, int screenHeight) noexcept {
    width = screenWidth;
    height = screenHeight;
    heldCount = 0;
}

void CellRenderer::cellWritten(CursorPosition where, const Cell& cell) {
    // A run continues only directly right of its last cell: one starting at column 5 with 3 cells
    // held accepts column 8. The size test also keeps the store below inside the array.
    const bool continuesRun = heldCount > 0 && heldCount < held.size() &&
                              where.line == heldStart.line &&
                              where.column == heldStart.column + static_cast<int>(heldCount);
    if (!continuesRun) {
        writeHeldCells();
        heldStart = where;
    }
    held[heldCount] = consoleCell(cell.byte, cell.colours);
    ++heldCount;
}

void CellRenderer::textAreaScrolled(Colours blank, CursorPosition /*cursorAfter*/) {
    // Held cells carry positions from before the scroll; written afterwards they would land on
    // lines that have already moved.
    writeHeldCells();
    platform::scrollConsoleLines(height - 1, cellAttribute(blank));
}

void CellRenderer::screenCleared(Colours blank) {
    writeHeldCells();
    std::array<platform::ConsoleCell, mostHeldCells> blanks{};
    blanks.fill(consoleCell(' ', blank));
    for (int line = 1; line <= height; ++line) {
        for (int column = 1; column <= width; column += static_cast<int>(mostHeldCells)) {
            // The last block of a line may be shorter, so that it ends exactly at the right edge.
            const auto count =
                std::min(mostHeldCells, static_cast<std::size_t>(width - column + 1));
            platform::writeConsoleCells(line, column, {blanks.data(), count});
        }
    }
}

void CellRenderer::bellRung() {
    writeHeldCells();
    platform::ringConsoleBell();
}

void CellRenderer::finishOperation(CursorPosition cursor) noexcept {
    writeHeldCells();
    platform::setConsoleCursor(cursor.line, std::min(cursor.column, width));
}

void CellRenderer::writeHeldCells() noexcept {
    if (heldCount == 0) {
        return;
    }
    platform::writeConsoleCells(heldStart.line, heldStart.column, {held.data(), heldCount});
    // Emptying the run makes a repeated call harmless and lets the next cell start a new one.
    heldCount = 0;
}

} // namespace tarnwick::console
