// The area trigger's arithmetic and signal translation, from the worked
// examples: frame-rate periods, pulse ticks, the period test, debounce ticks
// and the select pairs of the output signals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "areatrigger/Signals.h"
#include "areatrigger/TriggerTiming.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet::areatrigger {
namespace {

namespace trigger = timing::trigger;

TEST(TriggerTiming, MinimumPeriodOfRates) {
    struct Case {
        double rate;
        uint32_t written;
    };
    // A rate whose exact period is N ticks comes out as N - 1, less 9.
    const Case cases[] = {
        {8, 15624990}, {trigger::kLowestRate, 4294967287u}, {trigger::kHighestRate, 0}, {249999, 491}, {1000, 124990},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trigger::minimumPeriodValue(c.rate), c.written) << c.rate;
    // Below the lowest rate the period no longer fits the register.
    EXPECT_THROW(trigger::minimumPeriodValue(0.029), int);
    EXPECT_THROW(trigger::minimumPeriodValue(14000000), int);
}

TEST(TriggerTiming, PulseTicksRoundHalfUpAndRefuseWhatDoesNotFit) {
    struct Case {
        double microseconds;
        uint32_t delay;  // as programmed: never 0
    };
    const Case cases[] = {{0, 1}, {0.004, 1}, {0.012, 2}, {1, 125}, {4, 500}, {4.0001, 500}, {3.4e7, 4250000000u}};
    for (const Case& c : cases)
        EXPECT_EQ(trigger::delayTicks(c.microseconds), c.delay) << c.microseconds;
    EXPECT_EQ(trigger::ticksOfMicroseconds(0), 0u);
    EXPECT_EQ(trigger::ticksOfMicroseconds(34359738.36), 4294967295u);
    for (double refused : {34359738.37, 6.8e7, -1.0, double(NAN), double(INFINITY)}) {
        try {
            trigger::ticksOfMicroseconds(refused);
            ADD_FAILURE() << refused << " accepted";
        } catch (int code) {
            EXPECT_EQ(code, errors::kErrValueRefused) << refused;
        }
    }
    EXPECT_DOUBLE_EQ(double(trigger::microsecondsOfTicks(1)), 0.008);
    EXPECT_DOUBLE_EQ(double(trigger::microsecondsOfTicks(500)), 4.0);
}

TEST(TriggerTiming, PeriodTestAgainstProgrammedTicks) {
    const long double width = trigger::microsecondsOfTicks(500);
    const long double delay = trigger::microsecondsOfTicks(1);
    // A 4 us period is not longer than a 4 us width; 249999 Hz is.
    EXPECT_FALSE(trigger::fitsPeriod(250000, 1, {delay, width}));
    EXPECT_TRUE(trigger::fitsPeriod(249999, 1, {delay, width}));
    // A downscale of n stretches the times over n periods, up to but not
    // including n periods.
    EXPECT_TRUE(trigger::fitsPeriod(250000, 2, {trigger::microsecondsOfTicks(999)}));
    EXPECT_FALSE(trigger::fitsPeriod(250000, 2, {trigger::microsecondsOfTicks(1000)}));
    EXPECT_FALSE(trigger::fitsPeriod(250000, 0, {delay}));
}

TEST(TriggerTiming, DebounceAndInputFrequency) {
    EXPECT_EQ(trigger::debounceTicks(0.048), 2u);
    EXPECT_EQ(trigger::debounceTicks(1.512), 63u);
    EXPECT_EQ(trigger::debounceTicks(1.0), 42u);
    EXPECT_DOUBLE_EQ(trigger::debounceMicroseconds(42), 1.008);
    EXPECT_DOUBLE_EQ(trigger::debounceMicroseconds(2), 0.048);
    EXPECT_DOUBLE_EQ(trigger::debounceMicroseconds(63), 1.512);
    EXPECT_TRUE(std::isinf(trigger::frequencyOfPeriod(0)));
    EXPECT_NEAR(trigger::frequencyOfPeriod(125000), 1000.0, 1e-9);
}

TEST(Signals, SelectPairsPerPort) {
    struct Case {
        int32_t signal;
        int port;
        SelectPair pair;
    };
    const Case cases[] = {
        {2, 1, {6, 0}},                     // PULSEGEN2 on port 1
        {7, 0, {1, 1}},                     // NOT_PULSEGEN1
        {7, 1, {5, 1}},   {5, 0, {20, 1}},  // VCC
        {4, 1, {20, 0}},                    // GND
        {42, 0, {18, 1}},                   // NOT_BYPASS_FRONT_GPI_2
        {56, 0, {6, 0}},                    // CAM_B_PULSEGEN2, the same on either port
        {56, 1, {6, 0}},  {63, 1, {3, 1}},  // CAM_A_NOT_PULSEGEN3
        {17, 0, {15, 0}},                   // BYPASS_GPI_7
        {20, 1, {8, 1}},                    // NOT_BYPASS_GPI_0
    };
    for (const Case& c : cases) {
        const auto pair = selectPairOf(c.signal, c.port);
        ASSERT_TRUE(pair.has_value()) << c.signal;
        EXPECT_EQ(*pair, c.pair) << c.signal << " on port " << c.port;
    }
    for (int32_t none : {-1, 18, 28, 44, 49, 68})
        EXPECT_FALSE(selectPairOf(none, 0).has_value()) << none;

    // The invert bit is 1 exactly for 5 to 9, 20 to 27, 40 to 43 and 60 to 67.
    for (int32_t v = 0; v < 70; ++v) {
        const auto pair = selectPairOf(v, 0);
        if (!pair) continue;
        const bool inverted = (v >= 5 && v <= 9) || (v >= 20 && v <= 27) || (v >= 40 && v <= 43) || v >= 60;
        EXPECT_EQ(pair->invert, inverted ? 1u : 0u) << v;
    }
}

TEST(Signals, BoardFormOfTheOwnGenerators) {
    EXPECT_EQ(boardSignalOf(2, 1), 56);
    EXPECT_EQ(boardSignalOf(2, 0), 52);
    EXPECT_EQ(boardSignalOf(6, 0), 60);
    EXPECT_EQ(boardSignalOf(9, 1), 67);
    EXPECT_EQ(boardSignalOf(5, 1), 5);
    EXPECT_EQ(boardSignalOf(64, 0), 64);
    // The board form selects what the port's own value selects.
    for (int port = 0; port < 2; ++port)
        for (int32_t v : {0, 1, 2, 3, 6, 7, 8, 9})
            EXPECT_EQ(selectPairOf(boardSignalOf(v, port), port), selectPairOf(v, port)) << v << " port " << port;
}

}  // namespace
}  // namespace kelo::applet::areatrigger
