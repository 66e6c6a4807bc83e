// Forming the command text and splitting it into words.
#include "app/command_line.hpp"

#include "common/control_bytes.hpp"

namespace tarnwick::app {

namespace {

constexpr char blank = ' ';

constexpr bool isWordSeparator(char byte) noexcept {
    return byte == blank || byte == controls::tab;
}

/// The command text before its letters are upper-cased: the same bytes at the same positions.
std::string_view textAsTyped(std::string_view commandTail) noexcept {
    std::size_t start = 0;
    while (start < commandTail.size() && commandTail[start] == blank) {
        ++start;
    }
    // The text ends at its terminator, whichever of CR and NUL comes first, never past the tail.
    std::size_t end = start;
    while (end < commandTail.size() && commandTail[end] != controls::carriageReturn &&
           commandTail[end] != controls::nul) {
        ++end;
    }
    return commandTail.substr(start, end - start);
}

// Each word is stored in one piece, not byte by byte.
void splitText(std::string_view text, std::int16_t& count, WordTable& words,
               const std::int16_t& maximum) {
    count = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        if (isWordSeparator(text[start])) {
            ++start;
            continue;
        }
        // A word that has begun is always stored whole: the limits stop only a new word.
        if (count == maximum || count == WordTable::slotCount) {
            return;
        }
        ++count;
        std::size_t end = start;
        while (end < text.size() && !isWordSeparator(text[end])) {
            ++end;
        }
        words.slot(count).append(text.substr(start, end - start));
        start = end;
    }
}

} // namespace

Text commandText(std::string_view commandTail) {
    return upperCase(textAsTyped(commandTail));
}

void splitCommandLine(std::string_view commandTail, std::int16_t& count, WordTable& words,
                      const std::int16_t& maximum) {
    splitText(commandText(commandTail), count, words, maximum);
}

Text typedNodePath(std::string_view commandTail) {
    // Upper-casing changes no blank or tab, so the words fall at the same positions.
    std::int16_t count = 0;
    WordTable words;
    splitText(textAsTyped(commandTail), count, words, WordTable::slotCount);
    return words.slot(1);
}

} // namespace tarnwick::app
