// The timing arithmetic of the area trigger and the camera simulator: steps
// in extended precision, the 8 ns clock period taken as the double nearest
// to 8e-9, integers formed by truncation toward zero.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "wrapper/ErrorCodes.h"

namespace kelo::applet::timing {

inline constexpr long double kTickSeconds = static_cast<long double>(8e-9);

// A rate (per second) taken to its period in ticks and back, without
// rounding the period to whole ticks; 0 stays 0.
inline double rateThroughTicks(double rate) {
    if (rate == 0) return 0;
    const long double ticks = 1.0L / (static_cast<long double>(rate) * kTickSeconds);
    return static_cast<double>(1.0L / (ticks * kTickSeconds));
}

}  // namespace kelo::applet::timing

// ---- camera simulator ----
// Counts are read from and written to the design as unsigned 32-bit values;
// products of two counts are formed exactly before they enter the
// floating-point steps. Every quotient below refuses a zero divisor.
namespace kelo::applet::timing::simulator {

using errors::kErrValueRefused;
inline constexpr uint32_t kSequenceCycles = 2000;  // clock cycles of a pixel-frequency sequence

inline long double over(long double numerator, long double denominator) {
    if (denominator == 0) throw kErrValueRefused;
    return numerator / denominator;
}

// Truncation toward zero of a value that may lie outside every integer
// (an infinite quotient, a NaN): such values saturate instead of wrapping.
inline int64_t truncated(long double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9.0e18L) return INT64_MAX;
    if (x <= -9.0e18L) return INT64_MIN;
    return int64_t(x);
}

// A of a pixel frequency in MHz: the active cycles of a sequence.
inline int64_t activeCycles(double megahertz, uint32_t pixelsPerCycle) {
    const long double cycles = static_cast<long double>(megahertz) * 1000000 * kSequenceCycles * kTickSeconds;
    return truncated((pixelsPerCycle == 8 ? cycles * 0.125L : cycles / pixelsPerCycle) + 0.5L);
}

// S of a line rate, and of a frame rate over `height` lines.
inline int64_t lineSequence(double hertz) {
    return truncated(over(1, static_cast<long double>(hertz) * kTickSeconds) + 0.5L);
}
inline int64_t frameSequence(double hertz, uint32_t height) {
    return truncated(over(over(1, static_cast<long double>(hertz) * kTickSeconds), height) + 0.5L);
}

// The pixel rate of the pixel-frequency mode in MHz, and in Hz as the rates
// use it (the same steps, scaled back).
inline long double pixelMegahertz(uint32_t active, uint32_t pixelsPerCycle) {
    return (static_cast<long double>(uint64_t(active) * pixelsPerCycle) / kSequenceCycles) / kTickSeconds / 1000000;
}
inline long double pixelHertz(uint32_t active, uint32_t pixelsPerCycle) {
    return pixelMegahertz(active, pixelsPerCycle) * 1000000;
}

// The frame rate of each mode.
inline double frameRatePixelMode(uint32_t active, uint32_t pixelsPerCycle, uint64_t lineLength, uint64_t frameLength) {
    return double(over(pixelHertz(active, pixelsPerCycle), static_cast<long double>(lineLength * frameLength)));
}
inline double frameRateLineMode(uint32_t sequence, uint64_t frameLength) {
    return double(over(over(1, sequence * kTickSeconds), static_cast<long double>(frameLength)));
}
inline double frameRateFrameMode(uint32_t height, uint32_t sequence) {
    return double(over(1, static_cast<long double>(uint64_t(height) * sequence) * kTickSeconds));
}

// The line rate each mode reports.
inline double lineRatePixelMode(uint32_t active, uint32_t pixelsPerCycle, uint64_t lineLength) {
    return double(over(pixelHertz(active, pixelsPerCycle), static_cast<long double>(lineLength)));
}
inline double lineRateLineMode(uint32_t sequence) { return double(over(1, sequence * kTickSeconds)); }
inline double lineRateFrameMode(uint32_t pixelsPerCycle, uint32_t width) {
    return double(over(pixelsPerCycle, width * kTickSeconds));
}

// The highest line and frame rates the width and height allow, never below
// the smallest normal double.
inline double lineRateMaximum(double pixelRateMax, uint32_t width, uint32_t pixelsPerCycle) {
    const double rate = double(over(pixelRateMax, static_cast<long double>(uint64_t(width) + pixelsPerCycle)));
    return rate > DBL_MIN ? rate : DBL_MIN;
}
inline double frameRateMaximum(double pixelRateMax, uint32_t width, uint32_t height, uint32_t pixelsPerCycle) {
    const long double frameLength = static_cast<long double>((uint64_t(width) + pixelsPerCycle) * height);
    const double rate = double(over(pixelRateMax, frameLength));
    return rate > DBL_MIN ? rate : DBL_MIN;
}

// The caps that a line period of S cycles (line-rate mode) or a frame period
// of H lines of S cycles (frame-rate mode) put on the sizes.
inline long double pixelsPerLinePeriod(double pixelRateMax, uint32_t sequence) {
    return over(pixelRateMax, over(1, sequence * kTickSeconds));
}
inline int64_t widthCapLineMode(double pixelRateMax, uint32_t sequence, uint32_t pixelsPerCycle) {
    return truncated(pixelsPerLinePeriod(pixelRateMax, sequence) - pixelsPerCycle);
}
inline int64_t gapCapLineMode(double pixelRateMax, uint32_t sequence, uint32_t width, uint32_t pixelsPerCycle) {
    return truncated(pixelsPerLinePeriod(pixelRateMax, sequence) - width - pixelsPerCycle);
}
inline long double frameRateOf(uint32_t height, uint32_t sequence) {
    return over(1, static_cast<long double>(uint64_t(height) * sequence) * kTickSeconds);
}
inline int64_t widthCapFrameMode(double pixelRateMax, uint32_t height, uint32_t sequence, uint32_t pixelsPerCycle) {
    return truncated(over(pixelRateMax, frameRateOf(height, sequence) * height) - pixelsPerCycle);
}
inline int64_t heightCapFrameMode(double pixelRateMax, uint32_t height, uint32_t sequence, uint32_t width,
                                  uint32_t pixelsPerCycle) {
    return truncated(over(pixelRateMax, frameRateOf(height, sequence) * (uint64_t(width) + pixelsPerCycle)));
}

}  // namespace kelo::applet::timing::simulator
