// The catalogue data of the ten deliverables: SDK names and ids, events,
// design-parameter names and enumeration tables, checked against the counts
// and examples each deliverable is known by.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "PublishedCounts.h"
#include "TextDiff.h"
#include "catalogue/ConfigKeys.h"
#include "catalogue/EnumTables.h"
#include "catalogue/Events.h"
#include "catalogue/QorParams.h"
#include "catalogue/SdkCatalogue.h"
#include "catalogue/SdkRows.h"
#include "profile/DeliverableProfile.h"

namespace kelo::applet::catalogue {
namespace {

using enum Deliverable;

// Gives the deliverable's name from its profile, used for messages, test names and published
// counts.
const char* nameOf(Deliverable d) { return profileOf(d).name; }

// Per-deliverable expectation: the deliverable, and the names its catalogue must hold from ordinal
// 76 up to the trigger-mode name.
struct Expected {
    Deliverable d;
    std::vector<std::string> colourBlock;

    // The published counts are looked up by the profile name.
    const test::PublishedCounts& counts() const { return test::publishedCounts(profileOf(d).name); }
};

// Lets GoogleTest print a parameter as its deliverable name instead of raw bytes.
void PrintTo(const Expected& e, std::ostream* os) { *os << nameOf(e.d); }

// The mosaic block has no FG_LUT_ENABLE and lists the scaling factors as green, red, blue.
const std::vector<std::string> kMosaicBlock = {
    "FG_LUT_TYPE",          "FG_LUT_IMPLEMENTATION_TYPE", "FG_LUT_IN_BITS",       "FG_LUT_OUT_BITS",
    "FG_LUT_VALUE_RED",     "FG_LUT_VALUE_GREEN",         "FG_LUT_VALUE_BLUE",    "FG_LUT_CUSTOM_FILE",
    "FG_LUT_SAVE_FILE",     "FG_PROCESSING_OFFSET",       "FG_PROCESSING_GAIN",   "FG_PROCESSING_GAMMA",
    "FG_PROCESSING_INVERT", "FG_SCALINGFACTOR_GREEN",     "FG_SCALINGFACTOR_RED", "FG_SCALINGFACTOR_BLUE"};
// The frame colour block begins with FG_LUT_ENABLE and ends with the scaling factors as red, blue,
// green.
const std::vector<std::string> kFrameColourBlock = {
    "FG_LUT_ENABLE",         "FG_LUT_TYPE",          "FG_LUT_IMPLEMENTATION_TYPE", "FG_LUT_IN_BITS",
    "FG_LUT_OUT_BITS",       "FG_LUT_VALUE_RED",     "FG_LUT_VALUE_GREEN",         "FG_LUT_VALUE_BLUE",
    "FG_LUT_CUSTOM_FILE",    "FG_LUT_SAVE_FILE",     "FG_PROCESSING_OFFSET",       "FG_PROCESSING_GAIN",
    "FG_PROCESSING_GAMMA",   "FG_PROCESSING_INVERT", "FG_SCALINGFACTOR_RED",       "FG_SCALINGFACTOR_BLUE",
    "FG_SCALINGFACTOR_GREEN"};
// The scan colour block puts the scaling factors first, followed by the same LUT and processing
// names as the frame colour block.
const std::vector<std::string> kScanColourBlock = {
    "FG_SCALINGFACTOR_RED", "FG_SCALINGFACTOR_BLUE",      "FG_SCALINGFACTOR_GREEN", "FG_LUT_ENABLE",
    "FG_LUT_TYPE",          "FG_LUT_IMPLEMENTATION_TYPE", "FG_LUT_IN_BITS",         "FG_LUT_OUT_BITS",
    "FG_LUT_VALUE_RED",     "FG_LUT_VALUE_GREEN",         "FG_LUT_VALUE_BLUE",      "FG_LUT_CUSTOM_FILE",
    "FG_LUT_SAVE_FILE",     "FG_PROCESSING_OFFSET",       "FG_PROCESSING_GAIN",     "FG_PROCESSING_GAMMA",
    "FG_PROCESSING_INVERT"};
// The mono block has a single FG_LUT_VALUE instead of per-colour values, and the solo mono
// deliverables use it unchanged.
const std::vector<std::string> kSoloMonoBlock = {
    "FG_LUT_TYPE",        "FG_LUT_IMPLEMENTATION_TYPE", "FG_LUT_IN_BITS",      "FG_LUT_OUT_BITS",
    "FG_LUT_VALUE",       "FG_LUT_CUSTOM_FILE",         "FG_LUT_SAVE_FILE",    "FG_PROCESSING_OFFSET",
    "FG_PROCESSING_GAIN", "FG_PROCESSING_GAMMA",        "FG_PROCESSING_INVERT"};
// Twin mono deliverables carry FG_LUT_ENABLE in front of the solo mono block.
std::vector<std::string> twinMonoBlock() {
    std::vector<std::string> block = {"FG_LUT_ENABLE"};
    block.insert(block.end(), kSoloMonoBlock.begin(), kSoloMonoBlock.end());
    return block;
}

// One entry for each of the ten deliverables. Both twin monos use twinMonoBlock, and both solo
// monos use the plain mono block.
const Expected kExpected[] = {
    {twin_frame_mosaic, kMosaicBlock},   {twin_frame_color, kFrameColourBlock}, {twin_frame_mono, twinMonoBlock()},
    {twin_scan_color, kScanColourBlock}, {twin_scan_mono, twinMonoBlock()},     {solo_frame_mosaic, kMosaicBlock},
    {solo_scan_color, kScanColourBlock}, {solo_frame_color, kFrameColourBlock}, {solo_scan_mono, kSoloMonoBlock},
    {solo_frame_mono, kSoloMonoBlock},
};

// Sink that stores each warning text. Built with false, it reports itself disabled.
class RecordingSink : public WarningSink {
public:
    explicit RecordingSink(bool on = true) : on_(on) {}
    bool enabled() const override { return on_; }
    // Appends whether or not the sink is enabled. An empty texts on a disabled sink therefore
    // shows that the caller checked enabled() before warning.
    void warn(std::string_view text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;

private:
    bool on_;
};

// Runs each TEST_P once per kExpected entry.
class PerDeliverable : public testing::TestWithParam<Expected> {};

// Names each instance after its deliverable, so a failure shows which deliverable broke.
INSTANTIATE_TEST_SUITE_P(Catalogue, PerDeliverable, testing::ValuesIn(kExpected),
                         [](const auto& info) { return std::string(nameOf(info.param.d)); });

// ---------------------------------------------------------------- SDK names

TEST_P(PerDeliverable, FixedNamesRunInListOrder) {
    const Expected& e = GetParam();
    const SdkCatalogue& cat = sdkCatalogue(e.d);
    // The ASSERT stops the test before the ordinal checks below can run past a catalogue of the
    // wrong size.
    ASSERT_EQ(cat.count(), e.counts().fixedNames);

    // Ordinals are list positions from 0. Ordinal 75 is FG_IMG_SELECT, and ordinal 76 begins the
    // colour block.
    EXPECT_STREQ(cat.atOrdinal(0)->name(), "FG_TIMEOUT");
    EXPECT_STREQ(cat.atOrdinal(75)->name(), "FG_IMG_SELECT");
    // Both one past the end and -1 give nullptr rather than a row.
    EXPECT_EQ(cat.atOrdinal(cat.count()), nullptr);
    EXPECT_EQ(cat.atOrdinal(-1), nullptr);
    // Returns the names at ordinals [from, to). Every ordinal asked must exist, because
    // atOrdinal's result is dereferenced.
    const auto namesAt = [&](int64_t from, int64_t to) {
        std::vector<std::string> names;
        for (int64_t k = from; k < to; ++k)
            names.emplace_back(cat.atOrdinal(k)->name());
        return names;
    };

    // The listed names end with the trigger block of the deliverable's scan
    // kind; the project's own rows the deliverable has follow them.
    std::vector<std::string> own;
    // The project's own rows for the deliverable are those ownRows picks from kSdkRows whose
    // in-set contains it.
    for (const SdkRow& row : test::ownRows(kSdkRows))
        if (row.in.contains(e.d)) own.emplace_back(row.name());
    // The first own row's ordinal, so the listed names fill ordinals 0 to listed - 1.
    const int64_t listed = cat.count() - int64_t(own.size());
    EXPECT_STREQ(cat.atOrdinal(listed - 1)->name(),
                 isScan(e.d) ? "FG_CUSTOM_SIGNAL_EVENT_1_POLARITY" : "FG_TRIGGER_OUTPUT_EVENT_SELECT");
    EXPECT_TRUE(test::sameList(own, namesAt(listed, cat.count())));

    // The colour block follows FG_IMG_SELECT directly, and the deliverable's trigger-mode name
    // follows the block.
    EXPECT_TRUE(test::sameList(e.colourBlock, namesAt(76, 76 + int64_t(e.colourBlock.size()))));
    EXPECT_STREQ(cat.atOrdinal(76 + int64_t(e.colourBlock.size()))->name(),
                 isScan(e.d) ? "FG_LINETRIGGERMODE" : "FG_AREATRIGGERMODE");

    // Every ordinal's name finds its own row by name and by id.
    int writable = 0;
    // Lookup by name and by id must both lead back to the same row object, so no name or id is
    // shared by two rows of one catalogue.
    for (const SdkRow* row : cat.rows()) {
        EXPECT_EQ(cat.find(row->name()), row) << row->name();
        EXPECT_EQ(cat.findId(row->id()), row) << row->name();
        // A row counts as writable unless its write type is readOnly.
        writable += row->write != WriteType::readOnly;
    }
    EXPECT_EQ(writable, e.counts().writable);

    // The keys of a port section, and those each phase of a load reads.
    int saved = 0, cached = 0, applied = 0;
    // Each row's persistence decides whether it is saved, and whether a load caches it, applies
    // it, or both. The three totals must equal the published counts.
    for (const SdkRow* row : cat.rows()) {
        const Persist persist = persistenceOf(*row);
        saved += persist != Persist::none;
        cached += cachedOnLoad(persist);
        applied += appliedOnLoad(persist);
    }
    EXPECT_EQ(saved, e.counts().savedKeys);
    EXPECT_EQ(cached, e.counts().cachedKeys);
    EXPECT_EQ(applied, e.counts().appliedKeys);

    // Names are matched exactly and case-sensitively. The empty name, uncatalogued names and an id
    // no row has all give nullptr.
    EXPECT_EQ(cat.find("FG_WIDTH")->id(), 100);
    EXPECT_EQ(cat.find("fg_width"), nullptr);
    EXPECT_EQ(cat.find(""), nullptr);
    EXPECT_EQ(cat.find("FG_PARAM_DESCR"), nullptr);
    EXPECT_EQ(cat.findId(24114), nullptr);
}

TEST(SdkCatalogue, NameHasOneIdInEveryDeliverable) {
    // emplace keeps the first id seen for a name. A deliverable that gives the same name a
    // different id fails the check against that first id.
    std::map<std::string, int32_t> idOf;
    for (Deliverable d : kAllDeliverables) {
        for (const SdkRow* row : sdkCatalogue(d).rows()) {
            const auto [it, fresh] = idOf.emplace(row->name(), row->id());
            EXPECT_EQ(it->second, row->id()) << row->name();
        }
    }
    // The distinct names across all deliverables must number exactly kSdkParamCount.
    EXPECT_EQ(idOf.size(), size_t(kSdkParamCount));
}

TEST(SdkCatalogue, DualNameIdsResolvePerFamily) {
    struct Dual {
        int32_t id;
        std::string area, line;
    };
    // Each id has an area name and a line name. An area deliverable must know the id only by its
    // area name, and a scan deliverable only by its line name.
    std::vector<Dual> duals = {{8116, "FG_TRIGGERIN_POLARITY", "FG_IMGTRIGGERINPOLARITY"},
                               {200338, "FG_TRIGGERCAMERA_OUT_SELECT", "FG_TRIGGERCAMERA_SOURCE"},
                               {200392, "FG_TRIGGEROUT_SELECT_FRONT_GPO_0", "FG_TRIGGEROUT_FRONT_GPO_0_SOURCE"},
                               {200393, "FG_TRIGGEROUT_SELECT_FRONT_GPO_1", "FG_TRIGGEROUT_FRONT_GPO_1_SOURCE"}};
    // The eight GPO source ids 200384 to 200391 follow the same pattern, which brings the list to
    // 12.
    for (int n = 0; n < 8; ++n) {
        duals.push_back({200384 + n, "FG_TRIGGEROUT_SELECT_GPO_" + std::to_string(n),
                         "FG_TRIGGEROUT_GPO_" + std::to_string(n) + "_SOURCE"});
    }
    ASSERT_EQ(duals.size(), 12u);
    for (Deliverable d : kAllDeliverables) {
        const SdkCatalogue& cat = sdkCatalogue(d);
        for (const Dual& dual : duals) {
            // isScan selects the name the deliverable must resolve and the name it must not know.
            const std::string& own = isScan(d) ? dual.line : dual.area;
            const std::string& other = isScan(d) ? dual.area : dual.line;
            ASSERT_NE(cat.find(own), nullptr) << nameOf(d) << " " << own;
            EXPECT_EQ(cat.find(own)->id(), dual.id);
            EXPECT_STREQ(cat.findId(dual.id)->name(), own.c_str());
            EXPECT_EQ(cat.find(other), nullptr) << nameOf(d) << " " << other;
        }
    }
}

TEST(SdkCatalogue, NamesOnlySomeDeliverablesHave) {
    // Returns the set of deliverables whose catalogue finds the name.
    const auto having = [](const char* name) {
        std::set<Deliverable> ds;
        for (Deliverable d : kAllDeliverables) {
            if (sdkCatalogue(d).find(name)) ds.insert(d);
        }
        return ds;
    };
    const std::set<Deliverable> lutEnable = {twin_frame_color, twin_frame_mono, twin_scan_color,
                                             twin_scan_mono,   solo_scan_color, solo_frame_color};
    const std::set<Deliverable> mosaicAndColour = {twin_frame_mosaic, twin_frame_color, twin_scan_color,
                                                   solo_frame_mosaic, solo_scan_color,  solo_frame_color};
    const std::set<Deliverable> mono = {twin_frame_mono, twin_scan_mono, solo_scan_mono, solo_frame_mono};
    EXPECT_EQ(having("FG_LUT_ENABLE"), lutEnable);
    EXPECT_EQ(having("FG_SCALINGFACTOR_RED"), mosaicAndColour);
    EXPECT_EQ(having("FG_LUT_VALUE_BLUE"), mosaicAndColour);
    EXPECT_EQ(having("FG_LUT_VALUE"), mono);
    // FG_SENDSOFTWARETRIGGER is in all ten deliverables, FG_LINEPERIODE in the four scan ones and
    // FG_AREATRIGGERMODE in the six frame ones.
    EXPECT_EQ(having("FG_SENDSOFTWARETRIGGER").size(), 10u);
    EXPECT_EQ(having("FG_LINEPERIODE").size(), 4u);
    EXPECT_EQ(having("FG_AREATRIGGERMODE").size(), 6u);
}

TEST(SdkCatalogue, ValueTypesFollowTheFamily) {
    // Dereferences find's result, so each name must exist in the deliverable asked.
    const auto writeOf = [](Deliverable d, const char* name) { return sdkCatalogue(d).find(name)->write; };
    // One name can have a different write type in each family, as FG_SENDSOFTWARETRIGGER does
    // between these two.
    EXPECT_EQ(writeOf(twin_frame_mosaic, "FG_SENDSOFTWARETRIGGER"), WriteType::u32);
    EXPECT_EQ(writeOf(twin_scan_mono, "FG_SENDSOFTWARETRIGGER"), WriteType::i32);
    EXPECT_EQ(writeOf(solo_frame_mono, "FG_DEBUGWRITEPIXEL"), WriteType::u64);
    EXPECT_EQ(writeOf(solo_frame_mono, "FG_LUT_VALUE"), WriteType::lutField);
    EXPECT_EQ(writeOf(solo_scan_color, "FG_LINEPERIODE"), WriteType::f64);
    EXPECT_EQ(writeOf(solo_scan_color, "FG_LUT_CUSTOM_FILE"), WriteType::text);
    EXPECT_EQ(writeOf(solo_scan_color, "FG_IMGTRIGGERGATEDELAY"), WriteType::u32);
    EXPECT_EQ(writeOf(solo_scan_color, "FG_CAMSTATUS"), WriteType::readOnly);
}

TEST(SdkCatalogue, DescriptionsPerPort) {
    // The same name has different texts across deliverables, so descriptions are looked up by
    // deliverable, port and name together.
    const char* kRgbRed = "Red gain of the Rgb white balancing.";
    EXPECT_STREQ(sdkDescription(twin_frame_mosaic, 0, "FG_SCALINGFACTOR_RED"),
                 "Red gain of the Bayer white balancing.");
    EXPECT_STREQ(sdkDescription(twin_frame_color, 1, "FG_SCALINGFACTOR_RED"), kRgbRed);
    EXPECT_STREQ(sdkDescription(solo_scan_color, 0, "FG_SCALINGFACTOR_RED"), kRgbRed);
    EXPECT_STREQ(sdkDescription(solo_frame_mono, 0, "FG_SENDSOFTWARETRIGGER"), "Add pulses to trigger queue.");
    EXPECT_STREQ(sdkDescription(solo_scan_mono, 0, "FG_SENDSOFTWARETRIGGER"),
                 "Generates a software trigger pulse when applied (=1). Setting this parameter to 1 will generate a "
                 "software trigger. This is only relevant if the TriggerMode is set to an external trigger mode and "
                 "Image Trigger Source is set to SoftwareTrigger.");
    EXPECT_STREQ(sdkDescription(twin_frame_mono, 0, "FG_TRIGGERCAMERA_GPO5"), "Select the output source.");
    EXPECT_STREQ(sdkDescription(twin_frame_mono, 0, "FG_TRIGGEROUT_SELECT_GPO_7"),
                 "Select the output source for this GPO.");
    EXPECT_STREQ(sdkDescription(twin_frame_mono, 0, "FG_DEBUGREADY"), "Debug-Interface, Internal Use ONLY.");
    EXPECT_STREQ(sdkDescription(twin_frame_mono, 0, "FG_FILLLEVEL"), "Fill level of the buffers.");
    EXPECT_STREQ(sdkDescription(solo_frame_color, 0, "FG_CAMSTATUS_EXTENDED"),
                 "Returns the extended status of the camera. Bit = meaning: 0 = CameraPixelClk, 1 = CameraLval, "
                 "2 = CameraFval, 3 = Camera CC1 Signal, 4 = ExTrg / external trigger, 5 = BufferOverflow, "
                 "6 = BufferStatus-LSB, 7 = BufferStatus-MSB");

    // The catalogue-only names answer the empty text and have no record.
    for (const char* name : {"FG_TRANSFER_LEN", "FG_NR_OF_PROCESSES", "FG_NR_OF_DMAS", "FG_NR_OF_CAMS", "FG_DMA_PORT",
                             "FG_CAM_PORT", "FG_APC_STOP_TIMEOUT"}) {
        // These names are catalogued but have no description record, so they give the empty text
        // rather than nullptr.
        EXPECT_STREQ(sdkDescription(twin_scan_mono, 1, name), "") << name;
        EXPECT_FALSE(hasDescriptionRecord(sdkCatalogue(twin_scan_mono).find(name)->param)) << name;
    }
    EXPECT_TRUE(hasDescriptionRecord(SdkParam::FG_WIDTH));

    // STREQ compares the text, so port 1 only has to give the same words as port 0.
    EXPECT_STREQ(sdkDescription(twin_scan_color, 1, "FG_WIDTH"), sdkDescription(twin_scan_color, 0, "FG_WIDTH"));
    // Port 1 of a single-port deliverable, ports 2 and -1 of a twin, and an uncatalogued name all
    // give nullptr.
    EXPECT_EQ(sdkDescription(solo_scan_color, 1, "FG_WIDTH"), nullptr);
    EXPECT_EQ(sdkDescription(twin_scan_color, 2, "FG_WIDTH"), nullptr);
    EXPECT_EQ(sdkDescription(twin_scan_color, -1, "FG_WIDTH"), nullptr);
    EXPECT_EQ(sdkDescription(twin_scan_color, 0, "DRA_Something"), nullptr);
}

// ------------------------------------------------------------------ events

// A design listing the design event of every pair of every port once, all of
// a kind other than 1, so only the SDK names are published.
std::vector<std::string> pairedDesignEvents(Deliverable d) {
    // Each distinct design name that any port's pairs use, in order of first use. A name shared by
    // both ports appears once, so each name gets one index.
    std::vector<std::string> names;
    for (int port = 0; port < portCount(d); ++port) {
        for (const EventPair& pair : eventPairs(d, port)) {
            if (std::find(names.begin(), names.end(), pair.design) == names.end()) names.push_back(pair.design);
        }
    }
    return names;
}

DesignEventSource sourceOf(const std::vector<std::string>& names, int32_t kind = 0) {
    // Captures names by reference, so the vector must outlive the source. An index outside it
    // returns nullopt, which ends the list, and every event gets the same kind, 0 by default.
    return [&names, kind](int index) -> std::optional<DesignEvent> {
        if (index < 0 || size_t(index) >= names.size()) return std::nullopt;
        return DesignEvent{names[size_t(index)].c_str(), kind};
    };
}

// Returns one bit at the name's index, so index 3 gives 8. The name must be in the list, at an
// index below 64.
uint64_t maskOf(const std::vector<std::string>& names, const std::string& name) {
    return uint64_t(1) << (std::find(names.begin(), names.end(), name) - names.begin());
}

TEST_P(PerDeliverable, EventPairsPublishTheirSdkNames) {
    const Expected& e = GetParam();
    const std::vector<std::string> design = pairedDesignEvents(e.d);
    RecordingSink sink;
    // With kind 0, no design name is published, so the table holds only the SDK names of the
    // pairs.
    const EventTable table = buildEventTable(e.d, sourceOf(design), sink);

    // Every pair found its design event, so nothing is warned.
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(table.byName().size(), size_t(e.counts().events));
    EXPECT_EQ(table.byMask().size(), size_t(e.counts().events));
    // Every published name maps back to itself through its mask, so no two names share a mask
    // here.
    for (const EventTable::Entry& entry : table.byName())
        EXPECT_STREQ(table.nameOf(entry.mask()), entry.name);

    // The trigger process is 2 on twin deliverables and 1 on solo ones. Scan and frame
    // deliverables name the first input pin differently.
    const std::string trigger = isTwin(e.d) ? "Device1_Process2_Trigger_" : "Device1_Process1_Trigger_";
    const std::string input0 =
        trigger + (isScan(e.d) ? "Inputs_InputEvents_InputEvents_Pin0" : "TriggerInput_InputEvents_InputEvents_Pin0");
    EXPECT_EQ(table.maskOf("FG_TRIGGER_INPUT0_RISING"), maskOf(design, input0));
    // A pair's mask is the bit at its design event's index in the list.
    EXPECT_EQ(table.maskOf("FG_OVERFLOW_CAM0"), maskOf(design, "Device1_Process0_Overflow_Overflow"));
    if (isTwin(e.d)) {
        const uint64_t overflow1 = maskOf(design, "Device1_Process1_Overflow_Overflow");
        EXPECT_STREQ(table.nameOf(overflow1), "FG_OVERFLOW_CAM1");
        EXPECT_EQ(table.maskOf("FG_START_OF_FRAME_CAM_PORT_1"),
                  maskOf(design, isScan(e.d) ? trigger + "Events_Events_LVAL_FVAL_Cam1FrameStart"
                                             : trigger + "Monitoring_FVALEvents_Cam1_FrameStart"));
    } else {
        // Solo deliverables publish nothing for a second camera.
        EXPECT_EQ(table.maskOf("FG_OVERFLOW_CAM1"), std::nullopt);
    }
    if (isScan(e.d)) {
        EXPECT_EQ(table.maskOf("FG_CUSTOM_SIGNAL_EVENT_1"),
                  maskOf(design, trigger + "Events_Events_LVAL_FVAL_CustomSignalEvent1"));
    } else {
        EXPECT_EQ(table.maskOf("FG_TRIGGER_QUEUE_FILLLEVEL_THRESHOLD_CAM0_ON"),
                  maskOf(design, trigger + "Monitoring_MonitoringEvents_Cam0HysteresisOn"));
    }
}

// With no design events, every pair of both ports warns: 64 texts, with port 1's first at index
// 32.
TEST(Events, DesignWithoutEventsLogsEveryPair) {
    const std::vector<std::string> none;
    RecordingSink sink;
    const EventTable table = buildEventTable(twin_frame_mosaic, sourceOf(none), sink);
    EXPECT_TRUE(table.byName().empty());
    EXPECT_TRUE(table.byMask().empty());
    ASSERT_EQ(sink.texts.size(), 64u);
    EXPECT_EQ(sink.texts[0], "cannot retrieve event id for internal event: 'Device1_Process0_Overflow_Overflow'");
    EXPECT_EQ(sink.texts[32], "cannot retrieve event id for internal event: 'Device1_Process1_Overflow_Overflow'");

    // A disabled sink receives none of these warnings.
    RecordingSink quiet(false);
    buildEventTable(twin_frame_mosaic, sourceOf(none), quiet);
    EXPECT_TRUE(quiet.texts.empty());
}

// With kind 1, every design name is published as well and shares its mask with its pair's SDK
// name.
TEST(Events, KindOneNamesAndPairsShareMasks) {
    const std::vector<std::string> design = pairedDesignEvents(twin_frame_color);
    RecordingSink sink;
    const EventTable table = buildEventTable(twin_frame_color, sourceOf(design, 1), sink);
    const uint64_t overflow0 = maskOf(design, "Device1_Process0_Overflow_Overflow");
    const uint64_t overflow1 = maskOf(design, "Device1_Process1_Overflow_Overflow");
    EXPECT_EQ(table.maskOf("Device1_Process0_Overflow_Overflow"), overflow0);
    EXPECT_EQ(table.maskOf("FG_OVERFLOW_CAM0"), overflow0);
    // The second port's scan names port 0's events after its pairs, port 1's
    // pairs then take their masks back.
    EXPECT_STREQ(table.nameOf(overflow0), "Device1_Process0_Overflow_Overflow");
    EXPECT_STREQ(table.nameOf(overflow1), "FG_OVERFLOW_CAM1");
    EXPECT_EQ(table.byName().size(), 40u + design.size());

    // A single port means no second scan, so overflow0 keeps its SDK name. The same sink is reused
    // here.
    const EventTable solo = buildEventTable(solo_frame_color, sourceOf(design, 1), sink);
    EXPECT_STREQ(solo.nameOf(overflow0), "FG_OVERFLOW_CAM0");
}

TEST(Events, IndexRulesOfTheEventList) {
    // 70 events: 0 to 63 have masks, 64 and later are not published.
    std::vector<std::string> design;
    // Seventy events of kind 1. Indices 3 and 64 become the input pins, placing Pin0 inside the 64
    // maskable indices and Pin1 just beyond them.
    for (int i = 0; i < 70; ++i)
        design.push_back("Event" + std::to_string(i));
    design[3] = "Device1_Process1_Trigger_TriggerInput_InputEvents_InputEvents_Pin0";
    design[64] = "Device1_Process1_Trigger_TriggerInput_InputEvents_InputEvents_Pin1";
    int asked = 0;
    // Counts the calls, so the test can show the builder stops asking after index 63.
    const DesignEventSource source = [&](int index) -> std::optional<DesignEvent> {
        ++asked;
        if (size_t(index) >= design.size()) return std::nullopt;
        return DesignEvent{design[size_t(index)].c_str(), 1};
    };
    RecordingSink sink;
    const EventTable table = buildEventTable(solo_frame_mono, source, sink);
    // Only indices 0 to 63 are asked for, although the source has 70 events.
    EXPECT_EQ(asked, 64);
    EXPECT_EQ(table.maskOf("Event63"), uint64_t(1) << 63);
    EXPECT_EQ(table.maskOf("Event64"), std::nullopt);
    // No name has the mask 0.
    EXPECT_EQ(table.nameOf(0), nullptr);
    // Pin0 at index 3 gives mask 8.
    EXPECT_EQ(table.maskOf("FG_TRIGGER_INPUT0_RISING"), 8u);
    EXPECT_EQ(table.maskOf("FG_TRIGGER_INPUT1_RISING"), std::nullopt);
    // Pin1's missing pair is warned exactly once.
    EXPECT_EQ(std::count(sink.texts.begin(), sink.texts.end(),
                         "cannot retrieve event id for internal event: "
                         "'Device1_Process1_Trigger_TriggerInput_InputEvents_InputEvents_Pin1'"),
              1);
}

TEST(Events, NamesCaseAndRepeats) {
    const char* pin0 = "Device1_Process1_Trigger_Inputs_InputEvents_InputEvents_Pin0";
    const char* pin1 = "Device1_Process1_Trigger_Inputs_InputEvents_InputEvents_Pin1";
    const std::string pin1Upper = "DEVICE1_PROCESS1_TRIGGER_INPUTS_INPUTEVENTS_INPUTEVENTS_PIN1";
    // index: 0 unnamed, 1 pin0 kind 0, 2 pin0 kind 1, 3 pin0 kind 1, 4 pin1 in the wrong case, 5 an event of
    // kind 2
    const std::vector<DesignEvent> events = {
        {nullptr, 1}, {pin0, 0}, {pin0, 1}, {pin0, 1}, {pin1Upper.c_str(), 1}, {"Device1_Process0_KindTwo", 2}};
    // Returns the six events in turn and nullopt after index 5, which ends the list.
    const DesignEventSource source = [&](int index) -> std::optional<DesignEvent> {
        if (size_t(index) >= events.size()) return std::nullopt;
        return events[size_t(index)];
    };
    RecordingSink sink;
    // Index 0 has no name, index 1 is Pin0 of kind 0, indices 2 and 3 repeat Pin0 with kind 1,
    // index 4 is Pin1 in upper case, and index 5 is of kind 2.
    const EventTable table = buildEventTable(solo_scan_mono, source, sink);
    EXPECT_EQ(table.maskOf(pin0), 8u);                                  // last kind-1 index
    EXPECT_EQ(table.maskOf("FG_TRIGGER_INPUT0_RISING"), 2u);            // first index of any kind
    EXPECT_EQ(table.nameOf(1), nullptr);                                // the unnamed event
    EXPECT_EQ(table.maskOf("Device1_Process0_KindTwo"), std::nullopt);  // only kind 1 publishes its name
    EXPECT_EQ(table.nameOf(32), nullptr);
    // Design names are matched case-sensitively, so the upper-case Pin1 matches no pair and its
    // pair warns.
    EXPECT_EQ(table.maskOf("FG_TRIGGER_INPUT1_RISING"), std::nullopt);
    EXPECT_NE(std::find(sink.texts.begin(), sink.texts.end(),
                        std::string("cannot retrieve event id for internal event: '") + pin1 + "'"),
              sink.texts.end());
    EXPECT_EQ(sink.texts.size(), 30u);
}

// ------------------------------------------------------ design parameters

TEST_P(PerDeliverable, DesignParameterNames) {
    // Every deliverable's names must number its image count plus its trigger count.
    const Expected& e = GetParam();
    const std::span<const QorName> names = qorNames(e.d);
    ASSERT_EQ(int(names.size()), e.counts().qorImage + e.counts().qorTrigger);

    // Trigger names are those in the process numbered after the ports, Process2 on twins and
    // Process1 on solos, and their count must equal the trigger count.
    const std::string triggerPrefix = "Device1_Process" + std::to_string(portCount(e.d)) + "_";
    int trigger = 0;
    std::set<std::string> seenNames;
    std::set<int> seenSlots;
    for (const QorName& name : names) {
        trigger += name.name.starts_with(triggerPrefix);
        // Names and slots must both be unique, with every slot in [0, kQorSlotCount).
        EXPECT_TRUE(seenNames.insert(name.name).second) << name.name;
        EXPECT_TRUE(seenSlots.insert(name.slot).second) << name.name;
        EXPECT_TRUE(name.slot >= 0 && name.slot < kQorSlotCount);
    }
    EXPECT_EQ(trigger, e.counts().qorTrigger);

    // A name that exists for both ports comes first in its port-0 form.
    const auto position = [&](const std::string& full) {
        // Returns the name's index in the list, or -1 when the name is absent.
        const auto it = std::find_if(names.begin(), names.end(), [&](const QorName& n) { return n.name == full; });
        return it == names.end() ? -1 : int(it - names.begin());
    };
    ASSERT_GE(position("Device1_Process0_Buffer_0_XLength"), 0);
    // No deliverable lists an AppletProperties name under Process1.
    EXPECT_EQ(position("Device1_Process1_AppletProperties_AppletUid"), -1);
    if (isTwin(e.d)) {
        // On twin deliverables, the port-1 form comes after the port-0 form.
        EXPECT_GT(position("Device1_Process1_Buffer_0_XLength"), position("Device1_Process0_Buffer_0_XLength"));
    }
}

TEST(QorParams, NamesOfPortsAndCameras) {
    // Tells whether the deliverable's names include the exact name given.
    const auto has = [](Deliverable d, const std::string& full) {
        const auto names = qorNames(d);
        return std::any_of(names.begin(), names.end(), [&](const QorName& n) { return n.name == full; });
    };
    EXPECT_TRUE(has(twin_frame_mosaic, "Device1_Process1_Bayer_Bayer_BayerInit"));
    // The colour deliverable has no Bayer init name, while the mosaic one has it for port 1.
    EXPECT_FALSE(has(twin_frame_color, "Device1_Process0_Bayer_Bayer_BayerInit"));
    EXPECT_TRUE(has(twin_frame_color, "Device1_Process1_WhiteBalance_White_BlueCoefficient"));
    EXPECT_TRUE(has(twin_frame_mosaic,
                    "Device1_Process2_Trigger_TriggerCam1_PulseFormGenerators_PulseFormGenerator3_Width_Width"));
    EXPECT_TRUE(has(twin_frame_mosaic, "Device1_Process2_Trigger_Monitoring_ClearOverrideCam1_Mode"));
    EXPECT_TRUE(
        has(twin_frame_mosaic, "Device1_Process2_Trigger_Monitoring_CheckForMissingFrame_Cam1_ResetMissing_Mode"));
    EXPECT_TRUE(
        has(twin_frame_mosaic, "Device1_Process2_Trigger_TriggerOutput_CameraControl1_Select7_Polarity_Invert"));
    EXPECT_TRUE(has(twin_frame_mosaic, "Device1_Process2_Trigger_TriggerCam1_Synchronize_SlaveMode_Select"));
    // The slave-mode name exists on the twin deliverable but not on the solo one.
    EXPECT_FALSE(has(solo_frame_mosaic, "Device1_Process1_Trigger_TriggerCam1_Synchronize_SlaveMode_Select"));
    EXPECT_TRUE(
        has(solo_frame_mosaic, "Device1_Process1_Trigger_TriggerCam0_Generators_Generator_MinimumPeriod_Number"));
    // The DRAM fill-level name appears on solo_frame_mosaic but not on twin_frame_mosaic.
    EXPECT_TRUE(has(solo_frame_mosaic, "Device1_Process0_Buffer_0_DRAM_DRAM_A_3_FillLevel"));
    EXPECT_FALSE(has(twin_frame_mosaic, "Device1_Process0_Buffer_0_DRAM_DRAM_A_3_FillLevel"));
    EXPECT_TRUE(
        has(twin_scan_mono, "Device1_Process2_Trigger_OutputMapping_CamTrigger1_SelectTrigger_SelectSignal_Select"));
    EXPECT_TRUE(has(twin_scan_mono, "Device1_Process1_Trigger_Trigger_ImgTrgDelay"));
    EXPECT_TRUE(has(solo_scan_mono, "Device1_Process1_Trigger_Analyzer_Analyzer1_PulseCountSignal_Status"));
    EXPECT_FALSE(has(solo_scan_mono, "Device1_Process0_Buffer_0_YOffset"));
    EXPECT_FALSE(has(solo_scan_mono, "Device1_Process0_LookupTable_EnableLUT_Value"));

    // Both ports' readers of a single name use the same slot.
    EXPECT_EQ(qorSlot(Qor::BoardStatus_FpgaTemperature, 1), qorSlot(Qor::BoardStatus_FpgaTemperature, 0));
    // A name that exists once is read from Process0 for either port and uses one slot. A per-port
    // name gets a slot for each port.
    EXPECT_EQ(qorName(twin_scan_color, Qor::BoardStatus_FpgaTemperature, 1),
              "Device1_Process0_BoardStatus_FpgaTemperature");
    EXPECT_NE(qorSlot(Qor::Buffer_0_XLength, 1), qorSlot(Qor::Buffer_0_XLength, 0));
    EXPECT_EQ(qorName(twin_scan_color, Qor::Buffer_0_XLength, 1), "Device1_Process1_Buffer_0_XLength");
    // An empty name means the deliverable lacks that name: a solo has no port 1, and a colour scan
    // has no Bayer.
    EXPECT_EQ(qorName(solo_scan_color, Qor::Buffer_0_XLength, 1), "");
    EXPECT_EQ(qorName(solo_scan_color, Qor::Bayer_Bayer_BayerInit, 0), "");
    EXPECT_EQ(qorName(solo_frame_color, Qor::Trigger_TriggerCam0_Downscale_Clear_Mode, 0),
              "Device1_Process1_Trigger_TriggerCam0_Downscale_Clear_Mode");
}

TEST(QorParams, RetrieveIdsStoresEveryAnswer) {
    // Returns -1 for one name, 0 for another, and otherwise 1000 plus the 1-based order of asking.
    // Each stored id thus shows when its name was asked.
    const Deliverable d = twin_scan_mono;
    const std::string missing = "Device1_Process1_Trigger_Trigger_ExsyncPeriod";
    const std::string zero = "Device1_Process2_Trigger_Analyzer_Clear_Value";
    std::vector<std::string> asked;
    const QorIdLookup lookup = [&](const char* name) -> int32_t {
        asked.emplace_back(name);
        if (name == missing) return -1;
        if (name == zero) return 0;
        return int32_t(asked.size()) + 1000;
    };
    // Value-initialised, so every slot starts at 0.
    QorIds ids{};
    RecordingSink sink;
    retrieveQorIds(d, lookup, sink, ids);

    // Every start-up name of the deliverable, each once.
    const auto startupNames = [](Deliverable of) {
        const test::PublishedCounts& counts = test::publishedCounts(nameOf(of));
        return size_t(counts.qorImage + counts.qorTrigger);
    };
    // Each start-up name is asked exactly once: both the total and the distinct count equal image
    // plus trigger names.
    ASSERT_EQ(asked.size(), startupNames(d));
    EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()).size(), startupNames(d));
    // Both -1 and 0 count as failures and warn, in the order the names were asked.
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"cannot retrieve QOR id for QOR parameter: '" + missing + "'",
                                                    "cannot retrieve QOR id for QOR parameter: '" + zero + "'"}));
    // Failed answers are still stored as given, -1 and 0.
    EXPECT_EQ(ids[size_t(qorSlot(Qor::Trigger_Trigger_ExsyncPeriod, 1))], -1);
    EXPECT_EQ(ids[size_t(qorSlot(Qor::Trigger_Analyzer_Clear_Value, 0))], 0);
    EXPECT_FALSE(isKnownQorId(0));
    const auto first = std::find(asked.begin(), asked.end(), "Device1_Process0_Buffer_0_SensorWidth");
    // The first name asked gets 1001, so a stored id is the name's index in asked plus 1001.
    EXPECT_EQ(ids[size_t(qorSlot(Qor::Buffer_0_SensorWidth, 0))], int32_t(first - asked.begin()) + 1001);
    // Slots of names the deliverable lacks stay 0.
    EXPECT_EQ(ids[size_t(qorSlot(Qor::Buffer_0_YOffset, 0))], 0);

    // Reuses ids without resetting it. The disabled sink must receive no text whatever the stub
    // returns.
    RecordingSink quiet(false);
    asked.clear();
    retrieveQorIds(solo_scan_mono, lookup, quiet, ids);
    EXPECT_EQ(asked.size(), startupNames(solo_scan_mono));
    EXPECT_TRUE(quiet.texts.empty());
}

