// The parameter description trees of the ten plug-ins, read through the
// exports as the host reads them.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "DescriptionTrees.h"
#include "PublishedCounts.h"
#include "catalogue/EnumTables.h"
#include "catalogue/SdkCatalogue.h"
#include "profile/DeliverableProfile.h"

using namespace kelo::test;
namespace tables = kelo::applet::catalogue::enum_tables;
using kelo::applet::kProfiles;
using Table = std::span<const kelo::applet::catalogue::EnumTableEntry>;

namespace {

constexpr int kCatalogueOnlyNames = 7;  // described by the host, not in the tree

// ------------------------------------------------------------ shape per deliverable

struct Shape {
    const char* deliverable;
    int groups;
};

// Every mono deliverable expects one group fewer than the others, which matches TreeOrder
// expecting White Balance only for mosaic and colour profiles.
const Shape kShapes[] = {
    {"twin_frame_mosaic", 30}, {"twin_frame_color", 30},  {"twin_frame_mono", 29}, {"twin_scan_color", 30},
    {"twin_scan_mono", 29},    {"solo_frame_mosaic", 30}, {"solo_scan_color", 30}, {"solo_frame_color", 30},
    {"solo_scan_mono", 29},    {"solo_frame_mono", 29},
};

// Parameterised over kShapes; each case uses the cached host started with default flags.
class TreeShape : public ::testing::TestWithParam<Shape> {};

// Groups and parameters per port; every parameter of the catalogue but the
// host's own is described once per port, under its port; a port the
// deliverable lacks has no tree.
TEST_P(TreeShape, GroupsAndParametersOfEveryPort) {
    // The profile supplies the port count; the shape row supplies only the expected group count.
    const Shape& shape = GetParam();
    TestHost& applet = startedApplet(shape.deliverable);
    const auto* profile = kelo::applet::findProfile(shape.deliverable);
    ASSERT_NE(profile, nullptr);
    // The parameter count export takes no port, so it is read once. It must equal the published
    // fixed-name count and must exceed each port's tree parameters by kCatalogueOnlyNames.
    const int fixedNames = applet.x().Fg_getNrOfParameter(applet.fg());
    for (int port = 0; port < profile->portCount; ++port) {
        SCOPED_TRACE(port);
        int groups = 0;
        int parameters = 0;
        std::set<int> ids;
        // walk visits groups and parameters alike. Groups are only counted, so the checks below
        // apply to parameters alone.
        walk(treeOf(applet, port), [&](const RegisterInfo* r, const RegisterInfo*) {
            EXPECT_EQ(r->port, port);
            if (r->type == RI_GROUP) {
                ++groups;
                return;
            }
            ++parameters;
            // insert reports false for a repeated id, which would mean one parameter is described
            // twice in the port.
            EXPECT_TRUE(ids.insert(r->id).second) << r->name;
            // The record's name must resolve through the host's lookup export to the record's own
            // id.
            EXPECT_EQ(applet.x().Fg_getParameterIdByName(applet.fg(), r->name), r->id) << r->name;
            EXPECT_EQ(r->published, 1);
            // A fatal assertion inside the lambda returns from this visit only; walk goes on with
            // the next record.
            ASSERT_NE(r->unit, nullptr) << r->name;
        });
        EXPECT_EQ(groups, shape.groups);
        EXPECT_EQ(fixedNames, kelo::test::publishedCounts(shape.deliverable).fixedNames);
        // Worked example: if the export reports N names, each port's tree must hold N - 7
        // parameter records.
        EXPECT_EQ(parameters, fixedNames - kCatalogueOnlyNames);
    }
    // Asking for the port at portCount, one past the last, must give no tree.
    EXPECT_EQ(treeOf(applet, profile->portCount), nullptr);
}

// Each instance is named after its deliverable, which is unique within kShapes.
INSTANTIATE_TEST_SUITE_P(Deliverables, TreeShape, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.deliverable); });

// ------------------------------------------------------------ order of groups

class TreeOrder : public ::testing::TestWithParam<kelo::applet::DeliverableProfile> {};

