// The image geometry of a port: pixel format, vantage point, sensor size and
// region of interest, kept in the port's cache and written to the design's
// frame buffer as a whole after every change.
//
// Every setter validates against the state before its change, stores, checks
// that the region still fits, rewrites the buffer (and what follows from it:
// the line-scan image-trigger window, the Bayer start pattern), and on a
// failure puts back only its own cached value. Then it republishes the
// maxima of the parameters that depend on the new value; such a refresh
// never fails the write.
#include <cstdint>
#include <span>

#include "geometry/GeometryFamily.h"
#include "geometry/GeometryRules.h"
#include "rules/StaticRules.h"
#include "setter/SetterSupport.h"

namespace kelo::applet {
namespace {

using catalogue::Qor;
using catalogue::SdkParam;
using geometry::FrameBufferMemory;
using geometry::kErrValueRefused;
using geometry::MemoryNeed;
using geometry::State;
using setter::storeThenApply;
using enum SdkParam;

// The maxima each setter republishes, in this order; never its own.
constexpr SdkParam kAllSizes[] = {FG_SENSORWIDTH, FG_SENSORHEIGHT, FG_WIDTH, FG_HEIGHT, FG_XOFFSET, FG_YOFFSET};
constexpr SdkParam kAfterSensorWidth[] = {FG_SENSORHEIGHT, FG_WIDTH, FG_HEIGHT, FG_XOFFSET, FG_YOFFSET};
constexpr SdkParam kAfterSensorHeight[] = {FG_SENSORWIDTH, FG_WIDTH, FG_HEIGHT, FG_XOFFSET, FG_YOFFSET};
constexpr SdkParam kAfterWidth[] = {FG_SENSORWIDTH, FG_SENSORHEIGHT, FG_HEIGHT, FG_XOFFSET, FG_YOFFSET};
constexpr SdkParam kAfterHeight[] = {FG_WIDTH, FG_XOFFSET, FG_YOFFSET};
constexpr SdkParam kAfterXOffset[] = {FG_SENSORWIDTH, FG_SENSORHEIGHT, FG_WIDTH};
constexpr SdkParam kAfterYOffset[] = {FG_SENSORHEIGHT, FG_HEIGHT};

std::span<const SdkParam> refreshedBy(SdkParam param) {
    switch (param) {
    case FG_SENSORWIDTH: return kAfterSensorWidth;
    case FG_SENSORHEIGHT: return kAfterSensorHeight;
    case FG_WIDTH: return kAfterWidth;
    case FG_HEIGHT: return kAfterHeight;
    case FG_XOFFSET: return kAfterXOffset;
    case FG_YOFFSET: return kAfterYOffset;
    default: return kAllSizes;  // pixel format and vantage point
    }
}

bool isHorizontal(SdkParam param) { return param == FG_SENSORWIDTH || param == FG_WIDTH || param == FG_XOFFSET; }

// The design's DRAM and link values a maximum needs, read afresh each time.
FrameBufferMemory readMemory(family::Services& applet, int port, MemoryNeed need) {
    FrameBufferMemory m{};
    if (need == MemoryNeed::all)
        applet.getQorParam(Qor::Buffer_0_LinkPixelSpace_Parallelism, port, &m.parallelism, FG_PARAM_TYPE_UINT32_T);
    if (need != MemoryNeed::none) {
        applet.getQorParam(Qor::Buffer_0_DRAM_DRAM_A_0_RamAddressWidth, port, &m.addressWidth, FG_PARAM_TYPE_UINT32_T);
        applet.getQorParam(Qor::Buffer_0_DRAM_DRAM_A_0_RamDataWidth, port, &m.dataWidth, FG_PARAM_TYPE_UINT32_T);
    }
    return m;
}

int64_t currentMaximum(family::Services& applet, int port, SdkParam param, const State& s,
                       const geometry::Limits& limits, MemoryNeed need) {
    return geometry::maximumOf(param, s, limits, readMemory(applet, port, need));
}

}  // namespace

geometry::State GeometryFamily::geometryOf(int port) const {
    const cache::PortCache& c = services.cache(port);
    return {c.i32(FG_PIXELFORMAT), c.i32(FG_VANTAGEPOINT), c.u32(FG_SENSORWIDTH), c.u32(FG_SENSORHEIGHT),
            c.u32(FG_WIDTH),       c.u32(FG_HEIGHT),       c.u32(FG_XOFFSET),     c.u32(FG_YOFFSET)};
}

void GeometryFamily::setPixelFormat(int port, int32_t code, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& cache = services.cache(port);
        storeThenApply(cache.i32(FG_PIXELFORMAT), code, [&] {
            const uint32_t depth = geometry::componentDepth(code);
            services.setQorParam(Qor::Buffer_0_PixelFormat, port, &depth, FG_PARAM_TYPE_UINT32_T);
            const int32_t vantagePoint = cache.i32(FG_VANTAGEPOINT);
            if (services.profile().colour == ColourKind::mosaic)
                updateBayerInit(port, geometry::bayerPatternOf(code), vantagePoint);
            const State s = geometryOf(port);
            setBufferGeometry(port, s.sensorWidth, s.sensorHeight, vantagePoint, vantagePoint, s.xOffset, s.width,
                              s.yOffset, s.height, depth);
        });
        for (SdkParam dependent : refreshedBy(FG_PIXELFORMAT))
            updateDynamicRange(port, dependent);
    });
}

