// Compares two texts line by line and, when they differ, reports the first
// differing line with its number instead of both texts whole:
//   EXPECT_TRUE(sameLines(expected, readBytes(path)));
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace kelo::test {

namespace detail {
// The line starting at `from` without its line end, and where the next starts.
inline std::string_view lineAt(std::string_view text, size_t from, size_t& next) {
    if (from >= text.size()) {
        next = text.size();
        return {};
    }
    const size_t end = std::min(text.find('\n', from), text.size());
    next = end + 1;
    return text.substr(from, end - from);
}
}  // namespace detail

inline ::testing::AssertionResult sameLines(std::string_view expected, std::string_view actual) {
    if (expected == actual) return ::testing::AssertionSuccess();
    size_t e = 0, a = 0;
    for (int line = 1;; ++line) {
        size_t nextE = 0, nextA = 0;
        const std::string_view lineE = detail::lineAt(expected, e, nextE);
        const std::string_view lineA = detail::lineAt(actual, a, nextA);
        const bool endE = e >= expected.size(), endA = a >= actual.size();
        if (lineE != lineA || endE != endA || (nextE > expected.size()) != (nextA > actual.size())) {
            auto shown = [](std::string_view l, bool end) {
                return end ? std::string("(end of text)") : "\"" + std::string(l) + "\"";
            };
            return ::testing::AssertionFailure()
                   << "texts differ first at line " << line << "\n  expected: " << shown(lineE, endE)
                   << "\n  actual:   " << shown(lineA, endA) << "\n(" << expected.size() << " bytes expected, "
                   << actual.size() << " bytes actual)";
        }
        e = nextE;
        a = nextA;
    }
}

}  // namespace kelo::test
