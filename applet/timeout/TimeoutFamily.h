// The acquisition timeout of a port, kept by the applet and handed to the
// host, and the design's image selector: a period and the phase within it,
// the phase always below the period.
#pragma once

#include <cstdint>

#include "dispatch/Bindings.h"
#include "family/Family.h"

namespace kelo::applet {

class TimeoutFamily : public family::Family {
public:
    static constexpr family::FamilyId kId = family::FamilyId::timeout;
    using Family::Family;

    void setTimeout(int port, uint32_t value, bool throwOnError);
    void setImageSelectPeriod(int port, uint32_t value, bool throwOnError);
    void setImageSelect(int port, uint32_t value, bool throwOnError);
};

namespace bindings {
using T = TimeoutFamily;

inline constexpr dispatch::Binding kTimeoutBindings[] = {
    {FG_TIMEOUT, all, setter<&T::setTimeout>()},
    {FG_IMG_SELECT_PERIOD, all, setter<&T::setImageSelectPeriod>()},
    {FG_IMG_SELECT, all, setter<&T::setImageSelect>()},
};
}  // namespace bindings
using bindings::kTimeoutBindings;

}  // namespace kelo::applet