void GeometryFamily::setVantagePoint(int port, int32_t vantagePoint, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& cache = services.cache(port);
        const int32_t previous = cache.i32(FG_VANTAGEPOINT);
        storeThenApply(cache.i32(FG_VANTAGEPOINT), vantagePoint, [&] {
            checkHorizontal(port);
            checkVertical(port);
            const State s = geometryOf(port);
            setBufferGeometry(port, s.sensorWidth, s.sensorHeight, previous, vantagePoint, s.xOffset, s.width,
                              s.yOffset, s.height, geometry::componentDepth(s.pixelFormat));
            if (services.profile().colour == ColourKind::mosaic)
                updateBayerInit(port, bayerPatternCode[size_t(port)], vantagePoint);
        });
        for (SdkParam dependent : refreshedBy(FG_VANTAGEPOINT))
            updateDynamicRange(port, dependent);
    });
}

void GeometryFamily::setSizeOrOffset(int port, SdkParam param, uint32_t value, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        const geometry::Limits limits = geometry::limitsOf(services.profile());
        cache::PortCache& cache = services.cache(port);
        // The static check took the published minimum; the maximum follows
        // from the other sizes and the design's memory (read even for a value
        // above the published maximum), and the step (width and x offset)
        // comes after it: a value both too large and off the step is too
        // large.
        const State before = geometryOf(port);
        const int64_t maximum =
            currentMaximum(services, port, param, before, limits, geometry::checkedMemoryNeedOf(param, before));
        if (maximum < int64_t(geometry::minimumOf(param, limits))) throw kErrValueRefused;  // no value fits
        if (value > maximum) throw kErrValueRefused;
        rules::checkStep(services.profile(), port, param, value);

        storeThenApply(cache.u32(param), value, [&] {
            if (isHorizontal(param))
                checkHorizontal(port);
            else
                checkVertical(port);
            const State s = geometryOf(port);
            setBufferGeometry(port, s.sensorWidth, s.sensorHeight, s.vantagePoint, s.vantagePoint, s.xOffset, s.width,
                              s.yOffset, s.height, geometry::componentDepth(s.pixelFormat));
            if (limits.lineScan && (param == FG_HEIGHT || param == FG_YOFFSET)) services.imageGeometryChanged(port);
            if (limits.bayer) updateBayerInit(port, bayerPatternCode[size_t(port)], s.vantagePoint);
        });
        for (SdkParam dependent : refreshedBy(param))
            updateDynamicRange(port, dependent);
    });
}

void GeometryFamily::checkHorizontal(int port) const {
    if (!geometry::horizontallyContained(geometryOf(port), geometry::limitsOf(services.profile())))
        throw kErrValueRefused;
}

void GeometryFamily::checkVertical(int port) const {
    if (!geometry::verticallyContained(geometryOf(port), geometry::limitsOf(services.profile())))
        throw kErrValueRefused;
}

// The buffer is written in an order that never shows the design a mirrored
// frame taller than the sensor height it knows: from a top vantage point the
// real height goes first and the vertical mirror after it, back to a top one
// the mirror goes off before the height becomes 1.
void GeometryFamily::setBufferGeometry(int port, uint32_t sensorWidth, uint32_t sensorHeight,
                                       int32_t previousVantagePoint, int32_t vantagePoint, uint32_t xOffset,
                                       uint32_t width, uint32_t yOffset, uint32_t height, uint32_t depth) {
    const bool right = geometry::isRight(vantagePoint);
    const bool bottom = geometry::isBottom(vantagePoint);
    // A left vantage point gives the buffer the region's right edge as its
    // sensor width; only a configuration file can cache a region whose edge
    // does not fit 32 bits, and such a region is refused.
    const uint64_t rightEdge = uint64_t(xOffset) + width;
    if (!right && rightEdge > UINT32_MAX) throw kErrValueRefused;
    if (depth == 0) throw kErrValueRefused;  // a cached pixel format without a depth

    struct Write {
        Qor param;
        uint32_t value;
        FgParamTypes type = FG_PARAM_TYPE_UINT32_T;
    };
    const Write sensorHeightWrite{Qor::Buffer_0_SensorHeight, bottom ? sensorHeight : 1u};
    const Write mirrors[] = {{Qor::Buffer_0_XMirror, right ? 1u : 0u},
                             {Qor::Buffer_0_YMirror, bottom ? 1u : 0u, FG_PARAM_TYPE_INT32_T}};
    const bool heightFirst = !geometry::isBottom(previousVantagePoint);

    const auto write = [&](const Write& w) { services.setQorParam(w.param, port, &w.value, w.type); };
    write({Qor::Buffer_0_SensorWidth, right ? sensorWidth : uint32_t(rightEdge)});
    if (heightFirst) write(sensorHeightWrite);
    for (const Write& w : mirrors)
        write(w);
    if (!heightFirst) write(sensorHeightWrite);
    write({Qor::Buffer_0_PixelFormat, depth});
    write({Qor::Buffer_0_XLength, width});
    write({Qor::Buffer_0_XOffset, xOffset});
    write({Qor::Buffer_0_YLength, height});
    if (services.profile().scan == ScanKind::area) write({Qor::Buffer_0_YOffset, yOffset});
}

void GeometryFamily::updateDynamicRange(int port, SdkParam param) noexcept {
    try {
        RegisterInfo* record = services.parameterRecord(port, param);
        if (record == nullptr) return;
        const State s = geometryOf(port);
        const int64_t maximum = currentMaximum(services, port, param, s, geometry::limitsOf(services.profile()),
                                               geometry::memoryNeedOf(param, s));
        // A region that leaves no room publishes nothing rather than a
        // wrapped maximum.
        if (maximum >= 0 && maximum <= int64_t(UINT32_MAX)) record->value.u32.max = uint32_t(maximum);
    } catch (int) {
        // The record keeps its maximum.
    }
}

}  // namespace kelo::applet
