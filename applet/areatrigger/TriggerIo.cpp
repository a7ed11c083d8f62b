// The area trigger's inputs and outputs of a port: the trigger queue and the
// software trigger, the trigger inputs with debounce, downscale and
// statistics, the routing of trigger signals to the camera and the board
// outputs, the monitoring flags, and the CoaXPress trigger packet mode.
#include <chrono>
#include <cstring>

#include "areatrigger/AreaTriggerFamily.h"
#include "areatrigger/Signals.h"
#include "areatrigger/TriggerTiming.h"
#include "setter/SetterSupport.h"
#include "timing/Timing.h"

namespace kelo::applet {
namespace {

using areatrigger::Mode;
using areatrigger::State;
using catalogue::Qor;
using catalogue::SdkParam;
using setter::storeThenApply;
using enum SdkParam;
using namespace errors;
namespace trigger = timing::trigger;

constexpr uint32_t kQueueCapacity = 2040;
// The period value that lifts the rate limit while the queue is off.
constexpr uint32_t kUnlimitedPeriod = 10;
constexpr uint32_t kOnePulse = 2;
constexpr long kPulsePauseNanoseconds = 80;

// Bits of the monitoring status word, camera 1's three places higher.
enum StatusBit : unsigned { periodExceeded = 0, queueFull = 1, missingFrame = 2 };
bool statusBit(uint32_t status, int port, StatusBit bit) { return (status >> (3 * unsigned(port) + bit)) & 1u; }

// The select value of an output and, one row further, its invert bit.
Qor cameraOutputSelect(SdkParam p) {
    static_assert(int(FG_TRIGGERCAMERA_GPO7) - int(FG_TRIGGERCAMERA_OUT_SELECT) == 8);
    if (p == FG_TRIGGERCAMERA_OUT_SELECT)
        return Qor::Trigger_TriggerOutput_CameraControl0_SelectTrigger_Select_Select_Value;
    return Qor(int(Qor::Trigger_TriggerOutput_CameraControl0_Select0_Select_Select_Value) +
               2 * (int(p) - int(FG_TRIGGERCAMERA_GPO0)));
}
Qor boardOutputSelect(SdkParam p) {
    static_assert(int(FG_TRIGGEROUT_SELECT_FRONT_GPO_1) - int(FG_TRIGGEROUT_SELECT_GPO_0) == 9);
    static_assert(int(Qor::Trigger_TriggerOutput_SelectFrontOutput_Select0_Select_Select_Value) -
                      int(Qor::Trigger_TriggerOutput_SelectOutput_Select0_Select_Select_Value) ==
                  16);
    return Qor(int(Qor::Trigger_TriggerOutput_SelectOutput_Select0_Select_Select_Value) +
               2 * (int(p) - int(FG_TRIGGEROUT_SELECT_GPO_0)));
}
Qor invertOf(Qor select) { return Qor(int(select) + 1); }

// The 80 ns pause after a software trigger pulse, counted on the monotonic
// clock from the return of the pulse's write. A wait this short is spent
// watching the clock: a sleep costs a system call and a wake-up, and with a
// thread's default timer slack some 50 us, for every pulse of a burst that
// holds the parameter lock. The deadline is fixed before the wait, so a
// signal that interrupts it leaves only the time that remains to wait.
void pulsePause() {
    using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC
    static_assert(Clock::is_steady);
    const Clock::time_point end = Clock::now() + std::chrono::nanoseconds(kPulsePauseNanoseconds);
    while (Clock::now() < end) {
#if defined(__i386__) || defined(__x86_64__)
        __builtin_ia32_pause();
#endif
    }
}

}  // namespace

Mode AreaTriggerFamily::mode(int port) { return Mode(services.cache(port).i32(FG_AREATRIGGERMODE)); }
State AreaTriggerFamily::state(int port) { return State(services.cache(port).i32(FG_TRIGGERSTATE)); }

// ---------------------------------------------------------------- queue and software trigger

void AreaTriggerFamily::setQueueMode(int port, int32_t on, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).i32(FG_TRIGGERQUEUE_MODE), on, [&] {
            // In generator mode the queue registers keep their values.
            if (mode(port) == Mode::generator) return;
            if (on == 1)
                reapplyFrameRate(port);
            else
                write(port, Qor::Trigger_TriggerCam0_Generators_Generator_MinimumPeriod_Number, kUnlimitedPeriod);
            write(port, Qor::Trigger_TriggerCam0_Generators_Queue_QueueFullValue_Number, on == 1 ? kQueueCapacity : 1);
            write(port, Qor::Trigger_TriggerCam0_Generators_Queue_QueueEnabled_Select, uint32_t(on));
        });
        if (RegisterInfo* r = services.parameterRecord(port, FG_SENDSOFTWARETRIGGER))
            r->value.u32.max = on == 1 ? kQueueCapacity : 1;
    });
}

