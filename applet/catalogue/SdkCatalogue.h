// The SDK parameters of the applets: names, ids, ordinals and the row type
// that holds every scalar fact of a parameter. The rows (SdkRows.h) are
// written once for all ten deliverables; everything per deliverable is
// derived from them at compile time and costs nothing at start-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "catalogue/Deliverable.h"
#include "catalogue/EnumTables.h"
#include "catalogue/NameIndex.h"

namespace kelo::applet::catalogue {

// One enumerator per SDK parameter name (SdkParams.def, generated from the
// rows by generated/generate.py).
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

// ---------------------------------------------------------------- the facts of a row

// What a configuration file does with a parameter.
enum class Persist : uint8_t {
    none,         // not in the file
    applied,      // read into the cache, then read again and handed to the setter
    cacheOnly,    // read into the cache only; the setters of other keys consult it
    appliedOnly,  // not cached first, read and handed to the setter when its turn comes
    savedOnly,    // written for the reader's information, never read back
};

// The writer and reader a key uses.
enum class KeyForm : uint8_t {
    integer,  // signed 32-bit decimal, unsigned parameters included
    real,     // double, 12 significant digits
    text,     // in single quotes
    int64,    // signed 64-bit decimal (written only)
};

// A limit of a published record: a number written in the row or one the
// profile gives per deliverable.
enum class Symbol : uint8_t {
    none,               // the row's own number
    minWidth,           // Wmin
    maxWidth,           // Wmax
    widthStep,          // Wstep
    minHeight,          // Hmin
    maxHeight,          // Hmax
    maxXOffset,         // Wmax - Wmin
    maxYOffset,         // Hmax - 1
    lutElements,        // lookup-table entries
    lutMaximum,         // largest lookup-table entry
    gainMaximum,        // FG_PROCESSING_GAIN maximum
    simulatorMaxWidth,  // simulator width and line gap maximum
    simulatorMinParts,  // simulator active and passive parts minimum
};

struct Limit {
    Symbol symbol = Symbol::none;
    int64_t integer = 0;  // integer kinds
    double real = 0;      // double kinds

    constexpr Limit() = default;
    constexpr Limit(Symbol s) : symbol(s) {}
    constexpr Limit(int v) : integer(v), real(v) {}
    constexpr Limit(int64_t v) : integer(v), real(double(v)) {}
    constexpr Limit(double v) : integer(int64_t(v)), real(v) {}
};

// Which enumeration table a record offers: its own or one the profile gives.
enum class TableRole : uint8_t {
    fixed,             // the record's own table
    pixelFormats,      // by colour
    outputFormats,     // by colour
    outputSignals,     // by port
    areaTriggerModes,  // by port
    analyzerSignals,   // by port
};

// The kind of record the description tree publishes for a row; none for the
// names that only stand in the catalogue.
enum class RecordKind : uint8_t { none, u32, i32, u64, i64, f64, enumeration, text, u32Array, f64Array };

// The published record of a row: what the description tree shows and what
// the static rule of every write checks.
struct Record {
    RecordKind kind = RecordKind::none;
    const char* label = nullptr;  // display text
    Limit min, max, step;
    Limit count;  // arrays: element count
    TableRole role = TableRole::fixed;
    std::span<const EnumTableEntry> table;
    const char* defaultText = nullptr;  // texts
    int32_t access = 0;
    int32_t level = 0;
    const char* unit = "";
};

// The value a parameter's cache holds when an applet object has just been
// built, in the deliverables of `in` (on port `port`, -1: every port).
// Integer values are exact in a double.
struct StartValue {
    DeliverableSet in;
    double number = 0;
    const char* text = nullptr;  // text parameters
    int port = -1;
};

// A published maximum the static rule does not enforce because it depends
// on other values, which the setter checks, and why.
struct MaximumBySetter {
    DeliverableSet in;  // empty: the published maximum holds
    const char* reason = nullptr;
    // A double row's largest value in any state, which the static rule
    // still enforces.
    double realMax = std::numeric_limits<double>::infinity();
};

// A maximum and a step the setter checks itself, in its own order: the
// maximum depends on other values and on design reads, and the step comes
// after it, so a value both too large and off the step is out of range. The
// central check before the setter takes the minimum only; a configuration
// file's value still passes the whole published rule before it is cached.
struct ChecksBySetter {
    DeliverableSet in;  // empty: the central check takes the whole rule
    const char* reason = nullptr;
};

// What the start-up defaults do with a writable row.
enum class Startup : uint8_t {
    undecided,   // a read-only row; a writable one does not build
    written,     // its start value is written through its setter, in list order
    notWritten,  // left to the cache's start value
};

// One catalogue row: a name as a set of deliverables has it, with all its
// scalar facts. Rows are written in SdkRows.h with the builder below.
struct SdkRow {
    static constexpr size_t kMaxStartValues = 3;

