// The events an applet publishes: the design's own events of kind 1 under
// their design names, and a fixed list of design events per DMA port under
// SDK event names such as FG_TRIGGER_INPUT0_RISING. An event's mask is
// 1 << its index in the design's event list.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Deliverable.h"
#include "catalogue/WarningSink.h"

namespace kelo::applet::catalogue {

// Only the first 64 design events can have a mask; later ones are not
// published at all.
inline constexpr int kMaxPublishedEvents = 64;

// An entry of the design's event list as the design runtime reports it.
struct DesignEvent {
    const char* name;  // may be null: such an event is skipped
    int32_t kind;      // only kind 1 is published under its design name
};

// Answers the design's event at an index, or nothing past the last one. The
// names it answers must stay valid as long as the table built from them: an
// applet's design texts live as long as the applet object.
using DesignEventSource = std::function<std::optional<DesignEvent>(int index)>;

// A design event name and the SDK event name it is published under.
struct EventPair {
    std::string design;
    std::string sdk;
};

// The pairs of a DMA port of the deliverable, in search order; empty for a
// port the deliverable lacks. The texts live as long as the process.
std::span<const EventPair> eventPairs(Deliverable d, int port);

// The published event names and masks, both ways. Every mask is a single
// bit (below kMaxPublishedEvents); a name published again takes the later
// mask, and a mask answers the name published with it last. Names point to
// the design's texts or to the pairs, never copied: 8 to 16 bytes a name.
class EventTable {
public:
    struct Entry {
        const char* name;
        uint8_t bit;
        uint64_t mask() const { return uint64_t(1) << bit; }
    };

    // The mask of a published name; nothing for an unknown one.
    std::optional<uint64_t> maskOf(std::string_view name) const;
    // The name published last with `mask`; null for a mask without one.
    const char* nameOf(uint64_t mask) const;

    // One entry per name, in ascending byte order of the names.
    std::span<const Entry> byName() const { return names; }
    // One entry per mask with a name, in ascending order of the masks.
    std::span<const Entry> byMask() const { return masks; }

    // Publishes names in order: a later (name, bit) overrides an earlier
    // one with the same name or bit.
    static EventTable fromPublished(std::span<const Entry> published);

private:
    std::vector<Entry> names;
    std::vector<Entry> masks;
};

// Reads the design's events through `eventAt` and publishes them: per port,
// first the design's kind-1 events under their own names, then the port's
// pairs under their SDK names. A pair whose design event the design lacks is
// reported to `warnings` and its SDK name stays unknown.
EventTable buildEventTable(Deliverable d, const DesignEventSource& eventAt, WarningSink& warnings);

}  // namespace kelo::applet::catalogue
