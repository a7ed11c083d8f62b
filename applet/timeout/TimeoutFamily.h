// The acquisition timeout of a port, kept by the applet and handed to the
// host, and the design's image selector: a period and the phase within it,
// the phase always below the period.
#pragma once

#include <span>

#include <cstdint>

#include "family/Binding.h"
#include "family/Family.h"

namespace kelo::applet {

class TimeoutFamily : public family::Family {
public:
    // Its binding table, after the class.
    static constexpr std::span<const family::Binding> bindingTable();
    using Family::Family;

    void setTimeout(int port, uint32_t value, bool throwOnError);
    void setImageSelectPeriod(int port, uint32_t value, bool throwOnError);
    void setImageSelect(int port, uint32_t value, bool throwOnError);
};

namespace bindings {
using T = TimeoutFamily;

inline constexpr family::Binding kTimeoutBindings[] = {
    {FG_TIMEOUT, all, setter<&T::setTimeout>()},
    {FG_IMG_SELECT_PERIOD, all, setter<&T::setImageSelectPeriod>()},
    {FG_IMG_SELECT, all, setter<&T::setImageSelect>()},
};
}  // namespace bindings
using bindings::kTimeoutBindings;

constexpr std::span<const family::Binding> TimeoutFamily::bindingTable() { return kTimeoutBindings; }

}  // namespace kelo::applet
