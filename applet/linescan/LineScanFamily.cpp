// The line-scan trigger family. The rules (what a mode writes, which
// parameters it makes writable, the window, the select codes) are data in
// LineScanRules.h; this file applies them in the setters' common sequence.
#include "linescan/LineScanFamily.h"

#include <type_traits>

#include "kelo/register_info.h"
#include "setter/SetterSupport.h"

namespace kelo::applet {
namespace {

using namespace linescan;

using catalogue::SdkParam;
using setter::inRange;
using setter::runSetter;
using setter::storeThenApply;
using setter::validate;
using enum SdkParam;

// A parameter written to one design value, as it is or inverted (a low
// active polarity is the design's inverter on).
struct PlainRule {
    SdkParam param;
    Qor design;
    // When set, an integer value is written as its logical negation: a cached 0 writes 1, and any
    // non-zero value writes 0.
    bool inverted = false;
};

// Searched linearly by plainRuleOf; each parameter appears once, so the order of entries does not
// matter.
constexpr PlainRule kPlainRules[] = {
    {FG_EXSYNCON, Qor::Trigger_Trigger_ExsyncEnable},
    {FG_EXSYNCPOLARITY, Qor::Trigger_Trigger_ExsyncPolarity, true},
    {FG_LINETRIGGERINPOLARITY, Qor::Trigger_Trigger_LineTrgInPolarity},
    {FG_LINE_DOWNSCALE, Qor::Trigger_Trigger_LineTrgDownscaler},
    {FG_LINE_DOWNSCALEINIT, Qor::Trigger_Trigger_LineTrgPhase},
    {FG_SHAFTENCODERLEADING, Qor::Trigger_Trigger_EncoderABLead},
    {FG_SHAFTENCODER_COMPENSATION_ENABLE, Qor::Trigger_Trigger_EncoderCompensation},
    {FG_SHAFTENCODER_COMPENSATION_COUNT, Qor::Trigger_Trigger_EncoderCompensationCount},
    {FG_IMGTRIGGERON, Qor::Trigger_Trigger_ImgTriggerEnable},
    {FG_IMGTRIGGERINPOLARITY, Qor::Trigger_Trigger_ImgTrgInPolarity},
    {FG_IMGTRIGGERGATEDELAY, Qor::Trigger_Trigger_ImgTrgDelay},
    // Leaves the shared prescaler of the trigger inputs alone.
    {FG_IMGTRIGGERDEBOUNCING, Qor::Trigger_Trigger_ImgTrgDebouncingTime},
    {FG_FLASHON, Qor::Trigger_Trigger_FlashEnable},
    {FG_FLASH_POLARITY, Qor::Trigger_Trigger_FlashPolarity, true},
    {FG_STROBEPULSEDELAY, Qor::Trigger_Trigger_FlashDelay},
    // Its table holds only 1: every set is one pulse.
    {FG_SENDSOFTWARETRIGGER, Qor::Trigger_Trigger_SoftwareTrgPulse},
    {FG_SETSOFTWARETRIGGER, Qor::Trigger_Trigger_SoftwareTrgInput},
};

// An unlisted parameter throws kErrInvalidParameter. The throw happens inside runSetter before the
// cache is touched, so it counts as the setter's own failure.
const PlainRule& plainRuleOf(SdkParam param) {
    for (const PlainRule& rule : kPlainRules)
        if (rule.param == param) return rule;
    throw errors::kErrInvalidParameter;
}

// Picks the cache accessor by T. Any type other than the two integer types falls through to the
// double slot; only the three instantiated types reach it.
template <class T>
T& cached(cache::PortCache& cache, SdkParam param) {
    if constexpr (std::is_same_v<T, int32_t>)
        return cache.i32(param);
    else if constexpr (std::is_same_v<T, uint32_t>)
        return cache.u32(param);
    else
        return cache.f64(param);
}

}  // namespace

// ---------------------------------------------------------------- line trigger

void LineScanFamily::setLineTriggerMode(int port, int32_t mode, bool throwOnError) {
    runSetter(throwOnError, [&] {
        // The mode's rule is looked up before the store, so the access words and design value
        // written below all come from this one entry.
        const LineTriggerMode& m = lineTriggerModeOf(mode);
        cache::PortCache& c = services.cache(port);
        storeThenApply(c.i32(FG_LINETRIGGERMODE), mode, [&] {
            for (SdkParam p : kLineInputParams)
                setAccess(port, p, m.dependentAccess);
            // The encoder's parameters get the mode's access word only while the encoder is on
            // (1). When it is off they stay as setEncoderOn left them.
            if (c.i32(FG_SHAFTENCODERON) == 1)
                for (SdkParam p : kEncoderParams)
                    setAccess(port, p, m.dependentAccess);
            write(Qor::Trigger_Trigger_LineTriggerMode, port, m.design);
        });
        // The exposure maximum depends on the mode just stored, so it is republished after the
        // store.
        updateExposureRange(port);
    });
}

double LineScanFamily::exposureLimit(int port) {
    const cache::PortCache& c = services.cache(port);
    // Reads the cached mode and period, so a setter must store its new value before asking for the
    // limit.
    return exposureMaximum(c.i32(FG_LINETRIGGERMODE), c.f64(FG_LINEPERIODE));
}

void LineScanFamily::setLinePeriod(int port, double microseconds, bool throwOnError) {
    runSetter(throwOnError, [&] {
        // A larger exposure or delay already set stays until it is set again.
        storeThenApply(services.cache(port).f64(FG_LINEPERIODE), microseconds,
                       [&] { write(Qor::Trigger_Trigger_ExsyncPeriod, port, microseconds); });
        updateExposureRange(port);
        updateDelayRange(port);
    });
}

void LineScanFamily::setLineExposure(int port, double microseconds, bool throwOnError) {
    runSetter(throwOnError, [&] {
        // The range is taken from the mode and period already in force; an exposure above that
        // limit is refused before anything is stored.
        validate(microseconds, inRange(kLineExposureMin, exposureLimit(port)));
        storeThenApply(services.cache(port).f64(FG_LINEEXPOSURE), microseconds,
                       [&] { write(Qor::Trigger_Trigger_ExsyncExposure, port, microseconds); });
        updateExposureRange(port);
    });
}

void LineScanFamily::setLineTriggerDelay(int port, double microseconds, bool throwOnError) {
    runSetter(throwOnError, [&] {
        cache::PortCache& c = services.cache(port);
        // The delay is bounded by the cached line period, not by the exposure.
        validate(microseconds, inRange(0.0, c.f64(FG_LINEPERIODE)));
        storeThenApply(c.f64(FG_LINETRIGGERDELAY), microseconds,
                       [&] { write(Qor::Trigger_Trigger_Exsync2Delay, port, microseconds); });
    });
}

// The port's debounce time, and the prescaler of all the board's trigger
// inputs: the port set last decides it.
void LineScanFamily::setLineDebouncing(int port, double microseconds, bool throwOnError) {
    runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).f64(FG_LINETRIGGERDEBOUNCING), microseconds, [&] {
            write(Qor::Trigger_Trigger_LineTrgDebouncingTime, port, microseconds);
            // If this second write fails, the debounce time already written stays in the design,
            // and only the cached debounce value is put back.
            write(Qor::Trigger_Inputs_Debounce8_Prescale_Period, port, debouncePrescaler(microseconds));
        });
    });
}

