// The values every SDK parameter's cache holds when an applet object has
// just been built, and the order in which the start-up defaults write them.
// Each default equals the initial value, so the order lists names only.
#pragma once

#include <cstddef>
#include <iterator>

#include "catalogue/SdkCatalogue.h"

namespace kelo::applet::catalogue {

// The initial value of a parameter in the deliverables of `in`. Integer
// values are exact in a double; `port` limits a row to one port (-1: every
// port).
struct StartValue {
    // The parameter this row gives a start value for. Several rows may name the same parameter
    // with different sets or ports, as FG_PIXELFORMAT does with one row each for mosaic, color and
    // mono; a lookup takes the first row that matches, so rows for one parameter should not both
    // match the same deliverable and port.
    SdkParam param;
    // The deliverables this row applies to; a lookup accepts the row only when `in.contains(d)`
    // holds for the deliverable asked about. A parameter whose rows leave a deliverable out has no
    // start value there, and the lookup answers -1.
    DeliverableSet in;
    // The start value of a numeric parameter, whole numbers included: FG_TIMEOUT's 1000000 and
    // FG_CAMERASIMULATOR_LINERATE's 10240.0 are both held exactly. It stays 0 in rows that only
    // give a text.
    double number = 0;
    // Every row that gives only a number leaves this null. The rows for text parameters, such as
    // FG_DEBUGFILE and FG_LUT_CUSTOM_FILE, list a number of 0 before the text.
    const char* text = nullptr;  // text parameters
    // The lookup tests `port < 0 || port == asked`, so any negative port matches every port. Only
    // the two FG_TRIGGERCAMERA_SOURCE rows set a port: port 0 starts at 2000 and port 1 at 2010.
    // On any other port that parameter has no start value.
    int port = -1;
};

// One write of the start-up defaults: the name, in the deliverables of `in`
// that have it.
struct DefaultStep {
    // The parameter written at this step; the value written is its start value in kStartValues for
    // the deliverable and port.
    SdkParam param;
    // Defaults to every deliverable, so a step naming only a parameter is written wherever the
    // parameter exists. Only the white-balance steps narrow it, so that each deliverable writes
    // FG_SCALINGFACTOR_* once and in the position its group gives.
    DeliverableSet in = deliverables::all;
};

namespace start_values {
using enum SdkParam;
using namespace deliverables;

// Sets built with `&` from a scan kind and a colour kind. The default order uses them to place the
// three scaling factors: in scanColor before the lookup-table steps, in frameColor after them.
// Mosaic uses its own green, red, blue order.
inline constexpr DeliverableSet frameColor = frame & color;
inline constexpr DeliverableSet scanColor = scan & color;
// Sets that split the area-scan and line-scan deliverables by twin and solo, for outputs whose
// start value differs between the two. FG_TRIGGEROUT_SELECT_GPO_4 starts at 6 in twinFrame and 5
// in soloFrame; FG_TRIGGEROUT_GPO_4_SOURCE starts at 2012 in twinScan and 5 in soloScan.
inline constexpr DeliverableSet twinFrame = twin & frame;
inline constexpr DeliverableSet soloFrame = solo & frame;
inline constexpr DeliverableSet twinScan = twin & scan;
inline constexpr DeliverableSet soloScan = solo & scan;

// Searched from the top and the first match wins. The grouping into every deliverable, area scan
// and line scan is for readers only; a row's effect depends only on its param, in and port. For
// example, FG_FORMAT answers 3 in mono and 2 in mosaic or color. FG_CAMERASIMULATOR_SELECT_MODE
// answers 2 in frame and 1 in scan. FG_SENDSOFTWARETRIGGER sits among the area-scan rows but
// applies to all.
inline constexpr StartValue kStartValues[] = {
    // Every deliverable.
    {FG_TIMEOUT, all, 1000000},
    {FG_DEBUGSOURCE, all, 0},
    {FG_DEBUGINENABLE, all, 0},
    {FG_DEBUGFILE, all, 0, ""},
    {FG_DEBUGINSERT, all, 1},
    {FG_DEBUGWRITEPIXEL, all, 0},
    {FG_DEBUGWRITEFLAG, all, 0},
    {FG_DEBUGOUTENABLE, all, 0},
    {FG_DEBUGSAVECONFIG, all, 0, ""},
    {FG_PIXELFORMAT, mosaic, 785},
    {FG_PIXELFORMAT, color, 1025},
    {FG_PIXELFORMAT, mono, 257},
    {FG_CXP_TRIGGER_PACKET_MODE, all, 0},
    {FG_VANTAGEPOINT, all, 0},
    {FG_SENSORWIDTH, all, 1024},
    {FG_SENSORHEIGHT, all, 1024},
    {FG_WIDTH, all, 1024},
    {FG_HEIGHT, all, 1024},
    {FG_XOFFSET, all, 0},
    {FG_YOFFSET, all, 0},
    {FG_FORMAT, mosaic | color, 2},
    {FG_FORMAT, mono, 3},
    {FG_BITALIGNMENT, all, 1},
    {FG_CUSTOM_BIT_SHIFT_RIGHT, all, 0},
    {FG_CAMERASIMULATOR_ENABLE, all, 0},
    {FG_CAMERASIMULATOR_WIDTH, all, 1024},
    {FG_CAMERASIMULATOR_LINE_GAP, all, 0},
    {FG_CAMERASIMULATOR_HEIGHT, all, 1024},
    {FG_CAMERASIMULATOR_FRAME_GAP, all, 0},
    {FG_CAMERASIMULATOR_PATTERN, all, 3},
    {FG_CAMERASIMULATOR_PATTERN_OFFSET, all, 0},
    {FG_CAMERASIMULATOR_ROLL, all, 1},
    {FG_CAMERASIMULATOR_SELECT_MODE, frame, 2},
    {FG_CAMERASIMULATOR_SELECT_MODE, scan, 1},
    {FG_CAMERASIMULATOR_PIXEL_FREQUENCY, all, 40.0},
    {FG_CAMERASIMULATOR_LINERATE, all, 10240.0},
    {FG_CAMERASIMULATOR_FRAMERATE, all, 10.0},
    {FG_CAMERASIMULATOR_TRIGGER_MODE, all, 0},
    {FG_IMG_SELECT_PERIOD, all, 1},
    {FG_IMG_SELECT, all, 0},
    {FG_LUT_ENABLE, all, 0},
    {FG_LUT_TYPE, all, 3},
    {FG_LUT_CUSTOM_FILE, all, 0, ""},
    {FG_LUT_SAVE_FILE, all, 0, ""},
    {FG_PROCESSING_OFFSET, all, 0.0},
    {FG_PROCESSING_GAIN, all, 1.0},
    {FG_PROCESSING_GAMMA, all, 1.0},
    {FG_PROCESSING_INVERT, all, 0},
    {FG_SCALINGFACTOR_RED, all, 1.0},
    {FG_SCALINGFACTOR_GREEN, all, 1.0},
    {FG_SCALINGFACTOR_BLUE, all, 1.0},

    // Area scan.
    {FG_AREATRIGGERMODE, frame, 1},
    {FG_TRIGGERSTATE, frame, 2},
    {FG_TRIGGER_FRAMESPERSECOND, frame, 8.0},
    {FG_TRIGGER_EXCEEDED_PERIOD_LIMITS_CLEAR, frame, 1},
    {FG_TRIGGERIN_DEBOUNCE, frame, 1.0},
    {FG_TRIGGERIN_SRC, frame, 0},
    {FG_TRIGGERIN_POLARITY, frame, 0},
    {FG_TRIGGERIN_DOWNSCALE, frame, 1},
    {FG_TRIGGERIN_DOWNSCALE_PHASE, frame, 0},
    {FG_SENDSOFTWARETRIGGER, all, 1},
    {FG_TRIGGERIN_STATS_SOURCE, frame, 0},
    {FG_TRIGGERIN_STATS_POLARITY, frame, 0},
    {FG_TRIGGERIN_STATS_PULSECOUNT_CLEAR, frame, 1},
    {FG_TRIGGERIN_STATS_MINMAXFREQUENCY_CLEAR, frame, 1},
    {FG_TRIGGER_MULTIPLY_PULSES, frame, 1},
    {FG_TRIGGERQUEUE_MODE, frame, 0},
    {FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD, frame, 2047},
    {FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_OFF_THRESHOLD, frame, 2},
    {FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE, frame, 1},
    {FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE_PHASE, frame, 0},
    {FG_TRIGGER_PULSEFORMGEN0_DELAY, frame, 0.0},
    {FG_TRIGGER_PULSEFORMGEN0_WIDTH, frame, 4.0},
    {FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE, frame, 1},
    {FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE_PHASE, frame, 0},
    {FG_TRIGGER_PULSEFORMGEN1_DELAY, frame, 0.0},
    {FG_TRIGGER_PULSEFORMGEN1_WIDTH, frame, 4.0},
    {FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE, frame, 1},
    {FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE_PHASE, frame, 0},
    {FG_TRIGGER_PULSEFORMGEN2_DELAY, frame, 0.0},
    {FG_TRIGGER_PULSEFORMGEN2_WIDTH, frame, 4.0},
    {FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE, frame, 1},
    {FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE_PHASE, frame, 0},
    {FG_TRIGGER_PULSEFORMGEN3_DELAY, frame, 0.0},
    {FG_TRIGGER_PULSEFORMGEN3_WIDTH, frame, 4.0},
    {FG_TRIGGERCAMERA_OUT_SELECT, frame, 0},
    {FG_TRIGGERCAMERA_GPO0, frame, 4},
    {FG_TRIGGERCAMERA_GPO1, frame, 4},
    {FG_TRIGGERCAMERA_GPO2, frame, 4},
    {FG_TRIGGERCAMERA_GPO3, frame, 4},
    {FG_TRIGGERCAMERA_GPO4, frame, 4},
    {FG_TRIGGERCAMERA_GPO5, frame, 4},
    {FG_TRIGGERCAMERA_GPO6, frame, 4},
    {FG_TRIGGERCAMERA_GPO7, frame, 4},
    {FG_TRIGGEROUT_SELECT_GPO_0, frame, 60},
    {FG_TRIGGEROUT_SELECT_GPO_1, frame, 61},
    {FG_TRIGGEROUT_SELECT_GPO_2, frame, 5},
    {FG_TRIGGEROUT_SELECT_GPO_3, frame, 5},
    {FG_TRIGGEROUT_SELECT_GPO_4, twinFrame, 6},
    {FG_TRIGGEROUT_SELECT_GPO_4, soloFrame, 5},
    {FG_TRIGGEROUT_SELECT_GPO_5, twinFrame, 7},
    {FG_TRIGGEROUT_SELECT_GPO_5, soloFrame, 5},
    {FG_TRIGGEROUT_SELECT_GPO_6, frame, 5},
    {FG_TRIGGEROUT_SELECT_GPO_7, frame, 5},
    {FG_TRIGGEROUT_SELECT_FRONT_GPO_0, frame, 60},
    {FG_TRIGGEROUT_SELECT_FRONT_GPO_1, twinFrame, 64},
    {FG_TRIGGEROUT_SELECT_FRONT_GPO_1, soloFrame, 61},
    {FG_TRIGGEROUT_STATS_SOURCE, frame, 0},
    {FG_TRIGGEROUT_STATS_PULSECOUNT_CLEAR, frame, 1},
    {FG_MISSING_CAMERA_FRAME_RESPONSE_CLEAR, frame, 1},
    {FG_TRIGGER_OUTPUT_EVENT_SELECT, frame, 0},

    // Line scan.
    {FG_LINETRIGGERMODE, scan, 1},
    {FG_EXSYNCON, scan, 1},
    {FG_LINETRIGGERINSRC, scan, 1},
    {FG_LINETRIGGERINPOLARITY, scan, 0},
    {FG_LINETRIGGERDEBOUNCING, scan, 0.112},
    {FG_LINE_DOWNSCALE, scan, 1},
    {FG_LINE_DOWNSCALEINIT, scan, 1},
    {FG_SHAFTENCODERON, scan, 0},
    {FG_SHAFTENCODERMODE, scan, 1},
    {FG_SHAFTENCODERINSRC, scan, 2},
    {FG_SHAFTENCODERLEADING, scan, 0},
    {FG_SHAFTENCODER_COMPENSATION_ENABLE, scan, 1},
    {FG_SHAFTENCODER_COMPENSATION_COUNT, scan, 0},
    {FG_LINEPERIODE, scan, 200.0},
    {FG_LINEEXPOSURE, scan, 19.0},
    {FG_EXSYNCPOLARITY, scan, 1},
    {FG_LINETRIGGERDELAY, scan, 0.0},
    {FG_IMGTRIGGERMODE, scan, 0},
    {FG_IMGTRIGGERON, scan, 1},
    {FG_FLASHON, scan, 1},
    {FG_IMGTRIGGER_ASYNC_HEIGHT, scan, 1024},
    {FG_IMGTRIGGERINSRC, scan, 0},
    {FG_IMGTRIGGERINPOLARITY, scan, 0},
    {FG_IMGTRIGGERGATEDELAY, scan, 0},
    {FG_IMGTRIGGERDEBOUNCING, scan, 0.112},
    {FG_FLASH_POLARITY, scan, 1},
    {FG_STROBEPULSEDELAY, scan, 0},
    {FG_SETSOFTWARETRIGGER, scan, 0},
    {FG_TRIGGERCAMERA_SOURCE, scan, 2000, nullptr, 0},
    {FG_TRIGGERCAMERA_SOURCE, scan, 2010, nullptr, 1},
    {FG_TRIGGERCAMERA_POLARITY, scan, 1},
    {FG_TRIGGEROUT_GPO_0_SOURCE, scan, 2002},
    {FG_TRIGGEROUT_GPO_1_SOURCE, scan, 2001},
    {FG_TRIGGEROUT_GPO_2_SOURCE, scan, 2000},
    {FG_TRIGGEROUT_GPO_3_SOURCE, scan, 5},
    {FG_TRIGGEROUT_GPO_4_SOURCE, twinScan, 2012},
    {FG_TRIGGEROUT_GPO_4_SOURCE, soloScan, 5},
    {FG_TRIGGEROUT_GPO_5_SOURCE, twinScan, 2011},
    {FG_TRIGGEROUT_GPO_5_SOURCE, soloScan, 5},
    {FG_TRIGGEROUT_GPO_6_SOURCE, twinScan, 2010},
    {FG_TRIGGEROUT_GPO_6_SOURCE, soloScan, 5},
    {FG_TRIGGEROUT_GPO_7_SOURCE, scan, 5},
    {FG_TRIGGEROUT_GPO_0_POLARITY, scan, 1},
    {FG_TRIGGEROUT_GPO_1_POLARITY, scan, 1},
    {FG_TRIGGEROUT_GPO_2_POLARITY, scan, 1},
    {FG_TRIGGEROUT_GPO_3_POLARITY, scan, 1},
    {FG_TRIGGEROUT_GPO_4_POLARITY, scan, 1},
    {FG_TRIGGEROUT_GPO_5_POLARITY, scan, 1},
    {FG_TRIGGEROUT_GPO_6_POLARITY, scan, 1},
    {FG_TRIGGEROUT_GPO_7_POLARITY, scan, 1},
    {FG_TRIGGEROUT_FRONT_GPO_0_SOURCE, scan, 2002},
    {FG_TRIGGEROUT_FRONT_GPO_1_SOURCE, scan, 2001},
    {FG_TRIGGEROUT_FRONT_GPO_0_POLARITY, scan, 1},
    {FG_TRIGGEROUT_FRONT_GPO_1_POLARITY, scan, 1},
    {FG_DIGIO_OUTPUT, scan, 3},
    {FG_SIGNAL_ANALYZER_0_SOURCE, scan, 2000},
    {FG_SIGNAL_ANALYZER_0_POLARITY, scan, 1},
    {FG_SIGNAL_ANALYZER_1_SOURCE, scan, 2100},
    {FG_SIGNAL_ANALYZER_1_POLARITY, scan, 1},
    {FG_SIGNAL_ANALYZER_CLEAR, scan, 1},
    {FG_CUSTOM_SIGNAL_EVENT_0_SOURCE, scan, 2000},
    {FG_CUSTOM_SIGNAL_EVENT_0_POLARITY, scan, 1},
    {FG_CUSTOM_SIGNAL_EVENT_1_SOURCE, scan, 2002},
    {FG_CUSTOM_SIGNAL_EVENT_1_POLARITY, scan, 1},
};

// The start-up defaults of one port, in write order. Area and line scan share
// the head; the white-balance factors follow the lookup-table parameters in
// area scan and precede them in line scan, and their order follows the
// colour.
inline constexpr DefaultStep kDefaultOrder[] = {
    {FG_TIMEOUT},
    {FG_DEBUGFILE},
    {FG_PIXELFORMAT},
    {FG_CXP_TRIGGER_PACKET_MODE},
    {FG_VANTAGEPOINT},
    {FG_SENSORWIDTH},
    {FG_SENSORHEIGHT},
    {FG_WIDTH},
    {FG_HEIGHT},
    {FG_XOFFSET},
    {FG_YOFFSET},
    {FG_FORMAT},
    {FG_BITALIGNMENT},
    {FG_CUSTOM_BIT_SHIFT_RIGHT},
    {FG_CAMERASIMULATOR_ENABLE},
    {FG_CAMERASIMULATOR_PATTERN},
    {FG_CAMERASIMULATOR_PATTERN_OFFSET},
    {FG_CAMERASIMULATOR_ROLL},
    {FG_CAMERASIMULATOR_SELECT_MODE},
    {FG_CAMERASIMULATOR_TRIGGER_MODE},
    {FG_IMG_SELECT_PERIOD},
    {FG_IMG_SELECT},
    {FG_SCALINGFACTOR_RED, scanColor},
    {FG_SCALINGFACTOR_BLUE, scanColor},
    {FG_SCALINGFACTOR_GREEN, scanColor},
    {FG_LUT_ENABLE},
    {FG_LUT_TYPE},
    {FG_SCALINGFACTOR_GREEN, mosaic},
    {FG_SCALINGFACTOR_RED, mosaic},
    {FG_SCALINGFACTOR_BLUE, mosaic},
    {FG_SCALINGFACTOR_RED, frameColor},
    {FG_SCALINGFACTOR_BLUE, frameColor},
    {FG_SCALINGFACTOR_GREEN, frameColor},

    // Area trigger.
    {FG_AREATRIGGERMODE},
    {FG_TRIGGERSTATE},
    {FG_TRIGGER_FRAMESPERSECOND},
    {FG_TRIGGERIN_DEBOUNCE},
    {FG_TRIGGERIN_SRC},
    {FG_TRIGGERIN_POLARITY},
    {FG_TRIGGERIN_DOWNSCALE},
    {FG_TRIGGERIN_DOWNSCALE_PHASE},
    {FG_TRIGGERIN_STATS_SOURCE},
    {FG_TRIGGERIN_STATS_POLARITY},
    {FG_TRIGGERIN_STATS_PULSECOUNT_CLEAR},
    {FG_TRIGGER_MULTIPLY_PULSES},
    {FG_TRIGGERQUEUE_MODE},
    {FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD},
    {FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_OFF_THRESHOLD},
    {FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE},
    {FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE_PHASE},
    {FG_TRIGGER_PULSEFORMGEN0_DELAY},
    {FG_TRIGGER_PULSEFORMGEN0_WIDTH},
    {FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE},
    {FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE_PHASE},
    {FG_TRIGGER_PULSEFORMGEN1_DELAY},
    {FG_TRIGGER_PULSEFORMGEN1_WIDTH},
    {FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE},
    {FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE_PHASE},
    {FG_TRIGGER_PULSEFORMGEN2_DELAY},
    {FG_TRIGGER_PULSEFORMGEN2_WIDTH},
    {FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE},
    {FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE_PHASE},
    {FG_TRIGGER_PULSEFORMGEN3_DELAY},
    {FG_TRIGGER_PULSEFORMGEN3_WIDTH},
    {FG_TRIGGERCAMERA_OUT_SELECT},
    {FG_TRIGGERCAMERA_GPO0},
    {FG_TRIGGERCAMERA_GPO1},
    {FG_TRIGGERCAMERA_GPO2},
    {FG_TRIGGERCAMERA_GPO3},
    {FG_TRIGGERCAMERA_GPO4},
    {FG_TRIGGERCAMERA_GPO5},
    {FG_TRIGGERCAMERA_GPO6},
    {FG_TRIGGERCAMERA_GPO7},
    {FG_TRIGGEROUT_SELECT_GPO_0},
    {FG_TRIGGEROUT_SELECT_GPO_1},
    {FG_TRIGGEROUT_SELECT_GPO_2},
    {FG_TRIGGEROUT_SELECT_GPO_3},
    {FG_TRIGGEROUT_SELECT_GPO_4},
    {FG_TRIGGEROUT_SELECT_GPO_5},
    {FG_TRIGGEROUT_SELECT_GPO_6},
    {FG_TRIGGEROUT_SELECT_GPO_7},
    {FG_TRIGGEROUT_SELECT_FRONT_GPO_0},
    {FG_TRIGGEROUT_SELECT_FRONT_GPO_1},
    {FG_TRIGGEROUT_STATS_SOURCE},
    {FG_TRIGGER_OUTPUT_EVENT_SELECT},

    // Line trigger.
    {FG_LINETRIGGERMODE},
    {FG_EXSYNCON},
    {FG_LINETRIGGERINSRC},
    {FG_LINETRIGGERINPOLARITY},
    {FG_LINETRIGGERDEBOUNCING},
    {FG_LINE_DOWNSCALE},
    {FG_LINE_DOWNSCALEINIT},
    {FG_SHAFTENCODERON},
    {FG_SHAFTENCODERMODE},
    {FG_SHAFTENCODERINSRC},
    {FG_SHAFTENCODERLEADING},
    {FG_SHAFTENCODER_COMPENSATION_ENABLE},
    {FG_SHAFTENCODER_COMPENSATION_COUNT},
    {FG_LINEPERIODE},
    {FG_LINEEXPOSURE},
    {FG_EXSYNCPOLARITY},
    {FG_LINETRIGGERDELAY},
    {FG_IMGTRIGGERMODE},
    {FG_IMGTRIGGERON},
    {FG_FLASHON},
    {FG_IMGTRIGGER_ASYNC_HEIGHT},
    {FG_IMGTRIGGERINSRC},
    {FG_IMGTRIGGERINPOLARITY},
    {FG_IMGTRIGGERGATEDELAY},
    {FG_IMGTRIGGERDEBOUNCING},
    {FG_FLASH_POLARITY},
    {FG_STROBEPULSEDELAY},
    {FG_SETSOFTWARETRIGGER},
    {FG_TRIGGERCAMERA_SOURCE},
    {FG_TRIGGERCAMERA_POLARITY},
    {FG_TRIGGEROUT_GPO_0_SOURCE},
    {FG_TRIGGEROUT_GPO_0_POLARITY},
    {FG_TRIGGEROUT_GPO_1_SOURCE},
    {FG_TRIGGEROUT_GPO_1_POLARITY},
    {FG_TRIGGEROUT_GPO_2_SOURCE},
    {FG_TRIGGEROUT_GPO_2_POLARITY},
    {FG_TRIGGEROUT_GPO_3_SOURCE},
    {FG_TRIGGEROUT_GPO_3_POLARITY},
    {FG_TRIGGEROUT_GPO_4_SOURCE},
    {FG_TRIGGEROUT_GPO_4_POLARITY},
    {FG_TRIGGEROUT_GPO_5_SOURCE},
    {FG_TRIGGEROUT_GPO_5_POLARITY},
    {FG_TRIGGEROUT_GPO_6_SOURCE},
    {FG_TRIGGEROUT_GPO_6_POLARITY},
    {FG_TRIGGEROUT_GPO_7_SOURCE},
    {FG_TRIGGEROUT_GPO_7_POLARITY},
    {FG_TRIGGEROUT_FRONT_GPO_0_SOURCE},
    {FG_TRIGGEROUT_FRONT_GPO_0_POLARITY},
    {FG_TRIGGEROUT_FRONT_GPO_1_SOURCE},
    {FG_TRIGGEROUT_FRONT_GPO_1_POLARITY},
    {FG_DIGIO_OUTPUT},
    {FG_SIGNAL_ANALYZER_0_SOURCE},
    {FG_SIGNAL_ANALYZER_0_POLARITY},
    {FG_SIGNAL_ANALYZER_1_SOURCE},
    {FG_SIGNAL_ANALYZER_1_POLARITY},
    {FG_SIGNAL_ANALYZER_CLEAR},
    {FG_CUSTOM_SIGNAL_EVENT_0_SOURCE},
    {FG_CUSTOM_SIGNAL_EVENT_0_POLARITY},
    {FG_CUSTOM_SIGNAL_EVENT_1_SOURCE},
    {FG_CUSTOM_SIGNAL_EVENT_1_POLARITY},
};
}  // namespace start_values

using start_values::kDefaultOrder;
using start_values::kStartValues;

// The position in kStartValues of a parameter's start value in the
// deliverable on a port; -1 when the table has none.
constexpr int startValueIndex(Deliverable d, SdkParam p, int port) {
    // A linear scan over the whole table, usable in constant expressions because the function is
    // constexpr. The cost grows with the row count on each call, and findStartValue pays it at run
    // time.
    for (size_t i = 0; i < std::size(kStartValues); ++i) {
        const StartValue& value = kStartValues[i];
        // All three conditions must hold. Trace FG_TRIGGERCAMERA_SOURCE on port 1 in a scan
        // deliverable: the row for port 0 fails the port test, and the next row, for port 1,
        // matches with 2010. The index is returned as int, which assumes the table holds fewer
        // rows than INT_MAX.
        if (value.param == p && value.in.contains(d) && (value.port < 0 || value.port == port)) return int(i);
    }
    // Reached when no row names the parameter for this deliverable and port, including a port
    // other than 0 or 1 for FG_TRIGGERCAMERA_SOURCE, or a frame-only parameter such as
    // FG_AREATRIGGERMODE asked in a scan deliverable.
    return -1;
}

// The start value itself, or null.
inline const StartValue* findStartValue(Deliverable d, SdkParam p, int port) {
    // Shares startValueIndex's first-match rule, so both functions agree on which row answers.
    const int index = startValueIndex(d, p, port);
    // The pointer refers into the static constexpr table, so it stays valid for the whole program
    // and must not be freed. A negative index becomes null, so callers check for null instead of
    // comparing with -1.
    return index < 0 ? nullptr : &kStartValues[size_t(index)];
}

}  // namespace kelo::applet::catalogue
