// The image geometry family of a port: pixel format, vantage point, sensor
// size and region, the output-format stage, the white balance and the Bayer
// start pattern.
#pragma once

#include <span>

#include <array>
#include <cstdint>

#include "family/Binding.h"
#include "family/Family.h"

namespace kelo::applet {

namespace geometry {
struct State;
}

class GeometryFamily : public family::Family {
public:
    // Its binding table, after the class.
    static constexpr std::span<const family::Binding> bindingTable();
    using Family::Family;

    // Reads the port's output-format selector inputs from the design and
    // resets its Bayer pattern.
    void startPort(int port) override;

    void setPixelFormat(int port, int32_t code, bool throwOnError);
    void setVantagePoint(int port, int32_t vantagePoint, bool throwOnError);
    // FG_SENSORWIDTH, FG_SENSORHEIGHT, FG_WIDTH, FG_HEIGHT, FG_XOFFSET, FG_YOFFSET.
    void setSizeOrOffset(int port, catalogue::SdkParam param, uint32_t value, bool throwOnError);
    // Writes the port's frame-buffer parameters; raises the host's code of
    // the first write that fails.
    void setBufferGeometry(int port, uint32_t sensorWidth, uint32_t sensorHeight, int32_t previousVantagePoint,
                           int32_t vantagePoint, uint32_t xOffset, uint32_t width, uint32_t yOffset, uint32_t height,
                           uint32_t depth);
    // Republishes the maximum of one size or offset in the port's
    // description; never raises.
    void updateDynamicRange(int port, catalogue::SdkParam param) noexcept;
    // -6000 unless the region lies within the sensor (horizontally,
    // vertically) in the cached geometry.
    void checkHorizontal(int port) const;
    void checkVertical(int port) const;
    // Keeps `pattern` as the port's Bayer pattern and writes the start code
    // that the pattern, the vantage point and the region give.
    void updateBayerInit(int port, int32_t pattern, int32_t vantagePoint);
    void setOutputFormat(int port, int32_t format, bool throwOnError);
    void setBitAlignment(int port, int32_t alignment, bool throwOnError);
    void setCustomBitShiftRight(int port, uint32_t shift, bool throwOnError);
    // FG_PIXELDEPTH: the depth the processing keeps, from the profile.
    void getPixelDepth(int port, int32_t* out);
    void setScalingFactor(int port, catalogue::SdkParam factor, double value, bool throwOnError);

private:
    geometry::State geometryOf(int port) const;
    void readOutputFormatInputs(int port);
    void updateOutputRoute(int port, int32_t format);

    std::array<cache::OutputFormatInputs, kMaxPorts> outputFormatInputs{};
    std::array<int32_t, kMaxPorts> bayerPatternCode{2, 2};
};

namespace bindings {
using G = GeometryFamily;

// clang-format off
inline constexpr family::Binding kGeometryBindings[] = {
    {FG_PIXELFORMAT, all, setter<&G::setPixelFormat>()},
    {FG_VANTAGEPOINT, all, setter<&G::setVantagePoint>()},
    {FG_SENSORWIDTH, all, setter<&G::setSizeOrOffset>(), {}, rangeUpdater<&G::updateDynamicRange>()},
    {FG_SENSORHEIGHT, all, setter<&G::setSizeOrOffset>(), {}, rangeUpdater<&G::updateDynamicRange>()},
    {FG_WIDTH, all, setter<&G::setSizeOrOffset>(), {}, rangeUpdater<&G::updateDynamicRange>()},
    {FG_HEIGHT, all, setter<&G::setSizeOrOffset>(), {}, rangeUpdater<&G::updateDynamicRange>()},
    {FG_XOFFSET, all, setter<&G::setSizeOrOffset>(), {}, rangeUpdater<&G::updateDynamicRange>()},
    {FG_YOFFSET, all, setter<&G::setSizeOrOffset>(), {}, rangeUpdater<&G::updateDynamicRange>()},
    {FG_FORMAT, all, setter<&G::setOutputFormat>()},
    {FG_BITALIGNMENT, all, setter<&G::setBitAlignment>()},
    {FG_PIXELDEPTH, all, {}, getter<&G::getPixelDepth>()},
    {FG_CUSTOM_BIT_SHIFT_RIGHT, all, setter<&G::setCustomBitShiftRight>()},
    {FG_SCALINGFACTOR_RED, mosaic | color, setter<&G::setScalingFactor>()},
    {FG_SCALINGFACTOR_GREEN, mosaic | color, setter<&G::setScalingFactor>()},
    {FG_SCALINGFACTOR_BLUE, mosaic | color, setter<&G::setScalingFactor>()},
};
// clang-format on
}  // namespace bindings
using bindings::kGeometryBindings;

constexpr std::span<const family::Binding> GeometryFamily::bindingTable() { return kGeometryBindings; }

}  // namespace kelo::applet
