// Starting a test's console from a description, and capturing its bytes.
#include "support/test_console.hpp"

namespace tarnwick::testing {

void CapturedOutput::bytesWritten(std::string_view piece) noexcept {
    try {
        bytes.append(piece);
    } catch (...) {
        // A byte the capture cannot hold is lost, as one a failed write would lose.
    }
}

void startTestConsole(console::ConsoleState& console, const platform::ConsoleDescription& found,
                      std::optional<console::CursorPosition> cursor, console::OutputSink& sink) {
    const platform::CursorReport report =
        cursor ? platform::CursorReport{true, cursor->line, cursor->column}
               : platform::CursorReport{};
    console::startConsole(console, found, report, sink);
}

} // namespace tarnwick::testing
