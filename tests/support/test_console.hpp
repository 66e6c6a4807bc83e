// A console started for a test as the program starts one, without a system call: from a
// description of standard input and output, the cursor its terminal reported, and a sink.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace tarnwick::testing {

/// The console's bytes as a test captures them: every piece appended as it is handed on.
class CapturedOutput final : public console::OutputSink {
public:
    void bytesWritten(std::string_view piece) noexcept override;
    std::string bytes;
};

/// Starts console as the program's start does, with no system call: standard input and output
/// as found describes them, the terminal's cursor at cursor (none: it did not report one), the
/// console's bytes handed to sink, which outlives the console. The one way tests and the
/// fuzzers start a console.
void startTestConsole(console::ConsoleState& console, const platform::ConsoleDescription& found,
                      std::optional<console::CursorPosition> cursor, console::OutputSink& sink);

} // namespace tarnwick::testing
