/*
 * Builds the per-port and board-wide value stores from the SDK catalogue rows. At compile time,
 * slotsOf walks kSdkRows and gives each distinct text parameter, and each distinct routing
 * parameter, a dense slot. text() and BoardOutputRouting::operator[] use that slot to index the
 * small arrays texts and values, and throw for any other parameter. The constructors then walk the
 * deliverable's own rows, store each row's start value (port 0's for the board-wide block) and
 * size the lookup-table channels from the profile.
 */
#include "cache/ParameterCache.h"

#include <limits>

#include "catalogue/SdkRows.h"
#include "profile/DeliverableProfile.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet::cache {
namespace {

using catalogue::ReadKind;
using catalogue::SdkRow;
using catalogue::WriteType;

using namespace kelo::errors;

constexpr int kNoSlot = -1;

// Slot of each parameter among the distinct parameters whose rows `select`
// picks, in row order; kNoSlot for the others.
template <class Select>
constexpr std::array<int8_t, catalogue::kSdkParamCount> slotsOf(Select select) {
    std::array<int8_t, catalogue::kSdkParamCount> slots{};
    slots.fill(kNoSlot);
    int8_t next = 0;
    for (const SdkRow& row : catalogue::kSdkRows) {
        // A parameter named by several selected rows keeps the slot of its first one: selected
        // rows A, B, A number A as 0 and B as 1.
        if (select(row) && slots[size_t(row.param)] == kNoSlot) slots[size_t(row.param)] = next++;
    }
    return slots;
}

constexpr auto kTextSlots = slotsOf([](const SdkRow& row) { return row.write == WriteType::text; });
constexpr auto kRoutingSlots = slotsOf([](const SdkRow& row) { return row.answer() == ReadKind::boardRouting; });

template <size_t N>
constexpr int slotCount(const std::array<int8_t, N>& slots) {
    int count = 0;
    for (int8_t slot : slots)
        count += slot != kNoSlot;
    return count;
}
// These counts must equal the sizes of texts (4) and values (38) in ParameterCache.h. A catalogue
// change that adds a text or routing parameter stops the build here instead of indexing past those
// arrays.
static_assert(slotCount(kTextSlots) == 4);
static_assert(slotCount(kRoutingSlots) == 38);

// Stores a start value in the parameter's own type.
void store(PortCache& cache, const SdkRow& row, const catalogue::StartValue& value) {
    switch (row.write) {
    case WriteType::i32: cache.i32(row.param) = int32_t(value.number); break;
    case WriteType::u32: cache.u32(row.param) = uint32_t(value.number); break;
    case WriteType::f64: cache.f64(row.param) = value.number; break;
    case WriteType::u64: cache.u64(row.param) = uint64_t(value.number); break;
    case WriteType::text: cache.text(row.param) = value.text; break;
    case WriteType::readOnly:
    case WriteType::lutField: break;
    }
}

}  // namespace

PortCache::PortCache(Deliverable d, int port) {
    for (const SdkRow* row : catalogue::sdkCatalogue(d).rows()) {
        // Each lookup-table row sizes its channel to the profile's element count, filled with
        // zeros, and a channel no row names stays empty. A row without a start value leaves the
        // zero-initialised number or empty text.
        if (row->write == WriteType::lutField) {
            lutChannels[size_t(lutChannelOf(row->param))].assign(profileOf(d).description.lutElements, 0);
        } else if (const catalogue::StartValue* value = row->startValue(d, port)) {
            store(*this, *row, *value);
        }
    }
}

std::string& PortCache::text(SdkParam p) {
    const int8_t slot = kTextSlots[size_t(p)];
    if (slot == kNoSlot) throw kErrInvalidParameter;
    return texts[size_t(slot)];
}

// The const overload reuses the same slot lookup and throws in the same cases; the result is only
// read through the const reference.
const std::string& PortCache::text(SdkParam p) const { return const_cast<PortCache&>(*this).text(p); }

SdkParamCache::SdkParamCache(Deliverable d) {
    ports.reserve(size_t(portCount(d)));
    for (int port = 0; port < portCount(d); ++port)
        ports.emplace_back(d, port);
}

BoardOutputRouting::BoardOutputRouting(Deliverable d) {
    // The board-wide block starts with the values port 0 starts with.
    for (const SdkRow* row : catalogue::sdkCatalogue(d).rows()) {
        if (row->answer() != ReadKind::boardRouting) continue;
        // A routing parameter with no start value for port 0 keeps the zero it was initialised
        // with.
        if (const catalogue::StartValue* value = row->startValue(d, 0)) (*this)[row->param] = int32_t(value->number);
    }
}

int32_t& BoardOutputRouting::operator[](SdkParam p) {
    const int8_t slot = kRoutingSlots[size_t(p)];
    if (slot == kNoSlot) throw kErrInvalidParameter;
    return values[size_t(slot)];
}

int32_t BoardOutputRouting::operator[](SdkParam p) const { return const_cast<BoardOutputRouting&>(*this)[p]; }

SimulatorState initialSimulatorState(Deliverable d) {
    SimulatorState state;
    state.pixelRateMax = profileOf(d).simulatorPixelRate;
    return state;
}

}  // namespace kelo::applet::cache
