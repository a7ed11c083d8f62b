// The port sections of a configuration file: saveConfig writes one section
// per DMA port, loadConfig reads them back in two phases per port (first the
// cache, then the setters). The keys, their order and their forms follow from
// the catalogue rows (catalogue/SdkRows.h, catalogue/ConfigKeys.h).
//
// Neither takes the parameter lock (the framework's entry points hold it
// around them). A row whose family has not bound its getter yet is saved from
// the cache; one without a setter is read in both phases but not applied.
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "FgQorWrapperImpl.h"
#include "catalogue/ConfigKeys.h"
#include "catalogue/SdkRows.h"
#include "files/Fg_ConfigFileParser.h"
#include "kelo/types.h"
#include "logging/LogMessage.h"
#include "rules/StaticRules.h"

namespace kelo::applet {
namespace {

using catalogue::KeyForm;
using catalogue::Persist;
using catalogue::ReadKind;
using catalogue::SdkRow;
using catalogue::WriteType;

constexpr unsigned int kWarningLevel = 4;

// A getter writes a text value into a buffer of this size: the longest text
// a text parameter holds, whole.
constexpr size_t kTextCapacity = KELO_TEXT_MAX_LENGTH + 1;

// ---------------------------------------------------------------- checks of the keys

// A read-only row names its form and is never read back; a writable one is
// written with a type the file has a form for.
constexpr bool formsFitRows() {
    for (const SdkRow& row : catalogue::kSdkRows) {
        if (row.persist == Persist::none) {
            if (row.form) return false;
            continue;
        }
        const bool readOnly = row.write == WriteType::readOnly;
        if (readOnly != row.form.has_value()) return false;
        if (readOnly && row.persist != Persist::savedOnly) return false;
        if (row.write == WriteType::u64 || row.write == WriteType::lutField) return false;
    }
    return true;
}
static_assert(formsFitRows(), "configuration keys have a file form");

// ---------------------------------------------------------------- per-row lookups

// What the file holds of a catalogue row.
struct RowKey {
    Persist persist = Persist::none;
    KeyForm form = KeyForm::integer;
};

constexpr RowKey keyOf(const SdkRow& row) { return {row.persist, catalogue::formOf(row)}; }

// Whether a read of the row needs a getter its family has not bound yet.
bool getterMissing(const SdkRow& row) {
    if (row.answer() != ReadKind::getter && row.answer() != ReadKind::text) return false;
    const dispatch::Binding* binding = dispatch::bindingOf(row);
    return binding == nullptr || binding->get == nullptr;
}

// The type code a typed write of the row's value carries.
FgParamTypes typeOf(const SdkRow& row) { return dispatch::typeCodeOf(row.write); }

// One key's value in its file form.
struct KeyValue {
    int32_t integer = 0;
    double real = 0;
    int64_t int64 = 0;
    // Whole, as the file holds it: one longer than a text parameter may be
    // is refused by the static rule like any other value.
    std::string text;