// The host sees the top-level groups newest first; White Balance only with
// colour, the trigger groups by scan kind.
TEST_P(TreeOrder, TopLevelGroupsWhiteBalanceAndLookupTable) {
    using kelo::applet::ColourKind;
    // Parameterised over every profile; the expected group order is built from the profile's scan
    // and colour kinds.
    const auto& profile = GetParam();
    TestHost& applet = startedApplet(profile.name);
    const bool area = profile.scan == kelo::applet::ScanKind::area;
    // created lists the top-level groups in creation order. Example: an area-scan mono profile has
    // eleven groups: CoaXPress, Sensor Geometry, ROI, Trigger, Overflow, Image Selector, Lookup
    // Table, Processing, Output Format, Camera Simulator, Miscellaneous.
    std::vector<std::string> created{"CoaXPress", "Sensor Geometry", "ROI"};
    if (area)
        created.insert(created.end(), {"Trigger"});
    else
        created.insert(created.end(),
                       {"Digital I/O", "Line Trigger / ExSync", "Image Trigger / Flash", "Signal Analyzer"});
    created.insert(created.end(), {"Overflow", "Image Selector"});
    if (profile.colour != ColourKind::mono) created.push_back("White Balance");
    created.insert(created.end(), {"Lookup Table", "Processing", "Output Format", "Camera Simulator", "Miscellaneous"});
    // The tree's head is the newest group, so the host's order is created reversed; for the
    // example above the head is Miscellaneous, then Camera Simulator.
    const std::vector<std::string> seen(created.rbegin(), created.rend());

    for (int port = 0; port < profile.portCount; ++port) {
        SCOPED_TRACE(port);
        const RegisterInfo* head = treeOf(applet, port);
        EXPECT_EQ(labelsOf(topLevel(head)), seen);
        // The first entry of CoaXPress's children array must be Pixel Format.
        EXPECT_EQ(std::string(childrenOf(findGroup(head, "CoaXPress"))[0]->label), "Pixel Format");

        // Mono profiles have no White Balance group, so findGroup gives null and neither branch
        // below runs. Mosaic and colour differ only in the order of their three gains.
        const RegisterInfo* balance = findGroup(head, "White Balance");
        if (profile.colour == ColourKind::mosaic) {
            EXPECT_EQ(labelsOf(childrenOf(balance)), (std::vector<std::string>{"Green Gain", "Red Gain", "Blue Gain"}));
        } else if (profile.colour == ColourKind::color) {
            EXPECT_EQ(labelsOf(childrenOf(balance)), (std::vector<std::string>{"Red Gain", "Blue Gain", "Green Gain"}));
        }

        // FG_LUT_ENABLE, where present, follows the Applet Properties group.
        const auto lut = labelsOf(childrenOf(findGroup(head, "Lookup Table")));
        // FG_LUT_ENABLE is expected exactly for colour profiles and two-port mono profiles. Mosaic
        // and single-port mono profiles lack it, and their second Lookup Table child is Type
        // instead of Enabled.
        const bool enable = findParameter(head, "FG_LUT_ENABLE") != nullptr;
        EXPECT_EQ(enable, profile.colour == ColourKind::color ||
                              (profile.portCount == 2 && profile.colour == ColourKind::mono));
        // In every profile the Applet Properties group comes first inside Lookup Table.
        EXPECT_EQ(lut[0], "Applet Properties");
        EXPECT_EQ(lut[1], enable ? "Enabled" : "Type");
    }
}

