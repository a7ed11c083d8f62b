// Reader of the design image text format (sim/designs/FORMAT.md): one
// directive per line, every malformed form refused as a whole.
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kelo_sim/design.h"

namespace kelo::sim {
namespace {

// Largest element count a uint32[] parameter may declare; param() refuses counts above it or below
// 1.
constexpr uint32_t kMaxElements = 16777216;

// A token of one line. A plain token is a view into the image; a quoted one
// views its unescaped copy in `text` (or the image, when nothing was
// escaped).
struct Token {
    std::string_view value;
    bool quoted = false;
    // Holds an unescaped copy only when the quoted token contained an escape; it is reused from
    // line to line, so it is cleared for each quoted token.
    std::string text;
};

// A refusal: carries the reason up to parseDesign.
struct Malformed {
    // Thrown by every check; caught only in run, to add the line number, and in parseDesign.
    std::string why;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Characters that end a plain token (a blank) or make it malformed (a quote),
// so that the scan of a token tests one table entry per character.
constexpr std::array<bool, 256> kPlainStops = [] {
    std::array<bool, 256> stops{};
    stops[size_t(' ')] = stops[size_t('\t')] = stops[size_t('"')] = true;
    return stops;
}();

// Splits `line` into `tokens`, reusing their storage from line to line.
void tokenize(std::string_view line, std::vector<Token>& tokens, size_t& count) {
    // Slots beyond `count` are left over from an earlier line; the vector only grows, so only the
    // first `count` tokens belong to this line.
    count = 0;
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i == n) return;
        if (count == tokens.size()) tokens.emplace_back();
        Token& token = tokens[count];
        token.quoted = line[i] == '"';
        // A quoted token runs to the next unescaped quote; the only escapes are \" and \\.
        if (token.quoted) {
            ++i;
            const size_t start = i;
            bool escaped = false;
            token.text.clear();
            for (;;) {
                if (i == n) throw Malformed{"unterminated text"};
                const char c = line[i++];
                if (c == '"') break;
                if (c == '\\') {
                    if (i == n || (line[i] != '"' && line[i] != '\\')) throw Malformed{"bad escape in text"};
                    // On the first escape, the characters read so far are copied into `text`;
                    // after that every character is appended. For "ab\"c" this copies ab, then
                    // appends " and c, giving ab"c, while a token without escapes is never copied.
                    if (!escaped) token.text.assign(line.substr(start, i - 1 - start));
                    escaped = true;
                    token.text += line[i++];
                } else if (escaped) {
                    token.text += c;
                }
            }
            token.value = escaped ? std::string_view(token.text) : line.substr(start, i - 1 - start);
            // A closing quote must end the line or be followed by a blank, so "a"b is refused.
            if (i < n && !isBlank(line[i])) throw Malformed{"text not followed by a blank"};
        } else {
            const size_t start = i;
            while (i < n && !kPlainStops[static_cast<unsigned char>(line[i])])
                ++i;
            // A quote inside a plain token, as in ab"c, is refused rather than starting a text.
            if (i < n && line[i] == '"') throw Malformed{"stray quote"};
            token.value = line.substr(start, i - start);
        }
        ++count;
    }
}

// Fields that must be bare words refuse a quoted token, so "ro" in quotes is not an access; `what`
// names the field in the refusal.
std::string_view plain(const Token& token, const char* what) {
    if (token.quoted) throw Malformed{std::string(what) + " must not be quoted"};
    return token.value;
}

// Decimal with an optional sign, or 0x hex; the magnitude in 64 bits.
struct Integer {
    bool negative;
    uint64_t magnitude;
};

Integer parseInteger(std::string_view s) {
    Integer r{false, 0};
    int base = 10;
    // Hex needs a lowercase 0x and at least one digit, and takes no sign: "-0x10" keeps "0x10",
    // where the decimal reading stops at x and is refused; "0x" alone also fails on its x.
    if (s.size() > 2 && s[0] == '0' && s[1] == 'x') {
        s.remove_prefix(2);
        base = 16;
    } else if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        r.negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s[0] == '+' || s[0] == '-') throw Malformed{"malformed number"};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), r.magnitude, base);
    // A magnitude beyond 64 bits makes from_chars fail, so it is reported as malformed rather than
    // out of range; trailing characters are refused too.
    if (ec != std::errc() || end != s.data() + s.size()) throw Malformed{"malformed number"};
    return r;
}

