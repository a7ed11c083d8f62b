// The design parameters the applets address by id (QorParams.def), the id
// slots they are kept in, and the start-up lookup that fills the slots.
//
// A row holds the name without its process prefix: the prefix follows from
// the port and from the deliverable (the trigger process is 2 in the two-port
// and 1 in the one-port deliverables), so one row stands for up to four full
// names. Grep for the part after "Device1_Process<n>_" to find a row.
//
// Per-port code addresses a slot as qorSlot(Qor::Buffer_0_XLength, port); the
// port argument picks the port's own name for per-port rows and is ignored
// for the rows that exist once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/Deliverable.h"
#include "catalogue/WarningSink.h"

namespace kelo::applet::catalogue {

enum class QorProcess : uint8_t { image, trigger };
enum class QorCount : uint8_t { perPort, once };

struct QorRow {
    QorProcess process;
    QorCount count;
    DeliverableSet in;
    const char* name;  // without the process prefix; per-port trigger rows for camera 0
};

enum class Qor : uint16_t {
#define KELO_QOR_PARAM(process, name, set, count) name,
#include "catalogue/QorParams.def"
#undef KELO_QOR_PARAM
};

namespace qor_rows {
using namespace deliverables;
inline constexpr QorRow kQorRows[] = {
#define KELO_QOR_PARAM(process, name, set, count) {QorProcess::process, QorCount::count, DeliverableSet(set), #name},
#include "catalogue/QorParams.def"
#undef KELO_QOR_PARAM
};
}  // namespace qor_rows
using qor_rows::kQorRows;

inline constexpr int kQorParamCount = int(std::size(kQorRows));

// Slots: a per-port row has one slot per possible port, a single row one.
namespace detail {
inline constexpr auto kQorFirstSlot = [] {
    std::array<uint16_t, std::size(kQorRows) + 1> first{};
    for (size_t i = 0; i < std::size(kQorRows); ++i)
        first[i + 1] = uint16_t(first[i] + (kQorRows[i].count == QorCount::perPort ? kMaxPorts : 1));
    return first;
}();
}  // namespace detail

inline constexpr int kQorSlotCount = detail::kQorFirstSlot.back();

// The slot of a design parameter on a port (0 or 1).
constexpr int qorSlot(Qor q, int port) {
    const size_t row = size_t(q);
    return detail::kQorFirstSlot[row] + (kQorRows[row].count == QorCount::perPort ? port : 0);
}

// One id per slot, 0 until looked up; an id below 1 means the design lacks
// the name.
using QorIds = std::array<int32_t, kQorSlotCount>;
constexpr bool isKnownQorId(int32_t id) { return id >= 1; }

struct QorName {
    int slot;
    std::string name;  // the full design-parameter name
};

// The design parameters of a deliverable in lookup order: rows in list order,
// each per-port row with port 0 before port 1.
std::span<const QorName> qorNames(Deliverable d);

// The full name of a design parameter of the deliverable on a port; empty
// when the deliverable does not have it.
std::string_view qorName(Deliverable d, Qor q, int port);

// Answers the design-parameter id the host knows for a full name (below 1
// when it does not know the name).
using QorIdLookup = std::function<int32_t(const char* name)>;

// Looks every design parameter of the deliverable up once and stores the
// answer in its slot, whatever it is; each answer below 1 is reported to
// `warnings`.
void retrieveQorIds(Deliverable d, const QorIdLookup& lookup, WarningSink& warnings, QorIds& ids);

}  // namespace kelo::applet::catalogue
