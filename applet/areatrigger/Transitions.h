// The trigger mode and state machine of an area-scan port as data: the named
// steps (each a short run of design writes), and three transition tables
// shaped like the rules they encode: a mode change while active, a mode
// change while stopped, and a state change within one mode. One runner (in
// the family class) performs the steps a transition selects, then the access
// step.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "catalogue/EnumTables.h"
#include "catalogue/QorParams.h"
#include "catalogue/SdkCatalogue.h"

namespace kelo::applet::areatrigger {

// FG_AREATRIGGERMODE and FG_TRIGGERSTATE values.
namespace modes {
consteval int32_t mode(const char* symbol) {
    return catalogue::enum_tables::symbolValue(catalogue::enum_tables::AreaTriggerModesPlusSync, symbol);
}
consteval int32_t state(const char* symbol) {
    return catalogue::enum_tables::symbolValue(catalogue::enum_tables::TriggerStates, symbol);
}
}  // namespace modes
enum class Mode : int32_t {
    generator = modes::mode("ATM_GENERATOR"),
    external = modes::mode("ATM_EXTERNAL"),
    synchronized = modes::mode("ATM_SYNCHRONIZED"),
    software = modes::mode("ATM_SOFTWARE"),
};
enum class State : int32_t {
    active = modes::state("TS_ACTIVE"),
    asyncStop = modes::state("TS_ASYNC_STOP"),
    syncStop = modes::state("TS_SYNC_STOP"),
};

// The named steps of a transition.
enum class Step : uint8_t {
    outputsOff,              // pulse form generators held cleared: no output pulses
    outputsOn,               // ... released
    externalOff,             // external trigger input deselected
    externalOn,              // ... selected
    slaveOff,                // port 1 stops following port 0's trigger
    slaveOn,                 // ... follows it
    inputOff,                // source pulses blocked from the pulse form generators
    inputOn,                 // ... passed to them
    clearForms,              // one missing-frame reset and one clear of the pulse form generators
    generatorOff,            // generator and queue held cleared
    generatorOn,             // generator runs on its own at the frame rate
    queueRestart,            // generator released from the trigger queue at the frame rate
    clearInputDownscale,     // one clear of the trigger-input downscaler
    clearSequenceDownscale,  // one clear of the sequencer's downscaler
    armQueue,                // clearInputDownscale, queueRestart, clearSequenceDownscale, clearForms
};

// A short list of steps, in order.
class Steps {
public:
    static constexpr size_t kCapacity = 6;
    constexpr Steps() = default;
    constexpr Steps(std::initializer_list<Step> steps) {
        for (Step s : steps)
            list[count++] = s;
    }
    constexpr std::span<const Step> span() const { return {list.data(), count}; }
    constexpr bool empty() const { return count == 0; }
    friend constexpr bool operator==(const Steps& a, const Steps& b) {
        if (a.count != b.count) return false;
        for (size_t i = 0; i < a.count; ++i)
            if (a.list[i] != b.list[i]) return false;
        return true;
    }

private:
    std::array<Step, kCapacity> list{};
    size_t count = 0;
};

// One design write of a step: a trigger-module parameter of the port and
// the value. `reapplyRate` stands for re-applying the port's frame rate.
struct StepWrite {
    catalogue::Qor param;
    uint32_t value;
    bool reapplyRate = false;
};

// The design writes of a step; none for armQueue, which runs these steps.
std::span<const StepWrite> writesOf(Step step);
inline constexpr Step kArmQueueParts[] = {Step::clearInputDownscale, Step::queueRestart, Step::clearSequenceDownscale,
                                          Step::clearForms};

// The steps of one transition of a port; the mode changes and the state
// stays, or the state changes and the mode stays.
Steps transitionSteps(Mode oldMode, State oldState, Mode newMode, State newState);

// The steps that put a port's trigger outputs into their start state.
inline constexpr Steps kStartSteps = {Step::outputsOff, Step::generatorOff, Step::outputsOn};

// The access step: these parameters of the port get the access word 7 after
// every transition, in this order; in external mode FG_SENDSOFTWARETRIGGER
// is then made read-only.
using catalogue::SdkParam;
inline constexpr SdkParam kTransitionAccessParams[] = {
    SdkParam::FG_AREATRIGGERMODE,
    SdkParam::FG_TRIGGERSTATE,
    SdkParam::FG_TRIGGER_FRAMESPERSECOND,
    SdkParam::FG_TRIGGER_EXCEEDED_PERIOD_LIMITS_CLEAR,
    SdkParam::FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD,
    SdkParam::FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_OFF_THRESHOLD,
    SdkParam::FG_TRIGGER_OUTPUT_EVENT_SELECT,
    SdkParam::FG_TRIGGERIN_DEBOUNCE,
    SdkParam::FG_TRIGGERIN_SRC,
    SdkParam::FG_TRIGGERIN_POLARITY,
    SdkParam::FG_SENDSOFTWARETRIGGER,
    SdkParam::FG_TRIGGERIN_DOWNSCALE,
    SdkParam::FG_TRIGGERIN_DOWNSCALE_PHASE,
    SdkParam::FG_TRIGGER_MULTIPLY_PULSES,
    SdkParam::FG_TRIGGERQUEUE_MODE,
    SdkParam::FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE,
    SdkParam::FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE_PHASE,
    SdkParam::FG_TRIGGER_PULSEFORMGEN0_DELAY,
    SdkParam::FG_TRIGGER_PULSEFORMGEN0_WIDTH,
    SdkParam::FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE,
    SdkParam::FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE_PHASE,
    SdkParam::FG_TRIGGER_PULSEFORMGEN1_DELAY,
    SdkParam::FG_TRIGGER_PULSEFORMGEN1_WIDTH,
    SdkParam::FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE,
    SdkParam::FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE_PHASE,
    SdkParam::FG_TRIGGER_PULSEFORMGEN2_DELAY,
    SdkParam::FG_TRIGGER_PULSEFORMGEN2_WIDTH,
    SdkParam::FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE,
    SdkParam::FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE_PHASE,
    SdkParam::FG_TRIGGER_PULSEFORMGEN3_DELAY,
    SdkParam::FG_TRIGGER_PULSEFORMGEN3_WIDTH,
    SdkParam::FG_TRIGGERCAMERA_OUT_SELECT,
    SdkParam::FG_TRIGGERCAMERA_GPO0,
    SdkParam::FG_TRIGGERCAMERA_GPO1,
    SdkParam::FG_TRIGGERCAMERA_GPO2,
    SdkParam::FG_TRIGGERCAMERA_GPO3,
    SdkParam::FG_TRIGGERCAMERA_GPO4,
    SdkParam::FG_TRIGGERCAMERA_GPO5,
    SdkParam::FG_TRIGGERCAMERA_GPO6,
    SdkParam::FG_TRIGGERCAMERA_GPO7,
    SdkParam::FG_MISSING_CAMERA_FRAME_RESPONSE_CLEAR,
};
static_assert(std::size(kTransitionAccessParams) == 41);

}  // namespace kelo::applet::areatrigger
