// The line-scan trigger system as data: what each line and image trigger
// mode writes and which parameters it makes relevant, the limits that follow
// the line period, the image-trigger window, and the signals the outputs,
// analyzers and custom events can route with their output select codes.
// Nothing here touches the applet object; the family class applies it.
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <span>

#include "catalogue/EnumTables.h"
#include "catalogue/QorParams.h"
#include "catalogue/SdkCatalogue.h"
#include "family/Family.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet::linescan {

using catalogue::Qor;
using catalogue::SdkParam;

// Access words a mode gives the parameters it makes relevant or not.
using family::access::kReadOnly;
using family::access::kWritable;

// ---------------------------------------------------------------- line trigger

struct LineTriggerMode {
    int32_t mode;             // FG_LINETRIGGERMODE
    uint32_t design;          // LineTriggerMode of the design
    int32_t dependentAccess;  // access word of the input and encoder parameters
    bool grabberControlled;   // the grabber's own line period times the lines
};

inline constexpr LineTriggerMode kLineTriggerModes[] = {
    {1, 0, kReadOnly, true},   // grabber controlled
    {2, 1, kWritable, false},  // asynchronous external trigger
    {6, 2, kReadOnly, true},   // gated, grabber controlled
    {5, 3, kWritable, false},  // gated, external trigger
};

// -2075 for a mode without a design value.
constexpr const LineTriggerMode& lineTriggerModeOf(int32_t mode) {
    for (const LineTriggerMode& m : kLineTriggerModes)
        if (m.mode == mode) return m;
    throw errors::kErrNoMapping;
}

// The line trigger input and the encoder switch: relevant only while an
// external trigger times the lines. In this order.
inline constexpr SdkParam kLineInputParams[] = {
    SdkParam::FG_LINETRIGGERINSRC, SdkParam::FG_LINETRIGGERINPOLARITY, SdkParam::FG_LINETRIGGERDEBOUNCING,
    SdkParam::FG_LINE_DOWNSCALE,   SdkParam::FG_LINE_DOWNSCALEINIT,    SdkParam::FG_SHAFTENCODERON,
};

// What the encoder switch makes relevant, in this order.
inline constexpr SdkParam kEncoderParams[] = {
    SdkParam::FG_SHAFTENCODERMODE,
    SdkParam::FG_SHAFTENCODERINSRC,
    SdkParam::FG_SHAFTENCODERLEADING,
    SdkParam::FG_SHAFTENCODER_COMPENSATION_ENABLE,
    SdkParam::FG_SHAFTENCODER_COMPENSATION_COUNT,
};

// Line times in microseconds; the limits are whole numbers of 8 ns periods.
inline constexpr double kLineExposureMin = 0.512;       // 64 periods
inline constexpr double kLineExposureLimit = 1048.568;  // 2^17 - 1 periods

// The longest exposure a port accepts: in the grabber-controlled modes the
// exposure also fits the line period.
constexpr double exposureMaximum(int32_t mode, double linePeriod) {
    const bool grabberControlled = mode == 1 || mode == 6;
    return grabberControlled && linePeriod <= kLineExposureLimit ? linePeriod : kLineExposureLimit;
}

// A maximum taken from the line period, as the description publishes it:
// never below the smallest positive normal double.
constexpr double publishedMaximum(double maximum) { return maximum < DBL_MIN ? DBL_MIN : maximum; }

// The debounce prescaler the board's trigger inputs share: the debounce
// time (microseconds) in whole periods of 24 ns, rounded half up.
inline uint32_t debouncePrescaler(double microseconds) { return uint32_t(microseconds * 125.0 / 3.0 + 0.5); }

// The input select of a trigger input (TriggerInSource8Plus4): GPI 0 to 7
// select 0 to 7, front GPI 0 to 3 (16 to 19) select 8 to 11; -2075 for any
// other value.
constexpr uint32_t inputSelectOf(int32_t source) {
    if (source >= 0 && source <= 7) return uint32_t(source);
    if (source >= 16 && source <= 19) return uint32_t(source - 8);
    throw errors::kErrNoMapping;
}

