// Plays the host SDK library's part towards one plug-in: loads the host
// library first (as the real host process has it loaded already), then the
// plug-in, resolves the plug-in's exports and keeps the host's frame-grabber
// handle whose first word holds the applet object.
#pragma once

#include <memory>
#include <string>

#include "kelo/fg_api.h"

// Every export of a plug-in, in the order of the shared C contract.
// clang-format off
#define KELO_PLUGIN_EXPORTS(X)                                                                              \
    X(Std_entry) X(Info) X(Fg_getAppletId) X(Fg_setParameterWithType) X(Fg_getParameterWithType)             \
    X(Fg_freeParameterStringWithType) X(Fg_getNrOfParameter) X(Fg_getParameterName) X(Fg_getParameterId)     \
    X(Fg_getParameterIdByName) X(Fg_getStatusEx) X(Fg_saveConfig) X(Fg_loadConfig) X(Fg_AcquireEx)           \
    X(Fg_stopAcquireEx) X(Fg_getLastPicNumberEx) X(Fg_getLastPicNumberBlockingEx) X(Fg_FreeGrabber)          \
    X(Fg_getLastErrorNumber) X(Fg_getParameterInfo) X(Fg_getParameterInfoXML) X(Fg_AllocShading)            \
    X(Fg_FreeShading) X(Shad_SetSubValueLine) X(Shad_SetMultValueLine) X(Shad_SetFixedPatternNoiseLine)      \
    X(Shad_GetMaxLine) X(Shad_GetAccess) X(Shad_FreeAccess) X(Shad_WriteActLine) X(Fg_getEventMask)          \
    X(Fg_getEventName)
// clang-format on

struct PluginExports {
#define KELO_PLUGIN_EXPORT_POINTER(fn) decltype(&::fn) fn = nullptr;
    KELO_PLUGIN_EXPORTS(KELO_PLUGIN_EXPORT_POINTER)
#undef KELO_PLUGIN_EXPORT_POINTER
};

class FgQorWrapper;

class PluginSession {
public:
    // Opens `hostLibrary` (skipped when empty) and then `plugin`. Null with
    // `error` set when a library cannot be opened or lacks an export.
    // Libraries stay loaded for the life of the process, as in a host.
    static std::unique_ptr<PluginSession> open(const std::string& hostLibrary, const std::string& plugin,
                                               std::string& error);

    // Releases a started applet object through Fg_FreeGrabber.
    ~PluginSession();

    const PluginExports& exports() const { return calls; }
    void* hostLibrary() const { return hostLibraryHandle; }
    void* pluginLibrary() const { return pluginHandle; }

    // Std_entry into the handle's first word: the code written through
    // errorOut (0 on success).
    int start(QORdevice* board, int flags = 0);
    // Fg_FreeGrabber on the handle: its result.
    int free();

    Fg_Struct_s* handle() { return &fg; }
    bool started() const { return fg.applet != nullptr; }
    // The applet object; its virtual operations are the host's interface.
    FgQorWrapper* applet() const { return static_cast<FgQorWrapper*>(fg.applet); }

private:
    PluginSession() = default;

    void* hostLibraryHandle = nullptr;
    void* pluginHandle = nullptr;
    PluginExports calls;
    Fg_Struct_s fg{};
};

// <directory of the running program>/../lib: where the build puts the
// plug-ins and the default stand-ins.
std::string buildLibraryDirectory();