int64_t parseSigned(std::string_view s, int64_t lo, int64_t hi) {
    const Integer v = parseInteger(s);
    // The negative limit is -lo, computed as -(lo + 1) + 1 so that INT64_MIN does not overflow: lo
    // = INT32_MIN gives 2147483647 + 1 = 2147483648, so "-2147483648" passes and "-2147483649"
    // does not.
    const uint64_t limit = v.negative ? uint64_t(-(lo + 1)) + 1 : uint64_t(hi);
    if (v.magnitude > limit) throw Malformed{"number out of range"};
    // Negating in unsigned arithmetic and then converting gives the two's complement value, so a
    // magnitude of 2^63 becomes INT64_MIN.
    return v.negative ? int64_t(0 - v.magnitude) : int64_t(v.magnitude);
}

uint64_t parseUnsigned(std::string_view s, uint64_t hi) {
    const Integer v = parseInteger(s);
    // "-0" is accepted as 0; every other negative value is out of range.
    if ((v.negative && v.magnitude != 0) || v.magnitude > hi) throw Malformed{"number out of range"};
    return v.magnitude;
}

double parseDouble(std::string_view s) {
    // from_chars takes no leading '+', so one is stripped here and a second, as in "++1", is
    // refused; a leading '-' is left to from_chars.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty() || s[0] == '+') throw Malformed{"malformed number"};
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
    // Values too large for a double fail in from_chars, and inf or nan are refused, so every limit
    // stays comparable.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) throw Malformed{"malformed number"};
    return d;
}

struct TypeName {
    std::string_view name;
    ValueType type;
};
// The spellings a param line's type field may take; matching is exact, so "Int32" is unknown.
constexpr TypeName kTypes[] = {
    {"int32", ValueType::Int32},          {"uint32", ValueType::UInt32}, {"int64", ValueType::Int64},
    {"uint64", ValueType::UInt64},        {"double", ValueType::Double}, {"text", ValueType::Text},
    {"uint32[]", ValueType::UInt32Array},
};

ValueType parseType(std::string_view s) {
    for (const auto& t : kTypes)
        if (t.name == s) return t.type;
    throw Malformed{"unknown type"};
}

Access parseAccess(std::string_view s) {
    if (s == "ro") return Access::ReadOnly;
    if (s == "rw") return Access::ReadWrite;
    if (s == "wo") return Access::WriteOnly;
    throw Malformed{"unknown access"};
}

// Stores the number in the union member its type uses: signed types in i, unsigned types and array
// elements in u, double in d.
Scalar parseScalar(ValueType type, std::string_view s) {
    Scalar v{};
    switch (type) {
    case ValueType::Int32: v.i = parseSigned(s, INT32_MIN, INT32_MAX); break;
    case ValueType::Int64: v.i = parseSigned(s, INT64_MIN, INT64_MAX); break;
    case ValueType::UInt32:
    case ValueType::UInt32Array: v.u = parseUnsigned(s, UINT32_MAX); break;
    case ValueType::UInt64: v.u = parseUnsigned(s, UINT64_MAX); break;
    case ValueType::Double: v.d = parseDouble(s); break;
    case ValueType::Text: throw Malformed{"a text has no number"};
    }
    return v;
}

// Default limits of a parameter without min= or max=, the full range of its type; a text gets
// zeros, which are never compared.
std::pair<Scalar, Scalar> typeRange(ValueType type) {
    Scalar lo{}, hi{};
    switch (type) {
    case ValueType::Int32:
        lo.i = INT32_MIN;
        hi.i = INT32_MAX;
        break;
    case ValueType::Int64:
        lo.i = INT64_MIN;
        hi.i = INT64_MAX;
        break;
    case ValueType::UInt32:
    case ValueType::UInt32Array:
        lo.u = 0;
        hi.u = UINT32_MAX;
        break;
    case ValueType::UInt64:
        lo.u = 0;
        hi.u = UINT64_MAX;
        break;
    case ValueType::Double:
        lo.d = std::numeric_limits<double>::lowest();
        hi.d = std::numeric_limits<double>::max();
        break;
    case ValueType::Text: break;
    }
    return {lo, hi};
}

// Compares the union member that matches the type; the default branch covers the unsigned types,
// which use u.
bool lessThan(ValueType type, Scalar a, Scalar b) {
    switch (type) {
    case ValueType::Int32:
    case ValueType::Int64: return a.i < b.i;
    case ValueType::Double: return a.d < b.d;
    default: return a.u < b.u;
    }
}

// A path must be non-empty with no empty segment: "a/b" passes, while "/a", "a/" and "a//b" fail.
bool validGroupPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    return path.find("//") == std::string_view::npos;
}

