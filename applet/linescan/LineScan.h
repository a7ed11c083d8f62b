// The trigger system of the line-scan deliverables: per port the line
// trigger with its ExSync output, the shaft encoder, the image trigger with
// its window, flash and software trigger; per board the routing of signals
// to the camera trigger, the outputs, the signal analyzers and the custom
// signal events, and the legacy digital I/O.
//
// Every setter takes the port as its first argument and follows one
// sequence: check the value, store it in the port's cache, write the design,
// and on a failure put back only its own cached value (access words,
// published limits and design values already written stay). With
// throwOnError false a failure is silent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue/SdkCatalogue.h"
#include "linescan/LineScanRules.h"

struct RegisterInfo;

namespace kelo::applet {
class FgQorWrapperImpl;
namespace dispatch {
class PortCache;
class BoardOutputRouting;
}  // namespace dispatch
}  // namespace kelo::applet

namespace kelo::applet::linescan {

class LineScan {
public:
    explicit LineScan(FgQorWrapperImpl& applet);

    // ---- line trigger, ExSync and shaft encoder
    void setLineTriggerMode(int port, int32_t mode, bool throwOnError);
    void setLinePeriod(int port, double microseconds, bool throwOnError);
    void setLineExposure(int port, double microseconds, bool throwOnError);
    void setLineTriggerDelay(int port, double microseconds, bool throwOnError);
    void setLineDebouncing(int port, double microseconds, bool throwOnError);
    // FG_LINETRIGGERINSRC, FG_SHAFTENCODERINSRC and FG_IMGTRIGGERINSRC.
    void setTriggerInput(int port, SdkParam param, int32_t source, bool throwOnError);
    void setEncoderOn(int port, int32_t on, bool throwOnError);
    void setEncoderMode(int port, int32_t mode, bool throwOnError);
    // The parameters written as they are (or inverted) to one design value.
    void setPlain(int port, SdkParam param, int32_t value, bool throwOnError);
    void setPlain(int port, SdkParam param, uint32_t value, bool throwOnError);
    void setPlain(int port, SdkParam param, double value, bool throwOnError);
    // Republish the maximum of FG_LINEEXPOSURE and FG_LINETRIGGERDELAY;
    // never raise.
    void updateExposureRange(int port) noexcept;
    void updateDelayRange(int port) noexcept;

    // ---- image trigger
    void setImageTriggerMode(int port, int32_t mode, bool throwOnError);
    void setAsyncHeight(int port, uint32_t lines, bool throwOnError);
    // Writes the port's window from its cached mode, height, y offset and
    // asynchronous height; raises the code of the first write that fails.
    void rewriteImageTriggerWindow(int port);

    // ---- signal routing, digital I/O, signal analyzers, custom events
    // The source or the polarity of a routed output (camera trigger, GPO,
    // front GPO, signal analyzer, custom signal event).
    void setRouting(int port, SdkParam param, int32_t value, bool throwOnError);
    void setDigitalOutput(int port, int32_t value, bool throwOnError);
    void setAnalyzerClear(int port, int32_t value, bool throwOnError);

    // Values only the design knows, read afresh: the encoder's compensation
    // count, the image trigger's busy flag, the digital inputs, the
    // analyzers' periods and pulse counts.
    template <class T>
    void getStatus(int port, SdkParam param, T* out);
    void getPulseCountDifference(int port, int64_t* out);

private:
    // Design access with the port's DMA index; a refused write raises the
    // host's code.
    void write(Qor q, int port, uint32_t value);
    void write(Qor q, int port, double value);
    // A design value read into zeroed 64-bit storage.
    uint64_t read(Qor q, int port, FgParamTypes type);
    dispatch::PortCache& cache(int port);
    dispatch::BoardOutputRouting& routing();
    int cameraCount() const;
    // The port's description record of a parameter, or null.
    RegisterInfo* record(int port, SdkParam param);
    void setAccess(int port, SdkParam param, int32_t word);

    template <class T>
    void applyPlain(int port, SdkParam param, T value, bool throwOnError);
    void writeWindow(int port, size_t writes);
    // The longest exposure the port's mode and line period allow.
    double exposureLimit(int port);

    FgQorWrapperImpl& applet;
};

}  // namespace kelo::applet::linescan
