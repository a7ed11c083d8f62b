// The camera simulator end to end through the test host: the design writes
// of its switches and sizes, the limits per deliverable and mode, the timing
// arithmetic on known examples, mode changes and the access words they
// rewrite, and restore on a refused design access.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "GeometryHost.h"

namespace kelo::test {
namespace {

using enum SdkParam;
using ::testing::ElementsAreArray;

std::vector<DesignWrite> simulatorWrites(std::initializer_list<std::pair<const char*, const char*>> writes,
                                         uint32_t dma = 0) {
    std::vector<DesignWrite> out;
    for (const auto& [name, value] : writes)
        out.push_back({std::string("CameraSimulator_") + name, value, dma});
    return out;
}

// A read that leaves the caller's buffer alone keeps this pattern.
uint32_t rawU32(GeometryHost& g, SdkParam param, unsigned port = 0) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(g.getRaw(param, &value, port, FG_PARAM_TYPE_UINT32_T), 0);
    return value;
}

double recordMax(GeometryHost& g, SdkParam param, unsigned port = 0) {
    const RegisterInfo* r = g.record(param, port);
    if (r == nullptr) return -1;
    return r->type == RI_DOUBLE ? r->value.dbl.max : r->value.u32.max;
}

// ---------------------------------------------------------------- switches

TEST(SimulatorSwitches, EveryValueAndItsDesignWrites) {
    struct Case {
        SdkParam param;
        double value;
        std::vector<DesignWrite> writes;  // empty: refused with kErrValueRefused
    };
    const Case cases[] = {
        {FG_CAMERASIMULATOR_ENABLE, 1, simulatorWrites({{"Enable_SelectSource", "1"}}, 1)},
        {FG_CAMERASIMULATOR_ENABLE, 0, simulatorWrites({{"Enable_SelectSource", "0"}}, 1)},
        {FG_CAMERASIMULATOR_ENABLE, 2, {}},
        {FG_CAMERASIMULATOR_PATTERN, 1, simulatorWrites({{"EnableX_Enable_Value", "1"}, {"Y_Divisor", "1"}}, 1)},
        {FG_CAMERASIMULATOR_PATTERN, 2, simulatorWrites({{"EnableX_Enable_Value", "0"}, {"Y_Divisor", "256"}}, 1)},
        {FG_CAMERASIMULATOR_PATTERN, 3, simulatorWrites({{"EnableX_Enable_Value", "1"}, {"Y_Divisor", "256"}}, 1)},
        {FG_CAMERASIMULATOR_PATTERN, 0, {}},
        {FG_CAMERASIMULATOR_PATTERN_OFFSET, 255, simulatorWrites({{"Offset_Value", "255"}}, 1)},
        {FG_CAMERASIMULATOR_PATTERN_OFFSET, 256, {}},
        {FG_CAMERASIMULATOR_ROLL, 0, simulatorWrites({{"Frame_Divisor", "1"}}, 1)},
        {FG_CAMERASIMULATOR_ROLL, 1, simulatorWrites({{"Frame_Divisor", "256"}}, 1)},
        {FG_CAMERASIMULATOR_ROLL, 2, {}},
        {FG_CAMERASIMULATOR_TRIGGER_MODE, 8,
         simulatorWrites({{"TriggerValve_FreeRun_Select", "0"}, {"TriggerValve_TriggerValve_Mode", "1"}}, 1)},
        {FG_CAMERASIMULATOR_TRIGGER_MODE, 9,
         simulatorWrites({{"TriggerValve_FreeRun_Select", "0"}, {"TriggerValve_TriggerValve_Mode", "2"}}, 1)},
        {FG_CAMERASIMULATOR_TRIGGER_MODE, 0,
         simulatorWrites({{"TriggerValve_FreeRun_Select", "1"}, {"TriggerValve_TriggerValve_Mode", "2"}}, 1)},
        {FG_CAMERASIMULATOR_TRIGGER_MODE, 1, {}},
        {FG_CAMERASIMULATOR_TRIGGER_MODE, 7, {}},
    };
    GeometryHost g("twin_frame_mosaic");
    expectWritesOrRefusal(g, cases, 1);
    // Port 0 keeps its own values.
    EXPECT_EQ(g.get(FG_CAMERASIMULATOR_PATTERN, 0), 3);
}

// ---------------------------------------------------------------- sizes and limits

// Widths and gaps are rounded up to whole clock cycles of P pixels and
// written in units of P; the image height and the frame gap in lines.
TEST(SimulatorSizes, RoundedToWholeCyclesAndWritten) {
    struct Case {
        const char* deliverable;
        SdkParam param;
        double value, reads;
        std::vector<DesignWrite> writes;
    };
    const Case cases[] = {
        {"twin_frame_mosaic", FG_CAMERASIMULATOR_WIDTH, 1001, 1008,
         simulatorWrites({{"Size_ImageWidth", "126"}, {"LineGap_Number", "126"}})},
        {"twin_frame_mosaic", FG_CAMERASIMULATOR_WIDTH, 1000, 1000,
         simulatorWrites({{"Size_ImageWidth", "125"}, {"LineGap_Number", "125"}})},
        {"solo_frame_mono", FG_CAMERASIMULATOR_WIDTH, 1000, 1008,
         simulatorWrites({{"Size_ImageWidth", "84"}, {"LineGap_Number", "84"}})},
        {"twin_frame_mosaic", FG_CAMERASIMULATOR_LINE_GAP, 10, 16,
         simulatorWrites({{"Size_ImageWidth", "130"}, {"LineGap_Number", "128"}})},
        {"solo_frame_mono", FG_CAMERASIMULATOR_LINE_GAP, 0, 0,
         simulatorWrites({{"Size_ImageWidth", "86"}, {"LineGap_Number", "86"}})},
        {"twin_scan_color", FG_CAMERASIMULATOR_HEIGHT, 100, 100,
         simulatorWrites({{"Size_ImageHeight", "100"}, {"FrameGap_Number", "100"}})},
        {"twin_scan_color", FG_CAMERASIMULATOR_FRAME_GAP, 24, 24,
         simulatorWrites({{"Size_ImageHeight", "1048"}, {"FrameGap_Number", "1024"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deliverable) + " " + std::to_string(applet::catalogue::sdkId(c.param)));
        GeometryHost g(c.deliverable);
        ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 0), 0);  // both gaps free
        sim::host::clearAccessLog();
        EXPECT_EQ(g.set(c.param, c.value), 0);
        EXPECT_EQ(g.get(c.param), c.reads);
        EXPECT_THAT(GeometryHost::writes(), ElementsAreArray(c.writes));
    }
}

// A gap reads as the one last written, and as 0 in the modes that run
// without it; the requested gap comes back with the pixel-frequency mode.
TEST(SimulatorSizes, GapReadsFollowTheMode) {
    struct Case {
        int mode;
        double lineGap, frameGap;
    };
    const Case cases[] = {{0, 16, 24}, {1, 0, 24}, {2, 0, 0}, {0, 16, 24}};
    GeometryHost g("twin_frame_mosaic");
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 0), 0);
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_LINE_GAP, 10), 0);  // 16 in whole cycles
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_FRAME_GAP, 24), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, c.mode), 0);
        EXPECT_EQ(g.get(FG_CAMERASIMULATOR_LINE_GAP), c.lineGap);
        EXPECT_EQ(g.get(FG_CAMERASIMULATOR_FRAME_GAP), c.frameGap);
        EXPECT_EQ(g.get(FG_CAMERASIMULATOR_WIDTH), 1024);
    }
}

