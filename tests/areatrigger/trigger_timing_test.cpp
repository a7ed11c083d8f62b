// The frame-rate generator and the pulse form generators end to end: the
// worked examples of the period and tick arithmetic on both ports, the
// refusals (kErrValueRefused, kErrValueType, kErrTimingConflict) that leave
// the cached value, the limits the description follows, the pulse
// multiplier, and a non-default trigger set-up that a saved configuration
// restores.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "GeometryHost.h"
#include "TempDir.h"
#include "TriggerNames.h"

namespace kelo::test {
namespace {

using enum SdkParam;
using ::testing::ElementsAreArray;
using namespace trigger;

// NaN and infinity are passed to the setters to show that non-finite input is refused like
// out-of-range input.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Name prefix of pulse form generator k on the port, in the form the write log uses. injectFailure
// needs "Device1_Process2_" added in front of it.
std::string generator(unsigned port, int k) {
    return cam(port) + "PulseFormGenerators_PulseFormGenerator" + std::to_string(k) + "_";
}

// Each pulse form generator's four settings are consecutive SdkParam values after
// FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE, in the order downscale, phase, delay, width. Generator 2's
// width is therefore base + 4*2 + 3 = base + 11, which depends on the enum's layout.
SdkParam pulseParam(int k, int which) { return SdkParam(int(FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE) + 4 * k + which); }
SdkParam downscaleOf(int k) { return pulseParam(k, 0); }
SdkParam phaseOf(int k) { return pulseParam(k, 1); }
SdkParam delayOf(int k) { return pulseParam(k, 2); }
SdkParam widthOf(int k) { return pulseParam(k, 3); }

// Cases run in order on each port, so a refused rate is compared with whatever the previous
// accepted case left. An accepted rate writes only the minimum period count.
TEST(FrameRate, PeriodsAndRefusals) {
    struct Case {
        double rate;
        int code;
        const char* period;  // written when accepted
    };
    // The written counts match 8 ns ticks less ten. 8 Hz is 125 ms, or 15625000 ticks, written as
    // 15624990. 1000 Hz gives 125000 and 124990. 249999 Hz is 500.002 ticks, rounded up to 501 and
    // written as 491. 0.029 Hz is refused, while 0.0291038304567337 Hz, a period of about 2^32
    // ticks, is accepted.
    const Case cases[] = {
        {8, 0, "15624990"},
        {0.0291038304567337, 0, "4294967287"},
        {249999, 0, "491"},
        {250000, kErrTimingConflict, nullptr},    // the 4 us period is not longer than the 4 us widths
        {12500000, kErrTimingConflict, nullptr},  // in range, but no width fits 80 ns
        {12500000.5, kErrValueRefused, nullptr},
        {0.029, kErrValueRefused, nullptr},
        {0, kErrValueRefused, nullptr},
        {-8, kErrValueRefused, nullptr},
        {kNan, kErrValueRefused, nullptr},
        {kInf, kErrValueRefused, nullptr},
        {1000, 0, "124990"},
    };
    // The 250000 and 12500000 Hz refusals are timing conflicts against the start-up widths, which
    // the case comments give as 4 µs.
    GeometryHost g("twin_frame_mosaic");
    for (unsigned port : {0u, 1u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("port " + std::to_string(port) + " rate " + std::to_string(c.rate));
            const double before = g.get(FG_TRIGGER_FRAMESPERSECOND, port);
            sim::host::clearAccessLog();
            EXPECT_EQ(g.set(FG_TRIGGER_FRAMESPERSECOND, c.rate, port), c.code);
            // The cached rate is the requested value itself, not the rate its rounded tick count
            // would give.
            EXPECT_DOUBLE_EQ(g.get(FG_TRIGGER_FRAMESPERSECOND, port), c.code == 0 ? c.rate : before);
            std::vector<DesignWrite> expected;
            if (c.period) expected.push_back({cam(port) + "Generators_Generator_MinimumPeriod_Number", c.period, port});
            EXPECT_THAT(GeometryHost::writes(), ElementsAreArray(expected));
        }
    }
}

// Delays and widths are in µs and become 8 ns ticks rounded to nearest, at least one tick. 0 and
// 0.004 become 1 tick (0.008), 0.012 is 1.5 ticks and becomes 2, and 4.0001 is 500.0125 ticks and
// becomes 500. The read-back is ticks times 8 ns.
TEST(PulseForms, TicksReadBackAndRefusals) {
    struct Case {
        int generator;
        int which;  // 2 delay, 3 width
        double value;
        int code;
        const char* ticks;  // written when accepted
        double readBack;
    };
    // The rows share one host, so a refused row's readBack is the value its setting already had.
    // Generator 1's width, for one, is never set here and reads 4.
    const Case cases[] = {
        {0, 2, 0, 0, "1", 0.008},
        {1, 2, 0.004, 0, "1", 0.008},
        {2, 2, 0.012, 0, "2", 0.016},
        {3, 3, 1, 0, "125", 1},
        {0, 3, 4.0001, 0, "500", 4},
        {1, 3, 0.5, kErrValueRefused, nullptr, 4},
        {2, 3, kInf, kErrValueRefused, nullptr, 4},
        {3, 2, kNan, kErrValueRefused, nullptr, 0.008},
        {0, 2, -0.1, kErrValueRefused, nullptr, 0.008},
        {1, 2, 3.4e7 + 1, kErrValueRefused, nullptr, 0.008},
        // A count that does not fit the 32-bit register is refused before
        // the period is consulted; one that fits but is longer than the
        // 125 ms period of 8 Hz is a timing conflict.
        {2, 3, 34359738.37, kErrValueRefused, nullptr, 4},
        {2, 3, 34359738.36, kErrTimingConflict, nullptr, 4},
        // A delay as long as the period fails, one tick less passes; a delay
        // that would be programmed as the period fails too.
        {3, 2, 125000, kErrTimingConflict, nullptr, 0.008},
        {3, 2, 124999.997, kErrTimingConflict, nullptr, 0.008},
        {3, 2, 124999.992, 0, "15624999", 124999.992},
    };
    GeometryHost g("twin_frame_color");
    for (unsigned port : {0u, 1u}) {
        for (const Case& c : cases) {
            const SdkParam param = pulseParam(c.generator, c.which);
            SCOPED_TRACE("port " + std::to_string(port) + " generator " + std::to_string(c.generator) + " " +
                         (c.which == 2 ? "delay " : "width ") + std::to_string(c.value));
            sim::host::clearAccessLog();
            // Only accepted rows write, and then just the one delay or width register, while
            // refusals write nothing.
            EXPECT_EQ(g.set(param, c.value, port), c.code);
            EXPECT_DOUBLE_EQ(g.get(param, port), c.readBack);
            std::vector<DesignWrite> expected;
            // which 2 selects the Delay_Delay_Width register and which 3 selects Width_Width.
            if (c.ticks)
                expected.push_back({generator(port, c.generator) + (c.which == 2 ? "Delay_Delay_Width" : "Width_Width"),
                                    c.ticks, port});
            EXPECT_THAT(GeometryHost::writes(), ElementsAreArray(expected));
        }
        // A refused write keeps the cached value: the next rate check still
        // passes with what the design holds.
        sim::host::injectFailure("Device1_Process2_" + generator(port, 1) + "Delay_Delay_Width", kErrInjected,
                                 sim::host::Op::Set, 1);
        // 3 µs would fit the period, so the error is the injected one, and the cached delay stays
        // at the 0.008 set by the rows.
        EXPECT_EQ(g.set(delayOf(1), 3.0, port), kErrInjected);
        EXPECT_DOUBLE_EQ(g.get(delayOf(1), port), 0.008);
        // Setting 8 Hz again must pass with generator 3's delay still at 15624999 ticks, one tick
        // under the 15625000-tick period.
        EXPECT_EQ(g.set(FG_TRIGGER_FRAMESPERSECOND, 8, port), 0);
    }
}

// Uses the default port of a single-port deliverable. The steps run in order, and each depends on
// the downscale and phase the earlier ones left.
TEST(PulseForms, DownscaleAndPhaseKeepEachOtherInRange) {
    GeometryHost g("solo_frame_mosaic");
    struct Step {
        SdkParam param;
        uint32_t value;
        int code;
    };
    // The phase is limited to downscale minus one and the downscale to at least phase plus one.
    // With phase 3, a downscale of 3 is refused and the record's minimum reads 4.
    const Step steps[] = {
        {phaseOf(2), 1, kErrValueRefused},  // only phase 0 with downscale 1
        {downscaleOf(2), 4, 0},
        {phaseOf(2), 3, 0},
        {downscaleOf(2), 3, kErrValueRefused},
        {downscaleOf(2), 8, kErrValueRefused},
        {downscaleOf(2), 0, kErrValueRefused},
        {phaseOf(2), 4, kErrValueRefused},
    };
    for (const Step& s : steps) {
        // A refusal must leave the value read before it.
        const double before = g.get(s.param);
        EXPECT_EQ(g.set(s.param, s.value), s.code) << int(s.param) << " := " << s.value;
        EXPECT_EQ(g.get(s.param), s.code == 0 ? s.value : before);
    }
    // The accepted downscale of 4 is found in generator 2's Downscale_SelectedPulse register of
    // process 1.
    EXPECT_EQ(GeometryHost::peek(generator(0, 2) + "Downscale_SelectedPulse", 1), 4);
    EXPECT_EQ(g.record(downscaleOf(2))->value.u32.min, 4u);
    EXPECT_EQ(g.record(downscaleOf(2))->value.u32.max, 7u);
    EXPECT_EQ(g.record(phaseOf(2))->value.u32.max, 3u);
    // Generator 1's downscale is never changed here, so its phase range is 0 to 0.
    EXPECT_EQ(g.record(phaseOf(1))->value.u32.max, 0u);  // downscale 1 since start-up

    // At 250000 Hz (4 us) a 7 us width needs a downscale of 2 at least.
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(g.set(widthOf(k), 1), 0);
    // With every width at 1 µs, each generator fits a 4 µs period. Generator 0 then takes
    // downscale 2 and a 7 µs width, which is under the 8 µs of two periods, before the rate is
    // raised.
    ASSERT_EQ(g.set(downscaleOf(0), 2), 0);
    ASSERT_EQ(g.set(widthOf(0), 7), 0);
    ASSERT_EQ(g.set(FG_TRIGGER_FRAMESPERSECOND, 250000), 0);
    sim::host::clearAccessLog();
    // Downscale 1 would put 7 µs into a single 4 µs period. That refusal returns kErrValueType
    // rather than kErrTimingConflict, keeps 2 and writes nothing.
    EXPECT_EQ(g.set(downscaleOf(0), 1), kErrValueType);
    EXPECT_EQ(g.get(downscaleOf(0)), 2);
    EXPECT_TRUE(GeometryHost::writes().empty());
    // Downscale 3 is accepted and narrows the phase range to 0 to 2.
    EXPECT_EQ(g.set(downscaleOf(0), 3), 0);
    EXPECT_EQ(g.record(phaseOf(0))->value.u32.max, 2u);
    // 8 us with a downscale of 3 stays within 3 periods; 12 us does not.
    EXPECT_EQ(g.set(widthOf(0), 8), 0);
    EXPECT_EQ(g.set(widthOf(0), 12), kErrTimingConflict);
    // A width must be strictly shorter than downscale times period. The 12 µs width equals three 4
    // µs periods, so it is refused and 8 remains.
    EXPECT_DOUBLE_EQ(g.get(widthOf(0)), 8);
}

// On each port, 10 and then 1 are accepted, 65536 and 0 are refused without writing, and 65535 is
// accepted as the largest value.
TEST(PulseForms, MultiplierKeepsTheSelectedPulseWithinTheDownscale) {
    GeometryHost g("twin_frame_mosaic");
    for (unsigned port : {0u, 1u}) {
        const std::string seq = cam(port) + "Generators_Sequence_";
        const DesignWrite clear{cam(port) + "Generators_ClearDownscale_Mode", "2", port};
        sim::host::clearAccessLog();
        EXPECT_EQ(g.set(FG_TRIGGER_MULTIPLY_PULSES, 10, port), 0);
        EXPECT_EQ(g.set(FG_TRIGGER_MULTIPLY_PULSES, 1, port), 0);
        EXPECT_EQ(g.set(FG_TRIGGER_MULTIPLY_PULSES, 65536, port), kErrValueRefused);
        EXPECT_EQ(g.set(FG_TRIGGER_MULTIPLY_PULSES, 0, port), kErrValueRefused);
        // Raising to 10 writes Downscale before SelectedPulse, and lowering to 1 writes
        // SelectedPulse before Downscale, so the selected pulse never exceeds the downscale
        // between writes. Each change ends with a downscale clear.
        EXPECT_THAT(GeometryHost::writes(),
                    ElementsAreArray(std::vector<DesignWrite>{{seq + "Downscale", "10", port},
                                                              {seq + "SelectedPulse", "10", port},
                                                              clear,
                                                              {seq + "SelectedPulse", "1", port},
                                                              {seq + "Downscale", "1", port},
                                                              clear}));
        EXPECT_EQ(g.set(FG_TRIGGER_MULTIPLY_PULSES, 65535, port), 0);
        EXPECT_EQ(g.get(FG_TRIGGER_MULTIPLY_PULSES, port), 65535);
    }
}

// A trigger set-up whose values only fit together loads back whole in each
// area-scan deliverable: the rate of 400 kHz fits only once the widths are
// 1 us, and starting the external mode and the queue re-apply that rate.
class TriggerConfiguration : public ::testing::TestWithParam<const char*> {};

// Sets every value on a first host and saves, then loads into a fresh host. It compares the
// read-back values and a few design registers.
TEST_P(TriggerConfiguration, NonDefaultSetUpLoadsBack) {
    const std::string deliverable = GetParam();
    const bool twin = deliverable.starts_with("twin");
    TempDir dir;
    const std::string path = dir.path("trigger.mcf");
    struct Value {
        unsigned port;
        SdkParam param;
        double value;
    };
    // Order matters: the widths drop to 1 µs before the 400 kHz rate is set, and downscale 4 comes
    // before phase 3, which needs it.
    std::vector<Value> setUp;
    for (int k = 0; k < 4; ++k)
        setUp.push_back({0, widthOf(k), 1});
    for (const Value& v : std::initializer_list<Value>{{0, downscaleOf(1), 4},
                                                       {0, phaseOf(1), 3},
                                                       {0, delayOf(1), 9},
                                                       {0, FG_TRIGGER_FRAMESPERSECOND, 400000},
                                                       {0, FG_TRIGGER_MULTIPLY_PULSES, 5},
                                                       {0, FG_AREATRIGGERMODE, 2},
                                                       {0, FG_TRIGGERSTATE, 0},
                                                       {0, FG_TRIGGERQUEUE_MODE, 1},
                                                       {0, FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD, 100},
                                                       {0, FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_OFF_THRESHOLD, 50},
                                                       {0, FG_TRIGGERIN_DEBOUNCE, 0.504},
                                                       {0, FG_TRIGGERIN_SRC, 18},
                                                       {0, FG_TRIGGERIN_POLARITY, 1},
                                                       {0, FG_TRIGGERIN_DOWNSCALE, 4},
                                                       {0, FG_TRIGGERIN_DOWNSCALE_PHASE, 2},
                                                       {0, FG_TRIGGERIN_STATS_SOURCE, 3},
                                                       {0, FG_TRIGGERIN_STATS_POLARITY, 1},
                                                       {0, FG_TRIGGERCAMERA_OUT_SELECT, 7},
                                                       {0, FG_TRIGGERCAMERA_GPO3, 42},
                                                       {0, FG_TRIGGEROUT_SELECT_GPO_2, 52},
                                                       {0, FG_TRIGGEROUT_SELECT_FRONT_GPO_1, 5},
                                                       {0, FG_TRIGGEROUT_STATS_SOURCE, 2},
                                                       {0, FG_TRIGGER_OUTPUT_EVENT_SELECT, 3},
                                                       {0, FG_CXP_TRIGGER_PACKET_MODE, 1}})
        setUp.push_back(v);
    // Port 1 values are added only for twin deliverables.
    if (twin)
        for (const Value& v : std::initializer_list<Value>{{1, widthOf(2), 2},
                                                           {1, FG_TRIGGER_FRAMESPERSECOND, 100},
                                                           {1, FG_AREATRIGGERMODE, 3},
                                                           {1, FG_TRIGGERSTATE, 1},
                                                           {1, FG_TRIGGEROUT_SELECT_GPO_3, 56},
                                                           {1, FG_TRIGGERCAMERA_GPO0, 9}})
            setUp.push_back(v);
    // The loaded host is compared with what the first host read back, since setters round values
    // such as delays and widths to ticks.
    std::vector<double> saved;
    {
        GeometryHost g(deliverable);
        for (const Value& v : setUp)
            ASSERT_EQ(g.set(v.param, v.value, v.port), 0) << int(v.param);
        for (const Value& v : setUp)
            saved.push_back(g.get(v.param, v.port));
        // Saves while the first host is alive. The block destroys that host before the second one
        // is built.
        ASSERT_EQ(g.plugin->x().Fg_saveConfig(g.plugin->fg(), path.c_str()), 0);
    }
    GeometryHost g(deliverable);
    ASSERT_EQ(g.plugin->x().Fg_loadConfig(g.plugin->fg(), path.c_str()), 0);
    for (size_t i = 0; i < setUp.size(); ++i)
        EXPECT_DOUBLE_EQ(g.get(setUp[i].param, setUp[i].port), saved[i])
            << int(setUp[i].param) << " on port " << setUp[i].port;
    // The trigger registers are in process 2 on twin deliverables and in process 1 on solo ones.
    const unsigned process = twin ? 2 : 1;
    // 400 kHz is 2.5 µs, or 312.5 ticks, rounded up to 313, and ten less gives 303. A 1 µs width
    // is 125 ticks. Port 0's mode 2 shows up as SelectExternal set to 1.
    EXPECT_EQ(GeometryHost::peek(cam(0) + "Generators_Generator_MinimumPeriod_Number", process), 303);
    EXPECT_EQ(GeometryHost::peek(cam(0) + "Generators_Queue_QueueFullValue_Number", process), 2040);
    EXPECT_EQ(GeometryHost::peek(cam(0) + "TriggerMode_SelectExternal_Select", process), 1);
    EXPECT_EQ(GeometryHost::peek(cam(0) + "PulseFormGenerators_PulseFormGenerator0_Width_Width", process), 125);
    EXPECT_EQ(GeometryHost::peek("Trigger_TriggerInput_Debounce8_Prescale_Period", process), 21);
    if (twin) {
        // Port 1's mode 3 shows up as its slave-mode switch set to 1.
        EXPECT_EQ(GeometryHost::peek("Trigger_TriggerCam1_Synchronize_SlaveMode_Select", process), 1);
    }
}

// Runs the save-and-load test for each of the six frame deliverables.
INSTANTIATE_TEST_SUITE_P(AreaScan, TriggerConfiguration,
                         ::testing::Values("twin_frame_mosaic", "twin_frame_color", "twin_frame_mono",
                                           "solo_frame_mosaic", "solo_frame_color", "solo_frame_mono"));

}  // namespace
}  // namespace kelo::test
