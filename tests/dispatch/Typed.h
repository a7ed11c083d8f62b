// Small helpers for typed calls on a started plug-in (StartedApplet), by id.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ScopedEnvironment.h"
#include "TestHost.h"
#include "catalogue/SdkCatalogue.h"
#include "kelo_sim/hostlib_control.h"

namespace kelo::test {

inline int idOf(applet::catalogue::SdkParam p) { return applet::catalogue::sdkId(p); }

// A typed read of a T; the result code goes to `code`.
template <class T>
T get(TestHost& host, int id, unsigned port, FgParamTypes type, int* code = nullptr) {
    T value{};
    const int result = host.x().Fg_getParameterWithType(host.fg(), id, &value, port, type);
    if (code != nullptr)
        *code = result;
    else
        EXPECT_EQ(result, 0) << "read of id " << id << " on port " << port;
    return value;
}

template <class T>
int set(TestHost& host, int id, unsigned port, T value, FgParamTypes type) {
    return host.x().Fg_setParameterWithType(host.fg(), id, &value, port, type);
}

}  // namespace kelo::test
