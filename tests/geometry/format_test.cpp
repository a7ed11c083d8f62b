// Camera pixel format, output format and bit alignment, white balance and the
// Bayer start pattern, end to end through the test host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "GeometryHost.h"
#include "ScopedEnvironment.h"

namespace kelo::test {
namespace {

using enum SdkParam;
using ::testing::ElementsAre;

std::vector<DesignWrite> writesNamed(std::string_view prefix) {
    std::vector<DesignWrite> out;
    for (const DesignWrite& w : GeometryHost::writes())
        if (w.name.starts_with(prefix)) out.push_back(w);
    return out;
}

// ---------------------------------------------------------------- pixel format

TEST(PixelFormat, CodeGivesTheBufferDepthAndTheBayerPattern) {
    struct Case {
        const char* deliverable;
        int32_t code;
        int result;
        int64_t depth;       // Buffer_0_PixelFormat afterwards
        int64_t bayerStart;  // start code at top-left with even offsets: the pattern; -1 none
    };
    for (const Case& c :
         {Case{"twin_frame_mosaic", 804, 0, 14, 2},                 // BayerRG14
          Case{"twin_frame_mosaic", 785, 0, 8, 3},                  // BayerGR8
          Case{"twin_frame_mosaic", 801, 0, 8, 2},                  // BayerRG8
          Case{"twin_frame_mosaic", 817, 0, 8, 0},                  // BayerGB8
          Case{"solo_frame_mosaic", 835, 0, 12, 1},                 // BayerBG12
          Case{"twin_frame_mosaic", 1025, kErrValueRefused, 8, 3},  // another family
          Case{"twin_frame_mosaic", 789, kErrValueRefused, 8, 3},   // no 16-bit Bayer
          Case{"twin_frame_color", 1029, 0, 16, -1},                // RGB16
          Case{"solo_scan_color", 1026, 0, 10, -1},                 // RGB10
          Case{"twin_frame_color", 257, kErrValueRefused, 8, -1}, Case{"solo_frame_mono", 261, 0, 16, -1},  // Mono16
          Case{"solo_frame_mono", 262, kErrValueRefused, 8, -1}, Case{"twin_scan_mono", 259, 0, 12, -1}}) {
        for (unsigned port = 0; port < 2; ++port) {
            GeometryHost g(c.deliverable);
            if (port >= unsigned(g.profile.portCount)) continue;
            const double before = g.get(FG_PIXELFORMAT, port);
            EXPECT_EQ(g.set(FG_PIXELFORMAT, c.code, port), c.result) << c.deliverable << " " << c.code;
            EXPECT_EQ(g.get(FG_PIXELFORMAT, port), c.result == 0 ? c.code : before);
            EXPECT_EQ(GeometryHost::peek("Buffer_0_PixelFormat", port), c.depth) << c.deliverable << " " << c.code;
            if (c.bayerStart >= 0) {
                EXPECT_EQ(GeometryHost::peek("Bayer_White_BayerInit", port), c.bayerStart) << c.code;
                EXPECT_EQ(GeometryHost::peek("Bayer_Bayer_BayerInit", port), c.bayerStart) << c.code;
            }
            if (c.result != 0) {
                EXPECT_TRUE(GeometryHost::writes().empty()) << c.deliverable << " " << c.code;
            }
        }
    }
}

// The depth goes to the buffer first, then the Bayer start pattern, then the
// whole buffer geometry (with the depth again).
TEST(PixelFormat, WriteOrder) {
    GeometryHost g("twin_frame_mosaic");
    ASSERT_EQ(g.set(FG_PIXELFORMAT, 804), 0);
    std::vector<std::string> names;
    for (const DesignWrite& w : GeometryHost::writes())
        names.push_back(w.name + "=" + w.value);
    EXPECT_THAT(names, ElementsAre("Buffer_0_PixelFormat=14", "Bayer_White_BayerInit=2", "Bayer_Bayer_BayerInit=2",
                                   "Buffer_0_SensorWidth=1024", "Buffer_0_SensorHeight=1", "Buffer_0_XMirror=0",
                                   "Buffer_0_YMirror=0", "Buffer_0_PixelFormat=14", "Buffer_0_XLength=1024",
                                   "Buffer_0_XOffset=0", "Buffer_0_YLength=1024", "Buffer_0_YOffset=0"));
}

// 48 bits per RGB16 pixel instead of 24: a mirrored frame gets half as wide.
TEST(PixelFormat, DeeperPixelsLowerTheMemoryLimits) {
    GeometryHost g("twin_frame_color");
    ASSERT_EQ(g.set(FG_SENSORHEIGHT, 65535), 0);
    ASSERT_EQ(g.set(FG_VANTAGEPOINT, 2), 0);
    const uint32_t rgb8 = uint32_t((uint64_t(512) << 27) / (24 * (65535 + 511)));
    EXPECT_EQ(g.maximum(FG_WIDTH), rgb8);
    ASSERT_EQ(g.set(FG_PIXELFORMAT, 1029), 0);
    EXPECT_EQ(g.maximum(FG_WIDTH), rgb8 / 2);
    EXPECT_EQ(g.maximum(FG_XOFFSET), rgb8 / 2 - 1024);
}

// ---------------------------------------------------------------- output format

// Every shipped design has inputs 0 to 4 for the five formats of its table,
// 8 to 16 bits, in a 16-bit pixel word.
TEST(OutputFormat, RouteSelectsTheInputAndShifts) {
    GeometryHost g("twin_frame_mosaic");
    for (unsigned port : {0u, 1u}) {
        sim::host::clearAccessLog();
        ASSERT_EQ(g.set(FG_FORMAT, 5, port), 0);  // FG_COL30
        const auto trash = [](const char* k, const char* v) {
            return DesignWrite{"OutputFormat_Convert"s + k + "_VirtualTrash_EnableTrash_Value", v, 0};
        };
        // The discard switches carry DMA index 0 on either port.
        EXPECT_THAT(GeometryHost::writes(),
                    ElementsAre(trash("0", "1"), trash("1", "0"), trash("2", "1"), trash("3", "1"), trash("4", "1"),
                                DesignWrite{"OutputFormat_DynamicShift_Shift_Value", "6", port},
                                DesignWrite{"OutputFormat_FG_FORMAT_SelectSource", "1", port}));
        EXPECT_EQ(g.maximum(FG_CUSTOM_BIT_SHIFT_RIGHT, port), 9u);
        EXPECT_EQ(g.get(FG_FORMAT, port), 5);
    }
}

TEST(OutputFormat, ShiftByAlignment) {
    struct Step {
        SdkParam param;
        double value;
        int code;
        int64_t shift;  // Shift_Value afterwards
    };
    struct Case {
        const char* deliverable;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        // The Bayer processing keeps 14 bits: right alignment of 16-bit output.
        {"twin_frame_mosaic",
         {{FG_FORMAT, 6, 0, 0},        // COL48, left
          {FG_BITALIGNMENT, 0, 0, 2},  // right: 16 - 14
          {FG_FORMAT, 9, 0, 2},        // COL42, right
          {FG_FORMAT, 2, 0, 8},        // COL24
          {FG_BITALIGNMENT, 3, kErrValueRefused, 8},
          {FG_CUSTOM_BIT_SHIFT_RIGHT, 8, kErrValueRefused, 8},  // COL24 shifts at most 7
          {FG_CUSTOM_BIT_SHIFT_RIGHT, 3, 0, 8},                 // kept, used in custom alignment only
          {FG_BITALIGNMENT, 2, 0, 11},                          // 16 - 8 + 3
          {FG_FORMAT, 6, 0, 3},
          {FG_CUSTOM_BIT_SHIFT_RIGHT, 15, 0, 15},
          {FG_FORMAT, 2, kErrValueRefused, 15},  // 16 - 8 + 15 leaves the word
          {FG_BITALIGNMENT, 1, 0, 0},
          {FG_FORMAT, 2, 0, 8},                         // left: the custom shift is not clipped ...
          {FG_BITALIGNMENT, 2, kErrValueRefused, 8}}},  // ... and refuses the custom alignment
        {"solo_frame_mono",
         {{FG_FORMAT, 1, 0, 0},                   // GRAY16, left
          {FG_BITALIGNMENT, 0, 0, 0},             // right: the same for 16 bits here
          {FG_FORMAT, 22, 0, 4},                  // GRAY12
          {FG_FORMAT, 2, kErrValueRefused, 4}}},  // a colour format
    };
    for (const Case& c : cases) {
        GeometryHost g(c.deliverable);
        for (const Step& s : c.steps) {
            const double before = g.get(s.param);
            EXPECT_EQ(g.set(s.param, s.value), s.code)
                << c.deliverable << ": id " << applet::catalogue::sdkId(s.param) << " := " << s.value;
            EXPECT_EQ(g.get(s.param), s.code == 0 ? s.value : before);
            EXPECT_EQ(GeometryHost::peek("OutputFormat_DynamicShift_Shift_Value"), s.shift)
                << c.deliverable << ": id " << applet::catalogue::sdkId(s.param) << " := " << s.value;
        }
    }
    // The custom maximum follows the format, not the stored shift.
    GeometryHost g("twin_frame_color");
    ASSERT_EQ(g.set(FG_FORMAT, 6), 0);
    ASSERT_EQ(g.set(FG_CUSTOM_BIT_SHIFT_RIGHT, 12), 0);
    ASSERT_EQ(g.set(FG_FORMAT, 7), 0);
    EXPECT_EQ(g.maximum(FG_CUSTOM_BIT_SHIFT_RIGHT), 11u);
    EXPECT_EQ(g.get(FG_CUSTOM_BIT_SHIFT_RIGHT), 12);
}

TEST(OutputFormat, RefusedDiscardSwitchRestoresTheFormat) {
    GeometryHost g("twin_frame_color");
    sim::host::injectFailure("Device1_Process0_OutputFormat_Convert2_VirtualTrash_EnableTrash_Value", kErrInjected,
                             sim::host::Op::Set);
    EXPECT_EQ(g.set(FG_FORMAT, 7), kErrAccessRefused);
    EXPECT_EQ(g.get(FG_FORMAT), 2);
    EXPECT_EQ(writesNamed("OutputFormat_Convert").size(), 2u);  // inputs 0 and 1 stay written
    EXPECT_TRUE(writesNamed("OutputFormat_DynamicShift").empty());
    // A refused shift write gives the host's code; the alignment goes back.
    sim::host::clearFailures();
    sim::host::injectFailure("Device1_Process0_OutputFormat_DynamicShift_Shift_Value", -78, sim::host::Op::Set);
    EXPECT_EQ(g.set(FG_BITALIGNMENT, 0), -78);
    EXPECT_EQ(g.get(FG_BITALIGNMENT), 1);
}

// A design whose inputs 2 and 0 both deliver FG_COL24, that lacks FG_COL48
// and whose input 1 has no discard switch.
TEST(OutputFormat, InputsAsTheDesignListsThem) {
    std::ifstream shipped(std::string(KELO_DESIGNS_DIR) + "/twin_frame_color.hap");
    std::stringstream text;
    text << shipped.rdbuf();
    std::string design = text.str();
    // Gives a text constant of process 0's output-format stage a new value.
    const auto setText = [&](const std::string& name, const std::string& value) {
        const std::string head = "Device1_Process0_OutputFormat_FG_FORMAT_" + name + " text ro \"";
        const size_t at = design.find(head);
        ASSERT_NE(at, std::string::npos) << name;
        const size_t first = at + head.size();
        design.replace(first, design.find('"', first) - first, value);
    };
    setText("NoOfInputs", "4");
    setText("Input2", "FG_COL24");
    setText("InputFlag1", "0");

    ExternalDesign external("twin_frame_color", design);
    GeometryHost g("twin_frame_color");
    ASSERT_EQ(g.set(FG_FORMAT, 2), 0);
    const auto trash = [](const char* k, const char* v) {
        return DesignWrite{"OutputFormat_Convert"s + k + "_VirtualTrash_EnableTrash_Value", v, 0};
    };
    // The later of two matching inputs is selected, with its depth.
    EXPECT_THAT(GeometryHost::writes(), ElementsAre(trash("0", "0"), trash("2", "0"), trash("3", "1"),
                                                    DesignWrite{"OutputFormat_DynamicShift_Shift_Value", "8"},
                                                    DesignWrite{"OutputFormat_FG_FORMAT_SelectSource", "2"}));
    sim::host::clearAccessLog();
    EXPECT_EQ(g.set(FG_FORMAT, 6), kErrValueRefused);  // in the table, not in the design
    EXPECT_EQ(g.get(FG_FORMAT), 2);
    EXPECT_EQ(writesNamed("OutputFormat_Convert").size(), 3u);
    EXPECT_TRUE(writesNamed("OutputFormat_FG_FORMAT").empty());
}

// ---------------------------------------------------------------- Bayer start pattern

// The start code over pattern, vantage point and the parity of the region's
// distance from the sensor edge it starts at.
TEST(BayerPattern, StartCodeFollowsPatternVantagePointAndParity) {
    struct Case {
        int32_t pixelFormat;
        std::vector<std::pair<SdkParam, double>> geometry;  // applied in order after the format
        int64_t code;
    };
    const std::vector<Case> cases = {
        // Even distances: the table of pattern against vantage point.
        {817, {{FG_VANTAGEPOINT, 0}}, 0},
        {817, {{FG_VANTAGEPOINT, 1}}, 1},
        {817, {{FG_VANTAGEPOINT, 2}}, 2},
        {817, {{FG_VANTAGEPOINT, 3}}, 3},
        {833, {{FG_VANTAGEPOINT, 1}}, 0},
        {833, {{FG_VANTAGEPOINT, 2}}, 3},
        {801, {{FG_VANTAGEPOINT, 3}}, 1},
        {785, {{FG_VANTAGEPOINT, 3}}, 0},
        // Odd y offset at a top vantage point flips bit 1.
        {785, {{FG_HEIGHT, 1000}, {FG_YOFFSET, 1}}, 1},
        // Top-right: 1024 - 8 - 1000 is even.
        {801, {{FG_WIDTH, 1000}, {FG_XOFFSET, 8}, {FG_VANTAGEPOINT, 1}}, 3},
        // Top-right with an odd sensor width: bit 0 flips back.
        {801, {{FG_SENSORWIDTH, 1025}, {FG_VANTAGEPOINT, 1}}, 2},
        // Bottom-right, 1 line from the bottom edge: the odd distance cancels the mirror.
        {833, {{FG_HEIGHT, 1023}, {FG_VANTAGEPOINT, 3}}, 0},
        // Bottom-left, 21 lines from the bottom edge: the odd distance cancels the mirror.
        {785, {{FG_HEIGHT, 1000}, {FG_YOFFSET, 3}, {FG_VANTAGEPOINT, 2}}, 3},
    };
    for (const Case& c : cases) {
        GeometryHost g("solo_frame_mosaic");
        ASSERT_EQ(g.set(FG_PIXELFORMAT, c.pixelFormat), 0);
        for (const auto& [param, value] : c.geometry)
            ASSERT_EQ(g.set(param, value), 0);
        EXPECT_EQ(GeometryHost::peek("Bayer_White_BayerInit"), c.code) << c.pixelFormat;
        EXPECT_EQ(GeometryHost::peek("Bayer_Bayer_BayerInit"), c.code) << c.pixelFormat;
    }
}

// ---------------------------------------------------------------- white balance

TEST(WhiteBalance, FactorLimitsAndTheCoefficientWritten) {
    struct Case {
        const char* deliverable;
        const char* module;  // where the coefficients sit
    };
    for (const Case& c : {Case{"twin_frame_mosaic", "Bayer_White_"}, Case{"twin_scan_color", "WhiteBalance_White_"},
                          Case{"solo_frame_color", "WhiteBalance_White_"}}) {
        for (const auto& [factor, colour] :
             {std::pair{FG_SCALINGFACTOR_RED, "Red"}, std::pair{FG_SCALINGFACTOR_GREEN, "Green"},
              std::pair{FG_SCALINGFACTOR_BLUE, "Blue"}}) {
            GeometryHost g(c.deliverable);
            const unsigned port = unsigned(g.profile.portCount) - 1;
            const std::string coefficient =
                GeometryHost::designName(c.module + std::string(colour) + "Coefficient", port);
            for (const double refused : {-0.0009765625, 3.9990235, 4.0, std::numeric_limits<double>::quiet_NaN()})
                EXPECT_EQ(g.set(factor, refused, port), kErrValueRefused)
                    << c.deliverable << " " << colour << " " << refused;
            EXPECT_TRUE(GeometryHost::writes().empty());
            for (const double accepted : {3.9990234375, 0.0, 1.5}) {
                sim::host::clearAccessLog();
                ASSERT_EQ(g.set(factor, accepted, port), 0) << c.deliverable << " " << colour;
                EXPECT_EQ(g.get(factor, port), accepted);
                EXPECT_EQ(sim::host::peekDouble(coefficient), accepted) << coefficient;
                const auto writes = GeometryHost::writes();
                ASSERT_EQ(writes.size(), 1u);
                EXPECT_EQ(writes[0].type, FG_PARAM_TYPE_DOUBLE);
                EXPECT_EQ(writes[0].dma, port);
            }
            sim::host::injectFailure(coefficient, kErrInjected, sim::host::Op::Set);
            EXPECT_EQ(g.set(factor, 2.0, port), kErrInjected);
            EXPECT_EQ(g.get(factor, port), 1.5);
        }
    }
}

TEST(WhiteBalance, GrayDeliverablesHaveNoFactors) {
    GeometryHost g("solo_frame_mono");
    double value = 1.0;
    EXPECT_EQ(g.setRaw(FG_SCALINGFACTOR_RED, &value, 0, FG_PARAM_TYPE_DOUBLE), kErrInvalidParameter);
}

}  // namespace
}  // namespace kelo::test