// These instances are named after profile.name, where TreeShape uses the deliverable string.
INSTANTIATE_TEST_SUITE_P(Deliverables, TreeOrder, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ records field by field

struct RecordCase {
    const char* deliverable;
    int port;
    const char* name;
    int32_t type;
    long double min, max, inc;  // arrays: inc is the element count
    int32_t access, level;
    const char* unit;
    int32_t id;
};

// Every limit literal is converted to long double, the same conversion the readers below apply to
// the stored field, so exact equality holds. The same name can appear with different limits per
// deliverable or port, as FG_YOFFSET and FG_PROCESSING_GAIN show.
const RecordCase kRecords[] = {
    {"twin_frame_mosaic", 0, "FG_XOFFSET", RI_UINT, 0, 16368, 8, 3, 2, "pixel", 300},
    {"twin_frame_mosaic", 1, "FG_YOFFSET", RI_UINT, 0, 65534, 1, 3, 2, "pixel", 400},
    {"twin_scan_color", 1, "FG_YOFFSET", RI_UINT, 0, 8388606, 1, 3, 2, "pixel", 400},
    {"solo_frame_mono", 0, "FG_WIDTH", RI_UINT, 16, 65536, 16, 3, 2, "pixel", 100},
    {"solo_frame_mosaic", 0, "FG_WIDTH", RI_UINT, 16, 49152, 8, 3, 2, "pixel", 100},
    {"twin_frame_color", 0, "FG_SENSORWIDTH", RI_UINT, 12, 65536, 1, 3, 2, "pixel", 200220},
    {"solo_frame_mosaic", 0, "FG_SENSORHEIGHT", RI_UINT, 4, 65535, 1, 3, 2, "pixel", 200221},
    {"twin_scan_mono", 0, "FG_DEBUGOUTXPOS", RI_UINT, 8, 65536, 1, 1, 1, "pixel", 900007},
    {"solo_scan_mono", 0, "FG_PROCESSING_GAIN", RI_DOUBLE, 0, 65536, DBL_EPSILON, 7, 1, "", 300002},
    {"twin_scan_mono", 1, "FG_PROCESSING_GAIN", RI_DOUBLE, 0, 16384, DBL_EPSILON, 7, 1, "", 300002},
    {"solo_frame_mono", 0, "FG_LUT_VALUE", RI_UINT_FIELD, 0, 65535, 65536, 7, 1, "", 300001},
    {"twin_frame_mosaic", 1, "FG_LUT_VALUE_RED", RI_UINT_FIELD, 0, 16383, 16384, 7, 1, "", 300009},
    {"solo_scan_color", 0, "FG_LUT_VALUE_BLUE", RI_UINT_FIELD, 0, 65535, 16384, 7, 1, "", 300011},
    {"twin_frame_color", 0, "FG_CAMERASIMULATOR_WIDTH", RI_UINT, 1, 393264, 1, 7, 2, "pixel", 30102},
    {"solo_frame_mosaic", 0, "FG_CAMERASIMULATOR_LINE_GAP", RI_UINT, 0, 131088, 1, 7, 2, "pixel", 30105},
    {"solo_frame_mosaic", 0, "FG_CAMERASIMULATOR_ACTIVE", RI_UINT, 4, 2000, 1, 1, 1, "pixel", 30101},
    {"twin_frame_mono", 1, "FG_CAMERASIMULATOR_PASSIVE", RI_UINT, 1, 2000, 1, 1, 1, "pixel", 30100},
    {"twin_frame_mono", 0, "FG_TRIGGERIN_DEBOUNCE", RI_DOUBLE, 0.048, 1.512, 0.024, 7, 1, "\xB5s", 300204},
    {"solo_frame_color", 0, "FG_TRIGGER_FRAMESPERSECOND", RI_DOUBLE, 0.0291038304567337, 12500000, DBL_EPSILON, 7, 2,
     "Hz", 90},
    {"solo_frame_mosaic", 0, "FG_TRIGGERIN_DOWNSCALE_PHASE", RI_UINT, 0, 4294967294, 1, 7, 2, "", 300206},
    {"twin_frame_mosaic", 1, "FG_SENDSOFTWARETRIGGER", RI_UINT, 1, 1, 1, 7, 2, "pulses", 8800},
    {"twin_frame_color", 0, "FG_TRIGGERIN_STATS_FREQUENCY", RI_DOUBLE, 0, 125000000, DBL_EPSILON, 1, 1, "Hz", 300209},
    {"solo_scan_color", 0, "FG_DIGIO_OUTPUT", RI_INT, -1, 3, 1, 7, 1, "", 14020},
    {"twin_scan_color", 1, "FG_SIGNAL_ANALYZER_PULSE_COUNT_DIFFERENCE", RI_INT64, -4294967296, 4294967295, 1, 1, 1,
     "pulses", 200439},
    {"solo_scan_mono", 0, "FG_SIGNAL_ANALYZER_0_PERIOD_MAX", RI_DOUBLE, 0.008, 34359738.36, 0.008, 1, 1, "\xB5s",
     200423},
    {"twin_scan_mono", 0, "FG_LINEPERIODE", RI_DOUBLE, 0.512, 2097.144, 0.008, 7, 1, "\xB5s", 96},
    {"solo_scan_mono", 0, "FG_IMGTRIGGER_ASYNC_HEIGHT", RI_UINT, 1, 16777216, 1, 3, 1, "lines", 110067},
    {"solo_scan_mono", 0, "FG_DEBUGWRITEPIXEL", RI_UINT64, 0, 144115188075855871, 1, 7, 2, "", 900010},
    {"twin_frame_mosaic", 0, "FG_SYSTEMMONITOR_CHANNEL_CURRENT", RI_DOUBLE_FIELD, -100000, 100000, 2, 1, 1, "A",
     200350},
    {"twin_frame_mosaic", 0, "FG_SYSTEMMONITOR_FPGA_TEMPERATURE", RI_DOUBLE, 0, 1000, 0, 1, 1, "Celsius", 200341},
    {"solo_frame_color", 0, "FG_APPLET_VERSION", RI_UINT, 0, 0, 0, 1, 1, "", 24020},
    {"solo_frame_mono", 0, "FG_TIMEOUT", RI_UINT, 2, 2147483646, 1, 7, 1, "seconds", 600},
};

// Reads the value-union member that matches the record's type, widened to long double so that one
// RecordCase column serves every numeric type. Any other type gives -1.
long double minimumOf(const RegisterInfo& r) {
    switch (r.type) {
    case RI_UINT: return r.value.u32.min;
    case RI_INT: return r.value.i32.min;
    case RI_UINT64: return r.value.u64.min;
    case RI_INT64: return r.value.i64.min;
    case RI_DOUBLE: return r.value.dbl.min;
    case RI_UINT_FIELD: return r.value.u32Field.min;
    case RI_DOUBLE_FIELD: return r.value.dblField.min;
    default: return -1;
    }
}
// Same dispatch as minimumOf, reading max.
long double maximumOf(const RegisterInfo& r) {
    switch (r.type) {
    case RI_UINT: return r.value.u32.max;
    case RI_INT: return r.value.i32.max;
    case RI_UINT64: return r.value.u64.max;
    case RI_INT64: return r.value.i64.max;
    case RI_DOUBLE: return r.value.dbl.max;
    case RI_UINT_FIELD: return r.value.u32Field.max;
    case RI_DOUBLE_FIELD: return r.value.dblField.max;
    default: return -1;
    }
}
// For the two field types the third column holds elementCount. For example, FG_LUT_VALUE_RED's
// 16384 is the length of its array, not a step.
long double incrementOf(const RegisterInfo& r) {
    switch (r.type) {
    case RI_UINT: return r.value.u32.inc;
    case RI_INT: return r.value.i32.inc;
    case RI_UINT64: return r.value.u64.inc;
    case RI_INT64: return r.value.i64.inc;
    case RI_DOUBLE: return r.value.dbl.inc;
    case RI_UINT_FIELD: return r.value.u32Field.elementCount;
    case RI_DOUBLE_FIELD: return r.value.dblField.elementCount;
    default: return -1;
    }
}

// Parameterised over kRecords.
class Record : public ::testing::TestWithParam<RecordCase> {};

// The records as the description creates them: the start-up defaults would
// refresh some maxima (the geometry's among them).
TEST_P(Record, FieldByField) {
    const RecordCase& c = GetParam();
    // Flags 1 selects a cached host separate from the flags-0 host other tests use, so limits
    // republished by those tests never reach these records.
    const RegisterInfo* r = findParameter(treeOf(startedApplet(c.deliverable, 1), c.port), c.name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, c.type);
    EXPECT_EQ(minimumOf(*r), c.min);
    EXPECT_EQ(maximumOf(*r), c.max);
    EXPECT_EQ(incrementOf(*r), c.inc);
    EXPECT_EQ(r->access, c.access);
    EXPECT_EQ(r->level, c.level);
    EXPECT_STREQ(r->unit, c.unit);
    EXPECT_EQ(r->id, c.id);
    // The port is checked because two-port deliverables hold the same name in both ports.
    EXPECT_EQ(r->port, c.port);
}

// Names join deliverable, port and parameter because no one of them alone is unique across
// kRecords.
INSTANTIATE_TEST_SUITE_P(Records, Record, ::testing::ValuesIn(kRecords), [](const auto& info) {
    return std::string(info.param.deliverable) + "_P" + std::to_string(info.param.port) + "_" + info.param.name;
});

// Strings: type, default text and words.
TEST(Records, Strings) {
    const struct {
        const char* name;
        const char* defaultText;
        int32_t access;
    } strings[] = {{"FG_LUT_CUSTOM_FILE", "*.lut", 7}, {"FG_LUT_SAVE_FILE", "*.lut", 7}, {"FG_DEBUGFILE", "", 7},
                   {"FG_DEBUGSAVECONFIG", "*.mcf", 7}, {"FG_HAP_FILE", "*.hap", 1},      {"FG_APPLET_ID", "", 1}};
    // Port 1 of twin_scan_mono as created, with flags 1 skipping the start-up defaults.
    const RegisterInfo* head = treeOf(startedApplet("twin_scan_mono", 1), 1);
    for (const auto& s : strings) {
        const RegisterInfo* r = findParameter(head, s.name);
        ASSERT_NE(r, nullptr) << s.name;
        EXPECT_EQ(r->type, RI_STRING);
        // EXPECT_STREQ treats null and empty text as different, so an empty expectation needs an
        // empty, non-null default text.
        EXPECT_STREQ(r->value.string.defaultText, s.defaultText);
        EXPECT_EQ(r->access, s.access);
    }
}

// ------------------------------------------------------------ enumerations

void expectEntries(const RegisterInfo* r, Table table) {
    // A failed ASSERT ends only this helper, so a missing or non-enum record skips the entry loop.
    // The count is asserted first so that indexing up to the table size stays inside the record's
    // arrays.
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->type, RI_ENUM);
    const auto& e = r->value.enumeration;
    ASSERT_EQ(size_t(e.entryCount), table.size()) << r->name;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(e.entryLabels[i], table[i].text) << r->name << " " << i;
        EXPECT_EQ(e.entryValues[i], table[i].value) << r->name << " " << i;
        EXPECT_STREQ(e.entryNames[i], table[i].symbol) << r->name << " " << i;
    }
}

