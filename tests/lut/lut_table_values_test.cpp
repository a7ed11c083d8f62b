// The processing table's values against the formula evaluated here with
// pow for every entry, in each table size; results that no integer holds;
// and runs whose elements the field cache does not take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "StartedApplet.h"
#include "kelo_sim/hostlib_control.h"

namespace kelo::test {
namespace {

using applet::catalogue::SdkParam;
using enum SdkParam;
namespace host = sim::host;

struct SizeClass {
    const char* deliverable;
    uint32_t entries;
    int32_t maximum;
};
constexpr SizeClass kSizeClasses[] = {
    {"twin_frame_mosaic", 16384, 16383},
    {"twin_scan_color", 16384, 65535},
    {"solo_frame_mono", 65536, 65535},
};

// Entry i of the processing table, as the formula gives it: pow always,
// infinite or out-of-range results above the maximum.
int32_t expectedEntry(double offset, double gain, double gamma, int32_t invert, uint32_t i, const SizeClass& s) {
    const double base = gain * (offset + double(i) / double(s.entries - 1));
    int64_t v = 0;
    if (base >= 0) {
        const double scaled = std::pow(base, 1.0 / gamma) * s.maximum + 0.5;
        v = std::isfinite(scaled) && scaled < 2147483648.0 ? int64_t(scaled) : int64_t(s.maximum) + 1;
    }
    if (invert == 1) v = s.maximum - v;
    return int32_t(std::clamp<int64_t>(v, 0, s.maximum));
}

class Tables : public StartedApplet {
public:
    explicit Tables(const SizeClass& size) : StartedApplet(size.deliverable), size(size) {}

    std::vector<SdkParam> channels() const {
        if (std::string(size.deliverable).ends_with("mono")) return {FG_LUT_VALUE};
        return {FG_LUT_VALUE_RED, FG_LUT_VALUE_GREEN, FG_LUT_VALUE_BLUE};
    }
    // The whole cached table of a channel through one typed range read.
    std::vector<int32_t> table(SdkParam channel) {
        std::vector<int32_t> values(size.entries, -1);
        FieldParameterAccess run{FG_PARAM_TYPE_INT32_T, 0, size.entries, {}};
        run.p_int32_t = values.data();
        EXPECT_EQ(getRaw(channel, &run, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS), 0);
        return values;
    }
    int setProcessing(double offset, double gain, double gamma, int32_t invert) {
        int code = setAs(FG_PROCESSING_OFFSET, offset, 0, FG_PARAM_TYPE_DOUBLE);
        if (code == 0) code = setAs(FG_PROCESSING_GAIN, gain, 0, FG_PARAM_TYPE_DOUBLE);
        if (code == 0) code = setAs(FG_PROCESSING_GAMMA, gamma, 0, FG_PARAM_TYPE_DOUBLE);
        if (code == 0) code = setAs(FG_PROCESSING_INVERT, invert, 0, FG_PARAM_TYPE_INT32_T);
        return code;
    }

    const SizeClass& size;
};

struct Processing {
    double offset, gain, gamma;
    int32_t invert;
};

// Every channel of every size class holds exactly the formula's values,
// whether gamma is 1 (no power needed) or not.
TEST(ProcessingTableValues, BitIdenticalToTheFormula) {
    const Processing settings[] = {
        {0.0, 1.0, 1.0, 0},     {0.1, 0.7, 1.0, 0},   {-0.25, 3.0, 1.0, 1},
        {0.0, 16384.0, 1.0, 0}, {0.05, 1.3, 0.45, 0}, {0.0, 1.0, 2.2, 1},
    };
    for (const SizeClass& size : kSizeClasses) {
        Tables t(size);
        for (const Processing& p : settings) {
            SCOPED_TRACE(std::string(size.deliverable) + " offset " + std::to_string(p.offset) + " gain " +
                         std::to_string(p.gain) + " gamma " + std::to_string(p.gamma));
            ASSERT_EQ(t.setProcessing(p.offset, p.gain, p.gamma, p.invert), 0);
            std::vector<int32_t> expected(size.entries);
            for (uint32_t i = 0; i < size.entries; ++i)
                expected[i] = expectedEntry(p.offset, p.gain, p.gamma, p.invert, i, size);
            for (SdkParam channel : t.channels())
                EXPECT_EQ(t.table(channel), expected) << int(channel);
        }
    }
}

// A power that is infinite, of either sign (a base of +0 or -0 with a
// negative gamma), counts as above the maximum: never converted to an
// integer.
TEST(ProcessingTableValues, InfiniteResultsAreAboveTheMaximum) {
    const SizeClass& size = kSizeClasses[1];
    Tables t(size);
    for (const double gain : {0.0, -0.0}) {
        for (const int32_t invert : {0, 1}) {
            SCOPED_TRACE(std::to_string(gain) + (std::signbit(gain) ? " (negative zero)" : "") + " invert " +
                         std::to_string(invert));
            ASSERT_EQ(t.setProcessing(0.0, gain, -1.0, invert), 0);
            const std::vector<int32_t> expected(size.entries, invert == 1 ? 0 : size.maximum);
            for (SdkParam channel : t.channels())
                EXPECT_EQ(t.table(channel), expected);
        }
    }
}

// With gamma 1, scaled values beyond a 32-bit integer (the largest gain of
// a one-port deliverable) count as above the maximum, inverted or not.
TEST(ProcessingTableValues, GammaOneBeyondA32BitIntegerIsAboveTheMaximum) {
    const SizeClass& size = kSizeClasses[2];
    Tables t(size);
    for (const int32_t invert : {0, 1}) {
        SCOPED_TRACE("invert " + std::to_string(invert));
        ASSERT_EQ(t.setProcessing(1.0, 65536.0, 1.0, invert), 0);
        std::vector<int32_t> expected(size.entries);
        for (uint32_t i = 0; i < size.entries; ++i)
            expected[i] = expectedEntry(1.0, 65536.0, 1.0, invert, i, size);
        ASSERT_EQ(expected.front(), invert == 1 ? 0 : size.maximum);
        for (SdkParam channel : t.channels())
            EXPECT_EQ(t.table(channel), expected);
    }
}

// A run of element type 4098 is handed on to the host as it is, and the
// port's stored table does not take its values.
TEST(LutRuns, ElementType4098LeavesTheStoredTable) {
    Tables t(kSizeClasses[1]);
    const std::vector<int32_t> before = t.table(FG_LUT_VALUE_GREEN);
    std::vector<int32_t> values(8, 1234);
    FieldParameterAccess run{FG_PARAM_TYPE_STRUCT_FIELDPARAMINT, 2, 8, {}};
    run.p_int32_t = values.data();
    host::clearAccessLog();
    const int answer = t.setRaw(FG_LUT_VALUE_GREEN, &run, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS);
    const auto log = host::accessLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].entry, "Fg_setParameterWithType");
    EXPECT_EQ(log[0].name, "Device1_Process0_LookupTable_G_LUTcontent");
    EXPECT_EQ(log[0].type, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS);
    EXPECT_EQ(answer, log[0].result);  // what the host makes of it is the host's matter
    EXPECT_EQ(t.table(FG_LUT_VALUE_GREEN), before);
}

}  // namespace
}  // namespace kelo::test
