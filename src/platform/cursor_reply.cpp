// The cursor-position reply among the keys: a small state machine over the bytes as they come.
#include "platform/cursor_reply.hpp"

#include <algorithm>

#include "common/control_bytes.hpp"

namespace tarnwick::platform {

void CursorReplyReader::takeTypedAhead(char byte) noexcept {
    keep({&byte, 1});
}

bool CursorReplyReader::take(char byte) noexcept {
    if (byte == controls::escape) {
        giveUpCandidate();
        startCandidate(byte);
        return false;
    }
    if (state == State::Idle) {
        keep({&byte, 1});
        return false;
    }
    if (candidateLength == candidate.size()) {
        giveUpCandidate();
        keep({&byte, 1});
        return false;
    }
    candidate[candidateLength++] = byte;
    if (state == State::Bracket) {
        if (byte == '[') {
            state = State::Line;
            return false;
        }
        giveUpCandidate();
        return false;
    }
    return takeDigitOrEnd(byte);
}

bool CursorReplyReader::takeDigitOrEnd(char byte) noexcept {
    int& number = numbers[state == State::Line ? 0 : 1];
    if (byte >= '0' && byte <= '9') {
        if (number < 100000) {
            number = number * 10 + (byte - '0');
        }
        return false;
    }
    if (byte == ';' && state == State::Line) {
        state = State::Column;
        return false;
    }
    if (byte == 'R' && state == State::Column && numbers[0] > 0 && numbers[1] > 0) {
        takeReport();
        return true;
    }
    giveUpCandidate();
    return false;
}

// The report's bytes are kept in their place among the keys, so that an earlier report becomes
// keys again once a later one is found. Where they no longer fit nothing more is kept: the keys
// after them could not go back in their order.
void CursorReplyReader::takeReport() noexcept {
    reported = numbers;
    found = true;
    reportStart = keptLength;
    reportLength = 0;
    if (kept.size() - keptLength < candidateLength) {
        full = true;
    } else {
        keep({candidate.data(), candidateLength});
        reportLength = candidateLength;
    }
    candidateLength = 0;
    state = State::Idle;
}

void CursorReplyReader::startCandidate(char byte) noexcept {
    candidate[0] = byte;
    candidateLength = 1;
    numbers = {0, 0};
    state = State::Bracket;
}

void CursorReplyReader::giveUpCandidate() noexcept {
    keep({candidate.data(), candidateLength});
    candidateLength = 0;
    state = State::Idle;
}

void CursorReplyReader::keep(std::string_view bytes) noexcept {
    if (full) {
        return;
    }
    const std::size_t room = kept.size() - keptLength;
    const std::size_t length = std::min(bytes.size(), room);
    std::copy_n(bytes.data(), length, kept.data() + keptLength);
    keptLength += length;
}

} // namespace tarnwick::platform
