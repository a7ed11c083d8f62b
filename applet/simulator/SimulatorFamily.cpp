// The camera simulator of a port: five switches, the image and gap sizes,
// and the timing in one of three modes (pixel frequency, line rate, frame
// rate) with the clock counts the rates become.
//
// The requested values are the SDK parameters' cached values; the sizes last
// written to the design (W, G, FG), the frame rate R and the highest pixel
// rate F live in the port's SimulatorState. Setters validate first, restore
// only their own cached value on a failure, and then republish the maxima
// that depend on them; such a refresh never fails the write.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "catalogue/SdkRows.h"
#include "setter/SetterSupport.h"
#include "simulator/SimulatorFamily.h"
#include "simulator/SimulatorRules.h"
#include "timing/Timing.h"

namespace kelo::applet {
namespace {

using catalogue::Qor;
using catalogue::SdkParam;
using setter::storeThenApply;
using enum SdkParam;
using namespace simulator;
namespace ticks = timing::simulator;

// The static rule of the line and frame rates leaves their maxima to the
// setters, but for the highest rate any state allows: it must not refuse
// what the narrowest line (W = P) and one line per frame accept.
consteval bool rateLimitCoversEveryDeliverable() {
    // Runs at compile time over the whole row table and every profile.
    for (const catalogue::SdkRow& row : catalogue::kSdkRows) {
        // Only the line-rate and frame-rate rows are constrained.
        if (row.param != SdkParam::FG_CAMERASIMULATOR_LINERATE && row.param != SdkParam::FG_CAMERASIMULATOR_FRAMERATE)
            continue;
        for (const DeliverableProfile& p : kProfiles) {
            const Clock c = clockOf(p);
            // Each such row must leave its maximum to the setter in every deliverable. Its realMax
            // must also reach pixelRateMax / (2 * pixelsPerCycle). For example, a 400e6 pixel rate
            // with 4 pixels per cycle needs a realMax of at least 50e6.
            if (!row.maximumBySetter.in.contains(p.deliverable) ||
                c.pixelRateMax / (2.0 * c.pixelsPerCycle) > row.maximumBySetter.realMax)
                return false;
        }
    }
    return true;
}
// A catalogue whose rate limit would refuse an allowed rate fails to compile.
static_assert(rateLimitCoversEveryDeliverable());

// Rounds up to a multiple of step, which must not be 0. For example, 10 with step 4 gives 13 / 4 *
// 4 = 12, and 0 stays 0.
uint64_t roundUp(uint64_t value, uint32_t step) { return (value + step - 1) / step * step; }

// The maxima each size setter republishes; never its own.
constexpr SdkParam kAfterWidth[] = {FG_CAMERASIMULATOR_LINE_GAP, FG_CAMERASIMULATOR_HEIGHT, FG_CAMERASIMULATOR_LINERATE,
                                    FG_CAMERASIMULATOR_FRAMERATE};
constexpr SdkParam kAfterLineGap[] = {FG_CAMERASIMULATOR_WIDTH};
constexpr SdkParam kAfterHeight[] = {FG_CAMERASIMULATOR_WIDTH, FG_CAMERASIMULATOR_FRAME_GAP,
                                     FG_CAMERASIMULATOR_FRAMERATE};
constexpr SdkParam kAfterFrameGap[] = {FG_CAMERASIMULATOR_HEIGHT};
// A mode change refreshes all four sizes.
constexpr SdkParam kAllSizes[] = {FG_CAMERASIMULATOR_WIDTH, FG_CAMERASIMULATOR_LINE_GAP, FG_CAMERASIMULATOR_HEIGHT,
                                  FG_CAMERASIMULATOR_FRAME_GAP};

// Any size other than width, line gap or height, the frame gap included, falls to the default.
std::span<const SdkParam> refreshedBy(SdkParam param) {
    switch (param) {
    case FG_CAMERASIMULATOR_WIDTH: return kAfterWidth;
    case FG_CAMERASIMULATOR_LINE_GAP: return kAfterLineGap;
    case FG_CAMERASIMULATOR_HEIGHT: return kAfterHeight;
    default: return kAfterFrameGap;
    }
}

}  // namespace

// ---------------------------------------------------------------- switches

SimulatorFamily::SimulatorFamily(family::Services& services)
    : Family(services),
      simulatorState{cache::initialSimulatorState(services.profile().deliverable),
                     cache::initialSimulatorState(services.profile().deliverable)} {}

void SimulatorFamily::startPort(int port) {
    cache::SimulatorState& simulator = simulatorState[size_t(port)];
    // Each port start resets the sizes, rate and highest pixel rate to the deliverable's initial
    // state before publishing the maximum.
    simulator = cache::initialSimulatorState(services.profile().deliverable);
    if (RegisterInfo* record = services.parameterRecord(port, SdkParam::FG_CAMERASIMULATOR_PIXEL_FREQUENCY))
        record->value.dbl.max = simulator.pixelRateMax / 1000000;
}

void SimulatorFamily::setSimulatorSwitch(int port, SdkParam param, int32_t value, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        // A parameter without a switch rule is refused before the cache changes.
        const SwitchRule* rule = switchRuleOf(param);
        if (rule == nullptr) throw kErrValueRefused;
        // The design words default to the value itself and a zero. A matching table entry replaces
        // both, and the last match wins.
        uint32_t design[2] = {uint32_t(value), 0};
        for (const SwitchValue& v : rule->values)
            if (v.value == value) std::memcpy(design, v.design, sizeof design);
        // Only the first designCount words are written. If one write fails, the cached switch goes
        // back to its old value.
        storeThenApply(services.cache(port).i32(param), value, [&] {
            for (int k = 0; k < rule->designCount; ++k)
                services.setQorParam(rule->design[k], port, &design[k], FG_PARAM_TYPE_UINT32_T);
        });
    });
}

