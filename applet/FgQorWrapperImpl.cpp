// The applet object's construction, its start-up steps (run once each by
// Std_entry: initInternalMaps, retrieveIds, createUserParameters,
// executeInitRoutines, setDefaultValues), the name and info queries that
// read what start-up built, and the services the families reach. Start-up
// fills the name lookups before the host sees the object; the queries read
// them without a lock.
#include "FgQorWrapperImpl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Events.h"
#include "catalogue/SdkCatalogue.h"
#include "catalogue/SdkRows.h"
#include "description/DescriptionRows.h"
#include "description/DirectAccess.h"
#include "description/Fg_ParameterInfo.h"
#include "kelo/dsgnrt.h"
#include "logging/LogMessage.h"
#include "logging/Logging.h"
#include "setter/SetterSupport.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet {

namespace {

using namespace kelo::errors;

constexpr unsigned int kWarningLevel = 4;

// Hands the catalogue's start-up warnings to the applet's logger.
class LoggerWarnings final : public catalogue::WarningSink {
public:
    explicit LoggerWarnings(const kelo::tools::logging::Logger* logger) : logger(logger) {}
    bool enabled() const override { return logger != nullptr && logger->isEnabled(kWarningLevel); }
    void warn(std::string_view text) override {
        kelo::tools::logging::logMessage(logger, kWarningLevel, [text] { return text; });
    }

private:
    const kelo::tools::logging::Logger* logger;
};

}  // namespace

FgQorWrapperImpl::FgQorWrapperImpl(const DeliverableProfile& profile)
    : FgQorWrapper(profile.portCount), deliverable(profile) {
    directRegisterAccessEnabled = description::environmentSwitch("KELO_ENABLE_DRA");
    appletPropertiesSection = "none";
    appletProperties.setCaseSensitive(true);
}

FgQorWrapperImpl::~FgQorWrapperImpl() {
    for (char* text : ownedStrings)
        delete[] text;
}

kelo::tools::logging::Logger* FgQorWrapperImpl::getDefaultLogger() {
    auto* logger = appletLogger.load(std::memory_order_acquire);
    if (logger == nullptr) {
        logger = kelo::tools::logging::Logging::getLogger((std::string("kelo.wrapper.") + deliverable.name).c_str());
        appletLogger.store(logger, std::memory_order_release);
    }
    return logger;
}

// ---------------------------------------------------------------- what the families reach

int FgQorWrapperImpl::setHostParameter(int id, const void* value, int port, FgParamTypes type) {
    return setUnwrappedParameterWithType(id, value, unsigned(port), type);
}

int FgQorWrapperImpl::getHostParameter(int id, void* value, int port, FgParamTypes type) {
    return designPort.readDesignParameter(id, value, unsigned(port), type);
}

int FgQorWrapperImpl::setQorParam(catalogue::Qor q, int port, const void* value, FgParamTypes type, bool throwOnError) {
    return designPort.setQorParam(q, port, value, type, throwOnError);
}

int FgQorWrapperImpl::getQorParam(catalogue::Qor q, int port, void* value, FgParamTypes type, bool throwOnError) {
    return designPort.getQorParam(q, port, value, type, throwOnError);
}

int FgQorWrapperImpl::designParameterId(const char* name) { return getParameterIdByName(name); }

RegisterInfo* FgQorWrapperImpl::designParameterRecord(int id) {
    return findRegisterInfoByParamId(getUnwrappedParameterInfo(), id);
}

RegisterInfo* FgQorWrapperImpl::parameterRecord(int port, catalogue::SdkParam param) const {
    return parameterRecord(port, catalogue::sdkId(param));
}

void FgQorWrapperImpl::imageGeometryChanged(int port) {
    for (family::Family* f : families)
        f->imageGeometryChanged(port);
}

// The host hands out a copy of the text (type 22), so the applet bounds what
// it keeps by its own buffer, whatever length the design gives the text.
bool FgQorWrapperImpl::readDesignText(const std::string& name, int dmaIndex, char* out, size_t capacity) {
    const int id = getParameterIdByName(name.c_str());
    char* copy = nullptr;
    if (getUnwrappedParameterWithType(id, &copy, unsigned(dmaIndex), FG_PARAM_TYPE_CHAR_PTR_PTR) != 0 ||
        copy == nullptr)
        return false;
    const size_t length = std::min(std::strlen(copy), capacity - 1);
    std::memcpy(out, copy, length);
    out[length] = '\0';
    freeUnwrappedParameterString(id, copy, unsigned(dmaIndex), FG_PARAM_TYPE_CHAR_PTR_PTR);
    return true;
}

