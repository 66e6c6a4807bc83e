// The command line: the command text formed from the command tail, and the word splitter.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/text.hpp"

namespace tarnwick::app {

/// The table of command-line words: slot 1 the node path, slot 2 the menu word.
struct WordTable {
    static constexpr std::int16_t slotCount = 2;
    /// Slot k of the table, counted from 1.
    Text& slot(std::int16_t k) { return slots.at(static_cast<std::size_t>(k - 1)); }
    const Text& slot(std::int16_t k) const { return slots.at(static_cast<std::size_t>(k - 1)); }
    std::array<Text, slotCount> slots;
};

/// The command text of a tail: leading blanks skipped, ended at the first CR or NUL, a-z
/// upper-cased, nothing else changed.
Text commandText(std::string_view commandTail);

/// Splits the command text of the tail into words separated by blanks and tabs and appends the
/// first ones to the slots of words; count is set to the number of words stored. The limits
/// (maximum, and the table's two slots) are tested at the first character of a new word.
void splitCommandLine(std::string_view commandTail, std::int16_t& count, WordTable& words,
                      const std::int16_t& maximum);

/// The first word of the command text as it was typed: split by the same rules, letters left in
/// their case, so it has the length of slot 1 and differs from it only in the case of a to z.
Text typedNodePath(std::string_view commandTail);

} // namespace tarnwick::app
