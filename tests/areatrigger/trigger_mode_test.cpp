// The trigger mode and state machine end to end: for each transition the
// design writes the stand-in logged, on port 0 and on port 1 of a two-port
// deliverable; the access words every transition leaves; refusals; a
// transition that fails half-way; and the trigger writes of start-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GeometryHost.h"
#include "TriggerNames.h"

namespace kelo::test {
namespace {

using enum SdkParam;
using ::testing::ElementsAreArray;
using namespace trigger;

constexpr const char* kPeriodAt8Hz = "15624990";

// The design writes of a step, as the trigger module's parameters of the
// port (camera-0 names turned into the port's camera).
std::vector<DesignWrite> stepWrites(const std::string& label, unsigned port) {
    // Rewrites a camera-0 path for the port by overwriting the digit after each "Cam0" with '0'
    // plus the port, so "TriggerCam0_..." becomes "TriggerCam1_..." for port 1. It then prefixes
    // "Trigger_" and tags the write with the port. Only single-digit ports come out as a digit.
    const auto w = [port](std::string path, const char* value) {
        for (size_t at = path.find("Cam0"); at != std::string::npos; at = path.find("Cam0", at + 1))
            path[at + 3] = char('0' + port);
        return DesignWrite{"Trigger_" + path, value, port};
    };
    // The restart sequence shared by generator-on (queue select "0") and arm-queue (queue select
    // "1"). It raises the clear-queue pulse, selects the queue, writes the 8 Hz period, enables
    // the pulse forms and drops the pulse again: five writes in that order.
    const auto restart = [&](const char* queue) {
        return std::vector<DesignWrite>{w("TriggerCam0_Generators_ClearQueuePulse_Mode", "1"),
                                        w("TriggerCam0_Generators_EnableQueue_Select", queue),
                                        w("TriggerCam0_Generators_Generator_MinimumPeriod_Number", kPeriodAt8Hz),
                                        w("TriggerCam0_PulseFormGenerators_Enable_Select", "1"),
                                        w("TriggerCam0_Generators_ClearQueuePulse_Mode", "0")};
    };
    // Resets the missing-frame monitor and then the pulse form generators. It is used alone as
    // clear-forms and as the tail of arm-queue.
    const std::vector<DesignWrite> clearForms = {w("Monitoring_CheckForMissingFrame_Cam0_ResetMissing_Mode", "2"),
                                                 w("TriggerCam0_PulseFormGenerators_Clear_Mode", "2")};
    if (label == "outputs-off") return {w("TriggerCam0_PulseFormGenerators_Clear_Mode", "1")};
    if (label == "outputs-on") return {w("TriggerCam0_PulseFormGenerators_Clear_Mode", "0")};
    if (label == "external-off") return {w("TriggerCam0_TriggerMode_SelectExternal_Select", "0")};
    if (label == "external-on") return {w("TriggerCam0_TriggerMode_SelectExternal_Select", "1")};
    // The slave-mode switch bypasses w, so its name keeps TriggerCam1 whatever port is passed, and
    // only the write's port tag follows the argument.
    if (label == "slave-off") return {{"Trigger_TriggerCam1_Synchronize_SlaveMode_Select", "0", port}};
    if (label == "slave-on") return {{"Trigger_TriggerCam1_Synchronize_SlaveMode_Select", "1", port}};
    if (label == "input-off") return {w("TriggerCam0_PulseFormGenerators_Enable_Select", "0")};
    if (label == "input-on") return {w("TriggerCam0_PulseFormGenerators_Enable_Select", "1")};
    if (label == "clear-forms") return clearForms;
    if (label == "generator-off") return {w("TriggerCam0_Generators_ClearQueuePulse_Mode", "1")};
    if (label == "generator-on") return restart("0");
    // arm-queue is a downscale clear, the five restart writes with queue select "1", a generator
    // downscale clear and the two clear-forms writes, nine writes in all.
    if (label == "arm-queue") {
        std::vector<DesignWrite> all = {w("TriggerCam0_Downscale_Clear_Mode", "2")};
        for (const DesignWrite& x : restart("1"))
            all.push_back(x);
        all.push_back(w("TriggerCam0_Generators_ClearDownscale_Mode", "2"));
        for (const DesignWrite& x : clearForms)
            all.push_back(x);
        return all;
    }
    // An unknown label fails the test without stopping it. The empty list it returns then also
    // makes the write comparison fail, so a mistyped label is reported twice.
    ADD_FAILURE() << "unknown step " << label;
    return {};
}

// One row of a transition table. It holds the mode and state the port is first put into, the mode
// and state then requested, and the step labels whose writes the request must produce, in order.
struct Transition {
    int32_t fromMode, fromState, toMode, toState;
    std::vector<std::string> steps;
};

// Every transition with the synchronised mode out of it, and those in and
// out of the synchronised mode (port 1 only).
const std::vector<Transition> kTransitions = {
    // mode change while active
    {G, A, E, A, {"outputs-off", "arm-queue", "outputs-on", "external-on"}},
    {G, A, S, A, {"outputs-off", "arm-queue", "outputs-on"}},
    {E, A, G, A, {"external-off", "outputs-off", "clear-forms", "outputs-on", "generator-on"}},
    {E, A, S, A, {"external-off", "outputs-off", "arm-queue", "outputs-on"}},
    {S, A, G, A, {"outputs-off", "clear-forms", "outputs-on", "generator-on"}},
    {S, A, E, A, {"outputs-off", "arm-queue", "outputs-on", "external-on"}},
    {G, A, G, A, {}},
    {E, A, E, A, {}},
    {S, A, S, A, {}},
    // mode change while stopped
    {E, AS, G, AS, {"generator-off"}},
    {S, SS, G, SS, {"generator-off"}},
    {G, AS, E, AS, {}},
    {G, SS, S, SS, {}},
    {E, SS, S, SS, {}},
    {S, AS, E, AS, {}},
    {E, SS, E, SS, {}},
    // state change, generator mode
    {G, A, G, AS, {"outputs-off", "generator-off"}},
    {G, A, G, SS, {"generator-off"}},
    {G, AS, G, A, {"clear-forms", "outputs-on", "generator-on"}},
    {G, SS, G, A, {"clear-forms", "generator-on"}},
    {G, SS, G, AS, {"outputs-off"}},
    {G, AS, G, SS, {}},
    {G, SS, G, SS, {}},
    // external mode
    {E, A, E, AS, {"outputs-off", "external-off"}},
    {E, A, E, SS, {"external-off"}},
    {E, AS, E, A, {"arm-queue", "outputs-on", "external-on"}},
    {E, SS, E, A, {"outputs-off", "arm-queue", "outputs-on", "external-on"}},
    {E, SS, E, AS, {"outputs-off"}},
    {E, AS, E, SS, {}},
    // software mode
    {S, A, S, AS, {"outputs-off"}},
    {S, A, S, SS, {}},
    {S, AS, S, A, {"arm-queue", "outputs-on"}},
    {S, SS, S, A, {"outputs-off", "arm-queue", "outputs-on"}},
    {S, SS, S, AS, {"outputs-off"}},
    {S, AS, S, SS, {}},
};

// Rows into, out of and within Sy. They are run only on port 1 of the twin deliverable, because
// the refusal test shows Sy refused on twin port 0 and on a single-port deliverable.
const std::vector<Transition> kSynchronizedTransitions = {
    {G, A, Sy, A, {"outputs-off", "slave-on", "clear-forms", "outputs-on", "input-on"}},
    {E, A, Sy, A, {"external-off", "outputs-off", "slave-on", "clear-forms", "outputs-on", "input-on"}},
    {S, A, Sy, A, {"outputs-off", "slave-on", "clear-forms", "outputs-on", "input-on"}},
    {Sy, A, G, A, {"outputs-off", "slave-off", "clear-forms", "outputs-on", "generator-on"}},
    {Sy, A, E, A, {"outputs-off", "slave-off", "arm-queue", "outputs-on", "external-on"}},
    {Sy, A, S, A, {"outputs-off", "slave-off", "arm-queue", "outputs-on"}},
    {Sy, A, Sy, A, {}},
    {G, AS, Sy, AS, {"slave-on", "input-off"}},
    {E, SS, Sy, SS, {"outputs-off", "slave-on", "input-off"}},
    {S, SS, Sy, SS, {"outputs-off", "slave-on", "input-off"}},
    // leaving the synchronised mode while stopped
    {Sy, AS, G, AS, {"slave-off", "generator-off"}},
    {Sy, SS, G, SS, {"slave-off", "outputs-on", "generator-off"}},
    {Sy, AS, E, AS, {"slave-off"}},
    {Sy, SS, S, SS, {"slave-off", "outputs-on"}},
    // state changes
    {Sy, A, Sy, AS, {"outputs-off", "input-off"}},
    {Sy, A, Sy, SS, {"input-off"}},
    {Sy, AS, Sy, A, {"clear-forms", "outputs-on", "input-on"}},
    {Sy, SS, Sy, A, {"outputs-off", "clear-forms", "outputs-on", "input-on"}},
    {Sy, SS, Sy, AS, {"outputs-off"}},
};

// Runs each row on one port. It brings the port to the row's start through the normal setter,
// clears the access log, makes the single change the row asks for, then compares the logged writes
// with the concatenated step writes and checks the cached mode and state.
void runTransitions(GeometryHost& g, unsigned port, const std::vector<Transition>& transitions) {
    for (const Transition& t : transitions) {
        // Names the port, modes and states in any failure, since dozens of rows run over several
        // ports.
        SCOPED_TRACE("port " + std::to_string(port) + ": mode " + std::to_string(t.fromMode) + " state " +
                     std::to_string(t.fromState) + " -> mode " + std::to_string(t.toMode) + " state " +
                     std::to_string(t.toState));
        // Every row stops in SS first, then sets its mode, then its starting state. The start is
        // thus reached the same way whatever the previous row left, and the writes of these three
        // calls are dropped by the log clear that follows.
        ASSERT_EQ(g.set(FG_TRIGGERSTATE, SS, port), 0);
        ASSERT_EQ(g.set(FG_AREATRIGGERMODE, t.fromMode, port), 0);
        ASSERT_EQ(g.set(FG_TRIGGERSTATE, t.fromState, port), 0);
        sim::host::clearAccessLog();
        // No row changes both mode and state, so one call is enough. When the states differ the
        // state is set, otherwise the mode, which also covers rows that repeat the same mode and
        // state and must write nothing.
        const SdkParam changed = t.fromState != t.toState ? FG_TRIGGERSTATE : FG_AREATRIGGERMODE;
        EXPECT_EQ(g.set(changed, changed == FG_TRIGGERSTATE ? t.toState : t.toMode, port), 0);
        std::vector<DesignWrite> expected;
        for (const std::string& step : t.steps)
            for (const DesignWrite& w : stepWrites(step, port))
                expected.push_back(w);
        // The comparison is exact in order and count, so an extra, missing or reordered write
        // fails, and rows with no steps need an empty log.
        EXPECT_THAT(GeometryHost::writes(), ElementsAreArray(expected));
        // The cached mode and state must follow the request even when the transition needed no
        // design write.
        EXPECT_EQ(g.get(FG_AREATRIGGERMODE, port), t.toMode);
        EXPECT_EQ(g.get(FG_TRIGGERSTATE, port), t.toState);
    }
}

// Covers both ports of a twin deliverable and the single port of a solo one, with the Sy rows only
// on twin port 1.
TEST(TriggerModes, TransitionsWriteTheirStepsOnEachPort) {
    GeometryHost twin("twin_frame_mono");
    runTransitions(twin, 0, kTransitions);
    runTransitions(twin, 1, kTransitions);
    runTransitions(twin, 1, kSynchronizedTransitions);
    GeometryHost solo("solo_frame_color");
    runTransitions(solo, 0, kTransitions);
}

// Each refusal must return kErrValueRefused, keep the cached value and write nothing. The one
// accepted case checks only that its value is taken.
TEST(TriggerModes, ValuesOutsideThePortsTablesAreRefused) {
    GeometryHost twin("twin_frame_mosaic");
    GeometryHost solo("solo_frame_mono");
    struct Case {
        GeometryHost* g;
        unsigned port;
        SdkParam param;
        int32_t value;
        int code;
    };
    const Case cases[] = {
        {&twin, 0, FG_AREATRIGGERMODE, Sy, kErrValueRefused},
        {&solo, 0, FG_AREATRIGGERMODE, Sy, kErrValueRefused},
        {&twin, 1, FG_AREATRIGGERMODE, Sy, 0},
        {&twin, 0, FG_AREATRIGGERMODE, 0, kErrValueRefused},
        {&twin, 1, FG_AREATRIGGERMODE, 5, kErrValueRefused},
        {&twin, 0, FG_TRIGGERSTATE, 3, kErrValueRefused},
        {&solo, 0, FG_TRIGGERSTATE, -1, kErrValueRefused},
    };
    for (const Case& c : cases) {
        // Read before the log is cleared, so a refusal can be compared with the value it must
        // leave untouched. The int32 value compares exactly with the double that get returns.
        const double before = c.g->get(c.param, c.port);
        sim::host::clearAccessLog();
        EXPECT_EQ(c.g->set(c.param, c.value, c.port), c.code) << c.value;
        EXPECT_EQ(c.g->get(c.param, c.port), c.code == 0 ? c.value : before);
        // Accepted cases may write, so the log is required to be empty only after refusals.
        if (c.code != 0) {
            EXPECT_TRUE(GeometryHost::writes().empty());
        }
    }
}

// Every transition gives the port's trigger parameters the access word 7;
// in external mode the software trigger becomes read-only.
TEST(TriggerModes, AccessWordsAfterEveryTransition) {
    // Every accepted mode or state change must set these parameters' access word to 7.
    // FG_SENDSOFTWARETRIGGER is checked on its own because its word depends on the mode, and
    // FG_TRIGGERIN_STATS_SOURCE is a trigger parameter that no transition may touch.
    const SdkParam trigger[] = {FG_AREATRIGGERMODE,
                                FG_TRIGGERSTATE,
                                FG_TRIGGER_FRAMESPERSECOND,
                                FG_TRIGGER_EXCEEDED_PERIOD_LIMITS_CLEAR,
                                FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD,
                                FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_OFF_THRESHOLD,
                                FG_TRIGGER_OUTPUT_EVENT_SELECT,
                                FG_TRIGGERIN_DEBOUNCE,
                                FG_TRIGGERIN_SRC,
                                FG_TRIGGERIN_POLARITY,
                                FG_TRIGGERIN_DOWNSCALE,
                                FG_TRIGGERIN_DOWNSCALE_PHASE,
                                FG_TRIGGER_MULTIPLY_PULSES,
                                FG_TRIGGERQUEUE_MODE,
                                FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE,
                                FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE_PHASE,
                                FG_TRIGGER_PULSEFORMGEN2_DELAY,
                                FG_TRIGGER_PULSEFORMGEN3_WIDTH,
                                FG_TRIGGERCAMERA_OUT_SELECT,
                                FG_TRIGGERCAMERA_GPO0,
                                FG_TRIGGERCAMERA_GPO7,
                                FG_MISSING_CAMERA_FRAME_RESPONSE_CLEAR};
    GeometryHost g("twin_frame_color");
    // Reads the access word from the host's parameter record for the port.
    const auto access = [&](SdkParam p, unsigned port) { return g.record(p, port)->access; };
    // Zeroes every checked word through const_cast before each case, so a 7 found afterwards can
    // only come from the set call just made.
    const auto clearAll = [&](unsigned port) {
        for (SdkParam p : trigger)
            const_cast<RegisterInfo*>(g.record(p, port))->access = 0;
        const_cast<RegisterInfo*>(g.record(FG_SENDSOFTWARETRIGGER, port))->access = 0;
        const_cast<RegisterInfo*>(g.record(FG_TRIGGERIN_STATS_SOURCE, port))->access = 0;
    };
    struct Case {
        SdkParam param;
        int32_t value;
        // Expected word of FG_SENDSOFTWARETRIGGER after the case: 1 while the mode is E, including
        // the state change made in E, and 7 once the mode is S or G.
        uint32_t softwareTrigger;
    };
    // A refused transition leaves the words alone; the same mode again
    // rewrites them.
    const Case cases[] = {{FG_AREATRIGGERMODE, E, 1}, {FG_TRIGGERSTATE, A, 1},  {FG_AREATRIGGERMODE, E, 1},
                          {FG_AREATRIGGERMODE, S, 7}, {FG_TRIGGERSTATE, SS, 7}, {FG_AREATRIGGERMODE, G, 7}};
    // The cases run in sequence on each port, so each starts from the mode and state the previous
    // case left, and their order matters.
    for (unsigned port : {0u, 1u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(int(c.param)) + " := " + std::to_string(c.value));
            clearAll(port);
            ASSERT_EQ(g.set(c.param, c.value, port), 0);
            for (SdkParam p : trigger)
                EXPECT_EQ(access(p, port), 7u) << int(p);
            EXPECT_EQ(access(FG_SENDSOFTWARETRIGGER, port), c.softwareTrigger);
            EXPECT_EQ(access(FG_TRIGGERIN_STATS_SOURCE, port), 0u);  // not a transition's parameter
        }
        clearAll(port);
        // Mode 7 is refused. The zero left by clearAll shows that the refusal set no access word.
        EXPECT_EQ(g.set(FG_AREATRIGGERMODE, 7, port), kErrValueRefused);
        EXPECT_EQ(access(FG_AREATRIGGERMODE, port), 0u);
    }
}

// The first failing step ends the transition; what was written stays and the
// state keeps its old value.
TEST(TriggerModes, AFailingStepEndsTheTransition) {
    // For each port, a transition first fails on a timing check, then one fails because the host
    // refuses a write, and then a retry succeeds.
    GeometryHost g("twin_frame_mosaic");
    for (unsigned port : {0u, 1u}) {
        const std::string cam = "TriggerCam" + std::to_string(port) + "_";
        // The writes expected below are those of the G row from AS to A, so the port must be in
        // mode G here.
        ASSERT_EQ(g.set(FG_TRIGGERSTATE, AS, port), 0);

        // The frame rate no longer fits a pulse form generator programmed
        // behind the applet's back.
        const std::string width = "Trigger_" + cam + "PulseFormGenerators_PulseFormGenerator2_Width_Width";
        // The comment gives 20000000 ticks as 160 ms, which is 8 ns per tick. The last argument is
        // the design process the value is written to.
        GeometryHost::poke(width, 20000000, 2);  // 160 ms, longer than the 125 ms period
        sim::host::clearAccessLog();
        // The failure comes at the period write, the third write of generator-on. clear-forms and
        // outputs-on are written in full, then only the clear-queue pulse and the queue select,
        // which is why just the first two generator-on writes are expected.
        EXPECT_EQ(g.set(FG_TRIGGERSTATE, A, port), kErrTimingConflict);
        std::vector<DesignWrite> expected;
        for (const char* step : {"clear-forms", "outputs-on"})
            for (const DesignWrite& w : stepWrites(step, port))
                expected.push_back(w);
        const std::vector<DesignWrite> generatorOn = stepWrites("generator-on", port);
        expected.insert(expected.end(), generatorOn.begin(), generatorOn.begin() + 2);
        EXPECT_THAT(GeometryHost::writes(), ElementsAreArray(expected));
        // The writes already made stay in the log, but the cached state does not move to A.
        EXPECT_EQ(g.get(FG_TRIGGERSTATE, port), AS);
        // 500 ticks is 4 µs, which fits the 125 ms period again, so the next attempt can fail only
        // through the injected error.
        GeometryHost::poke(width, 500, 2);

        // A refused design write passes the host's code on.
        const std::string period = "Device1_Process2_Trigger_" + cam + "Generators_Generator_MinimumPeriod_Number";
        // The injected name carries the "Device1_Process2_" prefix that logged names lack. Both
        // ports' trigger names sit in process 2 of this twin deliverable.
        sim::host::injectFailure(period, kErrInjected, sim::host::Op::Set, 1);
        EXPECT_EQ(g.set(FG_TRIGGERSTATE, A, port), kErrInjected);
        EXPECT_EQ(g.get(FG_TRIGGERSTATE, port), AS);
        // The retry succeeds with nothing else changed, so the injected failure no longer applies,
        // and lastError then reports 0.
        EXPECT_EQ(g.set(FG_TRIGGERSTATE, A, port), 0);
        EXPECT_EQ(g.lastError(), 0);
    }
}

// Start-up puts each port's outputs into their start state (outputs off,
// generator held, outputs on) before any default is written, then writes
// the defaults port by port.
TEST(TriggerModes, StartUpWrites) {
    // One deliverable of each port count. The twin one also checks that every port gets the start
    // sequence and that defaults are grouped by port.
    for (const char* deliverable : {"twin_frame_mosaic", "solo_frame_mono"}) {
        SCOPED_TRACE(deliverable);
        // No set call follows construction, so every write read below was made during start-up.
        StartedApplet applet(deliverable, 0, StartupLog::kept);
        // The port count is taken from the deliverable's name prefix.
        const int ports = std::string(deliverable).starts_with("twin") ? 2 : 1;
        std::vector<DesignWrite> expected;
        for (unsigned port = 0; port < unsigned(ports); ++port)
            for (const char* step : {"outputs-off", "generator-off", "outputs-on"})
                for (const DesignWrite& w : stepWrites(step, port))
                    expected.push_back(w);
        // Only writes named "Trigger_..." are compared, which drops the other modules' start-up
        // writes.
        std::vector<DesignWrite> trigger;
        for (const DesignWrite& w : GeometryHost::writes())
            if (w.name.starts_with("Trigger_")) trigger.push_back(w);
        // Keeps the prefix comparison below inside the vector.
        ASSERT_GE(trigger.size(), expected.size());
        EXPECT_THAT(std::vector<DesignWrite>(trigger.begin(), trigger.begin() + ptrdiff_t(expected.size())),
                    ElementsAreArray(expected));
        // The rest are the defaults: port 0's all before port 1's, the
        // period of 8 Hz among them.
        const auto rest = std::vector<DesignWrite>(trigger.begin() + ptrdiff_t(expected.size()), trigger.end());
        // firstOfPort1 stays at rest.size() when no write targets port 1, as on the solo
        // deliverable, and the check below then runs over nothing.
        size_t firstOfPort1 = rest.size();
        for (size_t i = 0; i < rest.size(); ++i)
            if (rest[i].dma == 1 && firstOfPort1 == rest.size()) firstOfPort1 = i;
        // Every write from the first port-1 write on must also be for port 1, so no port-0 default
        // may follow a port-1 default.
        for (size_t i = firstOfPort1; i < rest.size(); ++i)
            EXPECT_EQ(rest[i].dma, 1u) << rest[i];
        for (unsigned port = 0; port < unsigned(ports); ++port) {
            const std::string cam = "Trigger_TriggerCam" + std::to_string(port) + "_";
            // Each port's defaults must include the 8 Hz period, at any position.
            EXPECT_NE(std::find(rest.begin(), rest.end(),
                                DesignWrite{cam + "Generators_Generator_MinimumPeriod_Number", kPeriodAt8Hz, port}),
                      rest.end());
        }
    }
}

}  // namespace
}  // namespace kelo::test
