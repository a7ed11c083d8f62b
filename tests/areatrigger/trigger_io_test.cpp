// The trigger queue, software trigger, trigger inputs, output routing and
// monitoring end to end: the software trigger's checks and its burst under
// the parameter lock, fill levels and flags from poked status values, the
// queue's design writes, debounce ticks, the signal tables per port, and the
// CoaXPress trigger packet mode of every deliverable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "GeometryHost.h"
#include "TriggerNames.h"

namespace kelo::test {
namespace {

using enum SdkParam;
using ::testing::ElementsAreArray;
using namespace trigger;

// poke and peek take this as the process index, so status values poked with it reach only the
// trigger module of the two-port designs; the solo designs use kSoloTrigger.
constexpr unsigned kTwinTrigger = 2;  // the trigger process of the two-port designs
constexpr unsigned kSoloTrigger = 1;

// Puts a port into a mode and state, with the queue on or off.
void enter(GeometryHost& g, unsigned port, int32_t mode, int32_t state, int32_t queue) {
    // The state goes to SS before the mode and queue change and only then to the wanted state, so
    // each case starts the same way whatever the previous case left. ASSERT_EQ in a void helper
    // returns only from the helper, so callers keep running after a failed step here.
    ASSERT_EQ(g.set(FG_TRIGGERSTATE, SS, port), 0);
    ASSERT_EQ(g.set(FG_AREATRIGGERMODE, mode, port), 0);
    ASSERT_EQ(g.set(FG_TRIGGERQUEUE_MODE, queue, port), 0);
    ASSERT_EQ(g.set(FG_TRIGGERSTATE, state, port), 0);
}

// The generator's state as the design reports it.
void generator(unsigned port, uint64_t maximumReached, uint64_t waiting, uint64_t status = 0) {
    // All three values go to the twin trigger process, so this helper fits only the two-port
    // designs. The status default of 0 also clears queue-full bits a previous case poked.
    GeometryHost::poke(cam(port) + "Generators_Generator_MaximumReached_Status", maximumReached, kTwinTrigger);
    GeometryHost::poke(cam(port) + "Generators_QueueValue_Status", waiting, kTwinTrigger);
    GeometryHost::poke("Trigger_Monitoring_ReadQueueStatus_Status", status, kTwinTrigger);
}

// Counts only writes of "2" to this port's software trigger mode that carry the port as their dma,
// so the access log must be cleared before the call being measured.
size_t pulsesWritten(unsigned port) {
    size_t n = 0;
    for (const DesignWrite& w : GeometryHost::writes())
        if (w.name == cam(port) + "TriggerMode_SoftwareTrigger_Mode" && w.value == "2" && w.dma == port) ++n;
    return n;
}

// The count is checked before the mode: in mode E with the queue off, a count of 2 is refused with
// kErrValueRefused rather than kErrNotSoftwareTrigger. Among the other rows, the mode is checked
// first, then the state, then the generator's busy flags. A generator counts as busy when its
// maximum-reached flag is 0 or pulses are still waiting.
TEST(SoftwareTrigger, ChecksInOrder) {
    struct Case {
        int32_t mode, state, queue;
        uint64_t maximumReached, waiting;
        uint32_t count;
        int code;
    };
    const Case cases[] = {
        {G, A, 0, 1, 0, 1, kErrNotSoftwareTrigger},
        {E, A, 0, 1, 0, 1, kErrNotSoftwareTrigger},
        {G, A, 1, 1, 0, 1, kErrNotSoftwareTrigger},
        {S, SS, 0, 1, 0, 1, kErrTriggerNotActive},
        {S, AS, 1, 1, 0, 1, kErrTriggerNotActive},
        // Neither software mode nor running: the mode is checked first.
        {G, SS, 0, 1, 0, 1, kErrNotSoftwareTrigger},
        {E, AS, 1, 1, 0, 1, kErrNotSoftwareTrigger},
        {S, A, 0, 1, 0, 2, kErrValueRefused},
        {S, A, 0, 1, 0, 0, kErrValueRefused},
        {S, A, 1, 1, 0, 2041, kErrValueRefused},
        {E, A, 0, 1, 0, 2, kErrValueRefused},
        {S, A, 0, 0, 0, 1, kErrGeneratorBusy},
        {S, A, 0, 1, 3, 1, kErrGeneratorBusy},
        {S, A, 0, 1, 0, 1, 0},
        {S, A, 1, 0, 7, 5, 0},  // the queue takes the pulses: no busy check
    };
    GeometryHost g("twin_frame_mosaic");
    for (unsigned port : {0u, 1u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("port " + std::to_string(port) + " mode " + std::to_string(c.mode) + " state " +
                         std::to_string(c.state) + " queue " + std::to_string(c.queue) + " count " +
                         std::to_string(c.count));
            enter(g, port, c.mode, c.state, c.queue);
            generator(port, c.maximumReached, c.waiting);
            // Taken before the set, so a refused call can be shown to leave the cached value as it
            // was.
            const double before = g.get(FG_SENDSOFTWARETRIGGER, port);
            // Clearing the log makes pulsesWritten count only the writes of the set below.
            sim::host::clearAccessLog();
            EXPECT_EQ(g.set(FG_SENDSOFTWARETRIGGER, c.count, port), c.code);
            // A successful call writes exactly count pulses, for example 5 in the last row where
            // the queue is on. A refused call writes none.
            EXPECT_EQ(pulsesWritten(port), c.code == 0 ? c.count : 0u);
            EXPECT_EQ(g.get(FG_SENDSOFTWARETRIGGER, port), c.code == 0 ? c.count : before);
        }
    }
}

// A burst of 2040 pulses keeps the parameter lock: a call of another thread
// that arrives during the burst reaches the design after its last pulse.
TEST(SoftwareTrigger, BurstHoldsTheLock) {
    // The hook runs on every design access. On the first pulse write it starts a thread that calls
    // another parameter. It then waits until that thread is calling and sleeps 20 ms so that the
    // call can reach the lock while the burst is still inside its first pulse.
    GeometryHost g("twin_frame_color");
    enter(g, 0, S, A, 1);
    std::atomic<bool> started{false}, calling{false};
    std::thread other;
    sim::host::setAccessHook([&](const sim::host::AccessRecord& r) {
        // started.exchange returns true on every later access, so the thread is started only once
        // and the other 2039 pulses run without delay.
        if (r.name.find("SoftwareTrigger_Mode") == std::string::npos || started.exchange(true)) return;
        other = std::thread([&] {
            calling = true;
            EXPECT_EQ(g.set(FG_TRIGGER_MULTIPLY_PULSES, 3, 1), 0);
        });
        while (!calling)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    sim::host::clearAccessLog();
    EXPECT_EQ(g.set(FG_SENDSOFTWARETRIGGER, 2040, 0), 0);
    // The join comes after the burst returns, so the other thread's set has completed before the
    // log is read.
    other.join();
    // Removing the hook before the assertions stops the host from calling back into this test's
    // locals once they are gone.
    sim::host::setAccessHook({});

    const std::vector<DesignWrite> writes = GeometryHost::writes();
    // The three writes after the pulses all come from the other thread's call, with the downscale
    // first. If any of them had slipped in among the pulses, the loop below would fail at that
    // index.
    ASSERT_EQ(writes.size(), 2040u + 3u);
    for (size_t i = 0; i < 2040; ++i)
        ASSERT_EQ(writes[i], (DesignWrite{cam(0) + "TriggerMode_SoftwareTrigger_Mode", "2", 0})) << i;
    EXPECT_EQ(writes[2040], (DesignWrite{cam(1) + "Generators_Sequence_Downscale", "3", 1}));
}

// Worked from the rows: in mode S and state A the software level is the queue level times the
// multiplier, for example 5 waiting × 3 = 15, or a full queue of 2040 × 2 = 4080. A queue-full bit
// belongs to one port: bit 1 is port 0's and bit 4 is port 1's. Modes G and Sy and state AS report
// 0 here. The busy flag is 1 only in mode S rows.
TEST(TriggerQueue, FillLevelsAndBusyFlagFromTheDesign) {
    struct Case {
        unsigned port;
        int32_t mode, state;
        uint64_t maximumReached, waiting, status;
        uint32_t multiplier;
        uint32_t queueLevel, softwareLevel;
        int32_t busy;
    };
    const Case cases[] = {
        {0, S, A, 1, 0, 0b000010, 1, 2040, 2040, 0},  // queue full
        {1, S, A, 1, 0, 0b010000, 2, 2040, 4080, 0},
        {1, S, A, 1, 0, 0b000010, 2, 0, 0, 0},  // the other camera's queue is full
        {0, E, A, 0, 0, 0b000010, 1, 2040, 0, 0},
        {0, S, A, 1, 5, 0, 3, 5, 15, 1},
        {0, S, SS, 1, 5, 0, 3, 5, 15, 1},
        {0, S, AS, 1, 5, 0, 3, 0, 0, 1},
        {0, S, A, 0, 0, 0, 3, 1, 3, 1},  // one trigger still in progress
        {1, S, A, 1, 0, 0, 3, 0, 0, 0},
        {0, G, A, 0, 5, 0b000010, 3, 0, 0, 0},
        {1, Sy, A, 0, 5, 0b010000, 3, 0, 0, 0},
        {0, E, A, 0, 0, 0, 1, 1, 0, 0},
    };
    GeometryHost g("twin_frame_mono");
    for (const Case& c : cases) {
        SCOPED_TRACE("port " + std::to_string(c.port) + " mode " + std::to_string(c.mode) + " state " +
                     std::to_string(c.state) + " waiting " + std::to_string(c.waiting));
        // The queue is switched off in every row, so the levels come from the poked status values
        // and not from a running queue.
        enter(g, c.port, c.mode, c.state, 0);
        // The multiplier is set before the status values are poked, since the software level is
        // derived from it.
        ASSERT_EQ(g.set(FG_TRIGGER_MULTIPLY_PULSES, c.multiplier, c.port), 0);
        generator(c.port, c.maximumReached, c.waiting, c.status);
        EXPECT_EQ(g.read<uint32_t>(FG_TRIGGERQUEUE_FILLLEVEL, c.port, FG_PARAM_TYPE_UINT32_T), c.queueLevel);
        EXPECT_EQ(g.read<uint32_t>(FG_SOFTWARETRIGGER_QUEUE_FILLLEVEL, c.port, FG_PARAM_TYPE_UINT32_T),
                  c.softwareLevel);
        EXPECT_EQ(g.read<int32_t>(FG_SOFTWARETRIGGER_IS_BUSY, c.port, FG_PARAM_TYPE_INT32_T), c.busy);
    }
}

TEST(TriggerQueue, ModeAndThresholdWrites) {
    GeometryHost g("twin_frame_mosaic");
    for (unsigned port : {0u, 1u}) {
        const auto w = [port](const std::string& path, const char* value) {
            return DesignWrite{cam(port) + path, value, port};
        };
        // In generator mode only the value and the software trigger's limit.
        sim::host::clearAccessLog();
        // In the default generator mode only the cached value and the software trigger's maximum
        // change. The maximum is 2040 with the queue on and 1 with it off, as in mode E below.
        EXPECT_EQ(g.set(FG_TRIGGERQUEUE_MODE, 1, port), 0);
        EXPECT_TRUE(GeometryHost::writes().empty());
        EXPECT_EQ(g.maximum(FG_SENDSOFTWARETRIGGER, port), 2040u);
        EXPECT_EQ(g.set(FG_TRIGGERQUEUE_MODE, 2, port), kErrValueRefused);

        ASSERT_EQ(g.set(FG_AREATRIGGERMODE, E, port), 0);
        sim::host::clearAccessLog();
        EXPECT_EQ(g.set(FG_TRIGGERQUEUE_MODE, 0, port), 0);
        EXPECT_EQ(g.maximum(FG_SENDSOFTWARETRIGGER, port), 1u);
        EXPECT_EQ(g.set(FG_TRIGGERQUEUE_MODE, 1, port), 0);
        // Each switch writes the same three registers in the same order. Switching the queue on
        // writes 15624990, the value the arithmetic tests expect of minimumPeriodValue(8).
        EXPECT_THAT(
            GeometryHost::writes(),
            ElementsAreArray(std::vector<DesignWrite>{
                w("Generators_Generator_MinimumPeriod_Number", "10"), w("Generators_Queue_QueueFullValue_Number", "1"),
                w("Generators_Queue_QueueEnabled_Select", "0"),
                w("Generators_Generator_MinimumPeriod_Number", "15624990"),
                w("Generators_Queue_QueueFullValue_Number", "2040"), w("Generators_Queue_QueueEnabled_Select", "1")}));

        // The rate no longer fits a pulse form generator: the queue stays off.
        ASSERT_EQ(g.set(FG_TRIGGERQUEUE_MODE, 0, port), 0);
        const std::string width = cam(port) + "PulseFormGenerators_PulseFormGenerator3_Width_Width";
        // 20000000 ticks of 8 ns make a 160 ms width, longer than the 125 ms period of 8 Hz, so
        // switching the queue on is refused and the mode stays 0.
        GeometryHost::poke(width, 20000000, kTwinTrigger);
        EXPECT_EQ(g.set(FG_TRIGGERQUEUE_MODE, 1, port), kErrTimingConflict);
        EXPECT_EQ(g.get(FG_TRIGGERQUEUE_MODE, port), 0);
        // Setting the width back to 500 ticks (4 us) lets the next port's pass switch the queue on
        // again.
        GeometryHost::poke(width, 500, kTwinTrigger);

        sim::host::clearAccessLog();
        // Both thresholds refuse 1 and 2048 and accept 2 and 2047. The two refused values write
        // nothing, since only the two accepted writes are expected.
        for (uint32_t refused : {1u, 2048u}) {
            EXPECT_EQ(g.set(FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD, refused, port), kErrValueRefused);
            EXPECT_EQ(g.set(FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_OFF_THRESHOLD, refused, port), kErrValueRefused);
        }
        EXPECT_EQ(g.set(FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD, 2, port), 0);
        EXPECT_EQ(g.set(FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_OFF_THRESHOLD, 2047, port), 0);
        EXPECT_THAT(GeometryHost::writes(),
                    ElementsAreArray(std::vector<DesignWrite>{w("Hysteresis_OnLevel_Number", "2"),
                                                              w("Hysteresis_OffLevel_Number", "2047")}));
    }
}

// The debounce prescaler is the board's: what one port writes, both read.
TEST(TriggerInputs, DebounceTicksSharedByBothPorts) {
    // The prescaler counts in 0.024 us ticks: 0.048 is 2 ticks, 1.512 is 63, and 1.0 becomes 42
    // ticks, which read back as 42 × 0.024 = 1.008. Values outside 2 to 63 ticks and NaN are
    // refused. Each refused value writes nothing and leaves 1.008 on both ports.
    struct Case {
        unsigned port;
        double microseconds;
        int code;
        const char* ticks;
        double readBack;  // on both ports
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0, 0.048, 0, "2", 0.048},
        {1, 1.512, 0, "63", 1.512},
        {0, 1.0, 0, "42", 1.008},
        {1, 0.047, kErrValueRefused, nullptr, 1.008},
        {0, 1.513, kErrValueRefused, nullptr, 1.008},
        {1, nan, kErrValueRefused, nullptr, 1.008},
    };
    GeometryHost g("twin_frame_mosaic");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.microseconds) + " on port " + std::to_string(c.port));
        sim::host::clearAccessLog();
        EXPECT_EQ(g.set(FG_TRIGGERIN_DEBOUNCE, c.microseconds, c.port), c.code);
        std::vector<DesignWrite> expected;
        // The register has no camera prefix, but the write still carries the port that made the
        // call as its dma.
        if (c.ticks) expected.push_back({"Trigger_TriggerInput_Debounce8_Prescale_Period", c.ticks, c.port});
        EXPECT_THAT(GeometryHost::writes(), ElementsAreArray(expected));
        EXPECT_DOUBLE_EQ(g.get(FG_TRIGGERIN_DEBOUNCE, 0), c.readBack);
        EXPECT_DOUBLE_EQ(g.get(FG_TRIGGERIN_DEBOUNCE, 1), c.readBack);
    }
}

