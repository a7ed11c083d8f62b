// The camera simulator as data: the deliverable's clock constants, the access
// words each mode gives the rate and gap parameters, and what each switch
// writes to the design.
#pragma once

#include <cstdint>
#include <span>

#include "cache/ParameterCache.h"
#include "catalogue/EnumTables.h"
#include "catalogue/QorParams.h"
#include "catalogue/SdkCatalogue.h"
#include "family/Family.h"
#include "profile/DeliverableProfile.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet::simulator {

using catalogue::Qor;
using catalogue::SdkParam;

using errors::kErrInvalidParameter;
using errors::kErrNoMapping;
using errors::kErrValueRefused;

inline constexpr uint32_t kMaxFrameLength = 65536;  // lines of a frame, gap included

namespace tables = catalogue::enum_tables;

// FG_CAMERASIMULATOR_SELECT_MODE values.
enum Mode : int32_t {
    pixelFrequency = tables::symbolValue(tables::CameraSimulatorMode, "FG_PIXEL_FREQUENCY"),
    lineRate = tables::symbolValue(tables::CameraSimulatorMode, "FG_LINERATE"),
    frameRate = tables::symbolValue(tables::CameraSimulatorMode, "FG_FRAMERATE"),
};
static_assert(pixelFrequency == 0 && lineRate == 1 && frameRate == 2, "kModeAccess is indexed by the mode");

// P, L and F of a deliverable: pixels per 8 ns cycle, the longest line (gap
// included) and the highest pixel rate per second. The deliverables with the
// 1.5e9 pixel rate emit 12 pixels per cycle, the others 8.
struct Clock {
    uint32_t pixelsPerCycle;
    uint32_t maxLineLength;
    double pixelRateMax;
};

constexpr Clock clockOf(const DeliverableProfile& p) {
    const double rate = p.simulatorPixelRate;
    return {rate > 1e9 ? 12u : 8u, p.description.simulatorMaxWidth, rate};
}

// What the pixel-frequency getter reports outside its own mode.
inline double fixedPixelMegahertz(const Clock& c) { return c.pixelsPerCycle == 8 ? 999.9999999999999 : 1500.0; }

// Access words of the parameters a mode makes relevant (7) or not (1).
using family::access::kReadOnly;
using family::access::kWritable;
inline constexpr family::ModeAccess<3> kModeAccess[] = {
    // modes 0, 1, 2
    {SdkParam::FG_CAMERASIMULATOR_PIXEL_FREQUENCY, {kWritable, kReadOnly, kReadOnly}},
    {SdkParam::FG_CAMERASIMULATOR_LINERATE, {kReadOnly, kWritable, kReadOnly}},
    {SdkParam::FG_CAMERASIMULATOR_FRAMERATE, {kReadOnly, kReadOnly, kWritable}},
    {SdkParam::FG_CAMERASIMULATOR_LINE_GAP, {kWritable, kReadOnly, kReadOnly}},
    {SdkParam::FG_CAMERASIMULATOR_FRAME_GAP, {kWritable, kWritable, kReadOnly}},
};

// A switch value and the one or two design values it becomes.
struct SwitchValue {
    int32_t value;
    uint32_t design[2];
};
struct SwitchRule {
    SdkParam param;
    Qor design[2];
    int designCount;
    std::span<const SwitchValue> values;  // empty: the value itself is written
};

namespace switch_values {
consteval int32_t pattern(const char* symbol) { return tables::symbolValue(tables::CameraSimulatorPattern, symbol); }
consteval int32_t onOff(const char* symbol) { return tables::symbolValue(tables::OnOff, symbol); }
consteval int32_t triggerMode(const char* symbol) {
    return tables::symbolValue(tables::CameraSimulatorTriggerMode, symbol);
}
inline constexpr SwitchValue kPattern[] = {
    {pattern("FG_HORIZONTAL"), {1, 1}}, {pattern("FG_VERTICAL"), {0, 256}}, {pattern("FG_DIAGONAL"), {1, 256}}};
inline constexpr SwitchValue kRoll[] = {{onOff("FG_ON"), {256, 0}}, {onOff("FG_OFF"), {1, 0}}};
inline constexpr SwitchValue kTriggerMode[] = {{triggerMode("SIMULATION_FREE_RUN"), {1, 2}},
                                               {triggerMode("RISING_EDGE_TRIGGERS_LINE"), {0, 1}},
                                               {triggerMode("RISING_EDGE_TRIGGERS_FRAME"), {0, 2}}};
}  // namespace switch_values

inline constexpr SwitchRule kSwitches[] = {
    {SdkParam::FG_CAMERASIMULATOR_ENABLE, {Qor::CameraSimulator_Enable_SelectSource}, 1, {}},
    {SdkParam::FG_CAMERASIMULATOR_PATTERN,
     {Qor::CameraSimulator_EnableX_Enable_Value, Qor::CameraSimulator_Y_Divisor},
     2,
     switch_values::kPattern},
    {SdkParam::FG_CAMERASIMULATOR_ROLL, {Qor::CameraSimulator_Frame_Divisor}, 1, switch_values::kRoll},
    {SdkParam::FG_CAMERASIMULATOR_TRIGGER_MODE,
     {Qor::CameraSimulator_TriggerValve_FreeRun_Select, Qor::CameraSimulator_TriggerValve_TriggerValve_Mode},
     2,
     switch_values::kTriggerMode},
};

inline const SwitchRule* switchRuleOf(SdkParam param) {
    for (const SwitchRule& rule : kSwitches)
        if (rule.param == param) return &rule;
    return nullptr;
}

}  // namespace kelo::applet::simulator
