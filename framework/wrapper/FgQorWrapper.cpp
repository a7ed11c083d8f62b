/*
 * Binds a host frame-grabber library at run time and forwards parameter, error and configuration
 * calls to it for an applet object. Start-up calls initializeDllFunctions first, which opens the
 * library and fills the entry table by name. runFgInit then creates the inner host handle and
 * records board and design process-wide. initHandles gives the object the design, which the
 * destructor unloads. Each pass-through method fetches its entry from the table on every call and
 * answers -12 when it is null. Configuration save and load write or check a header, then hand the
 * parser to the subclass's saveConfig or loadConfig.
 */
#include "wrapper/FgQorWrapper.h"

#include <dlfcn.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "description/Fg_ParameterInfo.h"
#include "description/ParameterInfoBuilderXML.h"
#include "files/Fg_ConfigFileParser.h"
#include "kelo/dsgnrt.h"
#include "logging/LogMessage.h"
#include "logging/Logging.h"
#include "wrapper/ErrorCodes.h"

namespace {

using kelo::tools::logging::logMessage;

using namespace kelo::errors;

#ifdef KELO_NO_DEEPBIND
// AddressSanitizer refuses libraries opened with deep binding.
constexpr int kHostOpenFlags = RTLD_NOW;
#else
// RTLD_NOW resolves every symbol at open time, so an unresolved dependency fails dlopen rather
// than a later call. RTLD_DEEPBIND makes the library prefer its own symbols over same-named ones
// already loaded in the process.
constexpr int kHostOpenFlags = RTLD_NOW | RTLD_DEEPBIND;
#endif

using InitSlaveAwareFn = decltype(&::Fg_InitHandleSlaveAware);
using InitFn = decltype(&::Fg_InitHandle);
using IdByNameFn = int (*)(Fg_Struct_s*, const char*);
using LastErrorFn = decltype(&::Fg_getLastErrorNumber);

// Casts dlsym's untyped address to the wanted function pointer type; a name the library lacks
// gives null.
template <class Fn>
Fn lookUp(void* library, const char* name) {
    return reinterpret_cast<Fn>(dlsym(library, name));
}

// Process-wide current board and design, replaced by each successful runFgInit. They are atomic so
// readers on other threads need no lock.
std::atomic<QORdevice*> gLastBoard{nullptr};
std::atomic<fpga_design*> gLastDesign{nullptr};

}  // namespace

struct FgQorWrapperPrivate {
    explicit FgQorWrapperPrivate(int ports) : parameterInfo(ports) {}

    FgEntryTable entries;
    // Null until runFgInit succeeds, and null again after releaseHostHandle.
    Fg_Struct_s* hostHandle = nullptr;
    QORdevice* board = nullptr;
    fpga_design* design = nullptr;
    void* hostLibrary = nullptr;
    InitSlaveAwareFn initHandleSlaveAware = nullptr;
    InitFn initHandle = nullptr;
    IdByNameFn getParameterIdByName = nullptr;
    LastErrorFn getLastErrorNumber = nullptr;
    Fg_ParameterInfo parameterInfo;
    Fg_Error error;
};

// Both the description records and the per-port record index are sized by the port count.
FgQorWrapper::FgQorWrapper(int ports) : d(std::make_unique<FgQorWrapperPrivate>(ports)), paramInfoByPort(ports) {}

// The inner host handle is not released here. releaseHostHandle frees it through the host library,
// which must still be open, so it has to run before destruction.
FgQorWrapper::~FgQorWrapper() {
    if (d) {
        if (d->hostLibrary != nullptr) dlclose(d->hostLibrary);
        if (d->design != nullptr) HapUnloadHapFile(d->design);
    }
}

kelo::tools::logging::Logger* FgQorWrapper::getDefaultLogger() {
    // Looked up lazily. Two threads racing here may both look up and store; release/acquire makes
    // the stored pointer visible with its target.
    auto* logger = baseLogger.load(std::memory_order_acquire);
    if (logger == nullptr) {
        logger = kelo::tools::logging::Logging::getLogger("kelo.wrapper.FgQorWrapper");
        baseLogger.store(logger, std::memory_order_release);
    }
    return logger;
}

// ---------------------------------------------------------------- binding