// What a trigger input parameter writes: the kind of its source, then the
// input select. Line trigger source A is kind 0, the encoder's source B kind
// 1; the image trigger takes an input as kind 2 and the software trigger
// (-1) as kind 4 with select 0.
struct InputWrite {
    Qor kindParam;
    uint32_t kind;
    Qor selectParam;
    uint32_t select;
};
inline constexpr int32_t kSoftwareTriggerSource =
    catalogue::enum_tables::symbolValue(catalogue::enum_tables::TriggerInSource8Plus4Software, "TRGINSOFTWARE");
constexpr InputWrite inputWriteOf(SdkParam param, int32_t source) {
    switch (param) {
    case SdkParam::FG_LINETRIGGERINSRC:
        return {Qor::Trigger_Trigger_LineTrgInSourceA, 0, Qor::Trigger_InputSignal_LineTrgInSourceA_Input_Select,
                inputSelectOf(source)};
    case SdkParam::FG_SHAFTENCODERINSRC:
        return {Qor::Trigger_Trigger_LineTrgInSourceB, 1, Qor::Trigger_InputSignal_LineTrgInSourceB_Input_Select,
                inputSelectOf(source)};
    default:
        if (source == kSoftwareTriggerSource)
            return {Qor::Trigger_Trigger_ImgTrgInSource, 4, Qor::Trigger_InputSignal_ImgTrgInSource_Input_Select, 0};
        return {Qor::Trigger_Trigger_ImgTrgInSource, 2, Qor::Trigger_InputSignal_ImgTrgInSource_Input_Select,
                inputSelectOf(source)};
    }
}

// ---------------------------------------------------------------- image trigger

struct ImageTriggerMode {
    int32_t mode;               // FG_IMGTRIGGERMODE
    uint32_t design;            // ImgTriggerMode of the design
    uint32_t maxGatedHeight;    // MaxGatedHeight of the design
    int32_t inputAccess;        // access word of the image trigger input parameters
    int32_t asyncHeightAccess;  // access word of FG_IMGTRIGGER_ASYNC_HEIGHT
};

inline constexpr ImageTriggerMode kImageTriggerModes[] = {
    {0, 0, 0, kReadOnly, kReadOnly},  // free run
    {2, 1, 0, kWritable, kReadOnly},  // asynchronous external trigger
    {8, 1, 0, kWritable, kWritable},  // asynchronous, several buffers
    {5, 2, 0, kWritable, kReadOnly},  // gated
    {6, 2, 1, kWritable, kReadOnly},  // gated, several buffers
};

constexpr const ImageTriggerMode& imageTriggerModeOf(int32_t mode) {
    for (const ImageTriggerMode& m : kImageTriggerModes)
        if (m.mode == mode) return m;
    throw errors::kErrNoMapping;
}

// The image trigger input parameters, in this order.
inline constexpr SdkParam kImageInputParams[] = {
    SdkParam::FG_IMGTRIGGERINSRC,
    SdkParam::FG_IMGTRIGGERINPOLARITY,
    SdkParam::FG_IMGTRIGGERGATEDELAY,
    SdkParam::FG_IMGTRIGGERDEBOUNCING,
};

inline constexpr int32_t kAsyncMultiBufferMode = catalogue::enum_tables::symbolValue(
    catalogue::enum_tables::ImageTriggerModesWithMultiBuffer, "ASYNC_TRIGGER_MULTIFRAME");
inline constexpr int32_t kGatedMultiBufferMode = catalogue::enum_tables::symbolValue(
    catalogue::enum_tables::ImageTriggerModesWithMultiBuffer, "ASYNC_GATED_MULTIFRAME");
inline constexpr uint32_t kGatedMultiBufferLength = 0x7FFFFF;

