#include "areatrigger/Transitions.h"

#include <iterator>

namespace kelo::applet::areatrigger {
namespace {

using catalogue::Qor;
using enum Step;

// ---------------------------------------------------------------- steps

constexpr StepWrite kOutputsOff[] = {{Qor::Trigger_TriggerCam0_PulseFormGenerators_Clear_Mode, 1}};
constexpr StepWrite kOutputsOn[] = {{Qor::Trigger_TriggerCam0_PulseFormGenerators_Clear_Mode, 0}};
constexpr StepWrite kExternalOff[] = {{Qor::Trigger_TriggerCam0_TriggerMode_SelectExternal_Select, 0}};
constexpr StepWrite kExternalOn[] = {{Qor::Trigger_TriggerCam0_TriggerMode_SelectExternal_Select, 1}};
constexpr StepWrite kSlaveOff[] = {{Qor::Trigger_TriggerCam1_Synchronize_SlaveMode_Select, 0}};
constexpr StepWrite kSlaveOn[] = {{Qor::Trigger_TriggerCam1_Synchronize_SlaveMode_Select, 1}};
constexpr StepWrite kInputOff[] = {{Qor::Trigger_TriggerCam0_PulseFormGenerators_Enable_Select, 0}};
constexpr StepWrite kInputOn[] = {{Qor::Trigger_TriggerCam0_PulseFormGenerators_Enable_Select, 1}};
constexpr StepWrite kClearForms[] = {{Qor::Trigger_Monitoring_CheckForMissingFrame_Cam0_ResetMissing_Mode, 2},
                                     {Qor::Trigger_TriggerCam0_PulseFormGenerators_Clear_Mode, 2}};
constexpr StepWrite kGeneratorOff[] = {{Qor::Trigger_TriggerCam0_Generators_ClearQueuePulse_Mode, 1}};

// A restart of the generator: held, queue on or off, the frame rate
// re-applied, its pulses passed on, released.
template <uint32_t queue>
constexpr StepWrite kRestart[] = {
    {Qor::Trigger_TriggerCam0_Generators_ClearQueuePulse_Mode, 1},
    {Qor::Trigger_TriggerCam0_Generators_EnableQueue_Select, queue},
    {Qor::Trigger_TriggerCam0_Generators_Generator_MinimumPeriod_Number, 0, true},
    {Qor::Trigger_TriggerCam0_PulseFormGenerators_Enable_Select, 1},
    {Qor::Trigger_TriggerCam0_Generators_ClearQueuePulse_Mode, 0},
};
constexpr StepWrite kClearInputDownscale[] = {{Qor::Trigger_TriggerCam0_Downscale_Clear_Mode, 2}};
constexpr StepWrite kClearSequenceDownscale[] = {{Qor::Trigger_TriggerCam0_Generators_ClearDownscale_Mode, 2}};

// ---------------------------------------------------------------- tables

constexpr size_t modeIndex(Mode m) {
    switch (m) {
    case Mode::generator: return 0;
    case Mode::external: return 1;
    case Mode::software: return 2;
    case Mode::synchronized: return 3;
    }
    return 0;
}

// Mode change while active (rows: old mode, columns: new mode; generator,
// external, software, synchronised). Leaving external mode begins with
// external-off, then outputs-off; leaving the synchronised mode adds
// slave-off, entering it slave-on; the new mode is armed, the outputs come
// back on and the new mode is started.
constexpr Steps kActiveModeChange[4][4] = {
    {
        {},
        {outputsOff, armQueue, outputsOn, externalOn},
        {outputsOff, armQueue, outputsOn},
        {outputsOff, slaveOn, clearForms, outputsOn, inputOn},
    },
    {
        {externalOff, outputsOff, clearForms, outputsOn, generatorOn},
        {},
        {externalOff, outputsOff, armQueue, outputsOn},
        {externalOff, outputsOff, slaveOn, clearForms, outputsOn, inputOn},
    },
    {
        {outputsOff, clearForms, outputsOn, generatorOn},
        {outputsOff, armQueue, outputsOn, externalOn},
        {},
        {outputsOff, slaveOn, clearForms, outputsOn, inputOn},
    },
    {
        {outputsOff, slaveOff, clearForms, outputsOn, generatorOn},
        {outputsOff, slaveOff, armQueue, outputsOn, externalOn},
        {outputsOff, slaveOff, armQueue, outputsOn},
        {},
    },
};

// Mode change while stopped: nothing is started, the next change to active
// does it. The first row that matches the change applies; no row, no steps.
struct ModeSet {
    bool generator, external, software, synchronized;
    constexpr bool contains(Mode m) const {
        switch (m) {
        case Mode::generator: return generator;
        case Mode::external: return external;
        case Mode::software: return software;
        case Mode::synchronized: return synchronized;
        }
        return false;
    }
};
constexpr ModeSet kGenerator{true, false, false, false};
constexpr ModeSet kExternalOrSoftware{false, true, true, false};
constexpr ModeSet kUnsynchronized{true, true, true, false};
constexpr ModeSet kSynchronized{false, false, false, true};

struct StoppedModeChange {
    ModeSet from;
    ModeSet to;
    Steps asyncStop;
    Steps syncStop;
};

constexpr StoppedModeChange kStoppedModeChange[] = {
    {kExternalOrSoftware, kGenerator, {generatorOff}, {generatorOff}},
    {kUnsynchronized, kSynchronized, {slaveOn, inputOff}, {outputsOff, slaveOn, inputOff}},
    // Leaving the synchronised mode while stopped (port 1) is ours to
    // choose: the slave select ends as it does while active, a synchronous
    // stop gets its outputs back (entering the mode switched them off), and
    // the generator is held when generator mode comes next, as a change
    // from external or software mode holds it.
    {kSynchronized, kGenerator, {slaveOff, generatorOff}, {slaveOff, outputsOn, generatorOff}},
    {kSynchronized, kExternalOrSoftware, {slaveOff}, {slaveOff, outputsOn}},
};

// State change within one mode (columns: generator, external, software,
// synchronised). An asynchronous stop switches the outputs off first, a
// synchronous one only removes the source; a start re-arms the mode.
struct StateChange {
    State from;
    State to;
    Steps inMode[4];
};

constexpr StateChange kStateChange[] = {
    {State::active,
     State::asyncStop,
     {{outputsOff, generatorOff}, {outputsOff, externalOff}, {outputsOff}, {outputsOff, inputOff}}},
    {State::active, State::syncStop, {{generatorOff}, {externalOff}, {}, {inputOff}}},
    {State::asyncStop,
     State::active,
     {{clearForms, outputsOn, generatorOn},
      {armQueue, outputsOn, externalOn},
      {armQueue, outputsOn},
      {clearForms, outputsOn, inputOn}}},
    {State::syncStop,
     State::active,
     {{clearForms, generatorOn},
      {outputsOff, armQueue, outputsOn, externalOn},
      {outputsOff, armQueue, outputsOn},
      {outputsOff, clearForms, outputsOn, inputOn}}},
    {State::syncStop, State::asyncStop, {{outputsOff}, {outputsOff}, {outputsOff}, {outputsOff}}},
};

}  // namespace

std::span<const StepWrite> writesOf(Step step) {
    switch (step) {
    case outputsOff: return kOutputsOff;
    case outputsOn: return kOutputsOn;
    case externalOff: return kExternalOff;
    case externalOn: return kExternalOn;
    case slaveOff: return kSlaveOff;
    case slaveOn: return kSlaveOn;
    case inputOff: return kInputOff;
    case inputOn: return kInputOn;
    case clearForms: return kClearForms;
    case generatorOff: return kGeneratorOff;
    case generatorOn: return kRestart<0>;
    case queueRestart: return kRestart<1>;
    case clearInputDownscale: return kClearInputDownscale;
    case clearSequenceDownscale: return kClearSequenceDownscale;
    case armQueue: break;
    }
    return {};
}

Steps transitionSteps(Mode oldMode, State oldState, Mode newMode, State newState) {
    if (oldState != newState) {
        for (const StateChange& change : kStateChange)
            if (change.from == oldState && change.to == newState) return change.inMode[modeIndex(newMode)];
        return {};
    }
    if (newState == State::active) return kActiveModeChange[modeIndex(oldMode)][modeIndex(newMode)];
    for (const StoppedModeChange& change : kStoppedModeChange) {
        if (change.from.contains(oldMode) && change.to.contains(newMode))
            return newState == State::asyncStop ? change.asyncStop : change.syncStop;
    }
    return {};
}

}  // namespace kelo::applet::areatrigger
