// The locale's character set told from the names in the environment: which variable counts, and
// which names are UTF-8.
#include "platform/locale_name.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tarnwick::platform {
namespace {

TEST(LocaleNameTest, FirstVariableThatIsSetAndNotEmptyCounts) {
    struct VariableCase {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        const char* counted;
    };
    // The fourth row shows that the choice goes by order and not by content: LC_CTYPE is "C", so
    // the UTF-8 name in LANG is not reached. With three empty values the result is empty as well.
    const VariableCase cases[] = {
        {"C.UTF-8", "C", "C", "C.UTF-8"},
        {"", "en_US.UTF-8", "C", "en_US.UTF-8"},
        {"", "", "de_DE.utf8", "de_DE.utf8"},
        {"", "C", "C.UTF-8", "C"},
        {"", "", "", ""},
    };
    for (const VariableCase& c : cases) {
        // The leading std::string makes the + operators join text, as two plain character pointers
        // cannot be added.
        SCOPED_TRACE(std::string("LC_ALL=") + c.lcAll + " LC_CTYPE=" + c.lcCtype +
                     " LANG=" + c.lang);
        EXPECT_EQ(characterSetLocale(c.lcAll, c.lcCtype, c.lang), c.counted);
    }
}

TEST(LocaleNameTest, CodesetBetweenTheDotAndAnyModifierTellsUtf8) {
    struct NameCase {
        const char* name;
        bool utf8;
    };
    const NameCase cases[] = {
        {"C.UTF-8", true},
        {"C.utf8", true},
        {"en_US.UTF-8", true},
        {"en_US.utf-8", true},
        {"de_DE.Utf8", true},
        {"sr_RS.UTF-8@latin", true},
        {"ca_ES.utf8@valencia", true},
        {"", false},
        {"C", false},
        {"POSIX", false},
        {"en_US", false},
        {"UTF-8", false},
        {"en_US.ISO-8859-1", false},
        {"en_US.UTF-16", false},
        {"en_US.UTF_8", false},
        {"en_US.UTF-8.", false},
        {"en_US.", false},
        {"en_US.UTF-8x", false},
        {"en_US@euro.UTF-8", false},
        {"ja_JP.eucJP", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isUtf8LocaleName(c.name), c.utf8);
    }
}

} // namespace
} // namespace tarnwick::platform