// In pixel-frequency mode the limits are the largest line L and frame 65536
// less the other part; outside it the setters refuse what the record's
// maximum refuses.
TEST(SimulatorLimits, EveryDeliverableInPixelFrequencyModeAndItsStartMode) {
    for (const auto& p : applet::kProfiles) {
        SCOPED_TRACE(p.name);
        const bool colour = std::string_view(p.name).find("color") != std::string_view::npos;
        const double L = colour ? 393264 : 131088;
        const std::string_view name = p.name;
        const bool twelvePixels = name == "solo_frame_mosaic" || name == "solo_scan_mono" || name == "solo_frame_mono";
        for (unsigned port = 0; port < unsigned(p.portCount); ++port) {
            {
                GeometryHost g(p.name);
                // The start mode: whatever maximum the record shows is the
                // setter's bound.
                for (SdkParam param : {FG_CAMERASIMULATOR_WIDTH, FG_CAMERASIMULATOR_HEIGHT}) {
                    const double max = recordMax(g, param, port);
                    EXPECT_EQ(g.set(param, max + 1, port), kErrValueRefused) << max;
                    EXPECT_EQ(g.set(param, max, port), 0) << max;
                }
                EXPECT_EQ(g.set(FG_CAMERASIMULATOR_FRAME_GAP, 1, port), kErrValueRefused);
            }
            GeometryHost g(p.name);
            ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 0, port), 0);
            EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_WIDTH, port), L);
            const double width = g.get(FG_CAMERASIMULATOR_WIDTH, port);  // 1024 in whole cycles
            EXPECT_EQ(width, twelvePixels ? 1032 : 1024);
            EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_LINE_GAP, port), L - width);
            EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_HEIGHT, port), 65536);
            EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_FRAME_GAP, port), 65536 - 1024);
            const double before = g.get(FG_CAMERASIMULATOR_WIDTH, port);
            for (auto [param, value] : {std::pair{FG_CAMERASIMULATOR_WIDTH, 0.0},
                                        {FG_CAMERASIMULATOR_WIDTH, L + 1},
                                        {FG_CAMERASIMULATOR_LINE_GAP, L - width + 1},
                                        {FG_CAMERASIMULATOR_HEIGHT, 0.0},
                                        {FG_CAMERASIMULATOR_HEIGHT, 65537.0},
                                        {FG_CAMERASIMULATOR_FRAME_GAP, 65536 - 1024 + 1.0}})
                EXPECT_EQ(g.set(param, value, port), kErrValueRefused) << value;
            EXPECT_EQ(g.get(FG_CAMERASIMULATOR_WIDTH, port), before);
            // A frame gap leaves room for fewer lines, and the other way round.
            EXPECT_EQ(g.set(FG_CAMERASIMULATOR_FRAME_GAP, 65536 - 1024, port), 0);
            EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_HEIGHT, port), 1024);
            EXPECT_EQ(g.set(FG_CAMERASIMULATOR_HEIGHT, 1025, port), kErrValueRefused);
            EXPECT_EQ(g.set(FG_CAMERASIMULATOR_WIDTH, L, port), 0);
            EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_LINE_GAP, port), 0);
            EXPECT_EQ(g.set(FG_CAMERASIMULATOR_LINE_GAP, 1, port), kErrValueRefused);
        }
    }
}

