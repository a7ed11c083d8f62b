// The exported C entry points of the host stand-in. A variant of the library
// leaves out an entry point when KELO_HOST_WITHOUT_<name> is defined.
#include "host.h"
#include "kelo/fg_api.h"

using namespace kelo::sim::host;

#ifndef KELO_HOST_WITHOUT_Fg_InitHandleSlaveAware
Fg_Struct_s* Fg_InitHandleSlaveAware(const char* designName, QORdevice* board, fpga_design* design, int flags) {
    return initHandle("Fg_InitHandleSlaveAware", designName, board, design, {arg(board), arg(design), flags});
}
#endif

#ifndef KELO_HOST_WITHOUT_Fg_InitHandle
Fg_Struct_s* Fg_InitHandle(const char* designName, QORdevice* board, fpga_design* design) {
    return initHandle("Fg_InitHandle", designName, board, design, {arg(board), arg(design)});
}
#endif

#ifndef KELO_HOST_WITHOUT_Fg_getLastErrorNumber
// With a null handle this answers the error of the latest init attempt. With a handle that is not
// live, it answers kInvalidHandle.
int Fg_getLastErrorNumber(Fg_Struct_s* fg) { return lastError(fg); }
#endif

int Fg_getParameterIdByName(Fg_Struct_s* fg, const char* name) { return idByName(fg, name); }

// Set, get and free are each logged with their timing and can run the test's access hook. Failures
// injected by parameter name apply to set and get, not to free.
int Fg_setParameterWithType(Fg_Struct_s* fg, int id, const void* value, unsigned int dmaIndex, FgParamTypes type) {
    return setTyped(fg, id, value, dmaIndex, type);
}

int Fg_getParameterWithType(Fg_Struct_s* fg, int id, void* value, unsigned int dmaIndex, FgParamTypes type) {
    return getTyped(fg, id, value, dmaIndex, type);
}

int Fg_freeParameterStringWithType(Fg_Struct_s* fg, int id, void* value, unsigned int dmaIndex, FgParamTypes type) {
    return freeString(fg, id, value, dmaIndex, type);
}

#ifndef KELO_HOST_WITHOUT_Fg_getParameterInfo
// Only index 0 yields a tree. It is built on the first request and kept for the rest of the
// handle's life.
RegisterInfo* Fg_getParameterInfo(Fg_Struct_s* fg, unsigned int index) { return designTree(fg, index); }
#endif

#ifndef KELO_HOST_WITHOUT_Fg_saveConfig
// Writes the store's configuration text to the file. A null file gives kNullValue and a failed
// write gives kWriteFailed.
int Fg_saveConfig(Fg_Struct_s* fg, const char* file) { return saveConfig(fg, file); }
#endif

// Forwarded acquisition and status calls.
int Fg_getAppletId(Fg_Struct_s* fg, int ignored) { return forward("Fg_getAppletId", fg, {ignored}); }

int Fg_getStatusEx(Fg_Struct_s* fg, int param, int data, int dmaIndex, int pmem) {
    return forward("Fg_getStatusEx", fg, {param, data, dmaIndex, pmem});
}

#ifndef KELO_HOST_WITHOUT_Fg_AcquireEx
int Fg_AcquireEx(Fg_Struct_s* fg, int dmaIndex, int picCount, int flag, int memHandle) {
    const int result = forward("Fg_AcquireEx", fg, {dmaIndex, picCount, flag, memHandle});
    // Only a non-negative scripted result marks the channel as acquiring, which sets that
    // channel's FG_DMASTATUS value to 1. An error result leaves the status as it was.
    if (result >= 0) setAcquiring(fg, dmaIndex, true);
    return result;
}
#endif

int Fg_stopAcquireEx(Fg_Struct_s* fg, int dmaIndex, int memHandle, int flag) {
    const int result = forward("Fg_stopAcquireEx", fg, {dmaIndex, memHandle, flag});
    // The same rule in reverse: the status goes back to 0 only on a non-negative result.
    if (result >= 0) setAcquiring(fg, dmaIndex, false);
    return result;
}

