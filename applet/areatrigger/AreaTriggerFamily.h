// The area trigger of the six area-scan deliverables: per port the trigger
// mode and state with their transitions, the frame-rate generator and its
// timing test, the four pulse form generators with the pulse multiplier, the
// trigger queue and software trigger, the trigger inputs and the output
// routing (AreaTriggerFamily.cpp, TriggerIo.cpp); and the CoaXPress trigger
// packet mode of every deliverable. Every setter and getter exists once, the
// port an argument.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "areatrigger/Transitions.h"
#include "catalogue/EnumTables.h"
#include "catalogue/QorParams.h"
#include "family/Binding.h"
#include "family/Family.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet {

class AreaTriggerFamily : public family::Family {
public:
    // Its binding table, after the class.
    static constexpr std::span<const family::Binding> bindingTable();
    using Family::Family;

    // FG_AREATRIGGERMODE and FG_TRIGGERSTATE: store, then the transition.
    void setMode(int port, int32_t value, bool throwOnError);
    void setState(int port, int32_t value, bool throwOnError);
    void setFrameRate(int port, double rate, bool throwOnError);
    // The cached rate as the period register holds it.
    void getFrameRate(int port, double* out);
    // Downscale, phase, delay and width of pulse form generators 0 to 3.
    void setPulseDownscale(int port, catalogue::SdkParam param, uint32_t n, bool throwOnError);
    void setPulsePhase(int port, catalogue::SdkParam param, uint32_t phase, bool throwOnError);
    void setPulseTime(int port, catalogue::SdkParam param, double microseconds, bool throwOnError);
    void getPulseTime(int port, catalogue::SdkParam param, double* out);
    void setMultiplier(int port, uint32_t n, bool throwOnError);

    // Trigger queue and software trigger.
    void setQueueMode(int port, int32_t on, bool throwOnError);
    // FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD and _OFF_THRESHOLD.
    void setQueueThreshold(int port, catalogue::SdkParam param, uint32_t level, bool throwOnError);
    void sendSoftwareTrigger(int port, uint32_t count, bool throwOnError);
    void getSoftwareTriggerBusy(int port, int32_t* out);
    void getQueueFillLevel(int port, uint32_t* out);
    void getSoftwareTriggerFillLevel(int port, uint32_t* out);

    // Trigger inputs: source and polarity of the trigger path
    // (FG_TRIGGERIN_SRC, _POLARITY) and of the statistics (_STATS_SOURCE,
    // _STATS_POLARITY), the board-wide debounce, downscale and phase.
    void setInputSource(int port, catalogue::SdkParam param, int32_t source, bool throwOnError);
    void setInputPolarity(int port, catalogue::SdkParam param, int32_t polarity, bool throwOnError);
    void setDebounce(int port, double microseconds, bool throwOnError);
    void getDebounce(int port, double* out);
    void setInputDownscale(int port, uint32_t n, bool throwOnError);
    void setInputPhase(int port, uint32_t phase, bool throwOnError);

    // The clears (FG_APPLY only), the pulse counts and input levels, the
    // input frequencies and the monitoring flags.
    void setClear(int port, catalogue::SdkParam param, int32_t apply, bool throwOnError);
    void getStatus(int port, catalogue::SdkParam param, uint32_t* out);
    void getInputFrequency(int port, catalogue::SdkParam param, double* out);
    void getMissingFrame(int port, int32_t* out);
    void getExceededPeriod(int port, int32_t* out);

    // Outputs: the port's camera outputs, the board outputs (board-wide,
    // read back on either port), the sources of the output statistics and
    // event, and the CoaXPress trigger packet mode (every deliverable).
    void setCameraOutput(int port, catalogue::SdkParam param, int32_t signal, bool throwOnError);
    void setBoardOutput(int port, catalogue::SdkParam param, int32_t signal, bool throwOnError);
    void setOutputSource(int port, catalogue::SdkParam param, int32_t source, bool throwOnError);
    void setTriggerPacketMode(int port, int32_t packetMode, bool throwOnError);

    // One step of the transitions, or the transition of a port from one
    // mode and state to another (the per-port names of the helpers).
    void runStep(int port, areatrigger::Step step);
    void switchTriggerModeAndState(int port, unsigned oldMode, unsigned oldState, unsigned newMode, unsigned newState);

    // The timing test of a new rate against the port's four generators.
    bool checkNewFrequency(int port, double rate);

    // Start-up: the port's outputs off, its generator held, outputs on.
    void startPort(int port) override;
    // The fixed load order can refuse a trigger value that only a later key
    // makes valid: the port's trigger keys are applied once more, and a
    // value refused even then keeps the value from before the load.
    void configurationLoading(int port) override;
    void configurationLoaded(int port) override;

private:
    areatrigger::Mode mode(int port);
    areatrigger::State state(int port);
    bool generatorBusy(int port);
    uint32_t queueLevel(int port);
    // The select value and invert bit of a signal, to an output's pair.
    void writeSignal(int port, catalogue::Qor select, int32_t signal);
    void transition(int port, areatrigger::Mode oldMode, areatrigger::State oldState, areatrigger::Mode newMode,
                    areatrigger::State newState);
    void reapplyFrameRate(int port);
    // The cached rate as its getter reads it back: whole ticks of the period.
    double frameRate(int port);

