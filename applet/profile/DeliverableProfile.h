// What makes one deliverable differ from the others: plain data, one row per
// deliverable. The applet library is compiled once; each plug-in's entry
// translation unit selects its row through thisDeliverable().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "catalogue/Deliverable.h"
#include "catalogue/EnumTables.h"

namespace kelo::applet {

enum class ScanKind : unsigned char { area, line };
enum class ColourKind : unsigned char { mosaic, color, mono };

using EnumRows = std::span<const catalogue::EnumTableEntry>;

// Enumeration tables of the description that follow the DMA port.
struct PortTables {
    EnumRows outputSignals;     // area scan: camera-out and output selects; line scan: camera trigger and GPO sources
    EnumRows areaTriggerModes;  // FG_AREATRIGGERMODE (area scan)
    EnumRows analyzerSignals;   // custom signal events and signal analyzers (line scan)
};

// What the parameter description publishes differently per deliverable: the
// limits its rows name symbolically and the tables that follow the colour.
struct DescriptionProfile {
    uint32_t minWidth, maxWidth, widthStep;  // sensor and ROI width
    uint32_t minHeight, maxHeight;           // sensor and ROI height
    uint32_t lutElements, lutMaximum;        // lookup-table values
    double gainMaximum;                      // FG_PROCESSING_GAIN
    uint32_t simulatorMaxWidth;              // simulator width and line gap
    uint32_t simulatorMinParts;              // simulator active and passive parts
    EnumRows pixelFormats;                   // FG_PIXELFORMAT
    EnumRows outputFormats;                  // FG_FORMAT
    std::array<PortTables, kMaxPorts> ports;
};

struct DeliverableProfile {
    Deliverable deliverable;
    const char* name;     // applet name; the design file is name + ".hap"
    const char* version;  // version text
    int portCount;        // DMA ports: 2 (twin) or 1 (solo)
    ScanKind scan;
    ColourKind colour;
    DescriptionProfile description;
};

inline constexpr const char* kManufacturer = "Kelomar";
inline constexpr int kAppletId = 0;
// The type of the design files the applets load.
inline constexpr int kDesignFileType = 1878;

// The tables the description rows of the profiles name.
inline constexpr EnumRows kBayerPixels = catalogue::enum_tables::cxp_pixel_format_bayer8_10_12_14;
inline constexpr EnumRows kRgbPixels = catalogue::enum_tables::cxp_pixel_format_rgb8_10_12_14_16;
inline constexpr EnumRows kMonoPixels = catalogue::enum_tables::cxp_pixel_format_mono8_10_12_14_16;
inline constexpr EnumRows kColourOutput = catalogue::enum_tables::FormatColor24_30_36_42_48;
inline constexpr EnumRows kGrayOutput = catalogue::enum_tables::FormatGray8_10_12_14_16;
inline constexpr std::array<PortTables, kMaxPorts> kTwinAreaPorts{{
    {catalogue::enum_tables::SignalMappingEx_2Port_Process0, catalogue::enum_tables::AreaTriggerModes, {}},
    {catalogue::enum_tables::SignalMappingEx_2Port_Process1, catalogue::enum_tables::AreaTriggerModesPlusSync, {}},
}};
inline constexpr std::array<PortTables, kMaxPorts> kSoloAreaPorts{{
    {catalogue::enum_tables::SignalMappingEx_1Port_Process0, catalogue::enum_tables::AreaTriggerModes, {}},
}};
inline constexpr std::array<PortTables, kMaxPorts> kTwinLinePorts{{
    {catalogue::enum_tables::SignalMappingLine_2Cam, {}, catalogue::enum_tables::SignalMappingAnalyzer_2Cam},
    {catalogue::enum_tables::SignalMappingLine_2Cam, {}, catalogue::enum_tables::SignalMappingAnalyzer_2Cam},
}};
inline constexpr std::array<PortTables, kMaxPorts> kSoloLinePorts{{
    {catalogue::enum_tables::SignalMappingLine_1Cam, {}, catalogue::enum_tables::SignalMappingAnalyzer_1Cam},
}};

// Indexed by Deliverable.
inline constexpr std::array<DeliverableProfile, kDeliverableCount> kProfiles{{
    // deliverable                     name                 version ports scan             colour
    //  description: Wmin Wmax Wstep Hmin Hmax, LUT elements and maximum, gain maximum,
    //               simulator width maximum and parts minimum, pixel and output formats, port tables
    {Deliverable::twin_frame_mosaic, "twin_frame_mosaic", "2.6", 2, ScanKind::area, ColourKind::mosaic,
     {16, 16384, 8, 4, 65535, 16384, 16383, 16384, 131088, 4, kBayerPixels, kColourOutput, kTwinAreaPorts}},
    {Deliverable::twin_frame_color,  "twin_frame_color",  "2.4", 2, ScanKind::area, ColourKind::color,
     {12, 65536, 4, 1, 65535, 16384, 65535, 16384, 393264, 1, kRgbPixels, kColourOutput, kTwinAreaPorts}},
    {Deliverable::twin_frame_mono,   "twin_frame_mono",   "2.6", 2, ScanKind::area, ColourKind::mono,
     {8, 65536, 8, 1, 65535, 16384, 65535, 16384, 131088, 1, kMonoPixels, kGrayOutput, kTwinAreaPorts}},
    {Deliverable::twin_scan_color,   "twin_scan_color",   "2.6", 2, ScanKind::line, ColourKind::color,
     {12, 65536, 4, 1, 8388607, 16384, 65535, 16384, 393264, 1, kRgbPixels, kColourOutput, kTwinLinePorts}},
    {Deliverable::twin_scan_mono,    "twin_scan_mono",    "2.6", 2, ScanKind::line, ColourKind::mono,
     {8, 65536, 8, 1, 8388607, 16384, 65535, 16384, 131088, 1, kMonoPixels, kGrayOutput, kTwinLinePorts}},
    {Deliverable::solo_frame_mosaic, "solo_frame_mosaic", "2.5", 1, ScanKind::area, ColourKind::mosaic,
     {16, 49152, 8, 4, 65535, 16384, 16383, 16384, 131088, 4, kBayerPixels, kColourOutput, kSoloAreaPorts}},
    {Deliverable::solo_scan_color,   "solo_scan_color",   "2.5", 1, ScanKind::line, ColourKind::color,
     {12, 65536, 4, 1, 8388607, 16384, 65535, 16384, 393264, 1, kRgbPixels, kColourOutput, kSoloLinePorts}},
    {Deliverable::solo_frame_color,  "solo_frame_color",  "2.3", 1, ScanKind::area, ColourKind::color,
     {12, 65536, 4, 1, 65535, 16384, 65535, 16384, 393264, 1, kRgbPixels, kColourOutput, kSoloAreaPorts}},
    {Deliverable::solo_scan_mono,    "solo_scan_mono",    "2.5", 1, ScanKind::line, ColourKind::mono,
     {16, 65536, 16, 1, 8388607, 65536, 65535, 65536, 131088, 1, kMonoPixels, kGrayOutput, kSoloLinePorts}},
    {Deliverable::solo_frame_mono,   "solo_frame_mono",   "2.5", 1, ScanKind::area, ColourKind::mono,
     {16, 65536, 16, 1, 65535, 65536, 65535, 65536, 131088, 1, kMonoPixels, kGrayOutput, kSoloAreaPorts}},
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
