// The area trigger of the six area-scan deliverables: per port the trigger
// mode and state with their transitions, the frame-rate generator and its
// timing test, and the four pulse form generators with the pulse multiplier.
// Every setter and getter exists once, the port an argument.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "areatrigger/Transitions.h"
#include "catalogue/EnumTables.h"
#include "catalogue/QorParams.h"
#include "dispatch/Bindings.h"
#include "family/Family.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet {

class AreaTriggerFamily : public family::Family {
public:
    static constexpr family::FamilyId kId = family::FamilyId::areaTrigger;
    using Family::Family;

    // FG_AREATRIGGERMODE and FG_TRIGGERSTATE: store, then the transition.
    void setMode(int port, int32_t value, bool throwOnError);
    void setState(int port, int32_t value, bool throwOnError);
    void setFrameRate(int port, double rate, bool throwOnError);
    // Downscale, phase, delay and width of pulse form generators 0 to 3.
    void setPulseDownscale(int port, catalogue::SdkParam param, uint32_t n, bool throwOnError);
    void setPulsePhase(int port, catalogue::SdkParam param, uint32_t phase, bool throwOnError);
    void setPulseTime(int port, catalogue::SdkParam param, double microseconds, bool throwOnError);
    void getPulseTime(int port, catalogue::SdkParam param, double* out);
    void setMultiplier(int port, uint32_t n, bool throwOnError);

    // The timing test of a new rate against the port's four generators.
    bool checkNewFrequency(int port, double rate);

    // Start-up: the port's outputs off, its generator held, outputs on.
    void startPort(int port) override;
    // The fixed load order can refuse a trigger value that only a later key
    // makes valid: the port's trigger keys are applied once more.
    void configurationLoaded(int port) override;

private:
    std::span<const catalogue::EnumTableEntry> modeTable(int port) const;
    void transition(int port, areatrigger::Mode oldMode, areatrigger::State oldState, areatrigger::Mode newMode,
                    areatrigger::State newState);
    void runStep(int port, areatrigger::Step step);
    void reapplyFrameRate(int port);
    // The cached rate as its getter reads it back.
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
};

// clang-format off
namespace area_trigger_bindings {
using enum catalogue::SdkParam;
using deliverables::frame;
using dispatch::getter;
using dispatch::setter;
using F = AreaTriggerFamily;
inline constexpr dispatch::Binding kAreaTriggerBindings[] = {
    {FG_AREATRIGGERMODE, frame, setter<&F::setMode>()},
    {FG_TRIGGERSTATE, frame, setter<&F::setState>()},
    {FG_TRIGGER_FRAMESPERSECOND, frame, setter<&F::setFrameRate>()},
    {FG_TRIGGER_MULTIPLY_PULSES, frame, setter<&F::setMultiplier>()},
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
};
}  // namespace area_trigger_bindings
using area_trigger_bindings::kAreaTriggerBindings;
// clang-format on

}  // namespace kelo::applet
