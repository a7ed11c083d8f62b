// The output-format stage at the end of a port's pipeline: a selector over
// the design's conversion paths (one per output format) and a shifter that
// places the significant bits. Format, alignment and custom shift all end in
// the same route update; each setter restores only its own value.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/OutputFormats.h"
#include "design/DesignTexts.h"
#include "geometry/GeometryFamily.h"
#include "geometry/GeometryRules.h"
#include "setter/SetterSupport.h"

namespace kelo::applet {
namespace {

using catalogue::Qor;
using catalogue::SdkParam;
using geometry::kErrAccessRefused;
using geometry::kErrValueRefused;

}  // namespace

// Selects the input that delivers `format`, switches every other input's
// conversion path to discard its data, and writes the shift for the cached
// alignment.
void GeometryFamily::updateOutputRoute(int port, int32_t format) {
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
        if (input.flag && services.setHostParameter(input.trashEnableId, &trash, 0, FG_PARAM_TYPE_UINT32_T) != 0)
            throw kErrAccessRefused;
    }
    if (selected < 0) throw kErrValueRefused;

    const cache::PortCache& cache = services.cache(port);
    const uint32_t shift = uint32_t(geometry::outputShift(cache.i32(SdkParam::FG_BITALIGNMENT), inputs.maxBits, depth,
                                                          services.profile().constants.processingBits,
                                                          cache.u32(SdkParam::FG_CUSTOM_BIT_SHIFT_RIGHT)));
    const uint32_t source = uint32_t(selected);
    services.setQorParam(Qor::OutputFormat_DynamicShift_Shift_Value, port, &shift, FG_PARAM_TYPE_UINT32_T);
    services.setQorParam(Qor::OutputFormat_FG_FORMAT_SelectSource, port, &source, FG_PARAM_TYPE_UINT32_T);
}

void GeometryFamily::setOutputFormat(int port, int32_t format, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        setter::storeThenApply(services.cache(port).i32(SdkParam::FG_FORMAT), format,
                               [&] { updateOutputRoute(port, format); });
        // The custom shift may go up to the new format's bits less one.
        if (RegisterInfo* record = services.parameterRecord(port, SdkParam::FG_CUSTOM_BIT_SHIFT_RIGHT))
            if (const auto largest = geometry::largestCustomShift(format)) record->value.u32.max = *largest;
    });
}

void GeometryFamily::setBitAlignment(int port, int32_t alignment, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& cache = services.cache(port);
        setter::storeThenApply(cache.i32(SdkParam::FG_BITALIGNMENT), alignment,
                               [&] { services.apply(port, SdkParam::FG_FORMAT, cache.i32(SdkParam::FG_FORMAT)); });
    });
}

void GeometryFamily::setCustomBitShiftRight(int port, uint32_t shift, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& cache = services.cache(port);
        const auto largest = geometry::largestCustomShift(cache.i32(SdkParam::FG_FORMAT));
        if (!largest) throw kErrAccessRefused;
        if (shift > *largest) throw kErrValueRefused;  // the format's bits less one
        setter::storeThenApply(cache.u32(SdkParam::FG_CUSTOM_BIT_SHIFT_RIGHT), shift, [&] {
            services.apply(port, SdkParam::FG_BITALIGNMENT, cache.i32(SdkParam::FG_BITALIGNMENT));
        });
    });
}

void GeometryFamily::getPixelDepth(int, int32_t* out) { *out = services.profile().constants.processingBits; }

// The port's selector inputs, and the Bayer pattern the geometry starts
// with.
void GeometryFamily::startPort(int port) {
    readOutputFormatInputs(port);
    if (services.profile().colour == ColourKind::mosaic) bayerPatternCode[size_t(port)] = 2;
}

// Process 1 reads its input flags with DMA index 0, its other texts with its
// own index.
void GeometryFamily::readOutputFormatInputs(int port) {
    const std::string prefix = design::processPrefix(port) + "OutputFormat_";
    cache::OutputFormatInputs& table = outputFormatInputs[size_t(port)];
    table.count = design::readCount(services, prefix + "FG_FORMAT_NoOfInputs", port);
    std::array<char, design::kCountSize> bits{};
    table.maxBits = services.readDesignText(prefix + "FG_FORMAT_MaxBits", port, bits.data(), bits.size())
                        ? 10 * (bits[0] - '0') + (bits[1] - '0')
                        : 0;
    table.inputs.resize(size_t(std::max(table.count, 0)));
    for (int k = 0; k < table.count; ++k) {
        cache::OutputFormatInput& input = table.inputs[size_t(k)];
        std::array<char, design::kTextSize> text{};
        if (!services.readDesignText(prefix + "FG_FORMAT_Input" + design::indexDigit(k), port, text.data(),
                                     text.size()))
            throw kErrAccessRefused;
        const catalogue::OutputFormat* format = catalogue::findOutputFormat(std::string_view(text.data()));
        if (format == nullptr) throw kErrAccessRefused;
        input.formatCode = format->code;
        input.bitDepth = format->bitDepth;

        if (!services.readDesignText(prefix + "FG_FORMAT_InputFlag" + design::indexDigit(k), 0, text.data(),
                                     text.size()))
            throw kErrAccessRefused;
        input.flag = text[0] == '1';
        const std::string trashEnable = prefix + "Convert" + design::indexDigit(k) + "_VirtualTrash_EnableTrash_Value";
        input.trashEnableId = input.flag ? services.designParameterId(trashEnable.c_str()) : 0;
    }
}

}  // namespace kelo::applet
