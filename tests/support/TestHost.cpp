/*
 * Finds the build's plug-ins through KELO_BUILD_DIR, copies one plug-in with its dependencies into
 * a private temporary root, opens a plug-in per TestHost through PluginSession, and reaches the
 * trace relay's test control by looking its functions up with dlsym. A TraceRelay opens the relay
 * library from a StagedRoot's lib folder, so that root must be made with the relay and outlive the
 * relay object. The board handed to plug-ins is the address of a function-local static, so every
 * call returns the same pointer.
 */
#include "TestHost.h"

#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "kelo_sim/trace_relay_control.h"

namespace fs = std::filesystem;

namespace kelo::test {

std::string buildDir() {
    const char* dir = std::getenv("KELO_BUILD_DIR");
    // A missing variable throws instead of guessing a path, so a test run outside its CTest setup
    // fails at once.
    if (dir == nullptr) throw std::runtime_error("KELO_BUILD_DIR is not set");
    return dir;
}

std::string hostVariant() {
    const char* variant = std::getenv("KELO_HOST_VARIANT");
    // An unset variable means the default host, answered as an empty string.
    return variant != nullptr ? variant : "";
}

std::string builtPlugin(std::string_view deliverable) {
    return buildDir() + "/lib/lib" + std::string(deliverable) + ".so";
}

QORdevice* testBoard() {
    static int board;
    return reinterpret_cast<QORdevice*>(&board);
}

StagedRoot::StagedRoot(std::string_view deliverable, bool withTraceRelay) {
    std::string pattern = (fs::temp_directory_path() / "kelo-root-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a staging directory");
    root = pattern;
    fs::create_directory(root + "/lib");
    pluginPath = root + "/lib/lib" + std::string(deliverable) + ".so";
    fs::copy_file(builtPlugin(deliverable), pluginPath);
    // The plug-in's own dependencies, found beside it; never the host library.
    for (const char* library : {"libdsgnrt.so", "libkelo_hw.so"})
        fs::copy_file(buildDir() + "/lib/" + library, root + "/lib/" + library);
    if (withTraceRelay) fs::copy_file(KELO_TRACE_RELAY_LIBRARY, root + "/lib/libshared-trace-relay.so");
}

StagedRoot::~StagedRoot() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

TestHost::TestHost(std::string_view deliverable, const std::string& pluginPath) {
    std::string error;
    // The host library is already part of the process.
    session = PluginSession::open({}, pluginPath.empty() ? builtPlugin(deliverable) : pluginPath, error);
    if (session == nullptr) throw std::runtime_error(error);
}

namespace {
template <class Fn>
Fn relayFunction(void* library, const char* name) {
    // Each call looks the name up anew; the library was opened RTLD_LOCAL, so its functions are
    // reachable only through this handle.
    auto fn = reinterpret_cast<Fn>(dlsym(library, name));
    if (fn == nullptr) throw std::runtime_error(std::string("trace relay lacks ") + name);
    return fn;
}
}  // namespace

TraceRelay::TraceRelay(const StagedRoot& root)
    : library(dlopen((root.directory() + "/lib/libshared-trace-relay.so").c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (library == nullptr) throw std::runtime_error(dlerror());
}

void TraceRelay::setThreshold(const char* logger, unsigned level) const {
    relayFunction<decltype(&trace_relay_set_threshold)>(library, "trace_relay_set_threshold")(logger, level);
}

std::vector<LogLine> TraceRelay::messages() const {
    auto count = relayFunction<decltype(&trace_relay_message_count)>(library, "trace_relay_message_count");
    auto message = relayFunction<decltype(&trace_relay_message)>(library, "trace_relay_message");
    std::vector<LogLine> lines;
    for (size_t i = 0, n = count(); i < n; ++i) {
        TraceRelayMessage m{};
        // A message the relay does not hand out (a nonzero result) is skipped, so the list can be
        // shorter than the count.
        if (message(i, &m) == 0) lines.push_back({m.logger, m.level, m.text});
    }
    return lines;
}

void TraceRelay::clear() const {
    relayFunction<decltype(&trace_relay_clear_messages)>(library, "trace_relay_clear_messages")();
}

std::string logText(std::string_view text) {
    return "thread-id=" + std::to_string(static_cast<unsigned long>(pthread_self())) + "|" + std::string(text);
}

}  // namespace kelo::test
