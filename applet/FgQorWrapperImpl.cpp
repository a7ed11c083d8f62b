#include "FgQorWrapperImpl.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <boost/algorithm/string/predicate.hpp>

#include "kelo/dsgnrt.h"
#include "kelo/kelo_hw.h"
#include "logging/Logging.h"

namespace kelo::applet {

namespace {

using kelo::templates::platform::CriticalSectionGuard;

constexpr int kErrInvalidParameter = -2070;
constexpr int kErrValueType = -2078;

// "yes", "true", "on" or "1" in any letter case.
bool switchedOn(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr)
        return false;
    for (const char* word : {"yes", "true", "on", "1"})
        if (boost::algorithm::iequals(value, word))
            return true;
    return false;
}

bool is64BitType(FgParamTypes type) { return type == FG_PARAM_TYPE_INT64_T || type == FG_PARAM_TYPE_UINT64_T; }

// String parameters that the host answers, and therefore releases.
bool isHostAnsweredString(int id) {
    for (int hostId : {601, 3050, 3060, 3070, 3080, 3090, 5210})
        if (id == hostId)
            return true;
    return false;
}

} // namespace

FgQorWrapperImpl::FgQorWrapperImpl(const DeliverableProfile& profile)
    : FgQorWrapper(profile.portCount), deliverable(profile), paramDescriptions(size_t(profile.portCount)) {
    directRegisterAccessEnabled = switchedOn("KELO_ENABLE_DRA");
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

// ---------------------------------------------------------------- configuration sections

// The port sections hold one key per catalogue parameter; the catalogue is
// not wired in yet, so there is nothing to write and nothing to apply.
bool FgQorWrapperImpl::loadConfig(Fg_ConfigFileParser&) { return true; }
void FgQorWrapperImpl::saveConfig(Fg_ConfigFileParser&) {}

// ---------------------------------------------------------------- DMA operations the applet does not have

int FgQorWrapperImpl::processChannelToDma(int, int) {
    throw std::runtime_error("processChannelToDma() is not implemented.");
}
int FgQorWrapperImpl::mapDmaToFormat(int) { throw std::runtime_error("mapDmaToFormat() is not implemented."); }
int FgQorWrapperImpl::setDmaAlignment(int, int) { throw std::runtime_error("setDmaAlignment() is not implemented."); }
int FgQorWrapperImpl::getDmaAlignment(int) { throw std::runtime_error("getDmaAlignment() is not implemented."); }

// ---------------------------------------------------------------- start-up catalogue

void FgQorWrapperImpl::initInternalMaps() {
    for (int port = 0; port < deliverable.portCount; ++port)
        dmaToProcessMap.emplace(port, port);
}

void FgQorWrapperImpl::retrieveIds() {}

void FgQorWrapperImpl::createUserParameters() {}

void FgQorWrapperImpl::executeInitRoutines() {}

void FgQorWrapperImpl::setDefaultValues() {}

int FgQorWrapperImpl::mapDmaToProcess(int port) const {
    auto it = dmaToProcessMap.find(port);
    if (it == dmaToProcessMap.end())
        throw kErrInvalidParameter;
    return it->second;
}

// ---------------------------------------------------------------- typed entries

int FgQorWrapperImpl::Fg_setParameterWithType(int id, const void* value, unsigned int dmaIndex, FgParamTypes type) {
    if (value == nullptr)
        return setError(kErrInvalidParameter);
    // Outside the handling of integer codes: a nested call from the thread
    // that holds the lock is refused with a logic error that reaches the
    // caller.
    CriticalSectionGuard guard(parameterLock);
    int result = 0;
    try {
        if (id > kDesignParameterIdBase)
            result = setUnwrappedParameterWithType(id - kDesignParameterIdBase, value, dmaIndex, type);
        else if (directRegisterAccessEnabled && id > kRegisterIdBase)
            result = writeDesignRegister(id - kRegisterIdBase, value, type);
        else
            setParameterWithType(id, value, dmaIndex, type);
    } catch (int code) {
        result = code;
    }
    return setError(result);
}

int FgQorWrapperImpl::Fg_getParameterWithType(int id, void* value, unsigned int dmaIndex, FgParamTypes type) {
    if (value == nullptr)
        return setError(kErrInvalidParameter);
    CriticalSectionGuard guard(parameterLock);
    int result = 0;
    try {
        if (id > kDesignParameterIdBase)
            result = getUnwrappedParameterWithType(id - kDesignParameterIdBase, value, dmaIndex, type);
        else if (directRegisterAccessEnabled && id > kRegisterIdBase)
            result = readDesignRegister(id - kRegisterIdBase, value, type);
        else
            getParameterWithType(id, value, dmaIndex, type);
    } catch (int code) {
        result = code;
    }
    return setError(result);
}

// A register wider than 32 bits is read and written as 64 bits, the others
// as 32 bits. The caller's buffer must then be a 64-bit one; a narrower type
// is refused instead of touching 8 bytes.
int FgQorWrapperImpl::writeDesignRegister(int registerId, const void* value, FgParamTypes type) {
    uint64_t word = 0;
    if (HapGetRegisterBitRange(designHandle(), registerId) > 32) {
        if (!is64BitType(type))
            return kErrValueType;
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
    if (wide && !is64BitType(type))
        return kErrValueType;
    uint64_t word = 0;
    if (int rc = KeloRegisterRead(boardHandle(), unsigned(registerId), &word); rc != 0)
        return rc;
    if (wide) {
        std::memcpy(value, &word, sizeof word);
    } else {
        const uint32_t low = uint32_t(word);
        std::memcpy(value, &low, sizeof low);
    }
    return 0;
}

// The catalogue knows no SDK parameter yet: every id is unknown.
void FgQorWrapperImpl::setParameterWithType(int, const void*, unsigned int dmaIndex, FgParamTypes) {
    mapDmaToProcess(int(dmaIndex));
    throw kErrInvalidParameter;
}

void FgQorWrapperImpl::getParameterWithType(int, void*, unsigned int dmaIndex, FgParamTypes) {
    mapDmaToProcess(int(dmaIndex));
    throw kErrInvalidParameter;
}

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
    if (it == ownedStrings.end())
        return setError(kErrInvalidParameter);
    delete[] *it;
    ownedStrings.erase(it);
    return 0;
}

// ---------------------------------------------------------------- lookups

int FgQorWrapperImpl::Fg_getParameterCount() { return int(paramIndexToName.size()); }

const char* FgQorWrapperImpl::Fg_getParameterName(int index) {
    auto it = paramIndexToName.find(index);
    if (it == paramIndexToName.end()) {
        setError(kErrInvalidParameter);
        return nullptr;
    }
    setError(0);
    return it->second.c_str();
}

int FgQorWrapperImpl::Fg_getParameterId(int index) {
    auto name = paramIndexToName.find(index);
    if (name == paramIndexToName.end())
        return setError(kErrInvalidParameter);
    auto id = paramNameToId.find(name->second);
    if (id == paramNameToId.end())
        return setError(kErrInvalidParameter);
    setError(0);
    return id->second;
}

int FgQorWrapperImpl::Fg_getParameterIdByName(const char* name) {
    if (name == nullptr || *name == '\0')
        return setError(kErrInvalidParameter);
    auto it = paramNameToId.find(name);
    if (it == paramNameToId.end())
        return setError(kErrInvalidParameter);
    setError(0);
    return it->second;
}

uint64_t FgQorWrapperImpl::Fg_getEventMask(const char* name) {
    auto it = name != nullptr ? eventNameToMask.find(name) : eventNameToMask.end();
    if (it == eventNameToMask.end()) {
        setError(kErrInvalidParameter);
        return 0;
    }
    setError(0);
    return it->second;
}

const char* FgQorWrapperImpl::Fg_getEventName(uint64_t mask) {
    auto it = eventMaskToName.find(mask);
    if (it == eventMaskToName.end()) {
        setError(kErrInvalidParameter);
        return nullptr;
    }
    setError(0);
    return it->second.c_str();
}

// ---------------------------------------------------------------- identity

const char* FgQorWrapperImpl::getManufacturer() { return kManufacturer; }
const char* FgQorWrapperImpl::getCameraType() { return deliverable.name; }
const char* FgQorWrapperImpl::getCameraVersion() { return deliverable.version; }
int FgQorWrapperImpl::getAppletID() { return kAppletId; }

} // namespace kelo::applet
