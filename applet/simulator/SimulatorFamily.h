// The camera simulator family of a port: its switches, sizes and timing in
// one of three modes.
#pragma once

#include <span>

#include <array>
#include <cstdint>

#include "family/Binding.h"
#include "family/Family.h"

namespace kelo::applet {

class SimulatorFamily : public family::Family {
public:
    // Its binding table, after the class.
    static constexpr std::span<const family::Binding> bindingTable();
    explicit SimulatorFamily(family::Services& services);

    // Presets the port's simulator state and publishes its pixel-rate limit.
    void startPort(int port) override;

    // FG_CAMERASIMULATOR_ENABLE, _PATTERN, _ROLL and _TRIGGER_MODE.
    void setSimulatorSwitch(int port, catalogue::SdkParam param, int32_t value, bool throwOnError);
    void setSimulatorPatternOffset(int port, uint32_t offset, bool throwOnError);
    // FG_CAMERASIMULATOR_WIDTH, _LINE_GAP, _HEIGHT and _FRAME_GAP.
    void setSimulatorSize(int port, catalogue::SdkParam param, uint32_t value, bool throwOnError);
    // The line-size and frame-size writes: round to whole clock cycles,
    // keep the applied sizes and write them; raise -6000 or the host's code.
    void writeSimulatorLineSize(int port, uint32_t width, uint32_t gap);
    void writeSimulatorFrameSize(int port, uint32_t height, uint32_t gap);
    void writeSimulatorRateSequence(int port, uint32_t sequence);
    // Republishes the maximum of a simulator size or rate for the current
    // mode; never raises.
    void updateSimulatorRange(int port, catalogue::SdkParam param) noexcept;
    void setSimulatorMode(int port, int32_t mode, bool throwOnError);
    void setSimulatorPixelFrequency(int port, double megahertz, bool throwOnError);
    void setSimulatorLineRate(int port, double hertz, bool throwOnError);
    void setSimulatorFrameRate(int port, double hertz, bool throwOnError);
    // FG_CAMERASIMULATOR_PIXEL_FREQUENCY, _LINERATE and _FRAMERATE.
    void getSimulatorRate(int port, catalogue::SdkParam param, double* out);
    // The width last written to the design (rounded to whole clock cycles).
    void getSimulatorWidth(int port, uint32_t* out);
    // FG_CAMERASIMULATOR_LINE_GAP and _FRAME_GAP: the gap last written, 0 in
    // the modes that run without one.
    void getSimulatorGap(int port, catalogue::SdkParam param, uint32_t* out);
    // Outside the pixel-frequency mode these leave the caller's value as it is.
    void getSimulatorActive(int port, void* out, FgParamTypes type);
    void getSimulatorPassive(int port, void* out, FgParamTypes type);

private:
    uint32_t simulatorSequence(int port);
    uint32_t simulatorActiveCycles(int port);
    double simulatorFrameRate(int port);
    int64_t simulatorMaximum(int port, catalogue::SdkParam param);
    void writeSimulatorAccessWords(int port, int32_t mode);

    std::array<cache::SimulatorState, kMaxPorts> simulatorState;
};

namespace bindings {
using S = SimulatorFamily;

// clang-format off
inline constexpr family::Binding kSimulatorBindings[] = {
    {FG_CAMERASIMULATOR_ENABLE, all, setter<&S::setSimulatorSwitch>()},
    {FG_CAMERASIMULATOR_WIDTH, all, setter<&S::setSimulatorSize>(), getter<&S::getSimulatorWidth>(),
     rangeUpdater<&S::updateSimulatorRange>()},
    {FG_CAMERASIMULATOR_LINE_GAP, all, setter<&S::setSimulatorSize>(), getter<&S::getSimulatorGap>(),
     rangeUpdater<&S::updateSimulatorRange>()},
    {FG_CAMERASIMULATOR_HEIGHT, all, setter<&S::setSimulatorSize>(), {}, rangeUpdater<&S::updateSimulatorRange>()},
    {FG_CAMERASIMULATOR_FRAME_GAP, all, setter<&S::setSimulatorSize>(), getter<&S::getSimulatorGap>()},
    {FG_CAMERASIMULATOR_PATTERN, all, setter<&S::setSimulatorSwitch>()},
    {FG_CAMERASIMULATOR_PATTERN_OFFSET, all, setter<&S::setSimulatorPatternOffset>()},
    {FG_CAMERASIMULATOR_ROLL, all, setter<&S::setSimulatorSwitch>()},
    {FG_CAMERASIMULATOR_SELECT_MODE, all, setter<&S::setSimulatorMode>()},
    {FG_CAMERASIMULATOR_PIXEL_FREQUENCY, all, setter<&S::setSimulatorPixelFrequency>(), getter<&S::getSimulatorRate>()},
    {FG_CAMERASIMULATOR_LINERATE, all, setter<&S::setSimulatorLineRate>(), getter<&S::getSimulatorRate>()},
    {FG_CAMERASIMULATOR_FRAMERATE, all, setter<&S::setSimulatorFrameRate>(), getter<&S::getSimulatorRate>()},
    {FG_CAMERASIMULATOR_TRIGGER_MODE, all, setter<&S::setSimulatorSwitch>()},
    {FG_CAMERASIMULATOR_ACTIVE, all, {}, getter<&S::getSimulatorActive>()},
    {FG_CAMERASIMULATOR_PASSIVE, all, {}, getter<&S::getSimulatorPassive>()},
};
// clang-format on
}  // namespace bindings
using bindings::kSimulatorBindings;

constexpr std::span<const family::Binding> SimulatorFamily::bindingTable() { return kSimulatorBindings; }

}  // namespace kelo::applet