int FgQorWrapper::initializeDllFunctions(const char* path) {
    // On failure nothing is bound and the object's last error becomes -2031.
    d->hostLibrary = dlopen(path, kHostOpenFlags);
    if (d->hostLibrary == nullptr) {
        logMessage(getDefaultLogger(), 6, [&] { return std::string("error opening dll '") + path + "'"; });
        return setError(kErrAccessRefused);
    }
    // A name the library lacks leaves its slot null. get<>() then hands out null, which every
    // pass-through method checks.
    for (const auto& [entry, name] : kHostEntryLookupOrder)
        d->entries.set(entry, dlsym(d->hostLibrary, name));
    // Kept outside the table; when it is absent, getParameterIdByName answers 0.
    d->getParameterIdByName = lookUp<IdByNameFn>(d->hostLibrary, "Fg_getParameterIdByName");
    return 0;
}

int FgQorWrapper::runFgInit(const char* designName, QORdevice* board, fpga_design* design, int flags) {
    // Looked up per call from hostLibrary, so initializeDllFunctions must have succeeded first.
    d->initHandleSlaveAware = lookUp<InitSlaveAwareFn>(d->hostLibrary, "Fg_InitHandleSlaveAware");
    d->initHandle = lookUp<InitFn>(d->hostLibrary, "Fg_InitHandle");
    d->getLastErrorNumber = lookUp<LastErrorFn>(d->hostLibrary, "Fg_getLastErrorNumber");

    const char* initName = nullptr;
    // The slave-aware init is preferred and receives flags; the plain init takes no flags, so they
    // are dropped.
    if (d->initHandleSlaveAware != nullptr) {
        initName = "Fg_InitHandleSlaveAware";
        d->hostHandle = d->initHandleSlaveAware(designName, board, design, flags);
    } else if (d->initHandle != nullptr) {
        initName = "Fg_InitHandle";
        d->hostHandle = d->initHandle(designName, board, design);
    } else {
        logMessage(getDefaultLogger(), 6,
                   [] { return "cannot resolve function 'Fg_InitHandle' and/or 'Fg_InitHandleSlaveAware'"; });
        return setError(kErrAccessRefused);
    }

    // Only a successful start-up replaces the process-wide board and design.
    if (d->hostHandle != nullptr) {
        accessDeviceHandle(board);
        accessDesignHandle(design);
        return 0;
    }
    logMessage(getDefaultLogger(), 5,
               [&] { return std::string("error calling '") + initName + "' (hapName = '" + designName + "')"; });
    // Called with a null handle since none was created. A host that answers 0 still leads to -100.
    int code = d->getLastErrorNumber != nullptr ? d->getLastErrorNumber(nullptr) : kErrNotInitialised;
    // A host that failed without saying why must still fail the start-up.
    if (code == 0) code = kErrNotInitialised;
    return setError(code);
}

// From here the destructor unloads this design.
void FgQorWrapper::initHandles(QORdevice* board, fpga_design* design) {
    d->board = board;
    d->design = design;
}

int FgQorWrapper::releaseHostHandle() {
    auto freeGrabber = hostEntry<HostEntry::Fg_FreeGrabber>();
    // The handle is cleared before freeing, so a second call finds null and returns 0 instead of
    // freeing twice.
    Fg_Struct_s* handle = std::exchange(d->hostHandle, nullptr);
    if (freeGrabber == nullptr || handle == nullptr) return 0;
    return freeGrabber(handle);
}

// ---------------------------------------------------------------- accessors

const FgEntryTable& FgQorWrapper::wrapperFg() const { return d->entries; }
Fg_Struct_s* FgQorWrapper::hostlibFg() const { return d->hostHandle; }
QORdevice* FgQorWrapper::boardHandle() const { return d->board; }
fpga_design* FgQorWrapper::designHandle() const { return d->design; }
Fg_Error& FgQorWrapper::fgError() { return d->error; }
Fg_ParameterInfo& FgQorWrapper::parameterInfo() { return d->parameterInfo; }

RegisterInfo* FgQorWrapper::Fg_getParameterInfo(int port) const { return d->parameterInfo.getRegisterInfo(port); }

// A null argument only reads. accessDeviceHandle(nullptr) returns the board of the most recent
// successful start-up, or null before any.
QORdevice* FgQorWrapper::accessDeviceHandle(QORdevice* board) {
    if (board != nullptr) gLastBoard.store(board);
    return gLastBoard.load();
}

