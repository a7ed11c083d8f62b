// A parsed design image, as the design runtime stand-in holds it. The host
// stand-in builds its parameter store and design tree from this; tests read
// it to check what a design contains. Never used by plug-in code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelo/types.h"

#ifndef KELO_SIM_API
#define KELO_SIM_API __attribute__((visibility("default")))
#endif

namespace kelo::sim {

enum class ValueType { Int32, UInt32, Int64, UInt64, Double, Text, UInt32Array };
enum class Access { ReadOnly, WriteOnly, ReadWrite };

union Scalar {
    int64_t i;   // Int32, Int64
    uint64_t u;  // UInt32, UInt64, UInt32Array
    double d;    // Double
};

struct DesignParameter {
    std::string name;  // full name, e.g. "Device1_Process0_Buffer_0_XLength"
    ValueType type;
    Access access;
    Scalar minimum;
    Scalar maximum;
    Scalar initial;     // numeric types; every element of an array
    std::string text;   // initial text of a Text parameter
    uint32_t count;     // element count: 1 for scalars
    std::string group;  // '/'-separated path in the host's design tree
};

struct DesignEvent {
    std::string name;
    int32_t kind;
};

struct DesignRegister {
    std::string name;
    int32_t id;
    int32_t bits;
    bool writable;
};

struct Design {
    std::string deliverable;
    std::vector<DesignParameter> parameters;
    std::vector<DesignEvent> events;
    std::vector<DesignRegister> registers;  // register number n is registers[n - 1]
};

// The parsed content behind a handle returned by the load calls, or null.
KELO_SIM_API const Design* designOf(const fpga_design* design);
// Number of designs loaded and not yet unloaded in this process.
KELO_SIM_API int liveDesignCount();

// Parses a design image (the load calls use this). Answers nothing for a
// malformed image and then, when `why` is given, says which line is wrong.
KELO_SIM_API std::optional<Design> parseDesign(std::string_view image, std::string* why = nullptr);

}  // namespace kelo::sim
