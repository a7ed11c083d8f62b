// The applet's accesses to design parameters: by catalogue slot for the
// names resolved at start-up, and by name for the texts the start-up
// routines read.
#include <algorithm>
#include <cstring>

#include "FgQorWrapperImpl.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet {
namespace {
using namespace kelo::errors;

int settle(int result, bool throwOnError) {
    if (result != 0 && throwOnError) throw result;
    return result;
}
}  // namespace

int FgQorWrapperImpl::setQorParam(catalogue::Qor q, int port, const void* value, FgParamTypes type, bool throwOnError) {
    return setQorParamAt(q, port, value, port, type, throwOnError);
}

int FgQorWrapperImpl::getQorParam(catalogue::Qor q, int port, void* value, FgParamTypes type, bool throwOnError) {
    return getQorParamAt(q, port, value, port, type, throwOnError);
}

int FgQorWrapperImpl::setQorParamAt(catalogue::Qor q, int slotPort, const void* value, int dmaIndex, FgParamTypes type,
                                    bool throwOnError) {
    if (value == nullptr) return settle(kErrInvalidParameter, throwOnError);
    const int id = qorParamIds[size_t(catalogue::qorSlot(q, slotPort))];
    return settle(setUnwrappedParameterWithType(id, value, unsigned(dmaIndex), type), throwOnError);
}

int FgQorWrapperImpl::getQorParamAt(catalogue::Qor q, int slotPort, void* value, int dmaIndex, FgParamTypes type,
                                    bool throwOnError) {
    if (value == nullptr) return settle(kErrInvalidParameter, throwOnError);
    const int id = qorParamIds[size_t(catalogue::qorSlot(q, slotPort))];
    return settle(readDesignParameter(id, value, unsigned(dmaIndex), type), throwOnError);
}

// A host may fill a whole 64-bit word for an unsigned 32-bit read, so such a
// read goes through a zeroed 64-bit buffer and only its low word reaches the
// caller's 4 bytes, which stay untouched when the read fails.
int FgQorWrapperImpl::readDesignParameter(int id, void* value, unsigned dmaIndex, FgParamTypes type) {
    if (type != FG_PARAM_TYPE_UINT32_T) return getUnwrappedParameterWithType(id, value, dmaIndex, type);
    uint64_t wide = 0;
    const int result = getUnwrappedParameterWithType(id, &wide, dmaIndex, type);
    if (result == 0) {
        const uint32_t low = uint32_t(wide);
        std::memcpy(value, &low, sizeof low);
    }
    return result;
}

// The host hands out a copy of the text (type 22), so the applet bounds what
// it keeps by its own buffer, whatever length the design gives the text.
bool FgQorWrapperImpl::readDesignText(const std::string& name, int dmaIndex, char* out, size_t capacity) {
    const int id = getParameterIdByName(name.c_str());
    char* copy = nullptr;
    if (getUnwrappedParameterWithType(id, &copy, unsigned(dmaIndex), FG_PARAM_TYPE_CHAR_PTR_PTR) != 0 ||
        copy == nullptr)
        return false;
    const size_t length = std::min(std::strlen(copy), capacity - 1);
    std::memcpy(out, copy, length);
    out[length] = '\0';
    freeUnwrappedParameterString(id, copy, unsigned(dmaIndex), FG_PARAM_TYPE_CHAR_PTR_PTR);
    return true;
}

}  // namespace kelo::applet