void SimulatorFamily::setSimulatorPatternOffset(int port, uint32_t offset, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).u32(FG_CAMERASIMULATOR_PATTERN_OFFSET), offset, [&] {
            services.setQorParam(Qor::CameraSimulator_Offset_Value, port, &offset, FG_PARAM_TYPE_UINT32_T);
        });
    });
}

// ---------------------------------------------------------------- sizes

void SimulatorFamily::writeSimulatorLineSize(int port, uint32_t width, uint32_t gap) {
    const Clock clock = clockOf(services.profile());
    // Both sizes round up to whole cycles. With 4 pixels per cycle, width 10 and gap 3 become 12
    // and 4, giving 4 line cycles and 3 width cycles.
    const uint64_t w = roundUp(width, clock.pixelsPerCycle);
    const uint64_t g = roundUp(gap, clock.pixelsPerCycle);
    // The length is refused before the state changes, so the earlier sizes stay.
    if (w + g > clock.maxLineLength) throw kErrValueRefused;
    cache::SimulatorState& s = simulatorState[size_t(port)];
    // The state keeps the rounded sizes, which getSimulatorWidth and the maxima read, not the
    // requested values.
    s.width = uint32_t(w);
    s.lineGap = uint32_t(g);
    const uint32_t lineUnits = uint32_t((w + g) / clock.pixelsPerCycle);
    const uint32_t widthUnits = uint32_t(w / clock.pixelsPerCycle);
    services.setQorParam(Qor::CameraSimulator_Size_ImageWidth, port, &lineUnits, FG_PARAM_TYPE_UINT32_T);
    services.setQorParam(Qor::CameraSimulator_LineGap_Number, port, &widthUnits, FG_PARAM_TYPE_UINT32_T);
}

