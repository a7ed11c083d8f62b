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

// The fixed numbers the applet answers for reads of its own properties.
struct ReadConstants {
    int32_t appletVersion;      // FG_APPLET_VERSION
    int32_t appletRevision;     // FG_APPLET_REVISION
    int32_t lutImplementation;  // FG_LUT_IMPLEMENTATION_TYPE
    int32_t lutInBits;          // FG_LUT_IN_BITS: the lookup table has 2^lutInBits elements
    int32_t processingBits;     // FG_PIXELDEPTH and FG_LUT_OUT_BITS: the depth the processing keeps
};

// The largest sensor width at a right and at a left vantage point.
struct SensorWidthCaps {
    uint32_t right, left;
};

// The texts Info hands out (by Info code).
struct InfoTexts {
    const char* version;       // 4192
    const char* build;         // 4208: version, build date and time
    const char* category;      // 4112
    const char* className;     // 4128
    const char* description;   // 4096
    const char* designUid;     // 1043
    const char* bitstreamUid;  // 1044
};

struct DeliverableProfile {
    Deliverable deliverable;
    const char* name;     // applet name; the design file is name + ".hap"
    const char* version;  // version text
    int portCount;        // DMA ports: 2 (twin) or 1 (solo)
    ScanKind scan;
    ColourKind colour;
    DescriptionProfile description;
    ReadConstants constants;
    SensorWidthCaps sensorWidthCaps;
    double simulatorPixelRate;  // highest pixel rate of the camera simulator, per second
    uint32_t fillLevelBanks;    // frame-buffer banks of a port; its fill level is the highest of theirs
    int32_t processDataType;    // data type code of a process (Info 4704)
    InfoTexts info;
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

// The numbers every deliverable answers alike but for the processing depth
// (14 bits in the Bayer deliverables) and the lookup-table size.
constexpr ReadConstants readConstants(int32_t lutInBits, int32_t processingBits) {
    return {2, 1,
            catalogue::enum_tables::symbolValue(catalogue::enum_tables::LookupTableImplementations,
                                                "LUT_IMPLEMENTATION_FULL_LUT"),
            lutInBits, processingBits};
}

// The camera simulator's highest pixel rates: 1.5e9 in three one-port
// deliverables, just below 1e9 in the others.
inline constexpr double kFastSimulator = 1.5e9;
inline constexpr double kSimulator = 1e9 - 0x1p-23;  // the double next below 1e9

namespace info_texts {
inline constexpr const char* kBayer =
    "Captorix with support of PIXWAY technology, 14 bit image processing (per color component), white balancing "
    "and lookup table for one CoaXPress Bayer area scan camera with 2 ports (12.5 Gbps) and supported transfer "
    "speed of CXP-1 (1.250 Gbps) to CXP-6 (6.250 Gbps).";
inline constexpr const char* kRgbArea =
    "Captorix with support of PIXWAY technology, 16 bit image processing (per color component), white balancing "
    "and lookup table for one CoaXPress RGB area scan camera with 2 ports (25 Gbps) and supported transfer speed "
    "of CXP-1 (1.250 Gbps) to CXP-6 (6.250 Gbps).";
inline constexpr const char* kGrayArea =
    "Captorix with support of PIXWAY technology, 16 bit image processing, lookup table for one CoaXPress Gray "
    "area scan camera with 2 ports (12.5 Gbps) and supported transfer speed of CXP-1 (1.250 Gbps) to CXP-6 "
    "(6.250 Gbps).";
inline constexpr const char* kRgbLine =
    "Captorix with support of PIXWAY technology, 16 bit image processing (per color component), white balancing "
    "and lookup table(up to 14 Bit) for one CoaXPress RGB line scan camera with 2 ports (25 Gbps) and supported "
    "transfer speed of CXP-1 (1.250 Gbps) to CXP-6 (6.250 Gbps).";
inline constexpr const char* kGrayLine =
    "Captorix with support of PIXWAY technology, 16 bit image processing, lookup table for one CoaXPress Gray "
    "line scan camera with 2 ports (25 Gbps) and supported transfer speed of CXP-1 (1.250 Gbps) to CXP-6 "
    "(6.250 Gbps).";
}  // namespace info_texts

#define KELO_CLASS(type, sensor, color, lag)                                             \
    "class=standard,family=acquisition,type=" type ",sensortype=" sensor ",color=" color \
    ",interface=cxp,"                                                                    \
    "lag=" lag

// Indexed by Deliverable.
// clang-format off
inline constexpr std::array<DeliverableProfile, kDeliverableCount> kProfiles{{
    // deliverable                     name                 version ports scan             colour
    //  description: Wmin Wmax Wstep Hmin Hmax, LUT elements and maximum, gain maximum,
    //               simulator width maximum and parts minimum, pixel and output formats, port tables
    //  read constants (LUT input bits, processing bits), sensor width caps (right, left),
    //  simulator pixel rate, fill-level banks, process data type
    //  Info: version, build, category, class, description, design and bitstream ids
    {Deliverable::twin_frame_mosaic, "twin_frame_mosaic", "2.6", 2, ScanKind::area, ColourKind::mosaic,
     {16, 16384, 8, 4, 65535, 16384, 16383, 16384, 131088, 4, kBayerPixels, kColourOutput, kTwinAreaPorts},
     readConstants(14, 14), {16384, 16384}, kSimulator, 2, 10,
     {"2.1.2.6", "2.1.2.6.20180719.013205", "Captorix:Area", KELO_CLASS("dual", "area", "bayer", "1"),
      info_texts::kBayer, "7c1e52a4-3b9d-4e61-a2f0-5d8b9c3e1f07", "e2a94d61-0c7b-4f35-9e18-b6d2a7c40f93"}},
    {Deliverable::twin_frame_color,  "twin_frame_color",  "2.4", 2, ScanKind::area, ColourKind::color,
     {12, 65536, 4, 1, 65535, 16384, 65535, 16384, 393264, 1, kRgbPixels, kColourOutput, kTwinAreaPorts},
     readConstants(14, 16), {32768, 65536}, kSimulator, 2, 10,
     {"2.1.2.4", "2.1.2.4.20180719.013318", "Captorix:Area", KELO_CLASS("dual", "area", "rgb", "1"),
      info_texts::kRgbArea, "1f6b8d23-94ae-4c07-b5d1-3e2f7a9c6b48", "5d03c7e9-2a61-4b8f-8c4e-f19b0a7d3e52"}},
    {Deliverable::twin_frame_mono,   "twin_frame_mono",   "2.6", 2, ScanKind::area, ColourKind::mono,
     {8, 65536, 8, 1, 65535, 16384, 65535, 16384, 131088, 1, kMonoPixels, kGrayOutput, kTwinAreaPorts},
     readConstants(14, 16), {49152, 65536}, kSimulator, 2, 9,
     {"2.1.2.6", "2.1.2.6.20180719.013317", "Captorix:Area", KELO_CLASS("dual", "area", "gray", "1"),
      info_texts::kGrayArea, "a8d2f4c6-71b3-4e09-9f6a-0c5e3b8d2a17", "39c7e1b5-d40a-4f82-a6e3-8b1f5c9d7e04"}},
    {Deliverable::twin_scan_color,   "twin_scan_color",   "2.6", 2, ScanKind::line, ColourKind::color,
     {12, 65536, 4, 1, 8388607, 16384, 65535, 16384, 393264, 1, kRgbPixels, kColourOutput, kTwinLinePorts},
     readConstants(14, 16), {32768, 65536}, kSimulator, 2, 10,
     {"2.1.2.6", "2.1.2.6.20180719.013522", "Captorix:Line", KELO_CLASS("dual", "line", "rgb", "1"),
      info_texts::kRgbLine, "c4e9a7b2-5f18-4d63-b0c2-7a3d6e1f9b85", "80b5d2f7-3c6e-4a19-9d47-e2c1a5f8b360"}},
    {Deliverable::twin_scan_mono,    "twin_scan_mono",    "2.6", 2, ScanKind::line, ColourKind::mono,
     {8, 65536, 8, 1, 8388607, 16384, 65535, 16384, 131088, 1, kMonoPixels, kGrayOutput, kTwinLinePorts},
     readConstants(14, 16), {32768, 65536}, kSimulator, 2, 9,
     {"2.1.2.6", "2.1.2.6.20180719.013450", "Captorix:Line", KELO_CLASS("dual", "line", "gray", "1"),
      info_texts::kGrayLine, "6e3f1a9c-b827-4d54-a1e6-9c0b4d7f2e38", "f7a2c8e4-196d-4b30-8e5f-3d7b0c2a9e61"}},
    {Deliverable::solo_frame_mosaic, "solo_frame_mosaic", "2.5", 1, ScanKind::area, ColourKind::mosaic,
     {16, 49152, 8, 4, 65535, 16384, 16383, 16384, 131088, 4, kBayerPixels, kColourOutput, kSoloAreaPorts},
     readConstants(14, 14), {49152, 49152}, kFastSimulator, 4, 10,
     {"2.1.2.5", "2.1.2.5.20180719.015256", "Captorix:Area", KELO_CLASS("single", "area", "bayer", "2"),
      info_texts::kBayer, "2b9e7d41-c6a3-4f18-b2d9-5e0f8a1c7d36", "d6c1f3a8-e25b-4097-a4c8-1b7e9d3f0a25"}},
    {Deliverable::solo_scan_color,   "solo_scan_color",   "2.5", 1, ScanKind::line, ColourKind::color,
     {12, 65536, 4, 1, 8388607, 16384, 65535, 16384, 393264, 1, kRgbPixels, kColourOutput, kSoloLinePorts},
     readConstants(14, 16), {49152, 65536}, kSimulator, 4, 10,
     {"2.1.2.5", "2.1.2.5.20180719.015453", "Captorix:Line", KELO_CLASS("single", "line", "rgb", "2"),
      info_texts::kRgbLine, "95a4c2e8-0d7f-4b61-8e3a-c6f1b9d5a702", "4e8b1d6a-f3c9-4275-b0e4-a9d2c7f16b38"}},
    {Deliverable::solo_frame_color,  "solo_frame_color",  "2.3", 1, ScanKind::area, ColourKind::color,
     {12, 65536, 4, 1, 65535, 16384, 65535, 16384, 393264, 1, kRgbPixels, kColourOutput, kSoloAreaPorts},
     readConstants(14, 16), {49152, 65536}, kSimulator, 4, 10,
     {"2.1.2.3", "2.1.2.3.20180719.015431", "Captorix:Area", KELO_CLASS("single", "area", "rgb", "2"),
      info_texts::kRgbArea, "0d7c5b3e-8a2f-4e96-a7b1-f4c9e2d68a50", "b3f9e6c1-5d84-4a2e-9c07-6e1a8b4d2f79"}},
    {Deliverable::solo_scan_mono,    "solo_scan_mono",    "2.5", 1, ScanKind::line, ColourKind::mono,
     {16, 65536, 16, 1, 8388607, 65536, 65535, 65536, 131088, 1, kMonoPixels, kGrayOutput, kSoloLinePorts},
     readConstants(16, 16), {49152, 65536}, kFastSimulator, 4, 9,
     {"2.1.2.5", "2.1.2.5.20180719.015441", "Captorix:Line", KELO_CLASS("single", "line", "gray", "2"),
      info_texts::kGrayLine, "e5a1d8f3-2c6b-4970-b8e5-0f3c7a9d1b64", "71d4b9a2-e0f6-4c53-a8b2-d5e9c1f4a073"}},
    {Deliverable::solo_frame_mono,   "solo_frame_mono",   "2.5", 1, ScanKind::area, ColourKind::mono,
     {16, 65536, 16, 1, 65535, 65536, 65535, 65536, 131088, 1, kMonoPixels, kGrayOutput, kSoloAreaPorts},
     readConstants(16, 16), {49152, 65536}, kFastSimulator, 4, 9,
     {"2.1.2.5", "2.1.2.5.20180719.015354", "Captorix:Area", KELO_CLASS("single", "area", "gray", "2"),
      info_texts::kGrayArea, "3c8f6e2a-d19b-4a07-9e4c-b7a0f5d3c861", "a0e7c4b9-6f2d-4381-b5a6-2c8d1e7f9b40"}},
}};
// clang-format on
#undef KELO_CLASS

constexpr const DeliverableProfile& profileOf(Deliverable d) { return kProfiles[static_cast<size_t>(d)]; }

// The row of an applet name, or null.
constexpr const DeliverableProfile* findProfile(std::string_view name) {
    for (const auto& profile : kProfiles)
        if (name == profile.name) return &profile;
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
        // The lookup table's size is told twice: by its element count and by its input bits.
        if (p.description.lutElements != 1u << p.constants.lutInBits) return false;
    }
    return true;
}
static_assert(profilesAgreeWithSets());

// Defined by each plug-in's entry translation unit.
const DeliverableProfile& thisDeliverable();

}  // namespace kelo::applet
