// The counts every deliverable publishes, written once: the catalogue, the
// configuration sections and the design images are checked against this
// table, and sim/designs/compose.py reads it to check the images it writes
// (one line per deliverable, in the form below).
#pragma once

#include <cstring>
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

inline const PublishedCounts& publishedCounts(std::string_view deliverable) {
    for (const PublishedCounts& counts : kPublishedCounts)
        if (deliverable == counts.deliverable) return counts;
    throw std::invalid_argument("no published counts for " + std::string(deliverable));
}

}  // namespace kelo::test
