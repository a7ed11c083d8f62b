#include "store.h"

#include <charconv>
#include <cstring>
#include <limits>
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
    uint64_t minimum, maximum;  // of a writable row
    enum Start { Fixed, DmaCount, DmaIndex } start;
    uint64_t fixed;
};
constexpr uint64_t kAny = std::numeric_limits<uint64_t>::max();
constexpr SdkRow kSdkRows[] = {
    {600, "FG_TIMEOUT", true, true, 1, INT32_MAX, SdkRow::Fixed, 1000000},
    {601, "FG_APC_STOP_TIMEOUT", false, true, 0, kAny, SdkRow::Fixed, 5},
    {3050, "FG_NR_OF_DMAS", false, false, 0, kAny, SdkRow::DmaCount, 0},
    {3060, "FG_NR_OF_CAMS", false, false, 0, kAny, SdkRow::DmaCount, 0},
    {3070, "FG_NR_OF_PROCESSES", false, false, 0, kAny, SdkRow::DmaCount, 0},
    {3080, "FG_DMA_PORT", false, true, 0, kAny, SdkRow::DmaIndex, 0},
    {3090, "FG_CAM_PORT", false, true, 0, kAny, SdkRow::DmaIndex, 0},
    {5210, "FG_TRANSFER_LEN", false, true, 0, kAny, SdkRow::Fixed, 0},
    {24092, "FG_DMASTATUS", false, true, 0, kAny, SdkRow::Fixed, 0},
};
constexpr int32_t kDmaStatusId = 24092;

constexpr uint32_t kIdBase = 1000000;
constexpr uint32_t kIdSpan = 99000000;
constexpr unsigned kMaxProcesses = 1000;

uint32_t fnv1a(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Number of processes named by "Device1_Process<n>_" prefixes, at least 1.
unsigned processCount(const std::vector<DesignParameter>& params) {
    constexpr std::string_view prefix = "Device1_Process";
    unsigned count = 1;
    for (const DesignParameter& p : params) {
        std::string_view s = p.name;
        if (s.substr(0, prefix.size()) != prefix) continue;
        s.remove_prefix(prefix.size());
        unsigned n = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (ec == std::errc() && end != s.data() && end < s.data() + s.size() && *end == '_' && n < kMaxProcesses)
            count = std::max(count, n + 1);
    }
    return count;
}

bool isInteger(ValueType t) {
    return t == ValueType::Int32 || t == ValueType::UInt32 || t == ValueType::Int64 || t == ValueType::UInt64;
}
bool isSigned(ValueType t) { return t == ValueType::Int32 || t == ValueType::Int64; }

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

bool isIntegerCode(int code) { return code >= FG_PARAM_TYPE_INT32_T && code <= FG_PARAM_TYPE_UINT64_T; }

// Writes the low bytes of an integer's two's complement pattern: exactly the
// width of the code.
void writeInteger(void* p, int code, uint64_t bits) {
    if (code == FG_PARAM_TYPE_INT32_T || code == FG_PARAM_TYPE_UINT32_T) {
        const uint32_t low = uint32_t(bits);
        std::memcpy(p, &low, sizeof low);
    } else {
        std::memcpy(p, &bits, sizeof bits);
    }
}

uint64_t bitsOf(const Number& n) { return n.kind == Number::Signed ? uint64_t(n.i) : n.u; }

std::string format(const Number& n) {
    if (n.kind == Number::Signed) return std::to_string(n.i);
    if (n.kind == Number::Unsigned) return std::to_string(n.u);
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n.d);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

double toDouble(const Number& n) {
    return n.kind == Number::Signed ? double(n.i) : n.kind == Number::Unsigned ? double(n.u) : n.d;
}

void describe(Transfer& t, const Number& n) {
    t.value = format(n);
    t.number = toDouble(n);
}

// Whether an integer lies in [lo, hi], the limits being signed or unsigned.
bool within(const Number& n, bool signedLimits, Scalar lo, Scalar hi) {
    auto check = [&](auto v) {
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
        case ValueType::Int32: a.i = INT32_MIN; b.i = INT32_MAX; break;
        case ValueType::Int64: a.i = INT64_MIN; b.i = INT64_MAX; break;
        case ValueType::UInt64: a.u = 0; b.u = UINT64_MAX; break;
        default: a.u = 0; b.u = UINT32_MAX; break;
        }
        return std::pair(a, b);
    }();
    return n.kind != Number::Real && within(n, isSigned(t), lo, hi);
}

