// The description tree of every DMA port: the applet's own parameters from
// the description rows, then the direct-access groups when they are on.
#include "FgQorWrapperImpl.h"
#include "description/DescriptionRows.h"

namespace kelo::applet {

void FgQorWrapperImpl::createUserParameters() {
    for (int port = 0; port < deliverable.portCount; ++port) {
        description::describePort(parameterInfo(), deliverable, port, paramInfoByPort[port]);
        if (directRegisterAccessEnabled) describeDirectRegisters(port);
        if (!directQorNameToId.empty()) describeDirectQorParameters(port);
    }
}

RegisterInfo* FgQorWrapperImpl::parameterRecord(int port, int id) const {
    const auto records = paramInfoByPort.find(port);
    if (records == paramInfoByPort.end()) return nullptr;
    const auto record = records->second.find(id);
    return record != records->second.end() ? record->second : nullptr;
}

}  // namespace kelo::applet
