// The character set of a locale told from its name.
#include "platform/locale_name.hpp"

#include "common/text.hpp"

namespace tarnwick::platform {

std::string_view characterSetLocale(std::string_view lcAll, std::string_view lcCtype,
                                    std::string_view lang) noexcept {
    if (!lcAll.empty()) {
        return lcAll;
    }
    if (!lcCtype.empty()) {
        return lcCtype;
    }
    return lang;
}

// A dot after the '@' belongs to the modifier: such a name has no codeset.
bool isUtf8LocaleName(std::string_view name) noexcept {
    const std::size_t modifier = name.find('@');
    const std::string_view beforeModifier = name.substr(0, modifier);
    const std::size_t dot = beforeModifier.find('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    const std::string_view codeset = beforeModifier.substr(dot + 1);
    return equalIgnoringAsciiCase(codeset, "UTF-8") || equalIgnoringAsciiCase(codeset, "utf8");
}

} // namespace tarnwick::platform
