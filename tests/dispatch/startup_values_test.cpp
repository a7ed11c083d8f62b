// Start-up: the values a fresh object holds, the order of the default
// writes, the simulator preset of the description, and which rows still wait
// for their family's setter.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "PublishedCounts.h"
#include "StartedApplet.h"
#include "TestErrorCodes.h"
#include "TextDiff.h"
#include "Typed.h"
#include "catalogue/SdkRows.h"
#include "description/Fg_ParameterInfo.h"
#include "kelo_sim/hostlib_control.h"
#include "profile/DeliverableProfile.h"

namespace host = kelo::sim::host;
using namespace kelo::test;
using namespace kelo::applet;
using catalogue::SdkRow;
using catalogue::WriteType;
using enum catalogue::SdkParam;

namespace {

// The row of a name in a deliverable, or null.
const SdkRow* rowOf(Deliverable d, catalogue::SdkParam p) {
    for (const SdkRow& row : catalogue::kSdkRows)
        if (row.param == p && row.in.contains(d)) return &row;
    return nullptr;
}

// Reads a parameter in its own type as a double.
double readNumber(TestHost& a, const SdkRow& row, unsigned port) {
    switch (row.write) {
    case WriteType::i32: return get<int32_t>(a, row.id(), port, FG_PARAM_TYPE_INT32_T);
    case WriteType::u32: return get<uint32_t>(a, row.id(), port, FG_PARAM_TYPE_UINT32_T);
    case WriteType::f64: return get<double>(a, row.id(), port, FG_PARAM_TYPE_DOUBLE);
    case WriteType::u64: return double(get<uint64_t>(a, row.id(), port, FG_PARAM_TYPE_UINT64_T));
    default: ADD_FAILURE() << row.name() << " is not a number"; return 0;
    }
}

// Writes a row's start value on a port through its typed write; the result
// code.
int writeStartValue(TestHost& a, const SdkRow& row, Deliverable d, unsigned port) {
    const catalogue::StartValue* start = row.startValue(d, int(port));
    if (start == nullptr) {
        ADD_FAILURE() << row.name() << " has no start value on port " << port;
        return -1;
    }
    switch (row.write) {
    case WriteType::i32: return set(a, row.id(), port, int32_t(start->number), FG_PARAM_TYPE_INT32_T);
    case WriteType::u32: return set(a, row.id(), port, uint32_t(start->number), FG_PARAM_TYPE_UINT32_T);
    case WriteType::u64: return set(a, row.id(), port, uint64_t(start->number), FG_PARAM_TYPE_UINT64_T);
    case WriteType::f64: return set(a, row.id(), port, start->number, FG_PARAM_TYPE_DOUBLE);
    case WriteType::text:
        return a.x().Fg_setParameterWithType(a.fg(), row.id(), start->text, port, FG_PARAM_TYPE_CHAR_PTR);
    default: ADD_FAILURE() << row.name() << " has no typed write of a start value"; return -1;
    }
}

class EachDeliverable : public ::testing::TestWithParam<Deliverable> {
protected:
    const DeliverableProfile& profile() const { return profileOf(GetParam()); }
};

std::string nameOf(const ::testing::TestParamInfo<Deliverable>& info) { return profileOf(info.param).name; }

// With bit 0 of the creation flags nothing is written to the design, and
// every cache reads its initial value.
TEST_P(EachDeliverable, FreshObjectHoldsTheInitialValues) {
    using namespace deliverables;
    struct Expected {
        catalogue::SdkParam param;
        DeliverableSet in;
        double value;
        int port = -1;
    };
    const Expected expected[] = {
        {FG_TIMEOUT, all, 1000000},
        {FG_DEBUGINSERT, all, 1},
        {FG_DEBUGWRITEPIXEL, all, 0},
        {FG_PIXELFORMAT, mosaic, 785},
        {FG_PIXELFORMAT, color, 1025},
        {FG_PIXELFORMAT, mono, 257},
        {FG_WIDTH, all, 1024},
        {FG_SENSORHEIGHT, all, 1024},
        {FG_YOFFSET, all, 0},
        {FG_FORMAT, mosaic | color, 2},
        {FG_FORMAT, mono, 3},
        {FG_BITALIGNMENT, all, 1},
        {FG_CAMERASIMULATOR_PATTERN, all, 3},
        {FG_CAMERASIMULATOR_ROLL, all, 1},
        {FG_CAMERASIMULATOR_SELECT_MODE, frame, 2},
        {FG_CAMERASIMULATOR_SELECT_MODE, scan, 1},
        {FG_CAMERASIMULATOR_HEIGHT, all, 1024},
        {FG_IMG_SELECT_PERIOD, all, 1},
        {FG_LUT_TYPE, all, 3},
        {FG_LUT_ENABLE, lutEnable, 0},
        {FG_PROCESSING_GAIN, all, 1.0},
        {FG_PROCESSING_GAMMA, all, 1.0},
        {FG_SCALINGFACTOR_BLUE, mosaic | color, 1.0},
        {FG_AREATRIGGERMODE, frame, 1},
        {FG_TRIGGERSTATE, frame, 2},
        {FG_SENDSOFTWARETRIGGER, all, 1},
        {FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD, frame, 2047},
        {FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE, frame, 1},
        {FG_TRIGGERCAMERA_GPO7, frame, 4},
        {FG_TRIGGEROUT_SELECT_GPO_0, frame, 60},
        {FG_TRIGGEROUT_SELECT_GPO_5, twin & frame, 7},
        {FG_TRIGGEROUT_SELECT_GPO_5, solo & frame, 5},
        {FG_TRIGGEROUT_SELECT_FRONT_GPO_1, twin & frame, 64},
        {FG_TRIGGEROUT_SELECT_FRONT_GPO_1, solo & frame, 61},
        {FG_MISSING_CAMERA_FRAME_RESPONSE_CLEAR, frame, 1},
        {FG_LINETRIGGERMODE, scan, 1},
        {FG_LINETRIGGERINSRC, scan, 1},
        {FG_LINEPERIODE, scan, 200.0},
        {FG_LINEEXPOSURE, scan, 19.0},
        {FG_LINETRIGGERDEBOUNCING, scan, 0.112},
        {FG_IMGTRIGGER_ASYNC_HEIGHT, scan, 1024},
        {FG_SHAFTENCODERINSRC, scan, 2},
        {FG_TRIGGERCAMERA_SOURCE, scan, 2000, 0},
        {FG_TRIGGERCAMERA_SOURCE, scan, 2010, 1},
        {FG_TRIGGEROUT_GPO_2_SOURCE, scan, 2000},
        {FG_TRIGGEROUT_GPO_6_SOURCE, twin & scan, 2010},
        {FG_TRIGGEROUT_GPO_6_SOURCE, solo & scan, 5},
        {FG_TRIGGEROUT_FRONT_GPO_1_SOURCE, scan, 2001},
        {FG_SIGNAL_ANALYZER_1_SOURCE, scan, 2100},
        {FG_CUSTOM_SIGNAL_EVENT_1_SOURCE, scan, 2002},
        {FG_DIGIO_OUTPUT, scan, 3},
    };
    const Deliverable d = GetParam();
    StartedApplet applet(profile().name, 1, StartupLog::kept);
    TestHost& a = *applet.plugin;
    const auto log = host::accessLog();
    // Only the start state of the area trigger's outputs is written (by the
    // start-up routines, not the defaults).
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const host::AccessRecord& r) {
        return r.entry == "Fg_setParameterWithType" && r.name.find("_Trigger_TriggerCam") == std::string::npos;
    }));
    for (const Expected& e : expected) {
        if (!e.in.contains(d)) continue;
        const SdkRow* row = rowOf(d, e.param);
        ASSERT_NE(row, nullptr) << catalogue::sdkName(e.param);
        for (int port = 0; port < profile().portCount; ++port) {
            if (e.port >= 0 && e.port != port) continue;
            EXPECT_DOUBLE_EQ(readNumber(a, *row, unsigned(port)), e.value) << row->name() << " port " << port;
        }
    }
    char text[16] = "x";
    ASSERT_EQ(a.x().Fg_getParameterWithType(a.fg(), idOf(FG_DEBUGSAVECONFIG), text, 0, FG_PARAM_TYPE_CHAR_PTR), 0);
    EXPECT_STREQ(text, "");
}