    SdkParam param;
    int32_t paramId;  // the SDK id; SdkParams.def is generated from the rows
    DeliverableSet in;
    WriteType write;
    const char* description;  // "" for the names without a description record
    ReadKind read = ReadKind::implied;
    std::array<StartValue, kMaxStartValues> starts{};
    size_t startCount = 0;
    Persist persist = Persist::none;
    // Whether the row says what a configuration file does with it,
    // .saved(...) or .notSaved(); every writable row decides.
    bool saveDecided = false;
    // A read-only saved row names its form; a writable one takes it from the
    // type it is written with.
    std::optional<KeyForm> form = std::nullopt;
    Record record;
    MaximumBySetter maximumBySetter;
    ChecksBySetter checksBySetter;
    // Whether the start-up defaults write a writable row, at its place in
    // list order; every writable row decides.
    Startup startup = Startup::undecided;
    // Whether the applet offers the per-port read names
    // get_sdk_param_<NAME>_P0/_P1, which generated/generate.py writes in the
    // type the row is read in.
    bool perPortGet = false;
    // Whether the applet offers update_dynamic_range_<NAME>_P0/_P1, which
    // run the range updater of the row's binding.
    bool perPortRange = false;

    constexpr const char* name() const { return sdkName(param); }
    constexpr int32_t id() const { return paramId; }
    constexpr ReadKind answer() const {
        if (read != ReadKind::implied) return read;
        return write == WriteType::readOnly ? ReadKind::getter : ReadKind::cached;
    }

    // The position in `starts` of the start value in the deliverable on a
    // port; -1 when there is none. (A position, not an address, so that build
    // checks stay constant expressions in every configuration.)
    constexpr int startIndex(Deliverable d, int port) const {
        for (size_t i = 0; i < startCount; ++i)
            if (starts[i].in.contains(d) && (starts[i].port < 0 || starts[i].port == port)) return int(i);
        return -1;
    }
    // The start value itself, or null.
    constexpr const StartValue* startValue(Deliverable d, int port) const {
        const int i = startIndex(d, port);
        return i < 0 ? nullptr : &starts[size_t(i)];
    }

