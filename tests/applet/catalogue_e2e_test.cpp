// The start-up catalogue of the ten plug-ins, end to end through the test
// host: SDK parameter names, ids and ordinals, event masks taken from the
// design's event list, and the start-up warnings for names a design lacks.
//
// Every plug-in is opened from one staged installation root, so that all of
// them log to the same logging dispatcher stand-in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "PublishedCounts.h"
#include "ScopedEnvironment.h"
#include "TestErrorCodes.h"
#include "TestHost.h"
#include "TextDiff.h"
#include "catalogue/SdkRows.h"
#include "kelo_sim/hostlib_control.h"
#include "profile/DeliverableProfile.h"

namespace fs = std::filesystem;
using namespace kelo::test;
using kelo::applet::DeliverableProfile;
using kelo::applet::kProfiles;

namespace {

// ------------------------------------------------------------ fixtures

class StagedPlugins : public ::testing::Environment {
public:
    void SetUp() override {
        kelo::sim::host::reset();
        root = new StagedRoot(kProfiles[0].name, true);
        for (const DeliverableProfile& p : kProfiles)
            if (!fs::exists(plugin(p.name))) fs::copy_file(builtPlugin(p.name), plugin(p.name));
        relay = new TraceRelay(*root);
        for (const DeliverableProfile& p : kProfiles)
            relay->setThreshold(logger(p.name).c_str(), 4);
    }
    void TearDown() override {
        delete relay;
        delete root;
    }

    static std::string plugin(std::string_view deliverable) {
        return root->directory() + "/lib/lib" + std::string(deliverable) + ".so";
    }
    static std::string logger(std::string_view deliverable) { return "kelo.wrapper." + std::string(deliverable); }

    static inline StagedRoot* root;
    static inline TraceRelay* relay;
};
const auto* const kStagedPlugins = ::testing::AddGlobalTestEnvironment(new StagedPlugins);

// A plug-in of the staged root, started; freed with the object.
class StartedPlugin {
public:
    explicit StartedPlugin(std::string_view deliverable) : host(deliverable, StagedPlugins::plugin(deliverable)) {
        startCode = host.start();
    }
    ~StartedPlugin() {
        if (host.fg()->applet != nullptr) host.free();
    }
    TestHost host;
    int startCode;
};

// ------------------------------------------------------------ design images

std::string shippedDesign(std::string_view deliverable) {
    std::ifstream in(std::string(KELO_DESIGNS_DIR) + "/" + std::string(deliverable) + ".hap");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct DesignEvent {
    std::string name;
    int kind;
};

// The events of a design image in list order.
std::vector<DesignEvent> designEvents(const std::string& design) {
    std::vector<DesignEvent> events;
    std::istringstream lines(design);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string directive;
        DesignEvent event;
        if (words >> directive && directive == "event" && words >> event.name >> event.kind) events.push_back(event);
    }
    return events;
}

int indexOf(const std::vector<DesignEvent>& events, const std::string& name) {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].name == name) return int(i);
    return -1;
}

// The design text without the line that declares `name` (as a parameter or
// an event).
std::string withoutDeclaration(const std::string& design, const std::string& name) {
    std::istringstream lines(design);
    std::string result;
    int removed = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string directive, declared;
        if (words >> directive >> declared && (directive == "param" || directive == "event") && declared == name) {
            ++removed;
            continue;
        }
        result += line + "\n";
    }
    if (removed != 1) throw std::runtime_error("the design does not declare " + name + " exactly once");
    return result;
}

// The design name of trigger input 0's rising edge, the event pair every
// deliverable publishes as FG_TRIGGER_INPUT0_RISING.
std::string triggerInput0Rising(const DeliverableProfile& p) {
    const bool scan = p.scan == kelo::applet::ScanKind::line;
    return "Device1_Process" + std::to_string(p.portCount) + "_Trigger_" + (scan ? "Inputs" : "TriggerInput") +
           "_InputEvents_InputEvents_Pin0";
}

// ------------------------------------------------------------ names, ids, ordinals, events

std::vector<const char*> deliverableNames() {
    std::vector<const char*> names;
    for (const DeliverableProfile& p : kProfiles)
        names.push_back(p.name);
    return names;
}

