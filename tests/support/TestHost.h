// The test host: plays the host SDK library towards a built plug-in.
//
// The host stand-in is linked into the test program, as the real host SDK
// library is loaded before it opens an applet; the plug-in's own
// dlopen("libhostlib5.so") then finds that one. Which variant is loaded is
// chosen per CTest entry (LD_LIBRARY_PATH, see KELO_HOST_VARIANT).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PluginSession.h"
#include "kelo/fg_api.h"
#include "wrapper/FgQorWrapper.h"

namespace kelo::test {

// ${KELO_BUILD_DIR}: the build folder (set by kelo_gtest).
std::string buildDir();
// The host variant this process runs with ("" for the default host).
std::string hostVariant();
// build/lib/lib<deliverable>.so
std::string builtPlugin(std::string_view deliverable);

// An opaque board address for the plug-ins and stand-ins.
QORdevice* testBoard();

// A private installation root <tmp>/lib holding a copy of one plug-in and,
// when asked, the logging dispatcher stand-in; removed with the object. A
// plug-in loaded from there logs to that dispatcher.
class StagedRoot {
public:
    StagedRoot(std::string_view deliverable, bool withTraceRelay);
    ~StagedRoot();
    StagedRoot(const StagedRoot&) = delete;
    StagedRoot& operator=(const StagedRoot&) = delete;

    const std::string& plugin() const { return pluginPath; }
    const std::string& directory() const { return root; }

private:
    std::string root;
    std::string pluginPath;
};

// One plug-in opened by the test host, with the host's Fg_Struct_s.
class TestHost {
public:
    // Opens build/lib/lib<deliverable>.so, or `pluginPath` when given.
    explicit TestHost(std::string_view deliverable, const std::string& pluginPath = {});

    // Std_entry(board, &code, flags) into the handle's first word: the code.
    int start(int flags = 0) { return session->start(testBoard(), flags); }
    int free() { return session->free(); }

    const PluginExports& x() const { return session->exports(); }
    Fg_Struct_s* fg() { return session->handle(); }
    FgQorWrapper* applet() const { return session->applet(); }
    int lastError() { return x().Fg_getLastErrorNumber(fg()); }

private:
    std::unique_ptr<PluginSession> session;
};

// The logging dispatcher stand-in's test control, once a staged plug-in has
// loaded it.
struct LogLine {
    std::string logger;
    unsigned level = 0;
    std::string text;
};
class TraceRelay {
public:
    // Opens the dispatcher of `root` (loading it if no plug-in did yet).
    explicit TraceRelay(const StagedRoot& root);
    void setThreshold(const char* logger, unsigned level) const;
    std::vector<LogLine> messages() const;
    void clear() const;

private:
    void* library;
};

// "thread-id=<this thread>|<text>": a log line as the applet writes it.
std::string logText(std::string_view text);

}  // namespace kelo::test
