// The debug inject and monitor interface of a port: the selected debug
// entry of the design and its design parameters ("<path>_OperationMode",
// "_DebugFile", "_Insert", ...), which are resolved by name at every access.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "debug/DebugFamily.h"
#include "description/Fg_ParameterInfo.h"
#include "design/DesignTexts.h"
#include "kelo/types.h"
#include "setter/SetterSupport.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet {
namespace {

using catalogue::SdkParam;
using setter::storeThenApply;

using namespace kelo::errors;

constexpr int32_t kInject = 0;
constexpr int32_t kInjectMonitor = 1;
// The debug file is read from the design whole: a set keeps it within a
// text parameter's length. A read into the caller's own buffer, whose size
// nobody tells, writes at most 255 characters and the zero, the size hosts
// give it; a read that hands out a copy, and the configuration's own read,
// take the whole text.
constexpr size_t kDebugFileCapacity = KELO_TEXT_MAX_LENGTH + 1;
constexpr size_t kCallersDebugFileSize = 256;

// The monitor output is writable for an InjectMonitor entry (mode 1).
constexpr family::ModeAccess<2> kOutputAccess[] = {
    {SdkParam::FG_DEBUGOUTENABLE, {family::access::kReadOnly, family::access::kWritable}}};

constexpr uint32_t kDebugInputBit = 1;
constexpr uint32_t kDebugOutputBit = 2;

using design::processPrefix;

}  // namespace

const cache::DebugEntry& DebugFamily::selectedDebugEntry(int port) const {
    const cache::DebugEntries& table = debugEntries[size_t(port)];
    const uint32_t index = services.cache(port).u32(SdkParam::FG_DEBUGSOURCE);
    // Before any entry could be selected (a design without entries).
    if (index >= uint32_t(table.filled)) throw kErrAccessRefused;
    return table.entries[index];
}

int DebugFamily::debugParameterId(int port, const char* suffix) {
    const std::string name = processPrefix(port) + selectedDebugEntry(port).path + suffix;
    return services.designParameterId(name.c_str());
}

void DebugFamily::writeDebugParameter(int port, const char* suffix, const void* value, FgParamTypes type) {
    if (services.setHostParameter(debugParameterId(port, suffix), value, port, type) != 0) throw kErrAccessRefused;
}

uint32_t DebugFamily::readDebugValue(int port, const char* suffix) {
    uint32_t value = 0;
    if (services.getHostParameter(debugParameterId(port, suffix), &value, port, FG_PARAM_TYPE_UINT32_T) != 0)
        throw kErrAccessRefused;
    return value;
}

void DebugFamily::setDebugSource(int port, uint32_t index, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        // The index must be below the count the design states now (the
        // entries read at start-up when it states none); and an entry that
        // start-up could not read whole is one the applet does not
        // understand.
        const cache::DebugEntries& table = debugEntries[size_t(port)];
        std::array<char, 8> text{};
        int32_t count = table.filled;
        if (services.readDesignText(processPrefix(port) + "Debug_Entries", port, text.data(), text.size()))
            count = int32_t(text[0]) - '0';
        if (count <= 0 || index >= uint32_t(count)) throw kErrValueRefused;
        if (index >= uint32_t(table.filled)) throw kErrAccessRefused;
        storeThenApply(services.cache(port).u32(SdkParam::FG_DEBUGSOURCE), index, [&] {
            const int32_t kind = table.entries[index].kind;
            if (kind != kInject && kind != kInjectMonitor) throw kErrAccessRefused;
            family::writeAccessWords(services, port, kOutputAccess, kind == kInjectMonitor ? 1 : 0);
        });
        updateDebugOutPixelRange(port);
    });
}

// The monitored pixel's maximum is that of the design's "_PixelValue" of an
// InjectMonitor entry, 0 for an Inject entry or when the design has none.
void DebugFamily::updateDebugOutPixelRange(int port) noexcept {
    try {
        uint32_t maximum = 0;
        if (selectedDebugEntry(port).kind == kInjectMonitor) {
            const int id = debugParameterId(port, "_PixelValue");
            if (RegisterInfo* record = services.designParameterRecord(id)) maximum = record->value.u32.max;
        }
        if (RegisterInfo* r = services.parameterRecord(port, SdkParam::FG_DEBUGOUTPIXEL)) r->value.u32.max = maximum;
    } catch (...) {
        // The record keeps its maximum.
    }
}

void DebugFamily::setDebugEnable(int port, SdkParam param, int32_t enable, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).i32(param), enable, [&] {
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

void DebugFamily::setDebugFile(int port, const char* path, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        if (path == nullptr) throw kErrValueRefused;
        storeThenApply(services.cache(port).text(SdkParam::FG_DEBUGFILE), std::string(path),
                       [&] { writeDebugParameter(port, "_DebugFile", path, FG_PARAM_TYPE_CHAR_PTR); });
    });
}

