// The port's lookup tables: the processing table computed from offset,
// gain, gamma and invert, the user tables written element by element or
// loaded from a lookup-table file, the table file written on request, and
// the access words that follow the table's source.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "files/Fg_LutFileParser.h"
#include "lut/LutFamily.h"
#include "setter/SetterSupport.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet {
namespace {

using cache::LutChannel;
using catalogue::Qor;
using catalogue::SdkParam;
using setter::storeThenApply;

using namespace kelo::errors;

namespace tables = catalogue::enum_tables;
constexpr int32_t kLutTypeUserFile = tables::symbolValue(tables::AcqLutTypes, "LUT_TYPE_CUSTOM");
constexpr int32_t kLutTypeProcessing = tables::symbolValue(tables::AcqLutTypes, "LUT_TYPE_PROCESSING");
// FG_LUT_ENABLE and FG_PROCESSING_INVERT.
constexpr int32_t kOn = tables::symbolValue(tables::OnOff, "FG_ON");
using family::access::kReadOnly;
using family::access::kWritable;

// The custom file is writable while the type is the user file (mode 1), the
// processing values while the processing table is in use (mode 1).
constexpr family::ModeAccess<2> kCustomFileAccess[] = {{SdkParam::FG_LUT_CUSTOM_FILE, {kReadOnly, kWritable}}};
constexpr family::ModeAccess<2> kProcessingAccess[] = {
    {SdkParam::FG_PROCESSING_GAIN, {kReadOnly, kWritable}},
    {SdkParam::FG_PROCESSING_GAMMA, {kReadOnly, kWritable}},
    {SdkParam::FG_PROCESSING_OFFSET, {kReadOnly, kWritable}},
    {SdkParam::FG_PROCESSING_INVERT, {kReadOnly, kWritable}},
};

// A port's tables in write order, each with its design parameter.
struct ChannelTarget {
    LutChannel channel;
    Qor content;
};
constexpr ChannelTarget kColourTargets[] = {
    {LutChannel::red, Qor::LookupTable_R_LUTcontent},
    {LutChannel::green, Qor::LookupTable_G_LUTcontent},
    {LutChannel::blue, Qor::LookupTable_B_LUTcontent},
};
constexpr ChannelTarget kGrayTargets[] = {{LutChannel::gray, Qor::LookupTable_LookupTable_LUTcontent}};

std::span<const ChannelTarget> targetsOf(const DeliverableProfile& profile) {
    if (profile.colour == ColourKind::mono) return kGrayTargets;
    return kColourTargets;
}

Qor contentOf(SdkParam param) {
    const LutChannel channel = cache::lutChannelOf(param);
    for (const ChannelTarget& t : kColourTargets)
        if (t.channel == channel) return t.content;
    return Qor::LookupTable_LookupTable_LUTcontent;
}

struct FreeDeleter {
    void operator()(int32_t* p) const { std::free(p); }
};

// One entry of the processing table from its base, the gained and offset
// input gain * (offset + index / (n - 1)): the base's power, scaled to the
// output maximum and rounded, then inverted when asked and limited to
// 0..maximum. A result that is not finite (of either sign: a base of -0 with
// a negative gamma gives -inf) or beyond a 32-bit integer counts as above the
// maximum and is never converted. With gamma exactly 1 the power is the base
// itself (pow(x, 1) is x), so none is taken.
[[gnu::always_inline]] inline int32_t lutProcessingEntry(double base, double gamma, int32_t invert, uint32_t maximum) {
    int64_t v = 0;
    if (base >= 0) {
        const double power = gamma == 1.0 ? base : std::pow(base, 1.0 / gamma);
        const double scaled = power * double(maximum) + 0.5;
        v = std::isfinite(scaled) && scaled < 2147483648.0 ? int64_t(scaled) : int64_t(maximum) + 1;
    }
    if (invert == kOn) v = int64_t(maximum) - v;
    return int32_t(std::clamp<int64_t>(v, 0, maximum));
}

// lutProcessingEntry with a gamma of 1, in 32-bit integers and without
// branches, so that the compiler can run it on several entries at once. The
// same numbers: for a base of 0 or more the scaled value is at least 0.5,
// so only its upper bound (failed by +inf and NaN too) decides whether it
// converts; a converted value lies in 0..2^31 - 1, and the maximum (below
// 2^31 - 1) less it still fits. Only values in that range are converted
// (a negative base's, discarded anyway, may lie below every integer).
[[gnu::always_inline]] inline int32_t identityEntry(double base, bool invert, int32_t maximum) {
    const double scaled = base * double(maximum) + 0.5;
    const int32_t converted = scaled >= 0.0 && scaled < 2147483648.0 ? int32_t(scaled) : maximum + 1;
    int32_t v = base >= 0 ? converted : 0;
    v = invert ? maximum - v : v;
    return std::clamp(v, 0, maximum);
}

}  // namespace

