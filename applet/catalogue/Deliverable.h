// The ten deliverables and sets of them. A catalogue row names the set of
// deliverables that have it; everything per deliverable is derived from that.
#pragma once

#include <array>
#include <cstdint>

namespace kelo::applet {

enum class Deliverable : uint8_t {
    twin_frame_mosaic,
    twin_frame_color,
    twin_frame_mono,
    twin_scan_color,
    twin_scan_mono,
    solo_frame_mosaic,
    solo_scan_color,
    solo_frame_color,
    solo_scan_mono,
    solo_frame_mono,
};
inline constexpr int kDeliverableCount = 10;

// A set of deliverables as a bit mask (bit n: Deliverable n).
class DeliverableSet {
public:
    constexpr DeliverableSet() = default;
    constexpr DeliverableSet(Deliverable d) : bits_(uint16_t(1u << unsigned(d))) {}
    constexpr bool contains(Deliverable d) const { return (bits_ >> unsigned(d)) & 1u; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr uint16_t bits() const { return bits_; }
    friend constexpr DeliverableSet operator|(DeliverableSet a, DeliverableSet b) {
        return fromBits(a.bits_ | b.bits_);
    }
    friend constexpr DeliverableSet operator&(DeliverableSet a, DeliverableSet b) {
        return fromBits(a.bits_ & b.bits_);
    }
    friend constexpr DeliverableSet operator-(DeliverableSet a, DeliverableSet b) {
        return fromBits(a.bits_ & ~b.bits_);
    }
    friend constexpr bool operator==(DeliverableSet, DeliverableSet) = default;

    static constexpr DeliverableSet fromBits(unsigned bits) {
        DeliverableSet s;
        s.bits_ = uint16_t(bits & 0x3FFu);
        return s;
    }

private:
    uint16_t bits_ = 0;
};

constexpr DeliverableSet operator|(Deliverable a, Deliverable b) { return DeliverableSet(a) | DeliverableSet(b); }

// The groups the catalogue speaks of.
namespace deliverables {
using enum Deliverable;
inline constexpr DeliverableSet all = DeliverableSet::fromBits(0x3FF);
inline constexpr DeliverableSet twin =
    twin_frame_mosaic | twin_frame_color | twin_frame_mono | twin_scan_color | twin_scan_mono;
inline constexpr DeliverableSet solo = all - twin;
inline constexpr DeliverableSet scan = twin_scan_color | twin_scan_mono | solo_scan_color | solo_scan_mono;
inline constexpr DeliverableSet frame = all - scan;
inline constexpr DeliverableSet mosaic = twin_frame_mosaic | solo_frame_mosaic;
inline constexpr DeliverableSet mono = twin_frame_mono | twin_scan_mono | solo_frame_mono | solo_scan_mono;
inline constexpr DeliverableSet color = all - mosaic - mono;
// The deliverables whose lookup table can be switched off.
inline constexpr DeliverableSet lutEnable = color | twin_frame_mono | twin_scan_mono;
}  // namespace deliverables

constexpr bool isTwin(Deliverable d) { return deliverables::twin.contains(d); }
constexpr bool isScan(Deliverable d) { return deliverables::scan.contains(d); }

// DMA ports (= cameras = image processes) of a deliverable.
constexpr int portCount(Deliverable d) { return isTwin(d) ? 2 : 1; }
inline constexpr int kMaxPorts = 2;

// Every deliverable, in enumeration order, for loops and table-driven tests.
inline constexpr std::array<Deliverable, kDeliverableCount> kAllDeliverables = [] {
    std::array<Deliverable, kDeliverableCount> all{};
    for (int i = 0; i < kDeliverableCount; ++i)
        all[i] = Deliverable(i);
    return all;
}();

}  // namespace kelo::applet
