// The area trigger's share of the timing arithmetic (timing/Timing.h holds
// the tick and the common steps): the frame-rate generator's period, the
// pulse form generators' ticks and the test that keeps them inside one
// trigger period, the debounce prescaler and the input statistics.
//
// Extended precision throughout, truncation toward zero where an integer is
// formed. A count that does not fit the 32-bit register it is written to is
// refused with -6000 rather than truncated.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "timing/Timing.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet::timing::trigger {

using errors::kErrValueRefused;

// The frame-rate limits: a period of 2^32 ticks (the decimal as written, one
// unit in the last place below 125000000 / 2^32) and one of 10 ticks.
inline constexpr double kLowestRate = 0.0291038304567337;
inline constexpr double kHighestRate = 12500000;

// The generator counts its period from this many ticks below the period.
inline constexpr uint64_t kPeriodOffset = 9;

// The period of a rate in whole ticks: 1 / (f x 8 ns), truncated.
inline uint64_t generatorPeriodTicks(double rate) {
    const long double ticks = 1.0L / (static_cast<long double>(rate) * kTickSeconds);
    if (!(ticks >= 0) || ticks >= 18446744073709551616.0L) throw kErrValueRefused;
    return uint64_t(ticks);
}

// The value of the generator's minimum-period register for a rate.
inline uint32_t minimumPeriodValue(double rate) {
    const uint64_t period = generatorPeriodTicks(rate);
    if (period < kPeriodOffset || period - kPeriodOffset > UINT32_MAX) throw kErrValueRefused;
    return uint32_t(period - kPeriodOffset);
}

// A time in microseconds as whole ticks, rounded half up; -6000 for NaN, a
// negative time or one whose count does not fit 32 bits.
inline uint32_t ticksOfMicroseconds(double microseconds) {
    const long double ticks = static_cast<long double>(microseconds) * 1000 * 0.125L + 0.5L;
    if (!(ticks >= 0) || ticks >= 4294967296.0L) throw kErrValueRefused;
    return uint32_t(ticks);
}

// The tick count a pulse delay is programmed with: never 0.
inline uint32_t delayTicks(double microseconds) { return std::max<uint32_t>(ticksOfMicroseconds(microseconds), 1); }

// Ticks read back from the design, in microseconds.
inline long double microsecondsOfTicks(uint64_t ticks) { return static_cast<long double>(ticks) * 8 / 1000; }

// Whether a pulse form generator with downscale n fits the trigger period of
// `rate`: the period (in microseconds) must be longer than each of the times
// divided by n, and than 0. A downscale of 0 fits nothing.
inline bool fitsPeriod(double rate, uint32_t downscale, std::initializer_list<long double> microseconds) {
    if (downscale == 0) return false;
    const long double period = 1000000.0L / static_cast<long double>(rate);
    long double bound = 0;
    for (long double t : microseconds)
        bound = std::max(bound, t / downscale);
    return period > bound;
}

// ---- trigger inputs: the debounce prescaler counts periods of 24 ns ----

inline uint32_t debounceTicks(double microseconds) {
    const long double ticks = static_cast<long double>(microseconds) * 1000 / 24 + 0.5L;
    if (!(ticks >= 0) || ticks >= 4294967296.0L) throw kErrValueRefused;
    return uint32_t(ticks);
}
inline double debounceMicroseconds(uint32_t ticks) { return double(static_cast<long double>(ticks) * 24 / 1000); }

// The frequency of a measured period of `ticks` (0 gives an infinite one).
inline double frequencyOfPeriod(uint64_t ticks) {
    return double(1.0L / (static_cast<long double>(ticks) * kTickSeconds));
}

}  // namespace kelo::applet::timing::trigger
