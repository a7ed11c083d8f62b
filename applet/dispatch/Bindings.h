// The binding index: each catalogue row of a deliverable found by SDK id
// together with its binding (family/Binding.h), in one compile-time table
// per deliverable (dispatch/Bindings.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "catalogue/SdkCatalogue.h"
#include "family/Binding.h"

namespace kelo::applet::dispatch {

using catalogue::SdkParam;
using family::Binding;
using family::GetThunk;

// The type code a typed write of a value in a row's write type carries.
constexpr FgParamTypes typeCodeOf(catalogue::WriteType write) {
    switch (write) {
    case catalogue::WriteType::u32: return FG_PARAM_TYPE_UINT32_T;
    case catalogue::WriteType::f64: return FG_PARAM_TYPE_DOUBLE;
    case catalogue::WriteType::u64: return FG_PARAM_TYPE_UINT64_T;
    case catalogue::WriteType::text: return FG_PARAM_TYPE_CHAR_PTR;
    default: return FG_PARAM_TYPE_INT32_T;
    }
}

// The binding of a catalogue row, or null when the row has none yet.
const Binding* bindingOf(const catalogue::SdkRow& row);

// A deliverable's row of an SDK id and its binding (null where the row has
// none yet), found in one search; row null for an unknown id.
struct BoundRow {
    const catalogue::SdkRow* row = nullptr;
    const Binding* binding = nullptr;
};

// A deliverable's rows by SDK id: an open-addressing table built at compile
// time in dispatch/Bindings.cpp, at most half full. Its probe is inline, as
// every typed call makes one.
struct IdSlot {
    int32_t id = 0;
    int16_t row = -1;  // -1: an empty slot, which ends a probe
    int16_t binding = -1;
};
struct IdIndex {
    const IdSlot* slots;
    unsigned bits;  // the table has 2^bits slots
    const catalogue::SdkRow* rows;
    const Binding* bindings;
};
extern const std::array<IdIndex, kDeliverableCount> kIdIndexes;

// The first slot an id's probe tries (a multiplicative hash).
constexpr size_t firstIdSlot(int32_t id, unsigned bits) { return size_t((uint32_t(id) * 2654435769u) >> (32 - bits)); }

inline BoundRow findBoundRow(Deliverable d, int id) {
    const IdIndex& index = kIdIndexes[size_t(d)];
    const size_t mask = (size_t(1) << index.bits) - 1;
    for (size_t s = firstIdSlot(id, index.bits);; s = (s + 1) & mask) {
        const IdSlot& slot = index.slots[s];
        if (slot.row < 0) return {};
        if (slot.id == id) return {&index.rows[slot.row], slot.binding < 0 ? nullptr : &index.bindings[slot.binding]};
    }
}

}  // namespace kelo::applet::dispatch