// A frame has at least one line.
void SimulatorFamily::writeSimulatorFrameSize(int port, uint32_t height, uint32_t gap) {
    // The sum is taken in 64 bits, so a gap near UINT32_MAX cannot wrap past the limit. A height
    // of 0 is refused.
    if (height == 0 || uint64_t(height) + gap > kMaxFrameLength) throw kErrValueRefused;
    simulatorState[size_t(port)].height = height;
    simulatorState[size_t(port)].frameGap = gap;
    const uint32_t frameLength = height + gap;
    services.setQorParam(Qor::CameraSimulator_Size_ImageHeight, port, &frameLength, FG_PARAM_TYPE_UINT32_T);
    services.setQorParam(Qor::CameraSimulator_FrameGap_Number, port, &height, FG_PARAM_TYPE_UINT32_T);
}

uint32_t SimulatorFamily::simulatorSequence(int port) {
    // The value starts at 0 and the design's sequence length is read into it.
    uint32_t sequence = 0;
    services.getQorParam(Qor::CameraSimulator_PixelFrequency_SequenceLength_ImageWidth, port, &sequence,
                         FG_PARAM_TYPE_UINT32_T);
    return sequence;
}

uint32_t SimulatorFamily::simulatorActiveCycles(int port) {
    uint32_t active = 0;
    services.getQorParam(Qor::CameraSimulator_PixelFrequency_ActivePixel_Number, port, &active, FG_PARAM_TYPE_UINT32_T);
    return active;
}

// The maximum of a size or rate in the current mode, reading S from the
// design where the mode needs it. Negative where no value fits.
int64_t SimulatorFamily::simulatorMaximum(int port, SdkParam param) {
    const Clock c = clockOf(services.profile());
    const cache::SimulatorState& s = simulatorState[size_t(port)];
    // The mode and height come from the cached requests, while the width and gaps come from the
    // state last written to the design.
    const int32_t mode = services.cache(port).i32(FG_CAMERASIMULATOR_SELECT_MODE);
    const uint32_t height = services.cache(port).u32(FG_CAMERASIMULATOR_HEIGHT);
    const int64_t L = c.maxLineLength;
    // A cap below 0 does not limit the width.
    const auto widthCap = [&](int64_t cap) { return cap < 0 ? L : std::min(cap, L); };
    switch (param) {
    case FG_CAMERASIMULATOR_WIDTH:
        // In pixel-frequency mode the width and line gap share the line length.
        if (mode == pixelFrequency) return L - s.lineGap;
        if (mode == lineRate)
            return widthCap(ticks::widthCapLineMode(c.pixelRateMax, simulatorSequence(port), c.pixelsPerCycle));
        if (mode == frameRate)
            return widthCap(
                ticks::widthCapFrameMode(c.pixelRateMax, height, simulatorSequence(port), c.pixelsPerCycle));
        return L;
    case FG_CAMERASIMULATOR_LINE_GAP:
        if (mode == lineRate) {
            const int64_t cap =
                ticks::gapCapLineMode(c.pixelRateMax, simulatorSequence(port), s.width, c.pixelsPerCycle);
            // A cap outside 0 .. L - width is replaced by the room the line has left.
            return cap >= 0 && cap <= L - s.width ? cap : L - s.width;
        }
        // Frame-rate mode has no line gap; any other mode lets the gap take the rest of the line.
        return mode == frameRate ? 0 : L - s.width;
    case FG_CAMERASIMULATOR_HEIGHT:
        if (mode == frameRate)
            return std::min<int64_t>(
                ticks::heightCapFrameMode(c.pixelRateMax, height, simulatorSequence(port), s.width, c.pixelsPerCycle),
                kMaxFrameLength);
        // Outside frame-rate mode, the height shares the frame length with the frame gap.
        return int64_t(kMaxFrameLength) - s.frameGap;
    // Only pixel-frequency mode has a frame gap.
    case FG_CAMERASIMULATOR_FRAME_GAP: return mode == pixelFrequency ? int64_t(kMaxFrameLength) - height : 0;
    default: throw kErrValueRefused;
    }
}

