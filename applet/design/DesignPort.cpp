#include "design/DesignPort.h"

#include <cstring>

#include "kelo/dsgnrt.h"
#include "kelo/kelo_hw.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet::design {

namespace {

using namespace kelo::errors;

bool is64BitType(FgParamTypes type) { return type == FG_PARAM_TYPE_INT64_T || type == FG_PARAM_TYPE_UINT64_T; }

int settle(int result, bool throwOnError) {
    if (result != 0 && throwOnError) throw result;
    return result;
}

}  // namespace

// ---------------------------------------------------------------- design parameters

int DesignPort::setQorParam(catalogue::Qor q, int port, const void* value, FgParamTypes type, bool throwOnError) const {
    return setQorParamAt(q, port, value, port, type, throwOnError);
}

int DesignPort::getQorParam(catalogue::Qor q, int port, void* value, FgParamTypes type, bool throwOnError) const {
    return getQorParamAt(q, port, value, port, type, throwOnError);
}

int DesignPort::setQorParamAt(catalogue::Qor q, int slotPort, const void* value, int dmaIndex, FgParamTypes type,
                              bool throwOnError) const {
    if (value == nullptr) return settle(kErrInvalidParameter, throwOnError);
    const int id = qorParamIds[size_t(catalogue::qorSlot(q, slotPort))];
    return settle(wrapper.setUnwrappedParameterWithType(id, value, unsigned(dmaIndex), type), throwOnError);
}

int DesignPort::getQorParamAt(catalogue::Qor q, int slotPort, void* value, int dmaIndex, FgParamTypes type,
                              bool throwOnError) const {
    if (value == nullptr) return settle(kErrInvalidParameter, throwOnError);
    const int id = qorParamIds[size_t(catalogue::qorSlot(q, slotPort))];
    return settle(readDesignParameter(id, value, unsigned(dmaIndex), type), throwOnError);
}

// A host may fill a whole 64-bit word for an unsigned 32-bit read, so such a
// read goes through a zeroed 64-bit buffer and only its low word reaches the
// caller's 4 bytes, which stay untouched when the read fails.
int DesignPort::readDesignParameter(int id, void* value, unsigned dmaIndex, FgParamTypes type) const {
    if (type != FG_PARAM_TYPE_UINT32_T) return wrapper.getUnwrappedParameterWithType(id, value, dmaIndex, type);
    uint64_t wide = 0;
    const int result = wrapper.getUnwrappedParameterWithType(id, &wide, dmaIndex, type);
    if (result == 0) {
        const uint32_t low = uint32_t(wide);
        std::memcpy(value, &low, sizeof low);
    }
    return result;
}

// ---------------------------------------------------------------- design registers

// A register wider than 32 bits is read and written as 64 bits, the others
// as 32 bits. The caller's buffer must then be a 64-bit one; a narrower type
// is refused instead of touching 8 bytes.
int DesignPort::writeDesignRegister(int registerId, const void* value, FgParamTypes type) const {
    uint64_t word = 0;
    if (HapGetRegisterBitRange(wrapper.designHandle(), registerId) > 32) {
        if (!is64BitType(type)) return kErrValueType;
        std::memcpy(&word, value, sizeof word);
    } else {
        uint32_t low = 0;
        std::memcpy(&low, value, sizeof low);
        word = low;
    }
    return KeloRegisterWrite(wrapper.boardHandle(), unsigned(registerId), word);
}

int DesignPort::readDesignRegister(int registerId, void* value, FgParamTypes type) const {
    const bool wide = HapGetRegisterBitRange(wrapper.designHandle(), registerId) > 32;
    if (wide && !is64BitType(type)) return kErrValueType;
    uint64_t word = 0;
    if (int rc = KeloRegisterRead(wrapper.boardHandle(), unsigned(registerId), &word); rc != 0) return rc;
    if (wide) {
        std::memcpy(value, &word, sizeof word);
    } else {
        const uint32_t low = uint32_t(word);
        std::memcpy(value, &low, sizeof low);
    }
    return 0;
}

}  // namespace kelo::applet::design
