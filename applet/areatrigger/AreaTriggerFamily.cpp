// The area trigger of a port: trigger mode and state with their transitions,
// the frame-rate generator with its timing test, and the four pulse form
// generators with the pulse multiplier.
//
// Every trigger-module parameter is an unsigned 32-bit value (type code 2)
// accessed with the port's DMA index; reads go through a zeroed 64-bit
// buffer of which the low word is used. Setters check what depends on other
// values, store, write, and restore only their own cached value on failure.
#include "areatrigger/AreaTriggerFamily.h"

#include <cstring>
#include <iterator>

#include "areatrigger/TriggerTiming.h"
#include "catalogue/ConfigKeys.h"
#include "catalogue/SdkRows.h"
#include "setter/SetterSupport.h"
#include "timing/Timing.h"

namespace kelo::applet {
namespace {

using areatrigger::Mode;
using areatrigger::State;
using areatrigger::Step;
using catalogue::Qor;
using catalogue::SdkParam;
using setter::storeThenApply;
using enum SdkParam;
using namespace errors;
namespace trigger = timing::trigger;

constexpr int kErrDownscaleConflict = kErrValueType;

// The four parameters of pulse form generator k follow each other in the
// catalogue: downscale, phase, delay, width.
constexpr int kPulseParams = 4;
int generatorOf(SdkParam p) { return (int(p) - int(FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE)) / kPulseParams; }
SdkParam pulseParam(int k, int which) {
    return SdkParam(int(FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE) + kPulseParams * k + which);
}
SdkParam downscaleOf(int k) { return pulseParam(k, 0); }
SdkParam phaseOf(int k) { return pulseParam(k, 1); }
SdkParam delayOf(int k) { return pulseParam(k, 2); }

// The design parameters of pulse form generator k (camera-0 rows; the slot
// of the port picks the camera).
struct GeneratorParams {
    Qor downscale, selectedPulse, delay, width;
};
constexpr GeneratorParams kGenerators[] = {
    {Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator0_Downscale_Downscale,
     Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator0_Downscale_SelectedPulse,
     Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator0_Delay_Delay_Width,
     Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator0_Width_Width},
    {Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator1_Downscale_Downscale,
     Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator1_Downscale_SelectedPulse,
     Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator1_Delay_Delay_Width,
     Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator1_Width_Width},
    {Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator2_Downscale_Downscale,
     Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator2_Downscale_SelectedPulse,
     Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator2_Delay_Delay_Width,
     Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator2_Width_Width},
    {Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator3_Downscale_Downscale,
     Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator3_Downscale_SelectedPulse,
     Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator3_Delay_Delay_Width,
     Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator3_Width_Width},
};

}  // namespace

// ---------------------------------------------------------------- design access

void AreaTriggerFamily::write(int port, Qor q, uint32_t value) {
    services.setQorParam(q, port, &value, FG_PARAM_TYPE_UINT32_T);
}

uint32_t AreaTriggerFamily::read(int port, Qor q) {
    uint64_t buffer = 0;
    services.getQorParam(q, port, &buffer, FG_PARAM_TYPE_UINT32_T);
    uint32_t low;
    std::memcpy(&low, &buffer, sizeof low);
    return low;
}

// ---------------------------------------------------------------- mode and state

void AreaTriggerFamily::setMode(int port, int32_t value, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        requested[size_t(port)].mode = value;
        cache::PortCache& c = services.cache(port);
        const Mode oldMode = Mode(c.i32(FG_AREATRIGGERMODE));
        const State state = State(c.i32(FG_TRIGGERSTATE));
        storeThenApply(c.i32(FG_AREATRIGGERMODE), value, [&] { transition(port, oldMode, state, Mode(value), state); });
    });
}

void AreaTriggerFamily::setState(int port, int32_t value, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        requested[size_t(port)].state = value;
        cache::PortCache& c = services.cache(port);
        const Mode mode = Mode(c.i32(FG_AREATRIGGERMODE));
        const State oldState = State(c.i32(FG_TRIGGERSTATE));
        storeThenApply(c.i32(FG_TRIGGERSTATE), value, [&] { transition(port, mode, oldState, mode, State(value)); });
    });
}