void LineScanFamily::updateExposureRange(int port) noexcept {
    // A port without a description record for the parameter is skipped, which keeps the function
    // noexcept.
    if (RegisterInfo* r = services.parameterRecord(port, FG_LINEEXPOSURE))
        r->value.dbl.max = publishedMaximum(exposureLimit(port));
}

void LineScanFamily::updateDelayRange(int port) noexcept {
    if (RegisterInfo* r = services.parameterRecord(port, FG_LINETRIGGERDELAY))
        r->value.dbl.max = publishedMaximum(services.cache(port).f64(FG_LINEPERIODE));
}

// Runs only for line-scan profiles. A loaded exposure above the current limit, or a delay longer
// than the period, is written to the design as it stands; values within bounds are not written
// here. A refused write propagates to the caller.
void LineScanFamily::configurationLoaded(int port) {
    if (services.profile().scan != ScanKind::line) return;
    const cache::PortCache& c = services.cache(port);
    if (c.f64(FG_LINEEXPOSURE) > exposureLimit(port))
        write(Qor::Trigger_Trigger_ExsyncExposure, port, c.f64(FG_LINEEXPOSURE));
    if (c.f64(FG_LINETRIGGERDELAY) > c.f64(FG_LINEPERIODE))
        write(Qor::Trigger_Trigger_Exsync2Delay, port, c.f64(FG_LINETRIGGERDELAY));
}

