// What every setter shares: the one value check (range, step, enumeration
// table), the store-and-restore of its cached value and the handling of
// `throwOnError`.
#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "catalogue/EnumTables.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet::setter {

using errors::kErrNotOnStep;
using errors::kErrValueRefused;

// What a value must satisfy: min <= value <= max, (value - min) a multiple of
// `step` when step is not 0 (integers only), and, with a table, one of the
// table's values.
template <class T>
struct ValueRule {
    T min;
    T max;
    T step = T{};
    std::span<const catalogue::EnumTableEntry> table = {};
};

template <class T>
constexpr ValueRule<T> inRange(T min, T max, T step = T{}) {
    return {min, max, step};
}

inline constexpr ValueRule<int32_t> oneOf(std::span<const catalogue::EnumTableEntry> table) {
    return {INT32_MIN, INT32_MAX, 0, table};
}

// Refuses a value the rule does not allow: -6000 outside the range (a NaN
// included) or the table, -7080 off the step. The range goes first, so a
// value both too large and off the step is out of range.
template <class T>
void validate(T value, const ValueRule<T>& rule) {
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(value)) throw kErrValueRefused;
    }
    if (value < rule.min || value > rule.max) throw kErrValueRefused;
    if constexpr (std::is_integral_v<T>) {
        if (rule.step != 0 && (value - rule.min) % rule.step != 0) throw kErrNotOnStep;
    }
    if (!rule.table.empty()) {
        if constexpr (std::same_as<T, int32_t>) {
            if (catalogue::findEnumValue(rule.table, value) == nullptr) throw kErrValueRefused;
        }
    }
}

// Stores `value` in `cached` and runs the steps that follow from it; when
// one of them fails (an int code or any other exception), the old value goes
// back and the failure passes on. Only the caller's own value is restored:
// whatever the steps wrote before the failure stays.
template <class T, class Steps>
void storeThenApply(T& cached, T value, Steps&& steps) {
    const T old = cached;
    cached = value;
    try {
        steps();
    } catch (...) {
        cached = old;
        throw;
    }
}

// Runs a setter body. The body raises an int code on failure, after putting
// back what it must; the code passes on only with `throwOnError`.
template <class Body>
void runSetter(bool throwOnError, Body&& body) {
    try {
        body();
    } catch (int) {
        if (throwOnError) throw;
    }
}

// Copies `text` with its terminating zero into a getter's buffer of
// `capacity` bytes, cut to fit; a missing buffer is -2070.
inline void copyText(std::string_view text, char* out, size_t capacity) {
    if (out == nullptr || capacity == 0) throw errors::kErrInvalidParameter;
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

}  // namespace kelo::applet::setter
