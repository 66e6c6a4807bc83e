// Byte-text helpers.
#include "common/text.hpp"

namespace tarnwick {

// Classifies, upper-cases, trims and compares texts byte by byte with plain range tests, so the
// results do not depend on the locale. Copying and comparing share one single-byte mapping and
// therefore agree on which letters match.
bool isAsciiLetter(char byte) noexcept {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

char upperCaseByte(char byte) noexcept {
    return (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - ('a' - 'A')) : byte;
}

Text upperCase(std::string_view text) {
    Text result(text);
    for (char& byte : result) {
        byte = upperCaseByte(byte);
    }
    return result;
}

Text trimBlanks(std::string_view text) {
    // The end is trimmed first and then bounds the start, so a text of blanks alone comes out
    // empty.
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') {
        --end;
    }
    std::size_t start = 0;
    while (start < end && text[start] == ' ') {
        ++start;
    }
    return Text(text.substr(start, end - start));
}

bool equalIgnoringAsciiCase(std::string_view left, std::string_view right) noexcept {
    // Equal lengths keep right[i] in range below.
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (upperCaseByte(left[i]) != upperCaseByte(right[i])) {
            return false;
        }
    }
    return true;
}

bool isPathSeparator(char byte) noexcept {
    return byte == '\\' || byte == '/';
}

} // namespace tarnwick
