// The enumeration tables of the applets: each row a display text, a value and
// a symbolic name, in the order the description lists them. The tables carry
// their own names; the registry at the end tells which deliverables carry
// which table, and the per-deliverable symbol maps are derived from it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "catalogue/Deliverable.h"

namespace kelo::applet::catalogue {

// Rows hold pointers to string literals plus a value, so whole tables can be joined, filtered and
// searched during constant evaluation. The symbol is compared by content through string_view
// wherever it is looked up.
struct EnumTableEntry {
    const char* text;  // display text
    int32_t value;
    const char* symbol;  // the value's SDK symbol
};

namespace enum_tables {
namespace detail {
// The rows of `base` followed by those of `extra`.
template <const auto& base, const auto& extra>
constexpr auto joined() {
    // The inner copy fills the first std::size(base) rows and returns where it stopped, which is
    // where extra's rows begin. Example: AreaTriggerModes (3 rows) joined with kSynchronized (1
    // row) gives 4 rows, with "Synchronized" last.
    std::array<EnumTableEntry, std::size(base) + std::size(extra)> rows{};
    std::copy(std::begin(extra), std::end(extra), std::copy(std::begin(base), std::end(base), rows.begin()));
    return rows;
}

// The rows of `base` that `drop` does not select, in their order.
template <const auto& base, bool (*drop)(const EnumTableEntry&)>
constexpr auto without() {
    constexpr auto keep = [](const EnumTableEntry& row) { return !drop(row); };
    // The kept count is computed first because it becomes the array's size and must be a constant;
    // copy_if then fills exactly that many rows. Example: the 50 rows of
    // SignalMappingEx_2Port_Process0 minus its 8 CAM_B_ rows leave 42.
    constexpr size_t kept = size_t(std::count_if(std::begin(base), std::end(base), keep));
    std::array<EnumTableEntry, kept> rows{};
    std::copy_if(std::begin(base), std::end(base), rows.begin(), keep);
    return rows;
}

// Only a CAM_B_ prefix matches, so the CAM_A_ rows, the bypass rows and the plain PULSEGEN rows
// all stay.
constexpr bool ofCameraB(const EnumTableEntry& row) { return std::string_view(row.symbol).starts_with("CAM_B_"); }
// Matches CAM1 anywhere in the symbol, as in FG_SIGNAL_CAM1_EXSYNC; the CAM0, GPI and front GPI
// rows do not contain it.
constexpr bool ofCamera1(const EnumTableEntry& row) {
    return std::string_view(row.symbol).find("CAM1") != std::string_view::npos;
}
// Matches the four line and frame transfer rows of each camera, such as FG_SIGNAL_CAM0_LINE_START
// and FG_SIGNAL_CAM0_FRAME_END, and no other row of SignalMappingAnalyzer_2Cam.
constexpr bool ofTransfer(const EnumTableEntry& row) {
    const std::string_view symbol(row.symbol);
    return symbol.ends_with("_START") || symbol.ends_with("_END");
}

// Single-row extras kept in detail, so joined can append them without their being registered in
// kEnumTables as tables of their own.
inline constexpr EnumTableEntry kSynchronized[] = {{"Synchronized", 3, "ATM_SYNCHRONIZED"}};
// Its value -1 lies outside the 0 to 19 range of the GPI rows it is appended to.
inline constexpr EnumTableEntry kSoftwareTrigger[] = {{"Software Trigger", -1, "TRGINSOFTWARE"}};
}  // namespace detail

// Tables of every deliverable.
inline constexpr EnumTableEntry AcqLutTypes[] = {
    {"Processor", 3, "LUT_TYPE_PROCESSING"},
    {"User file", 0, "LUT_TYPE_CUSTOM"},
};

// Row order is display order and is independent of the value: Left Aligned is listed first with
// value 1. Anything that maps a choice to a value must read row.value, not the row's position.
inline constexpr EnumTableEntry AlignmentModesBothWithCustom[] = {
    {"Left Aligned", 1, "FG_LEFT_ALIGNED"},
    {"Right Aligned", 0, "FG_RIGHT_ALIGNED"},
    {"Custom Bit Shift", 2, "FG_CUSTOM_BIT_SHIFT_MODE"},
};

inline constexpr EnumTableEntry Apply[] = {
    {"Apply", 1, "FG_APPLY"},
};

inline constexpr EnumTableEntry BusyFlag[] = {
    {"Busy Flag is set", 1, "IS_BUSY"},
    {"Busy Flag is not set", 0, "IS_NOT_BUSY"},
};

inline constexpr EnumTableEntry CXPTriggerPacketMode[] = {
    {"Standard", 0, "FG_STANDARD"},
    {"Rising Edge Only", 1, "FG_RISING_EDGE_ONLY"},
};

inline constexpr EnumTableEntry CameraSimulatorMode[] = {
    {"Pixel Frequency", 0, "FG_PIXEL_FREQUENCY"},
    {"Line Rate", 1, "FG_LINERATE"},
    {"Frame Rate", 2, "FG_FRAMERATE"},
};

inline constexpr EnumTableEntry CameraSimulatorPattern[] = {
    {"Horizontal", 1, "FG_HORIZONTAL"},
    {"Vertical", 2, "FG_VERTICAL"},
    {"Diagonal", 3, "FG_DIAGONAL"},
};

inline constexpr EnumTableEntry CameraSimulatorSource[] = {
    {"Camera", 0, "FG_CAMPORT"},
    {"Simulator", 1, "FG_CAMERASIMULATOR"},
};

inline constexpr EnumTableEntry CameraSimulatorTriggerMode[] = {
    {"Free Run", 0, "SIMULATION_FREE_RUN"},
    {"Rising Edge Triggers Line", 8, "RISING_EDGE_TRIGGERS_LINE"},
    {"Rising Edge Triggers Frame", 9, "RISING_EDGE_TRIGGERS_FRAME"},
};

inline constexpr EnumTableEntry EnumWriteFlag[] = {
    {"EndOfLine", 0, "FG_ENDOFLINE"},
    {"EndOfFrame", 1, "FG_ENDOFFRAME"},
};

inline constexpr EnumTableEntry LookupTableImplementations[] = {
    {"Full LUT", 0, "LUT_IMPLEMENTATION_FULL_LUT"},
    {"KneeLUT", 1, "LUT_IMPLEMENTATION_KNEELUT"},
};

// OnOff and YesNo share the values 1 and 0 but not their symbols, so both can sit in every
// deliverable's symbol map without a clash.
inline constexpr EnumTableEntry OnOff[] = {
    {"On", 1, "FG_ON"},
    {"Off", 0, "FG_OFF"},
};

// Values are not row indices. The GPI sources are 0 to 7 and the front GPI sources jump to 16 to
// 19, so a value from 8 to 15 matches no row and findEnumValue returns null for it.
inline constexpr EnumTableEntry TriggerInSource8Plus4[] = {
    {"GPI Trigger Source 0", 0, "TRGINSRC_GPI_0"},
    {"GPI Trigger Source 1", 1, "TRGINSRC_GPI_1"},
    {"GPI Trigger Source 2", 2, "TRGINSRC_GPI_2"},
    {"GPI Trigger Source 3", 3, "TRGINSRC_GPI_3"},
    {"GPI Trigger Source 4 (not available on Glintway)", 4, "TRGINSRC_GPI_4"},
    {"GPI Trigger Source 5 (not available on Glintway)", 5, "TRGINSRC_GPI_5"},
    {"GPI Trigger Source 6 (not available on Glintway)", 6, "TRGINSRC_GPI_6"},
    {"GPI Trigger Source 7 (not available on Glintway)", 7, "TRGINSRC_GPI_7"},
    {"Front GPI Trigger Source 0", 16, "TRGINSRC_FRONT_GPI_0"},
    {"Front GPI Trigger Source 1", 17, "TRGINSRC_FRONT_GPI_1"},
    {"Front GPI Trigger Source 2", 18, "TRGINSRC_FRONT_GPI_2"},
    {"Front GPI Trigger Source 3", 19, "TRGINSRC_FRONT_GPI_3"},
};

inline constexpr EnumTableEntry VantagPointsAll[] = {
    {"Top-Left", 0, "FG_VANTAGEPOINT_TOP_LEFT"},
    {"Top-Right", 1, "FG_VANTAGEPOINT_TOP_RIGHT"},
    {"Bottom-Left", 2, "FG_VANTAGEPOINT_BOTTOM_LEFT"},
    {"Bottom-Right", 3, "FG_VANTAGEPOINT_BOTTOM_RIGHT"},
};

inline constexpr EnumTableEntry YesNo[] = {
    {"Yes", 1, "FG_YES"},
    {"No", 0, "FG_NO"},
};

// Tables that follow the colour of the deliverable.
inline constexpr EnumTableEntry cxp_pixel_format_bayer8_10_12_14[] = {
    {"BayerGR8", 785, "BayerGR8"},   {"BayerGR10", 786, "BayerGR10"}, {"BayerGR12", 787, "BayerGR12"},
    {"BayerGR14", 788, "BayerGR14"}, {"BayerRG8", 801, "BayerRG8"},   {"BayerRG10", 802, "BayerRG10"},
    {"BayerRG12", 803, "BayerRG12"}, {"BayerRG14", 804, "BayerRG14"}, {"BayerGB8", 817, "BayerGB8"},
    {"BayerGB10", 818, "BayerGB10"}, {"BayerGB12", 819, "BayerGB12"}, {"BayerGB14", 820, "BayerGB14"},
    {"BayerBG8", 833, "BayerBG8"},   {"BayerBG10", 834, "BayerBG10"}, {"BayerBG12", 835, "BayerBG12"},
    {"BayerBG14", 836, "BayerBG14"},
};

inline constexpr EnumTableEntry cxp_pixel_format_rgb8_10_12_14_16[] = {
    {"RGB8", 1025, "RGB8"},   {"RGB10", 1026, "RGB10"}, {"RGB12", 1027, "RGB12"},
    {"RGB14", 1028, "RGB14"}, {"RGB16", 1029, "RGB16"},
};

inline constexpr EnumTableEntry cxp_pixel_format_mono8_10_12_14_16[] = {
    {"Mono8", 257, "Mono8"},   {"Mono10", 258, "Mono10"}, {"Mono12", 259, "Mono12"},
    {"Mono14", 260, "Mono14"}, {"Mono16", 261, "Mono16"},
};

// Values do not rise with bit depth: Color 48bit is 6 while Color 42bit is 9, so look these rows
// up by value or symbol, never by position.
inline constexpr EnumTableEntry FormatColor24_30_36_42_48[] = {
    {"Color 24bit", 2, "FG_COL24"}, {"Color 30bit", 5, "FG_COL30"}, {"Color 36bit", 7, "FG_COL36"},
    {"Color 42bit", 9, "FG_COL42"}, {"Color 48bit", 6, "FG_COL48"},
};

// Gray 16bit is 1, below Gray 8bit's 3, for the same reason.
inline constexpr EnumTableEntry FormatGray8_10_12_14_16[] = {
    {"Gray 8bit", 3, "FG_GRAY"},     {"Gray 10bit", 21, "FG_GRAY10"}, {"Gray 12bit", 22, "FG_GRAY12"},
    {"Gray 14bit", 23, "FG_GRAY14"}, {"Gray 16bit", 1, "FG_GRAY16"},
};

// Tables of the area-scan deliverables.
inline constexpr EnumTableEntry AreaTriggerModes[] = {
    {"Generator", 1, "ATM_GENERATOR"},
    {"External", 2, "ATM_EXTERNAL"},
    {"Software", 4, "ATM_SOFTWARE"},
};

// Registered only for the two-port frame deliverables, which thus gain ATM_SYNCHRONIZED (3). The
// plain table serves every frame deliverable, and the three shared symbols carry the same values
// in both.
inline constexpr auto AreaTriggerModesPlusSync = detail::joined<AreaTriggerModes, detail::kSynchronized>();
inline constexpr EnumTableEntry TriggerStates[] = {
    {"Active", 0, "TS_ACTIVE"},
    {"Async Stop", 1, "TS_ASYNC_STOP"},
    {"Sync Stop", 2, "TS_SYNC_STOP"},
};

// Low Active is 1 here and in HighOnZero but 0 in LowOnZero. The three tables use different
// symbols, so they never clash in a symbol map.
inline constexpr EnumTableEntry TriggerPolarity[] = {
    {"Low Active", 1, "LOW_ACTIVE"},
    {"High Active", 0, "HIGH_ACTIVE"},
};

inline constexpr EnumTableEntry TriggerOutStatsSources_Gen4[] = {
    {"Pulse Generator 0", 0, "PULSEGEN0"},
    {"Pulse Generator 1", 1, "PULSEGEN1"},
    {"Pulse Generator 2", 2, "PULSEGEN2"},
    {"Pulse Generator 3", 3, "PULSEGEN3"},
};

// Signal sources of the area-scan outputs; the port-1 table of the two-port
// deliverables has the same rows as the port-0 table, and the one-port table
// lacks the rows of camera B.
inline constexpr EnumTableEntry SignalMappingEx_2Port_Process0[] = {
    {"Vcc", 5, "VCC"},
    {"Gnd", 4, "GND"},
    {"Cam A Pulse Generator 0", 50, "CAM_A_PULSEGEN0"},
    {"Cam A Pulse Generator 1", 51, "CAM_A_PULSEGEN1"},
    {"Cam A Pulse Generator 2", 52, "CAM_A_PULSEGEN2"},
    {"Cam A Pulse Generator 3", 53, "CAM_A_PULSEGEN3"},
    {"Not Cam A Pulse Generator 0", 60, "CAM_A_NOT_PULSEGEN0"},
    {"Not Cam A Pulse Generator 1", 61, "CAM_A_NOT_PULSEGEN1"},
    {"Not Cam A Pulse Generator 2", 62, "CAM_A_NOT_PULSEGEN2"},
    {"Not Cam A Pulse Generator 3", 63, "CAM_A_NOT_PULSEGEN3"},
    {"Cam B Pulse Generator 0", 54, "CAM_B_PULSEGEN0"},
    {"Cam B Pulse Generator 1", 55, "CAM_B_PULSEGEN1"},
    {"Cam B Pulse Generator 2", 56, "CAM_B_PULSEGEN2"},
    {"Cam B Pulse Generator 3", 57, "CAM_B_PULSEGEN3"},
    {"Not Cam B Pulse Generator 0", 64, "CAM_B_NOT_PULSEGEN0"},
    {"Not Cam B Pulse Generator 1", 65, "CAM_B_NOT_PULSEGEN1"},
    {"Not Cam B Pulse Generator 2", 66, "CAM_B_NOT_PULSEGEN2"},
    {"Not Cam B Pulse Generator 3", 67, "CAM_B_NOT_PULSEGEN3"},
    {"Bypass GPI 0", 10, "BYPASS_GPI_0"},
    {"Not Bypass GPI 0", 20, "NOT_BYPASS_GPI_0"},
    {"Bypass GPI 1", 11, "BYPASS_GPI_1"},
    {"Not Bypass GPI 1", 21, "NOT_BYPASS_GPI_1"},
    {"Bypass GPI 2", 12, "BYPASS_GPI_2"},
    {"Not Bypass GPI 2", 22, "NOT_BYPASS_GPI_2"},
    {"Bypass GPI 3", 13, "BYPASS_GPI_3"},
    {"Not Bypass GPI 3", 23, "NOT_BYPASS_GPI_3"},
    {"Bypass GPI 4 (not available on Glintway)", 14, "BYPASS_GPI_4"},
    {"Not Bypass GPI 4 (not available on Glintway)", 24, "NOT_BYPASS_GPI_4"},
    {"Bypass GPI 5 (not available on Glintway)", 15, "BYPASS_GPI_5"},
    {"Not Bypass GPI 5 (not available on Glintway)", 25, "NOT_BYPASS_GPI_5"},
    {"Bypass GPI 6 (not available on Glintway)", 16, "BYPASS_GPI_6"},
    {"Not Bypass GPI 6 (not available on Glintway)", 26, "NOT_BYPASS_GPI_6"},
    {"Bypass GPI 7 (not available on Glintway)", 17, "BYPASS_GPI_7"},
    {"Not Bypass GPI 7 (not available on Glintway)", 27, "NOT_BYPASS_GPI_7"},
    {"Bypass Front-GPI 0", 30, "BYPASS_FRONT_GPI_0"},
    {"Not Bypass Front-GPI 0", 40, "NOT_BYPASS_FRONT_GPI_0"},
    {"Bypass Front-GPI 1", 31, "BYPASS_FRONT_GPI_1"},
    {"Not Bypass Front-GPI 1", 41, "NOT_BYPASS_FRONT_GPI_1"},
    {"Bypass Front-GPI 2", 32, "BYPASS_FRONT_GPI_2"},
    {"Not Bypass Front-GPI 2", 42, "NOT_BYPASS_FRONT_GPI_2"},
    {"Bypass Front-GPI 3", 33, "BYPASS_FRONT_GPI_3"},
    {"Not Bypass Front-GPI 3", 43, "NOT_BYPASS_FRONT_GPI_3"},
    {"Pulse Generator 0", 0, "PULSEGEN0"},
    {"Pulse Generator 1", 1, "PULSEGEN1"},
    {"Pulse Generator 2", 2, "PULSEGEN2"},
    {"Pulse Generator 3", 3, "PULSEGEN3"},
    {"Not Pulse Generator 0", 6, "NOT_PULSEGEN0"},
    {"Not Pulse Generator 1", 7, "NOT_PULSEGEN1"},
    {"Not Pulse Generator 2", 8, "NOT_PULSEGEN2"},
    {"Not Pulse Generator 3", 9, "NOT_PULSEGEN3"},
};

// A reference to the port-0 array, so port 1 offers identical rows. It is still registered under
// its own name; its symbols repeat port 0's with equal values, so the symbol map keeps one copy.
inline constexpr auto& SignalMappingEx_2Port_Process1 = SignalMappingEx_2Port_Process0;
// 42 rows: the 50 port-0 rows without the 8 camera B rows.
inline constexpr auto SignalMappingEx_1Port_Process0 =
    detail::without<SignalMappingEx_2Port_Process0, detail::ofCameraB>();

// Tables of the line-scan deliverables.
inline constexpr EnumTableEntry LineTriggerModes[] = {
    {"Grabber controlled", 1, "GRABBER_CONTROLLED"},
    {"Async External Trigger", 2, "ASYNC_TRIGGER"},
    {"Gated, Grabber controlled", 6, "GRABBER_CONTROLLED_GATED"},
    {"Gated, External Triggered", 5, "ASYNC_GATED"},
};

// ASYNC_TRIGGER (2) and ASYNC_GATED (5) also stand in LineTriggerModes, and both tables go to
// every line-scan deliverable. They must keep equal values, or buildSymbolMap stops the build.
inline constexpr EnumTableEntry ImageTriggerModesWithMultiBuffer[] = {
    {"Free Run", 0, "FREE_RUN"},
    {"Async External Trigger", 2, "ASYNC_TRIGGER"},
    {"Async Multi Buffer External Trigger", 8, "ASYNC_TRIGGER_MULTIFRAME"},
    {"Gated, External Triggered", 5, "ASYNC_GATED"},
    {"Gated Multi Buffer, External Triggered", 6, "ASYNC_GATED_MULTIFRAME"},
};

inline constexpr EnumTableEntry HighOnZero[] = {
    {"Low Active", 1, "HIGH_ON_ZERO_LOW"},
    {"High Active", 0, "HIGH_ON_ZERO_HIGH"},
};

inline constexpr EnumTableEntry LowOnZero[] = {
    {"Low Active", 0, "FG_LOW"},
    {"High Active", 1, "FG_HIGH"},
};

// Values start at 1, so 0 matches no row.
inline constexpr EnumTableEntry ShaftEncoderMode[] = {
    {"Filter x1", 1, "FILTER_X1"},
    {"Filter x2", 2, "FILTER_X2"},
    {"Filter x4", 3, "FILTER_X4"},
};

inline constexpr EnumTableEntry ShaftEncoderLeadSource[] = {
    {"Source A", 0, "SOURCE_A"},
    {"Source B", 1, "SOURCE_B"},
};

// 13 rows, with TRGINSOFTWARE (-1) last. The 12 GPI rows repeat TriggerInSource8Plus4, which every
// deliverable carries, so line-scan deliverables meet those symbols twice with equal values.
inline constexpr auto TriggerInSource8Plus4Software = detail::joined<TriggerInSource8Plus4, detail::kSoftwareTrigger>();

// Signal sources of the line-scan outputs and analyzers. The line tables lack
// the transfer start and end rows of the analyzer tables; the one-camera tables
// lack the rows of camera 1.
inline constexpr EnumTableEntry SignalMappingAnalyzer_2Cam[] = {
    {"Gnd", 4, "GND"},
    {"Vcc", 5, "VCC"},
    {"Cam0 Exsync", 2000, "FG_SIGNAL_CAM0_EXSYNC"},
    {"Cam0 Exsync2", 2001, "FG_SIGNAL_CAM0_EXSYNC2"},
    {"Cam0 Flash", 2002, "FG_SIGNAL_CAM0_FLASH"},
    {"Cam0 LVAL", 2007, "FG_SIGNAL_CAM0_LVAL"},
    {"Cam0 FVAL", 2008, "FG_SIGNAL_CAM0_FVAL"},
    {"Cam0 Line Transfer Start", 2100, "FG_SIGNAL_CAM0_LINE_START"},
    {"Cam0 Line Transfer End", 2101, "FG_SIGNAL_CAM0_LINE_END"},
    {"Cam0 Frame Transfer Start", 2102, "FG_SIGNAL_CAM0_FRAME_START"},
    {"Cam0 Frame Transfer End", 2103, "FG_SIGNAL_CAM0_FRAME_END"},
    {"Cam1 Exsync", 2010, "FG_SIGNAL_CAM1_EXSYNC"},
    {"Cam1 Exsync2", 2011, "FG_SIGNAL_CAM1_EXSYNC2"},
    {"Cam1 Flash", 2012, "FG_SIGNAL_CAM1_FLASH"},
    {"Cam1 LVAL", 2017, "FG_SIGNAL_CAM1_LVAL"},
    {"Cam1 FVAL", 2018, "FG_SIGNAL_CAM1_FVAL"},
    {"Cam1 Line Transfer Start", 2110, "FG_SIGNAL_CAM1_LINE_START"},
    {"Cam1 Line Transfer End", 2111, "FG_SIGNAL_CAM1_LINE_END"},
    {"Cam1 Frame Transfer Start", 2112, "FG_SIGNAL_CAM1_FRAME_START"},
    {"Cam1 Frame Transfer End", 2113, "FG_SIGNAL_CAM1_FRAME_END"},
    {"GPI 0", 1001, "FG_SIGNAL_GPI_0"},
    {"GPI 1", 1011, "FG_SIGNAL_GPI_1"},
    {"GPI 2", 1021, "FG_SIGNAL_GPI_2"},
    {"GPI 3", 1031, "FG_SIGNAL_GPI_3"},
    {"GPI 4", 1041, "FG_SIGNAL_GPI_4"},
    {"GPI 5", 1051, "FG_SIGNAL_GPI_5"},
    {"GPI 6", 1061, "FG_SIGNAL_GPI_6"},
    {"GPI 7", 1071, "FG_SIGNAL_GPI_7"},
    {"Front GPI 0", 1081, "FG_SIGNAL_FRONT_GPI_0"},
    {"Front GPI 1", 1091, "FG_SIGNAL_FRONT_GPI_1"},
    {"Front GPI 2", 1101, "FG_SIGNAL_FRONT_GPI_2"},
    {"Front GPI 3", 1111, "FG_SIGNAL_FRONT_GPI_3"},
};

// From the 32 analyzer rows, dropping the 9 camera 1 rows leaves 23.
inline constexpr auto SignalMappingAnalyzer_1Cam = detail::without<SignalMappingAnalyzer_2Cam, detail::ofCamera1>();
// Dropping the 8 transfer rows leaves 24.
inline constexpr auto SignalMappingLine_2Cam = detail::without<SignalMappingAnalyzer_2Cam, detail::ofTransfer>();
// Filtered from the line table rather than the analyzer table, so it lacks both the transfer rows
// and the camera 1 rows: 24 minus the 5 remaining camera 1 rows gives 19.
inline constexpr auto SignalMappingLine_1Cam = detail::without<SignalMappingLine_2Cam, detail::ofCamera1>();

// The value of `symbol` in `table`, for the values the code names: a symbol
// the table lacks stops the build.
consteval int32_t symbolValue(std::span<const EnumTableEntry> table, std::string_view symbol) {
    // Returns the value of the first row with the symbol. Because the function is consteval,
    // reaching the throw means the call is not a constant expression, and the build fails at the
    // call site.
    for (const EnumTableEntry& row : table)
        if (symbol == row.symbol) return row.value;
    throw "the table has no such symbol";
}
}  // namespace enum_tables

// A table as the catalogue knows it: its name, its rows and the deliverables
// that carry it (those having a parameter that takes its values).
struct EnumTableInfo {
    // The table's identifier as written in kEnumTables, produced by stringizing in
    // KELO_ENUM_TABLE.
    const char* name;
    // Views the table's constexpr array, which lives for the whole program.
    std::span<const EnumTableEntry> rows;
    // The deliverables whose symbol maps include these rows.
    DeliverableSet in;
};

namespace enum_tables {
using namespace deliverables;
// #table supplies the name and table itself binds the span, so the registered name always matches
// the array. Wrapping set in DeliverableSet also accepts a single Deliverable.
#define KELO_ENUM_TABLE(table, set) \
    EnumTableInfo { #table, table, DeliverableSet(set) }
// buildSymbolMap collects rows in this order but then sorts them, so only a table's membership
// matters. Any two tables one deliverable carries must give a shared symbol the same value.
inline constexpr EnumTableInfo kEnumTables[] = {
    KELO_ENUM_TABLE(AcqLutTypes, all),
    KELO_ENUM_TABLE(AlignmentModesBothWithCustom, all),
    KELO_ENUM_TABLE(Apply, all),
    KELO_ENUM_TABLE(BusyFlag, all),
    KELO_ENUM_TABLE(CXPTriggerPacketMode, all),
    KELO_ENUM_TABLE(CameraSimulatorMode, all),
    KELO_ENUM_TABLE(CameraSimulatorPattern, all),
    KELO_ENUM_TABLE(CameraSimulatorSource, all),
    KELO_ENUM_TABLE(CameraSimulatorTriggerMode, all),
    KELO_ENUM_TABLE(EnumWriteFlag, all),
    KELO_ENUM_TABLE(LookupTableImplementations, all),
    KELO_ENUM_TABLE(OnOff, all),
    KELO_ENUM_TABLE(TriggerInSource8Plus4, all),
    KELO_ENUM_TABLE(VantagPointsAll, all),
    KELO_ENUM_TABLE(YesNo, all),
    KELO_ENUM_TABLE(cxp_pixel_format_bayer8_10_12_14, mosaic),
    KELO_ENUM_TABLE(cxp_pixel_format_rgb8_10_12_14_16, color),
    KELO_ENUM_TABLE(cxp_pixel_format_mono8_10_12_14_16, mono),
    KELO_ENUM_TABLE(FormatColor24_30_36_42_48, mosaic | color),
    KELO_ENUM_TABLE(FormatGray8_10_12_14_16, mono),
    KELO_ENUM_TABLE(AreaTriggerModes, frame),
    KELO_ENUM_TABLE(AreaTriggerModesPlusSync, twin& frame),
    KELO_ENUM_TABLE(TriggerStates, frame),
    KELO_ENUM_TABLE(TriggerPolarity, frame),
    KELO_ENUM_TABLE(TriggerOutStatsSources_Gen4, frame),
    KELO_ENUM_TABLE(SignalMappingEx_2Port_Process0, twin& frame),
    KELO_ENUM_TABLE(SignalMappingEx_2Port_Process1, twin& frame),
    KELO_ENUM_TABLE(SignalMappingEx_1Port_Process0, solo& frame),
    KELO_ENUM_TABLE(LineTriggerModes, scan),
    KELO_ENUM_TABLE(ImageTriggerModesWithMultiBuffer, scan),
    KELO_ENUM_TABLE(HighOnZero, scan),
    KELO_ENUM_TABLE(LowOnZero, scan),
    KELO_ENUM_TABLE(ShaftEncoderMode, scan),
    KELO_ENUM_TABLE(ShaftEncoderLeadSource, scan),
    KELO_ENUM_TABLE(TriggerInSource8Plus4Software, scan),
    KELO_ENUM_TABLE(SignalMappingLine_2Cam, twin& scan),
    KELO_ENUM_TABLE(SignalMappingLine_1Cam, solo& scan),
    KELO_ENUM_TABLE(SignalMappingAnalyzer_2Cam, twin& scan),
    KELO_ENUM_TABLE(SignalMappingAnalyzer_1Cam, solo& scan),
};
#undef KELO_ENUM_TABLE
}  // namespace enum_tables
using enum_tables::kEnumTables;

// The first row of a table with the value, or null.
constexpr const EnumTableEntry* findEnumValue(std::span<const EnumTableEntry> table, int32_t value) {
    // A linear scan: with a repeated value the earlier row wins, and a value no row has yields
    // null.
    for (const EnumTableEntry& row : table) {
        if (row.value == value) return &row;
    }
    return nullptr;
}

// A symbolic name of a deliverable's tables with its value.
struct EnumSymbol {
    // Views the row's symbol literal, so sorting and lower_bound in EnumTables.cpp compare
    // contents rather than pointers.
    std::string_view symbol;
    int32_t value;
};

// Every distinct symbol of the tables the deliverable carries, sorted by
// symbol; a symbol standing in several tables has the same value in each.
std::span<const EnumSymbol> enumSymbols(Deliverable d);

// The value of a symbol of the deliverable's tables (exact, case-sensitive).
std::optional<int32_t> enumSymbolValue(Deliverable d, std::string_view symbol);

}  // namespace kelo::applet::catalogue