void LineScanFamily::setTriggerInput(int port, SdkParam param, int32_t source, bool throwOnError) {
    runSetter(throwOnError, [&] {
        // Both design values are derived from the parameter and source before the cache changes.
        // The kind is then written ahead of the select.
        const InputWrite w = inputWriteOf(param, source);
        storeThenApply(services.cache(port).i32(param), source, [&] {
            write(w.kindParam, port, w.kind);
            write(w.selectParam, port, w.select);
        });
    });
}

// ---------------------------------------------------------------- shaft encoder

// On, the encoder takes the filter mode waiting in the cache and hands its
// own access word (the line trigger mode's) on to its parameters; off, they
// become read-only.
void LineScanFamily::setEncoderOn(int port, int32_t on, bool throwOnError) {
    runSetter(throwOnError, [&] {
        cache::PortCache& c = services.cache(port);
        storeThenApply(c.i32(FG_SHAFTENCODERON), on, [&] {
            // Off writes mode 0 to the design, while the chosen filter mode stays cached for the
            // next time the encoder is switched on.
            write(Qor::Trigger_Trigger_EncoderABMode, port, on == 1 ? uint32_t(c.i32(FG_SHAFTENCODERMODE)) : 0u);
        });
        const RegisterInfo* own = services.parameterRecord(port, FG_SHAFTENCODERON);
        // Without a record of its own, the encoder's parameters fall back to read-only even when
        // it is switched on.
        const int32_t word = on == 1 && own != nullptr ? own->access : kReadOnly;
        for (SdkParam p : kEncoderParams)
            setAccess(port, p, word);
    });
}

void LineScanFamily::setEncoderMode(int port, int32_t mode, bool throwOnError) {
    runSetter(throwOnError, [&] {
        cache::PortCache& c = services.cache(port);
        storeThenApply(c.i32(FG_SHAFTENCODERMODE), mode, [&] {
            // With the encoder off only the cache changes; setEncoderOn writes the cached mode
            // later.
            if (c.i32(FG_SHAFTENCODERON) != 0) write(Qor::Trigger_Trigger_EncoderABMode, port, uint32_t(mode));
        });
    });
}

// ---------------------------------------------------------------- plain values

template <class T>
void LineScanFamily::setPlain(int port, SdkParam param, T value, bool throwOnError) {
    runSetter(throwOnError, [&] {
        // Both fields come from the same rule, looked up before the store, so an unlisted
        // parameter leaves the cache untouched.
        const Qor design = plainRuleOf(param).design;
        const bool inverted = plainRuleOf(param).inverted;
        storeThenApply(cached<T>(services.cache(port), param), value, [&] {
            // Doubles are written unchanged and ignore the inverted flag. Integers are cast to 32
            // bits unsigned, so a negative int32 wraps.
            if constexpr (std::is_same_v<T, double>)
                write(design, port, value);
            else
                write(design, port, inverted ? uint32_t(value == 0) : uint32_t(value));
        });
    });
}

// Explicit instantiations for the three value types; the template body lives only in this file.
template void LineScanFamily::setPlain<int32_t>(int, SdkParam, int32_t, bool);
template void LineScanFamily::setPlain<uint32_t>(int, SdkParam, uint32_t, bool);
template void LineScanFamily::setPlain<double>(int, SdkParam, double, bool);

// ---------------------------------------------------------------- image trigger

void LineScanFamily::setImageTriggerMode(int port, int32_t mode, bool throwOnError) {
    runSetter(throwOnError, [&] {
        const ImageTriggerMode& m = imageTriggerModeOf(mode);
        // Access words, mode, gated height and the whole window are written in one apply. A
        // failure part-way leaves the earlier writes in the design while the cached mode is
        // restored.
        storeThenApply(services.cache(port).i32(FG_IMGTRIGGERMODE), mode, [&] {
            for (SdkParam p : kImageInputParams)
                setAccess(port, p, m.inputAccess);
            setAccess(port, FG_IMGTRIGGER_ASYNC_HEIGHT, m.asyncHeightAccess);
            write(Qor::Trigger_Trigger_ImgTriggerMode, port, m.design);
            write(Qor::Trigger_Trigger_MaxGatedHeight, port, m.maxGatedHeight);
            writeWindow(port, kWindowWriteCount);
        });
    });
}

