// The patterned record and its menu code.
#include "support/door_record.hpp"

namespace tarnwick::testing {

std::string patternedRecord(const RecordPattern& pattern) {
    std::string bytes(pattern.size, '\0');
    // Odd bytes only, 7 apart from their neighbours; seeds 0 to 127 give 128 different records.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(
            static_cast<std::uint8_t>(i * 7 + std::size_t{pattern.seed} * 2U) | 1U);
    }
    if (bytes.size() > menuCodeOffset) {
        bytes[menuCodeOffset] = static_cast<char>(pattern.menuCode & 0xFFU);
    }
    if (bytes.size() > menuCodeOffset + 1) {
        bytes[menuCodeOffset + 1] = static_cast<char>(pattern.menuCode >> 8);
    }
    return bytes;
}

std::string withMenuCode(std::string bytes, std::uint16_t menuCode) {
    // Must come before the two writes, which need those bytes to exist; a longer file keeps its
    // tail.
    if (bytes.size() < recordSize) {
        bytes.resize(recordSize, '\0');
    }
    bytes[menuCodeOffset] = static_cast<char>(menuCode & 0xFFU);
    bytes[menuCodeOffset + 1] = static_cast<char>(menuCode >> 8);
    return bytes;
}

std::optional<std::uint16_t> menuCodeOf(const std::string& bytes) {
    if (bytes.size() < menuCodeOffset + 2) {
        return std::nullopt;
    }
    // The unsigned casts stop a signed char from spreading its sign: bytes 80 00 give 0x0080, not
    // 0xFF80.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[menuCodeOffset]) |
                                      static_cast<std::uint8_t>(bytes[menuCodeOffset + 1]) << 8);
}

} // namespace tarnwick::testing