// The names of a deliverable's rows in table order, which is ordinal order.
std::vector<std::string> rowNames(const DeliverableProfile& profile) {
    std::vector<std::string> names;
    for (const kelo::applet::catalogue::SdkRow& row : kelo::applet::catalogue::kSdkRows)
        if (row.in.contains(profile.deliverable)) names.emplace_back(row.name());
    return names;
}

class Catalogue : public ::testing::TestWithParam<const char*> {};

TEST_P(Catalogue, NamesIdsAndOrdinals) {
    const char* deliverable = GetParam();
    const DeliverableProfile& profile = *kelo::applet::findProfile(deliverable);
    StartedPlugin started(deliverable);
    ASSERT_EQ(started.startCode, 0);
    TestHost& applet = started.host;
    const PluginExports& x = applet.x();
    Fg_Struct_s* fg = applet.fg();

    // The plug-in names its rows in their order; every ordinal's name leads
    // back to the ordinal's id.
    const int count = x.Fg_getNrOfParameter(fg);
    EXPECT_EQ(count, kelo::test::publishedCounts(deliverable).fixedNames);
    std::vector<std::string> names;
    for (int ordinal = 0; ordinal < count; ++ordinal) {
        const char* name = x.Fg_getParameterName(fg, ordinal);
        ASSERT_NE(name, nullptr) << ordinal;
        names.emplace_back(name);
        EXPECT_EQ(x.Fg_getParameterIdByName(fg, name), x.Fg_getParameterId(fg, ordinal)) << name;
    }
    EXPECT_EQ(applet.lastError(), 0);
    EXPECT_TRUE(sameList(rowNames(profile), names));
    EXPECT_EQ(x.Fg_getParameterId(fg, 0), 600);

    EXPECT_EQ(x.Fg_getParameterIdByName(fg, "FG_WIDTH"), 100);
    EXPECT_EQ(applet.lastError(), 0);
    // The id 8116 has one name per scan family; the other family's is unknown.
    const bool scan = profile.scan == kelo::applet::ScanKind::line;
    EXPECT_EQ(x.Fg_getParameterIdByName(fg, scan ? "FG_IMGTRIGGERINPOLARITY" : "FG_TRIGGERIN_POLARITY"), 8116);
    const struct {
        const char* what;
        std::function<bool()> failed;
    } failures[] = {
        {"name at the count", [&] { return x.Fg_getParameterName(fg, count) == nullptr; }},
        {"id at the count", [&] { return x.Fg_getParameterId(fg, count) == kErrInvalidParameter; }},
        {"name in the wrong case", [&] { return x.Fg_getParameterIdByName(fg, "fg_width") == kErrInvalidParameter; }},
        {"empty name", [&] { return x.Fg_getParameterIdByName(fg, "") == kErrInvalidParameter; }},
        {"the other family's name",
         [&] {
             return x.Fg_getParameterIdByName(fg, scan ? "FG_TRIGGERIN_POLARITY" : "FG_IMGTRIGGERINPOLARITY") ==
                    kErrInvalidParameter;
         }},
        {"query id, not a catalogue name",
         [&] { return x.Fg_getParameterIdByName(fg, "FG_PARAM_DESCR") == kErrInvalidParameter; }},
    };
    for (const auto& f : failures) {
        x.Fg_getParameterIdByName(fg, "FG_WIDTH");  // last error 0 before each case
        EXPECT_TRUE(f.failed()) << f.what;
        EXPECT_EQ(applet.lastError(), kErrInvalidParameter) << f.what;
    }
}