// Each rate is accepted at exactly the maximum its setter computes and the
// tree publishes, F / (W + P) for the line rate and F / (H (W + P)) for the
// frame rate, and refused one step above it; the gaps do not count, as the
// rate modes run without them. Its own mode, chosen (again) after the write,
// takes it and it reads back there: a rate the tick arithmetic rounds a step
// above the maximum on the way back is still the maximum.
TEST(SimulatorLimits, EachRateAtItsExactMaximum) {
    struct Case {
        const char* deliverable;
        unsigned port;
        int mode;  // the mode the rate is written in
        double width, lineGap, height, frameGap;
        SdkParam param;
        double maximum;
    };
    const Case cases[] = {
        {"twin_frame_mosaic", 0, 1, 24, 0, 1024, 0, FG_CAMERASIMULATOR_LINERATE, 31250000},
        {"twin_frame_mosaic", 1, 2, 24, 0, 1, 0, FG_CAMERASIMULATOR_FRAMERATE, 31250000},
        // The narrowest line (W = P) at both clocks: the static rule's F / 2P.
        {"twin_scan_mono", 0, 1, 1, 0, 1024, 0, FG_CAMERASIMULATOR_LINERATE, 1e9 / 16},
        {"solo_frame_mono", 0, 2, 1, 0, 1, 0, FG_CAMERASIMULATOR_FRAMERATE, 1.5e9 / 24},
        // Twelve pixels per cycle: 1000 pixels are 1008.
        {"solo_frame_mono", 0, 1, 1000, 0, 1024, 0, FG_CAMERASIMULATOR_LINERATE, 1.5e9 / 1020},
        {"solo_frame_mosaic", 0, 2, 1000, 0, 1000, 0, FG_CAMERASIMULATOR_FRAMERATE, 1.5e9 / (1020 * 1000)},
        // The longest line and the tallest frame.
        {"solo_scan_mono", 0, 1, 131088, 0, 1024, 0, FG_CAMERASIMULATOR_LINERATE, 1.5e9 / 131100},
        {"twin_frame_color", 1, 2, 1, 0, 65536, 0, FG_CAMERASIMULATOR_FRAMERATE, 1e9 / (16 * 65536.0)},
        // Gaps set in pixel-frequency mode.
        {"twin_scan_color", 1, 0, 1000, 100, 1024, 24, FG_CAMERASIMULATOR_LINERATE, 1e9 / 1008},
        {"twin_scan_mono", 1, 2, 2000, 16, 1000, 500, FG_CAMERASIMULATOR_FRAMERATE, 1e9 / (2008 * 1000)},
        {"solo_scan_color", 0, 2, 1000, 8, 100, 24, FG_CAMERASIMULATOR_FRAMERATE, 1e9 / (1008 * 100)},
        // The sequence of this maximum gives back a rate a step above it.
        {"twin_frame_mosaic", 0, 2, 2000, 0, 1000, 0, FG_CAMERASIMULATOR_FRAMERATE, 1e9 / (2008 * 1000)},
        // A line rate written in frame-rate mode.
        {"twin_frame_mosaic", 0, 2, 1000, 0, 1024, 0, FG_CAMERASIMULATOR_LINERATE, 1e9 / 1008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deliverable) + " port " + std::to_string(c.port) + " mode " +
                     std::to_string(c.mode) + " " + std::to_string(applet::catalogue::sdkId(c.param)));
        GeometryHost g(c.deliverable);
        // The sizes in pixel-frequency mode, where each is free.
        ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 0, c.port), 0);
        for (auto [param, value] : {std::pair{FG_CAMERASIMULATOR_WIDTH, c.width},
                                    {FG_CAMERASIMULATOR_LINE_GAP, c.lineGap},
                                    {FG_CAMERASIMULATOR_HEIGHT, c.height},
                                    {FG_CAMERASIMULATOR_FRAME_GAP, c.frameGap}})
            ASSERT_EQ(g.set(param, value, c.port), 0) << applet::catalogue::sdkId(param);
        ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, c.mode, c.port), 0);

        const double maximum = recordMax(g, c.param, c.port);
        EXPECT_DOUBLE_EQ(maximum, c.maximum);
        EXPECT_EQ(g.set(c.param, std::nextafter(maximum, INFINITY), c.port), kErrValueRefused);
        EXPECT_EQ(g.set(c.param, maximum, c.port), 0);
        const int ownMode = c.param == FG_CAMERASIMULATOR_LINERATE ? 1 : 2;
        EXPECT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, ownMode, c.port), 0);
        EXPECT_DOUBLE_EQ(g.get(c.param, c.port), maximum);
        EXPECT_EQ(recordMax(g, c.param, c.port), maximum);
    }
}

