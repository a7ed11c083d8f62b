// The arithmetic of the image geometry: the per-deliverable limits, the
// decoding of camera pixel formats, the frame buffer's memory limits, the
// maxima of the six size and offset parameters, the Bayer start pattern and
// the output-format shift. Plain functions of plain values, so the setters
// stay a sequence of steps.
//
// Sizes, offsets and their sums are carried in 64 bits: the cached values can
// come unchecked from a configuration file, and no limit or sum may wrap. A
// maximum below 0 means that no value fits.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "catalogue/EnumTables.h"
#include "catalogue/OutputFormats.h"
#include "catalogue/SdkCatalogue.h"
#include "profile/DeliverableProfile.h"
#include "setter/SetterSupport.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet::geometry {

using catalogue::SdkParam;
using setter::kErrValueRefused;

using errors::kErrAccessRefused;

// ---------------------------------------------------------------- limits per deliverable

struct Limits {
    uint32_t horizontal;  // HL: largest x offset + width at a left vantage point
    uint32_t vertical;    // VL: largest height
    uint32_t minWidth;    // also the smallest sensor width
    uint32_t widthStep;   // width and x offset
    uint32_t minHeight;   // also the smallest sensor height
    uint32_t capRight;    // largest sensor width at a right vantage point
    uint32_t capLeft;     // ... at a left one
    bool lineScan;        // no buffer y offset; no vertical bound at a top vantage point
    bool bayer;           // Bayer start pattern follows the geometry
};

constexpr Limits limitsOf(const DeliverableProfile& p) {
    const DescriptionProfile& d = p.description;
    const SensorWidthCaps caps = p.sensorWidthCaps;
    return {d.maxWidth,
            d.maxHeight,
            d.minWidth,
            d.widthStep,
            d.minHeight,
            caps.right,
            caps.left,
            p.scan == ScanKind::line,
            p.colour == ColourKind::mosaic};
}

// The central check counts the step from the minimum; the width must be a
// multiple of the step itself, which is the same while every minimum width
// is one.
constexpr bool minimumWidthsOnTheStep() {
    for (const DeliverableProfile& p : kProfiles)
        if (p.description.minWidth % p.description.widthStep != 0) return false;
    return true;
}
static_assert(minimumWidthsOnTheStep());

// ---------------------------------------------------------------- vantage points

// 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right. Any other value
// (only a configuration file can cache one) counts as top-left.
namespace vantage {
consteval int32_t point(const char* symbol) {
    return catalogue::enum_tables::symbolValue(catalogue::enum_tables::VantagPointsAll, symbol);
}
inline constexpr int32_t kTopRight = point("FG_VANTAGEPOINT_TOP_RIGHT");
inline constexpr int32_t kBottomLeft = point("FG_VANTAGEPOINT_BOTTOM_LEFT");
inline constexpr int32_t kBottomRight = point("FG_VANTAGEPOINT_BOTTOM_RIGHT");
}  // namespace vantage
constexpr bool isRight(int32_t vantagePoint) {
    return vantagePoint == vantage::kTopRight || vantagePoint == vantage::kBottomRight;
}
constexpr bool isBottom(int32_t vantagePoint) {
    return vantagePoint == vantage::kBottomLeft || vantagePoint == vantage::kBottomRight;
}

// ---------------------------------------------------------------- pixel formats

// Bits 8 to 15 the family (1 mono, 3 Bayer, 4 RGB), bits 4 to 7 the Bayer
// pattern, bits 0 to 3 the depth (1 to 5 for 8 to 16 bits per component).
constexpr uint32_t componentDepth(int32_t code) {
    const int32_t field = code & 0xF;
    return field >= 1 && field <= 5 ? uint32_t(6 + 2 * field) : 0;
}

// 0 when the code has no valid depth.
constexpr uint32_t bitsPerPixel(int32_t code) {
    const bool rgb = ((code >> 8) & 0xFF) == 4;
    return componentDepth(code) * (rgb ? 3 : 1);
}

// The start pattern of the design's demosaicing for a Bayer code: GR 3,
// RG 2, GB 0, BG 1.
constexpr int32_t bayerPatternOf(int32_t code) {
    constexpr int32_t kByField[] = {-1, 3, 2, 0, 1};
    const int32_t field = (code >> 4) & 0xF;
    return field >= 1 && field <= 4 ? kByField[field] : -1;
}

// ---------------------------------------------------------------- geometry state

