// Fuzzes the command text and the word splitter with arbitrary command tails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/command_line.hpp"

namespace {

bool isWordSeparator(char byte) {
    return byte == ' ' || byte == '\t';
}

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

// Runs both functions on the same raw tail, then splits the folded text again with a simple scan
// and compares the words. A broken expectation aborts, which the fuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnwick::app;
    const std::string_view tail(reinterpret_cast<const char*>(data), size);

    const tarnwick::Text text = commandText(tail);
    require(text.size() <= tail.size());
    require(text.empty() || text.front() != ' ');
    for (const char byte : text) {
        require(byte != '\r' && byte != '\0');
        require(byte < 'a' || byte > 'z');
    }

    // Starts outside the range accepted below, so a splitter that never sets the count is caught.
    std::int16_t count = -1;
    WordTable words;
    const std::int16_t maximum = 6;
    splitCommandLine(tail, count, words, maximum);
    require(maximum == 6);
    require(count >= 0 && count <= WordTable::slotCount);

    // The stored words are the first maximal runs of non-separators of the text, in order.
    std::size_t position = 0;
    // For "A  B" the scan expects "A", then "B", then empty slots: at the end of the text position
    // equals size, and substr gives an empty word.
    for (std::int16_t k = 1; k <= WordTable::slotCount; ++k) {
        while (position < text.size() && isWordSeparator(text[position])) {
            ++position;
        }
        std::size_t end = position;
        while (end < text.size() && !isWordSeparator(text[end])) {
            ++end;
        }
        require(words.slot(k) == text.substr(position, end - position));
        // Filled slots must be exactly 1 to count, with no gaps.
        require((k <= count) == !words.slot(k).empty());
        position = end;
    }
    return 0;
}