// ---------------------------------------------------------------- DMA operations the applet does not have

int FgQorWrapperImpl::processChannelToDma(int, int) {
    throw std::runtime_error("processChannelToDma() is not implemented.");
}
int FgQorWrapperImpl::mapDmaToFormat(int) { throw std::runtime_error("mapDmaToFormat() is not implemented."); }
int FgQorWrapperImpl::setDmaAlignment(int, int) { throw std::runtime_error("setDmaAlignment() is not implemented."); }
int FgQorWrapperImpl::getDmaAlignment(int) { throw std::runtime_error("getDmaAlignment() is not implemented."); }

// ---------------------------------------------------------------- start-up

void FgQorWrapperImpl::initInternalMaps() {
    markDirectDesignParameters();
    // The catalogue's names, ids and ordinals are looked up in the catalogue
    // itself (names/NameLookup.h); only what the design adds is entered.
    addDirectAccessNames();
    appendDirectAccessOrdinals();
    names.finishNames();

    // Descriptions need no step: parameterDescription answers the
    // catalogue's texts.

    // The event table keeps the design's own names: the design is unloaded
    // by the base class, after this object's members are gone.
    LoggerWarnings warnings(getDefaultLogger());
    const auto eventAt = [this](int index) -> std::optional<catalogue::DesignEvent> {
        const HapEvent* event = HapGetEvent(designHandle(), index);
        if (event == nullptr) return std::nullopt;
        return catalogue::DesignEvent{event->name, event->kind};
    };
    names.setEvents(catalogue::buildEventTable(deliverable.deliverable, eventAt, warnings));
}

void FgQorWrapperImpl::retrieveIds() {
    LoggerWarnings warnings(getDefaultLogger());
    catalogue::retrieveQorIds(
        deliverable.deliverable, [this](const char* name) { return getParameterIdByName(name); }, warnings,
        designPort.ids());
}

// ---------------------------------------------------------------- start-up routines of the families

// executeInitRoutines: runs every family's start-up hook per port, port 0
// first (the families read the constants the design publishes as texts and
// preset their per-port state). Best effort: the first failure ends the
// routine silently, and what was stored before it stays.
void FgQorWrapperImpl::executeInitRoutines() {
    try {
        for (int port = 0; port < deliverable.portCount; ++port) {
            for (family::Family* f : families)
                f->startPort(port);
            if (deliverable.scan == ScanKind::area && port == 0)
                boardValues.outputRouting = cache::BoardOutputRouting(deliverable.deliverable);
        }
    } catch (...) {
        // Start-up goes on with what was read.
    }
}

// ---------------------------------------------------------------- description tree

// The description tree of every DMA port: the applet's own parameters from
// the description rows, then the direct-access groups when they are on.
void FgQorWrapperImpl::createUserParameters() {
    for (int port = 0; port < deliverable.portCount; ++port) {
        description::describePort(parameterInfo(), deliverable, port, paramInfoByPort[port]);
        if (directRegisterAccessEnabled) describeDirectRegisters(port);
        if (names.hasDesignParameterNames()) describeDirectQorParameters(port);
    }
}

RegisterInfo* FgQorWrapperImpl::parameterRecord(int port, int id) const { return paramInfoByPort.find(port, id); }

// ---------------------------------------------------------------- direct access

