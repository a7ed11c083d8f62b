// The C interface every plug-in exports. The host keeps the applet object in
// the first word of its Fg_Struct_s; each export finds it there and calls
// the object, forwards to the host library through the inner host handle,
// or answers from the object's tables. Compiled once and linked into every
// plug-in, which supplies its profile, design image and icon.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FgQorWrapperImpl.h"
#include "info/AppletInfo.h"
#include "kelo/dsgnrt.h"
#include "kelo/fg_api.h"
#include "wrapper/ErrorCodes.h"

extern "C" {
// The plug-in's design image and icon, embedded at link time.
extern const unsigned char rawHapData[] __attribute__((visibility("hidden")));
extern const unsigned int rawHapSize __attribute__((visibility("hidden")));
extern const unsigned char appletIconData[] __attribute__((visibility("hidden")));
extern const unsigned int appletIconSize __attribute__((visibility("hidden")));
}

namespace {

using kelo::applet::FgQorWrapperImpl;

using namespace kelo::errors;

constexpr const char* kHostLibrary = "libhostlib5.so";
constexpr int kDesignLoadFlags = 1;

struct DesignUnloader {
    void operator()(fpga_design* design) const { HapUnloadHapFile(design); }
};
using PendingDesign = std::unique_ptr<fpga_design, DesignUnloader>;

FgQorWrapper* appletOf(Fg_Struct_s* fg) { return fg != nullptr ? static_cast<FgQorWrapper*>(fg->applet) : nullptr; }

// An acquisition or status call handed to the host unchanged. A negative
// answer leaves the host's own last error as the applet's.
template <HostEntry E, class... Args>
int forwardToHost(Fg_Struct_s* fg, Args... args) {
    FgQorWrapper* applet = appletOf(fg);
    if (applet == nullptr) return kErrInvalidHandle;
    auto hostFunction = applet->wrapperFg().get<E>();
    Fg_Struct_s* inner = applet->hostlibFg();
    if (hostFunction == nullptr || inner == nullptr) return applet->setError(kErrNoAccess);
    const int result = hostFunction(inner, args...);
    applet->setError(result < 0 ? applet->Fg_getLastErrorNumberQor() : 0);
    return result;
}

// A shading call: the object's answer is also its last error.
template <class Call>
int shadingCall(Fg_Struct_s* fg, Call call) {
    FgQorWrapper* applet = appletOf(fg);
    if (applet == nullptr) return kErrInvalidHandle;
    return applet->setError(call(*applet));
}

// An object call that may allocate on its way (a configuration file, the
// XML text): nothing it raises crosses the C interface; it answers -2031,
// also as the object's last error.
template <class Call>
int guardedCall(Fg_Struct_s* fg, Call call) {
    FgQorWrapper* applet = appletOf(fg);
    if (applet == nullptr) return kErrInvalidHandle;
    try {
        return call(*applet);
    } catch (...) {
        return applet->setError(kErrAccessRefused);
    }
}

// Start-up proper. Returns the live object, or null with `code` set; throws
// only what the catalogue steps let escape, after which the caller releases
// `applet`.
FgQorWrapperImpl* startApplet(std::unique_ptr<FgQorWrapperImpl>& applet, QORdevice* board, int flags, int& code) {
    const auto& profile = kelo::applet::thisDeliverable();
    applet = std::make_unique<FgQorWrapperImpl>(profile);

    code = applet->initializeDllFunctions(kHostLibrary);
    if (code != 0) return nullptr;

    const std::string designFile = std::string(profile.name) + ".hap";
    // Unloaded on every way out until the object takes it over.
    PendingDesign design(
        std::getenv("__KELO_FORCE_EXTERNAL_HAP") != nullptr
            ? HapLoadHapFileWithType(designFile.c_str(), kelo::applet::kDesignFileType, kDesignLoadFlags)
            : HapLoadDesignFromBuffer(rawHapData, rawHapSize, kDesignLoadFlags));
    if (design == nullptr) {
        code = kErrNotInitialised;
        return nullptr;
    }
    code = applet->runFgInit(designFile.c_str(), board, design.get(), flags);
    if (code != 0) return nullptr;
    applet->initHandles(board, design.release());

    applet->initInternalMaps();
    applet->retrieveIds();
    applet->createUserParameters();
    applet->executeInitRoutines();
    if ((flags & 1) == 0) applet->setDefaultValues();
    return applet.release();
}

}  // namespace

