// The line-scan trigger rules on their own: the numbers that the setters
// hand to the design, with the worked examples the setters must reproduce.
#include <gtest/gtest.h>

#include <cstdint>

#include "TestErrorCodes.h"
#include "linescan/LineScanRules.h"

namespace {

using namespace kelo::applet::linescan;
using namespace kelo::test;

// The expectations fit rounding to the nearest 24 ns period: 0.112 µs is 112 ns, or 4.67 periods,
// giving 5; 30 µs is 30000 ns, exactly 1250; 0.008 µs is 8 ns, or 0.33 periods, giving 0.
TEST(LineScanRules, DebouncePrescalerCountsWhole24NanosecondPeriods) {
    struct Case {
        double microseconds;
        uint32_t prescaler;
    };
    for (const Case c : {Case{0.112, 5}, Case{30.0, 1250}, Case{0.008, 0}})
        EXPECT_EQ(debouncePrescaler(c.microseconds), c.prescaler) << c.microseconds;
}

// Modes 1 and 6 return the period itself when it is small (100). A large period (2000) is capped
// at kLineExposureLimit. Modes 2 and 5 always give the limit, even for a period of 0.512.
TEST(LineScanRules, ExposureMaximumFollowsThePeriodOnlyWhenTheGrabberTimesTheLines) {
    EXPECT_EQ(exposureMaximum(1, 100.0), 100.0);
    EXPECT_EQ(exposureMaximum(6, 100.0), 100.0);
    EXPECT_EQ(exposureMaximum(1, 2000.0), kLineExposureLimit);
    EXPECT_EQ(exposureMaximum(2, 100.0), kLineExposureLimit);
    EXPECT_EQ(exposureMaximum(5, 0.512), kLineExposureLimit);
    // A zero period publishes the smallest positive normal double rather than 0.
    EXPECT_EQ(publishedMaximum(0.0), 2.2250738585072014e-308);
    EXPECT_EQ(publishedMaximum(100.0), 100.0);
}

// Sources 0 to 7 select themselves, and sources 16 to 19 select 8 to 11, so 17 maps to 9. The gaps
// on either side of those ranges throw an int.
TEST(LineScanRules, TriggerInputSelects) {
    EXPECT_EQ(inputSelectOf(0), 0u);
    EXPECT_EQ(inputSelectOf(7), 7u);
    EXPECT_EQ(inputSelectOf(17), 9u);
    EXPECT_EQ(inputSelectOf(19), 11u);
    for (int32_t unmapped : {-1, 8, 15, 20})
        EXPECT_THROW(inputSelectOf(unmapped), int) << unmapped;
    struct Case {
        SdkParam param;
        int32_t source;
        uint32_t kind;
        uint32_t select;
    };
    // The kind follows the parameter and the source, while the select follows inputSelectOf.
    // Source -1 on FG_IMGTRIGGERINSRC is accepted, with kind 4 and select 0.
    for (const Case c : {Case{SdkParam::FG_LINETRIGGERINSRC, 3, 0, 3}, Case{SdkParam::FG_SHAFTENCODERINSRC, 16, 1, 8},
                         Case{SdkParam::FG_IMGTRIGGERINSRC, -1, 4, 0}, Case{SdkParam::FG_IMGTRIGGERINSRC, 18, 2, 10}}) {
        const InputWrite w = inputWriteOf(c.param, c.source);
        EXPECT_EQ(w.kind, c.kind);
        EXPECT_EQ(w.select, c.select);
    }
}

// Every mode gives four writes in a fixed order: YOffset zeroed, then YLength, then the real
// YOffset 12, then ImageHeight 300. Only the YLength value depends on the mode.
TEST(LineScanRules, WindowPerImageTriggerMode) {
    struct Case {
        int32_t mode;
        uint32_t length;
    };
    for (const Case c : {Case{0, 300}, Case{2, 300}, Case{5, 300}, Case{6, 8388607}, Case{8, 4096}}) {
        const auto writes = windowWrites({c.mode, 300, 12, 4096});
        EXPECT_EQ(writes[0].param, Qor::Trigger_Trigger_YOffset);
        EXPECT_EQ(writes[0].value, 0u);
        EXPECT_EQ(writes[1].param, Qor::Trigger_Trigger_YLength);
        EXPECT_EQ(writes[1].value, c.length) << c.mode;
        EXPECT_EQ(writes[2].param, Qor::Trigger_Trigger_YOffset);
        EXPECT_EQ(writes[2].value, 12u);
        EXPECT_EQ(writes[3].param, Qor::ImageHeight_ImageHeight);
        EXPECT_EQ(writes[3].value, 300u);
    }
}

// Every signal of the routing tables, with one and with two cameras.
TEST(LineScanRules, SignalToSelectCode) {
    // cameraOne marks signals that throw when only one camera is configured.
    struct Case {
        int32_t signal;
        uint32_t select;
        bool cameraOne;
    };
    const Case cases[] = {
        {2000, 1, false},  {2001, 2, false},  {2002, 3, false},  {2007, 4, false},  {2008, 5, false},
        {2010, 6, true},   {2011, 7, true},   {2012, 8, true},   {2017, 9, true},   {2018, 10, true},
        {1001, 21, false}, {1031, 24, false}, {1071, 28, false}, {1081, 29, false}, {1111, 32, false},
        {2100, 33, false}, {2101, 34, false}, {2102, 35, false}, {2103, 36, false}, {2110, 37, true},
        {2111, 38, true},  {2112, 39, true},  {2113, 40, true},
    };
    for (const Case& c : cases) {
        for (int cameras : {1, 2}) {
            // Only the polarity-1 call is checked for the throw on one camera.
            if (c.cameraOne && cameras == 1) {
                EXPECT_THROW(outputMapping(c.signal, 1, cameras), int) << c.signal;
                continue;
            }
            const OutputMapping low = outputMapping(c.signal, 0, cameras);
            const OutputMapping high = outputMapping(c.signal, 1, cameras);
            EXPECT_EQ(low.select, c.select) << c.signal;
            EXPECT_EQ(high.select, c.select) << c.signal;
            // Polarity 0 sets invert, polarity 1 clears it; the select code does not depend on
            // polarity.
            EXPECT_EQ(low.invert, 1u) << c.signal;
            EXPECT_EQ(high.invert, 0u) << c.signal;
        }
    }
    // The constant levels ignore the polarity.
    for (int32_t polarity : {0, 1}) {
        // kGnd and kVcc share select 0 and differ only in invert, 0 for kGnd and 1 for kVcc.
        EXPECT_EQ(outputMapping(kGnd, polarity, 1).select, 0u);
        EXPECT_EQ(outputMapping(kGnd, polarity, 1).invert, 0u);
        EXPECT_EQ(outputMapping(kVcc, polarity, 2).select, 0u);
        EXPECT_EQ(outputMapping(kVcc, polarity, 2).invert, 1u);
    }
    // Unknown signals throw kErrAccessRefused even with two cameras.
    for (int32_t unknown : {0, 3, 2009, 2104, 1002}) {
        try {
            outputMapping(unknown, 1, 2);
            ADD_FAILURE() << unknown;
        } catch (int code) {
            EXPECT_EQ(code, kErrAccessRefused);
        }
    }
}

TEST(LineScanRules, DigitalOutputOnlyWhileBothOutputsAreConstant) {
    // The first output gives bit 0 and the second gives bit 1, with kVcc as 1.
    EXPECT_EQ(digitalOutputOf(kGnd, kGnd), 0);
    EXPECT_EQ(digitalOutputOf(kVcc, kGnd), 1);
    EXPECT_EQ(digitalOutputOf(kGnd, kVcc), 2);
    EXPECT_EQ(digitalOutputOf(kVcc, kVcc), 3);
    // Any signal that is not constant makes the result -1.
    EXPECT_EQ(digitalOutputOf(1001, kVcc), -1);
    EXPECT_EQ(digitalOutputOf(kVcc, 2000), -1);
}

TEST(LineScanRules, PulseCountDifferenceKeepsItsSign) {
    // Bit 32 acts as the sign of a 33-bit value: 0x1FFFFFFFF minus 2^33 is -1, and 0x100000000
    // gives -2^32, while 0xFFFFFFFF stays positive.
    EXPECT_EQ(pulseCountDifference(0x1FFFFFFFFull), -1);
    EXPECT_EQ(pulseCountDifference(5), 5);
    EXPECT_EQ(pulseCountDifference(0x100000000ull), -4294967296ll);
    EXPECT_EQ(pulseCountDifference(0xFFFFFFFFull), 4294967295ll);
}

}  // namespace
