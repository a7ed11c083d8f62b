/*
 * Builds the fixed design-to-SDK event pairs for each deliverable and port, and turns a design's
 * event list into an EventTable. The pair rows are written once for port 0. buildPairs rewrites
 * them for each port and pairTables caches the result for the whole process, which eventPairs then
 * hands out as spans. buildEventTable reads the design's events, finds each pair's design event by
 * name and collects the (name, bit) entries in publishing order. fromPublished then sorts these
 * into the name and mask lookups that maskOf and nameOf search.
 */
#include "catalogue/Events.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>
#include <vector>

namespace kelo::applet::catalogue {
namespace {

// Where a pair's design event lives and whether it belongs to one port:
// portImage: the port's own image process ("Device1_Process<port>_");
// portTrigger: the trigger process, camera of the port;
// sharedTrigger: the trigger process, the same event for every port.
// The trigger process is the one after the image processes: 2 in the two-port
// and 1 in the one-port deliverables. Per-port rows are written for port 0;
// another port's pair has the port's digit in place of each '0'.
enum Where : uint8_t { portImage, portTrigger, sharedTrigger };

// One event pair as written for port 0; buildPairs turns it into the pair of any port of any
// deliverable.
struct PairRow {
    Where where;
    const char* design;  // after the process prefix
    const char* sdk;
};

// The pairs of the area-scan deliverables, in search order.
constexpr PairRow kAreaPairs[] = {
    {portImage, "Overflow_Overflow", "FG_OVERFLOW_CAM0"},
    {portTrigger, "Trigger_Monitoring_FVALEvents_Cam0_FrameStart", "FG_START_OF_FRAME_CAM_PORT_0"},
    {portTrigger, "Trigger_Monitoring_FVALEvents_Cam0_FrameEnd", "FG_END_OF_FRAME_CAM_PORT_0"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_Pin0", "FG_TRIGGER_INPUT0_RISING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_NotPin0", "FG_TRIGGER_INPUT0_FALLING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_Pin1", "FG_TRIGGER_INPUT1_RISING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_NotPin1", "FG_TRIGGER_INPUT1_FALLING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_Pin2", "FG_TRIGGER_INPUT2_RISING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_NotPin2", "FG_TRIGGER_INPUT2_FALLING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_Pin3", "FG_TRIGGER_INPUT3_RISING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_NotPin3", "FG_TRIGGER_INPUT3_FALLING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_Pin4", "FG_TRIGGER_INPUT4_RISING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_NotPin4", "FG_TRIGGER_INPUT4_FALLING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_Pin5", "FG_TRIGGER_INPUT5_RISING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_NotPin5", "FG_TRIGGER_INPUT5_FALLING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_Pin6", "FG_TRIGGER_INPUT6_RISING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_NotPin6", "FG_TRIGGER_INPUT6_FALLING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_Pin7", "FG_TRIGGER_INPUT7_RISING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputEvents_NotPin7", "FG_TRIGGER_INPUT7_FALLING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputFrontEvents_FrontPin0", "FG_TRIGGER_FRONT_GPI0_RISING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputFrontEvents_FrontNotPin0", "FG_TRIGGER_FRONT_GPI0_FALLING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputFrontEvents_FrontPin1", "FG_TRIGGER_FRONT_GPI1_RISING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputFrontEvents_FrontNotPin1", "FG_TRIGGER_FRONT_GPI1_FALLING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputFrontEvents_FrontPin2", "FG_TRIGGER_FRONT_GPI2_RISING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputFrontEvents_FrontNotPin2", "FG_TRIGGER_FRONT_GPI2_FALLING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputFrontEvents_FrontPin3", "FG_TRIGGER_FRONT_GPI3_RISING"},
    {sharedTrigger, "Trigger_TriggerInput_InputEvents_InputFrontEvents_FrontNotPin3", "FG_TRIGGER_FRONT_GPI3_FALLING"},
    {portTrigger, "Trigger_Monitoring_MonitoringEvents_Cam0Override", "FG_TRIGGER_EXCEEDED_PERIOD_LIMITS_CAM0"},
    {portTrigger, "Trigger_Monitoring_MonitoringEvents_Cam0MissingFrame", "FG_MISSING_CAM0_FRAME_RESPONSE"},
    {portTrigger, "Trigger_Monitoring_MonitoringEvents_Cam0HysteresisOn",
     "FG_TRIGGER_QUEUE_FILLLEVEL_THRESHOLD_CAM0_ON"},
    {portTrigger, "Trigger_Monitoring_MonitoringEvents_Cam0HysteresisOff",
     "FG_TRIGGER_QUEUE_FILLLEVEL_THRESHOLD_CAM0_OFF"},
    {portTrigger, "Trigger_Monitoring_MonitoringEvents_Cam0OutputEvent", "FG_TRIGGER_OUTPUT_CAM0"},
};
// The pairs of the line-scan deliverables, in search order.
constexpr PairRow kLinePairs[] = {
    {portImage, "Overflow_Overflow", "FG_OVERFLOW_CAM0"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_Pin0", "FG_TRIGGER_INPUT0_RISING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_NotPin0", "FG_TRIGGER_INPUT0_FALLING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_Pin1", "FG_TRIGGER_INPUT1_RISING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_NotPin1", "FG_TRIGGER_INPUT1_FALLING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_Pin2", "FG_TRIGGER_INPUT2_RISING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_NotPin2", "FG_TRIGGER_INPUT2_FALLING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_Pin3", "FG_TRIGGER_INPUT3_RISING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_NotPin3", "FG_TRIGGER_INPUT3_FALLING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_Pin4", "FG_TRIGGER_INPUT4_RISING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_NotPin4", "FG_TRIGGER_INPUT4_FALLING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_Pin5", "FG_TRIGGER_INPUT5_RISING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_NotPin5", "FG_TRIGGER_INPUT5_FALLING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_Pin6", "FG_TRIGGER_INPUT6_RISING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_NotPin6", "FG_TRIGGER_INPUT6_FALLING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_Pin7", "FG_TRIGGER_INPUT7_RISING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputEvents_NotPin7", "FG_TRIGGER_INPUT7_FALLING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputFrontEvents_FrontPin0", "FG_TRIGGER_FRONT_GPI0_RISING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputFrontEvents_FrontNotPin0", "FG_TRIGGER_FRONT_GPI0_FALLING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputFrontEvents_FrontPin1", "FG_TRIGGER_FRONT_GPI1_RISING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputFrontEvents_FrontNotPin1", "FG_TRIGGER_FRONT_GPI1_FALLING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputFrontEvents_FrontPin2", "FG_TRIGGER_FRONT_GPI2_RISING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputFrontEvents_FrontNotPin2", "FG_TRIGGER_FRONT_GPI2_FALLING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputFrontEvents_FrontPin3", "FG_TRIGGER_FRONT_GPI3_RISING"},
    {sharedTrigger, "Trigger_Inputs_InputEvents_InputFrontEvents_FrontNotPin3", "FG_TRIGGER_FRONT_GPI3_FALLING"},
    {portTrigger, "Trigger_Events_Events_LVAL_FVAL_Cam0FrameStart", "FG_START_OF_FRAME_CAM_PORT_0"},
    {portTrigger, "Trigger_Events_Events_LVAL_FVAL_Cam0FrameEnd", "FG_END_OF_FRAME_CAM_PORT_0"},
    {portTrigger, "Trigger_Events_Events_LVAL_FVAL_Cam0LineStart", "FG_START_OF_LINE_CAM_PORT_0"},
    {portTrigger, "Trigger_Events_Events_LVAL_FVAL_Cam0LineEnd", "FG_END_OF_LINE_CAM_PORT_0"},
    {sharedTrigger, "Trigger_Events_Events_LVAL_FVAL_CustomSignalEvent0", "FG_CUSTOM_SIGNAL_EVENT_0"},
    {sharedTrigger, "Trigger_Events_Events_LVAL_FVAL_CustomSignalEvent1", "FG_CUSTOM_SIGNAL_EVENT_1"},
};

// A per-port row names its port by a single digit 0 in each text (the design
// text of the overflow row has none: its process is the port).
constexpr bool onlyPortDigit(std::string_view text, int most) {
    // Counts the '0's and rejects any other digit, so the only digit a per-port text can hold is
    // its port digit.
    int zeros = 0;
    for (char c : text) {
        if (c >= '1' && c <= '9') return false;
        zeros += c == '0';
    }
    return zeros <= most;
}
// Shared-trigger rows are skipped because they keep their digits (Pin1, GPI3) for every port. A
// per-port design text may have no '0' or one '0', and a per-port SDK text must have exactly one,
// so portForm's rewrite of every '0' changes only the port digit.
constexpr bool rowsWellFormed(std::span<const PairRow> rows) {
    for (const PairRow& row : rows) {
        if (row.where == sharedTrigger) continue;
        if (!onlyPortDigit(row.design, 1) || !onlyPortDigit(row.sdk, 1)) return false;
        if (std::string_view(row.sdk).find('0') == std::string_view::npos) return false;
    }
    return true;
}
// The build fails if any row breaks these rules, so portForm can rely on them at run time.
static_assert(rowsWellFormed(kAreaPairs) && rowsWellFormed(kLinePairs));

// The port is written as the single character '0' + port; shared rows come back unchanged.
// Example: "FG_OVERFLOW_CAM0" for port 1 becomes "FG_OVERFLOW_CAM1".
std::string portForm(std::string_view text, Where where, int port) {
    std::string out(text);
    if (where != sharedTrigger) std::replace(out.begin(), out.end(), '0', char('0' + port));
    return out;
}

// Image processes are numbered 0 to portCount(d) - 1 and the trigger process comes right after
// them. Example for a two-port area deliverable, port 1: the overflow row gives
// "Device1_Process1_Overflow_Overflow" / "FG_OVERFLOW_CAM1", and the frame-start row gives
// "Device1_Process2_Trigger_Monitoring_FVALEvents_Cam1_FrameStart" /
// "FG_START_OF_FRAME_CAM_PORT_1".
std::vector<EventPair> buildPairs(Deliverable d, int port) {
    const std::span<const PairRow> rows = isScan(d) ? std::span<const PairRow>(kLinePairs) : kAreaPairs;
    const int triggerProcess = portCount(d);
    std::vector<EventPair> pairs;
    // There is exactly one pair per row, so the vector never reallocates.
    pairs.reserve(rows.size());
    for (const PairRow& row : rows) {
        const int process = row.where == portImage ? port : triggerProcess;
        pairs.push_back({"Device1_Process" + std::to_string(process) + "_" + portForm(row.design, row.where, port),
                         portForm(row.sdk, row.where, port)});
    }
    return pairs;
}

using PairTables = std::array<std::array<std::vector<EventPair>, kMaxPorts>, kDeliverableCount>;

// Built once, on the first call, and kept until the process ends, which is why eventPairs can
// return spans into it and why EventTable entries can point at the SDK strings. Ports a
// deliverable lacks keep empty vectors.
const PairTables& pairTables() {
    static const PairTables tables = [] {
        PairTables all;
        for (Deliverable d : kAllDeliverables) {
            for (int port = 0; port < portCount(d); ++port)
                all[size_t(d)][size_t(port)] = buildPairs(d, port);
        }
        return all;
    }();
    return tables;
}

}  // namespace

// A negative port, or one at or past portCount(d), gets an empty span instead of indexing the
// table.
std::span<const EventPair> eventPairs(Deliverable d, int port) {
    if (port < 0 || port >= portCount(d)) return {};
    return pairTables()[size_t(d)][size_t(port)];
}

// Example: the input [("A",3), ("B",1), ("A",5)] sorts to A3, A5, B1, so names holds A→5 and B→1.
// The last array gets bit 1 = B, bit 3 = A and bit 5 = A. So nameOf(1 << 3) still answers "A"
// while maskOf("A") gives 1 << 5.
EventTable EventTable::fromPublished(std::span<const Entry> published) {
    EventTable table;
    // By name, the later of equal names last; each run of equal names keeps
    // its last entry.
    std::vector<Entry> sorted(published.begin(), published.end());
    // The sort is stable so that equal names keep their publishing order, and the last one in each
    // run is the one published last.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
        return std::string_view(a.name) < std::string_view(b.name);
    });
    // The size check comes first so sorted[i + 1] is never read past the end.
    const auto lastOfItsName = [&sorted](size_t i) {
        return i + 1 == sorted.size() || std::string_view(sorted[i].name) != sorted[i + 1].name;
    };
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (lastOfItsName(i)) table.names.push_back(sorted[i]);
    }
    // By mask, the name written last.
    std::array<const char*, kMaxPublishedEvents> last{};
    // entry.bit indexes a 64-entry array. buildEventTable keeps every bit below
    // kMaxPublishedEvents because it reads no more events than that.
    for (const Entry& entry : published)
        last[entry.bit] = entry.name;
    // Walking bits upward leaves masks in ascending bit order, which is the order nameOf's binary
    // search needs.
    for (size_t bit = 0; bit < last.size(); ++bit) {
        if (last[bit] != nullptr) table.masks.push_back({last[bit], uint8_t(bit)});
    }
    // Held as long as the applet object: no spare capacity.
    table.names.shrink_to_fit();
    table.masks.shrink_to_fit();
    return table;
}