// A parameter of one port of one deliverable, with the table its entries must equal in order.
struct EnumCase {
    const char* deliverable;
    int port;
    const char* name;
    Table table;
};

// Twin deliverables pair port-specific tables, such as the Process0 and Process1 signal mappings,
// and an area trigger mode that has the Synchronized entry only on port 1.
const EnumCase kEnums[] = {
    {"twin_frame_mosaic", 0, "FG_AREATRIGGERMODE", tables::AreaTriggerModes},
    {"twin_frame_mosaic", 1, "FG_AREATRIGGERMODE", tables::AreaTriggerModesPlusSync},
    {"solo_frame_color", 0, "FG_AREATRIGGERMODE", tables::AreaTriggerModes},
    {"twin_frame_color", 1, "FG_TRIGGEROUT_SELECT_GPO_4", tables::SignalMappingEx_2Port_Process1},
    {"twin_frame_mono", 0, "FG_TRIGGERCAMERA_OUT_SELECT", tables::SignalMappingEx_2Port_Process0},
    {"solo_frame_mono", 0, "FG_TRIGGERCAMERA_GPO3", tables::SignalMappingEx_1Port_Process0},
    {"twin_frame_mosaic", 0, "FG_PIXELFORMAT", tables::cxp_pixel_format_bayer8_10_12_14},
    {"solo_scan_color", 0, "FG_PIXELFORMAT", tables::cxp_pixel_format_rgb8_10_12_14_16},
    {"twin_scan_mono", 1, "FG_PIXELFORMAT", tables::cxp_pixel_format_mono8_10_12_14_16},
    {"solo_frame_mono", 0, "FG_FORMAT", tables::FormatGray8_10_12_14_16},
    {"twin_frame_color", 1, "FG_FORMAT", tables::FormatColor24_30_36_42_48},
    {"twin_scan_color", 1, "FG_TRIGGERCAMERA_SOURCE", tables::SignalMappingLine_2Cam},
    {"solo_scan_mono", 0, "FG_TRIGGEROUT_FRONT_GPO_1_SOURCE", tables::SignalMappingLine_1Cam},
    {"twin_scan_mono", 0, "FG_CUSTOM_SIGNAL_EVENT_1_SOURCE", tables::SignalMappingAnalyzer_2Cam},
    {"solo_scan_mono", 0, "FG_SIGNAL_ANALYZER_1_SOURCE", tables::SignalMappingAnalyzer_1Cam},
    {"solo_scan_color", 0, "FG_IMGTRIGGERINSRC", tables::TriggerInSource8Plus4Software},
    {"twin_scan_color", 0, "FG_SENDSOFTWARETRIGGER", tables::Apply},
    {"twin_frame_mosaic", 1, "FG_VANTAGEPOINT", tables::VantagPointsAll},
};

