/*
 * Builds the parameter description tree of one port for its deliverable from a single static tree
 * of groups and parameters, after compile-time checks that the tree is balanced and matches the
 * catalogue's published rows. kPlaced narrows each entry's deliverable set by the groups around
 * it. describePort walks kTree, skips groups with no described parameter, and adds group records
 * with their child counts. It adds parameter records through addParameter and files each one in
 * the port's record index by id. Record limits come from the deliverable's DescriptionProfile, and
 * enumeration arrays are built once per table and shared by every applet object.
 */
#include "description/DescriptionRows.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <ranges>
#include <vector>

#include "catalogue/SdkRows.h"
#include "description/Fg_ParameterInfo.h"

namespace kelo::applet::description {

namespace {

using enum catalogue::SdkParam;
using catalogue::Limit;
using catalogue::Record;
using catalogue::RecordKind;
using catalogue::SdkParam;
using catalogue::SdkRow;
using catalogue::Symbol;
using catalogue::TableRole;
using Table = std::span<const catalogue::EnumTableEntry>;

// ---------------------------------------------------------------- the tree

// An entry opens a group, closes the innermost open group or names a
// parameter, which the deliverables that have its row describe with the
// row's record.
struct TreeEntry {
    // A group entry opens a level and an end entry closes the innermost one; only parameter
    // entries produce records, and only when the deliverable has their row.
    enum class Kind : uint8_t { group, end, parameter };
    Kind kind = Kind::end;
    const char* label = nullptr;  // groups
    SdkParam param{};             // parameters
    // The deliverables that have the entry at all; a group also needs at
    // least one parameter.
    DeliverableSet only = deliverables::all;