// What decides the image-trigger window of a port.
struct WindowInputs {
    int32_t mode;          // FG_IMGTRIGGERMODE
    uint32_t height;       // FG_HEIGHT
    uint32_t yOffset;      // FG_YOFFSET
    uint32_t asyncHeight;  // FG_IMGTRIGGER_ASYNC_HEIGHT
};

// The number of lines an image may take in a mode.
constexpr uint32_t windowLength(const WindowInputs& w) {
    if (w.mode == kGatedMultiBufferMode) return kGatedMultiBufferLength;
    if (w.mode == kAsyncMultiBufferMode) return w.asyncHeight;
    return w.height;
}

struct WindowWrite {
    Qor param;
    uint32_t value;
};

// The window in write order: the offset goes to 0 before the length
// changes, so the design never sees an old offset with a new length.
inline constexpr size_t kWindowWriteCount = 4;
constexpr std::array<WindowWrite, kWindowWriteCount> windowWrites(const WindowInputs& w) {
    return {{{Qor::Trigger_Trigger_YOffset, 0},
             {Qor::Trigger_Trigger_YLength, windowLength(w)},
             {Qor::Trigger_Trigger_YOffset, w.yOffset},
             {Qor::ImageHeight_ImageHeight, w.height}}};
}

// A new asynchronous height leaves the image height as it is.
inline constexpr size_t kAsyncHeightWriteCount = 3;

// ---------------------------------------------------------------- signals and outputs

// A signal a source parameter names and the select code of the output
// selectors. GND and VCC select 0 and set the inverter to their level.
struct Signal {
    int32_t id;
    uint32_t select;
    uint8_t camera;  // 0: not a camera's signal or camera 0's; 1: camera 1's
};

inline constexpr int32_t kGnd =
    catalogue::enum_tables::symbolValue(catalogue::enum_tables::SignalMappingLine_2Cam, "GND");
inline constexpr int32_t kVcc =
    catalogue::enum_tables::symbolValue(catalogue::enum_tables::SignalMappingLine_2Cam, "VCC");

inline constexpr Signal kSignals[] = {
    {kGnd, 0, 0},  {kVcc, 0, 0},                                                // constant levels
    {2000, 1, 0},  {2001, 2, 0},  {2002, 3, 0},  {2007, 4, 0},  {2008, 5, 0},   // Cam0 ExSync .. FVAL
    {2010, 6, 1},  {2011, 7, 1},  {2012, 8, 1},  {2017, 9, 1},  {2018, 10, 1},  // Cam1 ExSync .. FVAL
    {1001, 21, 0}, {1011, 22, 0}, {1021, 23, 0}, {1031, 24, 0},                 // GPI 0 .. 3
    {1041, 25, 0}, {1051, 26, 0}, {1061, 27, 0}, {1071, 28, 0},                 // GPI 4 .. 7
    {1081, 29, 0}, {1091, 30, 0}, {1101, 31, 0}, {1111, 32, 0},                 // front GPI 0 .. 3
    {2100, 33, 0}, {2101, 34, 0}, {2102, 35, 0}, {2103, 36, 0},                 // Cam0 transfer
    {2110, 37, 1}, {2111, 38, 1}, {2112, 39, 1}, {2113, 40, 1},                 // Cam1 transfer
};

struct OutputMapping {
    uint32_t select;
    uint32_t invert;
};

// The selector and inverter values of a signal with a polarity (0 low
// active, 1 high active) on a board with `cameraCount` cameras; -2031 for a
// signal without a select code there.
constexpr OutputMapping outputMapping(int32_t signal, int32_t polarity, int cameraCount) {
    if (signal == kGnd) return {0, 0};
    if (signal == kVcc) return {0, 1};
    for (const Signal& s : kSignals) {
        if (s.id != signal) continue;
        if (s.camera >= cameraCount) break;
        return {s.select, polarity == 0 ? 1u : 0u};
    }
    throw errors::kErrAccessRefused;
}