// The eight cached values of a port, as its setters see them.
struct State {
    int32_t pixelFormat;
    int32_t vantagePoint;
    uint32_t sensorWidth, sensorHeight;
    uint32_t width, height;
    uint32_t xOffset, yOffset;
};

// The frame buffer's DRAM bank and link as the design reports them.
struct FrameBufferMemory {
    uint32_t addressWidth;  // A: the bank holds 2^A words
    uint32_t dataWidth;     // D: bits per word
    uint32_t parallelism;   // P: pixels per link clock (sensor width only)
};

// floor(D * 2^A / (b * (other + D - 1))): the memory width (other = sensor
// height) or memory height (other = sensor width) of a mirrored frame with b
// bits per pixel. The design values are refused with -2031 where the formula
// has no meaning, a divisor of 0 from the cached values with -6000. Exact for
// any 32-bit inputs: the quotient is formed bit by bit, so 2^A * D never has
// to fit 64 bits.
constexpr uint64_t memoryLimit(const FrameBufferMemory& m, uint32_t bits, uint32_t other) {
    if (m.addressWidth < 1 || m.addressWidth > 40 || m.dataWidth == 0) throw kErrAccessRefused;
    const uint64_t divisor = uint64_t(bits) * (uint64_t(other) + m.dataWidth - 1);
    if (divisor == 0) throw kErrValueRefused;
    uint64_t quotient = m.dataWidth / divisor;
    uint64_t remainder = m.dataWidth % divisor;
    for (uint32_t i = 0; i < m.addressWidth; ++i) {
        quotient <<= 1;
        remainder <<= 1;
        if (remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1;
        }
    }
    return quotient;
}

// What a maximum needs from the design: none, A and D, or P, A and D.
enum class MemoryNeed : uint8_t { none, addressAndData, all };

// The design values the range update of `param` reads in state `s`; the
// sensor width's reads all three whatever the vantage point.
constexpr MemoryNeed memoryNeedOf(SdkParam param, const State& s) {
    using enum SdkParam;
    switch (param) {
    case FG_SENSORWIDTH: return MemoryNeed::all;
    case FG_SENSORHEIGHT: return isBottom(s.vantagePoint) ? MemoryNeed::addressAndData : MemoryNeed::none;
    case FG_WIDTH:
    case FG_XOFFSET:
        return isBottom(s.vantagePoint) && !isRight(s.vantagePoint) ? MemoryNeed::addressAndData : MemoryNeed::none;
    default: return MemoryNeed::none;
    }
}

// The design values a setter reads to check its maximum: those of its range
// update, but the sensor width's setter reads nothing at a top vantage
// point, where its maximum is the cap alone.
constexpr MemoryNeed checkedMemoryNeedOf(SdkParam param, const State& s) {
    if (param == SdkParam::FG_SENSORWIDTH && !isBottom(s.vantagePoint)) return MemoryNeed::none;
    return memoryNeedOf(param, s);
}

// The largest value `param` (one of the six sizes and offsets) may take in
// state `s`; below 0 when none fits. `memory` holds what memoryNeedOf (or
// checkedMemoryNeedOf) asked for.
constexpr int64_t maximumOf(SdkParam param, const State& s, const Limits& l, const FrameBufferMemory& memory) {
    using enum SdkParam;
    const bool right = isRight(s.vantagePoint);
    const bool bottom = isBottom(s.vantagePoint);
    const uint32_t bits = bitsPerPixel(s.pixelFormat);
    // The right edge of the region: the sensor's at a right vantage point, at
    // a left one the horizontal limit, lowered by the memory when mirrored
    // vertically.
    const auto horizontalBound = [&]() -> int64_t {
        if (right) return s.sensorWidth;
        if (!bottom) return l.horizontal;
        return int64_t(std::min<uint64_t>(memoryLimit(memory, bits, s.sensorHeight), l.horizontal));
    };
    // The bottom edge: the sensor's at a bottom vantage point, else the
    // vertical limit, which in line scan bounds each value on its own.
    const auto verticalBound = [&](uint32_t other) -> int64_t {
        if (bottom) return int64_t(s.sensorHeight) - other;
        return l.lineScan ? int64_t(l.vertical) : int64_t(l.vertical) - other;
    };
    switch (param) {
    case FG_SENSORWIDTH: {
        const uint32_t cap = right ? l.capRight : l.capLeft;
        if (!bottom) return cap;
        if (memory.parallelism == 0) throw kErrAccessRefused;
        const uint64_t width = memoryLimit(memory, bits, s.sensorHeight);
        return int64_t(std::min<uint64_t>(cap, width / memory.parallelism * memory.parallelism));
    }
    case FG_SENSORHEIGHT:
        if (!bottom) return l.vertical;
        return int64_t(std::min<uint64_t>(memoryLimit(memory, bits, s.sensorWidth), l.vertical));
    case FG_WIDTH: return horizontalBound() - s.xOffset;
    case FG_XOFFSET: return horizontalBound() - s.width;
    case FG_HEIGHT: return verticalBound(s.yOffset);
    case FG_YOFFSET: return verticalBound(s.height);
    default: throw kErrValueRefused;
    }
}