    // Not explicit, so a bare SdkParam in kTree converts to a parameter entry through the second
    // constructor, with `only` left at all deliverables.
    constexpr TreeEntry(Kind k) : kind(k) {}
    constexpr TreeEntry(SdkParam p) : kind(Kind::parameter), param(p) {}
};

// A group's `only` set narrows every entry inside it through kPlaced; a subgroup written without a
// set inherits the enclosing group's set.
constexpr TreeEntry group(const char* label, DeliverableSet only = deliverables::all) {
    TreeEntry entry(TreeEntry::Kind::group);
    entry.label = label;
    entry.only = only;
    return entry;
}

constexpr TreeEntry end() { return TreeEntry(TreeEntry::Kind::end); }

// Used where one parameter stands twice with disjoint sets, as FG_SCALINGFACTOR_GREEN in White
// Balance, so each deliverable sees it exactly once and in its own position.
constexpr TreeEntry only(SdkParam param, DeliverableSet set) {
    TreeEntry entry(param);
    entry.only = set;
    return entry;
}

// Groups open with group() and close with end(); the lines between are the
// group's content in order of creation. A group reopened further down in the
// listings of the description is written here as the remainder of the
// still-open group, which creates the same tree.
// clang-format off
constexpr TreeEntry kTree[] = {
    group("CoaXPress"),
        FG_PIXELFORMAT,
        FG_CXP_TRIGGER_PACKET_MODE,
    end(),
    group("Sensor Geometry"),
        FG_VANTAGEPOINT,
        FG_SENSORWIDTH,
        FG_SENSORHEIGHT,
    end(),
    group("ROI"),
        FG_WIDTH,
        FG_HEIGHT,
        FG_XOFFSET,
        FG_YOFFSET,
    end(),

    // ------------------------------------------------ area trigger
    group("Trigger", deliverables::frame),
        group("Trigger Input"),
            group("External"),
                FG_TRIGGERIN_DEBOUNCE,
                FG_GPI,
                FG_FRONT_GPI,
                FG_TRIGGERIN_SRC,
                FG_TRIGGERIN_POLARITY,
                FG_TRIGGERIN_DOWNSCALE,
                FG_TRIGGERIN_DOWNSCALE_PHASE,
            end(),
            group("Software Trigger"),
                FG_SENDSOFTWARETRIGGER,
                FG_SOFTWARETRIGGER_IS_BUSY,
                FG_SOFTWARETRIGGER_QUEUE_FILLLEVEL,
            end(),
            group("Statistics"),
                FG_TRIGGERIN_STATS_SOURCE,
                FG_TRIGGERIN_STATS_POLARITY,
                FG_TRIGGERIN_STATS_PULSECOUNT,
                FG_TRIGGERIN_STATS_PULSECOUNT_CLEAR,
                FG_TRIGGERIN_STATS_FREQUENCY,
                FG_TRIGGERIN_STATS_MINFREQUENCY,
                FG_TRIGGERIN_STATS_MAXFREQUENCY,
                FG_TRIGGERIN_STATS_MINMAXFREQUENCY_CLEAR,
            end(),
        end(),
        group("Sequencer"),
            FG_TRIGGER_MULTIPLY_PULSES,
        end(),
        group("Queue"),
            FG_TRIGGERQUEUE_MODE,
            FG_TRIGGERQUEUE_FILLLEVEL,
            FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD,
            FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_OFF_THRESHOLD,
        end(),
        group("Pulse Form Generator 0"),
            FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE,
            FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE_PHASE,
            FG_TRIGGER_PULSEFORMGEN0_DELAY,
            FG_TRIGGER_PULSEFORMGEN0_WIDTH,
        end(),
        group("Pulse Form Generator 1"),
            FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE,
            FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE_PHASE,
            FG_TRIGGER_PULSEFORMGEN1_DELAY,
            FG_TRIGGER_PULSEFORMGEN1_WIDTH,
        end(),
        group("Pulse Form Generator 2"),
            FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE,
            FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE_PHASE,
            FG_TRIGGER_PULSEFORMGEN2_DELAY,
            FG_TRIGGER_PULSEFORMGEN2_WIDTH,
        end(),
        group("Pulse Form Generator 3"),
            FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE,
            FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE_PHASE,
            FG_TRIGGER_PULSEFORMGEN3_DELAY,
            FG_TRIGGER_PULSEFORMGEN3_WIDTH,
        end(),
        group("Camera Out Signal Mapping"),
            FG_TRIGGERCAMERA_OUT_SELECT,
            FG_TRIGGERCAMERA_GPO0,
            FG_TRIGGERCAMERA_GPO1,
            FG_TRIGGERCAMERA_GPO2,
            FG_TRIGGERCAMERA_GPO3,
            FG_TRIGGERCAMERA_GPO4,
            FG_TRIGGERCAMERA_GPO5,
            FG_TRIGGERCAMERA_GPO6,
            FG_TRIGGERCAMERA_GPO7,
        end(),
        group("Digital Output"),
            group("Statistics"),
                FG_TRIGGER_EXCEEDED_PERIOD_LIMITS,
                FG_TRIGGER_EXCEEDED_PERIOD_LIMITS_CLEAR,
                FG_TRIGGEROUT_STATS_SOURCE,
                FG_TRIGGEROUT_STATS_PULSECOUNT,
                FG_TRIGGEROUT_STATS_PULSECOUNT_CLEAR,
                FG_MISSING_CAMERA_FRAME_RESPONSE,
                FG_MISSING_CAMERA_FRAME_RESPONSE_CLEAR,
            end(),
            FG_TRIGGEROUT_SELECT_GPO_0,
            FG_TRIGGEROUT_SELECT_GPO_1,
            FG_TRIGGEROUT_SELECT_GPO_2,
            FG_TRIGGEROUT_SELECT_GPO_3,
            FG_TRIGGEROUT_SELECT_GPO_4,
            FG_TRIGGEROUT_SELECT_GPO_5,
            FG_TRIGGEROUT_SELECT_GPO_6,
            FG_TRIGGEROUT_SELECT_GPO_7,
            FG_TRIGGEROUT_SELECT_FRONT_GPO_0,
            FG_TRIGGEROUT_SELECT_FRONT_GPO_1,
        end(),
        group("Output Event"),
            FG_TRIGGER_OUTPUT_EVENT_SELECT,
        end(),
        FG_AREATRIGGERMODE,
        FG_TRIGGERSTATE,
        FG_TRIGGER_FRAMESPERSECOND,
    end(),

    // ------------------------------------------------ line-scan trigger and I/O
    group("Digital I/O", deliverables::scan),
        group("Camera"),
            FG_TRIGGERCAMERA_SOURCE,
            FG_TRIGGERCAMERA_POLARITY,
        end(),
        group("GPO"),
            FG_TRIGGEROUT_GPO_0_SOURCE,
            FG_TRIGGEROUT_GPO_0_POLARITY,
            FG_TRIGGEROUT_GPO_1_SOURCE,
            FG_TRIGGEROUT_GPO_1_POLARITY,
            FG_TRIGGEROUT_GPO_2_SOURCE,
            FG_TRIGGEROUT_GPO_2_POLARITY,
            FG_TRIGGEROUT_GPO_3_SOURCE,
            FG_TRIGGEROUT_GPO_3_POLARITY,
            FG_TRIGGEROUT_GPO_4_SOURCE,
            FG_TRIGGEROUT_GPO_4_POLARITY,
            FG_TRIGGEROUT_GPO_5_SOURCE,
            FG_TRIGGEROUT_GPO_5_POLARITY,
            FG_TRIGGEROUT_GPO_6_SOURCE,
            FG_TRIGGEROUT_GPO_6_POLARITY,
            FG_TRIGGEROUT_GPO_7_SOURCE,
            FG_TRIGGEROUT_GPO_7_POLARITY,
            FG_TRIGGEROUT_FRONT_GPO_0_SOURCE,
            FG_TRIGGEROUT_FRONT_GPO_0_POLARITY,
            FG_TRIGGEROUT_FRONT_GPO_1_SOURCE,
            FG_TRIGGEROUT_FRONT_GPO_1_POLARITY,
            FG_DIGIO_OUTPUT,
        end(),
        group("GPI"),
            FG_DIGIO_INPUT,
        end(),
        group("Event Source"),
            FG_CUSTOM_SIGNAL_EVENT_0_SOURCE,
            FG_CUSTOM_SIGNAL_EVENT_0_POLARITY,
            FG_CUSTOM_SIGNAL_EVENT_1_SOURCE,
            FG_CUSTOM_SIGNAL_EVENT_1_POLARITY,
        end(),
    end(),
    group("Line Trigger / ExSync", deliverables::scan),
        group("Line Trigger Input"),
            group("Downscale"),
                FG_LINE_DOWNSCALE,
                FG_LINE_DOWNSCALEINIT,
            end(),
            FG_LINETRIGGERINSRC,
            FG_LINETRIGGERINPOLARITY,
            FG_LINETRIGGERDEBOUNCING,
        end(),
        group("Shaft Encoder A/B Filter"),
            FG_SHAFTENCODERON,
            FG_SHAFTENCODERMODE,
            FG_SHAFTENCODERINSRC,
            FG_SHAFTENCODERLEADING,
            FG_SHAFTENCODER_COMPENSATION_ENABLE,
            FG_SHAFTENCODER_COMPENSATION_COUNT,
        end(),
        group("ExSync Output"),
            FG_LINEPERIODE,
            FG_LINEEXPOSURE,
            FG_EXSYNCPOLARITY,
            FG_LINETRIGGERDELAY,
        end(),
        FG_LINETRIGGERMODE,
        FG_EXSYNCON,
    end(),
    group("Image Trigger / Flash", deliverables::scan),
        group("Image Trigger Input"),
            group("Flash"),
                FG_FLASH_POLARITY,
            end(),
            group("Software Trigger"),
                FG_SENDSOFTWARETRIGGER,
                FG_SETSOFTWARETRIGGER,
            end(),
            FG_IMGTRIGGERINSRC,
            FG_IMGTRIGGERINPOLARITY,
            FG_IMGTRIGGERGATEDELAY,
            FG_IMGTRIGGERDEBOUNCING,
            FG_STROBEPULSEDELAY,
        end(),
        FG_IMGTRIGGERMODE,
        FG_IMGTRIGGERON,
        FG_FLASHON,
        FG_IMGTRIGGER_ASYNC_HEIGHT,
        FG_IMGTRIGGER_IS_BUSY,
    end(),
    group("Signal Analyzer", deliverables::scan),
        FG_SIGNAL_ANALYZER_0_SOURCE,
        FG_SIGNAL_ANALYZER_0_POLARITY,
        FG_SIGNAL_ANALYZER_0_PERIOD_CURRENT,
        FG_SIGNAL_ANALYZER_0_PERIOD_MAX,
        FG_SIGNAL_ANALYZER_0_PERIOD_MIN,
        FG_SIGNAL_ANALYZER_0_PULSE_COUNT,
        FG_SIGNAL_ANALYZER_1_SOURCE,
        FG_SIGNAL_ANALYZER_1_POLARITY,
        FG_SIGNAL_ANALYZER_1_PERIOD_CURRENT,
        FG_SIGNAL_ANALYZER_1_PERIOD_MAX,
        FG_SIGNAL_ANALYZER_1_PERIOD_MIN,
        FG_SIGNAL_ANALYZER_1_PULSE_COUNT,
        FG_SIGNAL_ANALYZER_PULSE_COUNT_DIFFERENCE,
        FG_SIGNAL_ANALYZER_CLEAR,
    end(),

    // ------------------------------------------------ common groups, continued
    group("Overflow"),
        FG_FILLLEVEL,
        FG_OVERFLOW,
    end(),
    group("Image Selector"),
        FG_IMG_SELECT_PERIOD,
        FG_IMG_SELECT,
    end(),
    // The Bayer deliverables list green first, the RGB ones last.
    group("White Balance"),
        only(FG_SCALINGFACTOR_GREEN, deliverables::mosaic),
        FG_SCALINGFACTOR_RED,
        FG_SCALINGFACTOR_BLUE,
        only(FG_SCALINGFACTOR_GREEN, deliverables::all - deliverables::mosaic),
    end(),
    group("Lookup Table"),
        group("Applet Properties"),
            FG_LUT_IMPLEMENTATION_TYPE,
            FG_LUT_IN_BITS,
            FG_LUT_OUT_BITS,
        end(),
        FG_LUT_ENABLE,
        FG_LUT_TYPE,
        FG_LUT_VALUE_RED,
        FG_LUT_VALUE_GREEN,
        FG_LUT_VALUE_BLUE,
        FG_LUT_VALUE,
        FG_LUT_CUSTOM_FILE,
        FG_LUT_SAVE_FILE,
    end(),
    group("Processing"),
        FG_PROCESSING_OFFSET,
        FG_PROCESSING_GAIN,
        FG_PROCESSING_GAMMA,
        FG_PROCESSING_INVERT,
    end(),
    group("Output Format"),
        FG_FORMAT,
        FG_BITALIGNMENT,
        FG_PIXELDEPTH,
        FG_CUSTOM_BIT_SHIFT_RIGHT,
    end(),
    group("Camera Simulator"),
        FG_CAMERASIMULATOR_ENABLE,
        FG_CAMERASIMULATOR_WIDTH,
        FG_CAMERASIMULATOR_LINE_GAP,
        FG_CAMERASIMULATOR_HEIGHT,
        FG_CAMERASIMULATOR_FRAME_GAP,
        FG_CAMERASIMULATOR_PATTERN,
        FG_CAMERASIMULATOR_PATTERN_OFFSET,
        FG_CAMERASIMULATOR_ROLL,
        FG_CAMERASIMULATOR_SELECT_MODE,
        FG_CAMERASIMULATOR_PIXEL_FREQUENCY,
        FG_CAMERASIMULATOR_LINERATE,
        FG_CAMERASIMULATOR_FRAMERATE,
        FG_CAMERASIMULATOR_TRIGGER_MODE,
        FG_CAMERASIMULATOR_ACTIVE,
        FG_CAMERASIMULATOR_PASSIVE,
    end(),
    group("Miscellaneous"),
        group("Debug"),
            group("Input"),
                FG_DEBUGINENABLE,
                FG_DEBUGFILE,
                FG_DEBUGINSERT,
                FG_DEBUGWRITEPIXEL,
                FG_DEBUGWRITEFLAG,
                FG_DEBUGREADY,
            end(),
            group("Output"),
                FG_DEBUGOUTENABLE,
                FG_DEBUGOUTXPOS,
                FG_DEBUGOUTYPOS,
                FG_DEBUGOUTPIXEL,
            end(),
            FG_DEBUGSOURCE,
            FG_DEBUGSOURCENAME,
            FG_DEBUGSAVECONFIG,
        end(),
        FG_TIMEOUT,
        FG_APPLET_VERSION,
        FG_APPLET_REVISION,
        FG_APPLET_ID,
        FG_APPLET_BUILD_TIME,
        FG_HAP_FILE,
        FG_DMASTATUS,
        FG_CAMSTATUS,
        FG_CAMSTATUS_EXTENDED,
        FG_SYSTEMMONITOR_FPGA_TEMPERATURE,
        FG_SYSTEMMONITOR_FPGA_VCC_INT,
        FG_SYSTEMMONITOR_FPGA_VCC_AUX,
        FG_SYSTEMMONITOR_FPGA_VCC_BRAM,
        FG_SYSTEMMONITOR_CURRENT_LINK_WIDTH,
        FG_SYSTEMMONITOR_CURRENT_LINK_SPEED,
        FG_SYSTEMMONITOR_PCIE_LINK_GEN2_CAPABLE,
        FG_SYSTEMMONITOR_PCIE_LINK_PARTNER_GEN2_CAPABLE,
        FG_SYSTEMMONITOR_PCIE_TRAINED_PAYLOAD_SIZE,
        FG_SYSTEMMONITOR_EXTENSION_CONNECTOR_PRESENT,
        FG_ALTERNATIVE_BOARD_DETECTION,
        FG_SYSTEMMONITOR_FPGA_DNA,
        FG_SYSTEMMONITOR_CHANNEL_CURRENT,
        FG_SYSTEMMONITOR_CHANNEL_VOLTAGE,
        FG_SYSTEMMONITOR_CHANNEL_STATE,
    end(),
};
// clang-format on

// ---------------------------------------------------------------- build checks

// Every group is closed, no end() closes more than was opened and every
// parameter stands inside a group.
constexpr bool balanced() {
    // Trace: group adds 1, end subtracts 1, a parameter adds 0. A parameter or group met at depth
    // 0 fails, so kTree cannot hold a bare top-level parameter. A second end() right after the
    // first one drives depth to -1 and also fails.
    int depth = 0;
    for (const TreeEntry& entry : kTree) {
        depth += entry.kind == TreeEntry::Kind::group ? 1 : entry.kind == TreeEntry::Kind::end ? -1 : 0;
        if (depth < 0 || (depth == 0 && entry.kind != TreeEntry::Kind::end)) return false;
    }
    return depth == 0;
}
static_assert(balanced());

// The deliverables in which each entry stands: its own set within those of
// the groups around it.
constexpr std::array<DeliverableSet, std::size(kTree)> kPlaced = [] {
    // `open` is a stack of the sets around each opened group; depth cannot exceed the number of
    // entries, so the array size is enough.
    std::array<DeliverableSet, std::size(kTree)> placed{};
    std::array<DeliverableSet, std::size(kTree)> open{};
    size_t depth = 0;
    DeliverableSet around = deliverables::all;
    for (size_t i = 0; i < std::size(kTree); ++i) {
        // Example: "Trigger" is limited to frame, so "External" inside it gets all & frame =
        // frame, and FG_GPI inside that also gets frame.
        placed[i] = kTree[i].only & around;
        if (kTree[i].kind == TreeEntry::Kind::group) {
            open[depth++] = around;
            around = placed[i];
        } else if (kTree[i].kind == TreeEntry::Kind::end) {
            // The end entry itself receives the inner group's set; only the surrounding set is
            // restored for the entries after it.
            around = open[--depth];
        }
    }
    return placed;
}();

// Every name in the tree has a published row in a deliverable where it
// stands, and only published rows; every published row stands in the tree
// exactly once in each deliverable that has it.
constexpr bool treeMatchesRows() {
    // First pass: each tree parameter needs at least one row for its param whose deliverables
    // overlap the entry's placement, and any such row must carry a record.
    for (size_t i = 0; i < std::size(kTree); ++i) {
        if (kTree[i].kind != TreeEntry::Kind::parameter) continue;
        bool described = false;
        for (const SdkRow& row : catalogue::kSdkRows) {
            if (row.param != kTree[i].param || (row.in & kPlaced[i]).empty()) continue;
            if (row.record.kind == RecordKind::none) return false;
            described = true;
        }
        if (!described) return false;
    }
    // Second pass: per published row and per deliverable that has it, count the tree entries
    // placed there; both a missing and a duplicate place fail the build.
    for (const SdkRow& row : catalogue::kSdkRows) {
        if (row.record.kind == RecordKind::none) continue;
        for (Deliverable d : kAllDeliverables) {
            if (!row.in.contains(d)) continue;
            int places = 0;
            for (size_t i = 0; i < std::size(kTree); ++i)
                places += kTree[i].kind == TreeEntry::Kind::parameter && kTree[i].param == row.param &&
                          kPlaced[i].contains(d);
            if (places != 1) return false;
        }
    }
    return true;
}
static_assert(treeMatchesRows(), "each published row stands once in the tree of each deliverable that has it");

// ---------------------------------------------------------------- the described ids

// A deliverable's tree describes exactly its published rows (checked above):
// their ids, ascending, give the slots of a port's record index.
constexpr bool isDescribed(const SdkRow& row, Deliverable d) {
    // The same test that treeMatchesRows relies on, so the ids gathered here are exactly the
    // parameters describePort can add.
    return row.in.contains(d) && row.record.kind != RecordKind::none;
}

// The largest number of described rows over all deliverables; it sizes each fixed id array, so
// every deliverable's ids fit.
constexpr size_t kMostDescribed =
    std::ranges::max(kAllDeliverables | std::views::transform([](Deliverable d) {
                         return size_t(std::ranges::count_if(catalogue::kSdkRows,
                                                             [d](const SdkRow& row) { return isDescribed(row, d); }));
                     }));

struct DescribedIds {
    std::array<int32_t, kMostDescribed> ids{};
    size_t count = 0;
};

// One id list per deliverable, indexed by the deliverable's value; only the first `count` slots
// are meaningful.
constexpr std::array<DescribedIds, kDeliverableCount> kDescribedIds = [] {
    std::array<DescribedIds, kDeliverableCount> all{};
    for (Deliverable d : kAllDeliverables) {
        DescribedIds& described = all[size_t(d)];
        for (const SdkRow& row : catalogue::kSdkRows)
            if (isDescribed(row, d)) described.ids[described.count++] = row.id();
        // Ascending order is what useSlots receives through describedIds.
        std::sort(described.ids.begin(), described.ids.begin() + described.count);
    }
    return all;
}();

// ---------------------------------------------------------------- the builder

// Index of the end() that closes the group opened at `open`.
size_t closingEntry(size_t open) {
    // Depth starts at 0 and counts the group at `open` itself, so the first return to 0 is its
    // matching end. Example: a group at 10, two parameters and an end at 13 give 13. Falling off
    // the end cannot happen for a group once balanced() holds.
    int depth = 0;
    for (size_t i = open; i < std::size(kTree); ++i) {
        depth += kTree[i].kind == TreeEntry::Kind::group ? 1 : kTree[i].kind == TreeEntry::Kind::end ? -1 : 0;
        if (depth == 0) return i;
    }
    return std::size(kTree);
}

// The row a parameter entry describes in the deliverable, or null.
const SdkRow* describedRow(size_t entry, Deliverable d) {
    // An entry placed outside the deliverable yields null before the catalogue is searched, which
    // keeps the two FG_SCALINGFACTOR_GREEN entries apart.
    if (!kPlaced[entry].contains(d)) return nullptr;
    return catalogue::sdkCatalogue(d).findParam(kTree[entry].param);
}

// A group is described when the deliverable has it and at least one of the
// parameters inside it.
bool hasGroup(size_t open, Deliverable d) {
    // The scan covers nested subgroups too, so a group holding only a subgroup with one described
    // parameter counts; a group whose subgroups hold no described parameter does not.
    if (!kPlaced[open].contains(d)) return false;
    const size_t close = closingEntry(open);
    for (size_t i = open + 1; i < close; ++i)
        if (kTree[i].kind == TreeEntry::Kind::parameter && describedRow(i, d) != nullptr) return true;
    return false;
}

// The groups and parameters directly inside the group opened at `open`.
int32_t childCount(size_t open, Deliverable d) {
    // Counts direct children only: a subgroup counts once if hasGroup holds, then the index jumps
    // to its end so that its content is not counted. Example: "Trigger Input" with three described
    // subgroups gives 3.
    int32_t count = 0;
    const size_t close = closingEntry(open);
    for (size_t i = open + 1; i < close; ++i) {
        if (kTree[i].kind == TreeEntry::Kind::group) {
            count += hasGroup(i, d);
            i = closingEntry(i);
        } else if (kTree[i].kind == TreeEntry::Kind::parameter) {
            count += describedRow(i, d) != nullptr;
        }
    }
    return count;
}

// The room a port's tree takes: its records, its groups and the children
// slots of the groups (every record but the top-level groups).
struct TreeRoom {
    // `records` counts group and parameter records, `groups` the groups, and `topLevel` the groups
    // opened at depth 0.
    size_t records = 0;
    size_t groups = 0;
    size_t topLevel = 0;
};

// Must follow the same skip rules as describePort so that the reserved sizes match what gets
// added. A skipped group jumps to its end and leaves depth unchanged. Children slots are records
// minus topLevel, because every record except a top-level group has a parent.
TreeRoom treeRoom(Deliverable d) {
    TreeRoom room;
    int depth = 0;
    for (size_t i = 0; i < std::size(kTree); ++i) {
        switch (kTree[i].kind) {
        case TreeEntry::Kind::group:
            if (!hasGroup(i, d)) {
                i = closingEntry(i);
                break;
            }
            ++room.records;
            ++room.groups;
            room.topLevel += depth++ == 0;
            break;
        case TreeEntry::Kind::end: --depth; break;
        case TreeEntry::Kind::parameter: room.records += describedRow(i, d) != nullptr; break;
        }
    }
    return room;
}

// The arrays of the enumeration records that offer `table`: made once per
// process for each table and never written after, so that the records of
// every applet object share them. A slot whose entry has no text stays
// empty, as a refused fill leaves it.
struct SharedEnumeration {
    // The key is the table's data pointer and size; equal contents at another address form a
    // separate entry.
    const catalogue::EnumTableEntry* table;
    size_t size;
    std::vector<char*> labels;
    std::vector<int32_t> values;
    std::vector<char*> names;
};

// A std::list keeps every element in place as more are appended, so the returned reference and the
// arrays' data pointers stay valid. The mutex covers both the lookup and the creation, so two
// threads cannot build the same table twice.
const SharedEnumeration& sharedEnumeration(Table table) {
    static std::mutex mutex;
    static std::list<SharedEnumeration> made;  // never moves what it holds
    std::lock_guard lock(mutex);
    for (const SharedEnumeration& shared : made)
        if (shared.table == table.data() && shared.size == table.size()) return shared;
    SharedEnumeration& shared = made.emplace_back(SharedEnumeration{table.data(), table.size(), {}, {}, {}});
    for (const catalogue::EnumTableEntry& entry : table) {
        // An entry without text gets a null label, value 0 and a null name.
        const bool filled = entry.text != nullptr;
        shared.labels.push_back(const_cast<char*>(entry.text));
        shared.values.push_back(filled ? entry.value : 0);
        shared.names.push_back(filled ? const_cast<char*>(entry.symbol) : nullptr);
    }
    return shared;
}

// Maps the record kind to an RI type and fills the matching union member, resolving each symbolic
// limit against the deliverable's profile. A row without a record yields null.
RegisterInfo* addParameter(Fg_ParameterInfo& info, RegisterInfo* parent, const SdkRow& row,
                           const DeliverableProfile& profile, int port) {
    const DescriptionProfile& limits = profile.description;
    const Record& r = row.record;
    const char* name = row.name();
    const int32_t id = row.id();
    const auto integer = [&](const Limit& limit) { return integerLimit(limit, limits); };
    const auto real = [&](const Limit& limit) { return realLimit(limit, limits); };
    constexpr int32_t kPublished = 1;

    // The record's kind and value part, then the one builder.
    RegisterInfoValue value{};
    // RI_UINT is the starting value, so only the u32 case keeps it without assigning a type.
    int32_t type = RI_UINT;
    switch (r.kind) {
    case RecordKind::u32:
        value.u32 = {uint32_t(integer(r.min)), uint32_t(integer(r.max)), uint32_t(integer(r.step))};
        break;
    case RecordKind::i32:
        type = RI_INT;
        value.i32 = {int32_t(integer(r.min)), int32_t(integer(r.max)), int32_t(integer(r.step))};
        break;
    case RecordKind::u64:
        type = RI_UINT64;
        value.u64 = {uint64_t(integer(r.min)), uint64_t(integer(r.max)), uint64_t(integer(r.step))};
        break;
    case RecordKind::i64:
        type = RI_INT64;
        value.i64 = {integer(r.min), integer(r.max), integer(r.step)};
        break;
    case RecordKind::f64:
        type = RI_DOUBLE;
        value.dbl = {real(r.min), real(r.max), real(r.step)};
        break;
    case RecordKind::u32Array:
        type = RI_UINT_FIELD;
        // The array length comes from the record's count limit; the remaining two fields start at
        // zero.
        value.u32Field = {uint32_t(integer(r.min)), uint32_t(integer(r.max)), int32_t(integer(r.count)), 0, 0};
        break;
    case RecordKind::f64Array:
        type = RI_DOUBLE_FIELD;
        value.dblField = {real(r.min), real(r.max), int32_t(integer(r.count)), 0, 0};
        break;
    case RecordKind::text:
        type = RI_STRING;
        value.string.defaultText = const_cast<char*>(r.defaultText);
        break;
    case RecordKind::enumeration: {
        type = RI_ENUM;
        // The table depends on the record's role and on the port, so two ports can offer different
        // choices for the same parameter; an invalid port yields zero entries.
        const Table table = recordTable(r, profile, port);
        value.enumeration.entryCount = int32_t(table.size());
        const SharedEnumeration& shared = sharedEnumeration(table);
        value.enumeration.entryLabels = const_cast<char**>(shared.labels.data());
        value.enumeration.entryValues = const_cast<int32_t*>(shared.values.data());
        value.enumeration.entryNames = const_cast<char**>(shared.names.data());
        break;
    }
    case RecordKind::none: return nullptr;
    }
    // The record is added under `parent` with its label, access, level, unit, id and port.
    return info.addInfo(type, parent, r.label, name, value, r.access, r.level, kPublished, r.unit, id, port,
                        Fg_ParameterInfo::Texts::lasting);
}

}  // namespace

// Symbol none returns the literal; every other symbol reads the profile. Widening to int64_t
// before subtracting keeps unsigned profile values from wrapping. Example: maxWidth 4096 and
// minWidth 32 give maxXOffset 4064, and maxHeight 2048 gives maxYOffset 2047.
int64_t integerLimit(const Limit& limit, const DescriptionProfile& p) {
    switch (limit.symbol) {
    case Symbol::none: return limit.integer;
    case Symbol::minWidth: return p.minWidth;
    case Symbol::maxWidth: return p.maxWidth;
    case Symbol::widthStep: return p.widthStep;
    case Symbol::minHeight: return p.minHeight;
    case Symbol::maxHeight: return p.maxHeight;
    case Symbol::maxXOffset: return int64_t(p.maxWidth) - p.minWidth;
    case Symbol::maxYOffset: return int64_t(p.maxHeight) - 1;
    case Symbol::lutElements: return p.lutElements;
    case Symbol::lutMaximum: return p.lutMaximum;
    case Symbol::gainMaximum: return int64_t(p.gainMaximum);
    case Symbol::simulatorMaxWidth: return p.simulatorMaxWidth;
    case Symbol::simulatorMinParts: return p.simulatorMinParts;
    }
    // Reached only for a symbol value outside the listed cases; the literal is used.
    return limit.integer;
}

double realLimit(const Limit& limit, const DescriptionProfile& p) {
    if (limit.symbol == Symbol::none) return limit.real;
    if (limit.symbol == Symbol::gainMaximum) return p.gainMaximum;
    return double(integerLimit(limit, p));
}

Table recordTable(const Record& record, const DeliverableProfile& profile, int port) {
    const DescriptionProfile& d = profile.description;
    // A port outside the profile's port tables gives an empty span, even for the fixed role.
    if (port < 0 || size_t(port) >= d.ports.size()) return {};
    const PortTables& tables = d.ports[size_t(port)];
    switch (record.role) {
    // Pixel and output formats are per deliverable; output signals, area trigger modes and
    // analyzer signals are per port.
    case TableRole::fixed: return record.table;
    case TableRole::pixelFormats: return d.pixelFormats;
    case TableRole::outputFormats: return d.outputFormats;
    case TableRole::outputSignals: return tables.outputSignals;
    case TableRole::areaTriggerModes: return tables.areaTriggerModes;
    case TableRole::analyzerSignals: return tables.analyzerSignals;
    }
    return record.table;
}

// A view into the constexpr array, valid for the whole program.
std::span<const int32_t> describedIds(Deliverable d) {
    const DescribedIds& described = kDescribedIds[size_t(d)];
    return {described.ids.data(), described.count};
}

// An invalid port returns without adding anything. Slots and reserved room are set before the
// walk, so each record has its place in the port's index.
void describePort(Fg_ParameterInfo& info, const DeliverableProfile& profile, int port, PortRecordIndex& records) {
    if (port < 0 || port >= profile.portCount) return;
    const Deliverable d = profile.deliverable;
    records.useSlots(describedIds(d));
    const TreeRoom room = treeRoom(d);
    info.reserve(port, room.records, room.groups, room.records - room.topLevel);
    // Stack of open group records, innermost last; balanced() guarantees each parameter entry has
    // a group on it, so back() is never taken from an empty stack.
    std::vector<RegisterInfo*> open;  // the groups being filled, innermost last
    for (size_t i = 0; i < std::size(kTree); ++i) {
        const TreeEntry& entry = kTree[i];
        switch (entry.kind) {
        case TreeEntry::Kind::group:
            if (!hasGroup(i, d)) {
                // The for loop's ++i then steps past that end, so no pop runs for the group that
                // was never pushed.
                i = closingEntry(i);  // skip the group with its content
                break;
            }
            open.push_back(info.addGroupInfo(port, open.empty() ? nullptr : open.back(), entry.label,
                                             Fg_ParameterInfo::Texts::lasting, childCount(i, d)));
            break;
        case TreeEntry::Kind::end: open.pop_back(); break;
        case TreeEntry::Kind::parameter:
            if (const SdkRow* row = describedRow(i, d))
                records[row->id()] = addParameter(info, open.back(), *row, profile, port);
            break;
        }
    }
}

}  // namespace kelo::applet::description
