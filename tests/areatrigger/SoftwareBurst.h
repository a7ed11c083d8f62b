// A software trigger burst run through the test host, and the shortest time
// the host stand-in's monotonic stamps show between a pulse write's return
// and the next design access: what the burst pause tests judge.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GeometryHost.h"
#include "TriggerNames.h"

namespace kelo::test::trigger {

struct BurstCase {
    const char* deliverable;
    unsigned port;
    int32_t queue;
    uint32_t count;
};

inline const BurstCase kBurstCases[] = {
    {"twin_frame_mosaic", 0, 1, 2040},
    {"twin_frame_mono", 1, 1, 2040},
    {"solo_frame_color", 0, 1, 2040},
    {"solo_frame_mono", 0, 0, 1},  // queue off: one pulse on an idle generator
};

inline std::string describe(const BurstCase& c) {
    return std::string(c.deliverable) + " port " + std::to_string(c.port) + " count " + std::to_string(c.count);
}

struct PulseGap {
    int64_t shortest = INT64_MAX;
    size_t where = 0;  // the pulse's place in the access log
    // The first pulse's arrival and the return of the access after the burst.
    int64_t firstNs = 0;
    int64_t lastNs = 0;
};

// Sends the burst of `c` and reads the fill level from the design after it,
// both inside `around(run)`, and stores the shortest gap after a pulse in
// `gap`. Called through ASSERT_NO_FATAL_FAILURE.
template <class Around>
void measureBurst(const BurstCase& c, Around around, PulseGap& gap) {
    using enum applet::catalogue::SdkParam;
    GeometryHost g(c.deliverable);
    ASSERT_EQ(g.set(FG_AREATRIGGERMODE, S, c.port), 0);
    ASSERT_EQ(g.set(FG_TRIGGERQUEUE_MODE, c.queue, c.port), 0);
    ASSERT_EQ(g.set(FG_TRIGGERSTATE, A, c.port), 0);
    const unsigned process = g.profile.portCount == 2 ? 2 : 1;  // the trigger module's
    GeometryHost::poke(cam(c.port) + "Generators_Generator_MaximumReached_Status", 1, process);
    GeometryHost::poke(cam(c.port) + "Generators_QueueValue_Status", 0, process);

    sim::host::clearAccessLog();
    int sent = -1;
    around([&] {
        sent = g.set(FG_SENDSOFTWARETRIGGER, c.count, c.port);
        // The next design access after the burst: a fill level read from the design.
        g.get(FG_TRIGGERQUEUE_FILLLEVEL, c.port);
    });
    ASSERT_EQ(sent, 0);

    const std::vector<sim::host::AccessRecord> log = sim::host::accessLog();
    const std::string pulse = GeometryHost::designName(cam(c.port) + "TriggerMode_SoftwareTrigger_Mode", process);
    std::vector<size_t> pulses;
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].name == pulse && log[i].entry == "Fg_setParameterWithType") pulses.push_back(i);
    ASSERT_EQ(pulses.size(), c.count);
    ASSERT_LT(pulses.back() + 1, log.size()) << "no design access after the burst";
    EXPECT_EQ(pulses.back() - pulses.front() + 1, pulses.size()) << "the pulses follow each other directly";

    gap.firstNs = log[pulses.front()].enteredNs;
    gap.lastNs = log[pulses.back() + 1].leftNs;
    // Each pulse to whatever access comes next, the last one included.
    for (size_t i : pulses) {
        ASSERT_LE(log[i].enteredNs, log[i].leftNs);
        const int64_t between = log[i + 1].enteredNs - log[i].leftNs;
        if (between < gap.shortest) gap.shortest = between, gap.where = i;
    }
}

}  // namespace kelo::test::trigger
