// Switches the whole process to a locale that writes numbers with a decimal
// comma, for one scope. The locale is compiled into the build folder (see
// CMakeLists.txt); a test entry that uses it passes
// LOCPATH=${KELO_COMMA_LOCALE_ROOT} in its environment.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstring>

namespace kelo::test {

class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) return;
        // The locale is really in force for the C library.
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        inForce = std::strcmp(text, "0,5") == 0;
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, "C"); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // False without the compiled locale (no localedef or no locale sources):
    // the test is then skipped.
    bool active() const { return inForce; }

private:
    bool inForce = false;
};

}  // namespace kelo::test