class Parser {
public:
    Design run(std::string_view image) {
        // Room for about one parameter in every 64 bytes, so that the name set
        // and the list rarely grow on the way (a parameter line is longer).
        paramNames_.reserve(image.size() / 64);
        design_.parameters.reserve(image.size() / 64);
        size_t lineNo = 0;
        while (!image.empty()) {
            const size_t eol = image.find('\n');
            std::string_view line = image.substr(0, eol);
            image = eol == std::string_view::npos ? std::string_view() : image.substr(eol + 1);
            // Blank and comment lines count too, so the number in a refusal matches the line in
            // the image.
            ++lineNo;
            // The last line needs no newline, and a trailing \r is dropped, so CRLF images read
            // the same.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            try {
                directive(line);
            } catch (Malformed& m) {
                // Refusals from a directive leave with "line N: " in front; the checks after the
                // loop carry no line.
                m.why = "line " + std::to_string(lineNo) + ": " + m.why;
                throw;
            }
        }
        // An empty image, or one holding only comments, is refused here.
        if (!seenHap_) throw Malformed{"missing hap line"};
        if (!seenDesign_) throw Malformed{"missing design line"};
        return std::move(design_);
    }

private:
    void directive(std::string_view line) {
        const size_t first = line.find_first_not_of(" \t");
        // Skips blank lines and lines whose first non-blank character is #; a # after other tokens
        // is not a comment.
        if (first == std::string_view::npos || line[first] == '#') return;
        size_t count = 0;
        tokenize(line, tokens_, count);
        const std::span<const Token> tokens(tokens_.data(), count);
        // The line has a non-blank character, so tokenize produced at least one token or threw.
        const std::string_view word = plain(tokens[0], "a directive");
        if (!seenHap_ && word != "hap") throw Malformed{"the first directive must be hap"};
        if (word == "hap")
            hap(tokens);
        else if (word == "design")
            designLine(tokens);
        else if (word == "param")
            param(tokens);
        else if (word == "event")
            event(tokens);
        else if (word == "register")
            registerLine(tokens);
        else
            throw Malformed{"unknown directive '" + std::string(word) + "'"};
    }

    // `n` counts the fields after the directive word, so the span must hold exactly n + 1 tokens.
    static void fieldCount(std::span<const Token> tokens, size_t n) {
        if (tokens.size() < n + 1) throw Malformed{"missing field"};
        if (tokens.size() > n + 1) throw Malformed{"extra field"};
    }

    void hap(std::span<const Token> tokens) {
        if (seenHap_) throw Malformed{"repeated hap line"};
        fieldCount(tokens, 1);
        // The version goes through parseUnsigned, so "0x1" and "+1" pass as well; 1 is the only
        // accepted value.
        if (parseUnsigned(plain(tokens[1], "a version"), UINT32_MAX) != 1) throw Malformed{"unknown format version"};
        seenHap_ = true;
    }

    void designLine(std::span<const Token> tokens) {
        if (seenDesign_) throw Malformed{"repeated design line"};
        fieldCount(tokens, 1);
        design_.deliverable = plain(tokens[1], "a deliverable");
        seenDesign_ = true;
    }

    // Layout: name, type, access and initial value, then key=value options in any order.
    void param(std::span<const Token> tokens) {
        if (!seenDesign_) throw Malformed{"parameter before the design line"};
        if (tokens.size() < 5) throw Malformed{"missing field"};
        DesignParameter p{};
        p.name = plain(tokens[1], "a name");
        p.type = parseType(plain(tokens[2], "a type"));
        p.access = parseAccess(plain(tokens[3], "an access"));
        p.count = 1;
        if (p.type == ValueType::Text) {
            if (!tokens[4].quoted) throw Malformed{"a text value must be quoted"};
            p.text = tokens[4].value;
        } else {
            p.initial = parseScalar(p.type, plain(tokens[4], "a number"));
        }
        std::tie(p.minimum, p.maximum) = typeRange(p.type);

        bool seenMin = false, seenMax = false, seenCount = false, seenGroup = false;
        for (size_t k = 5; k < tokens.size(); ++k) {
            const std::string_view option = plain(tokens[k], "an option");
            const size_t eq = option.find('=');
            const std::string_view key = std::string_view(option).substr(0, eq);
            const std::string_view value =
                eq == std::string::npos ? std::string_view() : std::string_view(option).substr(eq + 1);
            // A word without '=' counts as an extra field.
            if (eq == std::string::npos) throw Malformed{"extra field"};
            auto once = [](bool& seen) {
                if (seen) throw Malformed{"extra field"};
                seen = true;
            };
            if (key == "min" || key == "max") {
                if (p.type == ValueType::Text) throw Malformed{"a text has no limits"};
                // min and max are parsed in the parameter's type, so an int32 refuses
                // min=-2147483649 as out of range.
                once(key == "min" ? seenMin : seenMax);
                (key == "min" ? p.minimum : p.maximum) = parseScalar(p.type, value);
            } else if (key == "count") {
                if (p.type != ValueType::UInt32Array) throw Malformed{"count of a scalar"};
                once(seenCount);
                // The count is read in 64 bits, so a large value is reported as out of range
                // instead of as malformed.
                const uint64_t count = parseUnsigned(value, UINT64_MAX);
                if (count < 1 || count > kMaxElements) throw Malformed{"array count out of range"};
                p.count = uint32_t(count);
            } else if (key == "group") {
                once(seenGroup);
                if (!validGroupPath(value)) throw Malformed{"malformed group path"};
                p.group.assign(value);
            } else {
                throw Malformed{"unknown option '" + std::string(key) + "'"};
            }
        }
        if (p.type == ValueType::UInt32Array && !seenCount) throw Malformed{"array without a count"};
        // Limits are checked only after all options, so their order does not matter: "param A
        // int32 rw 5 min=10" passes min <= max but fails with initial 5 below 10.
        if (p.type != ValueType::Text) {
            if (lessThan(p.type, p.maximum, p.minimum)) throw Malformed{"min above max"};
            if (lessThan(p.type, p.initial, p.minimum) || lessThan(p.type, p.maximum, p.initial))
                throw Malformed{"initial value outside its limits"};
        }
        // A parameter without group= lands in the "Design" group.
        if (p.group.empty()) p.group = "Design";
        // Duplicates are checked last, so a repeated but malformed line reports its own refusal
        // first; the set keeps a view into the image, which outlives the parse.
        if (!paramNames_.insert(plain(tokens[1], "a name")).second)
            throw Malformed{"duplicate parameter '" + p.name + "'"};
        design_.parameters.push_back(std::move(p));
    }

    // Layout: name and kind, where kind may be any int32; unlike param, an event line needs no
    // design line before it.
    void event(std::span<const Token> tokens) {
        fieldCount(tokens, 2);
        DesignEvent e{std::string(plain(tokens[1], "a name")),
                      int32_t(parseSigned(plain(tokens[2], "a kind"), INT32_MIN, INT32_MAX))};
        if (!eventNames_.insert(plain(tokens[1], "a name")).second) throw Malformed{"duplicate event '" + e.name + "'"};
        design_.events.push_back(std::move(e));
    }

    // Layout: name, id, width and direction; ids start at 1, widths run 1..64, and ro and rw are
    // the only directions.
    void registerLine(std::span<const Token> tokens) {
        fieldCount(tokens, 4);
        DesignRegister r{};
        r.name = plain(tokens[1], "a name");
        r.id = int32_t(parseSigned(plain(tokens[2], "an id"), INT32_MIN, INT32_MAX));
        if (r.id < 1) throw Malformed{"register id not positive"};
        r.bits = int32_t(parseSigned(plain(tokens[3], "a width"), INT32_MIN, INT32_MAX));
        if (r.bits < 1 || r.bits > 64) throw Malformed{"register width outside 1..64"};
        const std::string_view direction = plain(tokens[4], "a direction");
        if (direction != "ro" && direction != "rw") throw Malformed{"unknown register direction"};
        r.writable = direction == "rw";
        if (!registerNames_.insert(plain(tokens[1], "a name")).second)
            throw Malformed{"duplicate register '" + r.name + "'"};
        // Lookups by id use this id, while register numbers count positions in the list; both
        // names and ids must be unique.
        if (!registerIds_.insert(r.id).second) throw Malformed{"duplicate register id"};
        design_.registers.push_back(std::move(r));
    }

    Design design_;
    bool seenHap_ = false;
    bool seenDesign_ = false;
    // Names seen so far, as views into the image being read.
    std::unordered_set<std::string_view> paramNames_, eventNames_, registerNames_;
    std::vector<Token> tokens_;  // the current line's, their storage reused
    // Register ids seen so far, so a repeated id is refused.
    std::unordered_set<int32_t> registerIds_;
};

}  // namespace

std::optional<Design> parseDesign(std::string_view image, std::string* why) {
    try {
        return Parser().run(image);
    } catch (const Malformed& m) {
        if (why) *why = m.why;
        return std::nullopt;
    }
}

}  // namespace kelo::sim