TEST(TriggerInputs, SourcesDownscaleAndStatistics) {
    GeometryHost g("solo_frame_color");
    const auto designValue = [](const std::string& path) { return GeometryHost::peek(cam(0) + path, kSoloTrigger); };
    // Front GPI values are stored 8 lower in the design, so 18 becomes 10. The refused 8 keeps the
    // cached 18.
    EXPECT_EQ(g.set(FG_TRIGGERIN_SRC, 18), 0);
    EXPECT_EQ(designValue("InputSelect_Select_Value"), 10);
    EXPECT_EQ(g.set(FG_TRIGGERIN_SRC, 8), kErrValueRefused);
    EXPECT_EQ(g.get(FG_TRIGGERIN_SRC), 18);
    EXPECT_EQ(g.set(FG_TRIGGERIN_STATS_SOURCE, 7), 0);
    EXPECT_EQ(designValue("StatisticsSelect_Select_Value"), 7);
    EXPECT_EQ(g.set(FG_TRIGGERIN_POLARITY, 1), 0);
    EXPECT_EQ(designValue("InputSelect_Polarity_Invert"), 1);
    EXPECT_EQ(g.set(FG_TRIGGERIN_STATS_POLARITY, 2), kErrValueRefused);

    struct Step {
        SdkParam param;
        uint32_t value;
        int code;
    };
    // The phase must stay below the downscale. A phase of 1 is refused before the downscale is
    // raised to 4. After the phase is set to 3, a downscale of 3 is refused, so the downscale's
    // minimum becomes 4 and the phase's maximum becomes 3, as checked below.
    const Step steps[] = {{FG_TRIGGERIN_DOWNSCALE_PHASE, 1, kErrValueRefused},
                          {FG_TRIGGERIN_DOWNSCALE, 4, 0},
                          {FG_TRIGGERIN_DOWNSCALE_PHASE, 3, 0},
                          {FG_TRIGGERIN_DOWNSCALE, 3, kErrValueRefused},
                          {FG_TRIGGERIN_DOWNSCALE, 0x80000000u, kErrValueRefused},
                          {FG_TRIGGERIN_DOWNSCALE_PHASE, 0xFFFFFFFFu, kErrValueRefused}};
    for (const Step& s : steps)
        EXPECT_EQ(g.set(s.param, s.value), s.code) << int(s.param) << " := " << s.value;
    EXPECT_EQ(designValue("Downscale_Downscale_SelectedPulse"), 4);
    EXPECT_EQ(g.maximum(FG_TRIGGERIN_DOWNSCALE_PHASE), 3u);
    EXPECT_EQ(g.record(FG_TRIGGERIN_DOWNSCALE)->value.u32.min, 4u);

    // Frequencies from periods of 8 ns ticks; the lowest from the longest.
    GeometryHost::poke(cam(0) + "InputStatistics_ReadPeriod_Status", 125000, kSoloTrigger);
    GeometryHost::poke(cam(0) + "InputStatistics_ReadMax_Status", 0, kSoloTrigger);
    GeometryHost::poke(cam(0) + "InputStatistics_ReadMin_Status", 12500, kSoloTrigger);
    GeometryHost::poke(cam(0) + "InputStatistics_ReadPulses_Status", 7, kSoloTrigger);
    EXPECT_NEAR(g.get(FG_TRIGGERIN_STATS_FREQUENCY), 1000.0, 1e-9);
    EXPECT_TRUE(std::isinf(g.get(FG_TRIGGERIN_STATS_MINFREQUENCY)));
    EXPECT_NEAR(g.get(FG_TRIGGERIN_STATS_MAXFREQUENCY), 10000.0, 1e-9);
    EXPECT_EQ(g.read<uint32_t>(FG_TRIGGERIN_STATS_PULSECOUNT, 0, FG_PARAM_TYPE_UINT32_T), 7);

    // The min-max clear register is set to 0 before the clears. The two min-max clears and the
    // pulse-count clear together yield exactly the three writes below. The refused 0 writes
    // nothing.
    GeometryHost::poke(cam(0) + "InputStatistics_ClearMinMax_Value", 0, kSoloTrigger);
    sim::host::clearAccessLog();
    EXPECT_EQ(g.set(FG_TRIGGERIN_STATS_MINMAXFREQUENCY_CLEAR, 1), 0);
    EXPECT_EQ(g.set(FG_TRIGGERIN_STATS_MINMAXFREQUENCY_CLEAR, 1), 0);
    EXPECT_EQ(g.set(FG_TRIGGERIN_STATS_PULSECOUNT_CLEAR, 0), kErrValueRefused);
    EXPECT_EQ(g.set(FG_TRIGGERIN_STATS_PULSECOUNT_CLEAR, 1), 0);
    EXPECT_THAT(GeometryHost::writes(),
                ElementsAreArray(std::vector<DesignWrite>{{cam(0) + "InputStatistics_ClearMinMax_Value", "1", 0},
                                                          {cam(0) + "InputStatistics_ClearMinMax_Value", "0", 0},
                                                          {cam(0) + "InputStatistics_ClearPulses_Mode", "2", 0}}));
    EXPECT_EQ(g.set(FG_GPI, 1), kErrNoAccess);  // read-only
    // The GPI status words are passed through as read, bit for bit.
    GeometryHost::poke("Trigger_TriggerInput_InputStatus_Status", 0xA5, kSoloTrigger);
    GeometryHost::poke("Trigger_TriggerInput_InputStatusFrontGPI_Status", 0x9, kSoloTrigger);
    EXPECT_EQ(g.read<uint32_t>(FG_GPI, 0, FG_PARAM_TYPE_UINT32_T), 0xA5);
    EXPECT_EQ(g.read<uint32_t>(FG_FRONT_GPI, 0, FG_PARAM_TYPE_UINT32_T), 0x9);
}