void LutFamily::writeLutTables(int port) {
    cache::PortCache& cache = services.cache(port);
    for (const ChannelTarget& t : targetsOf(services.profile())) {
        std::vector<int32_t>& table = cache.lut(t.channel);
        FieldParameterAccess run{FG_PARAM_TYPE_UINT32_T, 0, uint32_t(table.size()), {}};
        run.p_int32_t = table.data();
        services.setQorParam(t.content, port, &run, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS);
    }
}

void LutFamily::updateLutProcessing(int port) {
    cache::PortCache& cache = services.cache(port);
    const auto targets = targetsOf(services.profile());
    std::vector<int32_t>& first = cache.lut(targets[0].channel);
    const uint32_t n = uint32_t(first.size());
    const double offset = cache.f64(SdkParam::FG_PROCESSING_OFFSET);
    const double gain = cache.f64(SdkParam::FG_PROCESSING_GAIN);
    const double gamma = cache.f64(SdkParam::FG_PROCESSING_GAMMA);
    const int32_t invert = cache.i32(SdkParam::FG_PROCESSING_INVERT);
    const uint32_t maximum = services.profile().description.lutMaximum;
    // Block by block: first the bases, in a loop of fixed length without
    // branches that the compiler turns into vector divisions (the table's
    // main cost; each quotient is the same correctly rounded one), then the
    // entries, the common gamma of 1 in a loop of its own. Indices stay far
    // below 2^31, so the signed conversion gives the same doubles.
    constexpr uint32_t kBlock = 256;
    double bases[kBlock];
    int32_t entries[kBlock];
    const double divisor = double(n - 1);
    int32_t* out = first.data();
    for (uint32_t start = 0; start < n; start += kBlock) {
        for (uint32_t k = 0; k < kBlock; ++k)
            bases[k] = gain * (offset + double(int32_t(start + k)) / divisor);
        const uint32_t count = std::min(kBlock, n - start);
        if (gamma == 1.0 && maximum < uint32_t(INT32_MAX)) {
            for (uint32_t k = 0; k < kBlock; ++k)
                entries[k] = identityEntry(bases[k], invert == 1, int32_t(maximum));
            std::copy_n(entries, count, out + start);
        } else
            for (uint32_t k = 0; k < count; ++k)
                out[start + k] = lutProcessingEntry(bases[k], gamma, invert, maximum);
    }
    // Every channel gets the same table.
    for (const ChannelTarget& t : targets.subspan(1))
        cache.lut(t.channel) = first;
    writeLutTables(port);
}

// Reads the port's custom file into its tables and writes them to the
// design. The tables hold the file's entries from index 0 on, as many as
// the file has (at most the table's length); the others stay.
void LutFamily::loadLutFile(int port, const char* path) {
    cache::PortCache& cache = services.cache(port);
    Fg_LutFileParser parser;
    if (!Fg_LutFileParser::checkFileExist(path)) throw kErrNoSuchFile;
    const auto targets = targetsOf(services.profile());
    LookupTable_s tables[3] = {};
    for (size_t i = 0; i < targets.size(); ++i)
        tables[i] = {nullptr, int32_t(targets[i].channel), services.profile().description.lutElements, 0, 0};
    const int result = targets.size() == 1 ? parser.getLutFromFile(path, &tables[0], "[gray]")
                                           : parser.getLutFromFile(path, &tables[0], &tables[1], &tables[2]);
    std::unique_ptr<int32_t, FreeDeleter> owned[3];
    for (size_t i = 0; i < targets.size(); ++i)
        owned[i].reset(tables[i].values);
    if (result != 0) throw kErrFileAccess;
    for (size_t i = 0; i < targets.size(); ++i) {
        std::vector<int32_t>& table = cache.lut(targets[i].channel);
        if (tables[i].values == nullptr) continue;
        const size_t count = std::min<size_t>(tables[i].nrOfElements, table.size());
        std::copy_n(tables[i].values, count, table.begin());
    }
    writeLutTables(port);
}

void LutFamily::loadUserFile(int port, const char* path) {
    if (path == nullptr || path[0] == '\0' || services.cache(port).i32(SdkParam::FG_LUT_TYPE) != kLutTypeUserFile)
        return;
    loadLutFile(port, path);
}

void LutFamily::writeLutAccessWords(int port, bool customFile) {
    const cache::PortCache& cache = services.cache(port);
    const int32_t type = cache.i32(SdkParam::FG_LUT_TYPE);
    if (customFile) family::writeAccessWords(services, port, kCustomFileAccess, type == kLutTypeUserFile ? 1 : 0);
    const bool hasEnable = deliverables::lutEnable.contains(services.profile().deliverable);
    const bool open = type == kLutTypeProcessing && (!hasEnable || cache.i32(SdkParam::FG_LUT_ENABLE) == kOn);
    family::writeAccessWords(services, port, kProcessingAccess, open ? 1 : 0);
}

void LutFamily::setLutType(int port, int32_t type, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& cache = services.cache(port);
        storeThenApply(cache.i32(SdkParam::FG_LUT_TYPE), type, [&] {
            if (type == kLutTypeProcessing)
                updateLutProcessing(port);
            else if (const std::string& path = cache.text(SdkParam::FG_LUT_CUSTOM_FILE); !path.empty())
                loadLutFile(port, path.c_str());
        });
        writeLutAccessWords(port, true);
    });
}

