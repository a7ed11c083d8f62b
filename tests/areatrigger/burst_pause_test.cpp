// The pause of a software trigger burst, judged by the monotonic times the
// host stand-in stamps on each design access: between one pulse write's
// return and the next one's arrival, and between the last pulse's return and
// the next design access, at least 80 ns pass. Only a lower bound is
// asserted, so a slow machine or an emulator cannot fail it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "GeometryHost.h"
#include "TriggerNames.h"

namespace kelo::test {
namespace {

using enum SdkParam;
using namespace trigger;

constexpr int64_t kPauseNs = 80;

TEST(SoftwareTriggerBurst, PulsesAreAtLeast80NanosecondsApart) {
    struct Case {
        const char* deliverable;
        unsigned port;
        int32_t queue;
        uint32_t count;
    };
    const Case cases[] = {
        {"twin_frame_mosaic", 0, 1, 2040},
        {"twin_frame_mono", 1, 1, 2040},
        {"solo_frame_color", 0, 1, 2040},
        {"solo_frame_mono", 0, 0, 1},  // queue off: one pulse on an idle generator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deliverable) + " port " + std::to_string(c.port) + " count " +
                     std::to_string(c.count));
        GeometryHost g(c.deliverable);
        ASSERT_EQ(g.set(FG_AREATRIGGERMODE, S, c.port), 0);
        ASSERT_EQ(g.set(FG_TRIGGERQUEUE_MODE, c.queue, c.port), 0);
        ASSERT_EQ(g.set(FG_TRIGGERSTATE, A, c.port), 0);
        const unsigned process = g.profile.portCount == 2 ? 2 : 1;  // the trigger module's
        GeometryHost::poke(cam(c.port) + "Generators_Generator_MaximumReached_Status", 1, process);
        GeometryHost::poke(cam(c.port) + "Generators_QueueValue_Status", 0, process);

        sim::host::clearAccessLog();
        ASSERT_EQ(g.set(FG_SENDSOFTWARETRIGGER, c.count, c.port), 0);
        // The next design access after the burst: a fill level read from the design.
        g.get(FG_TRIGGERQUEUE_FILLLEVEL, c.port);

        const std::vector<sim::host::AccessRecord> log = sim::host::accessLog();
        const std::string pulse = GeometryHost::designName(cam(c.port) + "TriggerMode_SoftwareTrigger_Mode", process);
        std::vector<size_t> pulses;
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].name == pulse && log[i].entry == "Fg_setParameterWithType") pulses.push_back(i);
        ASSERT_EQ(pulses.size(), c.count);
        ASSERT_LT(pulses.back() + 1, log.size()) << "no design access after the burst";
        EXPECT_EQ(pulses.back() - pulses.front() + 1, pulses.size()) << "the pulses follow each other directly";

        // Each pulse to whatever access comes next, the last one included.
        int64_t shortest = INT64_MAX;
        size_t where = 0;
        for (size_t i : pulses) {
            ASSERT_LE(log[i].enteredNs, log[i].leftNs);
            const int64_t gap = log[i + 1].enteredNs - log[i].leftNs;
            if (gap < shortest) shortest = gap, where = i;
        }
        EXPECT_GE(shortest, kPauseNs) << "after the access at " << where << " of the burst's log";
    }
}

}  // namespace
}  // namespace kelo::test
