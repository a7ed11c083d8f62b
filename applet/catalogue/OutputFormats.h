// The output formats a selector input of the design may deliver: the text
// the design names the format by, its SDK format code and its bits per
// component.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelo::applet::catalogue {

struct OutputFormat {
    std::string_view text;
    int32_t code;
    int32_t bitDepth;
};

inline constexpr OutputFormat kOutputFormats[] = {
    {"FG_GRAY", 3, 8},      {"FG_GRAY10", 21, 10},  {"FG_GRAY12", 22, 12},  {"FG_GRAY14", 23, 14},
    {"FG_GRAY16", 1, 16},   {"FG_COL24", 2, 8},     {"FG_COL30", 5, 10},    {"FG_COL36", 7, 12},
    {"FG_COL42", 9, 14},    {"FG_COL48", 6, 16},    {"FG_RGBX32", 408, 8},  {"FG_RGBX40", 410, 10},
    {"FG_RGBX48", 412, 12}, {"FG_RGBX56", 414, 14}, {"FG_RGBX64", 416, 16},
};

// The format of that design text or code, or null.
constexpr const OutputFormat* findOutputFormat(std::string_view text) {
    for (const OutputFormat& format : kOutputFormats)
        if (format.text == text) return &format;
    return nullptr;
}
constexpr const OutputFormat* findOutputFormat(int32_t code) {
    for (const OutputFormat& format : kOutputFormats)
        if (format.code == code) return &format;
    return nullptr;
}

}  // namespace kelo::applet::catalogue
