// The binding index: the binding tables of the families, joined, and the
// binding of each catalogue row, checked at compile time. The members the
// applet object still holds itself are bound here.
#include "dispatch/Bindings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "FgQorWrapperImpl.h"
#include "linescan/LineScanFamily.h"
#include "timeout/TimeoutFamily.h"
#include "catalogue/SdkRows.h"

namespace kelo::applet::dispatch {
namespace {

using catalogue::WriteType;
using Applet = FgQorWrapperImpl;

using enum SdkParam;
using namespace deliverables;

// clang-format off
constexpr Binding kAppletBindings[] = {
    // Image geometry, output format and white balance (applet/geometry).
    {FG_PIXELFORMAT, all, setter<&Applet::setPixelFormat>()},
    {FG_VANTAGEPOINT, all, setter<&Applet::setVantagePoint>()},
    {FG_SENSORWIDTH, all, setter<&Applet::setSizeOrOffset>()},
    {FG_SENSORHEIGHT, all, setter<&Applet::setSizeOrOffset>()},
    {FG_WIDTH, all, setter<&Applet::setSizeOrOffset>()},
    {FG_HEIGHT, all, setter<&Applet::setSizeOrOffset>()},
    {FG_XOFFSET, all, setter<&Applet::setSizeOrOffset>()},
    {FG_YOFFSET, all, setter<&Applet::setSizeOrOffset>()},
    {FG_FORMAT, all, setter<&Applet::setOutputFormat>()},
    {FG_BITALIGNMENT, all, setter<&Applet::setBitAlignment>()},
    {FG_CUSTOM_BIT_SHIFT_RIGHT, all, setter<&Applet::setCustomBitShiftRight>()},
    {FG_SCALINGFACTOR_RED, mosaic | color, setter<&Applet::setScalingFactor>()},
    {FG_SCALINGFACTOR_GREEN, mosaic | color, setter<&Applet::setScalingFactor>()},
    {FG_SCALINGFACTOR_BLUE, mosaic | color, setter<&Applet::setScalingFactor>()},

    // Camera simulator (applet/simulator).
    {FG_CAMERASIMULATOR_ENABLE, all, setter<&Applet::setSimulatorSwitch>()},
    {FG_CAMERASIMULATOR_WIDTH, all, setter<&Applet::setSimulatorSize>()},
    {FG_CAMERASIMULATOR_LINE_GAP, all, setter<&Applet::setSimulatorSize>()},
    {FG_CAMERASIMULATOR_HEIGHT, all, setter<&Applet::setSimulatorSize>()},
    {FG_CAMERASIMULATOR_FRAME_GAP, all, setter<&Applet::setSimulatorSize>()},
    {FG_CAMERASIMULATOR_PATTERN, all, setter<&Applet::setSimulatorSwitch>()},
    {FG_CAMERASIMULATOR_PATTERN_OFFSET, all, setter<&Applet::setSimulatorPatternOffset>()},
    {FG_CAMERASIMULATOR_ROLL, all, setter<&Applet::setSimulatorSwitch>()},
    {FG_CAMERASIMULATOR_SELECT_MODE, all, setter<&Applet::setSimulatorMode>()},
    {FG_CAMERASIMULATOR_PIXEL_FREQUENCY, all, setter<&Applet::setSimulatorPixelFrequency>(),
     getter<&Applet::getSimulatorRate>()},
    {FG_CAMERASIMULATOR_LINERATE, all, setter<&Applet::setSimulatorLineRate>(), getter<&Applet::getSimulatorRate>()},
    {FG_CAMERASIMULATOR_FRAMERATE, all, setter<&Applet::setSimulatorFrameRate>(),
     getter<&Applet::getSimulatorRate>()},
    {FG_CAMERASIMULATOR_TRIGGER_MODE, all, setter<&Applet::setSimulatorSwitch>()},
    {FG_CAMERASIMULATOR_ACTIVE, all, {}, getter<&Applet::getSimulatorActive>()},
    {FG_CAMERASIMULATOR_PASSIVE, all, {}, getter<&Applet::getSimulatorPassive>()},

    // Lookup tables (applet/lut).
    {FG_LUT_ENABLE, color | twin_frame_mono | twin_scan_mono, setter<&Applet::setLutEnable>()},
    {FG_LUT_TYPE, all, setter<&Applet::setLutType>()},
    {FG_LUT_VALUE_RED, mosaic | color, setter<&Applet::setLutValues>()},
    {FG_LUT_VALUE_GREEN, mosaic | color, setter<&Applet::setLutValues>()},
    {FG_LUT_VALUE_BLUE, mosaic | color, setter<&Applet::setLutValues>()},
    {FG_LUT_VALUE, mono, setter<&Applet::setLutValues>()},
    {FG_LUT_CUSTOM_FILE, all, setter<&Applet::setLutCustomFile>(), getter<&Applet::getCachedText>()},
    {FG_LUT_SAVE_FILE, all, setter<&Applet::setLutSaveFile>(), getter<&Applet::getCachedText>()},
    {FG_PROCESSING_OFFSET, all, setter<&Applet::setProcessingValue>()},
    {FG_PROCESSING_GAIN, all, setter<&Applet::setProcessingValue>()},
    {FG_PROCESSING_GAMMA, all, setter<&Applet::setProcessingValue>()},
    {FG_PROCESSING_INVERT, all, setter<&Applet::setProcessingInvert>()},

    // Board status and buffer fill level (applet/status).
    {FG_APPLET_ID, all, {}, getter<&Applet::getDesignText>()},
    {FG_APPLET_BUILD_TIME, all, {}, getter<&Applet::getDesignText>()},
    {FG_SYSTEMMONITOR_FPGA_TEMPERATURE, all, {}, getter<&Applet::getBoardValue<double>>()},
    {FG_SYSTEMMONITOR_FPGA_VCC_INT, all, {}, getter<&Applet::getBoardValue<double>>()},
    {FG_SYSTEMMONITOR_FPGA_VCC_AUX, all, {}, getter<&Applet::getBoardValue<double>>()},
    {FG_SYSTEMMONITOR_FPGA_VCC_BRAM, all, {}, getter<&Applet::getBoardValue<double>>()},
    {FG_SYSTEMMONITOR_CURRENT_LINK_WIDTH, all, {}, getter<&Applet::getBoardValue<uint32_t>>()},
    {FG_SYSTEMMONITOR_CURRENT_LINK_SPEED, all, {}, getter<&Applet::getBoardValue<double>>()},
    {FG_SYSTEMMONITOR_PCIE_LINK_GEN2_CAPABLE, all, {}, getter<&Applet::getBoardValue<int32_t>>()},
    {FG_SYSTEMMONITOR_PCIE_LINK_PARTNER_GEN2_CAPABLE, all, {}, getter<&Applet::getBoardValue<int32_t>>()},
    {FG_SYSTEMMONITOR_PCIE_TRAINED_PAYLOAD_SIZE, all, {}, getter<&Applet::getBoardValue<uint32_t>>()},
    {FG_SYSTEMMONITOR_EXTENSION_CONNECTOR_PRESENT, all, {}, getter<&Applet::getBoardValue<int32_t>>()},
    {FG_ALTERNATIVE_BOARD_DETECTION, all, {}, getter<&Applet::getAlternativeBoardDetection>()},
    {FG_SYSTEMMONITOR_FPGA_DNA, all, {}, getter<&Applet::getBoardValue<uint64_t>>()},
    {FG_SYSTEMMONITOR_CHANNEL_CURRENT, all, {}, getter<&Applet::getChannelValues>()},
    {FG_SYSTEMMONITOR_CHANNEL_VOLTAGE, all, {}, getter<&Applet::getChannelValues>()},
    {FG_SYSTEMMONITOR_CHANNEL_STATE, all, {}, getter<&Applet::getChannelValues>()},
    {FG_OVERFLOW, all, {}, getter<&Applet::getBoardValue<uint32_t>>()},
    {FG_FILLLEVEL, all, {}, getter<&Applet::getBufferStatus>()},
    {FG_CAMSTATUS, all, {}, getter<&Applet::getBufferStatus>()},
    {FG_CAMSTATUS_EXTENDED, all, {}, getter<&Applet::getBufferStatus>()},

    // Debug inject and monitor interface (applet/debug).
    {FG_DEBUGSOURCE, all, setter<&Applet::setDebugSource>()},
    {FG_DEBUGSOURCENAME, all, {}, getter<&Applet::getDebugSourceName>()},
    {FG_DEBUGINENABLE, all, setter<&Applet::setDebugEnable>(), getter<&Applet::getDebugEnable>()},
    {FG_DEBUGFILE, all, setter<&Applet::setDebugFile>(), getter<&Applet::getDebugFile>()},
    {FG_DEBUGINSERT, all, setter<&Applet::setDebugInsert>()},
    {FG_DEBUGWRITEPIXEL, all, setter<&Applet::setDebugWritePixel>()},
    {FG_DEBUGWRITEFLAG, all, setter<&Applet::setDebugWriteFlag>()},
    {FG_DEBUGOUTENABLE, all, setter<&Applet::setDebugEnable>(), getter<&Applet::getDebugEnable>()},
    {FG_DEBUGOUTXPOS, all, {}, getter<&Applet::getDebugMonitor>()},
    {FG_DEBUGOUTYPOS, all, {}, getter<&Applet::getDebugMonitor>()},
    {FG_DEBUGOUTPIXEL, all, {}, getter<&Applet::getDebugMonitor>()},
    {FG_DEBUGREADY, all, {}, getter<&Applet::getDebugReady>()},

    // Texts answered from what the object holds.
    {FG_HAP_FILE, all, {}, getter<&Applet::getDesignFileName>()},
    {FG_DEBUGSAVECONFIG, all, {}, getter<&Applet::getCachedText>()},
};
// clang-format on

// The tables joined in one array.
template <size_t... N>
constexpr auto joined(const Binding (&... tables)[N]) {
    std::array<Binding, (N + ...)> all{};
    size_t next = 0;
    ((std::copy(std::begin(tables), std::end(tables), all.begin() + next), next += N), ...);
    return all;
}

constexpr auto kBindings = joined(kTimeoutBindings, kLineScanBindings, kAppletBindings);

constexpr size_t kRowCount = std::size(catalogue::kSdkRows);

// The position in kBindings of each row's binding, -1 for none. (Positions,
// not addresses: the build checks below must stay constant expressions in
// every configuration.)
constexpr std::array<int16_t, kRowCount> kRowBindings = [] {
    std::array<int16_t, kRowCount> bindings{};
    for (size_t r = 0; r < kRowCount; ++r) {
        const catalogue::SdkRow& row = catalogue::kSdkRows[r];
        bindings[r] = -1;
        for (size_t b = 0; b < std::size(kBindings); ++b) {
            if (kBindings[b].param == row.param && !(kBindings[b].in & row.in).empty()) {
                bindings[r] = int16_t(b);
                break;
            }
        }
    }
    return bindings;
}();

// A binding covers whole rows, no row is bound twice (by two families, say),
// and a setter takes the value type its rows are written with; only
// writable rows have setters.
constexpr bool bindingsFitTheirRows() {
    for (size_t r = 0; r < kRowCount; ++r) {
        if (kRowBindings[r] < 0) continue;
        const catalogue::SdkRow& row = catalogue::kSdkRows[r];
        for (size_t b = size_t(kRowBindings[r]) + 1; b < std::size(kBindings); ++b)
            if (kBindings[b].param == row.param && !(kBindings[b].in & row.in).empty()) return false;
        const Binding& binding = kBindings[size_t(kRowBindings[r])];
        if ((binding.in & row.in) != row.in) return false;
        if (binding.set.write != WriteType::readOnly && binding.set.write != row.write) return false;
    }
    return true;
}
static_assert(bindingsFitTheirRows());

}  // namespace

const Binding* bindingOf(const catalogue::SdkRow& row) {
    const catalogue::SdkRow* first = std::data(catalogue::kSdkRows);
    if (&row < first || &row >= first + kRowCount) return nullptr;
    const int16_t index = kRowBindings[size_t(&row - first)];
    return index < 0 ? nullptr : &kBindings[size_t(index)];
}

}  // namespace kelo::applet::dispatch