void AreaTriggerFamily::transition(int port, Mode oldMode, State oldState, Mode newMode, State newState) {
    const areatrigger::Steps steps = areatrigger::transitionSteps(oldMode, oldState, newMode, newState);
    for (Step step : steps.span())
        runStep(port, step);

    for (SdkParam p : areatrigger::kTransitionAccessParams)
        if (RegisterInfo* r = services.parameterRecord(port, p)) r->access = family::access::kWritable;
    if (newMode == Mode::external)
        if (RegisterInfo* r = services.parameterRecord(port, FG_SENDSOFTWARETRIGGER))
            r->access = family::access::kReadOnly;
}

void AreaTriggerFamily::switchTriggerModeAndState(int port, unsigned oldMode, unsigned oldState, unsigned newMode,
                                                  unsigned newState) {
    transition(port, Mode(oldMode), State(oldState), Mode(newMode), State(newState));
}

void AreaTriggerFamily::runStep(int port, Step step) {
    if (step == Step::armQueue) {
        for (Step part : areatrigger::kArmQueueParts)
            runStep(port, part);
        return;
    }
    for (const areatrigger::StepWrite& w : areatrigger::writesOf(step)) {
        if (w.reapplyRate)
            reapplyFrameRate(port);
        else
            write(port, w.param, w.value);
    }
}

void AreaTriggerFamily::startPort(int port) {
    if (services.profile().scan != ScanKind::area) return;
    for (Step step : areatrigger::kStartSteps.span())
        runStep(port, step);
}

// Each key of the family that a load applies, in key order, with its
// binding.
template <class Visit>
void AreaTriggerFamily::forEachAppliedKey(Visit&& visit) {
    const Deliverable d = services.profile().deliverable;
    for (const catalogue::SdkRow* row : catalogue::sdkCatalogue(d).rows()) {
        if (!catalogue::appliedOnLoad(catalogue::persistenceOf(*row))) continue;
        for (const family::Binding& binding : kAreaTriggerBindings)
            if (binding.param == row->param && binding.in.contains(d) && binding.set.call != nullptr)
                visit(*row, binding);
    }
}

void AreaTriggerFamily::configurationLoading(int port) {
    std::vector<KeptValue>& kept = beforeLoad[size_t(port)];
    kept.clear();
    forEachAppliedKey([&](const catalogue::SdkRow& row, const family::Binding&) {
        kept.push_back({row.param, services.cache(port).u64(row.param)});
    });
}

// The values the file gave: the cached ones (a refused setter restores the
// value the load cached first), the mode and state as last asked for, each
// through its static rule and its setter.
void AreaTriggerFamily::configurationLoaded(int port) {
    forEachAppliedKey([&](const catalogue::SdkRow& row, const family::Binding&) {
        const void* value = services.cache(port).bytes(row.param);
        if (row.param == FG_AREATRIGGERMODE) value = &requested[size_t(port)].mode;
        if (row.param == FG_TRIGGERSTATE) value = &requested[size_t(port)].state;
        try {
            services.applySetter(port, row.param, value, row.write);
        } catch (int) {
            for (const KeptValue& k : beforeLoad[size_t(port)])
                if (k.param == row.param) services.cache(port).u64(row.param) = k.bytes;
        }
    });
}

// ---------------------------------------------------------------- frame rate

// The cached rate as the getter reads it back, through the setter: range,
// timing test and period write once more.
void AreaTriggerFamily::reapplyFrameRate(int port) {
    services.apply(port, FG_TRIGGER_FRAMESPERSECOND, frameRate(port));
}

double AreaTriggerFamily::frameRate(int port) {
    return timing::rateThroughTicks(services.cache(port).f64(FG_TRIGGER_FRAMESPERSECOND));
}

void AreaTriggerFamily::getFrameRate(int port, double* out) { *out = frameRate(port); }

bool AreaTriggerFamily::checkNewFrequency(int port, double rate) {
    for (int k = 0; k < int(std::size(kGenerators)); ++k) {
        const long double delay = trigger::microsecondsOfTicks(read(port, kGenerators[k].delay));
        const long double width = trigger::microsecondsOfTicks(read(port, kGenerators[k].width));
        if (!trigger::fitsPeriod(rate, services.cache(port).u32(downscaleOf(k)), {delay, width})) return false;
    }
    return true;
}

