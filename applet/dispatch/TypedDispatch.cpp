// The applet object's typed entries and the per-process dispatch behind
// them: an id above the design-parameter or register base goes to the
// design, any other is mapped: a DMA port to its process, the id to the
// deliverable's catalogue row (or to FG_PARAM_DESCR, which the dispatch
// adds), and the row says how it is written and how a read is answered.
// Also the typed writes, reads and range updates of the per-port names and
// the strings handed out to the host.
#include <cstdint>
#include <cstring>
#include <string>

#include "FgQorWrapperImpl.h"
#include "logging/LogMessage.h"
#include "platform/CriticalSection.h"
#include "rules/StaticRules.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet {
namespace {

using catalogue::ReadKind;
using catalogue::SdkParam;
using catalogue::SdkRow;
using catalogue::WriteType;
using kelo::tools::logging::logMessage;

using kelo::templates::platform::CriticalSectionGuard;

using namespace kelo::errors;

constexpr unsigned int kRefusalLevel = 4;

constexpr int kParameterDescriptionId = catalogue::kParameterDescriptionId;
constexpr const char* kParameterDescriptionName = "FG_PARAM_DESCR";

// A row of the dispatch table: a catalogue row and its binding, or
// FG_PARAM_DESCR (no row).
struct DispatchRow {
    const SdkRow* row = nullptr;
    const dispatch::Binding* binding = nullptr;
    bool parameterDescription = false;

    explicit operator bool() const { return row != nullptr || parameterDescription; }
    const char* name() const { return row != nullptr ? row->name() : kParameterDescriptionName; }
    bool writable() const { return row != nullptr && row->write != WriteType::readOnly; }
};

DispatchRow findDispatchRow(Deliverable d, int id) {
    if (id == kParameterDescriptionId) return {nullptr, nullptr, true};
    const dispatch::BoundRow bound = dispatch::findBoundRow(d, id);
    return {bound.row, bound.binding, false};
}

// Logs a typed call ("set" or "get") of an unknown id and refuses it. Kept
// out of the way of the calls that succeed.
[[noreturn, gnu::cold, gnu::noinline]] void refuseUnknownId(FgQorWrapperImpl& applet, int id, int process,
                                                            const char* verb) {
    logMessage(applet.getDefaultLogger(), kRefusalLevel, [&] {
        return std::string("trying to ") + verb + " unknown SDK parameter '" + std::to_string(id) + "' on process " +
               std::to_string(process) + "!";
    });
    throw kErrInvalidParameter;
}

// The entry of `id` on a process of the applet (see mapDmaToProcess) for a
// typed call; an unknown id is logged and refused. Inlined into both typed
// calls, which run it on every call.
[[gnu::always_inline]] inline DispatchRow resolve(FgQorWrapperImpl& applet, int process, int id, const char* verb) {
    const DispatchRow entry = findDispatchRow(applet.profile().deliverable, id);
    if (!entry) refuseUnknownId(applet, id, process, verb);
    return entry;
}

// Copies a number into the caller's value in its own width.
template <class T>
void answer(void* value, T number) {
    std::memcpy(value, &number, sizeof number);
}

size_t widthOf(WriteType write) { return write == WriteType::f64 || write == WriteType::u64 ? 8 : 4; }

// Parameters whose strings the host hands out, and therefore releases.
bool isHostAnsweredString(int id) {
    using enum catalogue::SdkParam;
    for (catalogue::SdkParam p : {FG_APC_STOP_TIMEOUT, FG_NR_OF_DMAS, FG_NR_OF_CAMS, FG_NR_OF_PROCESSES, FG_DMA_PORT,
                                  FG_CAM_PORT, FG_TRANSFER_LEN})
        if (id == catalogue::sdkId(p)) return true;
    return false;
}

}  // namespace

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
            return designPort.writeDesignRegister(id - kRegisterIdBase, value, type);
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
            return designPort.readDesignRegister(id - kRegisterIdBase, value, type);
        getParameterWithType(id, value, dmaIndex, type);
        return 0;
    });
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
    if (it == ownedStrings.end()) return setError(kErrInvalidParameter);
    delete[] * it;
    ownedStrings.erase(it);
    return 0;
}