// Each entry is compared by label, value and symbol at the same index, so a reordered table fails.
TEST(Enumerations, EntriesFollowTheirTableInOrder) {
    for (const EnumCase& c : kEnums) {
        SCOPED_TRACE(std::string(c.deliverable) + " port " + std::to_string(c.port) + " " + c.name);
        expectEntries(findParameter(treeOf(startedApplet(c.deliverable), c.port), c.name), c.table);
    }
}

// Every enumeration of every port offers exactly one of the tables that the
// catalogue gives the deliverable, all of its rows in order.
TEST(Enumerations, EveryEnumerationIsATableOfItsDeliverable) {
    // Compares every enumeration of every port against the enum tables.
    for (const auto& profile : kProfiles) {
        TestHost& applet = startedApplet(profile.name);
        for (int port = 0; port < profile.portCount; ++port) {
            // Only enumeration records are examined; every other record returns at once.
            walk(treeOf(applet, port), [&](const RegisterInfo* r, const RegisterInfo*) {
                if (r->type != RI_ENUM) return;
                const auto& e = r->value.enumeration;
                bool matched = false;
                for (const auto& table : kelo::applet::catalogue::kEnumTables) {
                    // A table is tried only if it lists this deliverable and has exactly
                    // entryCount rows. Its rows are then compared by value, text and symbol,
                    // stopping at the first difference.
                    if (!table.in.contains(profile.deliverable) || size_t(e.entryCount) != table.rows.size()) continue;
                    bool same = true;
                    for (size_t i = 0; same && i < table.rows.size(); ++i)
                        same = e.entryValues[i] == table.rows[i].value &&
                               std::strcmp(e.entryLabels[i], table.rows[i].text) == 0 &&
                               std::strcmp(e.entryNames[i], table.rows[i].symbol) == 0;
                    // matched stays true once any table agrees, so the remaining tables are still
                    // checked but cannot undo it.
                    matched = matched || same;
                }
                EXPECT_TRUE(matched) << profile.name << " port " << port << " " << r->name;
            });
        }
    }
}