// The line rate at its exact maximum gives the frame rate of the frame
// rate's maximum, or a step above it by rounding: frame-rate mode takes it.
TEST(SimulatorLimits, FrameRateModeAfterTheLineRateAtItsMaximum) {
    for (const char* deliverable : {"twin_frame_mosaic", "solo_frame_mono"}) {
        SCOPED_TRACE(deliverable);
        GeometryHost g(deliverable);
        ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 0), 0);
        ASSERT_EQ(g.set(FG_CAMERASIMULATOR_WIDTH, 2000), 0);
        ASSERT_EQ(g.set(FG_CAMERASIMULATOR_HEIGHT, 1000), 0);
        ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 1), 0);
        ASSERT_EQ(g.set(FG_CAMERASIMULATOR_LINERATE, recordMax(g, FG_CAMERASIMULATOR_LINERATE)), 0);
        const double frameRate = g.get(FG_CAMERASIMULATOR_FRAMERATE);
        EXPECT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 2), 0);
        EXPECT_EQ(g.get(FG_CAMERASIMULATOR_FRAMERATE), frameRate);
    }
}

// ---------------------------------------------------------------- timing

TEST(SimulatorTiming, AreaScanStartAndModeChangesWithEightPixelsPerCycle) {
    GeometryHost g("twin_frame_mosaic");
    const auto sequence = [] { return GeometryHost::peek("CameraSimulator_PixelFrequency_SequenceLength_ImageWidth"); };
    const auto active = [] { return GeometryHost::peek("CameraSimulator_PixelFrequency_ActivePixel_Number"); };

    // Frame-rate mode at 10 Hz over 1024 lines: 12207 cycles per line.
    EXPECT_EQ(sequence(), 12207);
    EXPECT_EQ(g.get(FG_CAMERASIMULATOR_FRAMERATE), 10.000025600065536);
    EXPECT_EQ(g.get(FG_CAMERASIMULATOR_LINERATE), 976562.4999999999);  // P / (W * 8 ns), not the line period
    EXPECT_EQ(g.get(FG_CAMERASIMULATOR_PIXEL_FREQUENCY), 999.9999999999999);
    EXPECT_EQ(rawU32(g, FG_CAMERASIMULATOR_ACTIVE), 0xDEADBEEF);
    EXPECT_EQ(rawU32(g, FG_CAMERASIMULATOR_PASSIVE), 0xDEADBEEF);
    EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_WIDTH), 97647);
    EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_HEIGHT), 65536);  // Hcap2 96898 lies above
    EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_LINE_GAP), 0);
    EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_FRAME_GAP), 0);
    // Untouched until the width or height is set.
    EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_LINERATE), 10000000);

    // Pixel-frequency mode applies the requested 40 MHz.
    sim::host::clearAccessLog();
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 0), 0);
    EXPECT_THAT(GeometryHost::writes(),
                ElementsAreArray(simulatorWrites({{"ControlPixelClock_Mode", "0"},
                                                  {"Size_ImageWidth", "128"},
                                                  {"LineGap_Number", "128"},
                                                  {"Size_ImageHeight", "1024"},
                                                  {"FrameGap_Number", "1024"},
                                                  {"PixelFrequency_ActivePixel_Number", "80"},
                                                  {"PixelFrequency_RepeatPat_Divisor", "25"},
                                                  {"PixelFrequency_SequenceLength_ImageWidth", "2000"}})));
    EXPECT_EQ(g.get(FG_CAMERASIMULATOR_PIXEL_FREQUENCY), 40.0);
    EXPECT_EQ(g.get(FG_CAMERASIMULATOR_LINERATE), 39062.5);
    EXPECT_EQ(g.get(FG_CAMERASIMULATOR_FRAMERATE), 38.14697265625);
    EXPECT_EQ(rawU32(g, FG_CAMERASIMULATOR_ACTIVE), 80u);
    EXPECT_EQ(rawU32(g, FG_CAMERASIMULATOR_PASSIVE), 1920u);
    EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_FRAME_GAP), 65536 - 1024);

    // Back to frame-rate mode: the frame rate of the pixel clock stays.
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 2), 0);
    EXPECT_EQ(sequence(), 3200);
    EXPECT_EQ(g.get(FG_CAMERASIMULATOR_FRAMERATE), 38.14697265625);

    // A rate setter works in every mode and leaves the mode alone.
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_LINERATE, 10240), 0);
    EXPECT_EQ(sequence(), 12207);
    EXPECT_EQ(g.get(FG_CAMERASIMULATOR_SELECT_MODE), 2);
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 1), 0);
    EXPECT_EQ(g.get(FG_CAMERASIMULATOR_LINERATE), 10240.026214467109);

    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_PIXEL_FREQUENCY, 999), 0);
    EXPECT_EQ(active(), 1998);
    EXPECT_EQ(GeometryHost::peek("CameraSimulator_PixelFrequency_RepeatPat_Divisor"), 1);
    // S = 2000 in line-rate mode: the extended-precision caps lie just below
    // 15992 and 14968.
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_WIDTH, 1024), 0);
    EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_LINE_GAP), 14967);
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_LINE_GAP, 0), 0);
    EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_WIDTH), 15991);
    EXPECT_EQ(g.set(FG_CAMERASIMULATOR_WIDTH, 15992), kErrValueRefused);
    EXPECT_EQ(recordMax(g, FG_CAMERASIMULATOR_LINERATE), 999999999.9999999 / 1032);
}

