// The timeout and image-selector family on its own, against faked services:
// what each write leaves in the port's cache and sends to the design or the
// host, and what a refusal or a failed write leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FakeServices.h"
#include "TestErrorCodes.h"
#include "timeout/TimeoutFamily.h"

namespace kelo::test {
namespace {

using applet::TimeoutFamily;
using applet::catalogue::SdkParam;
using enum SdkParam;

constexpr int kPort = 1;

TEST(TimeoutFamily, WritesTheDesignOrHostAndKeepsThePhaseBelowThePeriod) {
    struct Case {
        const char* what;
        SdkParam param;
        uint32_t value;
        const char* failing = nullptr;  // the design or host name whose write answers kErrInjected
        bool throwOnError = true;
        int raised = 0;
        std::vector<std::string> writes = {};
    };
    // Each case starts from a timeout of 1000, a period of 4 and a phase of 2.
    const Case cases[] = {
        {"timeout goes to the host", FG_TIMEOUT, 5000, nullptr, true, 0, {"FG_TIMEOUT@1 = 5000"}},
        {"timeout the host refuses", FG_TIMEOUT, 5000, "FG_TIMEOUT", true, kErrInjected},
        {"... quietly without throwOnError", FG_TIMEOUT, 5000, "FG_TIMEOUT", false},
        {"period above the phase",
         FG_IMG_SELECT_PERIOD,
         3,
         nullptr,
         true,
         0,
         {"ImageSelector_FG_IMG_SELECT_PERIOD_Divisor@1 = 3"}},
        {"period equal to the phase", FG_IMG_SELECT_PERIOD, 2, nullptr, true, kErrValueRefused},
        {"period below the phase", FG_IMG_SELECT_PERIOD, 1, nullptr, true, kErrValueRefused},
        {"... quietly without throwOnError", FG_IMG_SELECT_PERIOD, 1, nullptr, false},
        {"period the design refuses", FG_IMG_SELECT_PERIOD, 8, "ImageSelector_FG_IMG_SELECT_PERIOD_Divisor", true,
         kErrInjected},
        {"phase below the period",
         FG_IMG_SELECT,
         3,
         nullptr,
         true,
         0,
         {"ImageSelector_FG_IMG_SELECT_PHASE_Number@1 = 3"}},
        {"phase 0", FG_IMG_SELECT, 0, nullptr, true, 0, {"ImageSelector_FG_IMG_SELECT_PHASE_Number@1 = 0"}},
        {"phase equal to the period", FG_IMG_SELECT, 4, nullptr, true, kErrValueRefused},
        {"phase the design refuses", FG_IMG_SELECT, 1, "ImageSelector_FG_IMG_SELECT_PHASE_Number", true, kErrInjected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeServices services("twin_frame_mosaic");
        for (int port : {0, kPort}) {
            services.cache(port).u32(FG_TIMEOUT) = 1000;
            services.cache(port).u32(FG_IMG_SELECT_PERIOD) = 4;
            services.cache(port).u32(FG_IMG_SELECT) = 2;
        }
        const uint32_t before = services.cache(kPort).u32(c.param);
        if (c.failing != nullptr) services.failures[c.failing] = kErrInjected;
        TimeoutFamily family(services);

        int raised = 0;
        try {
            switch (c.param) {
            case FG_TIMEOUT: family.setTimeout(kPort, c.value, c.throwOnError); break;
            case FG_IMG_SELECT_PERIOD: family.setImageSelectPeriod(kPort, c.value, c.throwOnError); break;
            default: family.setImageSelect(kPort, c.value, c.throwOnError); break;
            }
        } catch (int code) {
            raised = code;
        }

        EXPECT_EQ(raised, c.raised);
        EXPECT_THAT(services.writes, ::testing::ElementsAreArray(c.writes));
        // Only an applied value is kept; the other port is never touched.
        EXPECT_EQ(services.cache(kPort).u32(c.param), c.writes.empty() ? before : c.value);
        EXPECT_EQ(services.cache(0).u32(FG_TIMEOUT), 1000u);
        EXPECT_EQ(services.cache(0).u32(FG_IMG_SELECT_PERIOD), 4u);
        EXPECT_EQ(services.cache(0).u32(FG_IMG_SELECT), 2u);
    }
}

}  // namespace
}  // namespace kelo::test