// ------------------------------------------------------------ the two ports

// Port 1 repeats port 0 in records of its own; only the area trigger mode
// table differs (the Synchronized mode).
TEST(Ports, PortOneRepeatsPortZero) {
    // Single-port profiles are skipped.
    for (const auto& profile : kProfiles) {
        if (profile.portCount != 2) continue;
        SCOPED_TRACE(profile.name);
        TestHost& applet = startedApplet(profile.name);
        // Both trees are flattened depth first and paired by position, so the two ports must have
        // the same shape.
        const std::vector<const RegisterInfo*> records[2] = {recordsOf(treeOf(applet, 0)),
                                                             recordsOf(treeOf(applet, 1))};
        ASSERT_EQ(records[0].size(), records[1].size());
        for (size_t i = 0; i < records[0].size(); ++i) {
            const RegisterInfo& a = *records[0][i];
            const RegisterInfo& b = *records[1][i];
            // Distinct addresses show that port 1 holds records of its own rather than pointers to
            // port 0's.
            ASSERT_NE(&a, &b);
            ASSERT_STREQ(a.label, b.label);
            // Groups are compared by label only.
            if (a.type == RI_GROUP) continue;
            EXPECT_STREQ(a.name, b.name);
            EXPECT_EQ(a.id, b.id);
            EXPECT_EQ(a.access, b.access);
            EXPECT_EQ(a.level, b.level);
            EXPECT_STREQ(a.unit, b.unit);
            // Enumeration arrays are not compared here, only their counts; FG_AREATRIGGERMODE on
            // port 1 has exactly one entry more.
            if (a.type == RI_ENUM) {
                const bool synchronised = std::string(a.name) == "FG_AREATRIGGERMODE";
                EXPECT_EQ(a.value.enumeration.entryCount + (synchronised ? 1 : 0), b.value.enumeration.entryCount)
                    << a.name;
            } else if (a.type != RI_STRING) {
                // Strings are left out. Every other parameter type must have a byte-identical
                // value union in both ports.
                EXPECT_EQ(std::memcmp(&a.value, &b.value, sizeof a.value), 0) << a.name;
            }
        }
    }
}