// Every value of the input table, on both ports, for the trigger path and
// the statistics: GPI k is input k, front GPI k (16 + k) input 8 + k; any
// other value is refused and leaves the cached value and the design as they
// were.
TEST(TriggerInputs, EveryValueOfTheSourceTables) {
    struct Source {
        SdkParam param;
        const char* design;
    };
    const Source sources[] = {{FG_TRIGGERIN_SRC, "InputSelect_Select_Value"},
                              {FG_TRIGGERIN_STATS_SOURCE, "StatisticsSelect_Select_Value"}};
    GeometryHost g("twin_frame_mosaic");
    for (unsigned port : {0u, 1u}) {
        for (const Source& source : sources) {
            // The range -2 to 21 covers both table ranges and the values just outside them. For
            // example, 17 is accepted, read back as 17, and stored as 9 in the design.
            for (int32_t value = -2; value <= 21; ++value) {
                SCOPED_TRACE("port " + std::to_string(port) + " " + source.design + " := " + std::to_string(value));
                const bool gpi = value >= 0 && value <= 7;
                const bool front = value >= 16 && value <= 19;
                const double before = g.get(source.param, port);
                // The design value is taken before the set, so a refused value can be shown to
                // leave the register untouched.
                const int64_t designBefore = GeometryHost::peek(cam(port) + source.design, kTwinTrigger);
                EXPECT_EQ(g.set(source.param, value, port), gpi || front ? 0 : kErrValueRefused);
                EXPECT_EQ(g.get(source.param, port), gpi || front ? value : before);
                EXPECT_EQ(GeometryHost::peek(cam(port) + source.design, kTwinTrigger), gpi     ? value
                                                                                       : front ? value - 8
                                                                                               : designBefore);
            }
        }
    }
}

