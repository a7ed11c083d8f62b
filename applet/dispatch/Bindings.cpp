// The binding index: the binding tables of the families, joined, and the
// binding of each catalogue row, checked at compile time. The members the
// applet object still holds itself are bound here.
#include "dispatch/Bindings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "FgQorWrapperImpl.h"
#include "catalogue/SdkRows.h"
#include "dispatch/Families.h"

namespace kelo::applet::dispatch {
namespace {

using catalogue::WriteType;
using family::getter;
using Applet = FgQorWrapperImpl;

using enum SdkParam;
using namespace deliverables;

// clang-format off
constexpr Binding kAppletBindings[] = {
    // Texts answered from what the object holds.
    {FG_HAP_FILE, all, {}, getter<&Applet::getDesignFileName>()},
    {FG_NR_OF_PROCESSES, all, {}, getter<&Applet::getProcessCount>()},
};
// clang-format on

// The tables of the family list and the applet's own, joined in one array.
constexpr auto kBindings = [] {
    constexpr auto families = Families::joinedBindings();
    std::array<Binding, families.size() + std::size(kAppletBindings)> all{};
    std::ranges::copy(families, all.begin());
    std::ranges::copy(kAppletBindings, all.begin() + families.size());
    return all;
}();

constexpr size_t kRowCount = std::size(catalogue::kSdkRows);

// The position in kBindings of each row's binding, -1 for none. (Positions,
// not addresses: the build checks below must stay constant expressions in
// every configuration.)
constexpr std::array<int16_t, kRowCount> kRowBindings = [] {
    std::array<int16_t, kRowCount> bindings{};
    for (size_t r = 0; r < kRowCount; ++r) {
        const catalogue::SdkRow& row = catalogue::kSdkRows[r];
        bindings[r] = -1;
        for (size_t b = 0; b < std::size(kBindings); ++b) {
            if (kBindings[b].param == row.param && !(kBindings[b].in & row.in).empty()) {
                bindings[r] = int16_t(b);
                break;
            }
        }
    }
    return bindings;
}();

// A binding covers whole rows, no row is bound twice (by two families, say),
// and a setter takes the value type its rows are written with; only
// writable rows have setters.
constexpr bool bindingsFitTheirRows() {
    for (size_t r = 0; r < kRowCount; ++r) {
        if (kRowBindings[r] < 0) continue;
        const catalogue::SdkRow& row = catalogue::kSdkRows[r];
        for (size_t b = size_t(kRowBindings[r]) + 1; b < std::size(kBindings); ++b)
            if (kBindings[b].param == row.param && !(kBindings[b].in & row.in).empty()) return false;
        const Binding& binding = kBindings[size_t(kRowBindings[r])];
        if ((binding.in & row.in) != row.in) return false;
        if (binding.set.write != WriteType::readOnly && binding.set.write != row.write) return false;
    }
    return true;
}
static_assert(bindingsFitTheirRows());

// Every writable row has a setter: the first one without, or kNoRow. (A
// setter binding names the type it takes; the thunk's address is no
// constant expression in every configuration.)
constexpr SdkParam firstWritableRowWithoutBinding() {
    for (size_t r = 0; r < kRowCount; ++r) {
        const catalogue::SdkRow& row = catalogue::kSdkRows[r];
        if (row.write != WriteType::readOnly &&
            (kRowBindings[r] < 0 || kBindings[size_t(kRowBindings[r])].set.write == WriteType::readOnly))
            return row.param;
    }
    return catalogue::kNoRow;
}
static_assert(catalogue::writableRowHasBinding<firstWritableRowWithoutBinding()>());

// Every writable row has its per-port write names, generated from the rows
// (generated/generate.py): the first one without, or kNoRow.
constexpr SdkParam firstWritableRowWithoutPortNames() {
    for (const catalogue::SdkRow& row : catalogue::kSdkRows) {
        if (row.write == WriteType::readOnly) continue;
        if (std::ranges::find(Applet::kPortWriteNames, row.param) == std::end(Applet::kPortWriteNames))
            return row.param;
    }
    return catalogue::kNoRow;
}
static_assert(catalogue::writableRowHasPortNames<firstWritableRowWithoutPortNames()>());

// Every row marked .perPortGetNames() has its per-port read names, generated
// from the rows: the first one without, or kNoRow.
constexpr SdkParam firstMarkedRowWithoutReadNames() {
    for (const catalogue::SdkRow& row : catalogue::kSdkRows) {
        if (!row.perPortGet) continue;
        if (std::ranges::find(Applet::kPortReadNames, row.param) == std::end(Applet::kPortReadNames)) return row.param;
    }
    return catalogue::kNoRow;
}
static_assert(catalogue::markedRowHasPortReadNames<firstMarkedRowWithoutReadNames()>());

// Every row marked .perPortRangeNames() has its per-port range names,
// generated from the rows, and a range updater in its binding, which they
// run: the first one without, or kNoRow.
constexpr SdkParam firstMarkedRowWithoutRangeNames() {
    for (const catalogue::SdkRow& row : catalogue::kSdkRows) {
        if (!row.perPortRange) continue;
        if (std::ranges::find(Applet::kPortRangeNames, row.param) == std::end(Applet::kPortRangeNames))
            return row.param;
    }
    return catalogue::kNoRow;
}
static_assert(catalogue::markedRowHasPortRangeNames<firstMarkedRowWithoutRangeNames()>());

constexpr SdkParam firstMarkedRowWithoutRangeUpdater() {
    for (size_t r = 0; r < kRowCount; ++r) {
        const catalogue::SdkRow& row = catalogue::kSdkRows[r];
        if (row.perPortRange && (kRowBindings[r] < 0 || !kBindings[size_t(kRowBindings[r])].range.bound))
            return row.param;
    }
    return catalogue::kNoRow;
}
static_assert(catalogue::markedRowHasRangeUpdater<firstMarkedRowWithoutRangeUpdater()>());

// Per deliverable, the table of its rows by id (see IdIndex).
constexpr unsigned kIdTableBits = [] {
    size_t most = 0;
    for (Deliverable d : kAllDeliverables) {
        size_t count = 0;
        for (const catalogue::SdkRow& row : catalogue::kSdkRows)
            count += row.in.contains(d) ? 1 : 0;
        most = std::max(most, count);
    }
    // At most half full, so that an unknown id meets an empty slot soon.
    unsigned bits = 1;
    while ((size_t(1) << bits) < 2 * most)
        ++bits;
    return bits;
}();
constexpr size_t kIdTableSize = size_t(1) << kIdTableBits;

constexpr std::array<std::array<IdSlot, kIdTableSize>, kDeliverableCount> kIdTables = [] {
    std::array<std::array<IdSlot, kIdTableSize>, kDeliverableCount> all{};
    for (Deliverable d : kAllDeliverables) {
        std::array<IdSlot, kIdTableSize>& table = all[size_t(d)];
        for (size_t r = 0; r < kRowCount; ++r) {
            if (!catalogue::kSdkRows[r].in.contains(d)) continue;
            size_t s = firstIdSlot(catalogue::kSdkRows[r].id(), kIdTableBits);
            while (table[s].row >= 0)
                s = (s + 1) & (kIdTableSize - 1);
            table[s] = {catalogue::kSdkRows[r].id(), int16_t(r), kRowBindings[r]};
        }
    }
    return all;
}();

// A deliverable has each id once (a lookup would otherwise depend on the
// order of the rows): no slot's id is met earlier on its own probe.
constexpr bool idsAreUnique() {
    for (const auto& table : kIdTables)
        for (size_t a = 0; a < kIdTableSize; ++a)
            for (size_t s = firstIdSlot(table[a].id, kIdTableBits); table[a].row >= 0 && s != a;
                 s = (s + 1) & (kIdTableSize - 1))
                if (table[s].id == table[a].id) return false;
    return true;
}
static_assert(idsAreUnique());

}  // namespace

constinit const std::array<IdIndex, kDeliverableCount> kIdIndexes = [] {
    std::array<IdIndex, kDeliverableCount> all{};
    for (Deliverable d : kAllDeliverables)
        all[size_t(d)] = {kIdTables[size_t(d)].data(), kIdTableBits, std::data(catalogue::kSdkRows), kBindings.data()};
    return all;
}();

const Binding* bindingOf(const catalogue::SdkRow& row) {
    const catalogue::SdkRow* first = std::data(catalogue::kSdkRows);
    if (&row < first || &row >= first + kRowCount) return nullptr;
    const int16_t index = kRowBindings[size_t(&row - first)];
    return index < 0 ? nullptr : &kBindings[size_t(index)];
}

}  // namespace kelo::applet::dispatch
