#include "FgQorWrapperImpl.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "description/DescriptionRows.h"
#include "description/DirectAccess.h"
#include "description/Fg_ParameterInfo.h"
#include "kelo/dsgnrt.h"
#include "kelo/kelo_hw.h"
#include "logging/Logging.h"
#include "setter/SetterSupport.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet {

namespace {

using kelo::templates::platform::CriticalSectionGuard;

using namespace kelo::errors;

bool is64BitType(FgParamTypes type) { return type == FG_PARAM_TYPE_INT64_T || type == FG_PARAM_TYPE_UINT64_T; }

// Parameters whose strings the host hands out, and therefore releases.
bool isHostAnsweredString(int id) {
    using enum catalogue::SdkParam;
    for (catalogue::SdkParam p : {FG_APC_STOP_TIMEOUT, FG_NR_OF_DMAS, FG_NR_OF_CAMS, FG_NR_OF_PROCESSES, FG_DMA_PORT,
                                  FG_CAM_PORT, FG_TRANSFER_LEN})
        if (id == catalogue::sdkId(p)) return true;
    return false;
}

}  // namespace

FgQorWrapperImpl::FgQorWrapperImpl(const DeliverableProfile& profile)
    : FgQorWrapper(profile.portCount), deliverable(profile) {
    directRegisterAccessEnabled = description::environmentSwitch("KELO_ENABLE_DRA");
    appletPropertiesSection = "none";
    appletProperties.setCaseSensitive(true);
}

FgQorWrapperImpl::~FgQorWrapperImpl() {
    for (char* text : ownedStrings)
        delete[] text;
}

kelo::tools::logging::Logger* FgQorWrapperImpl::getDefaultLogger() {
    auto* logger = appletLogger.load(std::memory_order_acquire);
    if (logger == nullptr) {
        logger = kelo::tools::logging::Logging::getLogger((std::string("kelo.wrapper.") + deliverable.name).c_str());
        appletLogger.store(logger, std::memory_order_release);
    }
    return logger;
}

// ---------------------------------------------------------------- what the families reach

int FgQorWrapperImpl::setHostParameter(int id, const void* value, int port, FgParamTypes type) {
    return setUnwrappedParameterWithType(id, value, unsigned(port), type);
}

int FgQorWrapperImpl::getHostParameter(int id, void* value, int port, FgParamTypes type) {
    return readDesignParameter(id, value, unsigned(port), type);
}

int FgQorWrapperImpl::designParameterId(const char* name) { return getParameterIdByName(name); }

RegisterInfo* FgQorWrapperImpl::designParameterRecord(int id) {
    return findRegisterInfoByParamId(getUnwrappedParameterInfo(), id);
}

RegisterInfo* FgQorWrapperImpl::parameterRecord(int port, catalogue::SdkParam param) const {
    return parameterRecord(port, catalogue::sdkId(param));
}

void FgQorWrapperImpl::imageGeometryChanged(int port) {
    for (family::Family* f : families)
        f->imageGeometryChanged(port);
}

// ---------------------------------------------------------------- configuration sections

// saveConfig and loadConfig: config/.

// ---------------------------------------------------------------- DMA operations the applet does not have

int FgQorWrapperImpl::processChannelToDma(int, int) {
    throw std::runtime_error("processChannelToDma() is not implemented.");
}
int FgQorWrapperImpl::mapDmaToFormat(int) { throw std::runtime_error("mapDmaToFormat() is not implemented."); }
int FgQorWrapperImpl::setDmaAlignment(int, int) { throw std::runtime_error("setDmaAlignment() is not implemented."); }
int FgQorWrapperImpl::getDmaAlignment(int) { throw std::runtime_error("getDmaAlignment() is not implemented."); }

// ---------------------------------------------------------------- start-up catalogue

// initInternalMaps, retrieveIds, the direct-access names, setDefaultValues
// and the lookups that read their maps: CatalogueSteps.cpp.
// createUserParameters and executeInitRoutines: below.

// ---------------------------------------------------------------- typed entries

// The lock is taken outside the handling of errors: a nested call from the
// thread that holds it is refused with the lock's logic error, which reaches
// the caller. Inside, an int is the call's error code; any other exception
// (memory exhausted while a text is copied, say) must not cross the C
// interface and answers -2031.
template <class Call>
int FgQorWrapperImpl::lockedTypedCall(Call&& call) {
    CriticalSectionGuard guard(parameterLock);
    int result = 0;
    try {
        result = call();
    } catch (int code) {
        result = code;
    } catch (...) {
        result = kErrAccessRefused;
    }
    return setError(result);
}

int FgQorWrapperImpl::Fg_setParameterWithType(int id, const void* value, unsigned int dmaIndex, FgParamTypes type) {
    if (value == nullptr) return setError(kErrInvalidParameter);
    return lockedTypedCall([&] {
        if (id > kDesignParameterIdBase)
            return setUnwrappedParameterWithType(id - kDesignParameterIdBase, value, dmaIndex, type);
        if (directRegisterAccessEnabled && id > kRegisterIdBase)
            return writeDesignRegister(id - kRegisterIdBase, value, type);
        setParameterWithType(id, value, dmaIndex, type);
        return 0;
    });
}

