// The trigger system of the line-scan deliverables: per port the line
// trigger with its ExSync output, the shaft encoder, the image trigger with
// its window, flash and software trigger; per board the routing of signals
// to the camera trigger, the outputs, the signal analyzers and the custom
// signal events, and the legacy digital I/O.
//
// Every setter takes the port as its first argument and follows one
// sequence: check what depends on other values (the published range or
// table is checked before a setter is called), store the value in the
// port's cache, write the design, and on a failure put back only its own
// cached value (access words, published limits and design values already
// written stay). With throwOnError false a failure is silent.
#pragma once

#include <span>

#include <cstddef>
#include <cstdint>

#include "catalogue/SdkCatalogue.h"
#include "family/Binding.h"
#include "family/Family.h"
#include "linescan/LineScanRules.h"

namespace kelo::applet {

class LineScanFamily : public family::Family {
public:
    // Its binding table, after the class.
    static constexpr std::span<const family::Binding> bindingTable();
    using Family::Family;

    // FG_HEIGHT or FG_YOFFSET of a line-scan port changed: the window follows.
    void imageGeometryChanged(int port) override;
    // A saved exposure or delay above what the saved line period allows
    // (a shorter period keeps them) is refused by its setter in key order;
    // it is written as it stands once the port is loaded, so the design
    // holds what the file and the cache hold.
    void configurationLoaded(int port) override;

    // ---- line trigger, ExSync and shaft encoder
    void setLineTriggerMode(int port, int32_t mode, bool throwOnError);
    void setLinePeriod(int port, double microseconds, bool throwOnError);
    void setLineExposure(int port, double microseconds, bool throwOnError);
    void setLineTriggerDelay(int port, double microseconds, bool throwOnError);
    void setLineDebouncing(int port, double microseconds, bool throwOnError);
    // FG_LINETRIGGERINSRC, FG_SHAFTENCODERINSRC and FG_IMGTRIGGERINSRC.
    void setTriggerInput(int port, catalogue::SdkParam param, int32_t source, bool throwOnError);
    void setEncoderOn(int port, int32_t on, bool throwOnError);
    void setEncoderMode(int port, int32_t mode, bool throwOnError);
    // The parameters written as they are (or inverted) to one design value;
    // T is the type the row is written with.
    template <class T>
    void setPlain(int port, catalogue::SdkParam param, T value, bool throwOnError);
    // Republish the maximum of FG_LINEEXPOSURE and FG_LINETRIGGERDELAY;
    // never raise.
    void updateExposureRange(int port) noexcept;
    void updateDelayRange(int port) noexcept;

    // ---- image trigger
    void setImageTriggerMode(int port, int32_t mode, bool throwOnError);
    void setAsyncHeight(int port, uint32_t lines, bool throwOnError);

    // ---- signal routing, digital I/O, signal analyzers, custom events
    // The source or the polarity of a routed output (camera trigger, GPO,
    // front GPO, signal analyzer, custom signal event).
    void setRouting(int port, catalogue::SdkParam param, int32_t value, bool throwOnError);
    // The selector and inverter values of a signal with a polarity on this
    // board; -2031 for a signal without a select code.
    void getOutputMapping(int port, uint32_t* select, uint32_t* invert, uint32_t signal, uint32_t polarity);
    void setDigitalOutput(int port, int32_t value, bool throwOnError);
    // From the board's GPO 3 and GPO 7 sources: -1 unless both are constant.
    void getDigitalOutput(int port, int32_t* out);
    void setAnalyzerClear(int port, int32_t value, bool throwOnError);

    // Values only the design knows, read afresh: the encoder's compensation
    // count, the image trigger's busy flag, the digital inputs, the
    // analyzers' periods and pulse counts.
    template <class T>
    void getStatus(int port, catalogue::SdkParam param, T* out);
    void getPulseCountDifference(int port, int64_t* out);

private:
    // Design access with the port's DMA index; a refused write raises the
    // host's code.
    void write(linescan::Qor q, int port, uint32_t value);
    void write(linescan::Qor q, int port, double value);
    // A design value read into zeroed 64-bit storage.
    uint64_t read(linescan::Qor q, int port, FgParamTypes type);
    void setAccess(int port, catalogue::SdkParam param, int32_t word);