    const void* forSetter(KeyForm form) const {
        switch (form) {
        case KeyForm::real: return &real;
        case KeyForm::text: return text.c_str();
        case KeyForm::int64: return &int64;
        case KeyForm::integer: break;
        }
        return &integer;
    }
};

// Checks a value read from the file against the row's static rule; an
// integer key of an unsigned row holds the value's bits.
void checkKey(const rules::StaticRule& rule, const SdkRow& row, const KeyValue& value) {
    switch (keyOf(row).form) {
    case KeyForm::integer:
        return rules::check(rule,
                            row.write == WriteType::u32 ? int64_t(uint32_t(value.integer)) : int64_t(value.integer));
    case KeyForm::real: return rules::check(rule, value.real);
    case KeyForm::text: return rules::check(rule, value.text);
    case KeyForm::int64: return;
    }
}

void logRefusedKey(const kelo::tools::logging::Logger* logger, int port, const SdkRow& row) {
    kelo::tools::logging::logMessage(logger, kWarningLevel, [&] {
        return std::string("configuration key '") + row.name() + "' of port " + std::to_string(port) +
               ": value refused, the parameter keeps its previous value";
    });
}

// Reads a key of a port section: 0, or the reader's nonzero result.
int readKey(Fg_ConfigFileParser& parser, int port, const SdkRow& row, KeyValue& value) {
    switch (keyOf(row).form) {
    case KeyForm::integer: return parser.parseIntKeySection(port, row.name(), &value.integer);
    case KeyForm::real: return parser.parseDoubleKeySection(port, row.name(), &value.real);
    case KeyForm::text: return parser.parseKeySection(port, row.name(), value.text);
    case KeyForm::int64: break;
    }
    return -1;  // a 64-bit key is never read back
}

void writeKey(Fg_ConfigFileParser& parser, const SdkRow& row, const KeyValue& value) {
    switch (keyOf(row).form) {
    case KeyForm::integer: parser.writeConfigFileIntKey(row.name(), value.integer); return;
    case KeyForm::real: parser.writeConfigFileDoubleKey(row.name(), value.real); return;
    case KeyForm::text: parser.writeConfigFile(row.name(), value.text.c_str()); return;
    case KeyForm::int64: parser.writeConfigFileInt64Key(row.name(), value.int64); return;
    }
}

}  // namespace

// ---------------------------------------------------------------- saving

void FgQorWrapperImpl::saveConfig(Fg_ConfigFileParser& parser) {
    // The value a typed read of the row answers on the port at this moment,
    // in the key's file form; the cached value while the row's getter is
    // missing. A failing read raises its code.
    const auto readSaved = [this](int port, const SdkRow& row, KeyValue& value) {
        const cache::PortCache& cache = sdkParamCache[port];
        const bool fromCache = getterMissing(row);
        switch (keyOf(row).form) {
        case KeyForm::text:
            if (fromCache) {
                value.text = cache.text(row.param);
            } else {
                std::array<char, kTextCapacity> text{};
                dispatch::bindingOf(row)->get(*this, port, row.param, text.data(), FG_PARAM_TYPE_CHAR_PTR, text.size());
                value.text = text.data();
            }
            return;
        case KeyForm::integer:
            if (fromCache)
                std::memcpy(&value.integer, cache.bytes(row.param), sizeof value.integer);
            else
                getParameterWithType(row.id(), &value.integer, unsigned(port), FG_PARAM_TYPE_INT32_T);
            return;
        case KeyForm::real:
            if (fromCache)
                value.real = cache.f64(row.param);
            else
                getParameterWithType(row.id(), &value.real, unsigned(port), FG_PARAM_TYPE_DOUBLE);
            return;
        case KeyForm::int64:
            if (fromCache)
                std::memcpy(&value.int64, cache.bytes(row.param), sizeof value.int64);
            else
                getParameterWithType(row.id(), &value.int64, unsigned(port), FG_PARAM_TYPE_INT64_T);
            return;
        }
    };

    const catalogue::SdkCatalogue& rows = catalogue::sdkCatalogue(deliverable.deliverable);
    for (int port = 0; port < deliverable.portCount; ++port) {
        parser.writeConfigFileByPort(port);
        for (const SdkRow* row : rows.rows()) {
            if (keyOf(*row).persist == Persist::none) continue;
            KeyValue value;
            // A value that cannot be read leaves its key out; the section
            // goes on with the next key. Write failures are reported when
            // the file is closed.
            try {
                readSaved(port, *row, value);
            } catch (int) {
                continue;
            }
            writeKey(parser, *row, value);
        }
    }
}

// ---------------------------------------------------------------- loading

bool FgQorWrapperImpl::loadConfig(Fg_ConfigFileParser& parser) {
    // Stores a value read from the file as the port's cached value.
    const auto cacheValue = [this](int port, const SdkRow& row, const KeyValue& value) {
        cache::PortCache& cache = sdkParamCache[port];
        switch (row.write) {
        case WriteType::text: cache.text(row.param) = value.text; break;
        case WriteType::f64: cache.f64(row.param) = value.real; break;
        case WriteType::u32: cache.u32(row.param) = uint32_t(value.integer); break;
        default: cache.i32(row.param) = value.integer; break;
        }
    };

    const catalogue::SdkCatalogue& rows = catalogue::sdkCatalogue(deliverable.deliverable);
    try {
        for (int port = 0; port < deliverable.portCount; ++port) {
            for (family::Family* f : families)
                if (f != nullptr) f->configurationLoading(port);
            // Phase 1: every setter called afterwards sees the whole file in
            // the cache. A value its static rule refuses does not enter it.
            for (const SdkRow* row : rows.rows()) {
                if (!catalogue::cachedOnLoad(keyOf(*row).persist)) continue;
                KeyValue value;
                if (readKey(parser, port, *row, value) != 0) return false;
                try {
                    checkKey(rules::staticRule(deliverable, port, row->param), *row, value);
                } catch (int) {
                    logRefusedKey(getDefaultLogger(), port, *row);
                    continue;
                }
                cacheValue(port, *row, value);
            }
            // Phase 2: the setters, in the order of the file. A row whose
            // family has no setter yet is read but not applied.
            for (const SdkRow* row : rows.rows()) {
                if (!catalogue::appliedOnLoad(keyOf(*row).persist)) continue;
                KeyValue value;
                if (readKey(parser, port, *row, value) != 0) return false;
                const dispatch::Binding* binding = dispatch::bindingOf(*row);
                // (A refusal of a key phase 1 read was logged there.)
                if (binding != nullptr && binding->set.call != nullptr &&
                    !checkAndSet(port, *row, *binding, value.forSetter(keyOf(*row).form), typeOf(*row), false) &&
                    !catalogue::cachedOnLoad(keyOf(*row).persist))
                    logRefusedKey(getDefaultLogger(), port, *row);
            }
            for (family::Family* f : families)
                if (f != nullptr) f->configurationLoaded(port);
        }
    } catch (int) {
        return false;
    }
    return true;
}

}  // namespace kelo::applet