void SimulatorFamily::setSimulatorSize(int port, SdkParam param, uint32_t value, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const bool isSize = param == FG_CAMERASIMULATOR_WIDTH || param == FG_CAMERASIMULATOR_HEIGHT;
        // A width or height of 0 is refused; the gaps may be 0.
        if (isSize && value == 0) throw kErrValueRefused;
        const int64_t maximum = simulatorMaximum(port, param);
        // The maximum is computed before anything is stored, so a refused value changes nothing.
        // For example, with a line length of 8192 and a line gap of 192 in pixel-frequency mode,
        // 8001 is refused.
        if (maximum < 0 || value > maximum) throw kErrValueRefused;

        cache::PortCache& cache = services.cache(port);
        const cache::SimulatorState& s = simulatorState[size_t(port)];
        const int32_t mode = cache.i32(FG_CAMERASIMULATOR_SELECT_MODE);
        const uint32_t height = cache.u32(FG_CAMERASIMULATOR_HEIGHT);
        storeThenApply(cache.u32(param), value, [&] {
            switch (param) {
            case FG_CAMERASIMULATOR_WIDTH:
                // Outside pixel-frequency mode, the width is written with no line gap.
                return writeSimulatorLineSize(port, value, mode == pixelFrequency ? s.lineGap : 0);
            case FG_CAMERASIMULATOR_LINE_GAP: return writeSimulatorLineSize(port, s.width, value);
            case FG_CAMERASIMULATOR_HEIGHT:
                writeSimulatorFrameSize(port, value, mode == frameRate ? 0 : s.frameGap);
                // The frame period stays; the line period follows the height.
                if (mode == frameRate)
                    services.apply(port, FG_CAMERASIMULATOR_FRAMERATE, cache.f64(FG_CAMERASIMULATOR_FRAMERATE));
                return;
            // The frame gap is written alongside the cached height.
            default: return writeSimulatorFrameSize(port, height, value);
            }
        });

        // The dependent maxima refresh only after a successful write, because a failure leaves
        // through the throw above.
        for (SdkParam dependent : refreshedBy(param))
            updateSimulatorRange(port, dependent);
    });
}

// A failed refresh never fails the write that triggered it; the int codes of the steps below are
// swallowed.
void SimulatorFamily::updateSimulatorRange(int port, SdkParam param) noexcept {
    try {
        RegisterInfo* record = services.parameterRecord(port, param);
        if (record == nullptr) return;
        const Clock c = clockOf(services.profile());
        const uint32_t width = simulatorState[size_t(port)].width;
        if (param == FG_CAMERASIMULATOR_LINERATE) {
            // The line-rate maximum depends on the width alone, the frame-rate maximum on the
            // width and the cached height.
            record->value.dbl.max = ticks::lineRateMaximum(c.pixelRateMax, width, c.pixelsPerCycle);
            return;
        }
        if (param == FG_CAMERASIMULATOR_FRAMERATE) {
            const uint32_t height = services.cache(port).u32(FG_CAMERASIMULATOR_HEIGHT);
            record->value.dbl.max = ticks::frameRateMaximum(c.pixelRateMax, width, height, c.pixelsPerCycle);
            return;
        }
        // A state that leaves no room publishes nothing rather than a
        // wrapped maximum.
        const int64_t maximum = simulatorMaximum(port, param);
        // A maximum that does not fit the record's uint32 field is not published.
        if (maximum >= 0 && maximum <= int64_t(UINT32_MAX)) record->value.u32.max = uint32_t(maximum);
    } catch (int) {
        // The record keeps its maximum.
    }
}

// ---------------------------------------------------------------- timing