TEST_P(Catalogue, EventMasksFollowTheDesignsEventList) {
    const char* deliverable = GetParam();
    const DeliverableProfile& profile = *kelo::applet::findProfile(deliverable);
    const std::vector<DesignEvent> events = designEvents(shippedDesign(deliverable));
    ASSERT_FALSE(events.empty());
    ASSERT_LE(events.size(), 64u);
    StartedPlugin started(deliverable);
    ASSERT_EQ(started.startCode, 0);
    TestHost& applet = started.host;
    const PluginExports& x = applet.x();
    Fg_Struct_s* fg = applet.fg();

    // Kind 1 is published under its design name with the mask of its index;
    // other kinds are not.
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(events[i].name);
        x.Fg_getParameterIdByName(fg, "");
        EXPECT_EQ(x.Fg_getEventMask(fg, events[i].name.c_str()), events[i].kind == 1 ? uint64_t(1) << i : 0);
        EXPECT_EQ(applet.lastError(), events[i].kind == 1 ? 0 : kErrInvalidParameter);
    }

    // A pair, looked up both ways.
    const int index = indexOf(events, triggerInput0Rising(profile));
    ASSERT_GE(index, 0);
    const uint64_t mask = x.Fg_getEventMask(fg, "FG_TRIGGER_INPUT0_RISING");
    EXPECT_EQ(mask, uint64_t(1) << index);
    EXPECT_STREQ(x.Fg_getEventName(fg, mask), "FG_TRIGGER_INPUT0_RISING");
    EXPECT_EQ(applet.lastError(), 0);

    EXPECT_EQ(x.Fg_getEventMask(fg, "FG_NO_SUCH_EVENT"), 0u);
    EXPECT_EQ(applet.lastError(), kErrInvalidParameter);
    x.Fg_getEventMask(fg, "FG_TRIGGER_INPUT0_RISING");
    EXPECT_EQ(x.Fg_getEventName(fg, mask | (mask == 1 ? 2 : 1)), nullptr);
    EXPECT_EQ(applet.lastError(), kErrInvalidParameter);
}

INSTANTIATE_TEST_SUITE_P(Deliverables, Catalogue, ::testing::ValuesIn(deliverableNames()),
                         [](const auto& info) { return std::string(info.param); });

// ------------------------------------------------------------ start-up warnings

std::string printed(const std::vector<LogLine>& lines) {
    std::string text;
    for (const LogLine& line : lines)
        text += line.logger + " [" + std::to_string(line.level) + "] " + line.text + "\n";
    return text;
}

TEST(StartUpWarnings, ShippedDesignsGiveNone) {
    StagedPlugins::relay->clear();
    for (const DeliverableProfile& p : kProfiles) {
        StartedPlugin started(p.name);
        EXPECT_EQ(started.startCode, 0) << p.name;
    }
    const auto logged = StagedPlugins::relay->messages();
    EXPECT_TRUE(logged.empty()) << printed(logged);
}

// A design that lacks a design parameter and a paired event still starts; the
// parameter is reported once, the event once per port block that pairs it.
TEST(StartUpWarnings, AlteredDesignNamesWhatItLacks) {
    const DeliverableProfile& profile = kProfiles[0];
    ASSERT_EQ(profile.portCount, 2);
    const std::string parameter = "Device1_Process1_Buffer_0_XLength";
    const std::string event = triggerInput0Rising(profile);
    const std::string shipped = shippedDesign(profile.name);
    const std::vector<DesignEvent> before = designEvents(shipped);
    const int removedIndex = indexOf(before, event);
    ASSERT_GE(removedIndex, 0);
    ASSERT_LT(size_t(removedIndex + 1), before.size());
    const DesignEvent& moved = before[size_t(removedIndex) + 1];
    ASSERT_EQ(moved.kind, 1);

    ExternalDesign design(profile.name, withoutDeclaration(withoutDeclaration(shipped, parameter), event));
    StagedPlugins::relay->clear();
    StartedPlugin started(profile.name);
    ASSERT_EQ(started.startCode, 0);

    const std::string eventWarning = logText("cannot retrieve event id for internal event: '" + event + "'");
    const std::string parameterWarning = logText("cannot retrieve QOR id for QOR parameter: '" + parameter + "'");
    const std::vector<std::string> expected = {eventWarning, eventWarning, parameterWarning};
    const auto logged = StagedPlugins::relay->messages();
    ASSERT_EQ(logged.size(), expected.size()) << printed(logged);
    for (size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(logged[i].logger, StagedPlugins::logger(profile.name));
        EXPECT_EQ(logged[i].level, 4u);
        EXPECT_EQ(logged[i].text, expected[i]);
    }

    // The pair is unknown, and the events after the gap moved down by one.
    const PluginExports& x = started.host.x();
    Fg_Struct_s* fg = started.host.fg();
    EXPECT_EQ(x.Fg_getEventMask(fg, "FG_TRIGGER_INPUT0_RISING"), 0u);
    EXPECT_EQ(started.host.lastError(), kErrInvalidParameter);
    EXPECT_EQ(x.Fg_getEventMask(fg, moved.name.c_str()), uint64_t(1) << removedIndex);
}

}  // namespace
