// The SDK parameters of the applets: names, ids, ordinals, value types and
// description texts. The rows (SdkRows.h) are written once for all ten
// deliverables; everything per deliverable is derived from them at compile
// time and costs nothing at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "catalogue/Deliverable.h"

namespace kelo::applet::catalogue {

// One enumerator per SDK parameter name (SdkParams.def).
enum class SdkParam : uint16_t {
#define KELO_SDK_PARAM(name, id) name,
#include "catalogue/SdkParams.def"
#undef KELO_SDK_PARAM
};

namespace detail {
inline constexpr const char* kSdkNames[] = {
#define KELO_SDK_PARAM(name, id) #name,
#include "catalogue/SdkParams.def"
#undef KELO_SDK_PARAM
};
inline constexpr int32_t kSdkIds[] = {
#define KELO_SDK_PARAM(name, id) id,
#include "catalogue/SdkParams.def"
#undef KELO_SDK_PARAM
};
}  // namespace detail

inline constexpr int kSdkParamCount = int(std::size(detail::kSdkNames));

constexpr const char* sdkName(SdkParam p) { return detail::kSdkNames[size_t(p)]; }
constexpr int32_t sdkId(SdkParam p) { return detail::kSdkIds[size_t(p)]; }

// The id of FG_PARAM_DESCR, which the dispatch answers but no deliverable
// lists.
inline constexpr int32_t kParameterDescriptionId = 24114;

// How a typed write reads the caller's value before the setter sees it;
// readOnly rows refuse writes.
enum class WriteType : uint8_t {
    readOnly,
    i32,       // one signed 32-bit word
    u32,       // one unsigned 32-bit word
    f64,       // one IEEE double
    u64,       // two 32-bit words, low word first
    text,      // the value pointer is the zero-terminated text
    lutField,  // a field access record (type 4096) or a single-element record
};

// How a typed read answers a row.
enum class ReadKind : uint8_t {
    implied,        // cached for a writable row, getter for a read-only one
    cached,         // the port's cached value, in the row's own type
    getter,         // the parameter's getter for the port
    boardRouting,   // the board-wide output-routing value, the same on every port
    host,           // the host answers, with the caller's port and type
    hostDmaStatus,  // the host answers for the port's process, as unsigned 32-bit
    text,           // a getter writing a zero-terminated text
    lutElement,     // elements of a lookup-table channel
};

// One catalogue row: a name as a set of deliverables has it.
struct SdkRow {
    SdkParam param;
    DeliverableSet in;
    WriteType write;
    const char* description;  // "" for the names without a description record
    ReadKind read = ReadKind::implied;

    constexpr const char* name() const { return sdkName(param); }
    constexpr int32_t id() const { return sdkId(param); }
    constexpr ReadKind answer() const {
        if (read != ReadKind::implied) return read;
        return write == WriteType::readOnly ? ReadKind::getter : ReadKind::cached;
    }
};

// Every row, in list order.
std::span<const SdkRow> allSdkRows();

// The fixed names of one deliverable. Rows are ordered by ordinal; lookups by
// name (exact, case-sensitive) and by id are binary searches.
class SdkCatalogue {
public:
    using Rows = std::span<const SdkRow* const>;

    constexpr SdkCatalogue(Rows byOrdinal, Rows byName, Rows byId)
        : byOrdinal_(byOrdinal), byName_(byName), byId_(byId) {}

    int count() const { return int(byOrdinal_.size()); }
    Rows rows() const { return byOrdinal_; }
    const SdkRow* atOrdinal(int64_t ordinal) const;  // null outside 0 .. count - 1
    const SdkRow* find(std::string_view name) const;  // null for an unknown name
    const SdkRow* findId(int32_t id) const;           // null for an unknown id

private:
    Rows byOrdinal_;
    Rows byName_;
    Rows byId_;
};

const SdkCatalogue& sdkCatalogue(Deliverable d);

// The description text of a fixed name on a DMA port of the deliverable;
// every port has the same texts. Null for a port the deliverable lacks or a
// name it does not have (the caller answers "-" then).
const char* sdkDescription(Deliverable d, int port, std::string_view name);

// The seven names that only stand in the catalogue: name, id, ordinal and an
// empty description, but no record in the description tree.
bool hasDescriptionRecord(SdkParam p);

}  // namespace kelo::applet::catalogue