// The frame rate of the current mode from the counts in the design.
double SimulatorFamily::simulatorFrameRate(int port) {
    const Clock c = clockOf(services.profile());
    const cache::SimulatorState& s = simulatorState[size_t(port)];
    const uint32_t height = services.cache(port).u32(FG_CAMERASIMULATOR_HEIGHT);
    // The length is taken in 64 bits, so height plus gap cannot wrap.
    const uint64_t frameLength = uint64_t(height) + s.frameGap;
    switch (services.cache(port).i32(FG_CAMERASIMULATOR_SELECT_MODE)) {
    case pixelFrequency:
        // In pixel-frequency mode the active cycles read back from the design set the rate,
        // together with the full line and frame lengths.
        return ticks::frameRatePixelMode(simulatorActiveCycles(port), c.pixelsPerCycle, uint64_t(s.width) + s.lineGap,
                                         frameLength);
    case lineRate: return ticks::frameRateLineMode(simulatorSequence(port), frameLength);
    case frameRate: return ticks::frameRateFrameMode(height, simulatorSequence(port));
    // A cached mode outside the three modes has no frame rate.
    default: throw kErrNoMapping;
    }
}

void SimulatorFamily::setSimulatorPixelFrequency(int port, double megahertz, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const Clock c = clockOf(services.profile());
        // A sequence has between 1 and 2000 active cycles: a frequency that
        // rounds to none cannot divide the sequence, and one beyond the
        // clock would leave a divisor of 0 and a negative passive count.
        const int64_t active = ticks::activeCycles(megahertz, c.pixelsPerCycle);
        // The value is refused before the cache changes.
        if (active < 1 || active > ticks::kSequenceCycles) throw kErrValueRefused;
        storeThenApply(services.cache(port).f64(FG_CAMERASIMULATOR_PIXEL_FREQUENCY), megahertz, [&] {
            const uint32_t a = uint32_t(active);
            // The integer division drops any remainder. For example, with 2000 sequence cycles,
            // 500 active cycles give a divisor of 4 and 3 give 666.
            const uint32_t divisor = ticks::kSequenceCycles / a;
            // In this mode the sequence is always the full kSequenceCycles.
            const uint32_t sequence = ticks::kSequenceCycles;
            services.setQorParam(Qor::CameraSimulator_PixelFrequency_ActivePixel_Number, port, &a,
                                 FG_PARAM_TYPE_UINT32_T);
            services.setQorParam(Qor::CameraSimulator_PixelFrequency_RepeatPat_Divisor, port, &divisor,
                                 FG_PARAM_TYPE_UINT32_T);
            services.setQorParam(Qor::CameraSimulator_PixelFrequency_SequenceLength_ImageWidth, port, &sequence,
                                 FG_PARAM_TYPE_UINT32_T);
            // The frame rate is recomputed only after the design holds the new counts, since
            // simulatorFrameRate reads them back.
            simulatorState[size_t(port)].frameRate = simulatorFrameRate(port);
        });
    });
}

// The line- and frame-rate modes share the sequence length, a single active
// pixel and lines without a gap.
void SimulatorFamily::writeSimulatorRateSequence(int port, uint32_t sequence) {
    const uint32_t active = 1;
    services.setQorParam(Qor::CameraSimulator_PixelFrequency_SequenceLength_ImageWidth, port, &sequence,
                         FG_PARAM_TYPE_UINT32_T);
    services.setQorParam(Qor::CameraSimulator_PixelFrequency_ActivePixel_Number, port, &active, FG_PARAM_TYPE_UINT32_T);
    // The rounded width is kept, and the line gap becomes 0.
    writeSimulatorLineSize(port, simulatorState[size_t(port)].width, 0);
}

void SimulatorFamily::setSimulatorLineRate(int port, double hertz, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const Clock c = clockOf(services.profile());
        const cache::SimulatorState& s = simulatorState[size_t(port)];
        // The maximum uses the current width, so a wider line lowers the accepted rate.
        if (hertz > ticks::lineRateMaximum(c.pixelRateMax, s.width, c.pixelsPerCycle)) throw kErrValueRefused;
        storeThenApply(services.cache(port).f64(FG_CAMERASIMULATOR_LINERATE), hertz, [&] {
            // The rate's sequence length is cut to uint32 before it is written.
            writeSimulatorRateSequence(port, uint32_t(ticks::lineSequence(hertz)));
            simulatorState[size_t(port)].frameRate = simulatorFrameRate(port);
        });
        // Width and line-gap caps in line-rate mode depend on the new sequence, so they are
        // republished after the write.
        updateSimulatorRange(port, FG_CAMERASIMULATOR_WIDTH);
        updateSimulatorRange(port, FG_CAMERASIMULATOR_LINE_GAP);
    });
}

