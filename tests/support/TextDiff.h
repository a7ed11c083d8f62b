// Compares two lists, or two texts line by line, and, when they differ,
// reports where they part instead of both whole: the first differing entry,
// the entries around it on both sides, and, where the actual list has entries
// more or fewer at that place after which both agree again, how many:
//   EXPECT_TRUE(sameList(expectedNames, actualNames));
//   EXPECT_TRUE(sameLines(expected, readBytes(path)));
// An entry is shown as GoogleTest prints it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::test {

namespace detail {

// How many entries must agree after a run inserted or left out for the
// lists to count as joined again (fewer where both end sooner).
inline constexpr size_t kRejoined = 8;

// Whether `a` from `i` and `b` from `j` agree for kRejoined entries or to
// both ends.
template <class T>
bool agreeFrom(std::span<const T> a, size_t i, std::span<const T> b, size_t j) {
    const size_t n = std::min(kRejoined, std::max(a.size() - i, b.size() - j));
    return a.size() - i >= n && b.size() - j >= n &&
           std::equal(a.begin() + ptrdiff_t(i), a.begin() + ptrdiff_t(i + n), b.begin() + ptrdiff_t(j));
}

// The entries `from` to `to` (exclusive), the differing one marked.
template <class T>
void showRun(std::ostream& out, std::span<const T> list, size_t from, size_t to, size_t marked, size_t firstNumber) {
    for (size_t k = from; k < std::min(to, list.size()); ++k)
        out << "\n    " << (k == marked ? "> " : "  ") << k + firstNumber << ": " << ::testing::PrintToString(list[k]);
    if (to > list.size() && marked >= list.size()) out << "\n    > (end, " << list.size() << " entries)";
}

}  // namespace detail

// `entry` names an entry in the report ("line"), `firstNumber` the number of
// the first one (1 for lines).
template <class T>
::testing::AssertionResult sameList(std::span<const T> expected, std::span<const T> actual,
                                    std::string_view entry = "entry", size_t firstNumber = 0) {
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    if (at == expected.size() && at == actual.size()) return ::testing::AssertionSuccess();

    // The shortest run inserted or left out at `at` after which both agree
    // again.
    constexpr size_t kLongestRun = 32;
    size_t more = 0, fewer = 0;
    for (size_t n = 1; n <= kLongestRun && more == 0 && fewer == 0; ++n) {
        if (at + n <= actual.size() && detail::agreeFrom(expected, at, actual, at + n)) more = n;
        if (at + n <= expected.size() && detail::agreeFrom(expected, at + n, actual, at)) fewer = n;
    }
    std::ostringstream out;
    out << "the lists part at " << entry << " " << at + firstNumber << " (" << expected.size() << " expected, "
        << actual.size() << " actual)";
    if (more != 0) out << "; the actual list has " << more << " more there, after which both agree again";
    if (fewer != 0) out << "; the actual list lacks " << fewer << " there, after which both agree again";
    constexpr size_t kBefore = 3, kAfter = 4;
    const size_t from = at >= kBefore ? at - kBefore : 0;
    out << "\n  expected:";
    detail::showRun(out, expected, from, at + kAfter + fewer, at, firstNumber);
    out << "\n  actual:";
    detail::showRun(out, actual, from, at + kAfter + more, at, firstNumber);
    return ::testing::AssertionFailure() << out.str();
}

template <class T>
::testing::AssertionResult sameList(const std::vector<T>& expected, const std::vector<T>& actual,
                                    std::string_view entry = "entry", size_t firstNumber = 0) {
    return sameList(std::span<const T>(expected), std::span<const T>(actual), entry, firstNumber);
}

namespace detail {
// The lines of a text without their line ends; a last line without one is
// marked, so that a text that lacks its last line end differs.
inline std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    for (size_t from = 0; from < text.size();) {
        const size_t end = text.find('\n', from);
        if (end == std::string_view::npos) {
            lines.emplace_back(std::string(text.substr(from)) + " [no line end]");
            break;
        }
        lines.emplace_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}
}  // namespace detail

inline ::testing::AssertionResult sameLines(std::string_view expected, std::string_view actual) {
    if (expected == actual) return ::testing::AssertionSuccess();
    ::testing::AssertionResult result = sameList(detail::linesOf(expected), detail::linesOf(actual), "line", 1);
    if (result) result = ::testing::AssertionFailure() << "the texts differ, their lines do not";
    return result << "\n(" << expected.size() << " bytes expected, " << actual.size() << " bytes actual)";
}

}  // namespace kelo::test