Number stored(const DesignParameter& def, Scalar v) {
    if (def.type == ValueType::Double) return Number{Number::Real, 0, 0, v.d};
    if (isSigned(def.type)) return Number{Number::Signed, v.i, 0, 0};
    return Number{Number::Unsigned, 0, v.u, 0};
}

Scalar toScalar(const DesignParameter& def, const Number& n) {
    Scalar v{};
    if (def.type == ValueType::Double) v.d = n.d;
    else if (isSigned(def.type)) v.i = n.kind == Number::Signed ? n.i : int64_t(n.u);
    else v.u = n.kind == Number::Signed ? uint64_t(n.i) : n.u;
    return v;
}

bool validRun(uint32_t first, uint32_t count, uint32_t size) {
    return first <= size - 1 && count <= size && first <= size - count;
}

// The caller's range record for an array of `size` elements: 0, or the code
// that refuses it.
int readRun(const void* value, uint32_t size, FieldParameterAccess& run) {
    std::memcpy(&run, value, sizeof run);
    if (run.vtype < FG_PARAM_TYPE_INT32_T || run.vtype > FG_PARAM_TYPE_UINT64_T) return kWrongType;
    if (!validRun(run.index, run.count, size)) return kBadIndex;
    if (run.count && !run.p) return kNullValue;
    return 0;
}

constexpr int kElementWidth[] = {0, 4, 4, 8, 8};

void describeRun(Transfer& t, uint32_t first, uint32_t count, const std::vector<Number>& values) {
    constexpr size_t kShown = 16;
    t.value = "[" + std::to_string(first) + "+" + std::to_string(count) + "]=";
    for (size_t i = 0; i < values.size() && i < kShown; ++i) t.value += (i ? "," : "") + format(values[i]);
    if (values.size() > kShown) t.value += ",...";
    t.number = values.empty() ? 0 : toDouble(values[0]);
}

}  // namespace

ParameterStore::ParameterStore(const Design& design) : definitions_(design.parameters) {
    dmaCount_ = processCount(definitions_);
    params_.reserve(definitions_.size());
    for (const DesignParameter& def : definitions_) {
        uint32_t id = kIdBase + fnv1a(def.name) % kIdSpan;
        while (paramById_.count(int32_t(id))) id = id + 1 == kIdBase + kIdSpan ? kIdBase : id + 1;
        paramById_.emplace(int32_t(id), params_.size());
        paramByName_.emplace(def.name, params_.size());
        params_.push_back(Param{&def, int32_t(id), def.initial, def.text, {}});
    }
    for (size_t row = 0; row < std::size(kSdkRows); ++row) {
        const SdkRow& r = kSdkRows[row];
        SdkValue v{row, std::vector<uint64_t>(r.perDma ? dmaCount_ : 1)};
        for (unsigned dma = 0; dma < v.values.size(); ++dma)
            v.values[dma] = r.start == SdkRow::DmaCount ? dmaCount_ : r.start == SdkRow::DmaIndex ? dma : r.fixed;
        sdk_.push_back(std::move(v));
    }
}

ParameterStore::~ParameterStore() {
    for (char* s : handedOut_) delete[] s;
}

int32_t ParameterStore::idOf(std::string_view name) const {
    if (const size_t i = designIndex(name); i != npos) return params_[i].id;
    if (const size_t i = sdkIndex(name); i != npos) return kSdkRows[sdk_[i].row].id;
    return 0;
}