// Signal value to select value and invert bit, per port; the board outputs
// are read back in their camera form on either port.
TEST(TriggerOutputs, SignalTablesPerPort) {
    struct Case {
        const char* deliverable;
        unsigned port;
        SdkParam param;
        int32_t signal;
        int code;
        std::string pair;  // the select and invert parameters' common stem
        const char* select;
        const char* invert;
        int32_t readOnOtherPort;  // twin only: the value port 1 - port reads
    };
    const std::string gpo3 = "Trigger_TriggerOutput_SelectOutput_Select3_";
    const Case cases[] = {
        {"twin_frame_mosaic", 1, FG_TRIGGEROUT_SELECT_GPO_3, 2, 0, gpo3, "6", "0", 56},
        {"twin_frame_mosaic", 0, FG_TRIGGEROUT_SELECT_GPO_3, 9, 0, gpo3, "3", "1", 63},
        {"twin_frame_mosaic", 0, FG_TRIGGEROUT_SELECT_FRONT_GPO_1, 42, 0,
         "Trigger_TriggerOutput_SelectFrontOutput_Select1_", "18", "1", 42},
        {"twin_frame_mosaic", 0, FG_TRIGGERCAMERA_OUT_SELECT, 7, 0,
         "Trigger_TriggerOutput_CameraControl0_SelectTrigger_", "1", "1", 0},
        {"twin_frame_mosaic", 1, FG_TRIGGERCAMERA_OUT_SELECT, 7, 0,
         "Trigger_TriggerOutput_CameraControl1_SelectTrigger_", "5", "1", 0},
        {"twin_frame_mosaic", 1, FG_TRIGGERCAMERA_GPO6, 5, 0, "Trigger_TriggerOutput_CameraControl1_Select6_", "20",
         "1", 4},
        {"twin_frame_mosaic", 0, FG_TRIGGERCAMERA_GPO1, 4, 0, "Trigger_TriggerOutput_CameraControl0_Select1_", "20",
         "0", 4},
        {"twin_frame_mosaic", 1, FG_TRIGGERCAMERA_GPO2, 68, kErrValueRefused, "", nullptr, nullptr, 4},
        {"solo_frame_mono", 0, FG_TRIGGERCAMERA_GPO2, 56, kErrValueRefused, "", nullptr, nullptr, 0},
        {"solo_frame_mono", 0, FG_TRIGGEROUT_SELECT_GPO_7, 1, 0, "Trigger_TriggerOutput_SelectOutput_Select7_", "1",
         "0", 0},
        {"solo_frame_mono", 0, FG_TRIGGEROUT_SELECT_GPO_0, 23, 0, "Trigger_TriggerOutput_SelectOutput_Select0_", "11",
         "1", 0},
        {"solo_frame_mono", 0, FG_TRIGGEROUT_SELECT_GPO_0, 68, kErrValueRefused, "", nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deliverable) + " port " + std::to_string(c.port) + " " +
                     std::to_string(int(c.param)) + " := " + std::to_string(c.signal));
        // A new host for each case means each set starts from the deliverable's defaults, and the
        // before value is that default.
        GeometryHost g(c.deliverable);
        const bool twin = std::string(c.deliverable).starts_with("twin");
        const double before = g.get(c.param, c.port);
        sim::host::clearAccessLog();
        EXPECT_EQ(g.set(c.param, c.signal, c.port), c.code);
        std::vector<DesignWrite> expected;
        if (c.select)
            expected = {{c.pair + "Select_Select_Value", c.select, c.port},
                        {c.pair + "Polarity_Invert", c.invert, c.port}};
        // An accepted signal writes the select value and then the invert bit. For example, signal
        // 2 on port 1 selects 6 with no inversion, and port 0 then reads 56, the board form of
        // that generator.
        EXPECT_THAT(GeometryHost::writes(), ElementsAreArray(expected));
        EXPECT_EQ(g.get(c.param, c.port), c.code != 0 ? before : g.get(c.param, c.port));
        // The board outputs read back the same signal in camera form on both ports. The per-camera
        // outputs of the other port keep their own value, such as 0 after port 0's trigger select
        // is written.
        if (twin) {
            EXPECT_EQ(g.get(c.param, 1 - c.port), c.readOnOtherPort);
        }
    }
    GeometryHost g("twin_frame_color");
    EXPECT_EQ(g.set(FG_TRIGGEROUT_STATS_SOURCE, 4), kErrValueRefused);
    // The output event select lands in the block of the given port, here cam(1).
    EXPECT_EQ(g.set(FG_TRIGGER_OUTPUT_EVENT_SELECT, 3, 1), 0);
    EXPECT_EQ(GeometryHost::peek(cam(1) + "OutputEvent_Select_Select", kTwinTrigger), 3);
}