// Every row of every deliverable is bound: no typed write of a writable row
// and no typed read answers kErrNotImplemented on any port.
TEST_P(EachDeliverable, EveryRowIsBound) {
    const Deliverable d = GetParam();
    StartedApplet applet(profile().name, 1);
    TestHost& a = *applet.plugin;
    std::set<std::string> unboundSetters, unboundGetters;
    for (const SdkRow& row : catalogue::kSdkRows) {
        if (!row.in.contains(d)) continue;
        const bool writable = row.write != WriteType::readOnly;
        // Zeroed storage large enough for any answer; text rows read "".
        alignas(8) char value[256] = {};
        for (int port = 0; port < profile().portCount; ++port) {
            if (writable && a.x().Fg_setParameterWithType(a.fg(), row.id(), value, unsigned(port),
                                                          FG_PARAM_TYPE_UINT32_T) == kErrNotImplemented)
                unboundSetters.insert(row.name());
            std::fill(std::begin(value), std::end(value), 0);
            if (a.x().Fg_getParameterWithType(a.fg(), row.id(), value, unsigned(port), FG_PARAM_TYPE_UINT32_T) ==
                kErrNotImplemented)
                unboundGetters.insert(row.name());
        }
    }
    EXPECT_EQ(unboundSetters, std::set<std::string>{});
    EXPECT_EQ(unboundGetters, std::set<std::string>{});
}