std::string_view ParameterStore::nameOf(int32_t id) const {
    if (const auto it = paramById_.find(id); it != paramById_.end()) return params_[it->second].def->name;
    for (const SdkRow& r : kSdkRows)
        if (r.id == id) return r.name;
    return {};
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

size_t ParameterStore::designIndex(std::string_view name) const {
    const auto it = paramByName_.find(name);
    return it == paramByName_.end() ? npos : it->second;
}

size_t ParameterStore::sdkIndex(std::string_view name) const {
    for (size_t i = 0; i < sdk_.size(); ++i)
        if (kSdkRows[sdk_[i].row].name == name) return i;
    return npos;
}

uint64_t* ParameterStore::sdkSlot(SdkValue& p, unsigned dma) {
    if (!kSdkRows[p.row].perDma) return &p.values[0];
    return dma < p.values.size() ? &p.values[dma] : nullptr;
}

int ParameterStore::set(int32_t id, const void* value, unsigned dma, int type, bool commit, Transfer& t) {
    t.name = nameOf(id);
    if (t.name.empty()) return kUnknownId;
    if (!value) return kNullValue;

    if (SdkValue* s = sdkParam(id)) {
        const SdkRow& row = kSdkRows[s->row];
        if (!row.writable) return kReadOnly;
        if (!isIntegerCode(type)) return kWrongType;
        const Number n = *readNumber(value, type);
        describe(t, n);
        uint64_t* slot = sdkSlot(*s, dma);
        if (!slot) return kBadDmaIndex;
        Scalar lo{}, hi{};
        lo.u = row.minimum;
        hi.u = row.maximum;
        if (!within(n, false, lo, hi)) return kOutOfRange;
        if (commit) *slot = bitsOf(n);
        return 0;
    }

    Param& p = *designParam(id);
    const DesignParameter& def = *p.def;
    if (def.access == kelo::sim::Access::ReadOnly) return kReadOnly;
    if (def.type == ValueType::UInt32Array) return setField(p, value, type, commit, t);
    if (def.type == ValueType::Text) {
        if (type != FG_PARAM_TYPE_CHAR_PTR) return kWrongType;
        const char* text = static_cast<const char*>(value);
        const size_t length = strnlen(text, kTextCapacity);
        if (length == kTextCapacity) return kOutOfRange;
        t.value.assign(text, length);
        if (commit) p.text = t.value;
        return 0;
    }
    const bool real = def.type == ValueType::Double;
    if (real ? type != FG_PARAM_TYPE_DOUBLE : !isIntegerCode(type)) return kWrongType;
    const Number n = *readNumber(value, type);
    describe(t, n);
    const bool ok = real ? n.d >= def.minimum.d && n.d <= def.maximum.d
                         : within(n, isSigned(def.type), def.minimum, def.maximum);
    if (!ok) return kOutOfRange;
    if (commit) p.value = toScalar(def, n);
    return 0;
}

int ParameterStore::get(int32_t id, void* value, unsigned dma, int type, Transfer& t) {
    t.name = nameOf(id);
    if (t.name.empty()) return kUnknownId;
    if (!value) return kNullValue;

    if (SdkValue* s = sdkParam(id)) {
        if (!isIntegerCode(type)) return kWrongType;
        const uint64_t* slot = sdkSlot(*s, dma);
        if (!slot) return kBadDmaIndex;
        writeInteger(value, type, *slot);
        describe(t, Number{Number::Unsigned, 0, *slot, 0});
        return 0;
    }

    const Param& p = *designParam(id);
    const DesignParameter& def = *p.def;
    if (def.access == kelo::sim::Access::WriteOnly) return kWriteOnly;
    if (def.type == ValueType::UInt32Array) return getField(p, value, type, t);
    if (def.type == ValueType::Text) {
        const size_t length = std::min(p.text.size(), kTextCapacity - 1);
        if (type == FG_PARAM_TYPE_CHAR_PTR) {
            std::memcpy(value, p.text.data(), length);
            static_cast<char*>(value)[length] = '\0';
        } else if (type == FG_PARAM_TYPE_CHAR_PTR_PTR) {
            char* copy = new char[length + 1];
            std::memcpy(copy, p.text.data(), length);
            copy[length] = '\0';
            handedOut_.insert(copy);
            std::memcpy(value, &copy, sizeof copy);
        } else {
            return kWrongType;
        }
        t.value.assign(p.text, 0, length);
        return 0;
    }
    const Number n = stored(def, p.value);
    if (def.type == ValueType::Double) {
        if (type != FG_PARAM_TYPE_DOUBLE) return kWrongType;
        std::memcpy(value, &n.d, sizeof n.d);
    } else {
        if (!isIntegerCode(type)) return kWrongType;
        writeInteger(value, type, bitsOf(n));
    }
    describe(t, n);
    return 0;
}

int ParameterStore::setField(Param& p, const void* value, int type, bool commit, Transfer& t) {
    const DesignParameter& def = *p.def;
    auto materialize = [&] {
        if (p.elements.empty()) p.elements.assign(def.count, uint32_t(def.initial.u));
    };
    if (type == FG_PARAM_TYPE_STRUCT_FIELDPARAMINT) {
        FieldParameterInt_s element;
        std::memcpy(&element, value, sizeof element);
        const Number n{Number::Signed, element.value, 0, 0};
        t.value = "[" + std::to_string(element.index) + "]=" + format(n);
        t.number = element.value;
        if (element.index >= def.count) return kBadIndex;
        if (!within(n, false, def.minimum, def.maximum)) return kOutOfRange;
        if (commit) {
            materialize();
            p.elements[element.index] = uint32_t(element.value);
        }
        return 0;
    }
    if (type != FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS) return kWrongType;
    FieldParameterAccess run;
    if (int refused = readRun(value, def.count, run)) return refused;
    std::vector<Number> values;
    values.reserve(run.count);
    const char* source = static_cast<const char*>(run.p);
    for (uint32_t i = 0; i < run.count; ++i) values.push_back(*readNumber(source + size_t(i) * kElementWidth[run.vtype], run.vtype));
    describeRun(t, run.index, run.count, values);
    for (const Number& n : values)
        if (!within(n, false, def.minimum, def.maximum)) return kOutOfRange;
    if (commit && run.count) {
        materialize();
        for (uint32_t i = 0; i < run.count; ++i) p.elements[run.index + i] = uint32_t(bitsOf(values[i]));
    }
    return 0;
}

int ParameterStore::getField(const Param& p, void* value, int type, Transfer& t) {
    const DesignParameter& def = *p.def;
    if (type == FG_PARAM_TYPE_STRUCT_FIELDPARAMINT) {
        FieldParameterInt_s element;
        std::memcpy(&element, value, sizeof element);
        if (element.index >= def.count) return kBadIndex;
        element.value = int32_t(p.element(element.index));
        std::memcpy(value, &element, sizeof element);
        t.value = "[" + std::to_string(element.index) + "]=" + std::to_string(p.element(element.index));
        t.number = p.element(element.index);
        return 0;
    }
    if (type != FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS) return kWrongType;
    FieldParameterAccess run;
    if (int refused = readRun(value, def.count, run)) return refused;
    std::vector<Number> values;
    values.reserve(std::min<uint32_t>(run.count, 17));
    char* target = static_cast<char*>(run.p);
    for (uint32_t i = 0; i < run.count; ++i) {
        const uint32_t v = p.element(run.index + i);
        writeInteger(target + size_t(i) * kElementWidth[run.vtype], run.vtype, v);
        if (values.size() < 17) values.push_back(Number{Number::Unsigned, 0, v, 0});
    }
    describeRun(t, run.index, run.count, values);
    return 0;
}

int ParameterStore::freeString(void* text, int type) {
    if (type != FG_PARAM_TYPE_CHAR_PTR_PTR) return kWrongType;
    if (!text) return kNullValue;
    const auto it = handedOut_.find(static_cast<char*>(text));
    if (it == handedOut_.end()) return kNotOwned;
    delete[] *it;
    handedOut_.erase(it);
    return 0;
}

void ParameterStore::setAcquiring(unsigned dma, bool on) {
    if (uint64_t* slot = sdkSlot(*sdkParam(kDmaStatusId), dma)) *slot = on ? 1 : 0;
}

bool ParameterStore::poke(std::string_view name, const Number& n, unsigned dma) {
    if (const size_t i = sdkIndex(name); i != npos) {
        uint64_t* slot = sdkSlot(sdk_[i], dma);
        if (!slot || !representable(n, ValueType::UInt64)) return false;
        *slot = bitsOf(n);
        return true;
    }
    const size_t i = designIndex(name);
    if (i == npos) return false;
    Param* p = &params_[i];
    const DesignParameter& def = *p->def;
    if (def.type == ValueType::Double) {
        if (n.kind != Number::Real) return false;
    } else if (!isInteger(def.type) || !representable(n, def.type)) {
        return false;
    }
    p->value = toScalar(def, n);
    return true;
}

bool ParameterStore::pokeText(std::string_view name, std::string_view text) {
    const size_t i = designIndex(name);
    if (i == npos || params_[i].def->type != ValueType::Text || text.size() >= kTextCapacity) return false;
    Param* p = &params_[i];
    p->text = text;
    return true;
}

bool ParameterStore::pokeElement(std::string_view name, uint32_t index, uint32_t value) {
    const size_t i = designIndex(name);
    if (i == npos || params_[i].def->type != ValueType::UInt32Array || index >= params_[i].def->count) return false;
    Param* p = &params_[i];
    if (p->elements.empty()) p->elements.assign(p->def->count, uint32_t(p->def->initial.u));
    p->elements[index] = value;
    return true;
}

std::optional<Number> ParameterStore::peek(std::string_view name, unsigned dma) const {
    if (const size_t i = sdkIndex(name); i != npos) {
        const SdkValue& s = sdk_[i];
        const size_t slot = kSdkRows[s.row].perDma ? dma : 0;
        if (slot >= s.values.size()) return std::nullopt;
        return Number{Number::Unsigned, 0, s.values[slot], 0};
    }
    const size_t i = designIndex(name);
    const Param* p = i == npos ? nullptr : &params_[i];
    if (!p || !(isInteger(p->def->type) || p->def->type == ValueType::Double)) return std::nullopt;
    return stored(*p->def, p->value);
}

std::optional<std::string> ParameterStore::peekText(std::string_view name) const {
    const size_t i = designIndex(name);
    if (i == npos || params_[i].def->type != ValueType::Text) return std::nullopt;
    return params_[i].text;
}

std::optional<uint32_t> ParameterStore::peekElement(std::string_view name, uint32_t index) const {
    const size_t i = designIndex(name);
    if (i == npos || params_[i].def->type != ValueType::UInt32Array || index >= params_[i].def->count) return std::nullopt;
    return params_[i].element(index);
}

std::string ParameterStore::configuration() const {
    std::string out;
    for (const Param& p : params_) {
        if (p.def->type == ValueType::UInt32Array) continue;
        out += p.def->name + " = ";
        out += p.def->type == ValueType::Text ? "\"" + p.text + "\"" : format(stored(*p.def, p.value));
        out += '\n';
    }
    for (const SdkValue& s : sdk_) {
        const SdkRow& row = kSdkRows[s.row];
        if (!row.writable) continue;
        for (size_t dma = 0; dma < s.values.size(); ++dma)
            out += std::string(row.name) + "[" + std::to_string(dma) + "] = " + std::to_string(s.values[dma]) + '\n';
    }
    return out;
}

}  // namespace kelo::sim::host