TEST(TriggerOutputs, MonitoringFlagsAndClears) {
    GeometryHost g("twin_frame_mosaic");
    const auto status = [](uint64_t bits) {
        GeometryHost::poke("Trigger_Monitoring_ReadQueueStatus_Status", bits, kTwinTrigger);
    };
    struct Case {
        unsigned port;
        int32_t mode;
        uint64_t bits;
        int32_t missing, exceeded;
    };
    // Port 0 takes its flags from bits 0 and 2 and port 1 from bits 3 and 5. With those bits set,
    // mode E reports both flags, while G and Sy report only the missing frame response. The S rows
    // set only the other port's bits and expect both flags to be 0.
    const Case cases[] = {
        {0, E, 0b000101, 1, 1}, {0, G, 0b000101, 1, 0},  {0, S, 0b101000, 0, 0},
        {1, E, 0b101000, 1, 1}, {1, Sy, 0b101000, 1, 0}, {1, S, 0b000101, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(g.set(FG_AREATRIGGERMODE, c.mode, c.port), 0);
        status(c.bits);
        EXPECT_EQ(g.read<int32_t>(FG_MISSING_CAMERA_FRAME_RESPONSE, c.port, FG_PARAM_TYPE_INT32_T), c.missing)
            << c.port << " " << c.bits;
        EXPECT_EQ(g.read<int32_t>(FG_TRIGGER_EXCEEDED_PERIOD_LIMITS, c.port, FG_PARAM_TYPE_INT32_T), c.exceeded)
            << c.port << " " << c.bits;
    }
    GeometryHost::poke(cam(1) + "OutputStatistics_ReadPulses_Status", 11, kTwinTrigger);
    EXPECT_EQ(g.read<uint32_t>(FG_TRIGGEROUT_STATS_PULSECOUNT, 1, FG_PARAM_TYPE_UINT32_T), 11);
    sim::host::clearAccessLog();
    // Each clear writes "2" to a mode register. The two port 1 clears go to the Cam1 monitoring
    // registers with dma 1.
    EXPECT_EQ(g.set(FG_MISSING_CAMERA_FRAME_RESPONSE_CLEAR, 1, 1), 0);
    // Port 1 is left in mode Sy by the last row above, and the clear is still accepted.
    EXPECT_EQ(g.set(FG_TRIGGER_EXCEEDED_PERIOD_LIMITS_CLEAR, 1, 1), 0);  // in the synchronised mode too
    EXPECT_EQ(g.set(FG_TRIGGEROUT_STATS_PULSECOUNT_CLEAR, 1, 0), 0);
    // A clear value of 2 is refused and adds no write to the three expected.
    EXPECT_EQ(g.set(FG_TRIGGER_EXCEEDED_PERIOD_LIMITS_CLEAR, 2, 0), kErrValueRefused);
    EXPECT_THAT(GeometryHost::writes(),
                ElementsAreArray(std::vector<DesignWrite>{{"Trigger_Monitoring_ClearMissingFrame_Cam1_Mode", "2", 1},
                                                          {"Trigger_Monitoring_ClearOverrideCam1_Mode", "2", 1},
                                                          {cam(0) + "OutputStatistics_ClearPulses_Mode", "2", 0}}));
}

TEST(TriggerPacketMode, EveryDeliverableAndPort) {
    for (const char* deliverable :
         {"twin_frame_mosaic", "twin_frame_color", "twin_frame_mono", "twin_scan_color", "twin_scan_mono",
          "solo_frame_mosaic", "solo_scan_color", "solo_frame_color", "solo_scan_mono", "solo_frame_mono"}) {
        SCOPED_TRACE(deliverable);
        GeometryHost g(deliverable);
        // The loop runs up to the profile's port count, so the solo deliverables are checked on
        // port 0 only.
        for (unsigned port = 0; port < unsigned(g.profile.portCount); ++port) {
            sim::host::clearAccessLog();
            EXPECT_EQ(g.set(FG_CXP_TRIGGER_PACKET_MODE, 1, port), 0);
            EXPECT_EQ(g.set(FG_CXP_TRIGGER_PACKET_MODE, 2, port), kErrValueRefused);
            EXPECT_EQ(g.get(FG_CXP_TRIGGER_PACKET_MODE, port), 1);
            // Each port gets exactly one write, from the accepted 1. The refused 2 writes nothing,
            // and the cached value stays 1.
            EXPECT_THAT(GeometryHost::writes(),
                        ElementsAreArray(std::vector<DesignWrite>{{"Camera_Camera_TxTriggerPacketMode", "1", port}}));
        }
    }
}

}  // namespace
}  // namespace kelo::test
