// A setter's own order of checks and its whole check, whatever road the
// value takes: the central static check never answers before a limit the
// setter checks ahead of the step, and a setter that another one applies (a
// mode change applying its rate, a re-applied value) runs its static rule
// as a typed write of its parameter would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GeometryHost.h"

namespace kelo::test {
namespace {

using enum SdkParam;

// ---------------------------------------------------------------- a dependent maximum, then the step

// The width and the x offset check their minimum, their maximum (which
// follows from the other one) and then the step: a value both too large and
// off the step is too large, in every deliverable and on every port.
TEST(SetterChecks, StepComesAfterTheDependentMaximum) {
    struct Case {
        SdkParam param;
        int64_t value;  // relative to the horizontal limit HL, in half steps
        int code;
    };
    for (const applet::DeliverableProfile& p : applet::kProfiles) {
        GeometryHost g(p.name);
        const int64_t hl = p.description.maxWidth;
        const int64_t step = p.description.widthStep;
        for (unsigned port = 0; port < unsigned(p.portCount); ++port) {
            SCOPED_TRACE(std::string(p.name) + " port " + std::to_string(port));
            ASSERT_EQ(g.set(FG_XOFFSET, double(step), port), 0);
            const Case cases[] = {
                // X = step: the width may reach HL - step.
                {FG_WIDTH, hl - step / 2, kErrValueRefused},
                {FG_WIDTH, hl - step - step / 2, kErrNotOnStep},
                {FG_WIDTH, hl - step, 0},
                {FG_WIDTH, 1024, 0},
                // W = 1024: the x offset may reach HL - 1024.
                {FG_XOFFSET, hl - 1024 + step / 2, kErrValueRefused},
                {FG_XOFFSET, hl - 1024 - step / 2, kErrNotOnStep},
                {FG_XOFFSET, hl - 1024, 0},
                {FG_XOFFSET, 0, 0},
            };
            for (const Case& c : cases) {
                const double before = g.get(c.param, port);
                EXPECT_EQ(g.set(c.param, double(c.value), port), c.code)
                    << applet::catalogue::sdkName(c.param) << " := " << c.value;
                EXPECT_EQ(g.get(c.param, port), c.code == 0 ? double(c.value) : before);
            }
        }
    }
}

// At a bottom-left vantage point the maximum needs the design's memory: its
// reads come before the step, so a failed read answers the host's code even
// for a value off the step.
TEST(SetterChecks, MaximumReadsComeBeforeTheStep) {
    GeometryHost g("twin_frame_mono");
    ASSERT_EQ(g.set(FG_VANTAGEPOINT, 2), 0);
    const std::string addressWidth = "Device1_Process0_Buffer_0_DRAM_DRAM_A_0_RamAddressWidth";
    for (const auto& [param, offStep] : {std::pair{FG_WIDTH, 1020.0}, std::pair{FG_XOFFSET, 4.0}}) {
        SCOPED_TRACE(applet::catalogue::sdkName(param));
        sim::host::clearAccessLog();
        EXPECT_EQ(g.set(param, offStep), kErrNotOnStep);
        EXPECT_THAT(GeometryHost::readNames(), ::testing::Contains(addressWidth));
        // Far above the published maximum too: the maximum is computed
        // first, from the design's memory.
        sim::host::clearAccessLog();
        EXPECT_EQ(g.set(param, 4294967288.0), kErrValueRefused);
        EXPECT_THAT(GeometryHost::readNames(), ::testing::Contains(addressWidth));
        sim::host::injectFailure(addressWidth, kErrInjected, sim::host::Op::Get);
        EXPECT_EQ(g.set(param, offStep), kErrInjected);
        EXPECT_EQ(g.set(param, 4294967288.0), kErrInjected);
        sim::host::clearFailures();
    }
}

// ---------------------------------------------------------------- maxima the setters rewrite

// The maximum a row publishes first, from its catalogue row.
double firstMaximum(const applet::DeliverableProfile& p, SdkParam param) {
    for (const applet::catalogue::SdkRow& row : applet::catalogue::kSdkRows) {
        if (row.param != param || !row.in.contains(p.deliverable)) continue;
        switch (row.record.max.symbol) {
        case applet::catalogue::Symbol::none:
            return row.record.kind == applet::catalogue::RecordKind::f64 ? row.record.max.real
                                                                         : double(row.record.max.integer);
        case applet::catalogue::Symbol::maxYOffset: return double(p.description.maxHeight) - 1;
        default: break;
        }
    }
    ADD_FAILURE() << "no first maximum of " << applet::catalogue::sdkName(param);
    return 0;
}

// Every row whose maximum a setter rewrites above the one it publishes
// first: the write accepts a value above that first maximum where the
// state's own limit allows it, and refuses one above the state's limit with
// -6000, as the setter's own check does.
TEST(SetterChecks, RewrittenMaximaHoldOverTheFirstPublishedOne) {
    constexpr int kLineRateMode = 1, kFrameRateMode = 2;
    constexpr int kSoftwareTrigger = 4, kActive = 0, kSyncStop = 2;
    struct Raised {
        const char* what;
        const char* deliverable;
        std::vector<std::pair<SdkParam, double>> before;  // typed writes that must succeed first
        SdkParam param;
        double within;  // above the first maximum, within the state's limit
        double beyond;  // above the state's limit
    };
    const Raised cases[] = {
        {"line rate of an 8-pixel line: F / 16 (P = 8)",
         "twin_scan_color",
         {{FG_CAMERASIMULATOR_SELECT_MODE, kLineRateMode}, {FG_CAMERASIMULATOR_WIDTH, 8}},
         FG_CAMERASIMULATOR_LINERATE,
         20000000,
         62500000},
        {"line rate of a 12-pixel line: F / 24 (P = 12)",
         "solo_frame_mono",
         {{FG_CAMERASIMULATOR_SELECT_MODE, kLineRateMode}, {FG_CAMERASIMULATOR_WIDTH, 12}},
         FG_CAMERASIMULATOR_LINERATE,
         62500000,
         std::nextafter(62500000.0, INFINITY)},
        {"frame rate of one 8-pixel line: F / 16",
         "twin_frame_color",
         {{FG_CAMERASIMULATOR_WIDTH, 8}, {FG_CAMERASIMULATOR_HEIGHT, 1}},
         FG_CAMERASIMULATOR_FRAMERATE,
         20000000,
         62500000},
        {"frame rate of two 8-pixel lines: F / 32",
         "twin_scan_mono",
         {{FG_CAMERASIMULATOR_SELECT_MODE, kFrameRateMode},
          {FG_CAMERASIMULATOR_WIDTH, 8},
          {FG_CAMERASIMULATOR_HEIGHT, 2}},
         FG_CAMERASIMULATOR_FRAMERATE,
         31000000,
         31250000},
        {"line-scan y offset: the height alone bounds it", "twin_scan_mono", {}, FG_YOFFSET, 8388607, 8388608},
        {"software trigger pulses with the queue on",
         "twin_frame_mono",
         {{FG_TRIGGERSTATE, kSyncStop},
          {FG_AREATRIGGERMODE, kSoftwareTrigger},
          {FG_TRIGGERQUEUE_MODE, 1},
          {FG_TRIGGERSTATE, kActive}},
         FG_SENDSOFTWARETRIGGER,
         2,
         2041},
        {"line exposure with a long line period",
         "solo_scan_color",
         {{FG_LINEPERIODE, 2000}},
         FG_LINEEXPOSURE,
         1048.5,
         1048.576},
        {"line trigger delay within a long line period",
         "twin_scan_color",
         {{FG_LINEPERIODE, 2000}},
         FG_LINETRIGGERDELAY,
         1500,
         2000.008},
    };
    for (const Raised& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " (" + c.deliverable + ")");
        GeometryHost g(c.deliverable);
        EXPECT_GT(c.within, firstMaximum(g.profile, c.param));
        for (const auto& [param, value] : c.before)
            ASSERT_EQ(g.set(param, value), 0) << applet::catalogue::sdkName(param) << " := " << value;
        EXPECT_EQ(g.set(c.param, c.within), 0);
        EXPECT_EQ(g.set(c.param, c.beyond), kErrValueRefused);
    }
}

// ---------------------------------------------------------------- setters applied by setters

// One setter applied by another: the outer write, what it answers, whether
// the applied setter reached the design (a write whose name holds
// `appliedWrite`) and the outer parameter's value afterwards.
struct Applied {
    const char* what;
    const char* deliverable;
    std::vector<std::pair<SdkParam, double>> before;  // typed writes that must succeed first
    SdkParam param;
    double value;
    int code;
    const char* appliedWrite;
};

bool wroteDesign(const std::string& fragment) {
    for (const DesignWrite& w : GeometryHost::writes())
        if (w.name.find(fragment) != std::string::npos) return true;
    return false;
}

TEST(SetterChecks, AppliedSetterRunsItsWholeCheck) {
    constexpr int kFrameRateMode = 2, kLineRateMode = 1, kPixelMode = 0;
    constexpr int kGenerator = 1, kExternal = 2, kActive = 0, kAsyncStop = 1, kSyncStop = 2;
    const char* sequence = "CameraSimulator_PixelFrequency_SequenceLength_ImageWidth";
    const char* period = "Generators_Generator_MinimumPeriod_Number";
    const Applied cases[] = {
        // Line rate 5000 Hz over 65536 lines is a frame rate of 0.076 Hz, below
        // the frame-rate setter's minimum: the mode change fails and keeps
        // the line-rate mode, and no sequence for that rate is written.
        {"frame-rate mode applies the frame rate, refused by its range",
         "twin_frame_mono",
         {{FG_CAMERASIMULATOR_SELECT_MODE, kLineRateMode},
          {FG_CAMERASIMULATOR_HEIGHT, 65536},
          {FG_CAMERASIMULATOR_LINERATE, 5000}},
         FG_CAMERASIMULATOR_SELECT_MODE,
         kFrameRateMode,
         kErrValueRefused,
         nullptr},
        {"frame-rate mode applies the frame rate",
         "solo_scan_color",
         {{FG_CAMERASIMULATOR_HEIGHT, 1000}, {FG_CAMERASIMULATOR_LINERATE, 5000}},
         FG_CAMERASIMULATOR_SELECT_MODE,
         kFrameRateMode,
         0,
         sequence},
        {"line-rate mode applies the line rate",
         "twin_frame_mono",
         {},
         FG_CAMERASIMULATOR_SELECT_MODE,
         kLineRateMode,
         0,
         sequence},
        {"pixel-frequency mode applies the pixel frequency",
         "twin_frame_mono",
         {},
         FG_CAMERASIMULATOR_SELECT_MODE,
         kPixelMode,
         0,
         "CameraSimulator_PixelFrequency_RepeatPat_Divisor"},
        {"a height in frame-rate mode applies the frame rate",
         "twin_frame_mono",
         {},
         FG_CAMERASIMULATOR_HEIGHT,
         512,
         0,
         sequence},
        {"the bit alignment applies the output format",
         "twin_frame_mono",
         {},
         FG_BITALIGNMENT,
         1,
         0,
         "OutputFormat_FG_FORMAT_SelectSource"},
        {"the custom shift applies the bit alignment and the output format",
         "twin_frame_mono",
         {},
         FG_CUSTOM_BIT_SHIFT_RIGHT,
         1,
         0,
         "OutputFormat_FG_FORMAT_SelectSource"},
        {"the digital output applies the GPO 3 and GPO 7 sources",
         "twin_scan_mono",
         {},
         FG_DIGIO_OUTPUT,
         3,
         0,
         "OutputMapping_SelectGPO_Select"},
        {"the queue mode applies the frame rate",
         "twin_frame_mono",
         {{FG_AREATRIGGERMODE, kExternal}},
         FG_TRIGGERQUEUE_MODE,
         1,
         0,
         period},
        {"a generator start applies the frame rate",
         "twin_frame_mono",
         {{FG_TRIGGERSTATE, kSyncStop}, {FG_AREATRIGGERMODE, kGenerator}, {FG_TRIGGERSTATE, kAsyncStop}},
         FG_TRIGGERSTATE,
         kActive,
         0,
         period},
    };
    for (const Applied& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " (" + c.deliverable + ")");
        GeometryHost g(c.deliverable);
        for (const auto& [param, value] : c.before)
            ASSERT_EQ(g.set(param, value), 0) << applet::catalogue::sdkName(param) << " := " << value;
        const double before = g.get(c.param);
        sim::host::clearAccessLog();
        EXPECT_EQ(g.set(c.param, c.value), c.code);
        EXPECT_EQ(g.get(c.param), c.code == 0 ? c.value : before);
        if (c.appliedWrite != nullptr) {
            EXPECT_TRUE(wroteDesign(c.appliedWrite));
        }
        if (c.code != 0) {
            EXPECT_FALSE(wroteDesign(sequence));
        }
    }
}

}  // namespace
}  // namespace kelo::test