extern "C" {

void* Std_entry(QORdevice* board, int* errorOut, int flags) {
    int localCode = 0;
    int& code = errorOut != nullptr ? *errorOut : localCode;
    std::unique_ptr<FgQorWrapperImpl> applet;
    try {
        return startApplet(applet, board, flags, code);
    } catch (...) {
        // Nothing may escape to the host, and nothing may stay behind: the
        // host's inner handle goes first, then the object with its design.
        if (applet != nullptr) applet->releaseHostHandle();
        code = kErrAccessRefused;
        return nullptr;
    }
}

int Info(int code, unsigned int index, int flag, void** out, const char** text) {
    return kelo::applet::info::answer(kelo::applet::thisDeliverable(),
                                      {rawHapData, rawHapSize, appletIconData, appletIconSize}, code, index, flag, out,
                                      text);
}

// ---------------------------------------------------------------- object calls

int Fg_setParameterWithType(Fg_Struct_s* fg, int id, const void* value, unsigned int dmaIndex, FgParamTypes type) {
    FgQorWrapper* applet = appletOf(fg);
    return applet != nullptr ? applet->Fg_setParameterWithType(id, value, dmaIndex, type) : kErrInvalidHandle;
}

int Fg_getParameterWithType(Fg_Struct_s* fg, int id, void* value, unsigned int dmaIndex, FgParamTypes type) {
    FgQorWrapper* applet = appletOf(fg);
    if (applet == nullptr) return kErrInvalidHandle;
    // A 32-bit answer into a 64-bit buffer leaves its upper half 0.
    if ((type == FG_PARAM_TYPE_INT64_T || type == FG_PARAM_TYPE_UINT64_T) && value != nullptr) std::memset(value, 0, 8);
    return applet->Fg_getParameterWithType(id, value, dmaIndex, type);
}

int Fg_freeParameterStringWithType(Fg_Struct_s* fg, int id, void* value, unsigned int dmaIndex, FgParamTypes type) {
    FgQorWrapper* applet = appletOf(fg);
    if (applet == nullptr) return kErrInvalidHandle;
    if (type != FG_PARAM_TYPE_CHAR_PTR_PTR) return kErrValueType;
    return applet->Fg_freeParameterString(id, value, dmaIndex, FG_PARAM_TYPE_CHAR_PTR_PTR);
}

int Fg_getNrOfParameter(Fg_Struct_s* fg) {
    FgQorWrapper* applet = appletOf(fg);
    return applet != nullptr ? applet->Fg_getParameterCount() : kErrInvalidHandle;
}

const char* Fg_getParameterName(Fg_Struct_s* fg, int index) {
    FgQorWrapper* applet = appletOf(fg);
    return applet != nullptr ? applet->Fg_getParameterName(index) : nullptr;
}

int Fg_getParameterId(Fg_Struct_s* fg, int index) {
    FgQorWrapper* applet = appletOf(fg);
    return applet != nullptr ? applet->Fg_getParameterId(index) : kErrInvalidHandle;
}

int Fg_getParameterIdByName(Fg_Struct_s* fg, const char* name) {
    FgQorWrapper* applet = appletOf(fg);
    return applet != nullptr ? applet->Fg_getParameterIdByName(name) : kErrInvalidHandle;
}

int Fg_saveConfig(Fg_Struct_s* fg, const char* file) {
    return guardedCall(fg, [&](FgQorWrapper& a) { return a.Fg_saveConfig(a.hostlibFg(), file); });
}

int Fg_loadConfig(Fg_Struct_s* fg, const char* file) {
    return guardedCall(fg, [&](FgQorWrapper& a) { return a.Fg_loadConfig(a.hostlibFg(), file); });
}

int Fg_getParameterInfoXML(Fg_Struct_s* fg, int port, char* infoBuffer, size_t* infoBufferSize) {
    return guardedCall(fg,
                       [&](FgQorWrapper& a) { return a.Fg_getParameterInfoXML(fg, port, infoBuffer, infoBufferSize); });
}

uint64_t Fg_getEventMask(Fg_Struct_s* fg, const char* name) {
    FgQorWrapper* applet = appletOf(fg);
    return applet != nullptr ? applet->Fg_getEventMask(name) : 0;
}

const char* Fg_getEventName(Fg_Struct_s* fg, uint64_t mask) {
    FgQorWrapper* applet = appletOf(fg);
    return applet != nullptr ? applet->Fg_getEventName(mask) : nullptr;
}

int Fg_getLastErrorNumber(Fg_Struct_s* fg) {
    FgQorWrapper* applet = appletOf(fg);
    return applet != nullptr ? applet->Fg_getLastErrorNumber() : kErrInvalidHandle;
}

// ---------------------------------------------------------------- forwarded to the host

int Fg_getAppletId(Fg_Struct_s* fg, int ignored) { return forwardToHost<HostEntry::Fg_getAppletId>(fg, ignored); }

int Fg_getStatusEx(Fg_Struct_s* fg, int param, int data, int dmaIndex, int pmem) {
    return forwardToHost<HostEntry::Fg_getStatusEx>(fg, param, data, dmaIndex, pmem);
}

int Fg_AcquireEx(Fg_Struct_s* fg, int dmaIndex, int picCount, int flag, int memHandle) {
    return forwardToHost<HostEntry::Fg_AcquireEx>(fg, dmaIndex, picCount, flag, memHandle);
}

int Fg_stopAcquireEx(Fg_Struct_s* fg, int dmaIndex, int memHandle, int flag) {
    return forwardToHost<HostEntry::Fg_stopAcquireEx>(fg, dmaIndex, memHandle, flag);
}

int Fg_getLastPicNumberEx(Fg_Struct_s* fg, int dmaIndex, int memHandle) {
    return forwardToHost<HostEntry::Fg_getLastPicNumberEx>(fg, dmaIndex, memHandle);
}

int Fg_getLastPicNumberBlockingEx(Fg_Struct_s* fg, int picNumber, int dmaIndex, int timeout, int memHandle) {
    return forwardToHost<HostEntry::Fg_getLastPicNumberBlockingEx>(fg, picNumber, dmaIndex, timeout, memHandle);
}

// ---------------------------------------------------------------- lifetime and description

int Fg_FreeGrabber(Fg_Struct_s* fg) {
    FgQorWrapper* applet = appletOf(fg);
    if (applet == nullptr) return kErrInvalidHandle;
    const int result = applet->releaseHostHandle();
    delete applet;
    fg->applet = nullptr;
    return result;
}

RegisterInfo* Fg_getParameterInfo(Fg_Struct_s* fg, unsigned int index) {
    FgQorWrapper* applet = appletOf(fg);
    if (applet == nullptr || applet->wrapperFg().get<HostEntry::Fg_getParameterInfo>() == nullptr ||
        applet->hostlibFg() == nullptr)
        return nullptr;
    return applet->Fg_getParameterInfo(int(index));
}

// ---------------------------------------------------------------- shading (not implemented)

ShadingMaster* Fg_AllocShading(Fg_Struct_s* fg, int set, int dmaIndex) {
    FgQorWrapper* applet = appletOf(fg);
    if (applet == nullptr) return nullptr;
    ShadingMaster* shading = applet->Fg_AllocShading(set, dmaIndex);
    applet->setError(shading != nullptr ? 0 : -1);
    return shading;
}

int Fg_FreeShading(Fg_Struct_s* fg, ShadingMaster* sh) {
    return shadingCall(fg, [&](FgQorWrapper& a) { return a.Fg_FreeShading(sh); });
}
int Shad_SetSubValueLine(Fg_Struct_s* fg, ShadingMaster* sh, int x, int channel, float sub) {
    return shadingCall(fg, [&](FgQorWrapper& a) { return a.Shad_SetSubValueLine(sh, x, channel, sub); });
}
int Shad_SetMultValueLine(Fg_Struct_s* fg, ShadingMaster* sh, int x, int channel, float mult) {
    return shadingCall(fg, [&](FgQorWrapper& a) { return a.Shad_SetMultValueLine(sh, x, channel, mult); });
}
int Shad_SetFixedPatternNoiseLine(Fg_Struct_s* fg, ShadingMaster* sh, int x, int channel, int on) {
    return shadingCall(fg, [&](FgQorWrapper& a) { return a.Shad_SetFixedPatternNoiseLine(sh, x, channel, on); });
}
int Shad_GetMaxLine(Fg_Struct_s* fg, ShadingMaster* sh) {
    return shadingCall(fg, [&](FgQorWrapper& a) { return a.Shad_GetMaxLine(sh); });
}
int Shad_GetAccess(Fg_Struct_s* fg, ShadingMaster* sh) {
    return shadingCall(fg, [&](FgQorWrapper& a) { return a.Shad_GetAccess(sh); });
}
int Shad_FreeAccess(Fg_Struct_s* fg, ShadingMaster* sh) {
    return shadingCall(fg, [&](FgQorWrapper& a) { return a.Shad_FreeAccess(sh); });
}
int Shad_WriteActLine(Fg_Struct_s* fg, ShadingMaster* sh, int line) {
    return shadingCall(fg, [&](FgQorWrapper& a) { return a.Shad_WriteActLine(sh, line); });
}

}  // extern "C"
