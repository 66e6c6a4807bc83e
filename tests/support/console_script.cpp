// Parsing and applying the console driver's script.
#include "support/console_script.hpp"

#include <charconv>
#include <cstddef>

#include "support/expected_output.hpp"

namespace tarnwick::testing {

namespace {

// Turns a flat list of words into typed steps, performs them on a console, and builds the scripts
// of known screens. One table gives the numbers and text that follow each step word; parseScript
// reads its arguments by that table, and applyStep relies on the counts it guarantees. The
// builders keep each step as its own list, and scriptWords flattens them into the form parseScript
// takes. A new kind of step needs its enumerator, a table row and a case in applyStep.
struct StepWord {
    const char* word;
    StepKind kind;
    std::size_t numberCount;
    bool hasText;
};

constexpr StepWord stepWords[] = {
    {"color", StepKind::Color, 2, false},
    {"border", StepKind::ColorWithBorder, 3, false},
    {"text", StepKind::Text, 0, true},
    {"line", StepKind::Line, 0, true},
    {"clear", StepKind::Clear, 0, false},
    {"report", StepKind::Report, 0, true},
    {"lines", StepKind::NumberedLines, 1, true},
    {"pause", StepKind::Pause, 1, false},
    {"key", StepKind::Key, 0, false},
    {"interactive", StepKind::Interactive, 0, false},
};

// The whole word must be a decimal int. "-1" is accepted; "12x", "+1", an empty word and a value
// too large for int give nothing.
std::optional<int> numberOf(const std::string& word) {
    int value = 0;
    const char* end = word.data() + word.size();
    const auto [next, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc() || next != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// The first error discards the steps already read. An empty list is a valid script with no steps.
std::optional<std::vector<ScriptStep>> parseScript(const std::vector<std::string>& words) {
    std::vector<ScriptStep> steps;
    std::size_t at = 0;
    while (at < words.size()) {
        const StepWord* found = nullptr;
        for (const StepWord& candidate : stepWords) {
            if (words[at] == candidate.word) {
                found = &candidate;
            }
        }
        if (found == nullptr) {
            return std::nullopt;
        }
        ++at;
        ScriptStep step{found->kind, {}, {}};
        for (std::size_t i = 0; i < found->numberCount; ++i) {
            // The bound is tested first, so a missing number fails in the same way as a malformed
            // one.
            const std::optional<int> number =
                at < words.size() ? numberOf(words[at]) : std::nullopt;
            if (!number) {
                return std::nullopt;
            }
            step.numbers.push_back(*number);
            ++at;
        }
        if (found->hasText) {
            // Only running out of words is an error: an empty word is a valid text, and so is one
            // that spells a step word, as in "text key".
            if (at == words.size()) {
                return std::nullopt;
            }
            step.text = words[at++];
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

// The indexes into numbers are not checked, so a step built by hand must carry as many as its
// table row says.
void applyStep(console::ConsoleState& console, const ScriptStep& step) {
    switch (step.kind) {
    case StepKind::Color:
        console::setColor(console, step.numbers[0], step.numbers[1]);
        return;
    case StepKind::ColorWithBorder:
        console::setColor(console, step.numbers[0], step.numbers[1], step.numbers[2]);
        return;
    case StepKind::Text:
        console::printText(console, step.text);
        return;
    case StepKind::Line:
        console::printLine(console, step.text);
        return;
    case StepKind::Clear:
        console::clearScreen(console);
        return;
    case StepKind::Report:
        console::printReport(console, step.text);
        return;
    case StepKind::NumberedLines:
        // The count is included, so 3 prints the suffixes 1, 2 and 3; zero or a negative count
        // prints nothing.
        for (int k = 1; k <= step.numbers[0]; ++k) {
            console::printLine(console, step.text + std::to_string(k));
        }
        return;
    // The driver handles these itself before it would call this function. Ignoring them here lets
    // a replay run the same script without sleeping or waiting.
    case StepKind::Pause:
    case StepKind::Key:
    case StepKind::Interactive:
        return;
    }
}

// Built on the first call and kept until the program ends, so the reference stays valid.
const Script& usageScreenScript() {
    static const Script script = {
        {"clear"},
        {"line", ""},
        {"color", "14", "0"},
        {"line", std::string(versionLine)},
        {"border", "15", "0", "0"},
        {"line", std::string(titleLine)},
        {"line", std::string(noticeLine)},
        {"line", ""},
        {"border", "10", "0", "0"},
        {"text", std::string(usageLabel)},
        {"border", "14", "0", "0"},
        {"line", std::string(usageForm)},
        {"line", ""},
        {"border", "9", "0", "0"},
        {"line", std::string(pathHelpLine)},
        {"line", std::string(menuHelpLine)},
    };
    return script;
}

// Returned by value, because the longer scripts append their own steps to it.
Script bannerScript() {
    return {
        {"color", "14", "0"},
        {"line", std::string(versionLine)},
        {"color", "15", "0"},
        {"line", std::string(titleLine)},
        {"line", std::string(noticeLine)},
    };
}
// {"color", "14", "0"} and {"line", "x"} become color, 14, 0, line, x. The step boundaries are
// lost here, and parseScript finds them again from the argument counts.
std::vector<std::string> scriptWords(const Script& script) {
    std::vector<std::string> words;
    for (const std::vector<std::string>& step : script) {
        words.insert(words.end(), step.begin(), step.end());
    }
    return words;
}

// Each name stays one word of the script, so blanks inside it do not split it.
Script jumpScreenScript(const std::string& fromName, const std::string& toName) {
    Script script = bannerScript();
    const Script report = {
        {"text", std::string(jumpOpening)},
        {"color", "14", "0"},
        {"text", fromName},
        {"color", "15", "0"},
        {"text", std::string(jumpJoint)},
        {"color", "14", "0"},
        {"text", toName},
        {"line", std::string(jumpEnd)},
    };
    script.insert(script.end(), report.begin(), report.end());
    return script;
}

Script failureReportScript(const std::string& report) {
    Script script = bannerScript();
    // The report steps carry their own line ends. On a replay the key step does nothing, so the
    // last line end directly follows the prompt.
    const Script ending = {
        {"report", "\r\n" + report + "\r\n"},
        {"report", "\r\n" + std::string(keyPrompt)},
        {"key"},
        {"report", "\r\n"},
    };
    script.insert(script.end(), ending.begin(), ending.end());
    return script;
}

} // namespace tarnwick::testing