void LutFamily::setProcessingValue(int port, SdkParam param, double value, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& cache = services.cache(port);
        storeThenApply(cache.f64(param), value, [&] {
            if (cache.i32(SdkParam::FG_LUT_TYPE) == kLutTypeProcessing) updateLutProcessing(port);
        });
    });
}

void LutFamily::setProcessingInvert(int port, int32_t invert, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        cache::PortCache& cache = services.cache(port);
        storeThenApply(cache.i32(SdkParam::FG_PROCESSING_INVERT), invert, [&] {
            if (cache.i32(SdkParam::FG_LUT_TYPE) == kLutTypeProcessing) updateLutProcessing(port);
        });
    });
}

void LutFamily::setLutEnable(int port, int32_t enable, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        storeThenApply(services.cache(port).i32(SdkParam::FG_LUT_ENABLE), enable, [&] {
            writeLutAccessWords(port, false);
            const uint32_t value = uint32_t(enable);
            services.setQorParam(Qor::LookupTable_EnableLUT_Value, port, &value, FG_PARAM_TYPE_UINT32_T);
        });
    });
}

// One element (FieldParameterInt_s) or a run (FieldParameterAccess) of a
// channel: the cache takes the new values, the caller's record goes to the
// design unchanged, and a refused write puts the old entries back.
void LutFamily::setLutValues(int port, SdkParam param, family::LutFieldValue value, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        std::vector<int32_t>& table = services.cache(port).lut(cache::lutChannelOf(param));
        const uint32_t n = uint32_t(table.size());
        const uint32_t maximum = services.profile().description.lutMaximum;
        const Qor content = contentOf(param);
        if (const FieldParameterInt_s* element = value.element; value.range == nullptr) {
            if (element == nullptr || element->index >= n || uint32_t(element->value) > maximum) throw kErrValueRefused;
            storeThenApply(table[element->index], element->value,
                           [&] { services.setQorParam(content, port, element, FG_PARAM_TYPE_STRUCT_FIELDPARAMINT); });
            return;
        }
        const FieldParameterAccess* run = value.range;
        if (run->index >= n || run->count > n || run->index > n - run->count) throw kErrValueRefused;
        if ((run->vtype != FG_PARAM_TYPE_INT32_T && run->vtype != FG_PARAM_TYPE_UINT32_T &&
             run->vtype != FG_PARAM_TYPE_STRUCT_FIELDPARAMINT) ||
            run->p == nullptr)
            throw kErrInvalidParameter;
        if (run->count != 0 && uint32_t(run->p_int32_t[0]) > maximum) throw kErrValueRefused;
        // Elements of type 4098 are handed to the host but not taken into the
        // port's table.
        const uint32_t cached = run->vtype == FG_PARAM_TYPE_STRUCT_FIELDPARAMINT ? 0 : run->count;
        const auto first = table.begin() + run->index;
        const std::vector<int32_t> old(first, first + cached);
        std::copy_n(run->p_int32_t, cached, first);
        try {
            services.setQorParam(content, port, run, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS);
        } catch (...) {
            std::copy(old.begin(), old.end(), first);
            throw;
        }
    });
}

void LutFamily::setLutCustomFile(int port, const char* path, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        if (path == nullptr) throw kErrValueRefused;
        cache::PortCache& cache = services.cache(port);
        storeThenApply(cache.text(SdkParam::FG_LUT_CUSTOM_FILE), std::string(path), [&] {
            if (cache.i32(SdkParam::FG_LUT_TYPE) == kLutTypeUserFile && path[0] != '\0') loadLutFile(port, path);
        });
    });
}

void LutFamily::getLutProperty(int, SdkParam param, int32_t* out) {
    const ReadConstants& constants = services.profile().constants;
    switch (param) {
    case SdkParam::FG_LUT_IMPLEMENTATION_TYPE: *out = constants.lutImplementation; return;
    case SdkParam::FG_LUT_IN_BITS: *out = constants.lutInBits; return;
    default: *out = constants.processingBits; return;
    }
}

void LutFamily::setLutSaveFile(int port, const char* path, bool throwOnError) {
    setter::runSetter(throwOnError, [&] {
        if (path == nullptr) throw kErrValueRefused;
        cache::PortCache& cache = services.cache(port);
        storeThenApply(cache.text(SdkParam::FG_LUT_SAVE_FILE), std::string(path), [&] {
            if (path[0] == '\0') return;
            const auto targets = targetsOf(services.profile());
            LookupTable_s tables[3] = {};
            for (size_t i = 0; i < targets.size(); ++i) {
                std::vector<int32_t>& table = cache.lut(targets[i].channel);
                tables[i] = {table.data(), int32_t(targets[i].channel), uint32_t(table.size()), 0, 0};
            }
            Fg_LutFileParser parser;
            const int result = targets.size() == 1 ? parser.saveLutToFile(path, &tables[0])
                                                   : parser.saveLutToFile(path, &tables[0], &tables[1], &tables[2]);
            if (result != 0) throw kErrFileAccess;
        });
    });
}

}  // namespace kelo::applet