// The simulator preset writes the description's pixel-frequency maximum,
// the highest pixel rate in MHz, on every port.
TEST_P(EachDeliverable, PixelFrequencyMaximumOfTheDescription) {
    const Deliverable d = GetParam();
    const bool fast =
        d == Deliverable::solo_frame_mosaic || d == Deliverable::solo_scan_mono || d == Deliverable::solo_frame_mono;
    StartedApplet applet(profile().name, 1);
    TestHost& a = *applet.plugin;
    for (int port = 0; port < profile().portCount; ++port) {
        RegisterInfo* head = a.x().Fg_getParameterInfo(a.fg(), unsigned(port));
        RegisterInfo* record = findRegisterInfoByParamId(head, idOf(FG_CAMERASIMULATOR_PIXEL_FREQUENCY));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->value.dbl.max, fast ? 1500.0 : 999.9999999999999) << port;
    }
}

INSTANTIATE_TEST_SUITE_P(All, EachDeliverable, ::testing::ValuesIn(kAllDeliverables), nameOf);

// The defaults go port after port in the fixed order, each through its
// setter. Of the rows bound so far: the timeout; the pixel format (its depth,
// the Bayer start pattern, the whole buffer); the vantage point, sensor size
// and region, each rewriting the whole buffer (and the Bayer start pattern);
// format, alignment and custom shift, each one route update; the simulator
// switches, its mode (line and frame size, then the rate of the mode: frame
// rate in area scan, line rate in line scan) and its trigger mode; the image
// selector; the lookup table (its enable where the deliverable has one, then
// the processing table) and the white-balance factors: green-red-blue in the
// Bayer and red-blue-green in the RGB deliverables, after the lookup table in
// area and before it in line scan. In line scan height and y offset also
// rewrite the image-trigger window, and the line and image trigger defaults
// and the routing follow the lookup table. The area trigger module's writes
// are the area trigger tests' part. The traits of each deliverable are typed
// here, not taken from the product's profiles.
TEST(DefaultWrites, FollowTheOrderPortAfterPort) {
    using Writes = std::vector<std::pair<std::string, unsigned>>;
    enum Colour { bayer, rgb, gray };
    struct Case {
        const char* deliverable;
        unsigned ports;
        Colour colour;
        bool areaScan, lutEnable;
        std::vector<std::string> factors;
    };
    const std::vector<std::string> bayerFactors = {"GreenCoefficient", "RedCoefficient", "BlueCoefficient"};
    const std::vector<std::string> rgbFactors = {"RedCoefficient", "BlueCoefficient", "GreenCoefficient"};
    const Case cases[] = {
        {"twin_frame_mosaic", 2, bayer, true, false, bayerFactors},
        {"twin_frame_color", 2, rgb, true, true, rgbFactors},
        {"twin_frame_mono", 2, gray, true, true, {}},
        {"twin_scan_color", 2, rgb, false, true, rgbFactors},
        {"twin_scan_mono", 2, gray, false, true, {}},
        {"solo_frame_mosaic", 1, bayer, true, false, bayerFactors},
        {"solo_scan_color", 1, rgb, false, true, rgbFactors},
        {"solo_frame_color", 1, rgb, true, true, rgbFactors},
        {"solo_scan_mono", 1, gray, false, false, {}},
        {"solo_frame_mono", 1, gray, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deliverable);
        StartedApplet applet(c.deliverable, 0, StartupLog::kept);
        const std::string triggerProcess = "Device1_Process" + std::to_string(c.ports) + "_Trigger_";
        const auto logged = [&] {
            Writes writes;
            for (const auto& access : host::accessLog())
                if (access.entry == "Fg_setParameterWithType" &&
                    !(c.areaScan && access.name.starts_with(triggerProcess)))
                    writes.emplace_back(access.name, access.dmaIndex);
            return writes;
        };
        const Writes writes = logged();

        // The project's own rows that the defaults write come last on each
        // port, in table order, each with what a typed write of its start
        // value writes.
        const Deliverable d = findProfile(c.deliverable)->deliverable;
        const auto ownRowWrites = [&](unsigned port) {
            Writes own;
            for (const SdkRow& row : ownRows(catalogue::kSdkRows)) {
                if (!row.in.contains(d) || row.startup != catalogue::Startup::written) continue;
                host::clearAccessLog();
                EXPECT_EQ(writeStartValue(*applet.plugin, row, d, port), 0) << row.name() << " port " << port;
                const Writes ofRow = logged();
                own.insert(own.end(), ofRow.begin(), ofRow.end());
            }
            return own;
        };

        Writes expected;
        const auto listedWrites = [&](unsigned port) {
            const std::string process = "Device1_Process" + std::to_string(port) + "_";
            const auto add = [&](const std::string& name, unsigned dmaIndex) { expected.emplace_back(name, dmaIndex); };
            const auto design = [&](const std::string& name) { add(process + name, port); };
            // From a top vantage point to a top one: the height goes before
            // the mirrors.
            const auto buffer = [&] {
                for (const char* name : {"SensorWidth", "SensorHeight", "XMirror", "YMirror", "PixelFormat", "XLength",
                                         "XOffset", "YLength"})
                    design(std::string("Buffer_0_") + name);
                if (c.areaScan) design("Buffer_0_YOffset");
            };
            const auto bayerInit = [&] {
                if (c.colour != bayer) return;
                design("Bayer_White_BayerInit");
                design("Bayer_Bayer_BayerInit");
            };
            // Every input's discard switch (DMA index 0 on both ports), then
            // the shift and the selected input.
            const auto route = [&] {
                for (int k = 0; k < 5; ++k)
                    add(process + "OutputFormat_Convert" + std::to_string(k) + "_VirtualTrash_EnableTrash_Value", 0);
                design("OutputFormat_DynamicShift_Shift_Value");
                design("OutputFormat_FG_FORMAT_SelectSource");
            };

            add("FG_TIMEOUT", port);
            design("Debug_CameraInput_DebugFile");  // the debug file of entry 0
            design("Buffer_0_PixelFormat");
            bayerInit();
            buffer();
            design("Camera_Camera_TxTriggerPacketMode");
            const auto window = [&] {
                for (const char* name : {"Trigger_Trigger_YOffset", "Trigger_Trigger_YLength",
                                         "Trigger_Trigger_YOffset", "ImageHeight_ImageHeight"})
                    design(name);
            };
            for (int i = 0; i < 7; ++i) {  // vantage point, sensor width and height, region
                buffer();
                bayerInit();
                if (!c.areaScan && (i == 4 || i == 6)) window();  // height, y offset
            }
            for (int i = 0; i < 3; ++i)
                route();  // format, alignment, custom shift
            const auto simulator = [&](std::initializer_list<const char*> names) {
                for (const char* name : names)
                    design(std::string("CameraSimulator_") + name);
            };
            simulator({"Enable_SelectSource", "EnableX_Enable_Value", "Y_Divisor", "Offset_Value", "Frame_Divisor"});
            simulator({"ControlPixelClock_Mode", "Size_ImageWidth", "LineGap_Number", "Size_ImageHeight",
                       "FrameGap_Number", "PixelFrequency_SequenceLength_ImageWidth",
                       "PixelFrequency_ActivePixel_Number", "Size_ImageWidth", "LineGap_Number"});
            if (c.areaScan) simulator({"Size_ImageHeight", "FrameGap_Number"});
            simulator({"TriggerValve_FreeRun_Select", "TriggerValve_TriggerValve_Mode"});
            design("ImageSelector_FG_IMG_SELECT_PERIOD_Divisor");
            design("ImageSelector_FG_IMG_SELECT_PHASE_Number");
            // The lookup table: its enable where the deliverable has one,
            // then the processing table of each colour.
            const auto lut = [&] {
                if (c.lutEnable) design("LookupTable_EnableLUT_Value");
                if (c.colour == gray)
                    design("LookupTable_LookupTable_LUTcontent");
                else
                    for (const char* colour : {"R", "G", "B"})
                        design(std::string("LookupTable_") + colour + "_LUTcontent");
            };
            const auto factors = [&] {
                for (const std::string& factor : c.factors)
                    design((c.colour == bayer ? "Bayer_White_" : "WhiteBalance_White_") + factor);
            };
            if (c.areaScan) {
                lut();
                factors();
            } else {
                factors();
                lut();
            }
            if (c.areaScan) return;
            // Line trigger, ExSync and encoder (off: its filter mode waits),
            // the debounce time with the board's prescaler.
            const auto trigger = [&](std::initializer_list<const char*> names) {
                for (const char* name : names)
                    design(std::string("Trigger_") + name);
            };
            trigger({"Trigger_LineTriggerMode", "Trigger_ExsyncEnable", "Trigger_LineTrgInSourceA",
                     "InputSignal_LineTrgInSourceA_Input_Select", "Trigger_LineTrgInPolarity",
                     "Trigger_LineTrgDebouncingTime"});
            add(triggerProcess + "Inputs_Debounce8_Prescale_Period", port);
            trigger({"Trigger_LineTrgDownscaler", "Trigger_LineTrgPhase", "Trigger_EncoderABMode",
                     "Trigger_LineTrgInSourceB", "InputSignal_LineTrgInSourceB_Input_Select", "Trigger_EncoderABLead",
                     "Trigger_EncoderCompensation", "Trigger_EncoderCompensationCount", "Trigger_ExsyncPeriod",
                     "Trigger_ExsyncExposure", "Trigger_ExsyncPolarity", "Trigger_Exsync2Delay",
                     "Trigger_ImgTriggerMode", "Trigger_MaxGatedHeight"});
            window();
            // The asynchronous height waits for its mode.
            trigger({"Trigger_ImgTriggerEnable", "Trigger_FlashEnable", "Trigger_ImgTrgInSource",
                     "InputSignal_ImgTrgInSource_Input_Select", "Trigger_ImgTrgInPolarity", "Trigger_ImgTrgDelay",
                     "Trigger_ImgTrgDebouncingTime", "Trigger_FlashPolarity", "Trigger_FlashDelay",
                     "Trigger_SoftwareTrgInput"});
            // The routing, each setter writing its output's selector and
            // inverter in the board's trigger process with the port's DMA
            // index: the port's camera trigger, GPO 0 to 7 and the front
            // GPOs, the digital output (GPO 3 and 7 again), the analyzers,
            // one clear pulse, the custom events.
            const auto routed = [&](const std::string& output, int times = 2) {
                for (int i = 0; i < times; ++i) {
                    add(triggerProcess + "" + output + "_SelectSignal_Select", port);
                    add(triggerProcess + "" + output + "_Polarity_Invert", port);
                }
            };
            routed("OutputMapping_CamTrigger" + std::to_string(port) + "_SelectTrigger");
            for (int k = 0; k < 8; ++k)
                routed("OutputMapping_SelectGPO_Select" + std::to_string(k));
            for (int k = 0; k < 2; ++k)
                routed("OutputMapping_SelectFrontGPO_Select" + std::to_string(k));
            routed("OutputMapping_SelectGPO_Select3", 1);
            routed("OutputMapping_SelectGPO_Select7", 1);
            for (int k = 0; k < 2; ++k)
                routed("Analyzer_Analyzer" + std::to_string(k) + "_Select");
            add(triggerProcess + "Analyzer_Clear_Value", port);
            add(triggerProcess + "Analyzer_Clear_Value", port);
            for (int k = 0; k < 2; ++k)
                routed("Events_SelectCustomSignalEvent" + std::to_string(k));
        };
        for (unsigned port = 0; port < c.ports; ++port) {
            listedWrites(port);
            const Writes own = ownRowWrites(port);
            expected.insert(expected.end(), own.begin(), own.end());
        }
        EXPECT_TRUE(sameList(expected, writes));
    }
}

}  // namespace