// ---------------------------------------------------- enumeration tables

TEST_P(PerDeliverable, EnumerationTablesAndSymbols) {
    const Expected& e = GetParam();
    // A table is carried when its in-set contains the deliverable.
    int carried = 0;
    for (const EnumTableInfo& table : kEnumTables)
        carried += table.in.contains(e.d);
    EXPECT_EQ(carried, e.counts().enumTables);
    EXPECT_EQ(int(enumSymbols(e.d).size()), e.counts().enumSymbols);

    // Symbols are matched exactly and case-sensitively, and unknown or empty names give nullopt.
    EXPECT_EQ(enumSymbolValue(e.d, "FG_VANTAGEPOINT_BOTTOM_RIGHT"), 3);
    EXPECT_EQ(enumSymbolValue(e.d, "fg_vantagepoint_bottom_right"), std::nullopt);
    EXPECT_EQ(enumSymbolValue(e.d, ""), std::nullopt);
    // Some symbols exist only in one family, and the twin-frame ones only there. TRGINSOFTWARE,
    // for one, is -1 on scan deliverables and absent elsewhere.
    EXPECT_EQ(enumSymbolValue(e.d, "TRGINSOFTWARE"), isScan(e.d) ? std::optional(-1) : std::nullopt);
    EXPECT_EQ(enumSymbolValue(e.d, "ATM_GENERATOR"), isScan(e.d) ? std::nullopt : std::optional(1));
    const bool twinFrame = isTwin(e.d) && !isScan(e.d);
    EXPECT_EQ(enumSymbolValue(e.d, "ATM_SYNCHRONIZED"), twinFrame ? std::optional(3) : std::nullopt);
    EXPECT_EQ(enumSymbolValue(e.d, "CAM_B_NOT_PULSEGEN3"), twinFrame ? std::optional(67) : std::nullopt);
    EXPECT_EQ(enumSymbolValue(e.d, "FG_SIGNAL_CAM1_FRAME_END"),
              isTwin(e.d) && isScan(e.d) ? std::optional(2113) : std::nullopt);
}

