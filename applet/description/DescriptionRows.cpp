#include "description/DescriptionRows.h"

#include <cfloat>
#include <vector>

#include "catalogue/EnumTables.h"
#include "description/Fg_ParameterInfo.h"

namespace kelo::applet::description {

namespace {

using enum catalogue::SdkParam;
using enum Symbol;
using catalogue::SdkParam;
using Table = std::span<const catalogue::EnumTableEntry>;
namespace tables = catalogue::enum_tables;

// The continuous step of a double without a fixed one.
constexpr double kContinuous = DBL_EPSILON;
// Latin-1: the micro sign, then "s".
constexpr char kMicroseconds[] = "\xB5s";
constexpr Limit kU64Max = int64_t{144115188075855871};  // 2^57 - 1

// ---------------------------------------------------------------- row makers

constexpr Row make(RowKind kind) {
    Row row;
    row.kind = kind;
    return row;
}

constexpr Row group(const char* label, DeliverableSet only = deliverables::all) {
    Row row = make(RowKind::group);
    row.label = label;
    row.only = only;
    return row;
}

constexpr Row end() { return make(RowKind::end); }

constexpr Row number(RowKind kind, const char* label, SdkParam param, Limit min, Limit max, Limit step,
                     int32_t access, int32_t level, const char* unit) {
    Row row = make(kind);
    row.label = label;
    row.param = param;
    row.min = min;
    row.max = max;
    row.step = step;
    row.access = access;
    row.level = level;
    row.unit = unit;
    return row;
}

constexpr Row u32(const char* label, SdkParam param, Limit min, Limit max, Limit step, int32_t access,
                  int32_t level, const char* unit = "") {
    return number(RowKind::u32, label, param, min, max, step, access, level, unit);
}
constexpr Row i32(const char* label, SdkParam param, Limit min, Limit max, Limit step, int32_t access,
                  int32_t level, const char* unit = "") {
    return number(RowKind::i32, label, param, min, max, step, access, level, unit);
}
constexpr Row u64(const char* label, SdkParam param, Limit min, Limit max, Limit step, int32_t access,
                  int32_t level, const char* unit = "") {
    return number(RowKind::u64, label, param, min, max, step, access, level, unit);
}
constexpr Row i64(const char* label, SdkParam param, Limit min, Limit max, Limit step, int32_t access,
                  int32_t level, const char* unit = "") {
    return number(RowKind::i64, label, param, min, max, step, access, level, unit);
}
constexpr Row f64(const char* label, SdkParam param, Limit min, Limit max, Limit step, int32_t access,
                  int32_t level, const char* unit = "") {
    return number(RowKind::f64, label, param, min, max, step, access, level, unit);
}

constexpr Row array(RowKind kind, const char* label, SdkParam param, Limit count, Limit min, Limit max,
                    Limit step, int32_t access, int32_t level, const char* unit = "") {
    Row row = number(kind, label, param, min, max, step, access, level, unit);
    row.count = count;
    return row;
}

constexpr Row choice(const char* label, SdkParam param, Table table, int32_t access, int32_t level) {
    Row row = make(RowKind::enumeration);
    row.label = label;
    row.param = param;
    row.table = table;
    row.access = access;
    row.level = level;
    return row;
}

constexpr Row choice(const char* label, SdkParam param, TableRole role, int32_t access, int32_t level) {
    Row row = choice(label, param, Table{}, access, level);
    row.role = role;
    return row;
}

constexpr Row text(const char* label, SdkParam param, const char* defaultText, int32_t access, int32_t level) {
    Row row = make(RowKind::text);
    row.label = label;
    row.param = param;
    row.defaultText = defaultText;
    row.access = access;
    row.level = level;
    return row;
}

constexpr Row only(Row row, DeliverableSet set) {
    row.only = set;
    return row;
}

constexpr TableRole kSignals = TableRole::outputSignals;
constexpr TableRole kAnalyzer = TableRole::analyzerSignals;

// ---------------------------------------------------------------- the rows
//
// Groups open with group() and close with end(); the lines between are the
// group's content in order of creation. A group reopened further down in the
// listings of the description is written here as the remainder of the
// still-open group, which creates the same tree.

constexpr Row kRows[] = {
    group("CoaXPress"),
        choice("Pixel Format", FG_PIXELFORMAT, TableRole::pixelFormats, 7, 1),
        choice("CXP Trigger Packet Mode", FG_CXP_TRIGGER_PACKET_MODE, tables::CXPTriggerPacketMode, 7, 1),
    end(),
    group("Sensor Geometry"),
        choice("Vantage Point", FG_VANTAGEPOINT, tables::VantagPointsAll, 3, 1),
        u32("Sensor Width", FG_SENSORWIDTH, minWidth, maxWidth, 1, 3, 2, "pixel"),
        u32("Sensor Height", FG_SENSORHEIGHT, minHeight, maxHeight, 1, 3, 2, "pixel"),
    end(),
    group("ROI"),
        u32("Width", FG_WIDTH, minWidth, maxWidth, widthStep, 3, 2, "pixel"),
        u32("Height", FG_HEIGHT, minHeight, maxHeight, 1, 3, 2, "pixel"),
        u32("XOffset", FG_XOFFSET, 0, maxXOffset, widthStep, 3, 2, "pixel"),
        u32("YOffset", FG_YOFFSET, 0, maxYOffset, 1, 3, 2, "pixel"),
    end(),

    // ------------------------------------------------ area trigger
    group("Trigger", deliverables::frame),
        group("Trigger Input"),
            group("External"),
                f64("Input Debounce", FG_TRIGGERIN_DEBOUNCE, 0.048, 1.512, 0.024, 7, 1, kMicroseconds),
                u32("Digital Input at GPI", FG_GPI, 0, 255, 1, 1, 1),
                u32("Digital Input at Front GPI", FG_FRONT_GPI, 0, 15, 1, 1, 1),
                choice("Source", FG_TRIGGERIN_SRC, tables::TriggerInSource8Plus4, 7, 1),
                choice("Polarity", FG_TRIGGERIN_POLARITY, tables::TriggerPolarity, 7, 1),
                u32("Input Downscale", FG_TRIGGERIN_DOWNSCALE, 1, 2147483647, 1, 7, 2),
                u32("Downscale Phase", FG_TRIGGERIN_DOWNSCALE_PHASE, 0, int64_t{4294967294}, 1, 7, 2),
            end(),
            group("Software Trigger"),
                u32("Send Pulses", FG_SENDSOFTWARETRIGGER, 1, 1, 1, 7, 2, "pulses"),
                choice("Software Trigger Busy", FG_SOFTWARETRIGGER_IS_BUSY, tables::BusyFlag, 1, 1),
                u32("Software Trigger Queue Filllevel", FG_SOFTWARETRIGGER_QUEUE_FILLLEVEL, 0, 2040, 1, 1, 2,
                    "pulses"),
            end(),
            group("Statistics"),
                choice("Statistics Source", FG_TRIGGERIN_STATS_SOURCE, tables::TriggerInSource8Plus4, 7, 1),
                choice("Statistics Polarity", FG_TRIGGERIN_STATS_POLARITY, tables::TriggerPolarity, 7, 1),
                u32("Input Pulses", FG_TRIGGERIN_STATS_PULSECOUNT, 0, 65535, 1, 1, 1, "pulses"),
                choice("Clear Pulse Count", FG_TRIGGERIN_STATS_PULSECOUNT_CLEAR, tables::Apply, 7, 1),
                f64("Current Frequency", FG_TRIGGERIN_STATS_FREQUENCY, 0, 125000000, kContinuous, 1, 1, "Hz"),
                f64("Minimum Frequency", FG_TRIGGERIN_STATS_MINFREQUENCY, 0, 125000000, kContinuous, 1, 1, "Hz"),
                f64("Maximum Frequency", FG_TRIGGERIN_STATS_MAXFREQUENCY, 0, 125000000, kContinuous, 1, 1, "Hz"),
                choice("Clear MinMax Frequency", FG_TRIGGERIN_STATS_MINMAXFREQUENCY_CLEAR, tables::Apply, 7, 1),
            end(),
        end(),
        group("Sequencer"),
            u32("Upscale Trigger Pulses", FG_TRIGGER_MULTIPLY_PULSES, 1, 65535, 1, 7, 1),
        end(),
        group("Queue"),
            choice("Queue Mode", FG_TRIGGERQUEUE_MODE, tables::OnOff, 7, 1),
            u32("Filllevel", FG_TRIGGERQUEUE_FILLLEVEL, 0, 2040, 1, 1, 1, "pulses"),
            u32("Queue Fill Level Event On Threshold", FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD, 2, 2047, 1, 7,
                1, "pulses"),
            u32("Queue Fill Level Event Off Threshold", FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_OFF_THRESHOLD, 2, 2047, 1,
                7, 1, "pulses"),
        end(),
#define KELO_PULSE_FORM_GENERATOR(n)                                                                           \
        group("Pulse Form Generator " #n),                                                                     \
            u32("Downscale", FG_TRIGGER_PULSEFORMGEN##n##_DOWNSCALE, 1, 7, 1, 7, 2),                           \
            u32("Phase", FG_TRIGGER_PULSEFORMGEN##n##_DOWNSCALE_PHASE, 0, 6, 1, 7, 2),                         \
            f64("Delay", FG_TRIGGER_PULSEFORMGEN##n##_DELAY, 0, 34000000, 0.008, 7, 1, kMicroseconds),         \
            f64("Signal Width", FG_TRIGGER_PULSEFORMGEN##n##_WIDTH, 1, 68000000, 0.008, 7, 1, kMicroseconds), \
        end()
        KELO_PULSE_FORM_GENERATOR(0),
        KELO_PULSE_FORM_GENERATOR(1),
        KELO_PULSE_FORM_GENERATOR(2),
        KELO_PULSE_FORM_GENERATOR(3),
#undef KELO_PULSE_FORM_GENERATOR
        group("Camera Out Signal Mapping"),
            choice("Camera Trigger Out Mapping", FG_TRIGGERCAMERA_OUT_SELECT, kSignals, 7, 1),
            choice("Camera GPO0 Mapping", FG_TRIGGERCAMERA_GPO0, kSignals, 7, 1),
            choice("Camera GPO1 Mapping", FG_TRIGGERCAMERA_GPO1, kSignals, 7, 1),
            choice("Camera GPO2 Mapping", FG_TRIGGERCAMERA_GPO2, kSignals, 7, 1),
            choice("Camera GPO3 Mapping", FG_TRIGGERCAMERA_GPO3, kSignals, 7, 1),
            choice("Camera GPO4 Mapping", FG_TRIGGERCAMERA_GPO4, kSignals, 7, 1),
            choice("Camera GPO5 Mapping", FG_TRIGGERCAMERA_GPO5, kSignals, 7, 1),
            choice("Camera GPO6 Mapping", FG_TRIGGERCAMERA_GPO6, kSignals, 7, 1),
            choice("Camera GPO7 Mapping", FG_TRIGGERCAMERA_GPO7, kSignals, 7, 1),
        end(),
        group("Digital Output"),
            group("Statistics"),
                choice("Trigger Exceeded Period Limits", FG_TRIGGER_EXCEEDED_PERIOD_LIMITS, tables::YesNo, 1, 1),
                choice("Clear Exceeded Period Limits Register", FG_TRIGGER_EXCEEDED_PERIOD_LIMITS_CLEAR,
                       tables::Apply, 7, 1),
                choice("Source", FG_TRIGGEROUT_STATS_SOURCE, tables::TriggerOutStatsSources_Gen4, 7, 1),
                u32("Pulse Count", FG_TRIGGEROUT_STATS_PULSECOUNT, 0, 65535, 1, 1, 1, "pulses"),
                choice("Clear pulse counter", FG_TRIGGEROUT_STATS_PULSECOUNT_CLEAR, tables::Apply, 7, 1),
                choice("Missing Camera Frame Response", FG_MISSING_CAMERA_FRAME_RESPONSE, tables::YesNo, 1, 1),
                choice("Clear Frame Response Register", FG_MISSING_CAMERA_FRAME_RESPONSE_CLEAR, tables::Apply, 7,
                       1),
            end(),
            choice("Output GPO 0", FG_TRIGGEROUT_SELECT_GPO_0, kSignals, 7, 1),
            choice("Output GPO 1", FG_TRIGGEROUT_SELECT_GPO_1, kSignals, 7, 1),
            choice("Output GPO 2", FG_TRIGGEROUT_SELECT_GPO_2, kSignals, 7, 1),
            choice("Output GPO 3", FG_TRIGGEROUT_SELECT_GPO_3, kSignals, 7, 1),
            choice("Output GPO 4 (not available on Glintway)", FG_TRIGGEROUT_SELECT_GPO_4, kSignals, 7, 1),
            choice("Output GPO 5 (not available on Glintway)", FG_TRIGGEROUT_SELECT_GPO_5, kSignals, 7, 1),
            choice("Output GPO 6 (not available on Glintway)", FG_TRIGGEROUT_SELECT_GPO_6, kSignals, 7, 1),
            choice("Output GPO 7 (not available on Glintway)", FG_TRIGGEROUT_SELECT_GPO_7, kSignals, 7, 1),
            choice("Output Front GPO 0", FG_TRIGGEROUT_SELECT_FRONT_GPO_0, kSignals, 7, 1),
            choice("Output Front GPO 1", FG_TRIGGEROUT_SELECT_FRONT_GPO_1, kSignals, 7, 1),
        end(),
        group("Output Event"),
            choice("Output Event Select", FG_TRIGGER_OUTPUT_EVENT_SELECT, tables::TriggerOutStatsSources_Gen4, 7, 1),
        end(),
        choice("Area Trigger Mode", FG_AREATRIGGERMODE, TableRole::areaTriggerModes, 7, 1),
        choice("Trigger State", FG_TRIGGERSTATE, tables::TriggerStates, 7, 1),
        f64("Frames/Sec", FG_TRIGGER_FRAMESPERSECOND, 0.0291038304567337, 12500000, kContinuous, 7, 2, "Hz"),
    end(),

    // ------------------------------------------------ line-scan trigger and I/O
    group("Digital I/O", deliverables::scan),
        group("Camera"),
            choice("Camera Trigger Source", FG_TRIGGERCAMERA_SOURCE, kSignals, 7, 1),
            choice("Camera Trigger Output Polarity", FG_TRIGGERCAMERA_POLARITY, tables::LowOnZero, 7, 1),
        end(),
        group("GPO"),
#define KELO_GPO(prefix, label)                                                                                \
            choice(label " Source", FG_TRIGGEROUT_##prefix##_SOURCE, kSignals, 7, 1),                          \
            choice(label " Polarity", FG_TRIGGEROUT_##prefix##_POLARITY, tables::LowOnZero, 7, 1)
            KELO_GPO(GPO_0, "GPO 0"),
            KELO_GPO(GPO_1, "GPO 1"),
            KELO_GPO(GPO_2, "GPO 2"),
            KELO_GPO(GPO_3, "GPO 3"),
            KELO_GPO(GPO_4, "GPO 4"),
            KELO_GPO(GPO_5, "GPO 5"),
            KELO_GPO(GPO_6, "GPO 6"),
            KELO_GPO(GPO_7, "GPO 7"),
            KELO_GPO(FRONT_GPO_0, "Front GPO 0"),
            KELO_GPO(FRONT_GPO_1, "Front GPO 1"),
#undef KELO_GPO
            i32("Legacy Digital Output", FG_DIGIO_OUTPUT, -1, 3, 1, 7, 1),
        end(),
        group("GPI"),
            u32("Digital Input", FG_DIGIO_INPUT, 0, 4095, 1, 1, 1),
        end(),
        group("Event Source"),
            choice("Custom Signal Event 0 Source", FG_CUSTOM_SIGNAL_EVENT_0_SOURCE, kAnalyzer, 7, 1),
            choice("Custom Signal Event 0 Polarity", FG_CUSTOM_SIGNAL_EVENT_0_POLARITY, tables::LowOnZero, 7, 1),
            choice("Custom Signal Event 1 Source", FG_CUSTOM_SIGNAL_EVENT_1_SOURCE, kAnalyzer, 7, 1),
            choice("Custom Signal Event 1 Polarity", FG_CUSTOM_SIGNAL_EVENT_1_POLARITY, tables::LowOnZero, 7, 1),
        end(),
    end(),
    group("Line Trigger / ExSync", deliverables::scan),
        group("Line Trigger Input"),
            group("Downscale"),
                u32("Downscale", FG_LINE_DOWNSCALE, 1, 255, 1, 3, 1, "pulses"),
                u32("Phase", FG_LINE_DOWNSCALEINIT, 1, 255, 1, 3, 1, "pulses"),
            end(),
            choice("Source A", FG_LINETRIGGERINSRC, tables::TriggerInSource8Plus4, 7, 1),
            choice("Input Polarity", FG_LINETRIGGERINPOLARITY, tables::HighOnZero, 7, 1),
            f64("Debouncing Time", FG_LINETRIGGERDEBOUNCING, 0.008, 30, 0.008, 7, 1, kMicroseconds),
        end(),
        group("Shaft Encoder A/B Filter"),
            choice("Enable", FG_SHAFTENCODERON, tables::OnOff, 7, 1),
            choice("Shaft Encoder Mode", FG_SHAFTENCODERMODE, tables::ShaftEncoderMode, 7, 1),
            choice("Source B", FG_SHAFTENCODERINSRC, tables::TriggerInSource8Plus4, 7, 1),
            choice("Leading Signal", FG_SHAFTENCODERLEADING, tables::ShaftEncoderLeadSource, 7, 1),
            choice("Compensation Enable", FG_SHAFTENCODER_COMPENSATION_ENABLE, tables::OnOff, 7, 1),
            u32("Compensation Count", FG_SHAFTENCODER_COMPENSATION_COUNT, 0, 1048575, 1, 7, 1, "pulses"),
        end(),
        group("ExSync Output"),
            f64("Period", FG_LINEPERIODE, 0.512, 2097.144, 0.008, 7, 1, kMicroseconds),
            f64("Exposure Time", FG_LINEEXPOSURE, 0.512, 1048.0, 0.008, 7, 2, kMicroseconds),
            choice("Polarity", FG_EXSYNCPOLARITY, tables::LowOnZero, 7, 1),
            f64("Delay->Exsync", FG_LINETRIGGERDELAY, 0.0, 1048.568, 0.008, 7, 2, kMicroseconds),
        end(),
        choice("Line Trigger Mode", FG_LINETRIGGERMODE, tables::LineTriggerModes, 3, 1),
        choice("Exsync Enable", FG_EXSYNCON, tables::OnOff, 7, 1),
    end(),
    group("Image Trigger / Flash", deliverables::scan),
        group("Image Trigger Input"),
            group("Flash"),
                choice("Flash Polarity", FG_FLASH_POLARITY, tables::LowOnZero, 7, 1),
            end(),
            group("Software Trigger"),
                choice("Software Trigger Pulse", FG_SENDSOFTWARETRIGGER, tables::Apply, 7, 1),
                choice("Software Trigger State", FG_SETSOFTWARETRIGGER, tables::LowOnZero, 7, 1),
            end(),
            choice("Source", FG_IMGTRIGGERINSRC, tables::TriggerInSource8Plus4Software, 7, 1),
            choice("Polarity", FG_IMGTRIGGERINPOLARITY, tables::HighOnZero, 7, 1),
            u32("Gate Delay", FG_IMGTRIGGERGATEDELAY, 0, 65535, 1, 3, 1, "lines"),
            f64("Debouncing Time", FG_IMGTRIGGERDEBOUNCING, 0.008, 30, 0.008, 7, 1, kMicroseconds),
            u32("Flash Delay->Image Trigger", FG_STROBEPULSEDELAY, 0, 65535, 1, 3, 1, "lines"),
        end(),
        choice("Mode", FG_IMGTRIGGERMODE, tables::ImageTriggerModesWithMultiBuffer, 3, 1),
        choice("Image Trigger Enable", FG_IMGTRIGGERON, tables::OnOff, 7, 1),
        choice("Flash Enable", FG_FLASHON, tables::OnOff, 7, 1),
        u32("Async Image Trigger Height", FG_IMGTRIGGER_ASYNC_HEIGHT, 1, 16777216, 1, 3, 1, "lines"),
        choice("Image Trigger is Busy", FG_IMGTRIGGER_IS_BUSY, tables::BusyFlag, 1, 1),
    end(),
    group("Signal Analyzer", deliverables::scan),
#define KELO_SIGNAL_ANALYZER(n)                                                                                \
        choice("Signal Analyzer " #n " Source", FG_SIGNAL_ANALYZER_##n##_SOURCE, kAnalyzer, 7, 1),             \
        choice("Signal Analyzer " #n " Polarity", FG_SIGNAL_ANALYZER_##n##_POLARITY, tables::LowOnZero, 7, 1), \
        f64("Signal Analyzer " #n " Current Period", FG_SIGNAL_ANALYZER_##n##_PERIOD_CURRENT, 0.008,           \
            34359738.36, 0.008, 1, 1, kMicroseconds),                                                          \
        f64("Signal Analyzer " #n " Max Period", FG_SIGNAL_ANALYZER_##n##_PERIOD_MAX, 0.008, 34359738.36,      \
            0.008, 1, 1, kMicroseconds),                                                                       \
        f64("Signal Analyzer " #n " Min Period", FG_SIGNAL_ANALYZER_##n##_PERIOD_MIN, 0.008, 34359738.36,      \
            0.008, 1, 1, kMicroseconds),                                                                       \
        u32("Signal Analyzer " #n " Pulse Count", FG_SIGNAL_ANALYZER_##n##_PULSE_COUNT, 0,                     \
            int64_t{4294967295}, 1, 1, 1, "pulses")
        KELO_SIGNAL_ANALYZER(0),
        KELO_SIGNAL_ANALYZER(1),
#undef KELO_SIGNAL_ANALYZER
        i64("Signal Analyzer Pulse Count Difference", FG_SIGNAL_ANALYZER_PULSE_COUNT_DIFFERENCE,
            int64_t{-4294967296}, int64_t{4294967295}, 1, 1, 1, "pulses"),
        choice("Signal Analyzer Clear", FG_SIGNAL_ANALYZER_CLEAR, tables::Apply, 7, 1),
    end(),

    // ------------------------------------------------ common groups, continued
    group("Overflow"),
        u32("Buffer fill level", FG_FILLLEVEL, 0, 100, 1, 1, 1, "%"),
        u32("Buffer overflow", FG_OVERFLOW, 0, 1, 1, 1, 1),
    end(),
    group("Image Selector"),
        u32("Image select period", FG_IMG_SELECT_PERIOD, 1, 256, 1, 7, 1, "image"),
        u32("Image select", FG_IMG_SELECT, 0, 255, 1, 7, 1, "image"),
    end(),
    // The Bayer deliverables list green first, the RGB ones last.
    group("White Balance"),
        only(f64("Green Gain", FG_SCALINGFACTOR_GREEN, 0, 3.9990234375, 0.0009765625, 7, 1), deliverables::mosaic),
        f64("Red Gain", FG_SCALINGFACTOR_RED, 0, 3.9990234375, 0.0009765625, 7, 1),
        f64("Blue Gain", FG_SCALINGFACTOR_BLUE, 0, 3.9990234375, 0.0009765625, 7, 1),
        only(f64("Green Gain", FG_SCALINGFACTOR_GREEN, 0, 3.9990234375, 0.0009765625, 7, 1),
             deliverables::all - deliverables::mosaic),
    end(),
    group("Lookup Table"),
        group("Applet Properties"),
            choice("LUT Implementation Type", FG_LUT_IMPLEMENTATION_TYPE, tables::LookupTableImplementations, 1, 1),
            u32("LUT In Bits", FG_LUT_IN_BITS, 0, 0, 0, 1, 1, "bit"),
            u32("LUT Out Bits", FG_LUT_OUT_BITS, 0, 0, 0, 1, 1, "bit"),
        end(),
        choice("Enabled", FG_LUT_ENABLE, tables::OnOff, 7, 1),
        choice("Type", FG_LUT_TYPE, tables::AcqLutTypes, 7, 1),
        array(RowKind::u32Array, "Red LUT Values", FG_LUT_VALUE_RED, lutElements, 0, lutMaximum, 1, 7, 1),
        array(RowKind::u32Array, "Green LUT Values", FG_LUT_VALUE_GREEN, lutElements, 0, lutMaximum, 1, 7, 1),
        array(RowKind::u32Array, "Blue LUT Values", FG_LUT_VALUE_BLUE, lutElements, 0, lutMaximum, 1, 7, 1),
        array(RowKind::u32Array, "LUT Values", FG_LUT_VALUE, lutElements, 0, lutMaximum, 1, 7, 1),
        text("Load File", FG_LUT_CUSTOM_FILE, "*.lut", 7, 1),
        text("Save File", FG_LUT_SAVE_FILE, "*.lut", 7, 1),
    end(),
    group("Processing"),
        f64("Offset", FG_PROCESSING_OFFSET, -1, 1, kContinuous, 7, 1),
        f64("Gain", FG_PROCESSING_GAIN, 0, gainMaximum, kContinuous, 7, 1),
        f64("Gamma", FG_PROCESSING_GAMMA, -1000, 1000, kContinuous, 7, 1),
        choice("Invert", FG_PROCESSING_INVERT, tables::OnOff, 7, 1),
    end(),
    group("Output Format"),
        choice("Output Format", FG_FORMAT, TableRole::outputFormats, 3, 1),
        choice("Alignment", FG_BITALIGNMENT, tables::AlignmentModesBothWithCustom, 7, 1),
        u32("Pixel Depth", FG_PIXELDEPTH, 0, 128, 1, 1, 1, "bit"),
        u32("Bit Shift Right", FG_CUSTOM_BIT_SHIFT_RIGHT, 0, 15, 1, 7, 2, "bit"),
    end(),
    group("Camera Simulator"),
        choice("Image Source", FG_CAMERASIMULATOR_ENABLE, tables::CameraSimulatorSource, 7, 1),
        u32("Width", FG_CAMERASIMULATOR_WIDTH, 1, simulatorMaxWidth, 1, 7, 2, "pixel"),
        u32("Line Gap", FG_CAMERASIMULATOR_LINE_GAP, 0, simulatorMaxWidth, 1, 7, 2, "pixel"),
        u32("Height", FG_CAMERASIMULATOR_HEIGHT, 1, 65536, 1, 7, 2, "pixel"),
        u32("Frame Gap", FG_CAMERASIMULATOR_FRAME_GAP, 0, 65536, 1, 7, 2, "pixel"),
        choice("Pattern", FG_CAMERASIMULATOR_PATTERN, tables::CameraSimulatorPattern, 7, 1),
        u32("Pattern Offset", FG_CAMERASIMULATOR_PATTERN_OFFSET, 0, 255, 1, 7, 2, "pixel value"),
        choice("Roll", FG_CAMERASIMULATOR_ROLL, tables::OnOff, 7, 1),
        choice("Speed Mode", FG_CAMERASIMULATOR_SELECT_MODE, tables::CameraSimulatorMode, 7, 1),
        f64("Pixel Frequency", FG_CAMERASIMULATOR_PIXEL_FREQUENCY, 0, 4000, kContinuous, 7, 2, "MHz"),
        f64("Line Rate", FG_CAMERASIMULATOR_LINERATE, 0.1, 10000000, kContinuous, 7, 2, "Hz"),
        f64("Framerate", FG_CAMERASIMULATOR_FRAMERATE, 0.1, 10000000, kContinuous, 7, 2, "Hz"),
        choice("Trigger Mode", FG_CAMERASIMULATOR_TRIGGER_MODE, tables::CameraSimulatorTriggerMode, 7, 1),
        u32("Active Parts", FG_CAMERASIMULATOR_ACTIVE, simulatorMinParts, 2000, 1, 1, 1, "pixel"),
        u32("Passive Parts", FG_CAMERASIMULATOR_PASSIVE, simulatorMinParts, 2000, 1, 1, 1, "pixel"),
    end(),
    group("Miscellaneous"),
        group("Debug"),
            group("Input"),
                choice("Debug Input Mode", FG_DEBUGINENABLE, tables::OnOff, 7, 1),
                text("Debug File", FG_DEBUGFILE, "", 7, 1),
                choice("Debug Insert Image", FG_DEBUGINSERT, tables::Apply, 7, 1),
                u64("Debug Write Pixel", FG_DEBUGWRITEPIXEL, 0, kU64Max, 1, 7, 2),
                choice("Debug Write Flag", FG_DEBUGWRITEFLAG, tables::EnumWriteFlag, 7, 1),
                choice("Debug Write Ready", FG_DEBUGREADY, tables::YesNo, 1, 1),
            end(),
            group("Output"),
                choice("Debug Output Mode", FG_DEBUGOUTENABLE, tables::OnOff, 7, 1),
                u32("Debug Output XPosition", FG_DEBUGOUTXPOS, minWidth, maxWidth, 1, 1, 1, "pixel"),
                u32("Debug Output YPosition", FG_DEBUGOUTYPOS, minHeight, maxHeight, 1, 1, 1, "pixel"),
                u32("Debug Output Pixel", FG_DEBUGOUTPIXEL, 0, int64_t{4294967295}, 1, 1, 2, "pixel"),
            end(),
            u32("Debug Source", FG_DEBUGSOURCE, 0, 10, 1, 7, 2),
            text("Debug Source Name", FG_DEBUGSOURCENAME, "", 1, 1),
            text("Debug Save Config", FG_DEBUGSAVECONFIG, "*.mcf", 7, 1),
        end(),
        u32("Timeout", FG_TIMEOUT, 2, 2147483646, 1, 7, 1, "seconds"),
        u32("Applet version", FG_APPLET_VERSION, 0, 0, 0, 1, 1),
        u32("Applet revision", FG_APPLET_REVISION, 0, 0, 0, 1, 1),
        text("Applet Id", FG_APPLET_ID, "", 1, 1),
        text("Build Time", FG_APPLET_BUILD_TIME, "", 1, 1),
        text("HAP file", FG_HAP_FILE, "*.hap", 1, 1),
        u32("DMA Status", FG_DMASTATUS, 0, 0, 0, 1, 1),
        u32("Camera Status", FG_CAMSTATUS, 0, 1, 1, 1, 1),
        u32("Camera Status Extended", FG_CAMSTATUS_EXTENDED, 0, 255, 1, 1, 1),
        f64("FGPA Temperature", FG_SYSTEMMONITOR_FPGA_TEMPERATURE, 0, 1000, 0, 1, 1, "Celsius"),
        f64("FGPA Vcc Int", FG_SYSTEMMONITOR_FPGA_VCC_INT, -1000, 1000, 0, 1, 1, "V"),
        f64("FGPA Vcc Aux", FG_SYSTEMMONITOR_FPGA_VCC_AUX, -1000, 1000, 0, 1, 1, "V"),
        f64("FGPA Vcc BRAM", FG_SYSTEMMONITOR_FPGA_VCC_BRAM, -1000, 1000, 0, 1, 1, "V"),
        u32("Current Link Width", FG_SYSTEMMONITOR_CURRENT_LINK_WIDTH, 0, 15, 0, 1, 1, "lanes"),
        f64("Current Link Speed", FG_SYSTEMMONITOR_CURRENT_LINK_SPEED, 0, 1000, 0, 1, 1, "GB/s"),
        choice("PCIe Link Gen 2 Capable", FG_SYSTEMMONITOR_PCIE_LINK_GEN2_CAPABLE, tables::YesNo, 1, 1),
        choice("PCIe Link Partner Gen 2 Capable", FG_SYSTEMMONITOR_PCIE_LINK_PARTNER_GEN2_CAPABLE, tables::YesNo, 1,
               1),
        u32("PCIe Trained Payload Size", FG_SYSTEMMONITOR_PCIE_TRAINED_PAYLOAD_SIZE, 0, 15, 0, 1, 1, "byte"),
        choice("Extension Connector Present", FG_SYSTEMMONITOR_EXTENSION_CONNECTOR_PRESENT, tables::YesNo, 1, 1),
        choice("Alternative Board Detection", FG_ALTERNATIVE_BOARD_DETECTION, tables::OnOff, 1, 1),
        u64("FPGA DNA", FG_SYSTEMMONITOR_FPGA_DNA, 0, kU64Max, 0, 1, 1),
        array(RowKind::f64Array, "Channel Current", FG_SYSTEMMONITOR_CHANNEL_CURRENT, 2, -100000, 100000, 0, 1, 1, "A"),
        array(RowKind::f64Array, "Channel Voltage", FG_SYSTEMMONITOR_CHANNEL_VOLTAGE, 2, -100000, 100000, 0, 1, 1, "V"),
        array(RowKind::u32Array, "Channel State", FG_SYSTEMMONITOR_CHANNEL_STATE, 2, 0, 100000, 1, 1, 1),
    end(),
};

// Every group is closed, no end() closes more than was opened and every
// parameter stands inside a group.
constexpr bool balanced() {
    int depth = 0;
    for (const Row& row : kRows) {
        depth += row.kind == RowKind::group ? 1 : row.kind == RowKind::end ? -1 : 0;
        if (depth < 0 || (depth == 0 && row.kind != RowKind::end))
            return false;
    }
    return depth == 0;
}
static_assert(balanced());

// ---------------------------------------------------------------- the builder

// Index of the end() that closes the group opened at `open`.
size_t closingRow(std::span<const Row> rows, size_t open) {
    int depth = 0;
    for (size_t i = open; i < rows.size(); ++i) {
        depth += rows[i].kind == RowKind::group ? 1 : rows[i].kind == RowKind::end ? -1 : 0;
        if (depth == 0)
            return i;
    }
    return rows.size();
}

// A group is described when the deliverable has it and at least one of the
// parameters inside it.
bool hasGroup(std::span<const Row> rows, size_t open, Deliverable d) {
    if (!rows[open].only.contains(d))
        return false;
    const size_t close = closingRow(rows, open);
    for (size_t i = open + 1; i < close; ++i) {
        if (rows[i].kind == RowKind::group) {
            if (hasGroup(rows, i, d))
                return true;
            i = closingRow(rows, i);
        } else if (rows[i].kind != RowKind::end && hasParameter(rows[i], d)) {
            return true;
        }
    }
    return false;
}

RegisterInfo* addParameter(Fg_ParameterInfo& info, RegisterInfo* parent, const Row& row,
                           const DeliverableProfile& profile, int port) {
    const DescriptionProfile& limits = profile.description;
    const char* name = catalogue::sdkName(row.param);
    const int32_t id = catalogue::sdkId(row.param);
    const auto integer = [&](const Limit& limit) { return integerLimit(limit, limits); };
    const auto real = [&](const Limit& limit) { return realLimit(limit, limits); };
    constexpr int32_t kPublished = 1;

    switch (row.kind) {
    case RowKind::u32:
        return info.addInfoUInt(parent, row.label, name, uint32_t(integer(row.min)), uint32_t(integer(row.max)),
                                uint32_t(integer(row.step)), row.access, row.level, kPublished, row.unit, id, port);
    case RowKind::i32:
        return info.addInfoInt(parent, row.label, name, int32_t(integer(row.min)), int32_t(integer(row.max)),
                               int32_t(integer(row.step)), row.access, row.level, kPublished, row.unit, id, port);
    case RowKind::u64:
        return info.addInfoUInt64(parent, row.label, name, uint64_t(integer(row.min)), uint64_t(integer(row.max)),
                                  uint64_t(integer(row.step)), row.access, row.level, kPublished, row.unit, id, port);
    case RowKind::i64:
        return info.addInfoInt64(parent, row.label, name, integer(row.min), integer(row.max), integer(row.step),
                                 row.access, row.level, kPublished, row.unit, id, port);
    case RowKind::f64:
        return info.addInfoDouble(parent, row.label, name, real(row.min), real(row.max), real(row.step), row.access,
                                  row.level, kPublished, row.unit, id, port);
    case RowKind::u32Array:
        return info.addInfoUIntField(parent, row.label, name, int32_t(integer(row.count)), uint32_t(integer(row.min)),
                                     uint32_t(integer(row.max)), uint32_t(integer(row.step)), row.access, row.level,
                                     kPublished, row.unit, id, port);
    case RowKind::f64Array:
        return info.addInfoDoubleField(parent, row.label, name, int32_t(integer(row.count)), real(row.min),
                                       real(row.max), real(row.step), row.access, row.level, kPublished, row.unit, id,
                                       port);
    case RowKind::text:
        return info.addInfoString(parent, row.label, name, row.defaultText, row.access, row.level, kPublished,
                                  row.unit, id, port);
    case RowKind::enumeration: {
        const Table table = rowTable(row, profile, port);
        RegisterInfo* record = info.addInfoEnum(parent, row.label, name, int32_t(table.size()), row.access,
                                                row.level, kPublished, row.unit, id, port);
        for (size_t i = 0; i < table.size(); ++i)
            info.addEnumNameValue(record, int32_t(i), table[i].text, table[i].value, table[i].symbol);
        return record;
    }
    case RowKind::group:
    case RowKind::end:
        break;
    }
    return nullptr;
}

}  // namespace

std::span<const Row> descriptionRows() { return kRows; }

int64_t integerLimit(const Limit& limit, const DescriptionProfile& p) {
    switch (limit.symbol) {
    case none: return limit.integer;
    case minWidth: return p.minWidth;
    case maxWidth: return p.maxWidth;
    case widthStep: return p.widthStep;
    case minHeight: return p.minHeight;
    case maxHeight: return p.maxHeight;
    case maxXOffset: return int64_t(p.maxWidth) - p.minWidth;
    case maxYOffset: return int64_t(p.maxHeight) - 1;
    case lutElements: return p.lutElements;
    case lutMaximum: return p.lutMaximum;
    case gainMaximum: return int64_t(p.gainMaximum);
    case simulatorMaxWidth: return p.simulatorMaxWidth;
    case simulatorMinParts: return p.simulatorMinParts;
    }
    return limit.integer;
}

double realLimit(const Limit& limit, const DescriptionProfile& p) {
    if (limit.symbol == none)
        return limit.real;
    if (limit.symbol == gainMaximum)
        return p.gainMaximum;
    return double(integerLimit(limit, p));
}

std::span<const catalogue::EnumTableEntry> rowTable(const Row& row, const DeliverableProfile& profile, int port) {
    const DescriptionProfile& d = profile.description;
    if (port < 0 || size_t(port) >= d.ports.size())
        return {};
    const PortTables& tables = d.ports[size_t(port)];
    switch (row.role) {
    case TableRole::fixed: return row.table;
    case TableRole::pixelFormats: return d.pixelFormats;
    case TableRole::outputFormats: return d.outputFormats;
    case TableRole::outputSignals: return tables.outputSignals;
    case TableRole::areaTriggerModes: return tables.areaTriggerModes;
    case TableRole::analyzerSignals: return tables.analyzerSignals;
    }
    return row.table;
}

bool hasParameter(const Row& row, Deliverable d) {
    return row.only.contains(d) && catalogue::sdkCatalogue(d).find(catalogue::sdkName(row.param)) != nullptr;
}

void describePort(Fg_ParameterInfo& info, const DeliverableProfile& profile, int port,
                  std::map<int, RegisterInfo*>& records) {
    if (port < 0 || port >= profile.portCount)
        return;
    const std::span<const Row> rows = kRows;
    const Deliverable d = profile.deliverable;
    std::vector<RegisterInfo*> open;  // the groups being filled, innermost last
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        switch (row.kind) {
        case RowKind::group:
            if (!hasGroup(rows, i, d)) {
                i = closingRow(rows, i);  // skip the group with its content
                break;
            }
            open.push_back(info.addGroupInfo(port, open.empty() ? nullptr : open.back(), row.label));
            break;
        case RowKind::end:
            open.pop_back();
            break;
        default:
            if (hasParameter(row, d))
                records[catalogue::sdkId(row.param)] = addParameter(info, open.back(), row, profile, port);
            break;
        }
    }
}

}  // namespace kelo::applet::description