void AreaTriggerFamily::setFrameRate(int port, double rate, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).f64(FG_TRIGGER_FRAMESPERSECOND), rate, [&] {
            if (!checkNewFrequency(port, rate)) throw kErrTimingConflict;
            write(port, Qor::Trigger_TriggerCam0_Generators_Generator_MinimumPeriod_Number,
                  trigger::minimumPeriodValue(rate));
        });
    });
}

// ---------------------------------------------------------------- pulse form generators

void AreaTriggerFamily::setPulseDownscale(int port, SdkParam param, uint32_t n, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const int k = generatorOf(param);
        cache::PortCache& c = services.cache(port);
        if (n < uint64_t(c.u32(phaseOf(k))) + 1) throw kErrValueRefused;
        storeThenApply(c.u32(param), n, [&] {
            const long double delay = trigger::microsecondsOfTicks(read(port, kGenerators[k].delay));
            const long double width = trigger::microsecondsOfTicks(read(port, kGenerators[k].width));
            if (!trigger::fitsPeriod(frameRate(port), n, {delay, width})) throw kErrDownscaleConflict;
            write(port, kGenerators[k].downscale, n);
        });
        if (RegisterInfo* r = services.parameterRecord(port, phaseOf(k))) r->value.u32.max = n - 1;
    });
}

void AreaTriggerFamily::setPulsePhase(int port, SdkParam param, uint32_t phase, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const int k = generatorOf(param);
        cache::PortCache& c = services.cache(port);
        const uint32_t downscale = c.u32(downscaleOf(k));
        if (downscale == 0 || phase > downscale - 1) throw kErrValueRefused;
        storeThenApply(c.u32(param), phase, [&] { write(port, kGenerators[k].selectedPulse, phase + 1); });
        if (RegisterInfo* r = services.parameterRecord(port, downscaleOf(k))) r->value.u32.min = phase + 1;
    });
}

// A delay or a width: the test uses the tick count it will be programmed
// with, so that a value admitted here never makes the period test of a
// later rate fail.
void AreaTriggerFamily::setPulseTime(int port, SdkParam param, double microseconds, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const int k = generatorOf(param);
        const bool isDelay = param == delayOf(k);
        const uint32_t ticks = isDelay ? trigger::delayTicks(microseconds) : trigger::ticksOfMicroseconds(microseconds);
        cache::PortCache& c = services.cache(port);
        storeThenApply(c.f64(param), microseconds, [&] {
            const Qor other = isDelay ? kGenerators[k].width : kGenerators[k].delay;
            const long double otherTime = trigger::microsecondsOfTicks(read(port, other));
            if (!trigger::fitsPeriod(frameRate(port), c.u32(downscaleOf(k)),
                                     {trigger::microsecondsOfTicks(ticks), otherTime}))
                throw kErrTimingConflict;
            write(port, isDelay ? kGenerators[k].delay : kGenerators[k].width, ticks);
        });
    });
}

void AreaTriggerFamily::getPulseTime(int port, SdkParam param, double* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    const int k = generatorOf(param);
    const Qor q = param == delayOf(k) ? kGenerators[k].delay : kGenerators[k].width;
    *out = double(trigger::microsecondsOfTicks(read(port, q)));
}

// The selected pulse never exceeds the downscale between the two writes.
void AreaTriggerFamily::setMultiplier(int port, uint32_t n, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        uint32_t& cached = services.cache(port).u32(FG_TRIGGER_MULTIPLY_PULSES);
        const uint32_t old = cached;
        storeThenApply(cached, n, [&] {
            if (n > old) {
                write(port, Qor::Trigger_TriggerCam0_Generators_Sequence_Downscale, n);
                write(port, Qor::Trigger_TriggerCam0_Generators_Sequence_SelectedPulse, n);
            } else {
                write(port, Qor::Trigger_TriggerCam0_Generators_Sequence_SelectedPulse, n);
                write(port, Qor::Trigger_TriggerCam0_Generators_Sequence_Downscale, n);
            }
            write(port, Qor::Trigger_TriggerCam0_Generators_ClearDownscale_Mode, 2);
        });
    });
}

}  // namespace kelo::applet