// ---------------------------------------------------------------- per-process dispatch

void FgQorWrapperImpl::setParameterWithType(int id, const void* value, unsigned int dmaIndex, FgParamTypes type) {
    const int process = mapDmaToProcess(int(dmaIndex));
    const DispatchRow entry = resolve(*this, process, id, "set");
    if (!entry.writable()) {
        logMessage(getDefaultLogger(), kRefusalLevel, [&] {
            return std::string("trying to set read-only SDK parameter '") + entry.name() + "' on process " +
                   std::to_string(process) + "!";
        });
        throw kErrNoAccess;
    }
    const dispatch::Binding* binding = entry.binding;
    if (binding == nullptr || binding->set.call == nullptr) throw kErrNotImplemented;
    checkAndSet(process, *entry.row, *binding, value, type, true);
}

void FgQorWrapperImpl::setSdkParam(int port, SdkParam param, const void* value, FgParamTypes type, bool throwOnError) {
    try {
        // An id that names another parameter in this deliverable is not this one.
        if (const dispatch::BoundRow bound = dispatch::findBoundRow(deliverable.deliverable, catalogue::sdkId(param));
            bound.row == nullptr || bound.row->param != param)
            throw kErrInvalidParameter;
        setParameterWithType(catalogue::sdkId(param), value, unsigned(port), type);
    } catch (int) {
        if (throwOnError) throw;
    }
}

void FgQorWrapperImpl::getSdkParam(int port, SdkParam param, void* out, FgParamTypes type) {
    if (const dispatch::BoundRow bound = dispatch::findBoundRow(deliverable.deliverable, catalogue::sdkId(param));
        bound.row == nullptr || bound.row->param != param)
        throw kErrInvalidParameter;
    getParameterWithType(catalogue::sdkId(param), out, unsigned(port), type);
}

void FgQorWrapperImpl::updateDynamicRange(int port, SdkParam param) noexcept {
    if (const dispatch::BoundRow bound = dispatch::findBoundRow(deliverable.deliverable, catalogue::sdkId(param));
        bound.row != nullptr && bound.row->param == param && bound.binding != nullptr &&
        bound.binding->range.call != nullptr)
        bound.binding->range.call(*this, port, param);
}

bool FgQorWrapperImpl::checkAndSet(int port, const SdkRow& row, const dispatch::Binding& binding, const void* value,
                                   FgParamTypes type, bool throwOnError) {
    try {
        rules::checkWrite(rules::staticRule(deliverable, port, row.param), row.write, value);
    } catch (int) {
        if (throwOnError) throw;
        return false;
    }
    binding.set.call(*this, port, row.param, value, type, throwOnError);
    return true;
}

void FgQorWrapperImpl::applySetter(int port, SdkParam param, const void* value, WriteType write) {
    const dispatch::BoundRow bound = dispatch::findBoundRow(deliverable.deliverable, catalogue::sdkId(param));
    if (bound.row == nullptr || bound.row->param != param || bound.row->write != write || bound.binding == nullptr ||
        bound.binding->set.call == nullptr)
        throw kErrNotImplemented;
    checkAndSet(port, *bound.row, *bound.binding, value, dispatch::typeCodeOf(write), true);
}

