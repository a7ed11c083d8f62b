// The binding table. Each parameter family adds the lines of its rows; the
// thunks are generated from the member functions' own signatures, and the
// build checks that each setter takes the value type of its rows.
//
// Accepted member shapes (T: int32_t, uint32_t, double, uint64_t,
// const char*, LutFieldValue):
//   setters  void (int port, T value, bool throwOnError)
//            void (int port, SdkParam, T value, bool throwOnError)
//   getters  void (int port, T* out)
//            void (int port, SdkParam, T* out)
//            void (int port, char* out, size_t capacity)             texts
//            void (int port, SdkParam, char* out, size_t capacity)   texts
//            void (int port, void* out, FgParamTypes type)            records chosen by type
//            void (int port, SdkParam, void* out, FgParamTypes type)  records chosen by type
#include "dispatch/Bindings.h"

#include <array>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "FgQorWrapperImpl.h"
#include "catalogue/SdkRows.h"

namespace kelo::applet::dispatch {
namespace {

using catalogue::WriteType;
using Applet = FgQorWrapperImpl;

template <class T>
constexpr WriteType kWriteTypeOf = WriteType::readOnly;
template <>
constexpr WriteType kWriteTypeOf<int32_t> = WriteType::i32;
template <>
constexpr WriteType kWriteTypeOf<uint32_t> = WriteType::u32;
template <>
constexpr WriteType kWriteTypeOf<double> = WriteType::f64;
template <>
constexpr WriteType kWriteTypeOf<uint64_t> = WriteType::u64;
template <>
constexpr WriteType kWriteTypeOf<const char*> = WriteType::text;
template <>
constexpr WriteType kWriteTypeOf<LutFieldValue> = WriteType::lutField;

// The caller's value in the type T, whatever type code came with it (only
// the lookup-table values look at the code).
template <class T>
T readValue(const void* value, FgParamTypes type) {
    if constexpr (std::is_same_v<T, const char*>) {
        return static_cast<const char*>(value);
    } else if constexpr (std::is_same_v<T, LutFieldValue>) {
        if (type == FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS)
            return {static_cast<const FieldParameterAccess*>(value), nullptr};
        return {nullptr, static_cast<const FieldParameterInt_s*>(value)};
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        // Two 32-bit words, low word first.
        uint32_t words[2];
        std::memcpy(words, value, sizeof words);
        return uint64_t(words[1]) << 32 | words[0];
    } else {
        T v;
        std::memcpy(&v, value, sizeof v);
        return v;
    }
}

template <auto F>
struct SetterTraits;

template <class T, void (Applet::*F)(int, T, bool)>
struct SetterTraits<F> {
    static constexpr WriteType write = kWriteTypeOf<T>;
    static_assert(write != WriteType::readOnly, "unsupported setter value type");
    static void call(Applet& a, int port, SdkParam, const void* value, FgParamTypes type, bool throwOnError) {
        (a.*F)(port, readValue<T>(value, type), throwOnError);
    }
};

template <class T, void (Applet::*F)(int, SdkParam, T, bool)>
struct SetterTraits<F> {
    static constexpr WriteType write = kWriteTypeOf<T>;
    static_assert(write != WriteType::readOnly, "unsupported setter value type");
    static void call(Applet& a, int port, SdkParam p, const void* value, FgParamTypes type, bool throwOnError) {
        (a.*F)(port, p, readValue<T>(value, type), throwOnError);
    }
};

template <auto F>
struct GetterTraits;

// A value getter writes a local first, so that a failing getter leaves the
// caller's storage untouched.
template <class T, void (Applet::*F)(int, T*)>
struct GetterTraits<F> {
    static void call(Applet& a, int port, SdkParam, void* out, FgParamTypes, size_t) {
        T v{};
        (a.*F)(port, &v);
        std::memcpy(out, &v, sizeof v);
    }
};

template <class T, void (Applet::*F)(int, SdkParam, T*)>
struct GetterTraits<F> {
    static void call(Applet& a, int port, SdkParam p, void* out, FgParamTypes, size_t) {
        T v{};
        (a.*F)(port, p, &v);
        std::memcpy(out, &v, sizeof v);
    }
};

template <void (Applet::*F)(int, char*, size_t)>
struct GetterTraits<F> {
    static void call(Applet& a, int port, SdkParam, void* out, FgParamTypes, size_t capacity) {
        (a.*F)(port, static_cast<char*>(out), capacity);
    }
};

template <void (Applet::*F)(int, SdkParam, char*, size_t)>
struct GetterTraits<F> {
    static void call(Applet& a, int port, SdkParam p, void* out, FgParamTypes, size_t capacity) {
        (a.*F)(port, p, static_cast<char*>(out), capacity);
    }
};

template <void (Applet::*F)(int, void*, FgParamTypes)>
struct GetterTraits<F> {
    static void call(Applet& a, int port, SdkParam, void* out, FgParamTypes type, size_t) { (a.*F)(port, out, type); }
};

template <void (Applet::*F)(int, SdkParam, void*, FgParamTypes)>
struct GetterTraits<F> {
    static void call(Applet& a, int port, SdkParam p, void* out, FgParamTypes type, size_t) {
        (a.*F)(port, p, out, type);
    }
};

template <auto F>
constexpr SetBinding setter() {
    return {&SetterTraits<F>::call, SetterTraits<F>::write};
}

template <auto F>
constexpr GetThunk getter() {
    return &GetterTraits<F>::call;
}

using enum SdkParam;
using namespace deliverables;

// clang-format off
constexpr Binding kBindings[] = {
    // Acquisition timeout and image selector.
    {FG_TIMEOUT, all, setter<&Applet::setTimeout>()},
    {FG_IMG_SELECT_PERIOD, all, setter<&Applet::setImageSelectPeriod>()},
    {FG_IMG_SELECT, all, setter<&Applet::setImageSelect>()},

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
    {FG_DEBUGSAVECONFIG, all, setter<&Applet::setDebugSaveConfig>(), getter<&Applet::getCachedText>()},
};
// clang-format on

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

// A binding covers whole rows, and a setter takes the value type its rows
// are written with; only writable rows have setters.
constexpr bool bindingsFitTheirRows() {
    for (size_t r = 0; r < kRowCount; ++r) {
        if (kRowBindings[r] < 0) continue;
        const catalogue::SdkRow& row = catalogue::kSdkRows[r];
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
