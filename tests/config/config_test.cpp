// Saving and loading an applet's configuration (".mcf") through the exports:
// the bytes of a saved file, the refusals of a load and a save, and round
// trips that restore what was set and what the file says.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "DecimalCommaLocale.h"
#include "PublishedCounts.h"
#include "StartedApplet.h"
#include "TempDir.h"
#include "TestErrorCodes.h"
#include "TestHost.h"
#include "TextDiff.h"
#include "catalogue/ConfigKeys.h"
#include "catalogue/SdkRows.h"
#include "files/NumberText.h"
#include "kelo_sim/hostlib_control.h"
#include "profile/DeliverableProfile.h"

namespace host = kelo::sim::host;
using kelo::test::sameLines;
using kelo::test::StartedApplet;
using kelo::test::TestHost;
using namespace kelo::errors;
using enum kelo::applet::catalogue::SdkParam;
using kelo::applet::catalogue::SdkParam;

namespace {

// Runs of keys whose start values the two sections below share.
constexpr std::string_view kDebugKeys =
    "FG_TIMEOUT=1000000;\n"
    "FG_DEBUGSOURCE=0;\n"
    "FG_DEBUGINENABLE=0;\n"
    "FG_DEBUGFILE='';\n"
    "FG_DEBUGOUTENABLE=0;\n";
// Spliced into both port sections right after FG_PIXELFORMAT. Each section then inserts its own
// simulator select mode, pixel frequency and line rate before kSimulatorRateAndSelectorKeys
// continues the shared run.
constexpr std::string_view kGeometryAndSimulatorKeys =
    "FG_CXP_TRIGGER_PACKET_MODE=0;\n"
    "FG_VANTAGEPOINT=0;\n"
    "FG_SENSORWIDTH=1024;\n"
    "FG_SENSORHEIGHT=1024;\n"
    "FG_WIDTH=1024;\n"
    "FG_HEIGHT=1024;\n"
    "FG_XOFFSET=0;\n"
    "FG_YOFFSET=0;\n"
    "FG_FORMAT=2;\n"
    "FG_BITALIGNMENT=1;\n"
    "FG_CUSTOM_BIT_SHIFT_RIGHT=0;\n"
    "FG_CAMERASIMULATOR_ENABLE=0;\n"
    "FG_CAMERASIMULATOR_WIDTH=1024;\n"
    "FG_CAMERASIMULATOR_LINE_GAP=0;\n"
    "FG_CAMERASIMULATOR_HEIGHT=1024;\n"
    "FG_CAMERASIMULATOR_FRAME_GAP=0;\n"
    "FG_CAMERASIMULATOR_PATTERN=3;\n"
    "FG_CAMERASIMULATOR_PATTERN_OFFSET=0;\n"
    "FG_CAMERASIMULATOR_ROLL=1;\n";
// The frame rate carries twelve significant digits, the form ownKeys gives a real start value
// through formatSignificant12.
constexpr std::string_view kSimulatorRateAndSelectorKeys =
    "FG_CAMERASIMULATOR_FRAMERATE=10.0000256001;\n"
    "FG_CAMERASIMULATOR_TRIGGER_MODE=0;\n"
    "FG_CAMERASIMULATOR_ACTIVE=0;\n"
    "FG_CAMERASIMULATOR_PASSIVE=0;\n"
    "FG_IMG_SELECT_PERIOD=1;\n"
    "FG_IMG_SELECT=0;\n";
// twin_frame_mosaic places this run directly after the selector keys. twin_scan_color places it
// after its scaling factors and FG_LUT_ENABLE, so the same run appears at a different point in
// each section.
constexpr std::string_view kProcessingKeys =
    "FG_LUT_TYPE=3;\n"
    "FG_LUT_CUSTOM_FILE='';\n"
    "FG_PROCESSING_OFFSET=0;\n"
    "FG_PROCESSING_GAIN=1;\n"
    "FG_PROCESSING_GAMMA=1;\n"
    "FG_PROCESSING_INVERT=0;\n";

// The port section of twin_frame_mosaic right after start-up; both ports
// hold the same values.
std::string twinFrameMosaicSection() {
    // The pieces are joined in the order the expected file lists them. The scaling factors come
    // after the processing keys here (green, red, blue), while twin_scan_color lists them before
    // (red, blue, green).
    return std::string(kDebugKeys) + "FG_PIXELFORMAT=785;\n" + std::string(kGeometryAndSimulatorKeys) +
           "FG_CAMERASIMULATOR_SELECT_MODE=2;\n"
           "FG_CAMERASIMULATOR_PIXEL_FREQUENCY=1000;\n"
           "FG_CAMERASIMULATOR_LINERATE=976562.5;\n" +
           std::string(kSimulatorRateAndSelectorKeys) + std::string(kProcessingKeys) +
           "FG_SCALINGFACTOR_GREEN=1;\n"
           "FG_SCALINGFACTOR_RED=1;\n"
           "FG_SCALINGFACTOR_BLUE=1;\n"
           "FG_AREATRIGGERMODE=1;\n"
           "FG_TRIGGERSTATE=2;\n"
           "FG_TRIGGER_FRAMESPERSECOND=8;\n"
           "FG_TRIGGERIN_DEBOUNCE=1.008;\n"
           "FG_TRIGGERIN_SRC=0;\n"
           "FG_TRIGGERIN_POLARITY=0;\n"
           "FG_TRIGGERIN_DOWNSCALE=1;\n"
           "FG_TRIGGERIN_DOWNSCALE_PHASE=0;\n"
           "FG_TRIGGERIN_STATS_SOURCE=0;\n"
           "FG_TRIGGERIN_STATS_POLARITY=0;\n"
           "FG_TRIGGER_MULTIPLY_PULSES=1;\n"
           "FG_TRIGGERQUEUE_MODE=0;\n"
           "FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD=2047;\n"
           "FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_OFF_THRESHOLD=2;\n"
           "FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE=1;\n"
           "FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE_PHASE=0;\n"
           "FG_TRIGGER_PULSEFORMGEN0_DELAY=0.008;\n"
           "FG_TRIGGER_PULSEFORMGEN0_WIDTH=4;\n"
           "FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE=1;\n"
           "FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE_PHASE=0;\n"
           "FG_TRIGGER_PULSEFORMGEN1_DELAY=0.008;\n"
           "FG_TRIGGER_PULSEFORMGEN1_WIDTH=4;\n"
           "FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE=1;\n"
           "FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE_PHASE=0;\n"
           "FG_TRIGGER_PULSEFORMGEN2_DELAY=0.008;\n"
           "FG_TRIGGER_PULSEFORMGEN2_WIDTH=4;\n"
           "FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE=1;\n"
           "FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE_PHASE=0;\n"
           "FG_TRIGGER_PULSEFORMGEN3_DELAY=0.008;\n"
           "FG_TRIGGER_PULSEFORMGEN3_WIDTH=4;\n"
           "FG_TRIGGERCAMERA_OUT_SELECT=0;\n"
           "FG_TRIGGERCAMERA_GPO0=4;\n"
           "FG_TRIGGERCAMERA_GPO1=4;\n"
           "FG_TRIGGERCAMERA_GPO2=4;\n"
           "FG_TRIGGERCAMERA_GPO3=4;\n"
           "FG_TRIGGERCAMERA_GPO4=4;\n"
           "FG_TRIGGERCAMERA_GPO5=4;\n"
           "FG_TRIGGERCAMERA_GPO6=4;\n"
           "FG_TRIGGERCAMERA_GPO7=4;\n"
           "FG_TRIGGEROUT_SELECT_GPO_0=60;\n"
           "FG_TRIGGEROUT_SELECT_GPO_1=61;\n"
           "FG_TRIGGEROUT_SELECT_GPO_2=5;\n"
           "FG_TRIGGEROUT_SELECT_GPO_3=5;\n"
           "FG_TRIGGEROUT_SELECT_GPO_4=64;\n"
           "FG_TRIGGEROUT_SELECT_GPO_5=65;\n"
           "FG_TRIGGEROUT_SELECT_GPO_6=5;\n"
           "FG_TRIGGEROUT_SELECT_GPO_7=5;\n"
           "FG_TRIGGEROUT_SELECT_FRONT_GPO_0=60;\n"
           "FG_TRIGGEROUT_SELECT_FRONT_GPO_1=64;\n"
           "FG_TRIGGEROUT_STATS_SOURCE=0;\n"
           "FG_TRIGGER_OUTPUT_EVENT_SELECT=0;\n";
}

// The port section of twin_scan_color right after start-up, port A; port B
// differs in its camera trigger source (2010). The keys read live from the
// design (counts, periods and the digital input) carry "*": their values
// belong to the design, not to the applet.
std::string twinScanColorSection() {
    // maskedLike replaces the values in the saved text for every key marked "*" here. Only the key
    // names and their positions are then compared for those lines, in both port sections.
    return std::string(kDebugKeys) + "FG_PIXELFORMAT=1025;\n" + std::string(kGeometryAndSimulatorKeys) +
           "FG_CAMERASIMULATOR_SELECT_MODE=1;\n"
           "FG_CAMERASIMULATOR_PIXEL_FREQUENCY=1000;\n"
           "FG_CAMERASIMULATOR_LINERATE=10240.0262145;\n" +
           std::string(kSimulatorRateAndSelectorKeys) +
           "FG_SCALINGFACTOR_RED=1;\n"
           "FG_SCALINGFACTOR_BLUE=1;\n"
           "FG_SCALINGFACTOR_GREEN=1;\n"
           "FG_LUT_ENABLE=0;\n" +
           std::string(kProcessingKeys) +
           "FG_LINETRIGGERMODE=1;\n"
           "FG_EXSYNCON=1;\n"
           "FG_LINETRIGGERINSRC=1;\n"
           "FG_LINETRIGGERINPOLARITY=0;\n"
           "FG_LINETRIGGERDEBOUNCING=0.112;\n"
           "FG_LINE_DOWNSCALE=1;\n"
           "FG_LINE_DOWNSCALEINIT=1;\n"
           "FG_SHAFTENCODERON=0;\n"
           "FG_SHAFTENCODERMODE=1;\n"
           "FG_SHAFTENCODERINSRC=2;\n"
           "FG_SHAFTENCODERLEADING=0;\n"
           "FG_SHAFTENCODER_COMPENSATION_ENABLE=1;\n"
           "FG_SHAFTENCODER_COMPENSATION_COUNT=*;\n"
           "FG_LINEPERIODE=200;\n"
           "FG_LINEEXPOSURE=19;\n"
           "FG_EXSYNCPOLARITY=1;\n"
           "FG_LINETRIGGERDELAY=0;\n"
           "FG_IMGTRIGGERMODE=0;\n"
           "FG_IMGTRIGGERON=1;\n"
           "FG_FLASHON=1;\n"
           "FG_IMGTRIGGER_ASYNC_HEIGHT=1024;\n"
           "FG_IMGTRIGGERINSRC=0;\n"
           "FG_IMGTRIGGERINPOLARITY=0;\n"
           "FG_IMGTRIGGERGATEDELAY=0;\n"
           "FG_IMGTRIGGERDEBOUNCING=0.112;\n"
           "FG_FLASH_POLARITY=1;\n"
           "FG_STROBEPULSEDELAY=0;\n"
           "FG_SETSOFTWARETRIGGER=0;\n"
           "FG_TRIGGERCAMERA_SOURCE=2000;\n"
           "FG_TRIGGERCAMERA_POLARITY=1;\n"
           "FG_TRIGGEROUT_GPO_0_SOURCE=2002;\n"
           "FG_TRIGGEROUT_GPO_0_POLARITY=1;\n"
           "FG_TRIGGEROUT_GPO_1_SOURCE=2001;\n"
           "FG_TRIGGEROUT_GPO_1_POLARITY=1;\n"
           "FG_TRIGGEROUT_GPO_2_SOURCE=2000;\n"
           "FG_TRIGGEROUT_GPO_2_POLARITY=1;\n"
           "FG_TRIGGEROUT_GPO_3_SOURCE=5;\n"
           "FG_TRIGGEROUT_GPO_3_POLARITY=1;\n"
           "FG_TRIGGEROUT_GPO_4_SOURCE=2012;\n"
           "FG_TRIGGEROUT_GPO_4_POLARITY=1;\n"
           "FG_TRIGGEROUT_GPO_5_SOURCE=2011;\n"
           "FG_TRIGGEROUT_GPO_5_POLARITY=1;\n"
           "FG_TRIGGEROUT_GPO_6_SOURCE=2010;\n"
           "FG_TRIGGEROUT_GPO_6_POLARITY=1;\n"
           "FG_TRIGGEROUT_GPO_7_SOURCE=5;\n"
           "FG_TRIGGEROUT_GPO_7_POLARITY=1;\n"
           "FG_TRIGGEROUT_FRONT_GPO_0_SOURCE=2002;\n"
           "FG_TRIGGEROUT_FRONT_GPO_0_POLARITY=1;\n"
           "FG_TRIGGEROUT_FRONT_GPO_1_SOURCE=2001;\n"
           "FG_TRIGGEROUT_FRONT_GPO_1_POLARITY=1;\n"
           "FG_DIGIO_OUTPUT=3;\n"
           "FG_DIGIO_INPUT=*;\n"
           "FG_SIGNAL_ANALYZER_0_SOURCE=2000;\n"
           "FG_SIGNAL_ANALYZER_0_POLARITY=1;\n"
           "FG_SIGNAL_ANALYZER_0_PERIOD_CURRENT=*;\n"
           "FG_SIGNAL_ANALYZER_0_PERIOD_MAX=*;\n"
           "FG_SIGNAL_ANALYZER_0_PERIOD_MIN=*;\n"
           "FG_SIGNAL_ANALYZER_0_PULSE_COUNT=*;\n"
           "FG_SIGNAL_ANALYZER_1_SOURCE=2100;\n"
           "FG_SIGNAL_ANALYZER_1_POLARITY=1;\n"
           "FG_SIGNAL_ANALYZER_1_PERIOD_CURRENT=*;\n"
           "FG_SIGNAL_ANALYZER_1_PERIOD_MAX=*;\n"
           "FG_SIGNAL_ANALYZER_1_PERIOD_MIN=*;\n"
           "FG_SIGNAL_ANALYZER_1_PULSE_COUNT=*;\n"
           "FG_SIGNAL_ANALYZER_PULSE_COUNT_DIFFERENCE=*;\n"
           "FG_SIGNAL_ANALYZER_CLEAR=1;\n"
           "FG_CUSTOM_SIGNAL_EVENT_0_SOURCE=2000;\n"
           "FG_CUSTOM_SIGNAL_EVENT_0_POLARITY=1;\n"
           "FG_CUSTOM_SIGNAL_EVENT_1_SOURCE=2002;\n"
           "FG_CUSTOM_SIGNAL_EVENT_1_POLARITY=1;\n";
}

// The keys of the project's own rows that a deliverable saves, as a port
// section holds them right after start-up: after every listed key, in table
// order, each with its start value (a read-only row's, read live, marked
// "*").
std::string ownKeys(std::string_view deliverable, int port) {
    using namespace kelo::applet::catalogue;
    // The deliverable name must be one findProfile knows: its result is dereferenced without a
    // check.
    const kelo::applet::Deliverable d = kelo::applet::findProfile(deliverable)->deliverable;
    std::string keys;
    // Rows come in table order, so the returned keys follow the order in which kSdkRows lists
    // them.
    for (const SdkRow& row : kelo::test::ownRows(kSdkRows)) {
        // A row that is not part of this deliverable, or that is not persisted, gives no line at
        // all.
        if (!row.in.contains(d) || persistenceOf(row) == Persist::none) continue;
        // A read-only row gets no start value, so its value stays "*" and maskedLike hides
        // whatever the design reports.
        const StartValue* start = row.write == WriteType::readOnly ? nullptr : row.startValue(d, port);
        std::string value = "*";
        if (start != nullptr) {
            switch (formOf(row)) {
            case KeyForm::text: value = "'" + std::string(start->text) + "'"; break;
            // The number is truncated toward zero into 64 bits, so a start value of 2.9 prints as
            // 2.
            case KeyForm::int64: value = std::to_string(int64_t(start->number)); break;
            // The chain keeps the low 32 bits and reads them as signed. A start value of
            // 4294967295 prints as -1, and one of 4294967296 prints as 0.
            case KeyForm::integer: value = std::to_string(int32_t(uint32_t(int64_t(start->number)))); break;
            case KeyForm::real: value = kelo::files::formatSignificant12(start->number); break;
            }
        }
        // Each key becomes one line of the form NAME=value;, the same shape the literal section
        // runs use.
        keys += std::string(row.name()) + "=" + value + ";\n";
    }
    return keys;
}

// Builds the whole expected file: the header, then a port A and a port B section. Each section is
// the literal start-up run followed by the project's own keys for that port index.
std::string twinFrameMosaicFile() {
    std::string file =
        "[Kamerasektion]\n"
        "\n"
        "ConfigFileVersion=2.0;\n"
        "Hersteller='Kelomar';\n"
        "Typ='twin_frame_mosaic';\n"
        "Version='2.6';\n"
        "LoadAppletId=0;\n"
        "AktivePort=0;\n";
    // Both ports get the same literal run. Only ownKeys may differ between them, because it asks
    // for the start value of each port separately.
    for (int port : {0, 1}) {
        file.append(port == 0 ? "\n[Port A]\n" : "\n[Port B]\n");
        file.append(twinFrameMosaicSection()).append(ownKeys("twin_frame_mosaic", port));
    }
    return file;
}

// Replaces the first `from` at or after `after` (a section heading, say).
std::string replaced(std::string text, std::string_view from, std::string_view to, std::string_view after = {}) {
    // If `after` is given but absent, start is npos and the call throws even when `from` occurs
    // earlier in the text.
    const size_t start = after.empty() ? 0 : text.find(after);
    // The search runs only from the heading on. "FG_TIMEOUT=1000000;" after "[Port B]" therefore
    // skips port A's identical line.
    const size_t at = start == std::string::npos ? start : text.find(from, start);
    if (at == std::string::npos) throw std::runtime_error("no '" + std::string(from) + "' in the file");
    // Only the first match is replaced. Later matches, such as the other port's line, stay as they
    // were.
    return text.replace(at, from.size(), to);
}

// The line of `key` dropped from the section that starts at `heading`.
std::string withoutKey(const std::string& text, std::string_view key, std::string_view heading) {
    // The leading newline and trailing '=' match only a whole key at a line start.
    // "\nFG_IMG_SELECT=" leaves "FG_IMG_SELECT_PERIOD=1;" alone. Prefixing "X_" keeps the line but
    // gives it a name the load does not look for, so the key counts as missing.
    return replaced(text, "\n" + std::string(key) + "=", "\nX_" + std::string(key) + "=", heading);
}

// Both sections start from the same text. The single replacement after "[Port B]" then gives port
// B its camera trigger source of 2010.
std::string twinScanColorFile() {
    std::string file =
        "[Kamerasektion]\n"
        "\n"
        "ConfigFileVersion=2.0;\n"
        "Hersteller='Kelomar';\n"
        "Typ='twin_scan_color';\n"
        "Version='2.6';\n"
        "LoadAppletId=0;\n"
        "AktivePort=0;\n";
    file.append("\n[Port A]\n").append(twinScanColorSection()).append(ownKeys("twin_scan_color", 0));
    file.append("\n[Port B]\n").append(twinScanColorSection()).append(ownKeys("twin_scan_color", 1));
    // The heading restricts the edit to port B, since port A's identical
    // "FG_TRIGGERCAMERA_SOURCE=2000;" comes first in the file.
    return replaced(file, "FG_TRIGGERCAMERA_SOURCE=2000;", "FG_TRIGGERCAMERA_SOURCE=2010;", "[Port B]");
}

// The saved text with the value of every key that `expected` marks "*"
// replaced by "*".
std::string maskedLike(std::string saved, std::string_view expected) {
    // Walks every "=*;\n" in expected. For each one, every occurrence of that key in saved is
    // rewritten, which covers both port sections.
    size_t at = 0;
    while ((at = expected.find("=*;\n", at)) != std::string_view::npos) {
        // rfind returns npos on the first line, and npos + 1 wraps to 0, so the key then starts at
        // the beginning of expected.
        const size_t start = expected.rfind('\n', at) + 1;
        // The key is framed as "\nNAME=". A saved line is matched only at a line start and by its
        // whole name, and a key on the first line of saved would not be matched.
        const std::string key = "\n" + std::string(expected.substr(start, at - start)) + "=";
        for (size_t line = saved.find(key); line != std::string::npos; line = saved.find(key, line + 1)) {
            // The value runs from after '=' up to the next ";\n". "FG_DIGIO_INPUT=17;\n" becomes
            // "FG_DIGIO_INPUT=*;\n", and a line without ";\n" after it is left alone.
            const size_t value = line + key.size(), end = saved.find(";\n", value);
            if (end != std::string::npos) saved.replace(value, end - value, "*");
        }
        // Moving one past the match lets the next find reach the following marked key instead of
        // finding the same one again.
        ++at;
    }
    return saved;
}

// Holds one started applet at a time in a shared temporary folder. Tests call start, then save or
// load through the SDK exports, then read values back through the cache (get) or through the
// simulated design (host::peekUnsigned).
class Configuration : public ::testing::Test {
protected:
    // Releases the applet started before, then starts one.
    TestHost& start(std::string_view deliverable) {
        // The previous applet is released before the new one is constructed, so two applets never
        // exist at once.
        started.reset();
        started = std::make_unique<StartedApplet>(deliverable);
        return *started->plugin;
    }
    // Both wrappers return the SDK's result code unchanged. The tests check the call's lastError
    // separately.
    static int save(TestHost& applet, const std::string& path) {
        return applet.x().Fg_saveConfig(applet.fg(), path.c_str());
    }
    static int load(TestHost& applet, const std::string& path) {
        return applet.x().Fg_loadConfig(applet.fg(), path.c_str());
    }
    template <class T>
    static T get(TestHost& applet, SdkParam p, unsigned port, FgParamTypes type) {
        T value{};
        EXPECT_EQ(
            applet.x().Fg_getParameterWithType(applet.fg(), kelo::applet::catalogue::sdkId(p), &value, port, type), 0)
            << kelo::applet::catalogue::sdkName(p) << " on port " << port;
        return value;
    }
    // The value is passed by address as a uint32_t with the matching type tag. The setter's result
    // code is returned for the caller to assert on.
    static int setU32(TestHost& applet, SdkParam p, unsigned port, uint32_t value) {
        return applet.x().Fg_setParameterWithType(applet.fg(), kelo::applet::catalogue::sdkId(p), &value, port,
                                                  FG_PARAM_TYPE_UINT32_T);
    }

