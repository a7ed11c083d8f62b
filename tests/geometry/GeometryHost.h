// A started plug-in with the helpers the geometry tests share: typed writes
// and reads in each parameter's own type, the maxima the description
// publishes, and the design writes the host stand-in logged.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "StartedApplet.h"
#include "TestErrorCodes.h"
#include "catalogue/SdkRows.h"
#include "kelo/register_info.h"
#include "kelo_sim/hostlib_control.h"
#include "profile/DeliverableProfile.h"

namespace kelo::test {

using applet::catalogue::SdkParam;
using namespace std::string_literals;

// One design write as the host stand-in saw it.
struct DesignWrite {
    std::string name;
    std::string value;
    uint32_t dma = 0;
    int32_t type = 2;
    friend bool operator==(const DesignWrite&, const DesignWrite&) = default;
    friend std::ostream& operator<<(std::ostream& os, const DesignWrite& w) {
        return os << w.name << "=" << w.value << " (dma " << w.dma << ", type " << w.type << ")";
    }
};

class GeometryHost : public StartedApplet {
public:
    explicit GeometryHost(std::string_view deliverable, int flags = 0)
        : StartedApplet(deliverable, flags), profile(*applet::findProfile(deliverable)) {}

    // A typed write of `value` in the parameter's own type; the result code.
    int set(SdkParam param, double value, unsigned port = 0) {
        switch (writeType(param)) {
        case applet::catalogue::WriteType::i32:
            return setAs<int32_t>(param, int32_t(value), port, FG_PARAM_TYPE_INT32_T);
        case applet::catalogue::WriteType::u32:
            return setAs<uint32_t>(param, uint32_t(value), port, FG_PARAM_TYPE_UINT32_T);
        default: return setAs<double>(param, value, port, FG_PARAM_TYPE_DOUBLE);
        }
    }

    // The cached value as a typed read answers it.
    double get(SdkParam param, unsigned port = 0) {
        unsigned char bytes[8] = {};
        EXPECT_EQ(getRaw(param, bytes, port, FG_PARAM_TYPE_INT32_T), 0);
        switch (writeType(param)) {
        case applet::catalogue::WriteType::i32: return as<int32_t>(bytes);
        case applet::catalogue::WriteType::u32: return as<uint32_t>(bytes);
        default: return as<double>(bytes);
        }
    }

    // The description record of a parameter on a port (null when absent).
    const RegisterInfo* record(SdkParam param, unsigned port = 0) { return find(description(port), idOf(param)); }
    uint32_t maximum(SdkParam param, unsigned port = 0) {
        const RegisterInfo* r = record(param, port);
        if (r == nullptr) {
            ADD_FAILURE() << "no record of id " << applet::catalogue::sdkId(param);
            return 0;
        }
        return r->value.u32.max;
    }

    // The design writes the host accepted since the last clear, with the
    // process prefix cut off the names ("Buffer_0_XLength").
    static std::vector<DesignWrite> writes() {
        std::vector<DesignWrite> out;
        for (const auto& r : sim::host::accessLog()) {
            if (r.entry != "Fg_setParameterWithType" || r.result != 0) continue;
            std::string name = r.name;
            if (name.starts_with("Device1_Process")) name = name.substr(std::strlen("Device1_Process0_"));
            out.push_back({name, r.value, r.dmaIndex, r.type});
        }
        return out;
    }
    static std::vector<std::string> readNames() {
        std::vector<std::string> out;
        for (const auto& r : sim::host::accessLog())
            if (r.entry == "Fg_getParameterWithType") out.push_back(r.name);
        return out;
    }

    static std::string designName(std::string_view name, unsigned port = 0) {
        return "Device1_Process" + std::to_string(port) + "_" + std::string(name);
    }
    static int64_t peek(std::string_view name, unsigned port = 0) {
        if (auto v = sim::host::peekSigned(designName(name, port))) return *v;
        if (auto v = sim::host::peekUnsigned(designName(name, port))) return int64_t(*v);
        ADD_FAILURE() << "no design value " << name;
        return -1;
    }
    static void poke(std::string_view name, uint64_t value, unsigned port = 0) {
        ASSERT_TRUE(sim::host::pokeUnsigned(designName(name, port), value)) << name;
    }

    const applet::DeliverableProfile& profile;

private:
    applet::catalogue::WriteType writeType(SdkParam param) const {
        for (const auto& row : applet::catalogue::kSdkRows)
            if (row.param == param && row.in.contains(profile.deliverable)) return row.write;
        throw std::runtime_error("parameter not in the deliverable's catalogue");
    }
    template <class T>
    static T as(const unsigned char* bytes) {
        T v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    static const RegisterInfo* find(const RegisterInfo* head, int id) {
        for (; head != nullptr; head = head->next)
            if (const RegisterInfo* hit = findIn(head, id)) return hit;
        return nullptr;
    }
    static const RegisterInfo* findIn(const RegisterInfo* r, int id) {
        if (r == nullptr) return nullptr;
        if (r->type != RI_GROUP) return r->id == id ? r : nullptr;
        for (int32_t i = 0; i < r->value.group.childCount; ++i)
            if (const RegisterInfo* hit = findIn(r->value.group.children[i], id)) return hit;
        return nullptr;
    }
};

// Sets each case's value on `port` and checks what reached the design: a case
// with writes is accepted and reads back its value, a case without writes is
// refused with kErrValueRefused and keeps the value from before. A case has `param`,
// `value` and `writes`.
template <class Case, size_t N>
void expectWritesOrRefusal(GeometryHost& g, const Case (&cases)[N], int port) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(applet::catalogue::sdkId(c.param)) + " := " + std::to_string(c.value));
        sim::host::clearAccessLog();
        const double before = g.get(c.param, port);
        EXPECT_EQ(g.set(c.param, c.value, port), c.writes.empty() ? kErrValueRefused : 0);
        EXPECT_EQ(g.get(c.param, port), c.writes.empty() ? before : c.value);
        EXPECT_THAT(GeometryHost::writes(), ::testing::ElementsAreArray(c.writes));
    }
}

}  // namespace kelo::test