TEST(SimulatorTiming, TwelvePixelsPerCycle) {
    GeometryHost g("solo_frame_mono");
    EXPECT_EQ(g.get(FG_CAMERASIMULATOR_PIXEL_FREQUENCY), 1500.0);
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 0), 0);
    EXPECT_EQ(GeometryHost::peek("CameraSimulator_PixelFrequency_ActivePixel_Number"), 53);
}

// Line-rate mode takes the requested rate, or the highest the width allows.
TEST(SimulatorTiming, LineRateLoweredToWhatTheWidthAllows) {
    GeometryHost g("twin_scan_color");
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 0), 0);
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_WIDTH, 131000), 0);
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 1), 0);
    // (131000 + 8) / (1e9 pixels/s * 8 ns) cycles per line.
    EXPECT_EQ(GeometryHost::peek("CameraSimulator_PixelFrequency_SequenceLength_ImageWidth"), 16376);
}

TEST(SimulatorTiming, RefusedValuesChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        SdkParam param;
        double value;
    };
    const Case cases[] = {
        {FG_CAMERASIMULATOR_PIXEL_FREQUENCY, nan},    {FG_CAMERASIMULATOR_PIXEL_FREQUENCY, -1},
        {FG_CAMERASIMULATOR_PIXEL_FREQUENCY, 4000.5}, {FG_CAMERASIMULATOR_PIXEL_FREQUENCY, 0.2},  // no active cycle
        {FG_CAMERASIMULATOR_PIXEL_FREQUENCY, 1000.5},                                             // 2001 of 2000 cycles
        {FG_CAMERASIMULATOR_LINERATE, nan},           {FG_CAMERASIMULATOR_LINERATE, 0.09},
        {FG_CAMERASIMULATOR_LINERATE, 969000},  // above F / (1024 + 8)
        {FG_CAMERASIMULATOR_FRAMERATE, nan},          {FG_CAMERASIMULATOR_FRAMERATE, 0.09},
        {FG_CAMERASIMULATOR_FRAMERATE, 947},  // above F / (1024 * 1032)
        {FG_CAMERASIMULATOR_SELECT_MODE, 3},          {FG_CAMERASIMULATOR_SELECT_MODE, -1},
    };
    GeometryHost g("twin_frame_mosaic");
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 0), 0);
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_PIXEL_FREQUENCY, 0.25), 0);  // the smallest: one cycle
    EXPECT_EQ(GeometryHost::peek("CameraSimulator_PixelFrequency_ActivePixel_Number"), 1);
    sim::host::clearAccessLog();
    for (const Case& c : cases) {
        EXPECT_EQ(g.set(c.param, c.value), kErrValueRefused) << applet::catalogue::sdkId(c.param) << " := " << c.value;
    }
    EXPECT_TRUE(GeometryHost::writes().empty());
    EXPECT_EQ(g.get(FG_CAMERASIMULATOR_SELECT_MODE), 0);
    EXPECT_DOUBLE_EQ(g.get(FG_CAMERASIMULATOR_PIXEL_FREQUENCY), 0.5);  // 1 cycle of 8 pixels per 2000
}

