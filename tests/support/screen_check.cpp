// Comparing libvterm's screen with the console's model, and the raw control-byte check.
#include "support/screen_check.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "common/error.hpp"
#include "support/console_script.hpp"
#include "support/cp437_reference.hpp"
#include "support/test_console.hpp"

namespace tarnwick::testing {

namespace {

// Compares the terminal's screen with a model of the console that has run the same script, and
// separately searches raw output for control bytes. lastLineOf and runModel read the session as it
// stands, its last line and its cursor, so they belong before the program changes either.
// screenMatchesModel then turns each model cell into the terminal cell it should appear as and
// reports the differences.
constexpr std::array<int, 8> ansiColour{0, 4, 2, 6, 1, 5, 3, 7};

bool isBlank(char32_t codePoint) {
    // A cell never written holds 0 and a written blank holds a space; they look the same on the
    // screen.
    return codePoint == 0 || codePoint == U' ';
}

char32_t expectedCodePoint(std::uint8_t byte, bool utf8) {
    if (utf8) {
        return referenceGlyph(byte);
    }
    // Outside UTF-8 the control ranges are expected as a question mark and other bytes as the code
    // point of the same number: 0x41 gives U+0041, 0xC4 gives U+00C4, 0x85 gives '?'.
    return (byte < 0x20 || (byte >= 0x7F && byte <= 0x9F)) ? U'?' : static_cast<char32_t>(byte);
}

std::string describe(const TerminalCell& cell) {
    std::ostringstream text;
    text << "U+" << std::hex << static_cast<unsigned>(cell.codePoint) << std::dec << " fg "
         << (cell.foreground.isDefault ? std::string("default")
                                       : std::to_string(cell.foreground.index))
         << " bg "
         << (cell.background.isDefault ? std::string("default")
                                       : std::to_string(cell.background.index))
         << (cell.bold ? " bold" : "") << (cell.blink ? " blink" : "");
    return text.str();
}

bool sameCell(const TerminalCell& shown, const TerminalCell& expected) {
    if (isBlank(shown.codePoint) != isBlank(expected.codePoint)) {
        return false;
    }
    // Bold and blink are compared only where there is a glyph to show them; the colours below are
    // compared for blanks too.
    if (!isBlank(expected.codePoint) &&
        (shown.codePoint != expected.codePoint || shown.bold != expected.bold ||
         shown.blink != expected.blink)) {
        return false;
    }
    return shown.foreground == expected.foreground && shown.background == expected.background;
}

TerminalCell expectedCell(const console::Cell& cell, bool utf8) {
    const std::uint8_t foreground = cell.colours.foreground;
    TerminalCell expected;
    expected.codePoint = expectedCodePoint(cell.byte, utf8);
    // The table swaps the bits worth 1 and 4, and the bit worth 8 selects the bright half.
    // Foreground 28 is 16 + 8 + 4: the low bits 4 map to 1, plus 8 gives index 9, with bold and
    // blink set below.
    expected.foreground = {false, ansiColour[foreground & 7U] + ((foreground & 8U) != 0 ? 8 : 0)};
    expected.background = {false, ansiColour[cell.colours.background & 7U]};
    expected.bold = (foreground & 8U) != 0;
    expected.blink = (foreground & 16U) != 0;
    return expected;
}

} // namespace

std::vector<TerminalCell> lastLineOf(const PtySession& session) {
    std::vector<TerminalCell> cells;
    for (int column = 1; column <= session.columns(); ++column) {
        cells.push_back(session.cell(session.lines(), column));
    }
    return cells;
}

void runModel(ScreenModel& model, const PtySession& session,
              const std::vector<std::string>& script) {
    runModelFrom(model, session.lines(), session.columns(),
                 {session.cursor().line, session.cursor().column}, script);
}

void runModelFrom(ScreenModel& model, int lines, int columns, console::CursorPosition cursor,
                  const std::vector<std::string>& script) {
    startTestConsole(model.state,
                     {.outputIsTerminal = true,
                      .inputIsTerminal = true,
                      .size = {columns, lines},
                      .utf8 = model.utf8},
                     cursor, model.output);
    const auto steps = parseScript(script);
    // On failure this returns from this function only, so the caller carries on with a model that
    // has run no step.
    ASSERT_TRUE(steps.has_value());
    try {
        for (const ScriptStep& step : *steps) {
            applyStep(model.state, step);
        }
    } catch (const ProgramError&) {
        // The driver stops at a raised error too.
    }
}

::testing::AssertionResult screenMatchesModel(const PtySession& session, const ScreenModel& model,
                                              const std::vector<TerminalCell>& lastLine,
                                              bool skipBottomRight) {
    const console::Screen& screen = model.state.screen();
    std::ostringstream differences;
    int count = 0;
    for (int line = 1; line <= screen.height(); ++line) {
        for (int column = 1; column <= screen.width(); ++column) {
            const console::Cell& cell = screen.cell(line, column);
            // A cell marked asFound keeps this default, empty in the default colours, unless it is
            // on the last line, where the cells saved by the caller are expected instead.
            TerminalCell expected;
            if (!cell.asFound) {
                expected = expectedCell(cell, model.utf8);
            } else if (line == screen.height()) {
                // Columns count from 1 and the vector from 0, and it must hold a cell for each
                // column of the model's screen.
                expected = lastLine[static_cast<std::size_t>(column - 1)];
            }
            if (skipBottomRight && line == screen.height() && column == screen.width()) {
                continue;
            }
            const TerminalCell shown = session.cell(line, column);
            // Each difference is counted, but only the first 12 are described, to keep the message
            // readable.
            if (!sameCell(shown, expected) && ++count <= 12) {
                differences << "\n  line " << line << " column " << column << ": shown "
                            << describe(shown) << ", model " << describe(expected);
            }
        }
    }
    const TerminalCursor modelCursor{screen.cursor().line,
                                     std::min(screen.cursor().column, screen.width())};
    if (session.cursor() != modelCursor) {
        differences << "\n  cursor shown at " << session.cursor().line << ","
                    << session.cursor().column << ", model at " << modelCursor.line << ","
                    << modelCursor.column;
        ++count;
    }
    if (count == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << count << " difference(s):" << differences.str();
}

std::string strayControlBytes(std::string_view output, bool bellAllowed) {
    std::string stray;
    const auto isFinal = [](char byte) { return byte >= 0x40 && byte <= 0x7E; };
    const auto isParameter = [](char byte) { return byte >= 0x20 && byte <= 0x3F; };
    for (std::size_t at = 0; at < output.size(); ++at) {
        // Taken as unsigned, since a byte from 0x80 up could otherwise be negative and pass for a
        // control byte below 0x20.
        const auto byte = static_cast<unsigned char>(output[at]);
        if (byte == 0x1B && at + 1 < output.size()) {
            const char next = output[at + 1];
            if (next == '7' || next == '8') {
                ++at;
                continue;
            }
            if (next == '[') {
                // Skips a whole control sequence. For ESC [25;1H, end passes over "25;1" and stops
                // at H, the final byte; at moves there and the loop steps beyond it.
                std::size_t end = at + 2;
                while (end < output.size() && isParameter(output[end])) {
                    ++end;
                }
                if (end < output.size() && isFinal(output[end])) {
                    at = end;
                    continue;
                }
            }
        }
        // An ESC that begins neither ESC 7, ESC 8 nor a complete control sequence falls through to
        // here and is reported as \x1B; the bytes after it are then judged one by one.
        const bool allowed = byte == '\r' || byte == '\n' || (bellAllowed && byte == 0x07);
        if ((byte < 0x20 || byte == 0x7F) && !allowed) {
            std::array<char, 8> hex{};
            std::snprintf(hex.data(), hex.size(), "\\x%02X", byte);
            stray += hex.data();
        }
    }
    return stray;
}

} // namespace tarnwick::testing
