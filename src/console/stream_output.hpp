// The redirected byte stream with its stream column, and the buffer that collects the bytes of
// one console operation before they are written out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnwick::console {

/// Where an output buffer hands its bytes: standard output, a cell console's text, a test's
/// capture. Told of each piece as it goes, as the screen tells its ScreenChanges listener.
class OutputSink {
public:
    virtual void bytesWritten(std::string_view bytes) noexcept = 0;

protected:
    ~OutputSink() = default;
};

/// The bytes of console output, handed to the sink in one piece when flushed (or in pieces of
/// the buffer's size for a very long text). Holds no heap memory.
class OutputBuffer {
public:
    /// Where flush hands the bytes; without a sink they are dropped.
    void setSink(OutputSink* newSink) noexcept { sink = newSink; }
    void append(std::string_view bytes) noexcept;
    void append(char byte) noexcept;
    /// Hands what was collected to the sink and empties the buffer.
    void flush() noexcept;

private:
    std::size_t size = 0;
    OutputSink* sink = nullptr;
    // Only the first size bytes are ever read: the rest is not filled.
    std::array<char, 4096> bytes;
};

/// How stream bytes are shown.
enum class StreamStyle : std::uint8_t {
    Plain,      ///< every byte as it is: a file, a pipe, a socket
    Glyphs,     ///< a terminal without escape sequences: bytes it would act on shown as glyphs
    CellGlyphs, ///< a cell console's text: every byte as it is, shown by its glyph when written
};

/// Standard output as a plain byte stream: CR LF line ends, the stream column, no colours.
class StreamOutput {
public:
    /// Starts at stream column 1. With Glyphs, utf8 tells how a glyph is sent (as for cells).
    void start(StreamStyle style, bool utf8) noexcept;
    /// The position in the current line, from 1.
    std::int64_t column() const { return streamColumn; }
    /// The bytes of a text: CR and LF as CR LF, every other byte by itself.
    void putText(std::string_view text, OutputBuffer& output) noexcept;
    /// A line end: CR LF.
    void endLine(OutputBuffer& output) noexcept;

private:
    void putGlyphByte(std::uint8_t byte, OutputBuffer& output) noexcept;

    StreamStyle streamStyle = StreamStyle::Plain;
    bool utf8Glyphs = false;
    std::int64_t streamColumn = 1;
};

} // namespace tarnwick::console