    // Writes the first `writes` steps of the port's window from its cached
    // mode, height, y offset and asynchronous height.
    void writeWindow(int port, size_t writes);
    // The longest exposure the port's mode and line period allow.
    double exposureLimit(int port);
};

namespace linescan_bindings {
using enum catalogue::SdkParam;
using deliverables::scan;
using family::getter;
using family::rangeUpdater;
using family::setter;
using F = LineScanFamily;

// clang-format off
inline constexpr family::Binding kLineScanBindings[] = {
    // Line trigger and ExSync.
    {FG_LINETRIGGERMODE, scan, setter<&F::setLineTriggerMode>()},
    {FG_EXSYNCON, scan, setter<&F::setPlain<int32_t>>()},
    {FG_LINETRIGGERINSRC, scan, setter<&F::setTriggerInput>()},
    {FG_LINETRIGGERINPOLARITY, scan, setter<&F::setPlain<int32_t>>()},
    {FG_LINETRIGGERDEBOUNCING, scan, setter<&F::setLineDebouncing>()},
    {FG_LINE_DOWNSCALE, scan, setter<&F::setPlain<uint32_t>>()},
    {FG_LINE_DOWNSCALEINIT, scan, setter<&F::setPlain<uint32_t>>()},
    {FG_LINEPERIODE, scan, setter<&F::setLinePeriod>()},
    {FG_LINEEXPOSURE, scan, setter<&F::setLineExposure>(), {}, rangeUpdater<&F::updateExposureRange>()},
    {FG_EXSYNCPOLARITY, scan, setter<&F::setPlain<int32_t>>()},
    {FG_LINETRIGGERDELAY, scan, setter<&F::setLineTriggerDelay>(), {}, rangeUpdater<&F::updateDelayRange>()},

    // Shaft encoder.
    {FG_SHAFTENCODERON, scan, setter<&F::setEncoderOn>()},
    {FG_SHAFTENCODERMODE, scan, setter<&F::setEncoderMode>()},
    {FG_SHAFTENCODERINSRC, scan, setter<&F::setTriggerInput>()},
    {FG_SHAFTENCODERLEADING, scan, setter<&F::setPlain<int32_t>>()},
    {FG_SHAFTENCODER_COMPENSATION_ENABLE, scan, setter<&F::setPlain<int32_t>>()},
    {FG_SHAFTENCODER_COMPENSATION_COUNT, scan, setter<&F::setPlain<uint32_t>>(), getter<&F::getStatus<uint32_t>>()},

    // Image trigger, flash and software trigger.
    {FG_IMGTRIGGERMODE, scan, setter<&F::setImageTriggerMode>()},
    {FG_IMGTRIGGERON, scan, setter<&F::setPlain<int32_t>>()},
    {FG_FLASHON, scan, setter<&F::setPlain<int32_t>>()},
    {FG_IMGTRIGGER_ASYNC_HEIGHT, scan, setter<&F::setAsyncHeight>()},
    {FG_IMGTRIGGER_IS_BUSY, scan, {}, getter<&F::getStatus<int32_t>>()},
    {FG_IMGTRIGGERINSRC, scan, setter<&F::setTriggerInput>()},
    {FG_IMGTRIGGERINPOLARITY, scan, setter<&F::setPlain<int32_t>>()},
    {FG_IMGTRIGGERGATEDELAY, scan, setter<&F::setPlain<uint32_t>>()},
    {FG_IMGTRIGGERDEBOUNCING, scan, setter<&F::setPlain<double>>()},
    {FG_FLASH_POLARITY, scan, setter<&F::setPlain<int32_t>>()},
    {FG_STROBEPULSEDELAY, scan, setter<&F::setPlain<uint32_t>>()},
    {FG_SENDSOFTWARETRIGGER, scan, setter<&F::setPlain<int32_t>>()},
    {FG_SETSOFTWARETRIGGER, scan, setter<&F::setPlain<int32_t>>()},

    // Signal routing: the camera trigger of the port, the board's outputs.
    {FG_TRIGGERCAMERA_SOURCE, scan, setter<&F::setRouting>()},
    {FG_TRIGGERCAMERA_POLARITY, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_0_SOURCE, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_0_POLARITY, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_1_SOURCE, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_1_POLARITY, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_2_SOURCE, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_2_POLARITY, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_3_SOURCE, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_3_POLARITY, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_4_SOURCE, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_4_POLARITY, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_5_SOURCE, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_5_POLARITY, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_6_SOURCE, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_6_POLARITY, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_7_SOURCE, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_GPO_7_POLARITY, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_FRONT_GPO_0_SOURCE, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_FRONT_GPO_0_POLARITY, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_FRONT_GPO_1_SOURCE, scan, setter<&F::setRouting>()},
    {FG_TRIGGEROUT_FRONT_GPO_1_POLARITY, scan, setter<&F::setRouting>()},

    // Digital I/O, signal analyzers and custom signal events.
    {FG_DIGIO_OUTPUT, scan, setter<&F::setDigitalOutput>(), getter<&F::getDigitalOutput>()},
    {FG_DIGIO_INPUT, scan, {}, getter<&F::getStatus<uint32_t>>()},
    {FG_SIGNAL_ANALYZER_0_SOURCE, scan, setter<&F::setRouting>()},
    {FG_SIGNAL_ANALYZER_0_POLARITY, scan, setter<&F::setRouting>()},
    {FG_SIGNAL_ANALYZER_0_PERIOD_CURRENT, scan, {}, getter<&F::getStatus<double>>()},
    {FG_SIGNAL_ANALYZER_0_PERIOD_MAX, scan, {}, getter<&F::getStatus<double>>()},
    {FG_SIGNAL_ANALYZER_0_PERIOD_MIN, scan, {}, getter<&F::getStatus<double>>()},
    {FG_SIGNAL_ANALYZER_0_PULSE_COUNT, scan, {}, getter<&F::getStatus<uint32_t>>()},
    {FG_SIGNAL_ANALYZER_1_SOURCE, scan, setter<&F::setRouting>()},
    {FG_SIGNAL_ANALYZER_1_POLARITY, scan, setter<&F::setRouting>()},
    {FG_SIGNAL_ANALYZER_1_PERIOD_CURRENT, scan, {}, getter<&F::getStatus<double>>()},
    {FG_SIGNAL_ANALYZER_1_PERIOD_MAX, scan, {}, getter<&F::getStatus<double>>()},
    {FG_SIGNAL_ANALYZER_1_PERIOD_MIN, scan, {}, getter<&F::getStatus<double>>()},
    {FG_SIGNAL_ANALYZER_1_PULSE_COUNT, scan, {}, getter<&F::getStatus<uint32_t>>()},
    {FG_SIGNAL_ANALYZER_PULSE_COUNT_DIFFERENCE, scan, {}, getter<&F::getPulseCountDifference>()},
    {FG_SIGNAL_ANALYZER_CLEAR, scan, setter<&F::setAnalyzerClear>()},
    {FG_CUSTOM_SIGNAL_EVENT_0_SOURCE, scan, setter<&F::setRouting>()},
    {FG_CUSTOM_SIGNAL_EVENT_0_POLARITY, scan, setter<&F::setRouting>()},
    {FG_CUSTOM_SIGNAL_EVENT_1_SOURCE, scan, setter<&F::setRouting>()},
    {FG_CUSTOM_SIGNAL_EVENT_1_POLARITY, scan, setter<&F::setRouting>()},
};
// clang-format on
}  // namespace linescan_bindings
using linescan_bindings::kLineScanBindings;

constexpr std::span<const family::Binding> LineScanFamily::bindingTable() { return kLineScanBindings; }

}  // namespace kelo::applet
