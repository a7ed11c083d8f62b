// What makes one deliverable differ from the others: plain data, one row per
// deliverable. The applet library is compiled once; each plug-in's entry
// translation unit selects its row through thisDeliverable().
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "catalogue/Deliverable.h"

namespace kelo::applet {

enum class ScanKind : unsigned char { area, line };
enum class ColourKind : unsigned char { mosaic, color, mono };

struct DeliverableProfile {
    Deliverable deliverable;
    const char* name;     // applet name; the design file is name + ".hap"
    const char* version;  // version text
    int portCount;        // DMA ports: 2 (twin) or 1 (solo)
    ScanKind scan;
    ColourKind colour;
};

inline constexpr const char* kManufacturer = "Kelomar";
inline constexpr int kAppletId = 0;

// Indexed by Deliverable.
inline constexpr std::array<DeliverableProfile, kDeliverableCount> kProfiles{{
    // deliverable                     name                 version ports scan             colour
    {Deliverable::twin_frame_mosaic, "twin_frame_mosaic", "2.6", 2, ScanKind::area, ColourKind::mosaic},
    {Deliverable::twin_frame_color,  "twin_frame_color",  "2.4", 2, ScanKind::area, ColourKind::color},
    {Deliverable::twin_frame_mono,   "twin_frame_mono",   "2.6", 2, ScanKind::area, ColourKind::mono},
    {Deliverable::twin_scan_color,   "twin_scan_color",   "2.6", 2, ScanKind::line, ColourKind::color},
    {Deliverable::twin_scan_mono,    "twin_scan_mono",    "2.6", 2, ScanKind::line, ColourKind::mono},
    {Deliverable::solo_frame_mosaic, "solo_frame_mosaic", "2.5", 1, ScanKind::area, ColourKind::mosaic},
    {Deliverable::solo_scan_color,   "solo_scan_color",   "2.5", 1, ScanKind::line, ColourKind::color},
    {Deliverable::solo_frame_color,  "solo_frame_color",  "2.3", 1, ScanKind::area, ColourKind::color},
    {Deliverable::solo_scan_mono,    "solo_scan_mono",    "2.5", 1, ScanKind::line, ColourKind::mono},
    {Deliverable::solo_frame_mono,   "solo_frame_mono",   "2.5", 1, ScanKind::area, ColourKind::mono},
}};

constexpr const DeliverableProfile& profileOf(Deliverable d) { return kProfiles[static_cast<size_t>(d)]; }

// The row of an applet name, or null.
constexpr const DeliverableProfile* findProfile(std::string_view name) {
    for (const auto& profile : kProfiles)
        if (name == profile.name)
            return &profile;
    return nullptr;
}

// The rows agree with the deliverable sets the catalogue uses.
consteval bool profilesAgreeWithSets() {
    for (size_t i = 0; i < kProfiles.size(); ++i) {
        const auto& p = kProfiles[i];
        const auto d = p.deliverable;
        const ColourKind colour = deliverables::mosaic.contains(d) ? ColourKind::mosaic
                                  : deliverables::mono.contains(d) ? ColourKind::mono
                                                                   : ColourKind::color;
        if (static_cast<size_t>(d) != i || p.portCount != (isTwin(d) ? 2 : 1) ||
            (p.scan == ScanKind::line) != isScan(d) || p.colour != colour)
            return false;
    }
    return true;
}
static_assert(profilesAgreeWithSets());

// Defined by each plug-in's entry translation unit.
const DeliverableProfile& thisDeliverable();

} // namespace kelo::applet