void AreaTriggerFamily::setQueueThreshold(int port, SdkParam param, uint32_t level, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const Qor q = param == FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD
                          ? Qor::Trigger_TriggerCam0_Hysteresis_OnLevel_Number
                          : Qor::Trigger_TriggerCam0_Hysteresis_OffLevel_Number;
        storeThenApply(services.cache(port).u32(param), level, [&] { write(port, q, level); });
    });
}

// Whether the generator still works on an earlier pulse: its maximum not
// reached, or triggers waiting in its queue.
bool AreaTriggerFamily::generatorBusy(int port) {
    const uint32_t reached = read(port, Qor::Trigger_TriggerCam0_Generators_Generator_MaximumReached_Status);
    const uint32_t waiting = read(port, Qor::Trigger_TriggerCam0_Generators_QueueValue_Status);
    return reached == 0 || waiting != 0;
}

// The whole burst runs under the parameter lock the typed entry holds, so no
// other call of this applet object comes between its pulses.
void AreaTriggerFamily::sendSoftwareTrigger(int port, uint32_t count, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& c = services.cache(port);
        const uint32_t limit = c.i32(FG_TRIGGERQUEUE_MODE) == 1 ? kQueueCapacity : 1;
        if (count > limit) throw kErrValueRefused;
        storeThenApply(c.u32(FG_SENDSOFTWARETRIGGER), count, [&] {
            if (mode(port) != Mode::software) throw kErrNotSoftwareTrigger;
            if (state(port) != State::active) throw kErrTriggerNotActive;
            if (c.i32(FG_TRIGGERQUEUE_MODE) == 0 && generatorBusy(port)) throw kErrGeneratorBusy;
            for (uint32_t pulse = 0; pulse < count; ++pulse) {
                write(port, Qor::Trigger_TriggerCam0_TriggerMode_SoftwareTrigger_Mode, kOnePulse);
                pulsePause();
            }
        });
    });
}

void AreaTriggerFamily::getSoftwareTriggerBusy(int port, int32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    *out = mode(port) == Mode::software && generatorBusy(port) ? 1 : 0;
}

// Triggers waiting: a full queue, the queue's count, or the one trigger in
// progress while the generator has not reached its maximum.
uint32_t AreaTriggerFamily::queueLevel(int port) {
    if (statusBit(read(port, Qor::Trigger_Monitoring_ReadQueueStatus_Status), port, queueFull)) return kQueueCapacity;
    if (const uint32_t waiting = read(port, Qor::Trigger_TriggerCam0_Generators_QueueValue_Status)) return waiting;
    return read(port, Qor::Trigger_TriggerCam0_Generators_Generator_MaximumReached_Status) != 0 ? 0 : 1;
}

void AreaTriggerFamily::getQueueFillLevel(int port, uint32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    const Mode m = mode(port);
    const bool queued = m != Mode::generator && m != Mode::synchronized && state(port) != State::asyncStop;
    *out = queued ? queueLevel(port) : 0;
}

void AreaTriggerFamily::getSoftwareTriggerFillLevel(int port, uint32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    const bool queued = mode(port) == Mode::software && state(port) != State::asyncStop;
    *out = queued ? queueLevel(port) * services.cache(port).u32(FG_TRIGGER_MULTIPLY_PULSES) : 0;
}

// ---------------------------------------------------------------- trigger inputs