// The smallest value of the six sizes and offsets.
constexpr uint32_t minimumOf(SdkParam param, const Limits& l) {
    using enum SdkParam;
    switch (param) {
    case FG_SENSORWIDTH:
    case FG_WIDTH: return l.minWidth;
    case FG_SENSORHEIGHT:
    case FG_HEIGHT: return l.minHeight;
    default: return 0;
    }
}

// Containment of the region in the sensor: x offset + width within the
// sensor width at a right vantage point and the horizontal limit at a left
// one; y offset + height within the sensor height at a bottom vantage point
// and, in area scan, the vertical limit at a top one.
constexpr bool horizontallyContained(const State& s, const Limits& l) {
    return uint64_t(s.xOffset) + s.width <= (isRight(s.vantagePoint) ? s.sensorWidth : l.horizontal);
}

constexpr bool verticallyContained(const State& s, const Limits& l) {
    const uint64_t bottomEdge = uint64_t(s.yOffset) + s.height;
    if (isBottom(s.vantagePoint)) return bottomEdge <= s.sensorHeight;
    return l.lineScan || bottomEdge <= l.vertical;
}

// ---------------------------------------------------------------- Bayer start pattern

// The design's start code for `pattern` (0 GB, 1 BG, 2 RG, 3 GR): each mirror
// flips the colour order along its axis, and so does an odd distance from
// the sensor edge the image starts at.
constexpr int32_t bayerStartCode(int32_t pattern, int32_t vantagePoint, const State& s) {
    const uint32_t h = isRight(vantagePoint) ? 1 : 0;
    const uint32_t v = isBottom(vantagePoint) ? 1 : 0;
    // Parity only: the differences may wrap without changing the lowest bit.
    const uint32_t xParity = (h != 0 ? s.sensorWidth - s.xOffset - s.width : s.xOffset) & 1u;
    const uint32_t yParity = (v != 0 ? s.sensorHeight - s.yOffset - s.height : s.yOffset) & 1u;
    return pattern ^ int32_t((h ^ xParity) | ((v ^ yParity) << 1));
}

// ---------------------------------------------------------------- output format

// The largest custom right shift of an output format: its bits per
// component less one; empty for a format the applets do not know.
constexpr std::optional<uint32_t> largestCustomShift(int32_t format) {
    const catalogue::OutputFormat* known = catalogue::findOutputFormat(format);
    if (known == nullptr) return std::nullopt;
    return uint32_t(known->bitDepth - 1);
}

// FG_BITALIGNMENT values.
enum Alignment : int32_t {
    kRightAligned =
        catalogue::enum_tables::symbolValue(catalogue::enum_tables::AlignmentModesBothWithCustom, "FG_RIGHT_ALIGNED"),
    kLeftAligned =
        catalogue::enum_tables::symbolValue(catalogue::enum_tables::AlignmentModesBothWithCustom, "FG_LEFT_ALIGNED"),
    kCustomShift = catalogue::enum_tables::symbolValue(catalogue::enum_tables::AlignmentModesBothWithCustom,
                                                       "FG_CUSTOM_BIT_SHIFT_MODE"),
};

// The right shift that puts a component of `depth` bits into the design's
// pixel word of `wordBits` bits. Right alignment goes no deeper than what
// the processing keeps (`depthCap`); a custom shift must leave a bit of the
// word.
constexpr int64_t outputShift(int32_t alignment, int32_t wordBits, int32_t depth, int32_t depthCap,
                              uint32_t customShift) {
    switch (alignment) {
    case kRightAligned: return int64_t(wordBits) - std::min(depth, depthCap);
    case kLeftAligned: return int64_t(wordBits) - depth;
    case kCustomShift: {
        const int64_t shift = int64_t(wordBits) - depth + customShift;
        if (shift < 0 || shift >= wordBits) throw kErrValueRefused;
        return shift;
    }
    default: throw kErrAccessRefused;
    }
}

}  // namespace kelo::applet::geometry
