/* The frame-grabber C interface. The host library and every applet export
 * functions of these names; the applet additionally calls the host's through
 * the entry table it binds at start-up (use decltype(&Name) for the pointer
 * type). All integer arguments are 32-bit words. */
#ifndef KELO_FG_API_H
#define KELO_FG_API_H

#include <stddef.h>
#include "kelo/register_info.h"
#include "kelo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifndef KELO_API
/* The default gives every function declared below default symbol visibility, so each stays
   exported from a shared library built with hidden visibility; a build may define KELO_API
   beforehand to replace it. */
#define KELO_API __attribute__((visibility("default")))
#endif

/* --- exported by both the host library and each applet --- */
KELO_API int Fg_getAppletId(Fg_Struct_s* fg, int ignored);
/* `type` travels as a plain 32-bit FgParamTypes code, so a caller can pass any number and the
   callee refuses or ignores codes it does not know; `value` points to data of the width that code
   names. */
KELO_API int Fg_setParameterWithType(Fg_Struct_s* fg, int id, const void* value, unsigned int dmaIndex,
                                     FgParamTypes type);
KELO_API int Fg_getParameterWithType(Fg_Struct_s* fg, int id, void* value, unsigned int dmaIndex, FgParamTypes type);
KELO_API int Fg_freeParameterStringWithType(Fg_Struct_s* fg, int id, void* value, unsigned int dmaIndex,
                                            FgParamTypes type);
/* Maps a parameter name to the id that the typed set and get calls take. */
KELO_API int Fg_getParameterIdByName(Fg_Struct_s* fg, const char* name);
KELO_API int Fg_getStatusEx(Fg_Struct_s* fg, int param, int data, int dmaIndex, int pmem);
KELO_API int Fg_saveConfig(Fg_Struct_s* fg, const char* file);
KELO_API int Fg_loadConfig(Fg_Struct_s* fg, const char* file);
KELO_API int Fg_AcquireEx(Fg_Struct_s* fg, int dmaIndex, int picCount, int flag, int memHandle);
KELO_API int Fg_stopAcquireEx(Fg_Struct_s* fg, int dmaIndex, int memHandle, int flag);
KELO_API int Fg_getLastPicNumberEx(Fg_Struct_s* fg, int dmaIndex, int memHandle);
KELO_API int Fg_getLastPicNumberBlockingEx(Fg_Struct_s* fg, int picNumber, int dmaIndex, int timeout, int memHandle);
/* The demo host calls this from its session destructor only after Std_entry has stored a non-null
   applet object in the handle's first word. */
KELO_API int Fg_FreeGrabber(Fg_Struct_s* fg);
/* The applet side keeps this number in one atomic word that starts at 0, so the host may read it
   while parameter lookups are still storing it. */
KELO_API int Fg_getLastErrorNumber(Fg_Struct_s* fg);
/* The returned record lives in the applet's memory and the host reads it in place, which is why
   RegisterInfo's layout is fixed to the byte. */
KELO_API RegisterInfo* Fg_getParameterInfo(Fg_Struct_s* fg, unsigned int index);
KELO_API ShadingMaster* Fg_AllocShading(Fg_Struct_s* fg, int set, int dmaIndex);
KELO_API int Fg_FreeShading(Fg_Struct_s* fg, ShadingMaster* sh);
KELO_API int Shad_SetSubValueLine(Fg_Struct_s* fg, ShadingMaster* sh, int x, int channel, float sub);
KELO_API int Shad_SetMultValueLine(Fg_Struct_s* fg, ShadingMaster* sh, int x, int channel, float mult);
KELO_API int Shad_SetFixedPatternNoiseLine(Fg_Struct_s* fg, ShadingMaster* sh, int x, int channel, int on);
KELO_API int Shad_GetMaxLine(Fg_Struct_s* fg, ShadingMaster* sh);
KELO_API int Shad_GetAccess(Fg_Struct_s* fg, ShadingMaster* sh);
KELO_API int Shad_FreeAccess(Fg_Struct_s* fg, ShadingMaster* sh);
KELO_API int Shad_WriteActLine(Fg_Struct_s* fg, ShadingMaster* sh, int line);

/* --- exported by the applets only --- */
KELO_API int Fg_getNrOfParameter(Fg_Struct_s* fg);
KELO_API const char* Fg_getParameterName(Fg_Struct_s* fg, int index);
KELO_API int Fg_getParameterId(Fg_Struct_s* fg, int index);
KELO_API int Fg_getParameterInfoXML(Fg_Struct_s* fg, int port, char* infoBuffer, size_t* infoBufferSize);
/* Fg_getEventMask and Fg_getEventName translate between an event's name and its 64-bit mask, in
   opposite directions. */
KELO_API uint64_t Fg_getEventMask(Fg_Struct_s* fg, const char* name);
KELO_API const char* Fg_getEventName(Fg_Struct_s* fg, uint64_t mask);
/* Returns the applet object that the host keeps in the first word of Fg_Struct_s; the status goes
   through errorOut, and PluginSession::start reads 0 there as success. */
KELO_API void* Std_entry(QORdevice* board, int* errorOut, int flags);
KELO_API int Info(int code, unsigned int index, int flag, void** out, const char** text);

/* --- exported by the host library only --- */
KELO_API Fg_Struct_s* Fg_InitHandleSlaveAware(const char* designName, QORdevice* board, fpga_design* design, int flags);
KELO_API Fg_Struct_s* Fg_InitHandle(const char* designName, QORdevice* board, fpga_design* design);
/* The untyped and non-Ex forms belong to the host library alone; an applet exports only the typed
   and Ex forms listed above. */
KELO_API int Fg_setParameter(Fg_Struct_s* fg, int id, const void* value, unsigned int dmaIndex);
KELO_API int Fg_getParameter(Fg_Struct_s* fg, int id, void* value, unsigned int dmaIndex);
KELO_API int Fg_Acquire(Fg_Struct_s* fg, int dmaIndex, int picCount);
KELO_API int Fg_stopAcquire(Fg_Struct_s* fg, int dmaIndex);

#ifdef __cplusplus
}
#endif

#endif