// Takes effect at once only in the mode that uses it; otherwise it waits in
// the cache for that mode.
void LineScanFamily::setAsyncHeight(int port, uint32_t lines, bool throwOnError) {
    runSetter(throwOnError, [&] {
        cache::PortCache& c = services.cache(port);
        storeThenApply(c.u32(FG_IMGTRIGGER_ASYNC_HEIGHT), lines, [&] {
            // Only the first kAsyncHeightWriteCount entries of the window are rewritten, so the
            // writes that depend on the asynchronous height must come first in windowWrites.
            if (c.i32(FG_IMGTRIGGERMODE) == kAsyncMultiBufferMode) writeWindow(port, kAsyncHeightWriteCount);
        });
    });
}

void LineScanFamily::imageGeometryChanged(int port) {
    // Called after the buffer height or y offset is stored. It rewrites the whole window from the
    // cache, and a failing write propagates to the geometry setter.
    if (services.profile().scan == ScanKind::line) writeWindow(port, kWindowWriteCount);
}

void LineScanFamily::writeWindow(int port, size_t writes) {
    const cache::PortCache& c = services.cache(port);
    // The window is computed from cached values only, so every value it uses must be stored before
    // this call.
    const auto window = windowWrites(
        {c.i32(FG_IMGTRIGGERMODE), c.u32(FG_HEIGHT), c.u32(FG_YOFFSET), c.u32(FG_IMGTRIGGER_ASYNC_HEIGHT)});
    // Writes the first `writes` entries in order and stops at the first write that throws;
    // `writes` must not exceed the number of entries windowWrites returns.
    for (size_t i = 0; i < writes; ++i)
        write(window[i].param, port, window[i].value);
}

// ---------------------------------------------------------------- routing

// Both halves of an output are written on every change, the selector first:
// a source with the polarity in force, or a polarity with the source in
// force. The port's own output takes both from the port's cache, a board
// output from the board's block, which takes the new value only once both
// writes went through.
void LineScanFamily::setRouting(int port, SdkParam param, int32_t value, bool throwOnError) {
    runSetter(throwOnError, [&] {
        const RoutedOutput* output = routedOutputOf(param);
        // A parameter that is not a routed output is refused before the cache changes.
        if (output == nullptr) throw errors::kErrInvalidParameter;
        cache::PortCache& c = services.cache(port);
        // Returns the new value for the parameter being set, and the value in force for its
        // partner half.
        const auto inForce = [&](SdkParam p) {
            if (p == param) return value;
            return output->scope == Scope::port ? c.i32(p) : services.board().outputRouting[p];
        };
        storeThenApply(c.i32(param), value, [&] {
            const OutputMapping m =
                outputMapping(inForce(output->source), inForce(output->polarity), services.profile().portCount);
            write(output->select, port, m.select);
            write(output->invert, port, m.invert);
        });
        if (output->scope == Scope::board) services.board().outputRouting[param] = value;
    });
}

void LineScanFamily::getOutputMapping(int, uint32_t* select, uint32_t* invert, uint32_t signal, uint32_t polarity) {
    // Computes the mapping for any signal and polarity without writing the design; both output
    // pointers must be given.
    if (select == nullptr || invert == nullptr) throw errors::kErrInvalidParameter;
    const OutputMapping m = outputMapping(int32_t(signal), int32_t(polarity), services.profile().portCount);
    *select = m.select;
    *invert = m.invert;
}

// Bit 0 drives GPO 3, bit 1 GPO 7, each to VCC or GND through its source
// setter; -1 leaves both as they are. A GPO 3 change stays when GPO 7 fails.
void LineScanFamily::setDigitalOutput(int port, int32_t value, bool throwOnError) {
    runSetter(throwOnError, [&] {
        // With -1, nothing is cached or written.
        if (value == -1) return;
        // A value of 2 sets only bit 1, so the first output is driven to kGnd and the second to
        // kVcc. Each goes through services.apply, which runs that output's own source setter with
        // its own restore.
        for (size_t bit = 0; bit < std::size(kDigitalOutputs); ++bit)
            services.apply(port, kDigitalOutputs[bit], (value >> bit) & 1 ? kVcc : kGnd);
    });
}

void LineScanFamily::getDigitalOutput(int, int32_t* out) {
    // Decoded from the board's routing block, not read back from the design.
    const cache::BoardOutputRouting& block = services.board().outputRouting;
    *out = digitalOutputOf(block[kDigitalOutputs[0]], block[kDigitalOutputs[1]]);
}

