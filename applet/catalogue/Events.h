// The events an applet publishes: the design's own events of kind 1 under
// their design names, and a fixed list of design events per DMA port under
// SDK event names such as FG_TRIGGER_INPUT0_RISING. An event's mask is
// 1 << its index in the design's event list.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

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
// names it answers stay valid until buildEventMaps returns.
using DesignEventSource = std::function<std::optional<DesignEvent>(int index)>;

// A design event name and the SDK event name it is published under.
struct EventPair {
    std::string design;
    std::string sdk;
};

// The pairs of a DMA port of the deliverable, in search order; empty for a
// port the deliverable lacks.
std::span<const EventPair> eventPairs(Deliverable d, int port);

struct EventMaps {
    std::map<std::string, uint64_t, std::less<>> nameToMask;
    std::map<uint64_t, std::string> maskToName;  // the name written last per mask
};

// Reads the design's events through `eventAt` and builds both maps: per port,
// first the design's kind-1 events under their own names, then the port's
// pairs under their SDK names. A pair whose design event the design lacks is
// reported to `warnings` and its SDK name stays unknown.
EventMaps buildEventMaps(Deliverable d, const DesignEventSource& eventAt, WarningSink& warnings);

}  // namespace kelo::applet::catalogue
