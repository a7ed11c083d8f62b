// Names and counts of the texts a design publishes per image process
// ("Device1_Process<port>_..."), read by the families' start-up hooks.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "cache/ParameterCache.h"

namespace kelo::applet::design {

inline std::string processPrefix(int port) { return "Device1_Process" + std::to_string(port) + "_"; }
inline std::string indexDigit(int k) { return std::string(1, char('0' + k)); }

// A count is its text's first character less '0'; it never exceeds the
// table it indexes.
inline int32_t countOf(const char* text) {
    return std::min(int32_t(static_cast<signed char>(text[0]) - '0'), cache::kStartupTableCapacity);
}

// Buffers the start-up reads use for a text and a count.
inline constexpr size_t kTextSize = 128;
inline constexpr size_t kCountSize = 16;

// The count the design text `name` states on the port, or 0 when the text
// cannot be read (`reader` reads design texts: the families' services).
template <class Reader>
int32_t readCount(Reader& reader, const std::string& name, int port) {
    std::array<char, kCountSize> count{};
    return reader.readDesignText(name, port, count.data(), count.size()) ? countOf(count.data()) : 0;
}

}  // namespace kelo::applet::design