TEST(EnumTables, RowCountsAndOrder) {
    // Maps each table name to its row count. Comparing whole maps also fails when a table is
    // missing or extra.
    const std::map<std::string, size_t> rowCounts = {{"AcqLutTypes", 2},
                                                     {"AlignmentModesBothWithCustom", 3},
                                                     {"Apply", 1},
                                                     {"BusyFlag", 2},
                                                     {"CXPTriggerPacketMode", 2},
                                                     {"CameraSimulatorMode", 3},
                                                     {"CameraSimulatorPattern", 3},
                                                     {"CameraSimulatorSource", 2},
                                                     {"CameraSimulatorTriggerMode", 3},
                                                     {"EnumWriteFlag", 2},
                                                     {"LookupTableImplementations", 2},
                                                     {"OnOff", 2},
                                                     {"TriggerInSource8Plus4", 12},
                                                     {"VantagPointsAll", 4},
                                                     {"YesNo", 2},
                                                     {"cxp_pixel_format_bayer8_10_12_14", 16},
                                                     {"cxp_pixel_format_rgb8_10_12_14_16", 5},
                                                     {"cxp_pixel_format_mono8_10_12_14_16", 5},
                                                     {"FormatColor24_30_36_42_48", 5},
                                                     {"FormatGray8_10_12_14_16", 5},
                                                     {"AreaTriggerModes", 3},
                                                     {"AreaTriggerModesPlusSync", 4},
                                                     {"TriggerStates", 3},
                                                     {"TriggerPolarity", 2},
                                                     {"TriggerOutStatsSources_Gen4", 4},
                                                     {"SignalMappingEx_2Port_Process0", 50},
                                                     {"SignalMappingEx_2Port_Process1", 50},
                                                     {"SignalMappingEx_1Port_Process0", 42},
                                                     {"LineTriggerModes", 4},
                                                     {"ImageTriggerModesWithMultiBuffer", 5},
                                                     {"HighOnZero", 2},
                                                     {"LowOnZero", 2},
                                                     {"ShaftEncoderMode", 3},
                                                     {"ShaftEncoderLeadSource", 2},
                                                     {"TriggerInSource8Plus4Software", 13},
                                                     {"SignalMappingLine_2Cam", 24},
                                                     {"SignalMappingLine_1Cam", 19},
                                                     {"SignalMappingAnalyzer_2Cam", 32},
                                                     {"SignalMappingAnalyzer_1Cam", 23}};
    std::map<std::string, size_t> actual;
    // A repeated table name would overwrite the earlier count in this map.
    for (const EnumTableInfo& table : kEnumTables)
        actual[table.name] = table.rows.size();
    EXPECT_EQ(actual, rowCounts);

    using namespace enum_tables;
    // Values are not row positions: AcqLutTypes starts at 3 and TriggerPolarity at 1.
    EXPECT_EQ(AcqLutTypes[0].value, 3);
    EXPECT_EQ(TriggerPolarity[0].value, 1);
    EXPECT_STREQ(LowOnZero[0].text, "Low Active");
    EXPECT_EQ(LowOnZero[0].value, 0);
    EXPECT_STREQ(AreaTriggerModesPlusSync.back().text, "Synchronized");
    // The software source is the last row of TriggerInSource8Plus4Software, with value -1.
    EXPECT_STREQ(TriggerInSource8Plus4Software.back().symbol, "TRGINSOFTWARE");
    EXPECT_EQ(TriggerInSource8Plus4Software.back().value, -1);
    EXPECT_STREQ(TriggerInSource8Plus4Software[4].text, "GPI Trigger Source 4 (not available on Glintway)");
    // findEnumValue searches by value and gives nullptr when no row has that value.
    EXPECT_EQ(findEnumValue(cxp_pixel_format_bayer8_10_12_14, 785)->symbol, std::string_view("BayerGR8"));
    EXPECT_EQ(findEnumValue(CameraSimulatorTriggerMode, 7), nullptr);

    // The symbols of the 2-port signal mapping, in row order.
    const std::vector<std::string> exSymbols = {"VCC",
                                                "GND",
                                                "CAM_A_PULSEGEN0",
                                                "CAM_A_PULSEGEN1",
                                                "CAM_A_PULSEGEN2",
                                                "CAM_A_PULSEGEN3",
                                                "CAM_A_NOT_PULSEGEN0",
                                                "CAM_A_NOT_PULSEGEN1",
                                                "CAM_A_NOT_PULSEGEN2",
                                                "CAM_A_NOT_PULSEGEN3",
                                                "CAM_B_PULSEGEN0",
                                                "CAM_B_PULSEGEN1",
                                                "CAM_B_PULSEGEN2",
                                                "CAM_B_PULSEGEN3",
                                                "CAM_B_NOT_PULSEGEN0",
                                                "CAM_B_NOT_PULSEGEN1",
                                                "CAM_B_NOT_PULSEGEN2",
                                                "CAM_B_NOT_PULSEGEN3",
                                                "BYPASS_GPI_0",
                                                "NOT_BYPASS_GPI_0",
                                                "BYPASS_GPI_1",
                                                "NOT_BYPASS_GPI_1",
                                                "BYPASS_GPI_2",
                                                "NOT_BYPASS_GPI_2",
                                                "BYPASS_GPI_3",
                                                "NOT_BYPASS_GPI_3",
                                                "BYPASS_GPI_4",
                                                "NOT_BYPASS_GPI_4",
                                                "BYPASS_GPI_5",
                                                "NOT_BYPASS_GPI_5",
                                                "BYPASS_GPI_6",
                                                "NOT_BYPASS_GPI_6",
                                                "BYPASS_GPI_7",
                                                "NOT_BYPASS_GPI_7",
                                                "BYPASS_FRONT_GPI_0",
                                                "NOT_BYPASS_FRONT_GPI_0",
                                                "BYPASS_FRONT_GPI_1",
                                                "NOT_BYPASS_FRONT_GPI_1",
                                                "BYPASS_FRONT_GPI_2",
                                                "NOT_BYPASS_FRONT_GPI_2",
                                                "BYPASS_FRONT_GPI_3",
                                                "NOT_BYPASS_FRONT_GPI_3",
                                                "PULSEGEN0",
                                                "PULSEGEN1",
                                                "PULSEGEN2",
                                                "PULSEGEN3",
                                                "NOT_PULSEGEN0",
                                                "NOT_PULSEGEN1",
                                                "NOT_PULSEGEN2",
                                                "NOT_PULSEGEN3"};
    // Collects a table's symbols in row order.
    const auto symbolsOf = [](std::span<const EnumTableEntry> table) {
        std::vector<std::string> symbols;
        for (const EnumTableEntry& row : table)
            symbols.emplace_back(row.symbol);
        return symbols;
    };
    EXPECT_EQ(symbolsOf(SignalMappingEx_2Port_Process0), exSymbols);
    // The 1-port mapping is the 2-port one with its eight CAM_B_ rows removed and the order kept,
    // so 50 rows become 42.
    std::vector<std::string> onePort = exSymbols;
    std::erase_if(onePort, [](const std::string& s) { return s.starts_with("CAM_B_"); });
    EXPECT_EQ(symbolsOf(SignalMappingEx_1Port_Process0), onePort);
    EXPECT_STREQ(SignalMappingEx_2Port_Process0[33].text, "Not Bypass GPI 7 (not available on Glintway)");
    // Row 33 holds value 27, so row position and value differ in this table.
    EXPECT_EQ(SignalMappingEx_2Port_Process0[33].value, 27);

    // The 1-camera line mapping in order, with GND ahead of VCC, the reverse of the Ex mapping.
    const std::vector<std::string> line1Cam = {"GND",
                                               "VCC",
                                               "FG_SIGNAL_CAM0_EXSYNC",
                                               "FG_SIGNAL_CAM0_EXSYNC2",
                                               "FG_SIGNAL_CAM0_FLASH",
                                               "FG_SIGNAL_CAM0_LVAL",
                                               "FG_SIGNAL_CAM0_FVAL",
                                               "FG_SIGNAL_GPI_0",
                                               "FG_SIGNAL_GPI_1",
                                               "FG_SIGNAL_GPI_2",
                                               "FG_SIGNAL_GPI_3",
                                               "FG_SIGNAL_GPI_4",
                                               "FG_SIGNAL_GPI_5",
                                               "FG_SIGNAL_GPI_6",
                                               "FG_SIGNAL_GPI_7",
                                               "FG_SIGNAL_FRONT_GPI_0",
                                               "FG_SIGNAL_FRONT_GPI_1",
                                               "FG_SIGNAL_FRONT_GPI_2",
                                               "FG_SIGNAL_FRONT_GPI_3"};
    EXPECT_EQ(symbolsOf(SignalMappingLine_1Cam), line1Cam);
    // In the 2-camera line mapping, row 11 is camera 1's FVAL.
    EXPECT_STREQ(SignalMappingLine_2Cam[11].symbol, "FG_SIGNAL_CAM1_FVAL");
    EXPECT_STREQ(SignalMappingAnalyzer_1Cam[10].symbol, "FG_SIGNAL_CAM0_FRAME_END");
}

}  // namespace
}  // namespace kelo::applet::catalogue