int Fg_getLastPicNumberEx(Fg_Struct_s* fg, int dmaIndex, int memHandle) {
    return forward("Fg_getLastPicNumberEx", fg, {dmaIndex, memHandle});
}

int Fg_getLastPicNumberBlockingEx(Fg_Struct_s* fg, int picNumber, int dmaIndex, int timeout, int memHandle) {
    return forward("Fg_getLastPicNumberBlockingEx", fg, {picNumber, dmaIndex, timeout, memHandle});
}

#ifndef KELO_HOST_WITHOUT_Fg_FreeGrabber
int Fg_FreeGrabber(Fg_Struct_s* fg) {
    // Forwarded before release so the call is scripted against a live handle. Releasing first
    // would make it answer kInvalidHandle.
    const int result = forward("Fg_FreeGrabber", fg, {});
    // The handle is released whatever the scripted result was.
    release(fg);
    return result;
}
#endif

// Bound by the applet but never called: recorded and answered as scripted.
int Fg_setParameter(Fg_Struct_s* fg, int id, const void* value, unsigned int dmaIndex) {
    // Pointers are recorded as integer addresses, and the value behind them is neither read nor
    // written.
    return forward("Fg_setParameter", fg, {id, arg(value), dmaIndex});
}

int Fg_getParameter(Fg_Struct_s* fg, int id, void* value, unsigned int dmaIndex) {
    return forward("Fg_getParameter", fg, {id, arg(value), dmaIndex});
}

// The file name travels as the call's text, not as an argument, so it shows up in the recorded
// Call.
int Fg_loadConfig(Fg_Struct_s* fg, const char* file) { return forward("Fg_loadConfig", fg, {}, file); }

int Fg_Acquire(Fg_Struct_s* fg, int dmaIndex, int picCount) { return forward("Fg_Acquire", fg, {dmaIndex, picCount}); }

int Fg_stopAcquire(Fg_Struct_s* fg, int dmaIndex) { return forward("Fg_stopAcquire", fg, {dmaIndex}); }

ShadingMaster* Fg_AllocShading(Fg_Struct_s* fg, int set, int dmaIndex) {
    // The scripted result is discarded, and the caller gets nullptr in every case.
    forward("Fg_AllocShading", fg, {set, dmaIndex});
    return nullptr;
}

int Fg_FreeShading(Fg_Struct_s* fg, ShadingMaster* sh) { return forward("Fg_FreeShading", fg, {arg(sh)}); }

int Shad_SetSubValueLine(Fg_Struct_s* fg, ShadingMaster* sh, int x, int channel, float sub) {
    // The float is recorded as its 32-bit pattern through arg(float), so the logged argument keeps
    // the exact value.
    return forward("Shad_SetSubValueLine", fg, {arg(sh), x, channel, arg(sub)});
}

int Shad_SetMultValueLine(Fg_Struct_s* fg, ShadingMaster* sh, int x, int channel, float mult) {
    return forward("Shad_SetMultValueLine", fg, {arg(sh), x, channel, arg(mult)});
}

int Shad_SetFixedPatternNoiseLine(Fg_Struct_s* fg, ShadingMaster* sh, int x, int channel, int on) {
    return forward("Shad_SetFixedPatternNoiseLine", fg, {arg(sh), x, channel, on});
}

int Shad_GetMaxLine(Fg_Struct_s* fg, ShadingMaster* sh) { return forward("Shad_GetMaxLine", fg, {arg(sh)}); }

int Shad_GetAccess(Fg_Struct_s* fg, ShadingMaster* sh) { return forward("Shad_GetAccess", fg, {arg(sh)}); }

int Shad_FreeAccess(Fg_Struct_s* fg, ShadingMaster* sh) { return forward("Shad_FreeAccess", fg, {arg(sh)}); }

int Shad_WriteActLine(Fg_Struct_s* fg, ShadingMaster* sh, int line) {
    return forward("Shad_WriteActLine", fg, {arg(sh), line});
}