// The host saves the grabber's configuration; a save it refuses (or cannot
// make: no such entry, -12) is the call's answer, and the previous path
// stays.
void DebugFamily::setDebugSaveConfig(int port, const char* path, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        if (path == nullptr) throw kErrValueRefused;
        storeThenApply(services.cache(port).text(SdkParam::FG_DEBUGSAVECONFIG), std::string(path), [&] {
            if (const int result = services.saveHostConfiguration(path); result != 0) throw result;
        });
    });
}

void DebugFamily::setDebugInsert(int port, int32_t insert, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).i32(SdkParam::FG_DEBUGINSERT), insert, [&] {
            readDebugValue(port, "_OperationMode");
            const uint32_t one = 1;
            writeDebugParameter(port, "_Insert", &one, FG_PARAM_TYPE_UINT32_T);
        });
    });
}

void DebugFamily::setDebugWritePixel(int port, uint64_t pixel, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).u64(SdkParam::FG_DEBUGWRITEPIXEL), pixel,
                       [&] { writeDebugParameter(port, "_Inject_WritePixel", &pixel, FG_PARAM_TYPE_UINT64_T); });
    });
}

void DebugFamily::setDebugWriteFlag(int port, int32_t flag, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).i32(SdkParam::FG_DEBUGWRITEFLAG), flag, [&] {
            const uint32_t value = uint32_t(flag);
            writeDebugParameter(port, "_Inject_WriteFlag", &value, FG_PARAM_TYPE_UINT32_T);
        });
    });
}

void DebugFamily::getDebugSourceName(int port, char* out, size_t capacity) {
    if (out == nullptr) throw kErrInvalidParameter;
    const std::string& name = selectedDebugEntry(port).name;
    const size_t length = std::min(name.size(), capacity - 1);
    std::memcpy(out, name.data(), length);
    out[length] = '\0';
}

void DebugFamily::getDebugFile(int port, char* out, size_t capacity) {
    if (out == nullptr) throw kErrInvalidParameter;
    const std::string name = processPrefix(port) + selectedDebugEntry(port).path + "_DebugFile";
    std::array<char, kDebugFileCapacity> text{};
    if (!services.readDesignText(name, port, text.data(), text.size())) throw kErrAccessRefused;
    const size_t room = capacity == family::kCallersBuffer ? kCallersDebugFileSize : capacity;
    const size_t length = std::min(std::strlen(text.data()), room - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

void DebugFamily::getDebugEnable(int port, SdkParam param, int32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    if (param == SdkParam::FG_DEBUGINENABLE) {
        *out = int32_t(readDebugValue(port, "_OperationMode") & kDebugInputBit);
        return;
    }
    const bool monitor = selectedDebugEntry(port).kind == kInjectMonitor;
    *out = monitor ? int32_t((readDebugValue(port, "_OperationMode") & kDebugOutputBit) >> 1) : 0;
}

void DebugFamily::getDebugMonitor(int port, SdkParam param, uint32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    if (selectedDebugEntry(port).kind != kInjectMonitor) {
        *out = 0;
        return;
    }
    const char* suffix = param == SdkParam::FG_DEBUGOUTXPOS   ? "_XPosition"
                         : param == SdkParam::FG_DEBUGOUTYPOS ? "_YPosition"
                                                              : "_PixelValue";
    *out = readDebugValue(port, suffix);
}

void DebugFamily::getDebugReady(int port, int32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    *out = int32_t(readDebugValue(port, "_Inject_ReadyForInjection"));
}

void DebugFamily::startPort(int port) { readDebugEntries(port); }

void DebugFamily::readDebugEntries(int port) {
    const std::string prefix = design::processPrefix(port) + "Debug_";
    cache::DebugEntries& table = debugEntries[size_t(port)];
    table.count = design::readCount(services, prefix + "Entries", port);
    table.entries.resize(size_t(std::max(table.count, 0)));
    table.filled = 0;
    // A text of the entry, up to its terminator within the buffer.
    const auto readText = [&](const std::string& name, std::string& text) {
        std::array<char, design::kTextSize> buffer{};
        if (!services.readDesignText(name, port, buffer.data(), buffer.size())) return false;
        text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
        return true;
    };
    for (int k = 0; k < table.count; ++k) {
        cache::DebugEntry& entry = table.entries[size_t(k)];
        std::array<char, design::kTextSize> kind{};
        if (!readText(prefix + "Name" + design::indexDigit(k), entry.name) ||
            !services.readDesignText(prefix + "Type" + design::indexDigit(k), port, kind.data(), kind.size()))
            throw kErrAccessRefused;
        if (std::string_view(kind.data()) == "Inject")
            entry.kind = 0;
        else if (std::string_view(kind.data()) == "InjectMonitor")
            entry.kind = 1;
        else
            throw kErrAccessRefused;
        if (!readText(prefix + "Path" + design::indexDigit(k), entry.path)) throw kErrAccessRefused;
        table.filled = k + 1;
    }
}

}  // namespace kelo::applet
