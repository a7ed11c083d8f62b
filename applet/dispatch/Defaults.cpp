// setDefaultValues: writes the start value of every parameter in the order
// of the default list, port 0 first, each through the static check and the
// parameter's bound setter with throwOnError false. Rows not bound yet are
// skipped.
#include <cstring>

#include "FgQorWrapperImpl.h"
#include "catalogue/DefaultOrder.h"
#include "catalogue/SdkRows.h"

namespace kelo::applet {
namespace {

using catalogue::SdkRow;
using catalogue::StartValue;
using catalogue::WriteType;

// A start value laid out as a typed write passes it to the setter.
class SetterArgument {
public:
    SetterArgument(const SdkRow& row, const StartValue& value) {
        switch (row.write) {
        case WriteType::i32: store(int32_t(value.number)); break;
        case WriteType::u32: store(uint32_t(value.number)); break;
        case WriteType::f64: store(value.number); break;
        case WriteType::u64: store(uint64_t(value.number)); break;
        case WriteType::text: text = value.text != nullptr ? value.text : ""; break;
        case WriteType::readOnly:
        case WriteType::lutField: break;
        }
    }
    const void* pointer() const { return text != nullptr ? static_cast<const void*>(text) : bytes; }

private:
    template <class T>
    void store(T number) {
        std::memcpy(bytes, &number, sizeof number);
    }
    alignas(8) unsigned char bytes[8] = {};
    const char* text = nullptr;
};

// Every writable row has a start value on each port of each deliverable
// that has it.
constexpr bool startValuesComplete() {
    for (const SdkRow& row : catalogue::kSdkRows) {
        if (row.write == WriteType::readOnly || row.write == WriteType::lutField) continue;
        for (Deliverable d : kAllDeliverables) {
            if (!row.in.contains(d)) continue;
            for (int port = 0; port < portCount(d); ++port)
                if (row.startIndex(d, port) < 0) return false;
        }
    }
    return true;
}
static_assert(startValuesComplete(), "every writable row has a start value on every port");

// Every step of the default order writes a writable row of a deliverable it
// names, and no deliverable has a name written twice.
constexpr bool defaultOrderNamesRows() {
    const auto& order = catalogue::kDefaultOrder;
    for (size_t s = 0; s < std::size(order); ++s) {
        bool writes = false;
        for (const SdkRow& row : catalogue::kSdkRows)
            writes = writes || (row.param == order[s].param && !(row.in & order[s].in).empty() &&
                                row.write != WriteType::readOnly && row.write != WriteType::lutField);
        if (!writes) return false;
        for (size_t other = s + 1; other < std::size(order); ++other)
            if (order[other].param == order[s].param && !(order[other].in & order[s].in).empty()) return false;
    }
    return true;
}
static_assert(defaultOrderNamesRows(), "each default step names a writable row, once per deliverable");

// Whether a step of the default order writes the row in deliverable d.
constexpr bool inDefaultOrder(const SdkRow& row, Deliverable d) {
    for (const catalogue::DefaultStep& step : catalogue::kDefaultOrder)
        if (step.param == row.param && step.in.contains(d)) return true;
    return false;
}

// Every writable row says whether start-up writes it: by its place in the
// default order in each deliverable that has it, or by declaring that it is
// not written; a row declared so stands in no step. The first row that does
// not, or kNoRow.
constexpr catalogue::SdkParam firstRowWithoutStartupDecision() {
    for (const SdkRow& row : catalogue::kSdkRows) {
        if (row.write == WriteType::readOnly || !row.writtenAtStartup) continue;
        for (Deliverable d : kAllDeliverables)
            if (row.in.contains(d) && !inDefaultOrder(row, d)) return row.param;
    }
    return catalogue::kNoRow;
}
constexpr catalogue::SdkParam firstRowNotWrittenInDefaultOrder() {
    for (const SdkRow& row : catalogue::kSdkRows) {
        if (row.writtenAtStartup) continue;
        for (Deliverable d : kAllDeliverables)
            if (row.in.contains(d) && inDefaultOrder(row, d)) return row.param;
    }
    return catalogue::kNoRow;
}
static_assert(catalogue::writableRowHasStartupDecision<firstRowWithoutStartupDecision()>());
static_assert(catalogue::notWrittenRowIsNotInDefaultOrder<firstRowNotWrittenInDefaultOrder()>());

// The deliverable's row of a parameter and its binding, through the id
// table (an id names one row of a deliverable); row null where it lacks the
// parameter.
dispatch::BoundRow rowOf(Deliverable d, catalogue::SdkParam param) {
    const dispatch::BoundRow bound = dispatch::findBoundRow(d, catalogue::sdkId(param));
    return bound.row != nullptr && bound.row->param == param ? bound : dispatch::BoundRow{};
}

}  // namespace

void FgQorWrapperImpl::setDefaultValues() {
    const Deliverable d = deliverable.deliverable;
    for (int port = 0; port < deliverable.portCount; ++port) {
        for (const catalogue::DefaultStep& step : catalogue::kDefaultOrder) {
            if (!step.in.contains(d)) continue;
            const auto [row, binding] = rowOf(d, step.param);
            if (binding == nullptr || binding->set.call == nullptr) continue;
            const SetterArgument argument(*row, *row->startValue(d, port));
            checkAndSet(port, *row, *binding, argument.pointer(), FG_PARAM_TYPE_INT32_T, false);
        }
    }
}

}  // namespace kelo::applet
