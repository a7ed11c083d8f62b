// The debug inject and monitor interface of a port: the selected debug
// entry of the design and its design parameters ("<path>_OperationMode",
// "_DebugFile", "_Insert", ...), which are resolved by name at every access.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "FgQorWrapperImpl.h"
#include "description/Fg_ParameterInfo.h"
#include "setter/SetterSupport.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet {
namespace {

using catalogue::SdkParam;
using setter::storeThenApply;

using namespace kelo::errors;

// Entry kinds as stored in the entry table; setDebugSource accepts only these two, and only
// kInjectMonitor has the output bit, the monitor readings and a pixel range.
constexpr int32_t kInject = 0;
constexpr int32_t kInjectMonitor = 1;
// setDebugWritePixel refuses a larger pixel with kErrValueRefused before storing anything.
constexpr uint64_t kWritePixelMax = 0x1FFFFFFFFFFFFFFull;
// The debug file is read back through a buffer of this size; a longer text
// is cut.
constexpr size_t kDebugFileCapacity = 256;

// In "_OperationMode", bit value 1 holds the input enable and 2 the output enable; each enable
// setter rewrites its own bit and carries the other over.
constexpr uint32_t kDebugInputBit = 1;
constexpr uint32_t kDebugOutputBit = 2;

// Example: port 2 gives "Device1_Process2_"; the entry path and a suffix follow it to form a
// parameter name.
std::string processPrefix(int port) { return "Device1_Process" + std::to_string(port) + "_"; }

}  // namespace

// Every name-based access passes through here, so a cached index at or beyond the table's count
// makes all debug reads and writes fail with kErrAccessRefused.
const cache::DebugEntry& FgQorWrapperImpl::selectedDebugEntry(int port) const {
    const cache::DebugEntries& table = debugEntries[size_t(port)];
    const uint32_t index = sdkParamCache[port].u32(SdkParam::FG_DEBUGSOURCE);
    // Before any entry could be selected (a design without entries).
    if (index >= uint32_t(table.count)) throw kErrAccessRefused;
    return table.entries[index];
}

// Example: prefix "Device1_Process0_", the entry path and "_Insert" form the name. The id is
// looked up on every call, so a new selection takes effect at once.
int FgQorWrapperImpl::debugParameterId(int port, const char* suffix) {
    const std::string name = processPrefix(port) + selectedDebugEntry(port).path + suffix;
    return getParameterIdByName(name.c_str());
}

// A non-zero status from the host setter becomes kErrAccessRefused.
void FgQorWrapperImpl::writeDebugParameter(int port, const char* suffix, const void* value, FgParamTypes type) {
    if (setUnwrappedParameterWithType(debugParameterId(port, suffix), value, unsigned(port), type) != 0)
        throw kErrAccessRefused;
}

// The value starts at 0 and is read as uint32_t; a non-zero status throws rather than returning
// that 0.
uint32_t FgQorWrapperImpl::readDebugValue(int port, const char* suffix) {
    uint32_t value = 0;
    if (getUnwrappedParameterWithType(debugParameterId(port, suffix), &value, unsigned(port),
                                      FG_PARAM_TYPE_UINT32_T) != 0)
        throw kErrAccessRefused;
    return value;
}

void FgQorWrapperImpl::setDebugSource(int port, uint32_t index, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        // The design's count, never beyond the entries read at start-up.
        const cache::DebugEntries& table = debugEntries[size_t(port)];
        // Only the first character of the design's "Debug_Entries" text is taken, as a digit: "3"
        // gives 3, which can only lower the start-up count. If the text cannot be read, the
        // start-up count stands.
        std::array<char, 8> text{};
        int32_t count = table.count;
        if (readDesignText(processPrefix(port) + "Debug_Entries", port, text.data(), text.size()))
            count = std::min(count, int32_t(text[0]) - '0');
        // A count of 0 or below, as a non-digit first character gives, refuses every index.
        if (count <= 0 || index >= uint32_t(count)) throw kErrValueRefused;
        storeThenApply(sdkParamCache[port].u32(SdkParam::FG_DEBUGSOURCE), index, [&] {
            const int32_t kind = table.entries[index].kind;
            // The kind is checked in the apply step, after the index has been stored.
            if (kind != kInject && kind != kInjectMonitor) throw kErrAccessRefused;
            // The FG_DEBUGOUTENABLE record gets access word 7 for an InjectMonitor entry and 1 for
            // an Inject entry.
            if (RegisterInfo* r = parameterRecord(port, catalogue::sdkId(SdkParam::FG_DEBUGOUTENABLE)))
                r->access = kind == kInjectMonitor ? 7 : 1;
        });
        // Runs after the store, so the newly selected entry's "_PixelValue" range is used.
        updateDebugOutPixelRange(port);
    });
}

// The monitored pixel's maximum is that of the design's "_PixelValue" of an
// InjectMonitor entry, 0 for an Inject entry or when the design has none.
void FgQorWrapperImpl::updateDebugOutPixelRange(int port) noexcept {
    // Any throw, such as no valid selection or an unknown name, skips the assignment below.
    try {
        uint32_t maximum = 0;
        if (selectedDebugEntry(port).kind == kInjectMonitor) {
            const int id = debugParameterId(port, "_PixelValue");
            if (RegisterInfo* record = findRegisterInfoByParamId(getUnwrappedParameterInfo(), id))
                maximum = record->value.u32.max;
        }
        if (RegisterInfo* r = parameterRecord(port, catalogue::sdkId(SdkParam::FG_DEBUGOUTPIXEL)))
            r->value.u32.max = maximum;
    } catch (...) {
        // The record keeps its maximum.
    }
}