// Direct register access ("DRA_" names, switched on by KELO_ENABLE_DRA) and
// direct design-parameter access ("DQORA_" names, KELO_ENABLE_DQORA): the
// catalogue entries made while the maps are filled, and the two groups that
// close every port's description tree.
//
// The host's design tree is foreign data: null records and children, records
// without a name or label and negative counts in it are passed over.
namespace {

// The parameter kinds that direct design-parameter access publishes.
bool isScalar(const RegisterInfo* record) {
    switch (record->type) {
    case RI_UINT:
    case RI_ENUM:
    case RI_STRING:
    case RI_DOUBLE:
    case RI_UINT64:
    case RI_INT:
    case RI_INT64: return true;
    default: return false;
    }
}

// The children of a group, without the null ones.
template <class Visit>
void forEachChild(const RegisterInfo* group, Visit&& visit) {
    const auto& g = group->value.group;
    if (g.children == nullptr) return;
    for (int32_t i = 0; i < g.childCount; ++i)
        if (g.children[i] != nullptr) visit(g.children[i]);
}

// The top-level group after `group`, when it is one.
const RegisterInfo* nextGroup(const RegisterInfo* group) {
    return group->next != nullptr && group->next->type == RI_GROUP ? group->next : nullptr;
}

// The named design registers, in register order: (name, 1-based number).
template <class Visit>
void forEachRegisterName(fpga_design* design, Visit&& visit) {
    const int count = HapGetNrOfRegister(design);
    for (int i = 1; i <= count; ++i)
        if (const char* name = HapGetRegisterName(design, i)) visit(name);
}

// Largest value of a register of `bits` bits, without shifting by 64 or more.
uint64_t registerMaximum(int bits) {
    if (bits <= 0) return 0;
    return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
}

char* copyText(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

// Where a design parameter sits in the host's design tree.
struct Found {
    const RegisterInfo* record = nullptr;
    std::vector<const RegisterInfo*> ancestors;  // top-level group first
};

// The first parameter record of the design tree with the id, searched
// depth first (groups of a scanned group before the next top-level group),
// with the groups that enclose it.
Found findDesignParameter(const RegisterInfo* head, int32_t id) {
    struct Visit {
        const RegisterInfo* group;
        int parent;  // index into visits, -1 at the top
    };
    std::vector<Visit> visits{{head, -1}};
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const int current = stack.back();
        stack.pop_back();
        const Visit visit = visits[size_t(current)];
        if (visit.group == nullptr || visit.group->type != RI_GROUP) continue;
        const RegisterInfo* match = nullptr;
        const auto& g = visit.group->value.group;
        for (int32_t i = 0; g.children != nullptr && i < g.childCount && match == nullptr; ++i) {
            const RegisterInfo* child = g.children[i];
            if (child == nullptr) continue;
            if (child->type != RI_GROUP && child->id == id) {
                match = child;
            } else if (child->type == RI_GROUP) {
                visits.push_back({child, current});
                stack.push_back(int(visits.size()) - 1);
            }
        }
        if (match != nullptr) {
            Found found{match, {}};
            for (int k = current; k >= 0; k = visits[size_t(k)].parent)
                found.ancestors.insert(found.ancestors.begin(), visits[size_t(k)].group);
            return found;
        }
        if (const RegisterInfo* next = nextGroup(visit.group)) {
            visits.push_back({next, visit.parent});
            stack.push_back(int(visits.size()) - 1);
        }
    }
    return {};
}

// A copy of a design parameter record under `parent`, as its own kind (the
// scalar kinds only).
RegisterInfo* copyDesignParameter(Fg_ParameterInfo& info, RegisterInfo* parent, const RegisterInfo& from,
                                  const std::string& name, int32_t id, int32_t port) {
    if (!isScalar(&from)) return nullptr;
    RegisterInfo* record = info.addInfo(from.type, parent, from.label, name.c_str(), from.value, from.access,
                                        from.level, from.published, from.unit, id, port);
    const auto& e = from.value.enumeration;
    if (from.type == RI_ENUM && record != nullptr && e.entryLabels != nullptr && e.entryValues != nullptr) {
        for (int32_t i = 0; i < e.entryCount; ++i)
            info.addEnumNameValue(record, i, e.entryLabels[i], e.entryValues[i],
                                  e.entryNames != nullptr ? e.entryNames[i] : nullptr);
    }
    return record;
}

}  // namespace

// ---------------------------------------------------------------- the names the design adds

// Every scalar parameter of the design tree is marked in the property store;
// the marks are what publishes the "DQORA_" names.
void FgQorWrapperImpl::markDirectDesignParameters() {
    if (!description::environmentSwitch("KELO_ENABLE_DQORA")) return;
    const RegisterInfo* head = getUnwrappedParameterInfo();
    if (head == nullptr) return;
    std::vector<const RegisterInfo*> stack{head};
    while (!stack.empty()) {
        const RegisterInfo* group = stack.back();
        stack.pop_back();
        if (group->type != RI_GROUP) continue;
        forEachChild(group, [&](const RegisterInfo* child) {
            if (child->type == RI_GROUP)
                stack.push_back(child);
            else if (isScalar(child) && child->name != nullptr)
                appletProperties.setProperty(appletPropertiesSection + "::" + child->name, "On");
        });
        if (const RegisterInfo* next = nextGroup(group)) stack.push_back(next);
    }
}

namespace {

// The marked design-parameter names that are switched on and that the host
// resolves, in ascending byte order, with the host's id.
template <class Store, class Resolve, class Visit>
void forEachPublishedDesignParameter(Store& properties, const std::string& section, Resolve&& resolve, Visit&& visit) {
    for (const std::string& name : properties.getSectionPropertyNames(section)) {
        if (!description::isSwitchWord(properties.getProperty(section + "::" + name))) continue;
        if (const int id = resolve(name.c_str()); id != 0) visit(name, id);
    }
}

}  // namespace