// One clear pulse per call.
void LineScanFamily::setAnalyzerClear(int port, int32_t value, bool throwOnError) {
    runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).i32(FG_SIGNAL_ANALYZER_CLEAR), value, [&] {
            // The cached value is kept but never written. Each call writes 1 then 0, so any value
            // set gives the same single pulse.
            write(Qor::Trigger_Analyzer_Clear_Value, port, 1u);
            write(Qor::Trigger_Analyzer_Clear_Value, port, 0u);
        });
    });
}

// ---------------------------------------------------------------- status

namespace {

struct StatusValue {
    SdkParam param;
    Qor design;
};
// Only these parameters can be read through getStatus; statusOf throws kErrInvalidParameter for
// any other.
constexpr StatusValue kStatusValues[] = {
    {FG_SHAFTENCODER_COMPENSATION_COUNT, Qor::Trigger_Trigger_EncoderCompensationCount},
    {FG_IMGTRIGGER_IS_BUSY, Qor::Trigger_Trigger_ImgTrgIsBusy},
    {FG_DIGIO_INPUT, Qor::Trigger_Inputs_InputStatus_Status},
    {FG_SIGNAL_ANALYZER_0_PERIOD_CURRENT, Qor::Trigger_Analyzer_Analyzer0_PeriodCurrent},
    {FG_SIGNAL_ANALYZER_0_PERIOD_MAX, Qor::Trigger_Analyzer_Analyzer0_PeriodMax},
    {FG_SIGNAL_ANALYZER_0_PERIOD_MIN, Qor::Trigger_Analyzer_Analyzer0_PeriodMin},
    {FG_SIGNAL_ANALYZER_0_PULSE_COUNT, Qor::Trigger_Analyzer_Analyzer0_PulseCountSignal_Status},
    {FG_SIGNAL_ANALYZER_1_PERIOD_CURRENT, Qor::Trigger_Analyzer_Analyzer1_PeriodCurrent},
    {FG_SIGNAL_ANALYZER_1_PERIOD_MAX, Qor::Trigger_Analyzer_Analyzer1_PeriodMax},
    {FG_SIGNAL_ANALYZER_1_PERIOD_MIN, Qor::Trigger_Analyzer_Analyzer1_PeriodMin},
    {FG_SIGNAL_ANALYZER_1_PULSE_COUNT, Qor::Trigger_Analyzer_Analyzer1_PulseCountSignal_Status},
};

Qor statusOf(SdkParam param) {
    for (const StatusValue& s : kStatusValues)
        if (s.param == param) return s.design;
    throw errors::kErrInvalidParameter;
}

}  // namespace

// Periods are doubles; the rest 32-bit values, taken from the low word.
template <class T>
void LineScanFamily::getStatus(int port, SdkParam param, T* out) {
    const Qor q = statusOf(param);
    if constexpr (std::is_same_v<T, double>) {
        double value = 0;
        // Periods are read straight into a double.
        services.getQorParam(q, port, &value, FG_PARAM_TYPE_DOUBLE);
        *out = value;
    } else {
        *out = T(uint32_t(read(q, port, FG_PARAM_TYPE_UINT32_T)));
    }
}
template void LineScanFamily::getStatus<uint32_t>(int, SdkParam, uint32_t*);
template void LineScanFamily::getStatus<int32_t>(int, SdkParam, int32_t*);
template void LineScanFamily::getStatus<double>(int, SdkParam, double*);

void LineScanFamily::getPulseCountDifference(int port, int64_t* out) {
    *out = pulseCountDifference(read(Qor::Trigger_Analyzer_Difference_Status, port, FG_PARAM_TYPE_INT64_T));
}

// ---------------------------------------------------------------- design access

void LineScanFamily::write(Qor q, int port, uint32_t value) {
    services.setQorParam(q, port, &value, FG_PARAM_TYPE_UINT32_T);
}

void LineScanFamily::write(Qor q, int port, double value) {
    services.setQorParam(q, port, &value, FG_PARAM_TYPE_DOUBLE);
}

uint64_t LineScanFamily::read(Qor q, int port, FgParamTypes type) {
    // Zeroed first so that a narrower read leaves the bytes it does not fill defined.
    uint64_t value = 0;
    services.getQorParam(q, port, &value, type);
    return value;
}

void LineScanFamily::setAccess(int port, SdkParam param, int32_t word) {
    // A parameter with no record on this port is skipped without error.
    if (RegisterInfo* r = services.parameterRecord(port, param)) r->access = word;
}

}  // namespace kelo::applet