// Input: mode is enable | the kept output bit, so enable 1 with mode 2 writes 3; an Inject entry
// keeps no bit. Output: for a monitor entry, mode is enable * 2 | the kept input bit; for an
// Inject entry only the cache changes.
void FgQorWrapperImpl::setDebugEnable(int port, SdkParam param, int32_t enable, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        setter::validate(enable, setter::oneOf(catalogue::enum_tables::OnOff));
        storeThenApply(sdkParamCache[port].i32(param), enable, [&] {
            const bool monitor = selectedDebugEntry(port).kind == kInjectMonitor;
            if (param == SdkParam::FG_DEBUGINENABLE) {
                const uint32_t kept = monitor ? readDebugValue(port, "_OperationMode") & kDebugOutputBit : 0;
                const uint32_t mode = uint32_t(enable) | kept;
                writeDebugParameter(port, "_OperationMode", &mode, FG_PARAM_TYPE_UINT32_T);
            } else if (monitor) {
                const uint32_t kept = readDebugValue(port, "_OperationMode") & kDebugInputBit;
                const uint32_t mode = uint32_t(enable) * 2 | kept;
                writeDebugParameter(port, "_OperationMode", &mode, FG_PARAM_TYPE_UINT32_T);
            }
        });
    });
}

void FgQorWrapperImpl::setDebugFile(int port, const char* path, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        // A null path is refused before the cache is touched; the text is cached and also passed
        // on to the design as a character pointer.
        if (path == nullptr) throw kErrValueRefused;
        storeThenApply(sdkParamCache[port].text(SdkParam::FG_DEBUGFILE), std::string(path),
                       [&] { writeDebugParameter(port, "_DebugFile", path, FG_PARAM_TYPE_CHAR_PTR); });
    });
}

void FgQorWrapperImpl::setDebugInsert(int port, int32_t insert, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        setter::validate(insert, setter::oneOf(catalogue::enum_tables::Apply));
        storeThenApply(sdkParamCache[port].i32(SdkParam::FG_DEBUGINSERT), insert, [&] {
            // The value is discarded; a refused read stops the call before anything is written. 1
            // is written to "_Insert" whatever value `insert` holds.
            readDebugValue(port, "_OperationMode");
            const uint32_t one = 1;
            writeDebugParameter(port, "_Insert", &one, FG_PARAM_TYPE_UINT32_T);
        });
    });
}

void FgQorWrapperImpl::setDebugWritePixel(int port, uint64_t pixel, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        if (pixel > kWritePixelMax) throw kErrValueRefused;
        storeThenApply(sdkParamCache[port].u64(SdkParam::FG_DEBUGWRITEPIXEL), pixel, [&] {
            writeDebugParameter(port, "_Inject_WritePixel", &pixel, FG_PARAM_TYPE_UINT64_T);
        });
    });
}

void FgQorWrapperImpl::setDebugWriteFlag(int port, int32_t flag, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        setter::validate(flag, setter::oneOf(catalogue::enum_tables::EnumWriteFlag));
        storeThenApply(sdkParamCache[port].i32(SdkParam::FG_DEBUGWRITEFLAG), flag, [&] {
            const uint32_t value = uint32_t(flag);
            writeDebugParameter(port, "_Inject_WriteFlag", &value, FG_PARAM_TYPE_UINT32_T);
        });
    });
}

// At most capacity - 1 characters are copied, then a terminator: a 10-character name with capacity
// 4 yields 3 characters.
void FgQorWrapperImpl::getDebugSourceName(int port, char* out, size_t capacity) {
    if (out == nullptr) throw kErrInvalidParameter;
    const char* name = selectedDebugEntry(port).name;
    const size_t length = std::min(std::strlen(name), capacity - 1);
    std::memcpy(out, name, length);
    out[length] = '\0';
}

void FgQorWrapperImpl::getDebugFile(int port, char* out, size_t capacity) {
    if (out == nullptr) throw kErrInvalidParameter;
    const std::string name = processPrefix(port) + selectedDebugEntry(port).path + "_DebugFile";
    // The zeroed 256-byte buffer guarantees a terminator for strlen; the text is then cut to the
    // caller's capacity.
    std::array<char, kDebugFileCapacity> text{};
    if (!readDesignText(name, port, text.data(), text.size())) throw kErrAccessRefused;
    const size_t length = std::min(std::strlen(text.data()), capacity - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

// The input bit is read for either kind; the output bit reads as 0 for an Inject entry without any
// access to the design.
void FgQorWrapperImpl::getDebugEnable(int port, SdkParam param, int32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    if (param == SdkParam::FG_DEBUGINENABLE) {
        *out = int32_t(readDebugValue(port, "_OperationMode") & kDebugInputBit);
        return;
    }
    const bool monitor = selectedDebugEntry(port).kind == kInjectMonitor;
    *out = monitor ? int32_t((readDebugValue(port, "_OperationMode") & kDebugOutputBit) >> 1) : 0;
}

void FgQorWrapperImpl::getDebugMonitor(int port, SdkParam param, uint32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    if (selectedDebugEntry(port).kind != kInjectMonitor) {
        *out = 0;
        return;
    }
    // Any parameter other than the two positions reads "_PixelValue".
    const char* suffix = param == SdkParam::FG_DEBUGOUTXPOS   ? "_XPosition"
                         : param == SdkParam::FG_DEBUGOUTYPOS ? "_YPosition"
                                                              : "_PixelValue";
    *out = readDebugValue(port, suffix);
}

void FgQorWrapperImpl::getDebugReady(int port, int32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    *out = int32_t(readDebugValue(port, "_Inject_ReadyForInjection"));
}

}  // namespace kelo::applet
