// A plug-in started through the test host on a freshly reset host stand-in
// and addressed only as a host would: parameters by name through the
// exports, values in their published type, description records through
// Fg_getParameterInfo, and what reached the design through the host
// stand-in's access log. Nothing of the applet's own headers is used, so
// expectations typed into a test stay independent of the product's tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "TestHost.h"
#include "kelo/register_info.h"
#include "kelo_sim/hostlib_control.h"

namespace kelo::test {

class ExportedApplet {
public:
    explicit ExportedApplet(std::string_view deliverable, int flags = 0)
        : name(deliverable), plugin(std::make_unique<TestHost>(deliverable)) {
        sim::host::reset();
        if (plugin->start(flags) != 0) throw std::runtime_error("start-up of " + name + " failed");
        sim::host::clearAccessLog();
    }
    ~ExportedApplet() {
        plugin.reset();
        sim::host::reset();
    }
    ExportedApplet(const ExportedApplet&) = delete;
    ExportedApplet& operator=(const ExportedApplet&) = delete;

    // The id the applet publishes for a parameter name (a failure when none).
    int id(std::string_view parameter) {
        const int found = plugin->x().Fg_getParameterIdByName(plugin->fg(), std::string(parameter).c_str());
        if (found <= 0) ADD_FAILURE() << name << " publishes no " << parameter;
        return found;
    }

    // Typed write and read of a value of the parameter's own type; the
    // result code.
    template <class T>
    int set(std::string_view parameter, T value, unsigned port = 0) {
        return plugin->x().Fg_setParameterWithType(plugin->fg(), id(parameter), &value, port, typeCode<T>());
    }
    template <class T>
    int get(std::string_view parameter, T& out, unsigned port = 0) {
        return plugin->x().Fg_getParameterWithType(plugin->fg(), id(parameter), &out, port, typeCode<T>());
    }
    // A read that must succeed.
    template <class T>
    T read(std::string_view parameter, unsigned port = 0) {
        T value{};
        EXPECT_EQ(get(parameter, value, port), 0) << name << ": read of " << parameter << " on port " << port;
        return value;
    }
    int setText(std::string_view parameter, const std::string& text, unsigned port = 0) {
        return plugin->x().Fg_setParameterWithType(plugin->fg(), id(parameter), text.c_str(), port,
                                                   FG_PARAM_TYPE_CHAR_PTR);
    }
    // One element of an array parameter, as the typed read answers it.
    uint32_t element(std::string_view parameter, uint32_t index, unsigned port = 0) {
        FieldParameterInt_s e{0, index};
        EXPECT_EQ(plugin->x().Fg_getParameterWithType(plugin->fg(), id(parameter), &e, port,
                                                      FG_PARAM_TYPE_STRUCT_FIELDPARAMINT),
                  0)
            << name << ": element " << index << " of " << parameter;
        return uint32_t(e.value);
    }

    int saveConfig(const std::string& path) { return plugin->x().Fg_saveConfig(plugin->fg(), path.c_str()); }
    int loadConfig(const std::string& path) { return plugin->x().Fg_loadConfig(plugin->fg(), path.c_str()); }

    // The head of a port's description tree, and the record of a parameter
    // in it (null when absent).
    RegisterInfo* description(unsigned port = 0) { return plugin->x().Fg_getParameterInfo(plugin->fg(), port); }
    const RegisterInfo* record(std::string_view parameter, unsigned port = 0) {
        const int wanted = id(parameter);
        for (const RegisterInfo* top = description(port); top != nullptr; top = top->next)
            if (const RegisterInfo* hit = findIn(top, wanted)) return hit;
        return nullptr;
    }

    // The design writes the host accepted since the last clear, in order.
    static std::vector<sim::host::AccessRecord> designWrites() {
        std::vector<sim::host::AccessRecord> out;
        for (auto& r : sim::host::accessLog())
            if (r.entry == "Fg_setParameterWithType" && r.result == 0) out.push_back(std::move(r));
        return out;
    }
    // "Device1_Process<port>_<path>": a design parameter of a port's process.
    static std::string designName(std::string_view path, unsigned port = 0) {
        return "Device1_Process" + std::to_string(port) + "_" + std::string(path);
    }

    const std::string name;
    std::unique_ptr<TestHost> plugin;

private:
    template <class T>
    static FgParamTypes typeCode() {
        if constexpr (std::is_same_v<T, int32_t>)
            return FG_PARAM_TYPE_INT32_T;
        else if constexpr (std::is_same_v<T, uint32_t>)
            return FG_PARAM_TYPE_UINT32_T;
        else if constexpr (std::is_same_v<T, int64_t>)
            return FG_PARAM_TYPE_INT64_T;
        else if constexpr (std::is_same_v<T, uint64_t>)
            return FG_PARAM_TYPE_UINT64_T;
        else {
            static_assert(std::is_same_v<T, double>, "a value type of the typed calls");
            return FG_PARAM_TYPE_DOUBLE;
        }
    }
    static const RegisterInfo* findIn(const RegisterInfo* r, int wanted) {
        if (r->type != RI_GROUP) return r->id == wanted ? r : nullptr;
        for (int32_t i = 0; i < r->value.group.childCount; ++i)
            if (const RegisterInfo* hit = findIn(r->value.group.children[i], wanted)) return hit;
        return nullptr;
    }
};

}  // namespace kelo::test
