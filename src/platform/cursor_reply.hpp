// The terminal's reply to a cursor-position query (ESC [ 6 n), found among the keys read while it
// is awaited. Byte parsing only: no system call, the same on every host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/terminal.hpp"

namespace tarnwick::platform {

/// Finds ESC [ line ; column R in the bytes as they come. Every other byte read meanwhile (keys
/// typed ahead, an arrow key's ESC [ A, the bytes after the report) is kept in order, to be given
/// back to the terminal's input; beyond what a terminal's input queue holds they are lost. A key
/// can send what looks like a report (xterm's Ctrl-F3 is ESC [ 1 ; 5 R): of several reports the
/// last one read is the terminal's, and the ones before it are kept as keys.
class CursorReplyReader {
public:
    /// Takes a byte read before the query went out: typed ahead, whatever it looks like.
    void takeTypedAhead(char byte) noexcept;
    /// True when byte completed a report.
    bool take(char byte) noexcept;
    bool hasReport() const noexcept { return found; }
    CursorReport report() const noexcept { return {true, reported[0], reported[1]}; }
    /// The bytes kept before the last report, in the order they came.
    std::string_view typedAheadBefore() const noexcept { return {kept.data(), reportStart}; }
    /// The bytes kept after the last report, in the order they came.
    std::string_view typedAheadAfter() const noexcept {
        return {kept.data() + reportStart + reportLength, keptLength - reportStart - reportLength};
    }

private:
    enum class State : std::uint8_t { Idle, Bracket, Line, Column };

    bool takeDigitOrEnd(char byte) noexcept;
    void takeReport() noexcept;
    void startCandidate(char byte) noexcept;
    void giveUpCandidate() noexcept;
    void keep(std::string_view bytes) noexcept;

    State state = State::Idle;
    std::array<int, 2> numbers{0, 0};
    // ESC [ and two numbers of up to six digits each, with their ';' and 'R'.
    std::array<char, 17> candidate{};
    std::size_t candidateLength = 0;
    bool found = false;
    std::array<int, 2> reported{0, 0};
    // The size of the kernel's input queue of a terminal.
    std::array<char, 4096> kept{};
    std::size_t keptLength = 0;
    bool full = false;
    // Where the last report's bytes lie in kept.
    std::size_t reportStart = 0;
    std::size_t reportLength = 0;
};

} // namespace tarnwick::platform
