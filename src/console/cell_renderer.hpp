// The cell renderer: turns the screen model's changes into the cell console's own operations,
// each cell written with its code page 437 glyph and its PC attribute byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/screen.hpp"
#include "platform/console_cells.hpp"

namespace tarnwick::console {

/// The attribute byte of a cell in these colours: the PC's own bit order (no colour swap), a
/// blinking foreground (16-31) as its colour 0-15 and a background 8-15 as 0-7.
std::uint8_t cellAttribute(Colours colours) noexcept;

/// Hands the model's changes to the cell console. Cells written next to each other on one line
/// are written in one go when the operation ends or the run is broken.
class CellRenderer final : public ScreenChanges {
public:
    void start(int width, int height) noexcept;

    void cellWritten(CursorPosition where, const Cell& cell) override;
    void textAreaScrolled(Colours blank, CursorPosition cursorAfter) override;
    void screenCleared(Colours blank) override;
    void bellRung() override;

    /// Ends one console operation: the cells still held are written and the console's cursor
    /// goes to the model's (past the right edge shows as the last column).
    void finishOperation(CursorPosition cursor) noexcept;

private:
    void writeHeldCells() noexcept;

    // Held cells go out in one write.
    static constexpr std::size_t mostHeldCells = platform::mostConsoleCellsAtOnce;
    int width = 80;
    int height = 25;
    std::array<platform::ConsoleCell, mostHeldCells> held{};
    std::size_t heldCount = 0;
    CursorPosition heldStart;
};

} // namespace tarnwick::console