// GPI k is input k, front GPI k (16 + k) input 8 + k.
void AreaTriggerFamily::setInputSource(int port, SdkParam param, int32_t source, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const uint32_t input = source >= 16 ? uint32_t(source - 8) : uint32_t(source);
        const Qor q = param == FG_TRIGGERIN_SRC ? Qor::Trigger_TriggerCam0_InputSelect_Select_Value
                                                : Qor::Trigger_TriggerCam0_StatisticsSelect_Select_Value;
        storeThenApply(services.cache(port).i32(param), source, [&] { write(port, q, input); });
    });
}

void AreaTriggerFamily::setInputPolarity(int port, SdkParam param, int32_t polarity, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const Qor q = param == FG_TRIGGERIN_POLARITY ? Qor::Trigger_TriggerCam0_InputSelect_Polarity_Invert
                                                     : Qor::Trigger_TriggerCam0_StatisticsSelect_Polarity_Invert;
        storeThenApply(services.cache(port).i32(param), polarity, [&] { write(port, q, uint32_t(polarity)); });
    });
}

// The prescaler is the board's: either port writes it, both read it.
void AreaTriggerFamily::setDebounce(int port, double microseconds, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const uint32_t ticks = trigger::debounceTicks(microseconds);
        storeThenApply(services.cache(port).f64(FG_TRIGGERIN_DEBOUNCE), microseconds,
                       [&] { write(port, Qor::Trigger_TriggerInput_Debounce8_Prescale_Period, ticks); });
        services.board().triggerInputDebounce = microseconds;
    });
}

void AreaTriggerFamily::getDebounce(int port, double* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    *out = trigger::debounceMicroseconds(read(port, Qor::Trigger_TriggerInput_Debounce8_Prescale_Period));
}

void AreaTriggerFamily::setInputDownscale(int port, uint32_t n, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& c = services.cache(port);
        if (n < uint64_t(c.u32(FG_TRIGGERIN_DOWNSCALE_PHASE)) + 1) throw kErrValueRefused;
        storeThenApply(c.u32(FG_TRIGGERIN_DOWNSCALE), n,
                       [&] { write(port, Qor::Trigger_TriggerCam0_Downscale_Downscale_Downscale, n); });
        if (RegisterInfo* r = services.parameterRecord(port, FG_TRIGGERIN_DOWNSCALE_PHASE)) r->value.u32.max = n - 1;
    });
}

// The design counts the selected pulse from 1; a phase whose count would
// wrap is refused, as is any phase of a downscale of 0.
void AreaTriggerFamily::setInputPhase(int port, uint32_t phase, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& c = services.cache(port);
        const uint32_t downscale = c.u32(FG_TRIGGERIN_DOWNSCALE);
        if (downscale == 0 || phase > downscale - 1 || phase == UINT32_MAX) throw kErrValueRefused;
        storeThenApply(c.u32(FG_TRIGGERIN_DOWNSCALE_PHASE), phase,
                       [&] { write(port, Qor::Trigger_TriggerCam0_Downscale_Downscale_SelectedPulse, phase + 1); });
        if (RegisterInfo* r = services.parameterRecord(port, FG_TRIGGERIN_DOWNSCALE)) r->value.u32.min = phase + 1;
    });
}

// ---------------------------------------------------------------- clears, counts and flags

// Every clear takes only FG_APPLY and gives its design parameter one pulse;
// the minimum and maximum are cleared by toggling their parameter.
void AreaTriggerFamily::setClear(int port, SdkParam param, int32_t apply, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).i32(param), apply, [&] {
            switch (param) {
            case FG_TRIGGERIN_STATS_MINMAXFREQUENCY_CLEAR: {
                const Qor q = Qor::Trigger_TriggerCam0_InputStatistics_ClearMinMax_Value;
                return write(port, q, read(port, q) == 0 ? 1 : 0);
            }
            case FG_TRIGGERIN_STATS_PULSECOUNT_CLEAR:
                return write(port, Qor::Trigger_TriggerCam0_InputStatistics_ClearPulses_Mode, kOnePulse);
            case FG_TRIGGEROUT_STATS_PULSECOUNT_CLEAR:
                return write(port, Qor::Trigger_TriggerCam0_OutputStatistics_ClearPulses_Mode, kOnePulse);
            case FG_MISSING_CAMERA_FRAME_RESPONSE_CLEAR:
                return write(port, Qor::Trigger_Monitoring_ClearMissingFrame_Cam0_Mode, kOnePulse);
            case FG_TRIGGER_EXCEEDED_PERIOD_LIMITS_CLEAR:
                return write(port, Qor::Trigger_Monitoring_ClearOverrideCam0_Mode, kOnePulse);
            default: throw kErrInvalidParameter;
            }
        });
    });
}