int FgQorWrapperImpl::Fg_getParameterWithType(int id, void* value, unsigned int dmaIndex, FgParamTypes type) {
    if (value == nullptr) return setError(kErrInvalidParameter);
    return lockedTypedCall([&] {
        if (id > kDesignParameterIdBase)
            return getUnwrappedParameterWithType(id - kDesignParameterIdBase, value, dmaIndex, type);
        if (directRegisterAccessEnabled && id > kRegisterIdBase)
            return readDesignRegister(id - kRegisterIdBase, value, type);
        getParameterWithType(id, value, dmaIndex, type);
        return 0;
    });
}

// A register wider than 32 bits is read and written as 64 bits, the others
// as 32 bits. The caller's buffer must then be a 64-bit one; a narrower type
// is refused instead of touching 8 bytes.
int FgQorWrapperImpl::writeDesignRegister(int registerId, const void* value, FgParamTypes type) {
    uint64_t word = 0;
    if (HapGetRegisterBitRange(designHandle(), registerId) > 32) {
        if (!is64BitType(type)) return kErrValueType;
        std::memcpy(&word, value, sizeof word);
    } else {
        uint32_t low = 0;
        std::memcpy(&low, value, sizeof low);
        word = low;
    }
    return KeloRegisterWrite(boardHandle(), unsigned(registerId), word);
}

int FgQorWrapperImpl::readDesignRegister(int registerId, void* value, FgParamTypes type) {
    const bool wide = HapGetRegisterBitRange(designHandle(), registerId) > 32;
    if (wide && !is64BitType(type)) return kErrValueType;
    uint64_t word = 0;
    if (int rc = KeloRegisterRead(boardHandle(), unsigned(registerId), &word); rc != 0) return rc;
    if (wide) {
        std::memcpy(value, &word, sizeof word);
    } else {
        const uint32_t low = uint32_t(word);
        std::memcpy(value, &low, sizeof low);
    }
    return 0;
}

// setParameterWithType and getParameterWithType: dispatch/Dispatch.cpp.

int FgQorWrapperImpl::Fg_freeParameterString(int id, void* value, unsigned int dmaIndex, FgParamTypes type) {
    if (id > kDesignParameterIdBase)
        return setError(freeUnwrappedParameterString(id - kDesignParameterIdBase, value, dmaIndex, type));
    int process = 0;
    try {
        process = mapDmaToProcess(int(dmaIndex));
    } catch (int code) {
        return setError(code);
    }
    if ((process == 0 || process == 1) && isHostAnsweredString(id))
        return freeUnwrappedParameterString(id, value, dmaIndex, type);

    std::lock_guard lock(ownedStringsLock);
    auto it = ownedStrings.find(static_cast<char*>(value));
    if (it == ownedStrings.end()) return setError(kErrInvalidParameter);
    delete[] * it;
    ownedStrings.erase(it);
    return 0;
}

// ---------------------------------------------------------------- identity

const char* FgQorWrapperImpl::getManufacturer() { return kManufacturer; }
const char* FgQorWrapperImpl::getCameraType() { return deliverable.name; }
const char* FgQorWrapperImpl::getCameraVersion() { return deliverable.version; }
int FgQorWrapperImpl::getAppletID() { return kAppletId; }

// ---------------------------------------------------------------- texts the object holds

// The design file name and the process count, answered from the profile.
void FgQorWrapperImpl::getProcessCount(int, int32_t* out) { *out = deliverable.portCount; }

void FgQorWrapperImpl::getDesignFileName(int, char* out, size_t capacity) {
    setter::copyText(std::string(deliverable.name) + ".hap", out, capacity);
}

// ---------------------------------------------------------------- start-up routines of the families

// executeInitRoutines: runs every family's start-up hook per port, port 0
// first (the families read the constants the design publishes as texts and
// preset their per-port state). Best effort: the first failure ends the
// routine silently, and what was stored before it stays.
void FgQorWrapperImpl::executeInitRoutines() {
    try {
        for (int port = 0; port < deliverable.portCount; ++port) {
            for (family::Family* f : families)
                f->startPort(port);
            if (deliverable.scan == ScanKind::area && port == 0)
                boardValues.outputRouting = cache::BoardOutputRouting(deliverable.deliverable);
        }
    } catch (...) {
        // Start-up goes on with what was read.
    }
}

// ---------------------------------------------------------------- description tree

// The description tree of every DMA port: the applet's own parameters from
// the description rows, then the direct-access groups when they are on.
void FgQorWrapperImpl::createUserParameters() {
    for (int port = 0; port < deliverable.portCount; ++port) {
        description::describePort(parameterInfo(), deliverable, port, paramInfoByPort[port]);
        if (directRegisterAccessEnabled) describeDirectRegisters(port);
        if (!directQorNameToId.empty()) describeDirectQorParameters(port);
    }
}

RegisterInfo* FgQorWrapperImpl::parameterRecord(int port, int id) const { return paramInfoByPort.find(port, id); }

// ---------------------------------------------------------------- design parameters

// The applet's accesses to design parameters: by catalogue slot for the
// names resolved at start-up, and by name for the texts the start-up
// routines read.
namespace {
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
