// The redirected stream: CR LF line ends and the stream column; the operation's output buffer.
#include "console/stream_output.hpp"

#include <algorithm>

#include "common/control_bytes.hpp"
#include "console/cp437.hpp"

namespace tarnwick::console {

namespace {

// The bytes of a plain stream that do more than move the column on by one.
bool movesColumnOtherwise(char byte) noexcept {
    return byte == controls::lineFeed || byte == controls::verticalTab ||
           byte == controls::formFeed || byte == controls::carriageReturn;
}

} // namespace

void OutputBuffer::append(std::string_view more) noexcept {
    while (!more.empty()) {
        if (size == bytes.size()) {
            flush();
        }
        const std::size_t taken = std::min(more.size(), bytes.size() - size);
        std::copy_n(more.data(), taken, bytes.data() + size);
        size += taken;
        more.remove_prefix(taken);
    }
}

void OutputBuffer::append(char byte) noexcept {
    append(std::string_view(&byte, 1));
}

void OutputBuffer::flush() noexcept {
    if (size != 0 && sink != nullptr) {
        sink->bytesWritten(std::string_view(bytes.data(), size));
    }
    size = 0;
}

void StreamOutput::start(StreamStyle style, bool utf8) noexcept {
    streamStyle = style;
    utf8Glyphs = utf8;
    streamColumn = 1;
}

void StreamOutput::putText(std::string_view text, OutputBuffer& output) noexcept {
    while (!text.empty()) {
        const char byte = text.front();
        if (byte == controls::lineFeed || byte == controls::carriageReturn) {
            endLine(output);
            text.remove_prefix(1);
            continue;
        }
        if (streamStyle != StreamStyle::Plain) {
            putGlyphByte(static_cast<std::uint8_t>(byte), output);
            ++streamColumn;
            text.remove_prefix(1);
            continue;
        }
        // The bytes up to the next one that moves the column otherwise go out as they are.
        const auto run = static_cast<std::size_t>(
            std::find_if(text.begin(), text.end(), movesColumnOtherwise) - text.begin());
        if (run > 0) {
            output.append(text.substr(0, run));
            streamColumn += static_cast<std::int64_t>(run);
            text.remove_prefix(run);
            continue;
        }
        output.append(byte);
        // A printer takes VT and FF as the start of a fresh line.
        streamColumn = 1;
        text.remove_prefix(1);
    }
}

void StreamOutput::endLine(OutputBuffer& output) noexcept {
    output.append(controls::lineEnd);
    streamColumn = 1;
}

// On a terminal only the bell keeps its control meaning; every other byte is a glyph.
void StreamOutput::putGlyphByte(std::uint8_t byte, OutputBuffer& output) noexcept {
    if (byte == controls::bell) {
        output.append(controls::bell);
        return;
    }
    if (streamStyle == StreamStyle::CellGlyphs) {
        output.append(static_cast<char>(byte));
        return;
    }
    output.append(glyphBytes(byte, utf8Glyphs));
}

} // namespace tarnwick::console
