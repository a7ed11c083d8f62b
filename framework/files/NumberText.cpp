#include "files/NumberText.h"

#include <locale.h>
#include <charconv>
#include <climits>
#include <cstdlib>

namespace kelo::files {

namespace {

// The "C" locale as an object, for the *_l conversions. glibc hands out its
// static built-in object for it, so this neither allocates nor fails.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

template <typename... Format>
std::string format(double value, Format... how) {
    // Large enough for every double in fixed form with twelve decimals.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, how...);
    return std::string(text, result.ptr);
}

template <typename Integer>
std::string formatInteger(Integer value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

std::string formatDecimal(long long value) { return formatInteger(value); }

std::string formatDecimal(unsigned long long value) { return formatInteger(value); }

std::string formatSignificant12(double value) { return format(value, std::chars_format::general, 12); }

std::string formatFixed12(double value) { return format(value, std::chars_format::fixed, 12); }

long long readLongLong(const char* text, int base, bool* found) {
    char* end = nullptr;
    const long long value = strtoll_l(text, &end, base, cLocale());
    if (found != nullptr) *found = end != text;
    return value;
}

unsigned long long readUnsignedLongLong(const char* text, bool* found) {
    char* end = nullptr;
    const unsigned long long value = strtoull_l(text, &end, 10, cLocale());
    if (found != nullptr) *found = end != text;
    return value;
}

int readInt32(const char* text) {
    const long long value = readLongLong(text, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double readDouble(const char* text) { return strtod_l(text, nullptr, cLocale()); }

}  // namespace kelo::files