// ---------------------------------------------------------------- modes

TEST(SimulatorModes, AccessWordsAndClockModeOfEachMode) {
    struct Case {
        int mode;
        int32_t words[5];  // pixel frequency, line rate, frame rate, line gap, frame gap
        int64_t clock;
    };
    const Case cases[] = {{1, {1, 7, 1, 1, 7}, 1}, {0, {7, 1, 1, 7, 7}, 0}, {2, {1, 1, 7, 1, 1}, 1}};
    const SdkParam params[] = {FG_CAMERASIMULATOR_PIXEL_FREQUENCY, FG_CAMERASIMULATOR_LINERATE,
                               FG_CAMERASIMULATOR_FRAMERATE, FG_CAMERASIMULATOR_LINE_GAP, FG_CAMERASIMULATOR_FRAME_GAP};
    const auto words = [&](GeometryHost& g, unsigned port) {
        std::vector<int32_t> out;
        for (SdkParam p : params)
            out.push_back(g.record(p, port)->access);
        return out;
    };
    // The start modes: frame rate in area scan, line rate in line scan.
    GeometryHost area("twin_frame_mosaic");
    EXPECT_EQ(words(area, 1), std::vector<int32_t>(std::begin(cases[2].words), std::end(cases[2].words)));
    GeometryHost line("twin_scan_color");
    EXPECT_EQ(words(line, 1), std::vector<int32_t>(std::begin(cases[0].words), std::end(cases[0].words)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(line.set(FG_CAMERASIMULATOR_SELECT_MODE, c.mode, 1), 0);
        EXPECT_EQ(words(line, 1), std::vector<int32_t>(std::begin(c.words), std::end(c.words)));
        EXPECT_EQ(GeometryHost::peek("CameraSimulator_ControlPixelClock_Mode", 1), c.clock);
        EXPECT_EQ(words(line, 0), std::vector<int32_t>(std::begin(cases[0].words), std::end(cases[0].words)));
    }
}

// A frame rate the new geometry cannot reach: the mode stays, the access
// words and the clock mode of the new mode stay too.
TEST(SimulatorModes, FailedChangeToFrameRateMode) {
    GeometryHost g("twin_frame_mosaic");
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 0), 0);
    ASSERT_EQ(g.set(FG_CAMERASIMULATOR_PIXEL_FREQUENCY, 1000), 0);  // 1e9 pixels / (1024 * 1024) per second
    EXPECT_EQ(g.set(FG_CAMERASIMULATOR_SELECT_MODE, 2), kErrValueRefused);
    EXPECT_EQ(g.get(FG_CAMERASIMULATOR_SELECT_MODE), 0);
    EXPECT_EQ(g.record(FG_CAMERASIMULATOR_FRAMERATE)->access, 7);
    EXPECT_EQ(g.record(FG_CAMERASIMULATOR_PIXEL_FREQUENCY)->access, 1);
    EXPECT_EQ(GeometryHost::peek("CameraSimulator_ControlPixelClock_Mode"), 1);
}

