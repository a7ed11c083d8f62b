// A plug-in started through the test host on a freshly reset host stand-in,
// with the access log cleared after start-up (kept for the tests that look
// at start-up's design accesses), and the typed calls the tests share. The
// host stand-in is reset again once the plug-in is released.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "TestHost.h"
#include "catalogue/SdkCatalogue.h"
#include "kelo/register_info.h"
#include "kelo_sim/hostlib_control.h"

namespace kelo::test {

enum class StartupLog { cleared, kept };

class StartedApplet {
public:
    explicit StartedApplet(std::string_view deliverable, int flags = 0, StartupLog log = StartupLog::cleared)
        : plugin(std::make_unique<TestHost>(deliverable)) {
        sim::host::reset();
        if (plugin->start(flags) != 0) throw std::runtime_error("start-up failed");
        if (log == StartupLog::cleared) sim::host::clearAccessLog();
    }
    ~StartedApplet() {
        plugin.reset();
        sim::host::reset();
    }
    StartedApplet(const StartedApplet&) = delete;
    StartedApplet& operator=(const StartedApplet&) = delete;

    using SdkParam = applet::catalogue::SdkParam;
    static int idOf(SdkParam p) { return applet::catalogue::sdkId(p); }

    // Typed write and read; the result code.
    int setRaw(SdkParam p, const void* value, unsigned port, FgParamTypes type) {
        return plugin->x().Fg_setParameterWithType(plugin->fg(), idOf(p), value, port, type);
    }
    int getRaw(SdkParam p, void* out, unsigned port, FgParamTypes type) {
        return plugin->x().Fg_getParameterWithType(plugin->fg(), idOf(p), out, port, type);
    }
    template <class T>
    int setAs(SdkParam p, T value, unsigned port, FgParamTypes type) {
        return setRaw(p, &value, port, type);
    }
    int setText(SdkParam p, const std::string& v, unsigned port = 0) {
        return setRaw(p, v.c_str(), port, FG_PARAM_TYPE_CHAR_PTR);
    }
    // A read that must succeed.
    template <class T>
    T read(SdkParam p, unsigned port, FgParamTypes type) {
        T v{};
        EXPECT_EQ(getRaw(p, &v, port, type), 0) << "read of id " << idOf(p) << " on port " << port;
        return v;
    }
    // The whole text, as a read that hands out a copy answers it (type 22);
    // the copy is released. A read into the caller's own buffer may write
    // less (FG_DEBUGFILE).
    std::string text(SdkParam p, unsigned port = 0) {
        char* copy = nullptr;
        EXPECT_EQ(getRaw(p, &copy, port, FG_PARAM_TYPE_CHAR_PTR_PTR), 0) << "read of id " << idOf(p);
        if (copy == nullptr) return {};
        std::string whole = copy;
        EXPECT_EQ(
            plugin->x().Fg_freeParameterStringWithType(plugin->fg(), idOf(p), copy, port, FG_PARAM_TYPE_CHAR_PTR_PTR),
            0);
        return whole;
    }
    int lastError() { return plugin->lastError(); }
    RegisterInfo* description(unsigned port = 0) { return plugin->x().Fg_getParameterInfo(plugin->fg(), port); }

    static std::vector<sim::host::AccessRecord> accessLog() { return sim::host::accessLog(); }
    static void clearAccessLog() { sim::host::clearAccessLog(); }

    std::unique_ptr<TestHost> plugin;
};

}  // namespace kelo::test