    // dir is declared before started, so the applet is destroyed before the temporary folder is
    // removed.
    TempDir dir;
    std::unique_ptr<StartedApplet> started;
};

// ============================================================ saving

TEST_F(Configuration, SavesHeaderAndBothPortSections) {
    // A freshly started applet saves exactly the start-up file. The keys read live from the design
    // are masked before the line comparison.
    TestHost& applet = start("twin_frame_mosaic");
    const std::string path = dir.path("start.mcf");
    ASSERT_EQ(save(applet, path), 0);
    EXPECT_EQ(applet.lastError(), 0);
    const std::string expected = twinFrameMosaicFile();
    EXPECT_TRUE(sameLines(expected, maskedLike(readBytes(path), expected)));
}

// A line-scan deliverable: its key list and order, and the start values of
// its line-trigger block as the cache holds them.
TEST_F(Configuration, SavesTheLineScanKeysInTheirOrder) {
    // The same check on a line-scan deliverable, whose port B differs from port A in one trigger
    // source.
    TestHost& applet = start("twin_scan_color");
    const std::string path = dir.path("start.mcf");
    ASSERT_EQ(save(applet, path), 0);
    EXPECT_EQ(applet.lastError(), 0);
    const std::string expected = twinScanColorFile();
    EXPECT_TRUE(sameLines(expected, maskedLike(readBytes(path), expected)));
}

// A file that cannot be created, or whose writes fail on the way, is no
// saved configuration.
TEST_F(Configuration, SaveRefusals) {
    // Writes through a link to /dev/full fail with ENOSPC, so this case exercises a write that
    // fails after the file has been opened.
    TestHost& applet = start("twin_frame_mosaic");
    const std::string full = dir.path("full.mcf");
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"no .mcf in the name", dir.path("settings.txt")},
        {"folder missing", dir.path("missing/settings.mcf")},
        {"device full", full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty name lookup leaves a last error of its own. The check below then proves that
        // the refused save itself set kErrFileAccess.
        applet.x().Fg_getParameterIdByName(applet.fg(), "");  // a last error of its own first
        EXPECT_EQ(save(applet, c.path), kErrFileAccess);
        EXPECT_EQ(applet.lastError(), kErrFileAccess);
    }
    // A null path is refused with the same code as a bad name.
    EXPECT_EQ(applet.x().Fg_saveConfig(applet.fg(), nullptr), kErrFileAccess);
    // The name check comes before any open, so the first case leaves nothing behind in the folder.
    EXPECT_NE(access(dir.path("settings.txt").c_str(), F_OK), 0) << "a refused name creates no file";
}

