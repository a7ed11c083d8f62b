// The parameter store of one inner handle: the design's parameters with
// their values, the host's own parameters, and the strings handed out.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kelo_sim/design.h"
#include "names.h"

namespace kelo::sim::host {

// A numeric value in the caller's own type.
struct Number {
    enum Kind : uint8_t { Signed, Unsigned, Real } kind;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
};

// Integers in decimal, doubles shortest round-trip.
std::string formatNumber(const Number& n);
// A value kept as its kind and bit pattern (a double's bit pattern for Real).
Number numberOf(Number::Kind kind, uint64_t bits);

// What a typed call moved, for the access log: numbers and views that the
// log copies before the call returns and formats only when it is read.
struct Transfer {
    static constexpr uint32_t kShown = 16;  // values of a run the log keeps
    enum class Shape : uint8_t { None, Value, Text, Element, Run };

    uint32_t name = NameTable::npos;
    Shape shape = Shape::None;
    Number::Kind kind = Number::Unsigned;  // of the value(s)
    uint64_t bits = 0;                     // Value, Element: the value (a double's bit pattern)
    uint32_t first = 0;                    // Element: its index; Run: the first index
    uint32_t count = 0;                    // Run: its length
    std::string_view text;                 // Text: valid until the call returns
    uint64_t shown[kShown];                // Run: the first min(count, kShown) values
};

// A design parameter as the store keeps it: texts by their NameTable index.
struct Definition {
    uint32_t name, group, text;
    ValueType type;
    Access access;
    Scalar minimum, maximum, initial;
    uint32_t count;
    int32_t id;
};

class ParameterStore {
public:
    ParameterStore(const Design& design, NameTable& names);
    ~ParameterStore();
    ParameterStore(const ParameterStore&) = delete;
    ParameterStore& operator=(const ParameterStore&) = delete;

    // The id of a design or host parameter (0 for none) and the index of the
    // name in the NameTable (npos for a text never interned).
    struct Found {
        int32_t id = 0;
        uint32_t name = NameTable::npos;
    };
    Found lookUp(std::string_view name) const;
    // npos for an unknown id.
    uint32_t nameOf(int32_t id) const;
    unsigned dmaCount() const { return dmaCount_; }
    const NameTable& names() const { return names_; }
    template <class F>
    void forEachParameter(F f) const {
        for (const Param& p : params_)
            f(p.def);
    }

    // Typed calls; 0 or an error code of hostlib_control.h. A set with
    // `commit` false checks and describes the value but changes nothing. A
    // get with `wideType2` answers a type-2 read of an integer design
    // parameter with the value's 8-byte pattern.
    int set(int32_t id, const void* value, unsigned dma, int type, bool commit, Transfer& t);
    int get(int32_t id, void* value, unsigned dma, int type, bool wideType2, Transfer& t);
    int freeString(void* text, int type);

    void setAcquiring(unsigned dma, bool on);

    // Test control (see hostlib_control.h).
    bool poke(std::string_view name, const Number& n, unsigned dma);
    bool pokeText(std::string_view name, std::string_view text);
    bool pokeElement(std::string_view name, uint32_t index, uint32_t value);
    std::optional<Number> peek(std::string_view name, unsigned dma) const;
    std::optional<std::string> peekText(std::string_view name) const;
    std::optional<uint32_t> peekElement(std::string_view name, uint32_t index) const;

    // Configuration text: one "name = value" line per scalar design
    // parameter and per DMA value of the host's writable parameters.
    std::string configuration() const;

private:
    struct Param {
        Definition def;
        Scalar value;
        std::string text;
        std::vector<uint32_t> elements;  // empty until the first element write
        uint32_t element(uint32_t index) const { return elements.empty() ? uint32_t(def.initial.u) : elements[index]; }
    };
    struct SdkValue {
        size_t row;                    // into the host parameter table
        uint32_t name;                 // its NameTable index
        std::vector<uint64_t> values;  // one per DMA index, or one
    };

    Param* designParam(int32_t id);
    SdkValue* sdkParam(int32_t id);
    Param* designParam(std::string_view name);
    SdkValue* sdkParam(std::string_view name);
    const Param* designParam(std::string_view name) const;
    const SdkValue* sdkParam(std::string_view name) const;
    uint64_t* sdkSlot(SdkValue& p, unsigned dma);

    int setField(Param& p, const void* value, int type, bool commit, Transfer& t);
    int getField(const Param& p, void* value, int type, Transfer& t);

    const NameTable& names_;
    std::vector<Param> params_;
    std::vector<SdkValue> sdk_;
    std::unordered_map<int32_t, uint32_t> paramById_;     // into params_
    std::unordered_map<uint32_t, uint32_t> paramByName_;  // NameTable index -> params_
    unsigned dmaCount_ = 1;
    unsigned processCount_ = 1;
    std::set<char*> handedOut_;
};

}  // namespace kelo::sim::host
