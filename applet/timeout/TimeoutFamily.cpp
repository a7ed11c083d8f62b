/*
 * Setters for the port's timeout and its image-select period and phase. Each one runs inside
 * runSetter, which is given throwOnError. Each passes the port cache slot, the new value and a
 * write step to storeThenApply. The timeout is written to the host parameter; the period and phase
 * are written to the image selector in the design.
 */
#include "timeout/TimeoutFamily.h"

#include "setter/SetterSupport.h"

namespace kelo::applet {
namespace {

using catalogue::Qor;
using catalogue::SdkParam;
using setter::kErrValueRefused;
using setter::storeThenApply;

}  // namespace

void TimeoutFamily::setTimeout(int port, uint32_t value, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).u32(SdkParam::FG_TIMEOUT), value, [&] {
            // A nonzero host result is thrown as the error code itself.
            if (int result = services.setHostParameter(catalogue::sdkId(SdkParam::FG_TIMEOUT), &value, port,
                                                       FG_PARAM_TYPE_UINT32_T);
                result != 0)
                throw result;
        });
    });
}

void TimeoutFamily::setImageSelectPeriod(int port, uint32_t value, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& cache = services.cache(port);
        storeThenApply(cache.u32(SdkParam::FG_IMG_SELECT_PERIOD), value, [&] {
            // The phase must stay below the period. For example, a cached phase of 3 refuses
            // period 3 but accepts period 4.
            if (cache.u32(SdkParam::FG_IMG_SELECT) >= value) throw kErrValueRefused;
            services.setQorParam(Qor::ImageSelector_FG_IMG_SELECT_PERIOD_Divisor, port, &value, FG_PARAM_TYPE_UINT32_T);
        });
    });
}

void TimeoutFamily::setImageSelect(int port, uint32_t value, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& cache = services.cache(port);
        storeThenApply(cache.u32(SdkParam::FG_IMG_SELECT), value, [&] {
            // This is the same rule as for the period: with a period of 4, phases 0 to 3 are
            // accepted and 4 is refused.
            if (value >= cache.u32(SdkParam::FG_IMG_SELECT_PERIOD)) throw kErrValueRefused;
            services.setQorParam(Qor::ImageSelector_FG_IMG_SELECT_PHASE_Number, port, &value, FG_PARAM_TYPE_UINT32_T);
        });
    });
}

}  // namespace kelo::applet