void SimulatorFamily::setSimulatorFrameRate(int port, double hertz, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const Clock c = clockOf(services.profile());
        const cache::SimulatorState& s = simulatorState[size_t(port)];
        const uint32_t height = services.cache(port).u32(FG_CAMERASIMULATOR_HEIGHT);
        // The maximum uses the current width and the cached height.
        if (hertz > ticks::frameRateMaximum(c.pixelRateMax, s.width, height, c.pixelsPerCycle)) throw kErrValueRefused;
        storeThenApply(services.cache(port).f64(FG_CAMERASIMULATOR_FRAMERATE), hertz, [&] {
            writeSimulatorRateSequence(port, uint32_t(ticks::frameSequence(hertz, height)));
            // The frame is rewritten with no frame gap.
            writeSimulatorFrameSize(port, height, 0);
            // The stored rate comes from the sequence read back from the design, not from the
            // requested hertz.
            simulatorState[size_t(port)].frameRate = ticks::frameRateFrameMode(height, simulatorSequence(port));
        });
        updateSimulatorRange(port, FG_CAMERASIMULATOR_WIDTH);
        updateSimulatorRange(port, FG_CAMERASIMULATOR_HEIGHT);
    });
}

void SimulatorFamily::writeSimulatorAccessWords(int port, int32_t mode) {
    // The mode indexes kModeAccess directly, so it must be one of that table's modes.
    family::writeAccessWords(services, port, kModeAccess, size_t(mode));
}

void SimulatorFamily::setSimulatorMode(int port, int32_t mode, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& cache = services.cache(port);
        const cache::SimulatorState& s = simulatorState[size_t(port)];
        const Clock c = clockOf(services.profile());
        // A height of 0, which only a configuration file can leave in the
        // cache, is no height: the one the design has stays.
        if (cache.u32(FG_CAMERASIMULATOR_HEIGHT) == 0) cache.u32(FG_CAMERASIMULATOR_HEIGHT) = s.height;
        storeThenApply(cache.i32(FG_CAMERASIMULATOR_SELECT_MODE), mode, [&] {
            writeSimulatorAccessWords(port, mode);
            // The pixel clock is set to 0 for pixel-frequency mode and 1 for both rate modes.
            const uint32_t clockMode = mode == pixelFrequency ? 0 : 1;
            services.setQorParam(Qor::CameraSimulator_ControlPixelClock_Mode, port, &clockMode, FG_PARAM_TYPE_UINT32_T);
            // Both sizes are first rewritten with the cached gaps. A rate mode then rewrites the
            // line gap as 0 through its rate setter.
            writeSimulatorLineSize(port, s.width, cache.u32(FG_CAMERASIMULATOR_LINE_GAP));
            writeSimulatorFrameSize(port, cache.u32(FG_CAMERASIMULATOR_HEIGHT),
                                    cache.u32(FG_CAMERASIMULATOR_FRAME_GAP));
            // The mode's rate through its setter, static rule included.
            if (mode == lineRate) {
                // The cached line rate is clamped to the maximum for the current width before it
                // goes through the setter.
                services.apply(port, FG_CAMERASIMULATOR_LINERATE,
                               std::min(cache.f64(FG_CAMERASIMULATOR_LINERATE),
                                        ticks::lineRateMaximum(c.pixelRateMax, s.width, c.pixelsPerCycle)));
            } else if (mode == frameRate) {
                const uint32_t height = cache.u32(FG_CAMERASIMULATOR_HEIGHT);
                const double maximum = ticks::frameRateMaximum(c.pixelRateMax, s.width, height, c.pixelsPerCycle);
                // Tick rounding can put the rate of the maximum's sequence a step above the maximum.
                const bool maximumSequence =
                    ticks::frameSequence(s.frameRate, height) == ticks::frameSequence(maximum, height);
                services.apply(port, FG_CAMERASIMULATOR_FRAMERATE,
                               s.frameRate > maximum && maximumSequence ? maximum : s.frameRate);
            } else {
                // Pixel-frequency mode reapplies the cached frequency, which rewrites the sequence
                // and active counts.
                services.apply(port, FG_CAMERASIMULATOR_PIXEL_FREQUENCY, cache.f64(FG_CAMERASIMULATOR_PIXEL_FREQUENCY));
            }
        });
        // Every size maximum depends on the mode, so all four are republished after a successful
        // change.
        for (SdkParam p : kAllSizes)
            updateSimulatorRange(port, p);
    });
}

