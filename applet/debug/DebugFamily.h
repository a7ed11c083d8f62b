// The debug inject and monitor interface family of a port: the selected
// debug entry of the design and its design parameters, resolved by name at
// every access.
#pragma once

#include <span>

#include <array>
#include <cstddef>
#include <cstdint>

#include "family/Binding.h"
#include "family/Family.h"

namespace kelo::applet {

class DebugFamily : public family::Family {
public:
    // Its binding table, after the class.
    static constexpr std::span<const family::Binding> bindingTable();
    using Family::Family;

    // Reads the port's debug insertion points from the design.
    void startPort(int port) override;

    void setDebugSource(int port, uint32_t index, bool throwOnError);
    // FG_DEBUGINENABLE and FG_DEBUGOUTENABLE.
    void setDebugEnable(int port, catalogue::SdkParam param, int32_t enable, bool throwOnError);
    void setDebugFile(int port, const char* path, bool throwOnError);
    void setDebugSaveConfig(int port, const char* path, bool throwOnError);
    void setDebugInsert(int port, int32_t insert, bool throwOnError);
    void setDebugWritePixel(int port, uint64_t pixel, bool throwOnError);
    void setDebugWriteFlag(int port, int32_t flag, bool throwOnError);
    void getDebugSourceName(int port, char* out, size_t capacity);
    void getDebugFile(int port, char* out, size_t capacity);
    void getDebugEnable(int port, catalogue::SdkParam param, int32_t* out);
    // FG_DEBUGOUTXPOS, FG_DEBUGOUTYPOS and FG_DEBUGOUTPIXEL.
    void getDebugMonitor(int port, catalogue::SdkParam param, uint32_t* out);
    void getDebugReady(int port, int32_t* out);
    // Republishes the maximum of FG_DEBUGOUTPIXEL; never raises.
    void updateDebugOutPixelRange(int port) noexcept;

private:
    // The port's selected debug entry and its design parameters, resolved
    // by name; a refused access is -2031.
    const cache::DebugEntry& selectedDebugEntry(int port) const;
    int debugParameterId(int port, const char* suffix);
    void writeDebugParameter(int port, const char* suffix, const void* value, FgParamTypes type);
    uint32_t readDebugValue(int port, const char* suffix);
    void readDebugEntries(int port);

    std::array<cache::DebugEntries, kMaxPorts> debugEntries{};
};

namespace bindings {
using D = DebugFamily;

// clang-format off
inline constexpr family::Binding kDebugBindings[] = {
    {FG_DEBUGSOURCE, all, setter<&D::setDebugSource>()},
    {FG_DEBUGSOURCENAME, all, {}, getter<&D::getDebugSourceName>()},
    {FG_DEBUGINENABLE, all, setter<&D::setDebugEnable>(), getter<&D::getDebugEnable>()},
    {FG_DEBUGFILE, all, setter<&D::setDebugFile>(), getter<&D::getDebugFile>()},
    {FG_DEBUGINSERT, all, setter<&D::setDebugInsert>()},
    {FG_DEBUGWRITEPIXEL, all, setter<&D::setDebugWritePixel>()},
    {FG_DEBUGWRITEFLAG, all, setter<&D::setDebugWriteFlag>()},
    {FG_DEBUGOUTENABLE, all, setter<&D::setDebugEnable>(), getter<&D::getDebugEnable>()},
    {FG_DEBUGOUTXPOS, all, {}, getter<&D::getDebugMonitor>()},
    {FG_DEBUGOUTYPOS, all, {}, getter<&D::getDebugMonitor>()},
    {FG_DEBUGOUTPIXEL, all, {}, getter<&D::getDebugMonitor>(), rangeUpdater<&D::updateDebugOutPixelRange>()},
    {FG_DEBUGREADY, all, {}, getter<&D::getDebugReady>()},
    {FG_DEBUGSAVECONFIG, all, setter<&D::setDebugSaveConfig>(), &family::cachedText},
};
// clang-format on
}  // namespace bindings
using bindings::kDebugBindings;

constexpr std::span<const family::Binding> DebugFamily::bindingTable() { return kDebugBindings; }

}  // namespace kelo::applet
