// Which SDK parameters a configuration file holds, how each is read back and
// in which form it is written. A port section lists the deliverable's rows
// (SdkRows.h) that have a persistence here, in row order, so the key list of
// every deliverable follows from its rows; the table below only says what
// happens to each name, whichever deliverables have it.
#pragma once

#include <cstddef>
#include <optional>

#include "catalogue/SdkRows.h"

namespace kelo::applet::catalogue {

enum class Persist : uint8_t {
    none,         // not in the file
    applied,      // read into the cache, then read again and handed to the setter
    cacheOnly,    // read into the cache only; the setters of other keys consult it
    appliedOnly,  // not cached first, read and handed to the setter when its turn comes
    savedOnly,    // written for the reader's information, never read back
};

// The writer and reader a key uses.
enum class KeyForm : uint8_t {
    integer,  // signed 32-bit decimal, unsigned parameters included
    real,     // double, 12 significant digits
    text,     // in single quotes
    int64,    // signed 64-bit decimal (written only)
};

struct ConfigKey {
    SdkParam param;
    Persist persist;
    // A read-only parameter names its form; a writable one takes it from
    // the type its setter is written with.
    std::optional<KeyForm> form = std::nullopt;
};

namespace config_keys {
using enum SdkParam;
using enum Persist;
inline constexpr KeyForm integer = KeyForm::integer;
inline constexpr KeyForm real = KeyForm::real;
inline constexpr KeyForm int64 = KeyForm::int64;

// clang-format off
inline constexpr ConfigKey kConfigKeys[] = {
    {FG_TIMEOUT, applied},
    // The debug source is not restored: the file is applied to the debug
    // entry selected when it is loaded.
    {FG_DEBUGSOURCE, savedOnly}, {FG_DEBUGINENABLE, savedOnly}, {FG_DEBUGFILE, applied},
    {FG_DEBUGOUTENABLE, savedOnly},
    {FG_PIXELFORMAT, applied}, {FG_CXP_TRIGGER_PACKET_MODE, applied}, {FG_VANTAGEPOINT, applied},
    {FG_SENSORWIDTH, applied}, {FG_SENSORHEIGHT, applied}, {FG_WIDTH, applied}, {FG_HEIGHT, applied},
    {FG_XOFFSET, applied}, {FG_YOFFSET, applied},
    {FG_FORMAT, applied}, {FG_BITALIGNMENT, applied}, {FG_CUSTOM_BIT_SHIFT_RIGHT, applied},
    // The simulator's sizes and rates take effect when its select mode is
    // applied.
    {FG_CAMERASIMULATOR_ENABLE, applied},
    {FG_CAMERASIMULATOR_WIDTH, cacheOnly}, {FG_CAMERASIMULATOR_LINE_GAP, cacheOnly},
    {FG_CAMERASIMULATOR_HEIGHT, cacheOnly}, {FG_CAMERASIMULATOR_FRAME_GAP, cacheOnly},
    {FG_CAMERASIMULATOR_PATTERN, applied}, {FG_CAMERASIMULATOR_PATTERN_OFFSET, applied},
    {FG_CAMERASIMULATOR_ROLL, applied}, {FG_CAMERASIMULATOR_SELECT_MODE, applied},
    {FG_CAMERASIMULATOR_PIXEL_FREQUENCY, cacheOnly}, {FG_CAMERASIMULATOR_LINERATE, cacheOnly},
    {FG_CAMERASIMULATOR_FRAMERATE, cacheOnly},
    {FG_CAMERASIMULATOR_TRIGGER_MODE, applied},
    {FG_CAMERASIMULATOR_ACTIVE, savedOnly, integer}, {FG_CAMERASIMULATOR_PASSIVE, savedOnly, integer},
    {FG_IMG_SELECT_PERIOD, applied}, {FG_IMG_SELECT, applied},
    // The lookup-table file and the processing values take effect when the
    // lookup-table type is applied.
    {FG_SCALINGFACTOR_RED, applied}, {FG_SCALINGFACTOR_GREEN, applied}, {FG_SCALINGFACTOR_BLUE, applied},
    {FG_LUT_ENABLE, applied}, {FG_LUT_TYPE, applied}, {FG_LUT_CUSTOM_FILE, cacheOnly},
    {FG_PROCESSING_OFFSET, cacheOnly}, {FG_PROCESSING_GAIN, cacheOnly}, {FG_PROCESSING_GAMMA, cacheOnly},
    {FG_PROCESSING_INVERT, cacheOnly},

    // Area trigger. Mode and state are applied at their turn without being
    // cached first.
    {FG_AREATRIGGERMODE, appliedOnly}, {FG_TRIGGERSTATE, appliedOnly},
    {FG_TRIGGER_FRAMESPERSECOND, applied}, {FG_TRIGGERIN_DEBOUNCE, applied},
    {FG_TRIGGERIN_SRC, applied}, {FG_TRIGGERIN_POLARITY, applied}, {FG_TRIGGERIN_DOWNSCALE, applied},
    {FG_TRIGGERIN_DOWNSCALE_PHASE, applied}, {FG_TRIGGERIN_STATS_SOURCE, applied},
    {FG_TRIGGERIN_STATS_POLARITY, applied}, {FG_TRIGGER_MULTIPLY_PULSES, applied},
    {FG_TRIGGERQUEUE_MODE, applied}, {FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD, applied},
    {FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_OFF_THRESHOLD, applied},
    {FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE, applied}, {FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE_PHASE, applied},
    {FG_TRIGGER_PULSEFORMGEN0_DELAY, applied}, {FG_TRIGGER_PULSEFORMGEN0_WIDTH, applied},
    {FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE, applied}, {FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE_PHASE, applied},
    {FG_TRIGGER_PULSEFORMGEN1_DELAY, applied}, {FG_TRIGGER_PULSEFORMGEN1_WIDTH, applied},
    {FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE, applied}, {FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE_PHASE, applied},
    {FG_TRIGGER_PULSEFORMGEN2_DELAY, applied}, {FG_TRIGGER_PULSEFORMGEN2_WIDTH, applied},
    {FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE, applied}, {FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE_PHASE, applied},
    {FG_TRIGGER_PULSEFORMGEN3_DELAY, applied}, {FG_TRIGGER_PULSEFORMGEN3_WIDTH, applied},
    {FG_TRIGGERCAMERA_OUT_SELECT, applied},
    {FG_TRIGGERCAMERA_GPO0, applied}, {FG_TRIGGERCAMERA_GPO1, applied}, {FG_TRIGGERCAMERA_GPO2, applied},
    {FG_TRIGGERCAMERA_GPO3, applied}, {FG_TRIGGERCAMERA_GPO4, applied}, {FG_TRIGGERCAMERA_GPO5, applied},
    {FG_TRIGGERCAMERA_GPO6, applied}, {FG_TRIGGERCAMERA_GPO7, applied},
    {FG_TRIGGEROUT_SELECT_GPO_0, applied}, {FG_TRIGGEROUT_SELECT_GPO_1, applied},
    {FG_TRIGGEROUT_SELECT_GPO_2, applied}, {FG_TRIGGEROUT_SELECT_GPO_3, applied},
    {FG_TRIGGEROUT_SELECT_GPO_4, applied}, {FG_TRIGGEROUT_SELECT_GPO_5, applied},
    {FG_TRIGGEROUT_SELECT_GPO_6, applied}, {FG_TRIGGEROUT_SELECT_GPO_7, applied},
    {FG_TRIGGEROUT_SELECT_FRONT_GPO_0, applied}, {FG_TRIGGEROUT_SELECT_FRONT_GPO_1, applied},
    {FG_TRIGGEROUT_STATS_SOURCE, applied}, {FG_TRIGGER_OUTPUT_EVENT_SELECT, applied},

    // Line-scan trigger, encoder and I/O. The measurements are written for
    // the reader's information only.
    {FG_LINETRIGGERMODE, applied}, {FG_EXSYNCON, applied}, {FG_LINETRIGGERINSRC, applied},
    {FG_LINETRIGGERINPOLARITY, applied}, {FG_LINETRIGGERDEBOUNCING, applied}, {FG_LINE_DOWNSCALE, applied},
    {FG_LINE_DOWNSCALEINIT, applied}, {FG_SHAFTENCODERON, applied}, {FG_SHAFTENCODERMODE, applied},
    {FG_SHAFTENCODERINSRC, applied}, {FG_SHAFTENCODERLEADING, applied},
    {FG_SHAFTENCODER_COMPENSATION_ENABLE, applied}, {FG_SHAFTENCODER_COMPENSATION_COUNT, applied},
    {FG_LINEPERIODE, applied}, {FG_LINEEXPOSURE, applied}, {FG_EXSYNCPOLARITY, applied},
    {FG_LINETRIGGERDELAY, applied}, {FG_IMGTRIGGERMODE, applied}, {FG_IMGTRIGGERON, applied},
    {FG_FLASHON, applied}, {FG_IMGTRIGGER_ASYNC_HEIGHT, applied}, {FG_IMGTRIGGERINSRC, applied},
    {FG_IMGTRIGGERINPOLARITY, applied}, {FG_IMGTRIGGERGATEDELAY, applied}, {FG_IMGTRIGGERDEBOUNCING, applied},
    {FG_FLASH_POLARITY, applied}, {FG_STROBEPULSEDELAY, applied}, {FG_SETSOFTWARETRIGGER, applied},
    {FG_TRIGGERCAMERA_SOURCE, applied}, {FG_TRIGGERCAMERA_POLARITY, applied},
    {FG_TRIGGEROUT_GPO_0_SOURCE, applied}, {FG_TRIGGEROUT_GPO_0_POLARITY, applied},
    {FG_TRIGGEROUT_GPO_1_SOURCE, applied}, {FG_TRIGGEROUT_GPO_1_POLARITY, applied},
    {FG_TRIGGEROUT_GPO_2_SOURCE, applied}, {FG_TRIGGEROUT_GPO_2_POLARITY, applied},
    {FG_TRIGGEROUT_GPO_3_SOURCE, applied}, {FG_TRIGGEROUT_GPO_3_POLARITY, applied},
    {FG_TRIGGEROUT_GPO_4_SOURCE, applied}, {FG_TRIGGEROUT_GPO_4_POLARITY, applied},
    {FG_TRIGGEROUT_GPO_5_SOURCE, applied}, {FG_TRIGGEROUT_GPO_5_POLARITY, applied},
    {FG_TRIGGEROUT_GPO_6_SOURCE, applied}, {FG_TRIGGEROUT_GPO_6_POLARITY, applied},
    {FG_TRIGGEROUT_GPO_7_SOURCE, applied}, {FG_TRIGGEROUT_GPO_7_POLARITY, applied},
    {FG_TRIGGEROUT_FRONT_GPO_0_SOURCE, applied}, {FG_TRIGGEROUT_FRONT_GPO_0_POLARITY, applied},
    {FG_TRIGGEROUT_FRONT_GPO_1_SOURCE, applied}, {FG_TRIGGEROUT_FRONT_GPO_1_POLARITY, applied},
    {FG_DIGIO_OUTPUT, applied}, {FG_DIGIO_INPUT, savedOnly, integer},
    {FG_SIGNAL_ANALYZER_0_SOURCE, applied}, {FG_SIGNAL_ANALYZER_0_POLARITY, applied},
    {FG_SIGNAL_ANALYZER_0_PERIOD_CURRENT, savedOnly, real}, {FG_SIGNAL_ANALYZER_0_PERIOD_MAX, savedOnly, real},
    {FG_SIGNAL_ANALYZER_0_PERIOD_MIN, savedOnly, real}, {FG_SIGNAL_ANALYZER_0_PULSE_COUNT, savedOnly, integer},
    {FG_SIGNAL_ANALYZER_1_SOURCE, applied}, {FG_SIGNAL_ANALYZER_1_POLARITY, applied},
    {FG_SIGNAL_ANALYZER_1_PERIOD_CURRENT, savedOnly, real}, {FG_SIGNAL_ANALYZER_1_PERIOD_MAX, savedOnly, real},
    {FG_SIGNAL_ANALYZER_1_PERIOD_MIN, savedOnly, real}, {FG_SIGNAL_ANALYZER_1_PULSE_COUNT, savedOnly, integer},
    {FG_SIGNAL_ANALYZER_PULSE_COUNT_DIFFERENCE, savedOnly, int64},
    {FG_SIGNAL_ANALYZER_CLEAR, applied},
    {FG_CUSTOM_SIGNAL_EVENT_0_SOURCE, applied}, {FG_CUSTOM_SIGNAL_EVENT_0_POLARITY, applied},
    {FG_CUSTOM_SIGNAL_EVENT_1_SOURCE, applied}, {FG_CUSTOM_SIGNAL_EVENT_1_POLARITY, applied},
};
// clang-format on
}  // namespace config_keys

using config_keys::kConfigKeys;

// The table's entry of a parameter; persistence none when it has none.
constexpr ConfigKey configKeyOf(SdkParam p) {
    for (const ConfigKey& key : kConfigKeys)
        if (key.param == p) return key;
    return {p, Persist::none};
}

// The persistence of a catalogue row.
constexpr Persist persistenceOf(const SdkRow& row) { return configKeyOf(row.param).persist; }

constexpr bool cachedOnLoad(Persist p) { return p == Persist::applied || p == Persist::cacheOnly; }
constexpr bool appliedOnLoad(Persist p) { return p == Persist::applied || p == Persist::appliedOnly; }

// The form of a saved row; a writable row's follows from its write type.
constexpr KeyForm formOf(const SdkRow& row) {
    const ConfigKey key = configKeyOf(row.param);
    if (key.form) return *key.form;
    switch (row.write) {
    case WriteType::f64: return KeyForm::real;
    case WriteType::text: return KeyForm::text;
    default: return KeyForm::integer;
    }
}

}  // namespace kelo::applet::catalogue