fpga_design* FgQorWrapper::accessDesignHandle(fpga_design* design) {
    if (design != nullptr) gLastDesign.store(design);
    return gLastDesign.load();
}

// ---------------------------------------------------------------- errors

int FgQorWrapper::setError(int code) { return d->error.setErr(code); }
// The object's own last error, set through setError; the host's error for the inner handle comes
// from the method below.
int FgQorWrapper::Fg_getLastErrorNumber() const { return d->error.getErrorNumberBuffer(); }

int FgQorWrapper::Fg_getLastErrorNumberQor() const {
    auto lastError = hostEntry<HostEntry::Fg_getLastErrorNumber>();
    if (lastError == nullptr || d->hostHandle == nullptr) return kErrNoAccess;
    return lastError(d->hostHandle);
}

// ---------------------------------------------------------------- pass-through

int FgQorWrapper::getParameterIdByName(const char* name) const {
    // The handle is passed even when runFgInit has not created one.
    if (d->getParameterIdByName == nullptr) return 0;
    return d->getParameterIdByName(d->hostHandle, name);
}

int FgQorWrapper::setUnwrappedParameter(int id, const void* value, unsigned int dmaIndex) const {
    auto fn = hostEntry<HostEntry::Fg_setParameter>();
    return fn != nullptr ? fn(d->hostHandle, id, value, dmaIndex) : kErrNoAccess;
}

int FgQorWrapper::getUnwrappedParameter(int id, void* value, unsigned int dmaIndex) const {
    auto fn = hostEntry<HostEntry::Fg_getParameter>();
    return fn != nullptr ? fn(d->hostHandle, id, value, dmaIndex) : kErrNoAccess;
}

int FgQorWrapper::setUnwrappedParameterWithType(int id, const void* value, unsigned int dmaIndex,
                                                FgParamTypes type) const {
    auto fn = hostEntry<HostEntry::Fg_setParameterWithType>();
    return fn != nullptr ? fn(d->hostHandle, id, value, dmaIndex, type) : kErrNoAccess;
}

int FgQorWrapper::getUnwrappedParameterWithType(int id, void* value, unsigned int dmaIndex, FgParamTypes type) const {
    auto fn = hostEntry<HostEntry::Fg_getParameterWithType>();
    return fn != nullptr ? fn(d->hostHandle, id, value, dmaIndex, type) : kErrNoAccess;
}

int FgQorWrapper::freeUnwrappedParameterString(int id, void* value, unsigned int dmaIndex, FgParamTypes type) const {
    auto fn = hostEntry<HostEntry::Fg_freeParameterStringWithType>();
    return fn != nullptr ? fn(d->hostHandle, id, value, dmaIndex, type) : kErrNoAccess;
}

int FgQorWrapper::saveUnwrappedConfig(const char* file) const {
    auto fn = hostEntry<HostEntry::Fg_saveConfig>();
    return fn != nullptr ? fn(d->hostHandle, file) : kErrNoAccess;
}

RegisterInfo* FgQorWrapper::getUnwrappedParameterInfo() const {
    auto fn = hostEntry<HostEntry::Fg_getParameterInfo>();
    // Always asks the host for the tree of port 0.
    return fn != nullptr ? fn(d->hostHandle, 0) : nullptr;
}

char* FgQorWrapper::createTempFile() {
    // mkstemps with suffix length 0 replaces the six trailing X with unique characters and creates
    // the file. The caller owns the returned array and gives it back through deleteTempFile.
    static constexpr char kTemplate[] = "/tmp/keloXXXXXX";
    char* name = new char[sizeof kTemplate];
    std::memcpy(name, kTemplate, sizeof kTemplate);
    int fd = mkstemps(name, 0);
    if (fd < 0) {
        delete[] name;
        return nullptr;
    }
    // Only the name is needed; the empty file stays on disk until deleteTempFile unlinks it.
    close(fd);
    return name;
}

void FgQorWrapper::deleteTempFile(char* name) {
    if (name == nullptr) return;
    unlink(name);
    delete[] name;
}

// ---------------------------------------------------------------- field cache