    // A trigger-module parameter of the port (type code 2); reads go through
    // a zeroed 64-bit buffer of which the low word is used.
    void write(int port, catalogue::Qor q, uint32_t value);
    uint32_t read(int port, catalogue::Qor q);

    // The mode and state each port was last asked for (a configuration
    // applies them without caching them first).
    struct Requested {
        int32_t mode = int32_t(areatrigger::Mode::generator);
        int32_t state = int32_t(areatrigger::State::syncStop);
    };
    std::array<Requested, kMaxPorts> requested{};
    // The family's keys of a port that a load applies, with their cached
    // values from before the load.
    struct KeptValue {
        catalogue::SdkParam param;
        uint64_t bytes;
    };
    std::array<std::vector<KeptValue>, kMaxPorts> beforeLoad;
    template <class Visit>
    void forEachAppliedKey(Visit&& visit);
};

// clang-format off
namespace area_trigger_bindings {
using enum catalogue::SdkParam;
using deliverables::all;
using deliverables::frame;
using family::getter;
using family::setter;
using F = AreaTriggerFamily;
inline constexpr family::Binding kAreaTriggerBindings[] = {
    {FG_AREATRIGGERMODE, frame, setter<&F::setMode>()},
    {FG_TRIGGERSTATE, frame, setter<&F::setState>()},
    {FG_TRIGGER_FRAMESPERSECOND, frame, setter<&F::setFrameRate>(), getter<&F::getFrameRate>()},
    {FG_TRIGGER_MULTIPLY_PULSES, frame, setter<&F::setMultiplier>()},
    {FG_TRIGGER_EXCEEDED_PERIOD_LIMITS, frame, {}, getter<&F::getExceededPeriod>()},
    {FG_TRIGGER_EXCEEDED_PERIOD_LIMITS_CLEAR, frame, setter<&F::setClear>()},
    {FG_TRIGGERIN_DEBOUNCE, frame, setter<&F::setDebounce>(), getter<&F::getDebounce>()},
    {FG_GPI, frame, {}, getter<&F::getStatus>()},
    {FG_FRONT_GPI, frame, {}, getter<&F::getStatus>()},
    {FG_TRIGGERIN_SRC, frame, setter<&F::setInputSource>()},
    {FG_TRIGGERIN_POLARITY, frame, setter<&F::setInputPolarity>()},
    {FG_TRIGGERIN_DOWNSCALE, frame, setter<&F::setInputDownscale>()},
    {FG_TRIGGERIN_DOWNSCALE_PHASE, frame, setter<&F::setInputPhase>()},
    {FG_SENDSOFTWARETRIGGER, frame, setter<&F::sendSoftwareTrigger>()},
    {FG_SOFTWARETRIGGER_IS_BUSY, frame, {}, getter<&F::getSoftwareTriggerBusy>()},
    {FG_SOFTWARETRIGGER_QUEUE_FILLLEVEL, frame, {}, getter<&F::getSoftwareTriggerFillLevel>()},
    {FG_TRIGGERIN_STATS_SOURCE, frame, setter<&F::setInputSource>()},
    {FG_TRIGGERIN_STATS_POLARITY, frame, setter<&F::setInputPolarity>()},
    {FG_TRIGGERIN_STATS_PULSECOUNT, frame, {}, getter<&F::getStatus>()},
    {FG_TRIGGERIN_STATS_PULSECOUNT_CLEAR, frame, setter<&F::setClear>()},
    {FG_TRIGGERIN_STATS_FREQUENCY, frame, {}, getter<&F::getInputFrequency>()},
    {FG_TRIGGERIN_STATS_MINFREQUENCY, frame, {}, getter<&F::getInputFrequency>()},
    {FG_TRIGGERIN_STATS_MAXFREQUENCY, frame, {}, getter<&F::getInputFrequency>()},
    {FG_TRIGGERIN_STATS_MINMAXFREQUENCY_CLEAR, frame, setter<&F::setClear>()},
    {FG_TRIGGERQUEUE_MODE, frame, setter<&F::setQueueMode>()},
    {FG_TRIGGERQUEUE_FILLLEVEL, frame, {}, getter<&F::getQueueFillLevel>()},
    {FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD, frame, setter<&F::setQueueThreshold>()},
    {FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_OFF_THRESHOLD, frame, setter<&F::setQueueThreshold>()},
    {FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE, frame, setter<&F::setPulseDownscale>()},
    {FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE_PHASE, frame, setter<&F::setPulsePhase>()},
    {FG_TRIGGER_PULSEFORMGEN0_DELAY, frame, setter<&F::setPulseTime>(), getter<&F::getPulseTime>()},
    {FG_TRIGGER_PULSEFORMGEN0_WIDTH, frame, setter<&F::setPulseTime>(), getter<&F::getPulseTime>()},
    {FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE, frame, setter<&F::setPulseDownscale>()},
    {FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE_PHASE, frame, setter<&F::setPulsePhase>()},
    {FG_TRIGGER_PULSEFORMGEN1_DELAY, frame, setter<&F::setPulseTime>(), getter<&F::getPulseTime>()},
    {FG_TRIGGER_PULSEFORMGEN1_WIDTH, frame, setter<&F::setPulseTime>(), getter<&F::getPulseTime>()},
    {FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE, frame, setter<&F::setPulseDownscale>()},
    {FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE_PHASE, frame, setter<&F::setPulsePhase>()},
    {FG_TRIGGER_PULSEFORMGEN2_DELAY, frame, setter<&F::setPulseTime>(), getter<&F::getPulseTime>()},
    {FG_TRIGGER_PULSEFORMGEN2_WIDTH, frame, setter<&F::setPulseTime>(), getter<&F::getPulseTime>()},
    {FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE, frame, setter<&F::setPulseDownscale>()},
    {FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE_PHASE, frame, setter<&F::setPulsePhase>()},
    {FG_TRIGGER_PULSEFORMGEN3_DELAY, frame, setter<&F::setPulseTime>(), getter<&F::getPulseTime>()},
    {FG_TRIGGER_PULSEFORMGEN3_WIDTH, frame, setter<&F::setPulseTime>(), getter<&F::getPulseTime>()},
    {FG_TRIGGERCAMERA_OUT_SELECT, frame, setter<&F::setCameraOutput>()},
    {FG_TRIGGERCAMERA_GPO0, frame, setter<&F::setCameraOutput>()},
    {FG_TRIGGERCAMERA_GPO1, frame, setter<&F::setCameraOutput>()},
    {FG_TRIGGERCAMERA_GPO2, frame, setter<&F::setCameraOutput>()},
    {FG_TRIGGERCAMERA_GPO3, frame, setter<&F::setCameraOutput>()},
    {FG_TRIGGERCAMERA_GPO4, frame, setter<&F::setCameraOutput>()},
    {FG_TRIGGERCAMERA_GPO5, frame, setter<&F::setCameraOutput>()},
    {FG_TRIGGERCAMERA_GPO6, frame, setter<&F::setCameraOutput>()},
    {FG_TRIGGERCAMERA_GPO7, frame, setter<&F::setCameraOutput>()},
    {FG_TRIGGEROUT_SELECT_GPO_0, frame, setter<&F::setBoardOutput>()},
    {FG_TRIGGEROUT_SELECT_GPO_1, frame, setter<&F::setBoardOutput>()},
    {FG_TRIGGEROUT_SELECT_GPO_2, frame, setter<&F::setBoardOutput>()},
    {FG_TRIGGEROUT_SELECT_GPO_3, frame, setter<&F::setBoardOutput>()},
    {FG_TRIGGEROUT_SELECT_GPO_4, frame, setter<&F::setBoardOutput>()},
    {FG_TRIGGEROUT_SELECT_GPO_5, frame, setter<&F::setBoardOutput>()},
    {FG_TRIGGEROUT_SELECT_GPO_6, frame, setter<&F::setBoardOutput>()},
    {FG_TRIGGEROUT_SELECT_GPO_7, frame, setter<&F::setBoardOutput>()},
    {FG_TRIGGEROUT_SELECT_FRONT_GPO_0, frame, setter<&F::setBoardOutput>()},
    {FG_TRIGGEROUT_SELECT_FRONT_GPO_1, frame, setter<&F::setBoardOutput>()},
    {FG_TRIGGEROUT_STATS_SOURCE, frame, setter<&F::setOutputSource>()},
    {FG_TRIGGEROUT_STATS_PULSECOUNT, frame, {}, getter<&F::getStatus>()},
    {FG_TRIGGEROUT_STATS_PULSECOUNT_CLEAR, frame, setter<&F::setClear>()},
    {FG_MISSING_CAMERA_FRAME_RESPONSE, frame, {}, getter<&F::getMissingFrame>()},
    {FG_MISSING_CAMERA_FRAME_RESPONSE_CLEAR, frame, setter<&F::setClear>()},
    {FG_TRIGGER_OUTPUT_EVENT_SELECT, frame, setter<&F::setOutputSource>()},
    {FG_CXP_TRIGGER_PACKET_MODE, all, setter<&F::setTriggerPacketMode>()},
};
}  // namespace area_trigger_bindings
using area_trigger_bindings::kAreaTriggerBindings;

constexpr std::span<const family::Binding> AreaTriggerFamily::bindingTable() { return kAreaTriggerBindings; }
// clang-format on

}  // namespace kelo::applet
