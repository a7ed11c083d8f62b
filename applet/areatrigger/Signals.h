// The signals the area-scan outputs select: a signal value of the port's
// signal table becomes a select value and an invert bit of the design.
// Select values 0 to 3 are camera 0's pulse form generators, 4 to 7 camera
// 1's, 8 to 15 the GPIs, 16 to 19 the front GPIs, 20 the constant level
// (inverted: high).
#pragma once

#include <cstdint>
#include <optional>

namespace kelo::applet::areatrigger {

struct SelectPair {
    uint32_t select;
    uint32_t invert;
    friend constexpr bool operator==(SelectPair, SelectPair) = default;
};

// One run of signal values: `count` values from `first` select
// `select` + k (plus 4 on port 1 for the own port's generators).
struct SignalRun {
    int32_t first;
    int32_t count;
    uint32_t select;
    uint32_t invert;
    bool ownCamera;  // the port's own pulse form generators
};

inline constexpr SignalRun kSignalRuns[] = {
    {0, 4, 0, 0, true},     // PULSEGEN0..3
    {6, 4, 0, 1, true},     // NOT_PULSEGEN0..3
    {50, 4, 0, 0, false},   // CAM_A_PULSEGEN0..3
    {60, 4, 0, 1, false},   // CAM_A_NOT_PULSEGEN0..3
    {54, 4, 4, 0, false},   // CAM_B_PULSEGEN0..3
    {64, 4, 4, 1, false},   // CAM_B_NOT_PULSEGEN0..3
    {4, 1, 20, 0, false},   // GND
    {5, 1, 20, 1, false},   // VCC
    {10, 8, 8, 0, false},   // BYPASS_GPI_0..7
    {20, 8, 8, 1, false},   // NOT_BYPASS_GPI_0..7
    {30, 4, 16, 0, false},  // BYPASS_FRONT_GPI_0..3
    {40, 4, 16, 1, false},  // NOT_BYPASS_FRONT_GPI_0..3
};

// The design pair of a signal value on a port; none for a value without a
// select code.
constexpr std::optional<SelectPair> selectPairOf(int32_t signal, int port) {
    for (const SignalRun& run : kSignalRuns) {
        if (signal < run.first || signal >= run.first + run.count) continue;
        const uint32_t k = uint32_t(signal - run.first);
        return SelectPair{run.select + k + (run.ownCamera && port == 1 ? 4u : 0u), run.invert};
    }
    return std::nullopt;
}

// The board-wide form of a board output's signal: the own port's generators
// become the camera forms (50 to 53 or 60 to 63 on port 0, 54 to 57 or 64 to
// 67 on port 1), which select the same pair on either port.
constexpr int32_t boardSignalOf(int32_t signal, int port) {
    const int32_t camera = port == 1 ? 4 : 0;
    if (signal >= 0 && signal <= 3) return 50 + camera + signal;
    if (signal >= 6 && signal <= 9) return 60 + camera + signal - 6;
    return signal;
}

}  // namespace kelo::applet::areatrigger