namespace {

// The embedded design of a deliverable with one text replaced.
std::string alteredDesign(const char* deliverable, const std::string& from, const std::string& to) {
    void* size = nullptr;
    const char* text = nullptr;
    TestHost(deliverable).x().Info(1042, 0, 0, &size, &text);
    std::string design(text, reinterpret_cast<uintptr_t>(size));
    const size_t at = design.find(from);
    if (at == std::string::npos) throw std::runtime_error("design lacks " + from);
    return design.replace(at, from.size(), to);
}

double pixelFrequencyMaximum(TestHost& a, unsigned port) {
    RegisterInfo* head = a.x().Fg_getParameterInfo(a.fg(), port);
    RegisterInfo* record = findRegisterInfoByParamId(head, idOf(FG_CAMERASIMULATOR_PIXEL_FREQUENCY));
    return record != nullptr ? record->value.dbl.max : -1;
}

// The start-up routines stop silently at the first text they cannot read or
// understand: what follows (here the simulator preset of both ports) is
// skipped and start-up goes on. A text longer than its field is cut.
TEST(InitRoutines, StopAtTheFirstFailureAndStartUpGoesOn) {
    const std::string longName(300, 'n');
    struct Case {
        const char* what;
        std::string from, to;
        bool completes;
    };
    const Case cases[] = {
        {"unknown debug kind", "Device1_Process0_Debug_Type1 text ro \"InjectMonitor\"",
         "Device1_Process0_Debug_Type1 text ro \"injectmonitor\"", false},
        {"more debug entries than the design has", "Device1_Process0_Debug_Entries text ro \"2\"",
         "Device1_Process0_Debug_Entries text ro \"9\"", false},
        {"a count beyond the tables", "Device1_Process0_Debug_Entries text ro \"2\"",
         "Device1_Process0_Debug_Entries text ro \"~\"", false},
        {"unknown output format", "Device1_Process0_OutputFormat_FG_FORMAT_Input1 text ro \"FG_COL30\"",
         "Device1_Process0_OutputFormat_FG_FORMAT_Input1 text ro \"FG_COL30 \"", false},
        {"a name longer than its field", "Device1_Process0_Debug_Name0 text ro \"CameraInput\"",
         "Device1_Process0_Debug_Name0 text ro \"" + longName + "\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExternalDesign design("twin_frame_mosaic", alteredDesign("twin_frame_mosaic", c.from, c.to));
        StartedApplet applet("twin_frame_mosaic");
        for (unsigned port : {0u, 1u})
            EXPECT_EQ(pixelFrequencyMaximum(*applet.plugin, port) == 999.9999999999999, c.completes) << port;
    }
}

}  // namespace