// ---------------------------------------------------------------- getters

void SimulatorFamily::getSimulatorRate(int port, SdkParam param, double* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    const Clock c = clockOf(services.profile());
    const cache::SimulatorState& s = simulatorState[size_t(port)];
    const int32_t mode = services.cache(port).i32(FG_CAMERASIMULATOR_SELECT_MODE);
    switch (param) {
    case FG_CAMERASIMULATOR_PIXEL_FREQUENCY:
        *out = mode == pixelFrequency ? double(ticks::pixelMegahertz(simulatorActiveCycles(port), c.pixelsPerCycle))
                                      : fixedPixelMegahertz(c);
        return;
    case FG_CAMERASIMULATOR_LINERATE:
        switch (mode) {
        case pixelFrequency:
            *out =
                ticks::lineRatePixelMode(simulatorActiveCycles(port), c.pixelsPerCycle, uint64_t(s.width) + s.lineGap);
            return;
        case lineRate: *out = ticks::lineRateLineMode(simulatorSequence(port)); return;
        // In frame-rate mode, the line rate depends only on the width and the pixels per cycle.
        case frameRate: *out = ticks::lineRateFrameMode(c.pixelsPerCycle, s.width); return;
        default: throw kErrNoMapping;
        }
    // Any other parameter reports the frame rate computed from the design's counts.
    default: *out = simulatorFrameRate(port); return;
    }
}

// Reports the rounded width held in the state, not the cached request.
void SimulatorFamily::getSimulatorWidth(int port, uint32_t* out) { *out = simulatorState[size_t(port)].width; }

void SimulatorFamily::getSimulatorGap(int port, SdkParam param, uint32_t* out) {
    const cache::SimulatorState& s = simulatorState[size_t(port)];
    const int32_t mode = services.cache(port).i32(FG_CAMERASIMULATOR_SELECT_MODE);
    if (param == FG_CAMERASIMULATOR_LINE_GAP)
        *out = mode == pixelFrequency ? s.lineGap : 0;
    else
        *out = mode == frameRate ? 0 : s.frameGap;
}

void SimulatorFamily::getSimulatorActive(int port, void* out, FgParamTypes) {
    if (out == nullptr) throw kErrInvalidParameter;
    // Outside pixel-frequency mode, the output is left untouched.
    if (services.cache(port).i32(FG_CAMERASIMULATOR_SELECT_MODE) != pixelFrequency) return;
    const uint32_t active = simulatorActiveCycles(port);
    std::memcpy(out, &active, sizeof active);
}

void SimulatorFamily::getSimulatorPassive(int port, void* out, FgParamTypes) {
    if (out == nullptr) throw kErrInvalidParameter;
    if (services.cache(port).i32(FG_CAMERASIMULATOR_SELECT_MODE) != pixelFrequency) return;
    // For example, 500 active cycles of a 2000-cycle sequence leave 1500 passive cycles.
    const uint32_t passive = ticks::kSequenceCycles - simulatorActiveCycles(port);
    std::memcpy(out, &passive, sizeof passive);
}

}  // namespace kelo::applet
