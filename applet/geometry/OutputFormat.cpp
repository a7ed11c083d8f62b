// The output-format stage at the end of a port's pipeline: a selector over
// the design's conversion paths (one per output format) and a shifter that
// places the significant bits. Format, alignment and custom shift all end in
// the same route update; each setter restores only its own value.
#include <cstdint>

#include "FgQorWrapperImpl.h"
#include "setter/SetterSupport.h"
#include "geometry/GeometryRules.h"

namespace kelo::applet {
namespace {

using catalogue::Qor;
using catalogue::SdkParam;
using geometry::kErrAccessRefused;
using geometry::kErrValueRefused;

// Deepest component the processing keeps: the Bayer deliverables work with
// 14 bits, the others with 16.
int32_t processingDepth(const DeliverableProfile& p) { return p.colour == ColourKind::mosaic ? 14 : 16; }

}  // namespace

// Selects the input that delivers `format`, switches every other input's
// conversion path to discard its data, and writes the shift for the cached
// alignment.
void FgQorWrapperImpl::updateOutputRoute(int port, int32_t format) {
    const cache::OutputFormatInputs& inputs = outputFormatInputs[size_t(port)];
    if (inputs.count <= 0) throw kErrValueRefused;
    int32_t selected = -1;
    int32_t depth = 0;
    for (int32_t k = 0; k < inputs.count && k < int32_t(inputs.inputs.size()); ++k) {
        const cache::OutputFormatInput& input = inputs.inputs[size_t(k)];
        const uint32_t trash = input.formatCode == format ? 0 : 1;
        if (trash == 0) {
            selected = k;
            depth = input.bitDepth;
        }
        // The discard switches answer to DMA index 0 on every port.
        if (input.flag &&
            setUnwrappedParameterWithType(input.trashEnableId, &trash, 0, FG_PARAM_TYPE_UINT32_T) != 0)
            throw kErrAccessRefused;
    }
    if (selected < 0) throw kErrValueRefused;

    const cache::PortCache& cache = sdkParamCache[port];
    const uint32_t shift = uint32_t(geometry::outputShift(cache.i32(SdkParam::FG_BITALIGNMENT), inputs.maxBits,
                                                          depth, processingDepth(deliverable),
                                                          cache.u32(SdkParam::FG_CUSTOM_BIT_SHIFT_RIGHT)));
    const uint32_t source = uint32_t(selected);
    setQorParam(Qor::OutputFormat_DynamicShift_Shift_Value, port, &shift, FG_PARAM_TYPE_UINT32_T);
    setQorParam(Qor::OutputFormat_FG_FORMAT_SelectSource, port, &source, FG_PARAM_TYPE_UINT32_T);
}

void FgQorWrapperImpl::setOutputFormat(int port, int32_t format, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        setter::validate(format, setter::oneOf(deliverable.description.outputFormats));
        setter::storeThenApply(sdkParamCache[port].i32(SdkParam::FG_FORMAT), format,
                                 [&] { updateOutputRoute(port, format); });
        // The custom shift may go up to the new format's bits less one.
        if (RegisterInfo* record = parameterRecord(port, catalogue::sdkId(SdkParam::FG_CUSTOM_BIT_SHIFT_RIGHT)))
            if (const auto largest = geometry::largestCustomShift(format)) record->value.u32.max = *largest;
    });
}

void FgQorWrapperImpl::setBitAlignment(int port, int32_t alignment, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        setter::validate(alignment, setter::oneOf(catalogue::enum_tables::AlignmentModesBothWithCustom));
        cache::PortCache& cache = sdkParamCache[port];
        setter::storeThenApply(cache.i32(SdkParam::FG_BITALIGNMENT), alignment,
                                 [&] { setOutputFormat(port, cache.i32(SdkParam::FG_FORMAT), true); });
    });
}

void FgQorWrapperImpl::setCustomBitShiftRight(int port, uint32_t shift, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& cache = sdkParamCache[port];
        const auto largest = geometry::largestCustomShift(cache.i32(SdkParam::FG_FORMAT));
        if (!largest) throw kErrAccessRefused;
        setter::validate(shift, setter::inRange(0u, *largest));
        setter::storeThenApply(cache.u32(SdkParam::FG_CUSTOM_BIT_SHIFT_RIGHT), shift,
                                 [&] { setBitAlignment(port, cache.i32(SdkParam::FG_BITALIGNMENT), true); });
    });
}

}  // namespace kelo::applet
