// The timing arithmetic of the area trigger and the camera simulator: steps
// in extended precision, the 8 ns clock period taken as the double nearest
// to 8e-9, integers formed by truncation toward zero.
#pragma once

namespace kelo::applet::dispatch {

inline constexpr long double kTickSeconds = static_cast<long double>(8e-9);

// A rate (per second) taken to its period in ticks and back, without
// rounding the period to whole ticks; 0 stays 0.
inline double rateThroughTicks(double rate) {
    if (rate == 0) return 0;
    const long double ticks = 1.0L / (static_cast<long double>(rate) * kTickSeconds);
    return static_cast<double>(1.0L / (ticks * kTickSeconds));
}

}  // namespace kelo::applet::dispatch
