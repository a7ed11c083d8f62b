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

namespace kelo::sim::host {

// What a typed call moved, for the access log.
struct Transfer {
    std::string name;
    std::string value;
    double number = 0;
};

// A numeric value in the caller's own type.
struct Number {
    enum Kind { Signed, Unsigned, Real } kind;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
};

class ParameterStore {
public:
    explicit ParameterStore(const Design& design);
    ~ParameterStore();
    ParameterStore(const ParameterStore&) = delete;
    ParameterStore& operator=(const ParameterStore&) = delete;

    // 0 for an unknown name.
    int32_t idOf(std::string_view name) const;
    // Empty for an unknown id.
    std::string_view nameOf(int32_t id) const;
    unsigned dmaCount() const { return dmaCount_; }
    const std::vector<DesignParameter>& parameters() const { return definitions_; }

    // Typed calls; 0 or an error code of hostlib_control.h. A set with
    // `commit` false checks and describes the value but changes nothing.
    int set(int32_t id, const void* value, unsigned dma, int type, bool commit, Transfer& t);
    int get(int32_t id, void* value, unsigned dma, int type, Transfer& t);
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
        const DesignParameter* def;
        int32_t id;
        Scalar value;
        std::string text;
        std::vector<uint32_t> elements;  // empty until the first element write
        uint32_t element(uint32_t index) const { return elements.empty() ? uint32_t(def->initial.u) : elements[index]; }
    };
    struct SdkValue {
        size_t row;                    // into the host parameter table
        std::vector<uint64_t> values;  // one per DMA index, or one
    };

    static constexpr size_t npos = size_t(-1);
    Param* designParam(int32_t id);
    SdkValue* sdkParam(int32_t id);
    size_t designIndex(std::string_view name) const;  // npos when unknown
    size_t sdkIndex(std::string_view name) const;     // npos when unknown
    uint64_t* sdkSlot(SdkValue& p, unsigned dma);

    int setField(Param& p, const void* value, int type, bool commit, Transfer& t);
    int getField(const Param& p, void* value, int type, Transfer& t);

    std::vector<DesignParameter> definitions_;
    std::vector<Param> params_;
    std::vector<SdkValue> sdk_;
    std::unordered_map<int32_t, size_t> paramById_;
    std::unordered_map<std::string_view, size_t> paramByName_;  // views into definitions_
    unsigned dmaCount_ = 1;
    std::set<char*> handedOut_;
};

}  // namespace kelo::sim::host
