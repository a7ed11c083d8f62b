/*
 * Keeps one handle's parameter values: the design's parameters, whose ids come from a hash of
 * their names, and a fixed table of SDK rows that hold either one value per DMA channel or a
 * single value. set and get check access mode, type code, DMA index and range, then copy values to
 * or from caller memory by type code, and describe each transfer in a Transfer for the access log.
 * set stores only when commit is true, so a checked value can be logged without being kept. UInt32
 * arrays are reached by element or by a caller's range record, and their storage is allocated on
 * the first write. The poke and peek members work by name and skip access modes and range limits.
 */
#include "store.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>

#include "kelo_sim/hostlib_control.h"

namespace kelo::sim::host {
namespace {

// The host's own parameters (documented in hostlib_control.h).
struct SdkRow {
    int32_t id;
    std::string_view name;
    bool writable;
    bool perDma;
    // Only writable rows are checked against minimum and maximum; read-only rows carry kAny.
    uint64_t minimum, maximum;  // of a writable row
    // Chooses each row's starting values when a store is built: a fixed number, the DMA or process
    // count, or the channel's own index.
    enum Start { Fixed, DmaCount, ProcessCount, DmaIndex } start;
    uint64_t fixed;
};
constexpr uint64_t kAny = std::numeric_limits<uint64_t>::max();
constexpr SdkRow kSdkRows[] = {
    {600, "FG_TIMEOUT", true, true, 1, INT32_MAX, SdkRow::Fixed, 1000000},
    {601, "FG_APC_STOP_TIMEOUT", false, true, 0, kAny, SdkRow::Fixed, 5},
    {3050, "FG_NR_OF_DMAS", false, false, 0, kAny, SdkRow::DmaCount, 0},
    {3060, "FG_NR_OF_CAMS", false, false, 0, kAny, SdkRow::DmaCount, 0},
    {3070, "FG_NR_OF_PROCESSES", false, false, 0, kAny, SdkRow::ProcessCount, 0},
    {3080, "FG_DMA_PORT", false, true, 0, kAny, SdkRow::DmaIndex, 0},
    {3090, "FG_CAM_PORT", false, true, 0, kAny, SdkRow::DmaIndex, 0},
    {5210, "FG_TRANSFER_LEN", false, true, 0, kAny, SdkRow::Fixed, 0},
    {24092, "FG_DMASTATUS", false, true, 0, kAny, SdkRow::Fixed, 0},
};
// Must equal the id of the FG_DMASTATUS row, which setAcquiring looks up.
constexpr int32_t kDmaStatusId = 24092;

// Design ids fall in [1000000, 100000000), above every SDK row id, so the two kinds never collide.
constexpr uint32_t kIdBase = 1000000;
constexpr uint32_t kIdSpan = 99000000;
// Process numbers at or above this are not counted.
constexpr unsigned kMaxProcesses = 1000;

// A byte-wise xor-then-multiply hash, so the same name always gets the same starting id, across
// runs and handles.
uint32_t fnv1a(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// The process number n of a "Device1_Process<n>_" name and the rest after
// the prefix; nothing for another name.
std::optional<std::pair<unsigned, std::string_view>> processOf(std::string_view name) {
    constexpr std::string_view prefix = "Device1_Process";
    // For example, "Device1_Process2_Buffer_X" gives (2, "Buffer_X").
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    name.remove_prefix(prefix.size());
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    // Digits followed by '_' are required, so "Device1_ProcessX_" and "Device1_Process7" both give
    // nothing.
    if (ec != std::errc() || end == name.data() || end == name.data() + name.size() || *end != '_' ||
        n >= kMaxProcesses)
        return std::nullopt;
    return std::pair(n, std::string_view(end + 1, name.data() + name.size() - end - 1));
}

// Processes and DMA channels of a design, each at least 1: a process is named
// by its "Device1_Process<n>_" prefix; a DMA channel is a process with a
// frame buffer ("Device1_Process<n>_Buffer_"): a trigger process has none.
std::pair<unsigned, unsigned> processAndDmaCount(const std::vector<DesignParameter>& params) {
    unsigned processes = 1;
    std::set<unsigned> buffered;
    for (const DesignParameter& p : params) {
        const auto process = processOf(p.name);
        if (!process) continue;
        // The count is the highest number plus one, so gaps count: processes 0 and 3 give 4.
        processes = std::max(processes, process->first + 1);
        if (process->second.starts_with("Buffer_")) buffered.insert(process->first);
    }
    // Counts distinct buffered processes: Process0_Buffer_ and Process2_Buffer_ give 2 channels,
    // and none gives 1.
    return {processes, std::max<unsigned>(1, unsigned(buffered.size()))};
}

bool isInteger(ValueType t) {
    return t == ValueType::Int32 || t == ValueType::UInt32 || t == ValueType::Int64 || t == ValueType::UInt64;
}
bool isSigned(ValueType t) { return t == ValueType::Int32 || t == ValueType::Int64; }

// Loads through memcpy, so the caller's pointer need not be aligned. Non-numeric codes give
// nothing.
std::optional<Number> readNumber(const void* p, int code) {
    auto load = [p](auto v) {
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    switch (code) {
    case FG_PARAM_TYPE_INT32_T: return Number{Number::Signed, load(int32_t()), 0, 0};
    case FG_PARAM_TYPE_UINT32_T: return Number{Number::Unsigned, 0, load(uint32_t()), 0};
    case FG_PARAM_TYPE_INT64_T: return Number{Number::Signed, load(int64_t()), 0, 0};
    case FG_PARAM_TYPE_UINT64_T: return Number{Number::Unsigned, 0, load(uint64_t()), 0};
    case FG_PARAM_TYPE_DOUBLE: return Number{Number::Real, 0, 0, load(double())};
    default: return std::nullopt;
    }
}

// Treats every code from INT32_T to UINT64_T as an integer, as readRun does.
bool isIntegerCode(int code) { return code >= FG_PARAM_TYPE_INT32_T && code <= FG_PARAM_TYPE_UINT64_T; }

// Writes the low bytes of an integer's two's complement pattern: exactly the
// width of the code.
void writeInteger(void* p, int code, uint64_t bits) {
    // For example, -1 as INT32 writes 0xFFFFFFFF in four bytes. The 64-bit codes write all eight.
    if (code == FG_PARAM_TYPE_INT32_T || code == FG_PARAM_TYPE_UINT32_T) {
        const uint32_t low = uint32_t(bits);
        std::memcpy(p, &low, sizeof low);
    } else {
        std::memcpy(p, &bits, sizeof bits);
    }
}

// Signed values keep their two's complement pattern: -1 becomes UINT64_MAX.
uint64_t bitsOf(const Number& n) { return n.kind == Number::Signed ? uint64_t(n.i) : n.u; }

// Whether an integer lies in [lo, hi], the limits being signed or unsigned.
bool within(const Number& n, bool signedLimits, Scalar lo, Scalar hi) {
    auto check = [&](auto v) {
        // std::cmp_less_equal compares across signs, so -1 is not within unsigned [0, 10].
        return signedLimits ? std::cmp_less_equal(lo.i, v) && std::cmp_less_equal(v, hi.i)
                            : std::cmp_less_equal(lo.u, v) && std::cmp_less_equal(v, hi.u);
    };
    return n.kind == Number::Signed ? check(n.i) : check(n.u);
}

// Whether an integer is representable in an integer type (ignoring limits).
bool representable(const Number& n, ValueType t) {
    const auto [lo, hi] = [t] {
        Scalar a{}, b{};
        switch (t) {
        case ValueType::Int32:
            a.i = INT32_MIN;
            b.i = INT32_MAX;
            break;
        case ValueType::Int64:
            a.i = INT64_MIN;
            b.i = INT64_MAX;
            break;
        case ValueType::UInt64:
            a.u = 0;
            b.u = UINT64_MAX;
            break;
        default:
            a.u = 0;
            b.u = UINT32_MAX;
            break;
        }
        return std::pair(a, b);
    }();
    // Reals never count as representable here, even whole ones.
    return n.kind != Number::Real && within(n, isSigned(t), lo, hi);
}

Number stored(const Definition& def, Scalar v) {
    if (def.type == ValueType::Double) return Number{Number::Real, 0, 0, v.d};
    // Which Scalar member is read depends on the definition's type, not on how the value arrived.
    if (isSigned(def.type)) return Number{Number::Signed, v.i, 0, 0};
    return Number{Number::Unsigned, 0, v.u, 0};
}

Scalar toScalar(const Definition& def, const Number& n) {
    Scalar v{};
    if (def.type == ValueType::Double)
        v.d = n.d;
    else if (isSigned(def.type))
        v.i = n.kind == Number::Signed ? n.i : int64_t(n.u);
    else
        v.u = n.kind == Number::Signed ? uint64_t(n.i) : n.u;
    return v;
}

bool validRun(uint32_t first, uint32_t count, uint32_t size) {
    // Accepts a run that starts inside the array and ends at or before its end. With size 8, first
    // 6 is accepted with count 2 but not count 3, and first 8 is refused even with count 0.
    return first <= size - 1 && count <= size && first <= size - count;
}

// The caller's range record for an array of `size` elements: 0, or the code
// that refuses it.
int readRun(const void* value, uint32_t size, FieldParameterAccess& run) {
    std::memcpy(&run, value, sizeof run);
    if (run.vtype < FG_PARAM_TYPE_INT32_T || run.vtype > FG_PARAM_TYPE_UINT64_T) return kWrongType;
    if (!validRun(run.index, run.count, size)) return kBadIndex;
    // A null data pointer is allowed only for an empty run.
    if (run.count && !run.p) return kNullValue;
    return 0;
}

// Calls f with a value of the element type of a run (codes 1 to 4).
template <class F>
int withElementType(int vtype, F f) {
    switch (vtype) {
    case FG_PARAM_TYPE_INT32_T: return f(int32_t());
    case FG_PARAM_TYPE_UINT32_T: return f(uint32_t());
    case FG_PARAM_TYPE_INT64_T: return f(int64_t());
    // Any other code falls to uint64_t; readRun has already refused codes outside the integer
    // ones.
    default: return f(uint64_t());
    }
}

template <class T>
T elementAt(const void* run, uint32_t i) {
    T v;
    std::memcpy(&v, static_cast<const char*>(run) + size_t(i) * sizeof v, sizeof v);
    return v;
}

void describe(Transfer& t, const Number& n) {
    t.shape = Transfer::Shape::Value;
    t.kind = n.kind;
    // Doubles are kept as their bit pattern, so one field holds every kind.
    t.bits = n.kind == Number::Real ? std::bit_cast<uint64_t>(n.d) : bitsOf(n);
}

void describeElement(Transfer& t, uint32_t index, const Number& n) {
    describe(t, n);
    t.shape = Transfer::Shape::Element;
    t.first = index;
}

// A run keeps its position and length and the first few values only.
void describeRun(Transfer& t, uint32_t first, uint32_t count, Number::Kind kind) {
    // The caller fills shown, up to kShown entries.
    t.shape = Transfer::Shape::Run;
    t.kind = kind;
    t.first = first;
    t.count = count;
}

}  // namespace

std::string formatNumber(const Number& n) {
    if (n.kind == Number::Signed) return std::to_string(n.i);
    if (n.kind == Number::Unsigned) return std::to_string(n.u);
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n.d);
    // A conversion error gives an empty string. to_chars otherwise gives the shortest text that
    // reads back as the same double.
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

Number numberOf(Number::Kind kind, uint64_t bits) {
    if (kind == Number::Signed) return Number{kind, int64_t(bits), 0, 0};
    if (kind == Number::Unsigned) return Number{kind, 0, bits, 0};
    // Reverses describe: Real bits are read back as a double.
    return Number{kind, 0, 0, std::bit_cast<double>(bits)};
}

ParameterStore::ParameterStore(const Design& design, NameTable& names) : names_(names) {
    // The counts come first because the SDK rows below size their value lists from them.
    std::tie(processCount_, dmaCount_) = processAndDmaCount(design.parameters);
    params_.reserve(design.parameters.size());
    paramById_.reserve(design.parameters.size());
    paramByName_.reserve(design.parameters.size());
    for (const DesignParameter& p : design.parameters) {
        // A name hashing to 250 gets id 1000250. A taken id probes upward and wraps from the top
        // of the span back to kIdBase.
        uint32_t id = kIdBase + fnv1a(p.name) % kIdSpan;
        // Which of two colliding names gets the probed id depends on parameter order in the
        // design.
        while (paramById_.count(int32_t(id)))
            id = id + 1 == kIdBase + kIdSpan ? kIdBase : id + 1;
        const uint32_t index = uint32_t(params_.size());
        const Definition def{names.intern(p.name),
                             names.intern(p.group),
                             names.intern(p.text),
                             p.type,
                             p.access,
                             p.minimum,
                             p.maximum,
                             p.initial,
                             p.count,
                             int32_t(id)};
        paramById_.emplace(def.id, index);
        // Keyed by interned name. With a duplicated name, the first parameter's index stays.
        paramByName_.emplace(def.name, index);
        // Starts at the design's initial value and text. elements stays empty until its first
        // write.
        params_.push_back(Param{def, p.initial, p.text, {}});
    }
    sdk_.reserve(std::size(kSdkRows));
    for (size_t row = 0; row < std::size(kSdkRows); ++row) {
        const SdkRow& r = kSdkRows[row];
        // Per-DMA rows get one value per channel, others a single value.
        SdkValue v{row, names.intern(r.name), std::vector<uint64_t>(r.perDma ? dmaCount_ : 1)};
        for (unsigned dma = 0; dma < v.values.size(); ++dma) {
            switch (r.start) {
            case SdkRow::Fixed: v.values[dma] = r.fixed; break;
            case SdkRow::DmaCount: v.values[dma] = dmaCount_; break;
            case SdkRow::ProcessCount: v.values[dma] = processCount_; break;
            case SdkRow::DmaIndex: v.values[dma] = dma; break;
            }
        }
        sdk_.push_back(std::move(v));
    }
}

ParameterStore::~ParameterStore() {
    // Frees every text copy not yet returned through freeString.
    for (char* s : handedOut_)
        delete[] s;
}

ParameterStore::Found ParameterStore::lookUp(std::string_view name) const {
    Found found{0, names_.find(name)};
    // A name never interned can be neither a design name nor an SDK name, so id stays 0.
    if (found.name == NameTable::npos) return found;
    if (const auto it = paramByName_.find(found.name); it != paramByName_.end()) {
        found.id = params_[it->second].def.id;
    } else {
        // SDK names are checked only when no design parameter has the name.
        for (const SdkValue& s : sdk_)
            if (s.name == found.name) found.id = kSdkRows[s.row].id;
    }
    return found;
}

uint32_t ParameterStore::nameOf(int32_t id) const {
    // Design ids are tried first; SDK ids sit below kIdBase, so the order never hides one.
    if (const auto it = paramById_.find(id); it != paramById_.end()) return params_[it->second].def.name;
    for (const SdkValue& s : sdk_)
        if (kSdkRows[s.row].id == id) return s.name;
    return NameTable::npos;
}

ParameterStore::Param* ParameterStore::designParam(int32_t id) {
    const auto it = paramById_.find(id);
    return it == paramById_.end() ? nullptr : &params_[it->second];
}

ParameterStore::SdkValue* ParameterStore::sdkParam(int32_t id) {
    for (SdkValue& s : sdk_)
        if (kSdkRows[s.row].id == id) return &s;
    return nullptr;
}

const ParameterStore::Param* ParameterStore::designParam(std::string_view name) const {
    const auto it = paramByName_.find(names_.find(name));
    return it == paramByName_.end() ? nullptr : &params_[it->second];
}

const ParameterStore::SdkValue* ParameterStore::sdkParam(std::string_view name) const {
    for (const SdkValue& s : sdk_)
        if (kSdkRows[s.row].name == name) return &s;
    return nullptr;
}

ParameterStore::Param* ParameterStore::designParam(std::string_view name) {
    return const_cast<Param*>(std::as_const(*this).designParam(name));
}

ParameterStore::SdkValue* ParameterStore::sdkParam(std::string_view name) {
    return const_cast<SdkValue*>(std::as_const(*this).sdkParam(name));
}

uint64_t* ParameterStore::sdkSlot(SdkValue& p, unsigned dma) {
    // Rows that are not per-DMA ignore dma and use their single value.
    if (!kSdkRows[p.row].perDma) return &p.values[0];
    return dma < p.values.size() ? &p.values[dma] : nullptr;
}

int ParameterStore::set(int32_t id, const void* value, unsigned dma, int type, bool commit, Transfer& t) {
    Param* p = designParam(id);
    SdkValue* s = p ? nullptr : sdkParam(id);
    // The name is set before any check, so refused accesses are logged with it.
    t.name = p ? p->def.name : s ? s->name : NameTable::npos;
    if (!p && !s) return kUnknownId;
    if (!value) return kNullValue;

    if (s) {
        const SdkRow& row = kSdkRows[s->row];
        if (!row.writable) return kReadOnly;
        if (!isIntegerCode(type)) return kWrongType;
        // The integer check above ensures readNumber answers here.
        const Number n = *readNumber(value, type);
        describe(t, n);
        uint64_t* slot = sdkSlot(*s, dma);
        // The value is already described, so a bad DMA index is logged along with the attempted
        // value.
        if (!slot) return kBadDmaIndex;
        Scalar lo{}, hi{};
        lo.u = row.minimum;
        hi.u = row.maximum;
        // SDK limits are unsigned: FG_TIMEOUT refuses 0 and every negative value.
        if (!within(n, false, lo, hi)) return kOutOfRange;
        // Stored as raw bits; the range check has ruled out negatives.
        if (commit) *slot = bitsOf(n);
        return 0;
    }

    const Definition& def = p->def;
    if (def.access == kelo::sim::Access::ReadOnly) return kReadOnly;
    // Array parameters go to setField whatever the type code.
    if (def.type == ValueType::UInt32Array) return setField(*p, value, type, commit, t);
    if (def.type == ValueType::Text) {
        if (type != FG_PARAM_TYPE_CHAR_PTR) return kWrongType;
        const char* text = static_cast<const char*>(value);
        // Reads at most kTextCapacity bytes, so a text with no terminator within that space is
        // refused as out of range.
        const size_t length = strnlen(text, kTextCapacity);
        if (length == kTextCapacity) return kOutOfRange;
        t.shape = Transfer::Shape::Text;
        t.text = std::string_view(text, length);
        // Copied into the store's own string, since text points into caller memory.
        if (commit) p->text = t.text;
        return 0;
    }
    const bool real = def.type == ValueType::Double;
    if (real ? type != FG_PARAM_TYPE_DOUBLE : !isIntegerCode(type)) return kWrongType;
    const Number n = *readNumber(value, type);
    describe(t, n);
    const bool ok =
        real ? n.d >= def.minimum.d && n.d <= def.maximum.d : within(n, isSigned(def.type), def.minimum, def.maximum);
    if (!ok) return kOutOfRange;
    if (commit) p->value = toScalar(def, n);
    return 0;
}

int ParameterStore::get(int32_t id, void* value, unsigned dma, int type, bool wideType2, Transfer& t) {
    const Param* p = designParam(id);
    SdkValue* s = p ? nullptr : sdkParam(id);
    t.name = p ? p->def.name : s ? s->name : NameTable::npos;
    if (!p && !s) return kUnknownId;
    if (!value) return kNullValue;

    if (s) {
        if (!isIntegerCode(type)) return kWrongType;
        const uint64_t* slot = sdkSlot(*s, dma);
        if (!slot) return kBadDmaIndex;
        // Writes four or eight bytes by the code: FG_TIMEOUT read as INT32 writes its low 32 bits.
        writeInteger(value, type, *slot);
        // SDK values are always logged as unsigned.
        describe(t, Number{Number::Unsigned, 0, *slot, 0});
        return 0;
    }

    const Definition& def = p->def;
    // A get refuses only write-only parameters; read-only parameters read normally.
    if (def.access == kelo::sim::Access::WriteOnly) return kWriteOnly;
    if (def.type == ValueType::UInt32Array) return getField(*p, value, type, t);
    if (def.type == ValueType::Text) {
        // Cut to kTextCapacity - 1 characters plus the terminator, so a CHAR_PTR buffer of
        // kTextCapacity bytes is enough.
        const size_t length = std::min(p->text.size(), kTextCapacity - 1);
        if (type == FG_PARAM_TYPE_CHAR_PTR) {
            std::memcpy(value, p->text.data(), length);
            static_cast<char*>(value)[length] = '\0';
        } else if (type == FG_PARAM_TYPE_CHAR_PTR_PTR) {
            // The copy belongs to handedOut_ until freeString gets the same pointer or the store
            // is destroyed.
            char* copy = new char[length + 1];
            std::memcpy(copy, p->text.data(), length);
            copy[length] = '\0';
            handedOut_.insert(copy);
            // The pointer itself is written into the caller's char* slot.
            std::memcpy(value, &copy, sizeof copy);
        } else {
            return kWrongType;
        }
        t.shape = Transfer::Shape::Text;
        t.text = std::string_view(p->text).substr(0, length);
        return 0;
    }
    const Number n = stored(def, p->value);
    if (def.type == ValueType::Double) {
        if (type != FG_PARAM_TYPE_DOUBLE) return kWrongType;
        std::memcpy(value, &n.d, sizeof n.d);
    } else {
        if (!isIntegerCode(type)) return kWrongType;
        // With wideType2, a UINT32 read writes eight bytes, so the caller's buffer must hold
        // eight.
        writeInteger(value, wideType2 && type == FG_PARAM_TYPE_UINT32_T ? FG_PARAM_TYPE_UINT64_T : type, bitsOf(n));
    }
    describe(t, n);
    return 0;
}

int ParameterStore::setField(Param& p, const void* value, int type, bool commit, Transfer& t) {
    const Definition& def = p.def;
    auto materialize = [&] {
        // Elements are created from the initial value on the first committed write.
        if (p.elements.empty()) p.elements.assign(def.count, uint32_t(def.initial.u));
    };
    if (type == FG_PARAM_TYPE_STRUCT_FIELDPARAMINT) {
        FieldParameterInt_s element;
        std::memcpy(&element, value, sizeof element);
        // The element value is taken as signed, so a negative value fails an unsigned minimum.
        const Number n{Number::Signed, element.value, 0, 0};
        // Described before the index check, so a refused index still appears in the log.
        describeElement(t, element.index, n);
        if (element.index >= def.count) return kBadIndex;
        if (!within(n, false, def.minimum, def.maximum)) return kOutOfRange;
        if (commit) {
            materialize();
            // Stored truncated to 32 bits.
            p.elements[element.index] = uint32_t(element.value);
        }
        return 0;
    }
    if (type != FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS) return kWrongType;
    FieldParameterAccess run;
    if (int refused = readRun(value, def.count, run)) return refused;
    // A run is read in place, once to check it whole and once to store it.
    return withElementType(run.vtype, [&](auto zero) {
        using T = decltype(zero);
        describeRun(t, run.index, run.count, std::is_signed_v<T> ? Number::Signed : Number::Unsigned);
        // Up to kShown leading elements are copied for the log, even if the run is then refused.
        for (uint32_t i = 0; i < std::min(run.count, Transfer::kShown); ++i)
            t.shown[i] = uint64_t(elementAt<T>(run.p, i));
        bool ok = true;
        for (uint32_t i = 0; i < run.count; ++i) {
            const T v = elementAt<T>(run.p, i);
            // The whole run is checked before anything is stored, so a single value out of limits
            // leaves the array unchanged.
            ok &= std::cmp_less_equal(def.minimum.u, v) & std::cmp_less_equal(v, def.maximum.u);
        }
        if (!ok) return kOutOfRange;
        // An empty run stores nothing and allocates no elements.
        if (commit && run.count) {
            materialize();
            uint32_t* target = p.elements.data() + run.index;
            for (uint32_t i = 0; i < run.count; ++i)
                target[i] = uint32_t(elementAt<T>(run.p, i));
        }
        return 0;
    });
}

int ParameterStore::getField(const Param& p, void* value, int type, Transfer& t) {
    const Definition& def = p.def;
    if (type == FG_PARAM_TYPE_STRUCT_FIELDPARAMINT) {
        FieldParameterInt_s element;
        std::memcpy(&element, value, sizeof element);
        // The caller's struct supplies the index; only its value member is replaced.
        if (element.index >= def.count) return kBadIndex;
        const uint32_t v = p.element(element.index);
        // Converted to int32_t, so values above INT32_MAX come back negative.
        element.value = int32_t(v);
        std::memcpy(value, &element, sizeof element);
        describeElement(t, element.index, Number{Number::Unsigned, 0, v, 0});
        return 0;
    }
    if (type != FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS) return kWrongType;
    FieldParameterAccess run;
    if (int refused = readRun(value, def.count, run)) return refused;
    describeRun(t, run.index, run.count, Number::Unsigned);
    for (uint32_t i = 0; i < std::min(run.count, Transfer::kShown); ++i)
        t.shown[i] = p.element(run.index + i);
    // An array never written reads back as the initial value in every element.
    const uint32_t* stored = p.elements.empty() ? nullptr : p.elements.data() + run.index;
    const uint32_t initial = uint32_t(def.initial.u);
    return withElementType(run.vtype, [&](auto zero) {
        using T = decltype(zero);
        char* target = static_cast<char*>(run.p);
        for (uint32_t i = 0; i < run.count; ++i) {
            // Each element is converted to the requested element type: 0xFFFFFFFF read as int32_t
            // gives -1.
            const T v = T(stored ? stored[i] : initial);
            std::memcpy(target + size_t(i) * sizeof v, &v, sizeof v);
        }
        return 0;
    });
}

int ParameterStore::freeString(void* text, int type) {
    if (type != FG_PARAM_TYPE_CHAR_PTR_PTR) return kWrongType;
    if (!text) return kNullValue;
    const auto it = handedOut_.find(static_cast<char*>(text));
    // A pointer this store did not hand out, or has already freed, is refused with kNotOwned.
    if (it == handedOut_.end()) return kNotOwned;
    delete[] * it;
    handedOut_.erase(it);
    return 0;
}

void ParameterStore::setAcquiring(unsigned dma, bool on) {
    // The FG_DMASTATUS row is always in the table. A channel out of range is ignored.
    if (uint64_t* slot = sdkSlot(*sdkParam(kDmaStatusId), dma)) *slot = on ? 1 : 0;
}

bool ParameterStore::poke(std::string_view name, const Number& n, unsigned dma) {
    if (SdkValue* s = sdkParam(name)) {
        uint64_t* slot = sdkSlot(*s, dma);
        // SDK values accept any value that fits in uint64_t, so negatives are refused.
        if (!slot || !representable(n, ValueType::UInt64)) return false;
        *slot = bitsOf(n);
        return true;
    }
    Param* p = designParam(name);
    if (!p) return false;
    const Definition& def = p->def;
    if (def.type == ValueType::Double) {
        if (n.kind != Number::Real) return false;
    } else if (!isInteger(def.type) || !representable(n, def.type)) {
        return false;
    }
    p->value = toScalar(def, n);
    return true;
}

bool ParameterStore::pokeText(std::string_view name, std::string_view text) {
    Param* p = designParam(name);
    // The text must leave room for the terminator that get adds.
    if (!p || p->def.type != ValueType::Text || text.size() >= kTextCapacity) return false;
    p->text = text;
    return true;
}

bool ParameterStore::pokeElement(std::string_view name, uint32_t index, uint32_t value) {
    Param* p = designParam(name);
    if (!p || p->def.type != ValueType::UInt32Array || index >= p->def.count) return false;
    // Allocated from the initial value, as on a committed write.
    if (p->elements.empty()) p->elements.assign(p->def.count, uint32_t(p->def.initial.u));
    p->elements[index] = value;
    return true;
}

std::optional<Number> ParameterStore::peek(std::string_view name, unsigned dma) const {
    if (const SdkValue* s = sdkParam(name)) {
        // Single-value rows ignore dma.
        const size_t slot = kSdkRows[s->row].perDma ? dma : 0;
        if (slot >= s->values.size()) return std::nullopt;
        return Number{Number::Unsigned, 0, s->values[slot], 0};
    }
    const Param* p = designParam(name);
    // Text and array parameters have no numeric peek.
    if (!p || !(isInteger(p->def.type) || p->def.type == ValueType::Double)) return std::nullopt;
    return stored(p->def, p->value);
}

std::optional<std::string> ParameterStore::peekText(std::string_view name) const {
    const Param* p = designParam(name);
    if (!p || p->def.type != ValueType::Text) return std::nullopt;
    return p->text;
}

std::optional<uint32_t> ParameterStore::peekElement(std::string_view name, uint32_t index) const {
    const Param* p = designParam(name);
    if (!p || p->def.type != ValueType::UInt32Array || index >= p->def.count) return std::nullopt;
    return p->element(index);
}

std::string ParameterStore::configuration() const {
    std::string out;
    for (const Param& p : params_) {
        // Arrays are left out. Text is quoted and numbers go through formatNumber.
        if (p.def.type == ValueType::UInt32Array) continue;
        out += names_[p.def.name];
        out += " = ";
        out += p.def.type == ValueType::Text ? "\"" + p.text + "\"" : formatNumber(stored(p.def, p.value));
        out += '\n';
    }
    for (const SdkValue& s : sdk_) {
        const SdkRow& row = kSdkRows[s.row];
        // Only writable SDK rows are saved, one line per channel, such as "FG_TIMEOUT[0] =
        // 1000000".
        if (!row.writable) continue;
        for (size_t dma = 0; dma < s.values.size(); ++dma)
            out += std::string(row.name) + "[" + std::to_string(dma) + "] = " + std::to_string(s.values[dma]) + '\n';
    }
    return out;
}

}  // namespace kelo::sim::host
