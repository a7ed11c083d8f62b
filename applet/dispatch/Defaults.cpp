// setDefaultValues: writes the start value of every parameter in the order
// of the default list, port 0 first, each through the static check and the
// parameter's bound setter with throwOnError false. Rows not bound yet are
// skipped.
#include <cstring>

#include "FgQorWrapperImpl.h"
#include "catalogue/SdkRows.h"
#include "catalogue/StartValues.h"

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

// Every writable row, and every default the list writes, has a start value
// on each port of each deliverable.
constexpr bool startValuesComplete() {
    for (Deliverable d : kAllDeliverables) {
        for (int port = 0; port < portCount(d); ++port) {
            for (const SdkRow& row : catalogue::kSdkRows) {
                if (row.in.contains(d) && row.write != WriteType::readOnly && row.write != WriteType::lutField &&
                    catalogue::startValueIndex(d, row.param, port) < 0)
                    return false;
            }
        }
    }
    return true;
}
static_assert(startValuesComplete());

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
            const SetterArgument argument(*row, *catalogue::findStartValue(d, step.param, port));
            checkAndSet(port, *row, *binding, argument.pointer(), FG_PARAM_TYPE_INT32_T, false);
        }
    }
}

}  // namespace kelo::applet
