// The counts every deliverable publishes, written once: the catalogue, the
// configuration sections and the design images are checked against this
// table, and sim/designs/compose.py reads it to check the images it writes
// (one line per deliverable, in the form below). A row of the project's own
// raises the counts of the deliverables that have it, like any other row.
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelo::test {

struct PublishedCounts {
    const char* deliverable;
    int fixedNames;   // SDK names of the catalogue
    int writable;     // of them, those a typed write accepts
    int events;       // events the event pairs name (in the design and the SDK)
    int qorImage;     // design names resolved at start-up: the image processes
    int qorTrigger;   // and the trigger process
    int enumTables;   // enumeration tables
    int enumSymbols;  // symbols of the Info map
    int savedKeys;    // keys of a port section
    int cachedKeys;   // keys a load reads into the cache (phase 1)
    int appliedKeys;  // keys a load hands to the setters (phase 2)
};

// clang-format off
inline constexpr PublishedCounts kPublishedCounts[] = {
    {"twin_frame_mosaic", 161, 106, 40, 100, 165, 24, 125,  94, 87, 77},
    {"twin_frame_color",  162, 107, 40,  98, 165, 24, 114,  95, 88, 78},
    {"twin_frame_mono",   157, 102, 40,  88, 165, 24, 114,  92, 85, 75},
    {"twin_scan_color",   165, 111, 36, 166,  44, 26, 104, 114, 99, 87},
    {"twin_scan_mono",    160, 106, 36, 156,  44, 26, 104, 111, 96, 84},
    {"solo_frame_mosaic", 161, 106, 32,  59,  94, 22, 116,  94, 87, 77},
    {"solo_scan_color",   165, 111, 31,  92,  42, 26,  95, 114, 99, 87},
    {"solo_frame_color",  162, 107, 32,  58,  94, 22, 105,  95, 88, 78},
    {"solo_scan_mono",    159, 105, 31,  86,  42, 26,  95, 110, 95, 83},
    {"solo_frame_mono",   156, 101, 32,  52,  94, 22, 105,  91, 84, 74},
};
// clang-format on

// The last row of the list of names in the catalogue's table (the line-scan
// block ends it). The rows after it are the project's own, which the list
// lacks: they come after every listed row of each deliverable that has them,
// so the tests that restate the listed names, keys or writes of a
// deliverable take what these rows add from the rows themselves.
inline constexpr std::string_view kLastListedRow = "FG_CUSTOM_SIGNAL_EVENT_1_POLARITY";

// The rows of the project's own in `rows` (the catalogue's kSdkRows), in
// table order.
template <class Row, size_t N>
std::span<const Row> ownRows(const Row (&rows)[N]) {
    const Row* last =
        std::find_if(std::begin(rows), std::end(rows), [](const Row& row) { return row.name() == kLastListedRow; });
    if (last == std::end(rows)) throw std::logic_error("the catalogue lacks its last listed row");
    return {last + 1, std::end(rows)};
}

inline const PublishedCounts& publishedCounts(std::string_view deliverable) {
    for (const PublishedCounts& counts : kPublishedCounts)
        if (deliverable == counts.deliverable) return counts;
    throw std::invalid_argument("no published counts for " + std::string(deliverable));
}

}  // namespace kelo::test
