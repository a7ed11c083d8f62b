// The geometry limits of every deliverable, typed here from the product's
// requirements rather than taken from its own profile table: what the
// description publishes after start-up, and what a typed write accepts and
// refuses at each limit, on every port.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ExportedApplet.h"
#include "TestErrorCodes.h"

namespace kelo::test {
namespace {

struct Limits {
    const char* deliverable;
    unsigned ports;
    bool lineScan;
    uint32_t horizontal, vertical;  // HL, VL
    uint32_t minWidth, step, minHeight;
    uint32_t capRight, capLeft;  // sensor-width cap by vantage point
};

const Limits kLimits[] = {
    {"twin_frame_mosaic", 2, false, 16384, 65535, 16, 8, 4, 16384, 16384},
    {"twin_frame_color", 2, false, 65536, 65535, 12, 4, 1, 32768, 65536},
    {"twin_frame_mono", 2, false, 65536, 65535, 8, 8, 1, 49152, 65536},
    {"twin_scan_color", 2, true, 65536, 8388607, 12, 4, 1, 32768, 65536},
    {"twin_scan_mono", 2, true, 65536, 8388607, 8, 8, 1, 32768, 65536},
    {"solo_frame_mosaic", 1, false, 49152, 65535, 16, 8, 4, 49152, 49152},
    {"solo_scan_color", 1, true, 65536, 8388607, 12, 4, 1, 49152, 65536},
    {"solo_frame_color", 1, false, 65536, 65535, 12, 4, 1, 49152, 65536},
    {"solo_scan_mono", 1, true, 65536, 8388607, 16, 16, 1, 49152, 65536},
    {"solo_frame_mono", 1, false, 65536, 65535, 16, 16, 1, 49152, 65536},
};

std::string nameOf(const ::testing::TestParamInfo<Limits>& info) { return info.param.deliverable; }
void PrintTo(const Limits& l, std::ostream* os) { *os << l.deliverable; }

class LimitsOfEachDeliverable : public ::testing::TestWithParam<Limits> {};

// A typed write and the code it must answer; an accepted value reads back,
// a refused one leaves the cached value as it was.
struct Step {
    const char* param;
    int64_t value;
    int code = 0;
};

void run(ExportedApplet& a, const std::vector<Step>& steps, unsigned port) {
    for (const Step& s : steps) {
        const bool vantage = std::string_view(s.param) == "FG_VANTAGEPOINT";
        const int64_t before = vantage ? a.read<int32_t>(s.param, port) : a.read<uint32_t>(s.param, port);
        const int code = vantage ? a.set<int32_t>(s.param, int32_t(s.value), port)
                                 : a.set<uint32_t>(s.param, uint32_t(s.value), port);
        EXPECT_EQ(code, s.code) << a.name << " port " << port << ": " << s.param << " := " << s.value;
        const int64_t after = vantage ? a.read<int32_t>(s.param, port) : a.read<uint32_t>(s.param, port);
        EXPECT_EQ(after, s.code == 0 ? s.value : before) << a.name << " port " << port << ": " << s.param;
    }
}

// Minimum, maximum and increment of an unsigned record.
void expectRecord(ExportedApplet& a, const char* param, unsigned port, uint32_t min, uint32_t max, uint32_t inc) {
    const RegisterInfo* r = a.record(param, port);
    ASSERT_NE(r, nullptr) << a.name << " " << param;
    EXPECT_EQ(r->type, RI_UINT) << a.name << " " << param;
    EXPECT_EQ(r->value.u32.min, min) << a.name << " port " << port << ": minimum of " << param;
    EXPECT_EQ(r->value.u32.max, max) << a.name << " port " << port << ": maximum of " << param;
    EXPECT_EQ(r->value.u32.inc, inc) << a.name << " port " << port << ": increment of " << param;
}

// After start-up (top-left, sensor and region 1024 x 1024 at 0, 0) the
// description publishes the limits, and the design holds the defaults.
TEST_P(LimitsOfEachDeliverable, PublishedAfterStartUp) {
    const Limits& l = GetParam();
    ExportedApplet a(l.deliverable);
    for (unsigned port = 0; port < l.ports; ++port) {
        expectRecord(a, "FG_SENSORWIDTH", port, l.minWidth, l.capLeft, 1);
        expectRecord(a, "FG_SENSORHEIGHT", port, l.minHeight, l.vertical, 1);
        expectRecord(a, "FG_WIDTH", port, l.minWidth, l.horizontal, l.step);
        expectRecord(a, "FG_HEIGHT", port, l.minHeight, l.vertical, 1);
        expectRecord(a, "FG_XOFFSET", port, 0, l.horizontal - 1024, l.step);
        expectRecord(a, "FG_YOFFSET", port, 0, l.lineScan ? l.vertical : l.vertical - 1024, 1);
        for (const char* param : {"FG_WIDTH", "FG_HEIGHT", "FG_XOFFSET", "FG_YOFFSET", "FG_SENSORWIDTH",
                                  "FG_SENSORHEIGHT", "FG_VANTAGEPOINT"}) {
            const RegisterInfo* r = a.record(param, port);
            ASSERT_NE(r, nullptr) << param;
            EXPECT_EQ(r->access, 3) << a.name << " " << param;
        }
        for (const auto& [design, value] : std::vector<std::pair<const char*, uint64_t>>{{"Buffer_0_SensorWidth", 1024},
                                                                                         {"Buffer_0_SensorHeight", 1},
                                                                                         {"Buffer_0_XLength", 1024},
                                                                                         {"Buffer_0_XOffset", 0},
                                                                                         {"Buffer_0_YLength", 1024},
                                                                                         {"Buffer_0_XMirror", 0}})
            EXPECT_EQ(sim::host::peekUnsigned(ExportedApplet::designName(design, port)), value)
                << a.name << " port " << port << ": " << design;
    }
}

// Each limit accepted at its value and refused one step beyond it.
TEST_P(LimitsOfEachDeliverable, TypedWritesAtEachLimit) {
    const Limits& l = GetParam();
    const int64_t hl = l.horizontal, vl = l.vertical, minW = l.minWidth, step = l.step, minH = l.minHeight;
    ExportedApplet a(l.deliverable);
    for (unsigned port = 0; port < l.ports; ++port) {
        run(a,
            {
                {"FG_WIDTH", minW - 1, kErrValueRefused},
                {"FG_WIDTH", minW + 1, kErrNotOnStep},
                {"FG_WIDTH", hl + step, kErrValueRefused},  // too large and off the step alike
                {"FG_WIDTH", hl},
                {"FG_WIDTH", minW},
                {"FG_XOFFSET", 1, kErrNotOnStep},
                {"FG_XOFFSET", hl - minW + step, kErrValueRefused},
                {"FG_XOFFSET", hl - minW},
                {"FG_WIDTH", minW + step, kErrValueRefused},  // beyond HL - X
                {"FG_XOFFSET", 0},
                {"FG_WIDTH", 1024},
                {"FG_HEIGHT", minH - 1, kErrValueRefused},
                {"FG_HEIGHT", vl + 1, kErrValueRefused},
                {"FG_HEIGHT", vl},
                {"FG_YOFFSET", 1, l.lineScan ? 0 : kErrValueRefused},  // line scan: no vertical bound at the top
                {"FG_YOFFSET", 0},
                {"FG_HEIGHT", 1024},
                {"FG_YOFFSET", vl - 1024},
                {"FG_YOFFSET", vl - 1024 + 1, l.lineScan ? 0 : kErrValueRefused},
                {"FG_YOFFSET", 0},
                {"FG_SENSORWIDTH", minW - 1, kErrValueRefused},
                {"FG_SENSORWIDTH", minW},
                {"FG_SENSORWIDTH", int64_t(l.capLeft) + 1, kErrValueRefused},
                {"FG_SENSORWIDTH", l.capLeft},
                {"FG_SENSORHEIGHT", minH - 1, kErrValueRefused},
                {"FG_SENSORHEIGHT", minH},
                {"FG_SENSORHEIGHT", vl + 1, kErrValueRefused},
                {"FG_SENSORHEIGHT", vl},
                // A right vantage point mirrors against the sensor width and
                // caps it lower in most deliverables.
                {"FG_SENSORWIDTH", 1024},
                {"FG_VANTAGEPOINT", 1},
            },
            port);
        const RegisterInfo* sensorWidth = a.record("FG_SENSORWIDTH", port);
        ASSERT_NE(sensorWidth, nullptr);
        EXPECT_EQ(sensorWidth->value.u32.max, l.capRight) << a.name << " port " << port;
        run(a, {{"FG_SENSORWIDTH", int64_t(l.capRight) + 1, kErrValueRefused}, {"FG_SENSORWIDTH", l.capRight}}, port);
    }
}

INSTANTIATE_TEST_SUITE_P(Every, LimitsOfEachDeliverable, ::testing::ValuesIn(kLimits), nameOf);

}  // namespace
}  // namespace kelo::test
