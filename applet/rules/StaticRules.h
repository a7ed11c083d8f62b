// The static rule of every SDK parameter: the range and enumeration table
// its description publishes, and an integer's step (a double's step is
// published only; a text must hold no line break and keep within
// KELO_TEXT_MAX_LENGTH bytes), checked in the one place every write passes
// before a setter sees the value: the typed write, the start-up defaults and
// both phases of a configuration load. Setters check only what depends on
// other values: a maximum the setter computes (a row's maximumBySetter; a
// double keeps its largest value in any state), and the maximum and step of
// a row whose setter orders its own checks (checksBySetter, checkStep).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "catalogue/EnumTables.h"
#include "catalogue/SdkCatalogue.h"
#include "profile/DeliverableProfile.h"

namespace kelo::applet::rules {

struct StaticRule {
    enum class Kind : uint8_t {
        none,         // no static rule (read-only rows, lookup-table fields)
        integer,      // min <= value <= max, (value - min) a multiple of step
        real,         // a number within realMin .. realMax
        enumeration,  // one of the table's values
        text,         // no line break, no NUL, at most KELO_TEXT_MAX_LENGTH bytes
    };
    Kind kind = Kind::none;
    int64_t min = 0;
    int64_t max = 0;
    int64_t step = 0;
    double realMin = 0;
    double realMax = 0;
    std::span<const catalogue::EnumTableEntry> table = {};
    // The setter checks the maximum and then the step itself (checkStep);
    // the central check before the setter takes the minimum only.
    bool checksBySetter = false;
};

// The published rule of a parameter on a port of the deliverable.
StaticRule staticRule(const DeliverableProfile& profile, int port, catalogue::SdkParam param);

// Raise -6000 for a value outside the range or the table (a NaN included)
// and for a text with a line break or NUL or longer than
// KELO_TEXT_MAX_LENGTH bytes, -7080 for one off the step. The range goes
// before the step.
void check(const StaticRule& rule, int64_t value);
void check(const StaticRule& rule, double value);
void check(const StaticRule& rule, std::string_view text);

// The central check before a setter runs: a value laid out as a typed write
// passes it, read in the row's write type, against the whole rule but a
// maximum and step the setter checks itself (checksBySetter).
void checkWrite(const StaticRule& rule, catalogue::WriteType write, const void* value);

// The step of an integer parameter on a port of the deliverable, for its
// setter to check where its order of checks puts it: -7080 off the step.
void checkStep(const DeliverableProfile& profile, int port, catalogue::SdkParam param, int64_t value);

}  // namespace kelo::applet::rules