// ---------------------------------------------------------------- restore

// A refused design access fails the setter with the host's code and puts
// back only the caller's cached value; the writes made before it stay.
TEST(SimulatorRestore, InjectedDesignFailure) {
    struct Case {
        SdkParam param;
        double value;
        const char* failing;
        std::vector<DesignWrite> writes;
    };
    const Case cases[] = {
        {FG_CAMERASIMULATOR_PATTERN, 1, "Y_Divisor", simulatorWrites({{"EnableX_Enable_Value", "1"}})},
        {FG_CAMERASIMULATOR_TRIGGER_MODE, 8, "TriggerValve_FreeRun_Select", {}},
        {FG_CAMERASIMULATOR_HEIGHT, 512, "FrameGap_Number", simulatorWrites({{"Size_ImageHeight", "512"}})},
        // Frame-rate mode re-applies the frame rate over the new height.
        {FG_CAMERASIMULATOR_HEIGHT, 512, "PixelFrequency_SequenceLength_ImageWidth",
         simulatorWrites({{"Size_ImageHeight", "512"}, {"FrameGap_Number", "512"}})},
        {FG_CAMERASIMULATOR_SELECT_MODE, 0, "PixelFrequency_ActivePixel_Number",
         simulatorWrites({{"ControlPixelClock_Mode", "0"},
                          {"Size_ImageWidth", "128"},
                          {"LineGap_Number", "128"},
                          {"Size_ImageHeight", "1024"},
                          {"FrameGap_Number", "1024"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        GeometryHost g("twin_frame_mosaic");
        const double before = g.get(c.param);
        sim::host::injectFailure(GeometryHost::designName(std::string("CameraSimulator_") + c.failing), kErrInjected,
                                 sim::host::Op::Set);
        EXPECT_EQ(g.set(c.param, c.value), kErrInjected);
        EXPECT_EQ(g.get(c.param), before);
        EXPECT_THAT(GeometryHost::writes(), ElementsAreArray(c.writes));
        sim::host::clearFailures();
    }
    // A refused read of the counts fails the getter with the host's code.
    GeometryHost g("twin_frame_mosaic");
    sim::host::injectFailure(GeometryHost::designName("CameraSimulator_PixelFrequency_SequenceLength_ImageWidth"),
                             kErrInjected, sim::host::Op::Get);
    double rate = 0;
    EXPECT_EQ(g.getRaw(FG_CAMERASIMULATOR_FRAMERATE, &rate, 0, FG_PARAM_TYPE_DOUBLE), kErrInjected);
    sim::host::clearFailures();
}

// The switches and the mode at start-up, on both ports.
TEST(SimulatorStartUp, DesignValuesOfTheDefaults) {
    struct Case {
        const char* deliverable;
        int64_t sequence;  // 10 Hz over 1024 lines, or 10240 lines per second
    };
    for (const Case& c : {Case{"twin_frame_mosaic", 12207}, Case{"twin_scan_mono", 12207}}) {
        SCOPED_TRACE(c.deliverable);
        GeometryHost g(c.deliverable);
        for (unsigned port : {0u, 1u}) {
            const std::pair<const char*, int64_t> expected[] = {
                {"Enable_SelectSource", 0},
                {"EnableX_Enable_Value", 1},
                {"Y_Divisor", 256},
                {"Offset_Value", 0},
                {"Frame_Divisor", 256},
                {"ControlPixelClock_Mode", 1},
                {"Size_ImageWidth", 128},
                {"LineGap_Number", 128},
                {"Size_ImageHeight", 1024},
                {"FrameGap_Number", 1024},
                {"PixelFrequency_ActivePixel_Number", 1},
                {"PixelFrequency_SequenceLength_ImageWidth", c.sequence},
                {"TriggerValve_FreeRun_Select", 1},
                {"TriggerValve_TriggerValve_Mode", 2},
            };
            for (const auto& [name, value] : expected)
                EXPECT_EQ(GeometryHost::peek(std::string("CameraSimulator_") + name, port), value) << name;
        }
    }
}

}  // namespace
}  // namespace kelo::test