void FgQorWrapper::setFieldCache(int32_t* array, const FieldParameterInt_s* field) {
    // No bounds check: field->index must lie within array.
    if (field != nullptr) array[field->index] = field->value;
}

void FgQorWrapper::getFieldCache(const int32_t* array, FieldParameterInt_s* field) {
    if (field != nullptr) field->value = array[field->index];
}

void FgQorWrapper::setFieldCache(double* array, const FieldParameterDouble_s* field) {
    if (field != nullptr) array[field->index] = field->value;
}

void FgQorWrapper::getFieldCache(const double* array, FieldParameterDouble_s* field) {
    if (field != nullptr) field->value = array[field->index];
}

namespace {
// Width in bytes of a FieldParameterAccess element type, 0 for an unknown one.
size_t fieldElementWidth(int32_t vtype) {
    // Widths for the accepted element types; any other type gives 0, which makes both copies below
    // do nothing.
    switch (vtype) {
    case FG_PARAM_TYPE_INT32_T:
    case FG_PARAM_TYPE_UINT32_T: return 4;
    case FG_PARAM_TYPE_INT64_T:
    case FG_PARAM_TYPE_UINT64_T:
    case FG_PARAM_TYPE_DOUBLE: return 8;
    default: return 0;
    }
}
}  // namespace

void FgQorWrapper::setFieldCache(void* array, const FieldParameterAccess* field) {
    if (field == nullptr) return;
    size_t width = fieldElementWidth(field->vtype);
    // Example: a DOUBLE field with index 3 and count 2 copies 16 bytes from field->p into bytes 24
    // to 39 of the array.
    if (width != 0 && field->count != 0)
        std::memcpy(static_cast<char*>(array) + size_t(field->index) * width, field->p, size_t(field->count) * width);
}

void FgQorWrapper::getFieldCache(const void* array, FieldParameterAccess* field) {
    if (field == nullptr) return;
    size_t width = fieldElementWidth(field->vtype);
    if (width != 0 && field->count != 0)
        std::memcpy(field->p, static_cast<const char*>(array) + size_t(field->index) * width,
                    size_t(field->count) * width);
}

// ---------------------------------------------------------------- configuration

namespace {

using kelo::templates::platform::CriticalSection;
using kelo::templates::platform::CriticalSectionGuard;

// Holds the parameter lock for a configuration save or load, so that no
// typed call changes a value while the file is written or applied and two
// loads never interleave; unless the calling thread holds the lock already
// (a setter that saves through the host), which then covers the operation.
class ConfigurationGuard {
public:
    explicit ConfigurationGuard(CriticalSection& lock) {
        // The error-checking mutex lets its holder through at once, and
        // only the holder sees the lock marked.
        lock.acquire();
        if (lock.isHeld()) return;
        lock.release();
        guard.emplace(lock);
    }

private:
    // Engaged only when the constructor took a scoped guard, which then gives the lock back when
    // the operation ends.
    std::optional<CriticalSectionGuard> guard;
};

}  // namespace

// The locale request is a no-op wherever the name is unknown; the file's
// numbers do not depend on the locale anyway.
int FgQorWrapper::Fg_saveConfig(Fg_Struct_s* /*fg*/, const char* file) {
    ConfigurationGuard locked(parameterLock);
    // The process-wide locale is changed and not restored afterwards.
    std::setlocale(LC_ALL, "English");
    Fg_ConfigFileParser parser(nullptr, nullptr, false);
    // A file that cannot be opened for writing gives -5001 and nothing is written.
    if (!parser.setSaveFile(file)) return setError(kErrFileAccess);
    parser.writeConfigFileHeader();
    // Header keys are written in this fixed order, with AktivePort always 0. The subclass's
    // saveConfig then writes the parameters after them.
    parser.writeConfigFile("Hersteller", getManufacturer());
    parser.writeConfigFile("Typ", getCameraType());
    parser.writeConfigFile("Version", getCameraVersion());
    parser.writeConfigFileIntKey("LoadAppletId", getAppletID());
    parser.writeConfigFileIntKey("AktivePort", 0);
    saveConfig(parser);
    // The close reports every write that failed on the way.
    return setError(parser.closeFile() ? 0 : kErrFileAccess);
}