// ------------------------------------------------------------ objects of one deliverable

// The records of two objects of one deliverable point at the same constant
// texts and enumeration arrays, yet each object's records are its own: a
// limit one object republishes leaves the other's record as it was.
TEST(Objects, ShareTextsAndTablesButNotRecords) {
    // Two hosts are built here instead of being taken from the cache, so both are fresh objects of
    // one deliverable that live only for this test.
    const char* const deliverable = "twin_frame_mosaic";
    TestHost first(deliverable);
    TestHost second(deliverable);
    ASSERT_EQ(0, first.start());
    ASSERT_EQ(0, second.start());
    for (int port = 0; port < 2; ++port) {
        const std::vector<const RegisterInfo*> records[2] = {recordsOf(treeOf(first, port)),
                                                             recordsOf(treeOf(second, port))};
        ASSERT_EQ(records[0].size(), records[1].size());
        for (size_t i = 0; i < records[0].size(); ++i) {
            const RegisterInfo& a = *records[0][i];
            const RegisterInfo& b = *records[1][i];
            ASSERT_NE(&a, &b);
            // EXPECT_EQ on char pointers compares addresses. This checks that the labels point at
            // the same constant text, not at equal copies; names and the three enumeration arrays
            // are checked the same way.
            EXPECT_EQ(a.label, b.label);
            if (a.type != RI_ENUM) continue;
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.value.enumeration.entryLabels, b.value.enumeration.entryLabels) << a.name;
            EXPECT_EQ(a.value.enumeration.entryValues, b.value.enumeration.entryValues) << a.name;
            EXPECT_EQ(a.value.enumeration.entryNames, b.value.enumeration.entryNames) << a.name;
        }
    }

    using kelo::applet::catalogue::SdkParam;
    // The id comes from the catalogue enum and is passed straight to the export.
    const int downscale = kelo::applet::catalogue::sdkId(SdkParam::FG_TRIGGERIN_DOWNSCALE);
    // Indexed as phase[object][port]: the FG_TRIGGERIN_DOWNSCALE_PHASE record of each object and
    // port.
    const RegisterInfo* phase[2][2] = {};
    for (int port = 0; port < 2; ++port) {
        phase[0][port] = findParameter(treeOf(first, port), "FG_TRIGGERIN_DOWNSCALE_PHASE");
        phase[1][port] = findParameter(treeOf(second, port), "FG_TRIGGERIN_DOWNSCALE_PHASE");
        ASSERT_NE(nullptr, phase[0][port]);
        ASSERT_NE(nullptr, phase[1][port]);
    }
    // The baseline is taken from the second object's port 1. The assertion ensures the expected
    // new maximum differs from it, so an unchanged record cannot pass by accident.
    const uint32_t before = phase[1][1]->value.u32.max;
    ASSERT_NE(3u, before);
    const uint32_t four = 4;
    // Sets FG_TRIGGERIN_DOWNSCALE to 4 on port 1 of the first object only. That object's port 1
    // phase maximum is then expected to be 3, while its port 0 record and both of the second
    // object's records keep the baseline.
    ASSERT_EQ(0, first.x().Fg_setParameterWithType(first.fg(), downscale, &four, 1, FG_PARAM_TYPE_UINT32_T));
    EXPECT_EQ(3u, phase[0][1]->value.u32.max);
    EXPECT_EQ(before, phase[1][1]->value.u32.max);
    EXPECT_EQ(before, phase[1][0]->value.u32.max);
    EXPECT_EQ(before, phase[0][0]->value.u32.max);
}

}  // namespace