enum class Scope : uint8_t {
    port,   // the port's own output: cached per port, read back per port
    board,  // one output of the board: effective value in boardOutputRouting
};

// One routed output: its source and polarity parameters and the design's
// selector and inverter. The selectors of a port's own output are per port.
struct RoutedOutput {
    SdkParam source;
    SdkParam polarity;
    Qor select;
    Qor invert;
    Scope scope;
    bool analyzerSignals;  // takes the transfer start and end signals as well
};

inline constexpr RoutedOutput kRoutedOutputs[] = {
    {SdkParam::FG_TRIGGERCAMERA_SOURCE, SdkParam::FG_TRIGGERCAMERA_POLARITY,
     Qor::Trigger_OutputMapping_CamTrigger0_SelectTrigger_SelectSignal_Select,
     Qor::Trigger_OutputMapping_CamTrigger0_SelectTrigger_Polarity_Invert, Scope::port, false},
    {SdkParam::FG_TRIGGEROUT_GPO_0_SOURCE, SdkParam::FG_TRIGGEROUT_GPO_0_POLARITY,
     Qor::Trigger_OutputMapping_SelectGPO_Select0_SelectSignal_Select,
     Qor::Trigger_OutputMapping_SelectGPO_Select0_Polarity_Invert, Scope::board, false},
    {SdkParam::FG_TRIGGEROUT_GPO_1_SOURCE, SdkParam::FG_TRIGGEROUT_GPO_1_POLARITY,
     Qor::Trigger_OutputMapping_SelectGPO_Select1_SelectSignal_Select,
     Qor::Trigger_OutputMapping_SelectGPO_Select1_Polarity_Invert, Scope::board, false},
    {SdkParam::FG_TRIGGEROUT_GPO_2_SOURCE, SdkParam::FG_TRIGGEROUT_GPO_2_POLARITY,
     Qor::Trigger_OutputMapping_SelectGPO_Select2_SelectSignal_Select,
     Qor::Trigger_OutputMapping_SelectGPO_Select2_Polarity_Invert, Scope::board, false},
    {SdkParam::FG_TRIGGEROUT_GPO_3_SOURCE, SdkParam::FG_TRIGGEROUT_GPO_3_POLARITY,
     Qor::Trigger_OutputMapping_SelectGPO_Select3_SelectSignal_Select,
     Qor::Trigger_OutputMapping_SelectGPO_Select3_Polarity_Invert, Scope::board, false},
    {SdkParam::FG_TRIGGEROUT_GPO_4_SOURCE, SdkParam::FG_TRIGGEROUT_GPO_4_POLARITY,
     Qor::Trigger_OutputMapping_SelectGPO_Select4_SelectSignal_Select,
     Qor::Trigger_OutputMapping_SelectGPO_Select4_Polarity_Invert, Scope::board, false},
    {SdkParam::FG_TRIGGEROUT_GPO_5_SOURCE, SdkParam::FG_TRIGGEROUT_GPO_5_POLARITY,
     Qor::Trigger_OutputMapping_SelectGPO_Select5_SelectSignal_Select,
     Qor::Trigger_OutputMapping_SelectGPO_Select5_Polarity_Invert, Scope::board, false},
    {SdkParam::FG_TRIGGEROUT_GPO_6_SOURCE, SdkParam::FG_TRIGGEROUT_GPO_6_POLARITY,
     Qor::Trigger_OutputMapping_SelectGPO_Select6_SelectSignal_Select,
     Qor::Trigger_OutputMapping_SelectGPO_Select6_Polarity_Invert, Scope::board, false},
    {SdkParam::FG_TRIGGEROUT_GPO_7_SOURCE, SdkParam::FG_TRIGGEROUT_GPO_7_POLARITY,
     Qor::Trigger_OutputMapping_SelectGPO_Select7_SelectSignal_Select,
     Qor::Trigger_OutputMapping_SelectGPO_Select7_Polarity_Invert, Scope::board, false},
    {SdkParam::FG_TRIGGEROUT_FRONT_GPO_0_SOURCE, SdkParam::FG_TRIGGEROUT_FRONT_GPO_0_POLARITY,
     Qor::Trigger_OutputMapping_SelectFrontGPO_Select0_SelectSignal_Select,
     Qor::Trigger_OutputMapping_SelectFrontGPO_Select0_Polarity_Invert, Scope::board, false},
    {SdkParam::FG_TRIGGEROUT_FRONT_GPO_1_SOURCE, SdkParam::FG_TRIGGEROUT_FRONT_GPO_1_POLARITY,
     Qor::Trigger_OutputMapping_SelectFrontGPO_Select1_SelectSignal_Select,
     Qor::Trigger_OutputMapping_SelectFrontGPO_Select1_Polarity_Invert, Scope::board, false},
    {SdkParam::FG_SIGNAL_ANALYZER_0_SOURCE, SdkParam::FG_SIGNAL_ANALYZER_0_POLARITY,
     Qor::Trigger_Analyzer_Analyzer0_Select_SelectSignal_Select, Qor::Trigger_Analyzer_Analyzer0_Select_Polarity_Invert,
     Scope::board, true},
    {SdkParam::FG_SIGNAL_ANALYZER_1_SOURCE, SdkParam::FG_SIGNAL_ANALYZER_1_POLARITY,
     Qor::Trigger_Analyzer_Analyzer1_Select_SelectSignal_Select, Qor::Trigger_Analyzer_Analyzer1_Select_Polarity_Invert,
     Scope::board, true},
    {SdkParam::FG_CUSTOM_SIGNAL_EVENT_0_SOURCE, SdkParam::FG_CUSTOM_SIGNAL_EVENT_0_POLARITY,
     Qor::Trigger_Events_SelectCustomSignalEvent0_SelectSignal_Select,
     Qor::Trigger_Events_SelectCustomSignalEvent0_Polarity_Invert, Scope::board, true},
    {SdkParam::FG_CUSTOM_SIGNAL_EVENT_1_SOURCE, SdkParam::FG_CUSTOM_SIGNAL_EVENT_1_POLARITY,
     Qor::Trigger_Events_SelectCustomSignalEvent1_SelectSignal_Select,
     Qor::Trigger_Events_SelectCustomSignalEvent1_Polarity_Invert, Scope::board, true},
};