// Counts and input levels as the design holds them.
void AreaTriggerFamily::getStatus(int port, SdkParam param, uint32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    switch (param) {
    case FG_TRIGGERIN_STATS_PULSECOUNT:
        *out = read(port, Qor::Trigger_TriggerCam0_InputStatistics_ReadPulses_Status);
        return;
    case FG_TRIGGEROUT_STATS_PULSECOUNT:
        *out = read(port, Qor::Trigger_TriggerCam0_OutputStatistics_ReadPulses_Status);
        return;
    case FG_GPI: *out = read(port, Qor::Trigger_TriggerInput_InputStatus_Status); return;
    case FG_FRONT_GPI: *out = read(port, Qor::Trigger_TriggerInput_InputStatusFrontGPI_Status); return;
    default: throw kErrInvalidParameter;
    }
}

// The lowest frequency comes from the longest period, the highest from the
// shortest; a period of 0 reads as an infinite frequency.
void AreaTriggerFamily::getInputFrequency(int port, SdkParam param, double* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    const Qor period =
        param == FG_TRIGGERIN_STATS_FREQUENCY      ? Qor::Trigger_TriggerCam0_InputStatistics_ReadPeriod_Status
        : param == FG_TRIGGERIN_STATS_MINFREQUENCY ? Qor::Trigger_TriggerCam0_InputStatistics_ReadMax_Status
                                                   : Qor::Trigger_TriggerCam0_InputStatistics_ReadMin_Status;
    *out = trigger::frequencyOfPeriod(read(port, period));
}

void AreaTriggerFamily::getMissingFrame(int port, int32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    *out = statusBit(read(port, Qor::Trigger_Monitoring_ReadQueueStatus_Status), port, missingFrame);
}

// A generator-driven port (or port 1 following port 0) cannot exceed its
// period limits.
void AreaTriggerFamily::getExceededPeriod(int port, int32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    const Mode m = mode(port);
    if (m == Mode::generator || (port == 1 && m == Mode::synchronized)) {
        *out = 0;
        return;
    }
    *out = statusBit(read(port, Qor::Trigger_Monitoring_ReadQueueStatus_Status), port, periodExceeded);
}

// ---------------------------------------------------------------- outputs

void AreaTriggerFamily::writeSignal(int port, Qor select, int32_t signal) {
    const auto pair = areatrigger::selectPairOf(signal, port);
    if (!pair) throw kErrAccessRefused;
    write(port, select, pair->select);
    write(port, invertOf(select), pair->invert);
}

void AreaTriggerFamily::setCameraOutput(int port, SdkParam param, int32_t signal, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).i32(param), signal,
                       [&] { writeSignal(port, cameraOutputSelect(param), signal); });
    });
}

// A board output takes the port's own generators in their camera form, so
// that either port reads back what the output carries.
void AreaTriggerFamily::setBoardOutput(int port, SdkParam param, int32_t signal, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const int32_t effective = areatrigger::boardSignalOf(signal, port);
        storeThenApply(services.cache(port).i32(param), signal, [&] {
            storeThenApply(services.board().outputRouting[param], effective,
                           [&] { writeSignal(port, boardOutputSelect(param), effective); });
        });
    });
}

void AreaTriggerFamily::setOutputSource(int port, SdkParam param, int32_t source, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const Qor q = param == FG_TRIGGEROUT_STATS_SOURCE ? Qor::Trigger_TriggerCam0_OutputStatistics_Select_Select
                                                          : Qor::Trigger_TriggerCam0_OutputEvent_Select_Select;
        storeThenApply(services.cache(port).i32(param), source, [&] { write(port, q, uint32_t(source)); });
    });
}

void AreaTriggerFamily::setTriggerPacketMode(int port, int32_t packetMode, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).i32(FG_CXP_TRIGGER_PACKET_MODE), packetMode,
                       [&] { write(port, Qor::Camera_Camera_TxTriggerPacketMode, uint32_t(packetMode)); });
    });
}

}  // namespace kelo::applet
