// The lookup-table family of a port: the processing table, the user tables
// and the lookup-table files.
#pragma once

#include <span>

#include <cstdint>

#include "family/Binding.h"
#include "family/Family.h"

namespace kelo::applet {

class LutFamily : public family::Family {
public:
    // Its binding table, after the class.
    static constexpr std::span<const family::Binding> bindingTable();
    using Family::Family;

    void setLutType(int port, int32_t type, bool throwOnError);
    void setLutEnable(int port, int32_t enable, bool throwOnError);
    // FG_PROCESSING_OFFSET, _GAIN and _GAMMA.
    void setProcessingValue(int port, catalogue::SdkParam param, double value, bool throwOnError);
    void setProcessingInvert(int port, int32_t invert, bool throwOnError);
    // FG_LUT_VALUE_RED, _GREEN, _BLUE and FG_LUT_VALUE: one element or a run.
    void setLutValues(int port, catalogue::SdkParam param, family::LutFieldValue value, bool throwOnError);
    void setLutCustomFile(int port, const char* path, bool throwOnError);
    void setLutSaveFile(int port, const char* path, bool throwOnError);
    // FG_LUT_IMPLEMENTATION_TYPE, FG_LUT_IN_BITS and FG_LUT_OUT_BITS, from the
    // profile.
    void getLutProperty(int port, catalogue::SdkParam param, int32_t* out);
    // Computes the processing table from the cached values and writes every
    // table of the port; raises the host's code of the first failed write.
    void updateLutProcessing(int port);
    // Reads a lookup-table file into the port's tables and writes them:
    // -2076 for a missing file, -5001 for one that cannot be read.
    void loadLutFile(int port, const char* path);
    // The same for a port whose type is the user file; nothing for another
    // type or a null or empty path.
    void loadUserFile(int port, const char* path);

private:
    // The port's tables to the design, and the access words the table's
    // source gives.
    void writeLutTables(int port);
    void writeLutAccessWords(int port, bool customFile);
};

namespace bindings {
using L = LutFamily;

// clang-format off
inline constexpr family::Binding kLutBindings[] = {
    {FG_LUT_ENABLE, lutEnable, setter<&L::setLutEnable>()},
    {FG_LUT_TYPE, all, setter<&L::setLutType>()},
    {FG_LUT_IMPLEMENTATION_TYPE, all, {}, getter<&L::getLutProperty>()},
    {FG_LUT_IN_BITS, all, {}, getter<&L::getLutProperty>()},
    {FG_LUT_OUT_BITS, all, {}, getter<&L::getLutProperty>()},
    {FG_LUT_VALUE_RED, mosaic | color, setter<&L::setLutValues>()},
    {FG_LUT_VALUE_GREEN, mosaic | color, setter<&L::setLutValues>()},
    {FG_LUT_VALUE_BLUE, mosaic | color, setter<&L::setLutValues>()},
    {FG_LUT_VALUE, mono, setter<&L::setLutValues>()},
    {FG_LUT_CUSTOM_FILE, all, setter<&L::setLutCustomFile>(), &family::cachedText},
    {FG_LUT_SAVE_FILE, all, setter<&L::setLutSaveFile>(), &family::cachedText},
    {FG_PROCESSING_OFFSET, all, setter<&L::setProcessingValue>()},
    {FG_PROCESSING_GAIN, all, setter<&L::setProcessingValue>()},
    {FG_PROCESSING_GAMMA, all, setter<&L::setProcessingValue>()},
    {FG_PROCESSING_INVERT, all, setter<&L::setProcessingInvert>()},
};
// clang-format on
}  // namespace bindings
using bindings::kLutBindings;

constexpr std::span<const family::Binding> LutFamily::bindingTable() { return kLutBindings; }

}  // namespace kelo::applet
