// The values an applet object keeps per port and per board: the cached SDK
// parameter values, the board-wide output routing, and the tables the
// start-up routines read from the design. Every record has its defined
// start values from construction on, so nothing depends on how far the
// start-up routines got.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/Deliverable.h"
#include "catalogue/SdkCatalogue.h"

namespace kelo::applet::cache {

using catalogue::SdkParam;

// Lookup-table channels, numbered as the lookup-table files number them.
enum class LutChannel : uint8_t { red = 0, green = 1, blue = 2, gray = 3 };
inline constexpr int kLutChannelCount = 4;

// The channel a lookup-table value parameter addresses.
constexpr LutChannel lutChannelOf(SdkParam p) {
    switch (p) {
    case SdkParam::FG_LUT_VALUE_RED: return LutChannel::red;
    case SdkParam::FG_LUT_VALUE_GREEN: return LutChannel::green;
    case SdkParam::FG_LUT_VALUE_BLUE: return LutChannel::blue;
    default: return LutChannel::gray;
    }
}

// The cached value of every SDK parameter of one port, in the parameter's
// own type, and the port's lookup-table channels (the field cache of the
// lookup-table value parameters).
class PortCache {
public:
    PortCache(Deliverable d, int port);

    int32_t& i32(SdkParam p) { return numbers[size_t(p)].i32; }
    uint32_t& u32(SdkParam p) { return numbers[size_t(p)].u32; }
    double& f64(SdkParam p) { return numbers[size_t(p)].f64; }
    uint64_t& u64(SdkParam p) { return numbers[size_t(p)].u64; }
    int32_t i32(SdkParam p) const { return numbers[size_t(p)].i32; }
    uint32_t u32(SdkParam p) const { return numbers[size_t(p)].u32; }
    double f64(SdkParam p) const { return numbers[size_t(p)].f64; }
    uint64_t u64(SdkParam p) const { return numbers[size_t(p)].u64; }
    // The cached text of a text parameter (FG_DEBUGFILE, FG_DEBUGSAVECONFIG,
    // FG_LUT_CUSTOM_FILE, FG_LUT_SAVE_FILE).
    std::string& text(SdkParam p);
    const std::string& text(SdkParam p) const;
    // The bytes of a numeric value, for copying it out in its own width.
    const void* bytes(SdkParam p) const { return &numbers[size_t(p)]; }

    // Empty for a channel the deliverable does not have.
    std::vector<int32_t>& lut(LutChannel c) { return lutChannels[size_t(c)]; }
    const std::vector<int32_t>& lut(LutChannel c) const { return lutChannels[size_t(c)]; }

private:
    union Number {
        int32_t i32;
        uint32_t u32;
        double f64;
        uint64_t u64;
    };
    std::array<Number, catalogue::kSdkParamCount> numbers{};
    std::array<std::string, 4> texts;
    std::array<std::vector<int32_t>, kLutChannelCount> lutChannels;
};

// Per port of the deliverable.
class SdkParamCache {
public:
    explicit SdkParamCache(Deliverable d);
    PortCache& operator[](int port) { return ports[size_t(port)]; }
    const PortCache& operator[](int port) const { return ports[size_t(port)]; }

private:
    std::vector<PortCache> ports;
};

// The board-wide effective output routing of one applet object, written by
// the routing setters of either port and read by both. One value per routing
// parameter (the rows whose reads answer the board-wide value).
class BoardOutputRouting {
public:
    explicit BoardOutputRouting(Deliverable d);
    // Throws -2070 for a parameter that is not a routing parameter.
    int32_t& operator[](SdkParam p);
    int32_t operator[](SdkParam p) const;

private:
    std::array<int32_t, 38> values{};
};

// The most entries a table the start-up routines fill from the design may
// have; a count read from the design never exceeds it. A table holds as many
// entries as the design states.
inline constexpr int32_t kStartupTableCapacity = 16;

// One debug insertion point of the design.
struct DebugEntry {
    int32_t kind = 0;  // 0 "Inject", 1 "InjectMonitor"
    std::string name;  // as the design states them
    std::string path;
};

struct DebugEntries {
    int32_t count = 0;                // as the design states it, at most kStartupTableCapacity
    int32_t filled = 0;               // entries read whole: only these can be selected
    std::vector<DebugEntry> entries;  // count entries
};

// One input of the design's output-format selector.
struct OutputFormatInput {
    int32_t formatCode = 0;
    int32_t bitDepth = 0;
    bool flag = false;
    int32_t trashEnableId = 0;
};

struct OutputFormatInputs {
    int32_t count = 0;  // as the design states it, at most kStartupTableCapacity
    int32_t maxBits = 0;
    std::vector<OutputFormatInput> inputs;  // count inputs (those not read keep their start values)
};

// The simulator sizes last written to the design (the requested height lives
// in the parameter cache), its highest pixel rate (pixels per second) and the
// frame rate the frame-rate mode applies.
struct SimulatorState {
    uint32_t width = 1024;
    uint32_t lineGap = 0;
    uint32_t height = 1024;
    uint32_t frameGap = 0;
    double pixelRateMax = 0;
    double frameRate = 10.0;
};

// The state a port's simulator starts with, at the deliverable's highest
// pixel rate.
SimulatorState initialSimulatorState(Deliverable d);

// A string read receives its text here before a copy is handed out.
inline constexpr size_t kStringScratchSize = 640 * 1024 + 1;

}  // namespace kelo::applet::cache