// ============================================================ loading: the header

TEST_F(Configuration, LoadChecksFileAndHeader) {
    // Every case loads into the same applet. The cases that succeed or fail there must not disturb
    // each other's header checks.
    TestHost& applet = start("twin_frame_mosaic");
    const std::string saved = twinFrameMosaicFile();
    const struct {
        const char* what;
        std::string name;
        std::function<std::string(const std::string&)> edit;  // null: no file is written
        int result;
    } cases[] = {
        {"file missing", "missing.mcf", nullptr, kErrNoSuchFile},
        {"name without .mcf", "settings.txt", [](auto& f) { return f; }, kErrNoSuchFile},
        {"another applet's file", "other.mcf",
         [](auto& f) { return replaced(f, "Typ='twin_frame_mosaic'", "Typ='twin_frame_color'"); }, kErrConfigMismatch},
        {"applet name in another case", "case.mcf",
         [](auto& f) { return replaced(f, "Typ='twin_frame_mosaic'", "Typ='Twin_Frame_Mosaic'"); }, kErrConfigMismatch},
        {"Hersteller missing", "maker.mcf", [](auto& f) { return replaced(f, "Hersteller=", "Maker="); },
         kErrConfigMismatch},
        {"Typ missing", "type.mcf", [](auto& f) { return replaced(f, "Typ=", "Art="); }, kErrConfigMismatch},
        {"AktivePort missing", "port.mcf", [](auto& f) { return replaced(f, "AktivePort=", "Port="); },
         kErrConfigMismatch},
        {"other version and applet id", "version.mcf",
         [](auto& f) {
             return replaced(replaced(f, "Version='2.6'", "Version='9.9'"), "LoadAppletId=0", "LoadAppletId=7");
         },
         0},
        {"damaged: text without lines", "damaged.mcf", [](auto&) { return std::string(4000, 'x'); },
         kErrConfigMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With no edit, only the path is formed, so the load meets a file that does not exist.
        const std::string path = c.edit ? dir.write(c.name, c.edit(saved)) : dir.path(c.name);
        applet.x().Fg_getParameterIdByName(applet.fg(), "");
        EXPECT_EQ(load(applet, path), c.result);
        // Every failed load reports kErrConfigMismatch as its last error, even when the call
        // returns kErrNoSuchFile. A different Version or LoadAppletId still loads with result 0
        // and clears the last error.
        EXPECT_EQ(applet.lastError(), c.result == 0 ? 0 : kErrConfigMismatch);
    }
    // A null path returns kErrNoSuchFile yet leaves the last error at kErrConfigMismatch. The
    // previous case, the damaged file, had already set that value.
    EXPECT_EQ(applet.x().Fg_loadConfig(applet.fg(), nullptr), kErrNoSuchFile);
    EXPECT_EQ(applet.lastError(), kErrConfigMismatch);
}

// ============================================================ loading: the port sections

// Port A is applied completely before port B is read. The first key missing
// in port B ends the load: keys of port B before it stay cached (phase 1) or
// applied (phase 2), nothing after it happens.
TEST_F(Configuration, MissingKeyInPortBEndsTheLoad) {
    // The three missing keys all lie between FG_WIDTH and FG_TRIGGERIN_SRC in port B's section
    // order. Each case therefore shows which side of the gap was read.
    const struct {
        const char* what;
        const char* missingKey;
        bool portBApplied;  // phase 2 of port B started
    } cases[] = {
        {"a key read in both phases", "FG_IMG_SELECT", false},
        {"a key read in phase 2 only", "FG_AREATRIGGERMODE", true},
        {"a text key", "FG_LUT_CUSTOM_FILE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = twinFrameMosaicFile();
        // Distinct timeouts, 111 and 222, tell the ports apart both in the cache and in the
        // design.
        file = replaced(file, "FG_TIMEOUT=1000000;", "FG_TIMEOUT=111;", "[Port A]");
        file = replaced(file, "FG_TIMEOUT=1000000;", "FG_TIMEOUT=222;", "[Port B]");
        // FG_WIDTH comes before every gap, so it must be cached as 512 in every case.
        file = replaced(file, "FG_WIDTH=1024;", "FG_WIDTH=512;", "[Port B]");
        file = replaced(file, "FG_TRIGGERIN_SRC=0;", "FG_TRIGGERIN_SRC=3;", "[Port B]");  // after the gap
        file = withoutKey(file, c.missingKey, "[Port B]");
        const std::string path = dir.write("gap.mcf", file);

        // Each case loads into a freshly started applet, so values cached by the previous case
        // cannot leak in.
        TestHost& applet = start("twin_frame_mosaic");
        EXPECT_EQ(load(applet, path), kErrConfigMismatch);
        EXPECT_EQ(applet.lastError(), kErrConfigMismatch);
        // Port A: cached and applied.
        EXPECT_EQ(get<uint32_t>(applet, FG_TIMEOUT, 0, FG_PARAM_TYPE_UINT32_T), 111u);
        // peekUnsigned reads the simulated design, so 111 there means port A's values were applied
        // and not just cached.
        EXPECT_EQ(host::peekUnsigned("FG_TIMEOUT", 0), 111u);
        // Port B: the keys before the gap are cached ...
        EXPECT_EQ(get<uint32_t>(applet, FG_TIMEOUT, 1, FG_PARAM_TYPE_UINT32_T), 222u);
        EXPECT_EQ(get<uint32_t>(applet, FG_WIDTH, 1, FG_PARAM_TYPE_UINT32_T), 512u);
        // ... and applied only when phase 2 began.
        EXPECT_EQ(host::peekUnsigned("FG_TIMEOUT", 1), c.portBApplied ? 222u : 1000000u);
        // The keys after the gap were not read.
        EXPECT_EQ(get<int32_t>(applet, FG_TRIGGERIN_SRC, 1, FG_PARAM_TYPE_INT32_T), c.portBApplied ? 3 : 0);
        // The applet is released before the next case rewrites gap.mcf.
        started.reset();
    }
}

// A value its setter refuses is not applied, and the cache keeps the file's
// value: an image selected beyond the loaded period leaves both unapplied.
TEST_F(Configuration, RefusedValueStaysCached) {
    // The period of 4 alone is valid. The selected image 9 lies beyond it, so the setter refuses
    // the pair.
    std::string file =
        replaced(twinFrameMosaicFile(), "FG_IMG_SELECT_PERIOD=1;", "FG_IMG_SELECT_PERIOD=4;", "[Port A]");
    file = replaced(file, "FG_IMG_SELECT=0;", "FG_IMG_SELECT=9;", "[Port A]");
    TestHost& applet = start("twin_frame_mosaic");
    // The refusal does not fail the load: the call still returns 0.
    ASSERT_EQ(load(applet, dir.write("refused.mcf", file)), 0);
    // The cache reports both values exactly as the file gave them.
    EXPECT_EQ(get<uint32_t>(applet, FG_IMG_SELECT_PERIOD, 0, FG_PARAM_TYPE_UINT32_T), 4u);
    EXPECT_EQ(get<uint32_t>(applet, FG_IMG_SELECT, 0, FG_PARAM_TYPE_UINT32_T), 9u);
    // The design's divisor and phase registers still hold their start values 1 and 0, so neither
    // value was applied.
    EXPECT_EQ(host::peekUnsigned("Device1_Process0_ImageSelector_FG_IMG_SELECT_PERIOD_Divisor"), 1u);
    EXPECT_EQ(host::peekUnsigned("Device1_Process0_ImageSelector_FG_IMG_SELECT_PHASE_Number"), 0u);
}

// No line makes a file unreadable by its length alone, and one longer than
// any key line is no key line, whatever it starts with; a section heading
// counts after blanks or tabs.
TEST_F(Configuration, LongLinesAndIndentedHeadingsLoad) {
    // The cases hold references to portA and portB, which outlive the array.
    const std::string portA = "\n[Port A]\n";
    const std::string portB = "\n[Port B]\n";
    const struct {
        const char* what;
        const std::string& from;
        std::string to;
    } cases[] = {
        {"a 70,001-character comment line in port A", portA, portA + "# " + std::string(69999, 'c') + "\n"},
        {"a 70,001-character line in port A that starts like a key", portA,
         portA + "FG_TIMEOUT=333;" + std::string(69986, 'c') + "\n"},
        {"port B's heading after a blank", portB, "\n [Port B]\n"},
        {"port B's heading after a tab", portB, "\n\t[Port B]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = twinFrameMosaicFile();
        file = replaced(file, "FG_TIMEOUT=1000000;", "FG_TIMEOUT=111;", "[Port A]");
        file = replaced(file, "FG_TIMEOUT=1000000;", "FG_TIMEOUT=222;", "[Port B]");
        // Without a section argument, the first heading of that name is the one replaced, here the
        // only one.
        file = replaced(file, c.from, c.to);
        TestHost& applet = start("twin_frame_mosaic");
        EXPECT_EQ(load(applet, dir.write("edited.mcf", file)), 0);
        EXPECT_EQ(applet.lastError(), 0);
        for (unsigned port : {0u, 1u}) {
            // 111 × (port + 1) gives 111 on port 0 and 222 on port 1. Port B's value shows its
            // indented heading was recognized, and the design values show both ports were applied.
            EXPECT_EQ(get<uint32_t>(applet, FG_TIMEOUT, port, FG_PARAM_TYPE_UINT32_T), 111u * (port + 1));
            EXPECT_EQ(host::peekUnsigned("FG_TIMEOUT", port), 111u * (port + 1));
        }
    }
}

// ============================================================ round trips

struct Edit {
    // section is the heading after which `from` is searched for, as replaced takes it.
    const char* section;
    const char* from;
    const char* to;
};

// deliverable also names the test instance and decides the port count through portsOf.
struct RoundTrip {
    const char* deliverable;
    // Edits of a saved file: values of parameters that only the cache holds
    // until their families apply them, one text key of each kind and
    // non-integer doubles.
    std::vector<Edit> edits;
};

// The parameter supplies the deliverable and the file edits. run drives both test bodies, so the
// locale variant repeats exactly the same steps.
class ConfigurationRoundTrip : public Configuration, public ::testing::WithParamInterface<RoundTrip> {
protected:
    // Sets the bound parameters of every port, saves, edits the file, loads
    // it into a fresh applet and checks that a save of that one gives the
    // edited file back and that the setters reached the design.
    void run() {
        const RoundTrip& trip = GetParam();
        const std::string first = dir.path("first.mcf");
        {
            TestHost& applet = start(trip.deliverable);
            // Per-port values differ (timeout 5000 + port, image 3 + port), so a value landing on
            // the wrong port shows up. Both images lie within the period of 7, so the setter
            // accepts them.
            for (unsigned port = 0; port < portsOf(trip.deliverable); ++port) {
                ASSERT_EQ(setU32(applet, FG_TIMEOUT, port, 5000 + port), 0);
                ASSERT_EQ(setU32(applet, FG_IMG_SELECT_PERIOD, port, 7), 0);
                ASSERT_EQ(setU32(applet, FG_IMG_SELECT, port, 3 + port), 0);
            }
            ASSERT_EQ(save(applet, first), 0);
            // The first applet is released so that the load goes into a fresh one. The values can
            // then only come from the file.
            started.reset();
        }
        std::string file = readBytes(first);
        // Edits apply in order. A `from` that the saved file does not contain makes replaced
        // throw.
        for (const Edit& edit : trip.edits)
            file = replaced(file, edit.from, edit.to, edit.section);
        const std::string edited = dir.write("edited.mcf", file);

        TestHost& applet = start(trip.deliverable);
        ASSERT_EQ(load(applet, edited), 0);
        EXPECT_EQ(applet.lastError(), 0);
        for (unsigned port = 0; port < portsOf(trip.deliverable); ++port) {
            SCOPED_TRACE("port " + std::to_string(port));
            EXPECT_EQ(get<uint32_t>(applet, FG_TIMEOUT, port, FG_PARAM_TYPE_UINT32_T), 5000 + port);
            // The timeout and the image selector are checked in the design as well, so the load
            // must have applied them and not just cached them.
            EXPECT_EQ(host::peekUnsigned("FG_TIMEOUT", port), 5000 + port);
            const std::string process = "Device1_Process" + std::to_string(port) + "_ImageSelector_";
            EXPECT_EQ(host::peekUnsigned(process + "FG_IMG_SELECT_PERIOD_Divisor"), 7u);
            EXPECT_EQ(host::peekUnsigned(process + "FG_IMG_SELECT_PHASE_Number"), 3 + port);
        }
        const std::string second = dir.path("second.mcf");
        ASSERT_EQ(save(applet, second), 0);
        // The second save must reproduce the edited file line for line. Every edited value is
        // therefore kept by the cache exactly as written, including the non-integer doubles.
        EXPECT_TRUE(sameLines(file, readBytes(second)));
    }

    // A name starting with "twin" has two ports; any other, such as solo_scan_mono, has one.
    static unsigned portsOf(std::string_view deliverable) { return deliverable.starts_with("twin") ? 2 : 1; }
};

TEST_P(ConfigurationRoundTrip, RestoresEveryKey) { run(); }

// The file's numbers do not follow the locale of the process.
TEST_P(ConfigurationRoundTrip, RestoresEveryKeyUnderADecimalCommaLocale) {
    // The locale is active only while this object lives, so it covers the whole run.
    kelo::test::DecimalCommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "no decimal-comma locale under LOCPATH";
    run();
}

// In the twin_frame_mosaic edits, active 80 plus passive 1920 make the 2000 cycles. The frame rate
// 38.14697265625 is written with twelve significant digits as 38.1469726562.
INSTANTIATE_TEST_SUITE_P(
    Deliverables, ConfigurationRoundTrip,
    ::testing::Values(
        RoundTrip{
            "twin_frame_mosaic",
            {{"[Port A]", "FG_WIDTH=1024;", "FG_WIDTH=640;"},
             {"[Port A]", "FG_PROCESSING_GAIN=1;", "FG_PROCESSING_GAIN=0.112;"},
             {"[Port A]", "FG_LUT_CUSTOM_FILE='';", "FG_LUT_CUSTOM_FILE='/data/tables/gamma.lut';"},
             {"[Port A]", "FG_DEBUGFILE='';", "FG_DEBUGFILE='inject.raw';"},
             {"[Port B]", "FG_TRIGGERIN_SRC=0;", "FG_TRIGGERIN_SRC=3;"},
             {"[Port B]", "FG_SCALINGFACTOR_RED=1;", "FG_SCALINGFACTOR_RED=1.25;"},
             {"[Port B]", "FG_CAMERASIMULATOR_PATTERN=3;", "FG_CAMERASIMULATOR_PATTERN=1;"},
             // The simulator in pixel-frequency mode: the loaded 40 MHz
             // give 80 active cycles of 2000, 39062.5 lines and
             // 38.14697265625 frames per second.
             {"[Port B]", "FG_CAMERASIMULATOR_SELECT_MODE=2;", "FG_CAMERASIMULATOR_SELECT_MODE=0;"},
             {"[Port B]", "FG_CAMERASIMULATOR_PIXEL_FREQUENCY=1000;", "FG_CAMERASIMULATOR_PIXEL_FREQUENCY=40;"},
             {"[Port B]", "FG_CAMERASIMULATOR_LINERATE=976562.5;", "FG_CAMERASIMULATOR_LINERATE=39062.5;"},
             {"[Port B]", "FG_CAMERASIMULATOR_FRAMERATE=10.0000256001;", "FG_CAMERASIMULATOR_FRAMERATE=38.1469726562;"},
             {"[Port B]", "FG_CAMERASIMULATOR_ACTIVE=0;", "FG_CAMERASIMULATOR_ACTIVE=80;"},
             {"[Port B]", "FG_CAMERASIMULATOR_PASSIVE=0;", "FG_CAMERASIMULATOR_PASSIVE=1920;"}}},
        RoundTrip{"solo_scan_mono",
                  {{"[Port A]", "FG_HEIGHT=1024;", "FG_HEIGHT=1;"},
                   {"[Port A]", "FG_PROCESSING_GAMMA=1;", "FG_PROCESSING_GAMMA=0.45;"},
                   {"[Port A]", "FG_LUT_CUSTOM_FILE='';", "FG_LUT_CUSTOM_FILE='mono.lut';"},
                   {"[Port A]", "FG_LINETRIGGERMODE=1;", "FG_LINETRIGGERMODE=2;"},
                   {"[Port A]", "FG_LINEPERIODE=200;", "FG_LINEPERIODE=12.504;"}}}),
    [](const auto& info) { return std::string(info.param.deliverable); });

}  // namespace
