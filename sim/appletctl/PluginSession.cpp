/*
 * Opens the host library and then a plug-in with dlopen, resolves every name in
 * KELO_PLUGIN_EXPORTS into the session's pointer table, and drives the applet only through those
 * pointers. start stores the Std_entry result in the handle's first word; the destructor calls
 * free only when that word is non-null.
 */
#include "PluginSession.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

std::unique_ptr<PluginSession> PluginSession::open(const std::string& hostLibrary, const std::string& plugin,
                                                   std::string& error) {
    std::unique_ptr<PluginSession> session(new PluginSession);
    if (!hostLibrary.empty()) {
        // RTLD_GLOBAL makes the host library's symbols available to the plug-in opened after it.
        session->hostLibraryHandle = dlopen(hostLibrary.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (session->hostLibraryHandle == nullptr) {
            error = dlerror();
            // Nothing is dlclosed on failure, so a host library opened earlier stays loaded.
            return nullptr;
        }
    }
    session->pluginHandle = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (session->pluginHandle == nullptr) {
        error = dlerror();
        return nullptr;
    }
// The macro returns at the first missing export and names it in `error`.
#define KELO_PLUGIN_EXPORT_RESOLVE(fn)                                                        \
    session->calls.fn = reinterpret_cast<decltype(&::fn)>(dlsym(session->pluginHandle, #fn)); \
    if (session->calls.fn == nullptr) {                                                       \
        error = plugin + " does not export " #fn;                                             \
        return nullptr;                                                                       \
    }
    KELO_PLUGIN_EXPORTS(KELO_PLUGIN_EXPORT_RESOLVE)
#undef KELO_PLUGIN_EXPORT_RESOLVE
    return session;
}

PluginSession::~PluginSession() {
    if (started()) free();
}

int PluginSession::start(QORdevice* board, int flags) {
    int code = 0;
    fg.applet = calls.Std_entry(board, &code, flags);
    return code;
}

int PluginSession::free() { return calls.Fg_FreeGrabber(&fg); }

std::string buildLibraryDirectory() {
    char path[PATH_MAX];
    // readlink does not terminate the text, so its length is used directly; for /opt/x/bin/tool
    // the result is /opt/x/lib.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    // Without a readable path the result is the relative directory lib.
    if (length <= 0) return "lib";
    std::string exe(path, size_t(length));
    std::string dir = exe.substr(0, exe.rfind('/'));
    return dir.substr(0, dir.rfind('/')) + "/lib";
}