void FgQorWrapperImpl::addDirectAccessNames() {
    if (directRegisterAccessEnabled) {
        fpga_design* design = designHandle();
        forEachRegisterName(design, [&](const char* name) {
            names.addRegisterName(name, HapGetRegisterByName(design, name) + kRegisterIdBase);
        });
    }
    forEachPublishedDesignParameter(
        appletProperties, appletPropertiesSection, [this](const char* name) { return getParameterIdByName(name); },
        [this](const std::string& name, int id) { names.addDesignParameterName(name, id + kDesignParameterIdBase); });
}

void FgQorWrapperImpl::appendDirectAccessOrdinals() {
    if (directRegisterAccessEnabled)
        forEachRegisterName(designHandle(), [&](const char* name) { names.appendRegisterOrdinal(name); });
    forEachPublishedDesignParameter(
        appletProperties, appletPropertiesSection, [this](const char* name) { return getParameterIdByName(name); },
        [&](const std::string& name, int) { names.appendDesignParameterOrdinal(name); });
}

// ---------------------------------------------------------------- description groups

void FgQorWrapperImpl::describeDirectRegisters(int port) {
    Fg_ParameterInfo& info = parameterInfo();
    RegisterInfo* group = info.addGroupInfo(port, nullptr, "Direct Register Access");
    if (group == nullptr) return;
    fpga_design* design = designHandle();
    auto& records = paramInfoByPort[port];
    forEachRegisterName(design, [&](const char* name) {
        const int reg = HapGetRegisterByName(design, name);
        const int bits = HapGetRegisterBitRange(design, reg);
        const std::string label = std::string(name) + " (" + std::to_string(bits) + ")";
        const std::string parameter = std::string("DRA_") + name;
        const int32_t access = HapGetRegisterDirection(design, reg) == 0 ? 1 : 7;
        const uint64_t maximum = registerMaximum(bits);
        const int32_t id = reg + kRegisterIdBase;
        records[id] = bits <= 32 ? info.addInfoUInt(group, label.c_str(), parameter.c_str(), 0, uint32_t(maximum), 1,
                                                    access, 1, 1, nullptr, id, port)
                                 : info.addInfoUInt64(group, label.c_str(), parameter.c_str(), 0, maximum, 1, access, 1,
                                                      1, nullptr, id, port);
    });
}

void FgQorWrapperImpl::describeDirectQorParameters(int port) {
    Fg_ParameterInfo& info = parameterInfo();
    RegisterInfo* group = info.addGroupInfo(port, nullptr, "Direct QOR Access");
    const RegisterInfo* head = getUnwrappedParameterInfo();
    if (group == nullptr || head == nullptr) return;
    auto& records = paramInfoByPort[port];
    // Each design group is copied once per port; later parameters of the
    // same group join the copy.
    std::map<const RegisterInfo*, RegisterInfo*> copies;
    names.forEachDesignParameterName([&](const char*, int qid) {
        const Found found = findDesignParameter(head, qid - kDesignParameterIdBase);
        const RegisterInfo* match = found.record;
        if (match == nullptr || !isScalar(match) || match->name == nullptr || match->label == nullptr) return;
        bool labelled = true;
        for (const RegisterInfo* ancestor : found.ancestors)
            labelled = labelled && ancestor->label != nullptr;
        if (!labelled) return;

        RegisterInfo* parent = group;
        for (const RegisterInfo* ancestor : found.ancestors) {
            auto& copy = copies[ancestor];
            if (copy == nullptr) {
                copy = info.addGroupInfo(port, parent, ancestor->label);
                if (copy != nullptr) copy->name = copyText(ancestor->name);
            }
            parent = copy;
        }
        records[qid] = copyDesignParameter(info, parent, *match, std::string("DQORA_") + match->name, qid, port);
    });
}

// ---------------------------------------------------------------- start-up defaults

