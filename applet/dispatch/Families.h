// The parameter families of the applet, listed once: the list gives the
// applet object its members, the order in which the families' hooks run and
// the binding tables the binding index joins (dispatch/Bindings.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <tuple>

#include "areatrigger/AreaTriggerFamily.h"
#include "debug/DebugFamily.h"
#include "family/Binding.h"
#include "family/Family.h"
#include "geometry/GeometryFamily.h"
#include "linescan/LineScanFamily.h"
#include "lut/LutFamily.h"
#include "simulator/SimulatorFamily.h"
#include "status/StatusFamily.h"
#include "timeout/TimeoutFamily.h"

namespace kelo::applet::dispatch {

// One object of every family of the list, built with the applet's services;
// iterating visits them in list order.
template <class... F>
class FamilySet {
public:
    static constexpr size_t kCount = sizeof...(F);

    explicit FamilySet(family::Services& services)
        : members((static_cast<void>(std::type_identity<F>{}), services)...),
          inOrder{&std::get<F>(members)...},
          keys{family::familyKey<F>()...} {}
    FamilySet(const FamilySet&) = delete;
    FamilySet& operator=(const FamilySet&) = delete;

    template <class G>
    G& get() {
        return std::get<G>(members);
    }
    template <class G>
    const G& get() const {
        return std::get<G>(members);
    }
    // The family of a key; a logic error for a class the list lacks.
    family::Family& byKey(family::FamilyKey key) {
        for (size_t i = 0; i < kCount; ++i)
            if (keys[i] == key) return *inOrder[i];
        throw std::logic_error("the applet holds no such parameter family");
    }

    auto begin() const { return inOrder.begin(); }
    auto end() const { return inOrder.end(); }

    // The binding tables of the families, joined in list order.
    static constexpr auto joinedBindings() {
        std::array<family::Binding, (F::bindingTable().size() + ...)> all{};
        size_t next = 0;
        ((std::ranges::copy(F::bindingTable(), all.begin() + next), next += F::bindingTable().size()), ...);
        return all;
    }

private:
    std::tuple<F...> members;
    std::array<family::Family*, kCount> inOrder;
    std::array<family::FamilyKey, kCount> keys;
};

// The families, in the order their hooks run.
using Families = FamilySet<TimeoutFamily, DebugFamily, GeometryFamily, SimulatorFamily, LutFamily, StatusFamily,
                           AreaTriggerFamily, LineScanFamily>;

}  // namespace kelo::applet::dispatch