int FgQorWrapper::Fg_loadConfig(Fg_Struct_s* /*fg*/, const char* file) {
    ConfigurationGuard locked(parameterLock);
    std::setlocale(LC_ALL, "English");
    Fg_ConfigFileParser parser(nullptr, file, true);
    // Both checks work on the file name alone. A missing or wrong-type file returns -2076, while
    // the stored last error is -5000.
    if (!Fg_ConfigFileParser::checkFileType(file) || !Fg_ConfigFileParser::checkFileExist(file)) {
        // The caller learns that the file is missing; the last error says
        // that no configuration was loaded.
        setError(kErrConfigMismatch);
        return kErrNoSuchFile;
    }
    // Too large, a line beyond the limit, or unreadable.
    if (!parser.isLoaded()) return setError(kErrConfigMismatch);
    char text[1024];
    // Hersteller only has to be present; its value is not compared, unlike Typ, which must equal
    // getCameraType exactly.
    if (parser.parseKeyFromLine("Hersteller", text, sizeof text) != 0) return setError(kErrConfigMismatch);
    if (parser.parseKeyFromLine("Typ", text, sizeof text) != 0 || std::strcmp(text, getCameraType()) != 0)
        return setError(kErrConfigMismatch);
    int activePort = 0;
    // AktivePort must be present in the header, but the value read is not used further.
    if (parser.parseIntKeyFromHeader("AktivePort", &activePort) != 0) return setError(kErrConfigMismatch);
    // Only after the header passes does the subclass apply the parameters; a false result stores
    // and returns -5000.
    return setError(loadConfig(parser) ? 0 : kErrConfigMismatch);
}

// The writer's result, success or failure, also becomes the object's last error.
int FgQorWrapper::Fg_getParameterInfoXML(Fg_Struct_s* /*fg*/, int port, char* buffer, size_t* size) {
    // The writer refuses a null size (-2070), a buffer of size 0 and a port
    // without a tree.
    return setError(writeParameterInfoXML(d->parameterInfo.getRegisterInfo(port), getCameraType(), buffer, size));
}

// ---------------------------------------------------------------- shading (not implemented)

ShadingMaster* FgQorWrapper::Fg_AllocShading(int, int) { return nullptr; }
// Each shading operation answers -2130, and allocation answers null, so no shading object ever
// reaches these.
int FgQorWrapper::Fg_FreeShading(ShadingMaster*) { return kErrNotImplemented; }
int FgQorWrapper::Shad_SetSubValueLine(ShadingMaster*, int, int, float) { return kErrNotImplemented; }
int FgQorWrapper::Shad_SetMultValueLine(ShadingMaster*, int, int, float) { return kErrNotImplemented; }
int FgQorWrapper::Shad_SetFixedPatternNoiseLine(ShadingMaster*, int, int, int) { return kErrNotImplemented; }
int FgQorWrapper::Shad_GetMaxLine(ShadingMaster*) { return kErrNotImplemented; }
int FgQorWrapper::Shad_GetAccess(ShadingMaster*) { return kErrNotImplemented; }
int FgQorWrapper::Shad_FreeAccess(ShadingMaster*) { return kErrNotImplemented; }
int FgQorWrapper::Shad_WriteActLine(ShadingMaster*, int) { return kErrNotImplemented; }

// ---------------------------------------------------------------- events (defaults)

uint64_t FgQorWrapper::Fg_getEventMask(const char* name) {
    // Events are scanned by index up to 64, stopping at the first null. A match at index 2 gives
    // the mask 1 << 2 = 4; an unknown name or no design gives 0.
    if (name == nullptr || d->design == nullptr) return 0;
    for (int i = 0; i < 64; ++i) {
        const HapEvent* event = HapGetEvent(d->design, i);
        if (event == nullptr) break;
        if (event->name != nullptr && std::strcmp(event->name, name) == 0) return uint64_t{1} << i;
    }
    return 0;
}

const char* FgQorWrapper::Fg_getEventName(uint64_t mask) {
    // Only a single-bit mask names an event, since mask & (mask - 1) is nonzero when more than one
    // bit is set. For mask 8, ctz gives 3 and event 3 is looked up.
    if (d->design == nullptr || mask == 0 || (mask & (mask - 1)) != 0) return nullptr;
    const HapEvent* event = HapGetEvent(d->design, __builtin_ctzll(mask));
    return event != nullptr ? event->name : nullptr;
}