// The output a source or polarity parameter belongs to, or null.
constexpr const RoutedOutput* routedOutputOf(SdkParam param) {
    for (const RoutedOutput& o : kRoutedOutputs)
        if (o.source == param || o.polarity == param) return &o;
    return nullptr;
}

// The legacy digital output drives GPO 3 (bit 0) and GPO 7 (bit 1) to a
// constant level.
inline constexpr SdkParam kDigitalOutputs[] = {SdkParam::FG_TRIGGEROUT_GPO_3_SOURCE,
                                               SdkParam::FG_TRIGGEROUT_GPO_7_SOURCE};

// The digital output's value while GPO 3 and GPO 7 carry these sources: -1
// unless both are at a constant level.
constexpr int32_t digitalOutputOf(int32_t gpo3, int32_t gpo7) {
    const auto constant = [](int32_t source) { return source == kGnd || source == kVcc; };
    if (!constant(gpo3) || !constant(gpo7)) return -1;
    return (gpo3 == kVcc ? 1 : 0) | (gpo7 == kVcc ? 2 : 0);
}

// The design reports the difference of the analyzers' pulse counts as a
// 33-bit two's-complement number; bit 32 carries the sign.
constexpr int64_t pulseCountDifference(uint64_t raw) {
    if ((raw >> 32) & 1) raw |= 0xFFFFFFFF00000000ull;
    return int64_t(raw);
}

}  // namespace kelo::applet::linescan