    // The builder: each call returns the row with one more fact.
    constexpr SdkRow start(double number, DeliverableSet set = deliverables::all) const {
        return withStart({set, number});
    }
    constexpr SdkRow startText(const char* text) const { return withStart({deliverables::all, 0, text}); }
    constexpr SdkRow startOnPort(int port, double number) const {
        return withStart({deliverables::all, number, nullptr, port});
    }
    constexpr SdkRow saved(Persist p) const {
        SdkRow row = *this;
        row.persist = p;
        row.saveDecided = true;
        return row;
    }
    constexpr SdkRow saved(Persist p, KeyForm f) const {
        SdkRow row = saved(p);
        row.form = f;
        return row;
    }
    constexpr SdkRow notSaved() const { return saved(Persist::none); }
    constexpr SdkRow publish(const Record& r) const {
        SdkRow row = *this;
        row.record = r;
        return row;
    }
    constexpr SdkRow writtenAtStartup() const {
        SdkRow row = *this;
        row.startup = Startup::written;
        return row;
    }
    constexpr SdkRow notWrittenAtStartup() const {
        SdkRow row = *this;
        row.startup = Startup::notWritten;
        return row;
    }
    constexpr SdkRow perPortGetNames() const {
        SdkRow row = *this;
        row.perPortGet = true;
        return row;
    }
    constexpr SdkRow perPortRangeNames() const {
        SdkRow row = *this;
        row.perPortRange = true;
        return row;
    }
    constexpr SdkRow maximumSetBySetter(DeliverableSet set, const char* reason,
                                        double realMax = std::numeric_limits<double>::infinity()) const {
        SdkRow row = *this;
        row.maximumBySetter = {set, reason, realMax};
        return row;
    }
    constexpr SdkRow maximumAndStepCheckedBySetter(DeliverableSet set, const char* reason) const {
        SdkRow row = *this;
        row.checksBySetter = {set, reason};
        return row;
    }

private:
    constexpr SdkRow withStart(const StartValue& value) const {
        if (startCount == kMaxStartValues) throw "a row has more start values than SdkRow holds";
        SdkRow row = *this;
        row.starts[row.startCount++] = value;
        return row;
    }
};

// ---------------------------------------------------------------- build checks that name a row

// No row: what a check that finds every row in order answers.
inline constexpr SdkParam kNoRow = SdkParam(kSdkParamCount);

// The build checks of the rows answer the first row that breaks them (or
// kNoRow) and pass it to one of these: the compiler's note on the failed
// assertion names the row ("with SdkParam Row = ...::FG_WIDTH").
template <SdkParam Row>
constexpr bool rowIdIsInSdkParams() {
    static_assert(Row == kNoRow, "a row's id differs from SdkParams.def: run generated/generate.py");
    return true;
}
template <SdkParam Row>
constexpr bool writableRowHasBinding() {
    static_assert(Row == kNoRow, "a writable row has no setter binding: bind it in its family's binding table");
    return true;
}
template <SdkParam Row>
constexpr bool writableRowHasStartupDecision() {
    static_assert(Row == kNoRow,
                  "a writable row has no start-up decision: write .writtenAtStartup() (written at its place in "
                  "list order) or .notWrittenAtStartup() in its row");
    return true;
}
template <SdkParam Row>
constexpr bool writableRowHasSaveDecision() {
    static_assert(Row == kNoRow,
                  "a writable row has no save decision: write .saved(...) (what a configuration file does with it) "
                  "or .notSaved() in its row");
    return true;
}
template <SdkParam Row>
constexpr bool writableRowHasPortNames() {
    static_assert(Row == kNoRow,
                  "a writable row has no per-port names set_sdk_param_<NAME>_P0/_P1: run generated/generate.py");
    return true;
}
template <SdkParam Row>
constexpr bool markedRowHasPortReadNames() {
    static_assert(Row == kNoRow,
                  "a row marked .perPortGetNames() has no per-port names get_sdk_param_<NAME>_P0/_P1: run "
                  "generated/generate.py");
    return true;
}
template <SdkParam Row>
constexpr bool markedRowHasPortRangeNames() {
    static_assert(Row == kNoRow,
                  "a row marked .perPortRangeNames() has no per-port names update_dynamic_range_<NAME>_P0/_P1: run "
                  "generated/generate.py");
    return true;
}
template <SdkParam Row>
constexpr bool markedRowHasRangeUpdater() {
    static_assert(Row == kNoRow,
                  "a row marked .perPortRangeNames() has no range updater: bind it with rangeUpdater<&...>() in its "
                  "family's binding table");
    return true;
}

// Every row, in list order.
std::span<const SdkRow> allSdkRows();

// The fixed names of one deliverable. Rows are ordered by ordinal; a lookup
// by name (exact, case-sensitive) goes through the name index, one by id is
// a binary search.
class SdkCatalogue {
public:
    using Rows = std::span<const SdkRow* const>;

    // `byName`: the names of `byOrdinal` by hash; `byParam`: a slot per
    // parameter, the row or null.
    constexpr SdkCatalogue(Rows byOrdinal, const NameIndex& byName, Rows byId, Rows byParam)
        : byOrdinal_(byOrdinal), byName_(&byName), byId_(byId), byParam_(byParam) {}

    int count() const { return int(byOrdinal_.size()); }
    Rows rows() const { return byOrdinal_; }
    const SdkRow* atOrdinal(int64_t ordinal) const;   // null outside 0 .. count - 1
    const SdkRow* find(std::string_view name) const;  // null for an unknown name
    const SdkRow* findId(int32_t id) const;           // null for an unknown id
    const SdkRow* findParam(SdkParam p) const;        // null for one the deliverable lacks

private:
    Rows byOrdinal_;
    const NameIndex* byName_;
    Rows byId_;
    Rows byParam_;
};

const SdkCatalogue& sdkCatalogue(Deliverable d);

// The description text of a fixed name on a DMA port of the deliverable;
// every port has the same texts. Null for a port the deliverable lacks or a
// name it does not have (the caller answers "-" then).
const char* sdkDescription(Deliverable d, int port, std::string_view name);

// False for the seven names that only stand in the catalogue: name, id,
// ordinal and an empty description, but no record in the description tree.
bool hasDescriptionRecord(SdkParam p);

}  // namespace kelo::applet::catalogue