// setDefaultValues: writes the start value of every row written at start-up
// (SdkRow::startup) in list order, port 0 first, each through the static
// check and the row's bound setter with throwOnError false. (Every writable
// row has a setter: dispatch/Bindings.cpp checks it.)
namespace {

using catalogue::SdkRow;
using catalogue::StartValue;
using catalogue::WriteType;

// A start value laid out as a typed write passes it to the setter.
class SetterArgument {
public:
    SetterArgument(const SdkRow& row, const StartValue& value) {
        switch (row.write) {
        case WriteType::i32: store(int32_t(value.number)); break;
        case WriteType::u32: store(uint32_t(value.number)); break;
        case WriteType::f64: store(value.number); break;
        case WriteType::u64: store(uint64_t(value.number)); break;
        case WriteType::text: text = value.text != nullptr ? value.text : ""; break;
        case WriteType::readOnly:
        case WriteType::lutField: break;
        }
    }
    const void* pointer() const { return text != nullptr ? static_cast<const void*>(text) : bytes; }

private:
    template <class T>
    void store(T number) {
        std::memcpy(bytes, &number, sizeof number);
    }
    alignas(8) unsigned char bytes[8] = {};
    const char* text = nullptr;
};

// Every writable row has a start value on each port of each deliverable
// that has it.
constexpr bool startValuesComplete() {
    for (const SdkRow& row : catalogue::kSdkRows) {
        if (row.write == WriteType::readOnly || row.write == WriteType::lutField) continue;
        for (Deliverable d : kAllDeliverables) {
            if (!row.in.contains(d)) continue;
            for (int port = 0; port < portCount(d); ++port)
                if (row.startIndex(d, port) < 0) return false;
        }
    }
    return true;
}
static_assert(startValuesComplete(), "every writable row has a start value on every port");

// Every writable row says whether start-up writes it (at its place in list
// order) or not: the first row that does not, or kNoRow.
constexpr catalogue::SdkParam firstRowWithoutStartupDecision() {
    for (const SdkRow& row : catalogue::kSdkRows)
        if (row.write != WriteType::readOnly && row.startup == catalogue::Startup::undecided) return row.param;
    return catalogue::kNoRow;
}
static_assert(catalogue::writableRowHasStartupDecision<firstRowWithoutStartupDecision()>());

}  // namespace

void FgQorWrapperImpl::setDefaultValues() {
    const Deliverable d = deliverable.deliverable;
    const catalogue::SdkCatalogue& rows = catalogue::sdkCatalogue(d);
    for (int port = 0; port < deliverable.portCount; ++port) {
        for (const SdkRow* row : rows.rows()) {
            if (row->startup != catalogue::Startup::written) continue;
            const dispatch::Binding* binding = dispatch::bindingOf(*row);
            const SetterArgument argument(*row, *row->startValue(d, port));
            checkAndSet(port, *row, *binding, argument.pointer(), FG_PARAM_TYPE_INT32_T, false);
        }
    }
}

// ---------------------------------------------------------------- name and info queries

const char* FgQorWrapperImpl::parameterDescription(int port, std::string_view name) const {
    return catalogue::sdkDescription(deliverable.deliverable, port, name);
}

int FgQorWrapperImpl::Fg_getParameterCount() { return names.count(); }

const char* FgQorWrapperImpl::Fg_getParameterName(int index) {
    const char* name = names.nameAt(index);
    setError(name != nullptr ? 0 : kErrInvalidParameter);
    return name;
}

int FgQorWrapperImpl::Fg_getParameterId(int index) {
    const char* name = names.nameAt(index);
    const std::optional<int> id = name != nullptr ? names.idOf(name) : std::nullopt;
    if (!id) return setError(kErrInvalidParameter);
    setError(0);
    return *id;
}

int FgQorWrapperImpl::Fg_getParameterIdByName(const char* name) {
    if (name == nullptr || *name == '\0') return setError(kErrInvalidParameter);
    const std::optional<int> id = names.idOf(name);
    if (!id) return setError(kErrInvalidParameter);
    setError(0);
    return *id;
}

uint64_t FgQorWrapperImpl::Fg_getEventMask(const char* name) {
    const std::optional<uint64_t> mask = names.eventMask(name);
    setError(mask ? 0 : kErrInvalidParameter);
    return mask.value_or(0);
}

const char* FgQorWrapperImpl::Fg_getEventName(uint64_t mask) {
    const char* name = names.eventName(mask);
    setError(name != nullptr ? 0 : kErrInvalidParameter);
    return name;
}

// ---------------------------------------------------------------- identity

const char* FgQorWrapperImpl::getManufacturer() { return kManufacturer; }
const char* FgQorWrapperImpl::getCameraType() { return deliverable.name; }
const char* FgQorWrapperImpl::getCameraVersion() { return deliverable.version; }
int FgQorWrapperImpl::getAppletID() { return kAppletId; }

// ---------------------------------------------------------------- texts the object holds

// The design file name and the process count, answered from the profile.
void FgQorWrapperImpl::getProcessCount(int, int32_t* out) { *out = deliverable.portCount; }

void FgQorWrapperImpl::getDesignFileName(int, char* out, size_t capacity) {
    setter::copyText(std::string(deliverable.name) + ".hap", out, capacity);
}

}  // namespace kelo::applet
