/*
 * Reads back the record a run left and masks the failure location, so that results of two builds
 * can be compared by plain equality.
 */
#include "wine_run.hpp"

#include <regex>

#include "support/temp_dir.hpp"

namespace tarnwick::testing {

namespace fs = std::filesystem;

std::optional<std::string> doorsFile(const fs::path& root) {
    const fs::path path = root / "NODE1" / "NWORK" / "DOORS.TMP";
    // A missing file stays distinct from an empty one.
    if (!fs::exists(path)) {
        return std::nullopt;
    }
    return readFileBytes(path);
}

std::string withoutLocation(const std::string& output) {
    static const std::regex pair("at address [0-9A-F]{4}:[0-9A-F]{4}");
    return std::regex_replace(output, pair, "at address ????:????");
}

} // namespace tarnwick::testing