void FgQorWrapperImpl::getParameterWithType(int id, void* value, unsigned int dmaIndex, FgParamTypes type) {
    // The process count is answered for any port, also one the applet lacks.
    const bool anyPort = id == catalogue::sdkId(SdkParam::FG_NR_OF_PROCESSES);
    const int process = anyPort ? 0 : mapDmaToProcess(int(dmaIndex));
    const DispatchRow entry = resolve(*this, process, id, "get");
    if (entry.parameterDescription) return answerParameterDescription(process, value, type);

    const SdkRow& row = *entry.row;
    const dispatch::GetThunk getter = entry.binding != nullptr ? entry.binding->get : nullptr;
    switch (row.answer()) {
    case ReadKind::implied:
    case ReadKind::cached:
        // Two fixed-size copies, cheaper than one of a variable size.
        if (widthOf(row.write) == 8)
            std::memcpy(value, sdkParamCache[process].bytes(row.param), 8);
        else
            std::memcpy(value, sdkParamCache[process].bytes(row.param), 4);
        return;
    case ReadKind::boardRouting: return answer(value, boardValues.outputRouting[row.param]);
    case ReadKind::getter:
        if (getter == nullptr) throw kErrNotImplemented;
        return getter(*this, process, row.param, value, type, family::kCallersBuffer);
    case ReadKind::host:
        if (int result = getUnwrappedParameterWithType(id, value, dmaIndex, type); result != 0) throw result;
        return;
    case ReadKind::hostDmaStatus: {
        // Asked for the process, always as unsigned 32-bit.
        uint32_t status = 0;
        if (int result = designPort.readDesignParameter(id, &status, unsigned(process), FG_PARAM_TYPE_UINT32_T);
            result != 0)
            throw result;
        return answer(value, status);
    }
    case ReadKind::text:
        if (getter == nullptr) throw kErrNotImplemented;
        return answerText(getter, process, row.param, value, type);
    case ReadKind::lutElement: return answerLutElement(process, row.param, value, type);
    }
}

// Type 22 hands out a new copy that the host gives back through the release;
// any other type lets the getter write straight into the caller's buffer,
// which must hold what a read of the parameter writes there.
void FgQorWrapperImpl::answerText(dispatch::GetThunk getter, int port, SdkParam param, void* value, FgParamTypes type) {
    if (type != FG_PARAM_TYPE_CHAR_PTR_PTR) return getter(*this, port, param, value, type, family::kCallersBuffer);
    char* scratch = stringScratchBuffer.get();
    scratch[0] = '\0';
    getter(*this, port, param, scratch, type, cache::kStringScratchSize);
    scratch[cache::kStringScratchSize - 1] = '\0';
    handOutString(scratch, value);
}

void FgQorWrapperImpl::handOutString(const char* text, void* value) {
    const size_t length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    {
        std::lock_guard lock(ownedStringsLock);
        ownedStrings.insert(copy.get());
    }
    char* handedOut = copy.release();
    std::memcpy(value, &handedOut, sizeof handedOut);
}

// The caller's buffer holds an SDK name on entry; the answer is its
// description on this port, or "-".
void FgQorWrapperImpl::answerParameterDescription(int port, void* value, FgParamTypes type) {
    const char* description = parameterDescription(port, static_cast<const char*>(value));
    if (description == nullptr) description = "-";
    if (type != FG_PARAM_TYPE_CHAR_PTR_PTR) {
        std::strcpy(static_cast<char*>(value), description);
        return;
    }
    char* scratch = stringScratchBuffer.get();
    std::strncpy(scratch, description, cache::kStringScratchSize - 1);
    scratch[cache::kStringScratchSize - 1] = '\0';
    handOutString(scratch, value);
}

// A range (type 4096) or one element of the port's channel; a range must lie
// within the channel, carry 32-bit elements and a place to put them.
void FgQorWrapperImpl::answerLutElement(int port, SdkParam param, void* value, FgParamTypes type) {
    const std::vector<int32_t>& channel = sdkParamCache[port].lut(cache::lutChannelOf(param));
    const uint32_t length = uint32_t(channel.size());
    if (length == 0) throw kErrInvalidParameter;
    if (type == FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS) {
        auto* range = static_cast<FieldParameterAccess*>(value);
        if (range->index > length - 1 || range->count > length || range->index > length - range->count)
            throw kErrInvalidParameter;
        if ((range->vtype != FG_PARAM_TYPE_INT32_T && range->vtype != FG_PARAM_TYPE_UINT32_T) || range->p == nullptr)
            throw kErrInvalidParameter;
        getFieldCache(static_cast<const void*>(channel.data()), range);
        return;
    }
    auto* element = static_cast<FieldParameterInt_s*>(value);
    if (element->index > length - 1) throw kErrInvalidParameter;
    getFieldCache(channel.data(), element);
}

}  // namespace kelo::applet
