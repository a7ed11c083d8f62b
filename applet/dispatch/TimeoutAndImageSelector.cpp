// The acquisition timeout of a port, kept by the applet and handed to the
// host, and the design's image selector: a period and the phase within it,
// the phase always below the period.
#include "FgQorWrapperImpl.h"
#include "dispatch/SetterSupport.h"

namespace kelo::applet {
namespace {

using catalogue::Qor;
using catalogue::SdkParam;
using dispatch::kErrValueRefused;
using dispatch::storeThenApply;

// The host parameter id that each port's timeout is forwarded to, with the port as DMA index.
constexpr int kHostTimeoutId = 600;

// Value bounds checked before anything is stored: the timeout from 2 to 2147483646, the period
// from 1 to 256, the phase from 0 to 255.
constexpr auto kTimeoutRule = dispatch::inRange<uint32_t>(2, 2147483646);
constexpr auto kPeriodRule = dispatch::inRange<uint32_t>(1, 256);
constexpr auto kPhaseRule = dispatch::inRange<uint32_t>(0, 255);

}  // namespace

void FgQorWrapperImpl::setTimeout(int port, uint32_t value, bool throwOnError) {
    dispatch::runSetter(throwOnError, [&] {
        dispatch::validate(value, kTimeoutRule);
        storeThenApply(sdkParamCache[port].u32(SdkParam::FG_TIMEOUT), value, [&] {
            // A nonzero host result is thrown as the int error code that runSetter receives.
            if (int result = setUnwrappedParameterWithType(kHostTimeoutId, &value, unsigned(port),
                                                           FG_PARAM_TYPE_UINT32_T);
                result != 0)
                throw result;
        });
    });
}

void FgQorWrapperImpl::setImageSelectPeriod(int port, uint32_t value, bool throwOnError) {
    dispatch::runSetter(throwOnError, [&] {
        dispatch::validate(value, kPeriodRule);
        dispatch::PortCache& cache = sdkParamCache[port];
        storeThenApply(cache.u32(SdkParam::FG_IMG_SELECT_PERIOD), value, [&] {
            // The phase must stay below the period. With phase 5 in the cache, a new period of 5
            // is refused and a period of 6 is passed to the design.
            if (cache.u32(SdkParam::FG_IMG_SELECT) >= value) throw kErrValueRefused;
            setQorParam(Qor::ImageSelector_FG_IMG_SELECT_PERIOD_Divisor, port, &value, FG_PARAM_TYPE_UINT32_T);
        });
    });
}

void FgQorWrapperImpl::setImageSelect(int port, uint32_t value, bool throwOnError) {
    dispatch::runSetter(throwOnError, [&] {
        dispatch::validate(value, kPhaseRule);
        dispatch::PortCache& cache = sdkParamCache[port];
        storeThenApply(cache.u32(SdkParam::FG_IMG_SELECT), value, [&] {
            // The same rule from the other side: with period 4, phase 3 is written and phase 4 is
            // refused.
            if (value >= cache.u32(SdkParam::FG_IMG_SELECT_PERIOD)) throw kErrValueRefused;
            setQorParam(Qor::ImageSelector_FG_IMG_SELECT_PHASE_Number, port, &value, FG_PARAM_TYPE_UINT32_T);
        });
    });
}

}  // namespace kelo::applet
