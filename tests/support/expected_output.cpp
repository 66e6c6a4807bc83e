// The program's output, put together from its parts.
#include "support/expected_output.hpp"

#include <regex>

namespace tarnwick::testing {

// Composes the expected output from the named texts of the header, from single lines up to whole
// screens. The functions ending in Bytes add the CR LF ends through crlf, while jumpLine and
// failureLine return bare text, so a line end must be added just once.
std::string crlf(std::string_view line) {
    return std::string(line) + "\r\n";
}

std::string jumpLine(std::string_view fromName, std::string_view toName) {
    return std::string(jumpOpening) + std::string(fromName) + std::string(jumpJoint) +
           std::string(toName) + std::string(jumpEnd);
}

std::string failureLine(std::string_view message, std::string_view location) {
    return std::string(message) + std::string(failureJoint) + std::string(location);
}

std::string bannerBytes() {
    return crlf(versionLine) + crlf(titleLine) + crlf(noticeLine);
}

std::string usageScreenBytes() {
    return crlf("") + bannerBytes() + crlf("") +
           crlf(std::string(usageLabel) + std::string(usageForm)) + crlf("") + crlf(pathHelpLine) +
           crlf(menuHelpLine);
}

std::string jumpReportBytes(std::string_view fromName, std::string_view toName) {
    return bannerBytes() + crlf(jumpLine(fromName, toName));
}

std::string unknownWordBytes(std::string_view printed) {
    // The caller's text brings its own line ends, so no crlf here.
    return bannerBytes() + std::string(unknownWordOpening) + std::string(printed);
}

std::string failureReportBytes(std::string_view message, std::string_view location) {
    return bannerBytes() + crlf("") + crlf(failureLine(message, location));
}

bool isBusyFileReport(const std::string& output) {
    return output == failureReportBytes("Permission denied", "1000:0110") ||
           output == failureReportBytes("Permission denied", "1000:0210");
}

std::string withoutLocation(const std::string& output) {
    // failureJoint holds no regex metacharacters, so it matches literally. Only four capital hex
    // digits on each side of the colon count as a location.
    static const std::regex location(std::string(failureJoint) + "[0-9A-F]{4}:[0-9A-F]{4}");
    return std::regex_replace(output, location, std::string(failureJoint) + "????:????");
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

} // namespace tarnwick::testing
