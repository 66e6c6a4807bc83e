// A text of at most a fixed number of bytes, held without heap memory: for what must be built
// when no memory is left (the failure report's line) or on every change (an escape sequence).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace tarnwick {

/// Up to capacity bytes; what does not fit is dropped.
template <std::size_t capacity> class FixedText {
public:
    FixedText() = default;
    explicit FixedText(std::string_view text) noexcept { append(text); }

    void append(std::string_view text) noexcept {
        const std::size_t taken = std::min(text.size(), capacity - size);
        std::copy_n(text.data(), taken, bytes.data() + size);
        size += taken;
    }
    void append(char byte) noexcept { append(std::string_view(&byte, 1)); }
    /// The decimal digits of a number; a negative one counts as 0.
    void appendNumber(int number) noexcept {
        std::array<char, 12> digits{};
        std::size_t count = 0;
        unsigned value = number < 0 ? 0U : static_cast<unsigned>(number);
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        std::reverse(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(count));
        append(std::string_view(digits.data(), count));
    }
    std::string_view view() const noexcept { return {bytes.data(), size}; }
    operator std::string_view() const noexcept { return view(); }

private:
    std::array<char, capacity> bytes{};
    std::size_t size = 0;
};

} // namespace tarnwick
