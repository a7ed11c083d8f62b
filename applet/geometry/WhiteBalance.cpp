// White balance of the colour deliverables and the start pattern of the
// Bayer deliverables' demosaicing.
#include "geometry/GeometryFamily.h"
#include "geometry/GeometryRules.h"
#include "setter/SetterSupport.h"

namespace kelo::applet {
namespace {

using catalogue::Qor;
using catalogue::SdkParam;

// The design coefficient of a factor: in the demosaicing of the Bayer
// deliverables, in the white balance of the RGB ones.
Qor coefficientOf(SdkParam factor, bool bayer) {
    switch (factor) {
    case SdkParam::FG_SCALINGFACTOR_RED:
        return bayer ? Qor::Bayer_White_RedCoefficient : Qor::WhiteBalance_White_RedCoefficient;
    case SdkParam::FG_SCALINGFACTOR_GREEN:
        return bayer ? Qor::Bayer_White_GreenCoefficient : Qor::WhiteBalance_White_GreenCoefficient;
    default: return bayer ? Qor::Bayer_White_BlueCoefficient : Qor::WhiteBalance_White_BlueCoefficient;
    }
}

}  // namespace

void GeometryFamily::setScalingFactor(int port, SdkParam factor, double value, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        setter::storeThenApply(services.cache(port).f64(factor), value, [&] {
            services.setQorParam(coefficientOf(factor, services.profile().colour == ColourKind::mosaic), port, &value,
                                 FG_PARAM_TYPE_DOUBLE);
        });
    });
}

// The pattern is kept even when a write fails: the caller restores its own
// value, and the next geometry change writes the pattern again.
void GeometryFamily::updateBayerInit(int port, int32_t pattern, int32_t vantagePoint) {
    bayerPatternCode[size_t(port)] = pattern;
    const int32_t code = geometry::bayerStartCode(pattern, vantagePoint, geometryOf(port));
    services.setQorParam(Qor::Bayer_White_BayerInit, port, &code, FG_PARAM_TYPE_INT32_T);
    services.setQorParam(Qor::Bayer_Bayer_BayerInit, port, &code, FG_PARAM_TYPE_INT32_T);
}

}  // namespace kelo::applet