// The comparison views the entry's name as a string_view, the same byte order fromPublished sorted
// names by, so lower_bound lands on the one entry for that name if there is one.
std::optional<uint64_t> EventTable::maskOf(std::string_view name) const {
    const auto it = std::lower_bound(names.begin(), names.end(), name,
                                     [](const Entry& entry, std::string_view key) { return entry.name < key; });
    if (it == names.end() || it->name != name) return std::nullopt;
    return it->mask();
}

const char* EventTable::nameOf(uint64_t mask) const {
    // Zero and masks with more than one bit set have no name. Example: 0x20 passes and gives bit
    // 5; 0x30 gets null.
    if (!std::has_single_bit(mask)) return nullptr;
    const auto bit = uint8_t(std::countr_zero(mask));
    const auto it = std::lower_bound(masks.begin(), masks.end(), bit,
                                     [](const Entry& entry, uint8_t key) { return entry.bit < key; });
    return it != masks.end() && it->bit == bit ? it->name : nullptr;
}

// Event i is given bit i, i.e. mask 1 << i. Reading stops at the first index that answers nothing,
// or after 64 events.
EventTable buildEventTable(Deliverable d, const DesignEventSource& eventAt, WarningSink& warnings) {
    // The names are the design's own texts, which outlive the table.
    struct Event {
        const char* name;  // null for an event without one
        int32_t kind;
    };
    // Events without a name keep their place in the list, so later events still have the bit of
    // their own index.
    std::vector<Event> events;
    for (int index = 0; index < kMaxPublishedEvents; ++index) {
        const std::optional<DesignEvent> event = eventAt(index);
        if (!event) break;
        events.push_back({event->name, event->kind});
    }
    // The named events by name, the lowest index first among equal names, so
    // that a pair finds the first event of its name as a scan in order would.
    struct Named {
        std::string_view name;
        size_t index;
        // std::sort is not stable, so the index breaks ties between equal names, and lower_bound
        // then finds the lowest index of a name.
        bool operator<(const Named& other) const {
            return name != other.name ? name < other.name : index < other.index;
        }
    };
    std::vector<Named> byName;
    byName.reserve(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].name) byName.push_back({events[i].name, i});
    }
    std::sort(byName.begin(), byName.end());
    // Returns the lowest index among events with that name, or nothing when no event has it.
    const auto indexOf = [&byName](std::string_view name) -> std::optional<size_t> {
        const auto it = std::lower_bound(byName.begin(), byName.end(), name,
                                         [](const Named& named, std::string_view key) { return named.name < key; });
        if (it == byName.end() || it->name != name) return std::nullopt;
        return it->index;
    };

    std::vector<EventTable::Entry> published;
    // The order of pushes decides which entry wins. For each port, the kind-1 events come first
    // and that port's pairs after them, so a pair's SDK name is written after the design names.
    // With two ports, a kind-1 event named only by port 0's pairs ends up with its design name
    // from nameOf, because port 1's pass pushes the kind-1 events again.
    for (int port = 0; port < portCount(d); ++port) {
        for (size_t i = 0; i < events.size(); ++i) {
            // uint8_t(i) fits because i is below kMaxPublishedEvents.
            if (events[i].name && events[i].kind == 1) published.push_back({events[i].name, uint8_t(i)});
        }
        for (const EventPair& pair : eventPairs(d, port)) {
            if (const std::optional<size_t> found = indexOf(pair.design)) {
                // The name points into pairTables' strings, which last for the process.
                published.push_back({pair.sdk.c_str(), uint8_t(*found)});
            } else if (warnings.enabled()) {
                warnings.warn("cannot retrieve event id for internal event: '" + pair.design + "'");
            }
        }
    }
    return EventTable::fromPublished(published);
}

}  // namespace kelo::applet::catalogue
