// Whether the user's locale has the UTF-8 character set, told from the locale's name alone, as
// the environment gives it: no locale file is read. Text parsing only, the same on every host.
#pragma once

#include <string_view>

namespace tarnwick::platform {

/// The name that sets the character set: the first of lcAll, lcCtype and lang (the values of
/// LC_ALL, LC_CTYPE and LANG, empty for an unset one) that is not empty; empty when none is set.
std::string_view characterSetLocale(std::string_view lcAll, std::string_view lcCtype,
                                    std::string_view lang) noexcept;

/// True when the codeset of a locale name (language[_territory][.codeset][@modifier]), the text
/// after its first dot and before any '@', is "UTF-8" or "utf8" in any letter case.
bool isUtf8LocaleName(std::string_view name) noexcept;

} // namespace tarnwick::platform
