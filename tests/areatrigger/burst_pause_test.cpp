// The pause of a software trigger burst, judged by the monotonic times the
// host stand-in stamps on each design access: between one pulse write's
// return and the next one's arrival, and between the last pulse's return and
// the next design access, at least 80 ns pass. Only a lower bound is
// asserted, so a slow machine or an emulator cannot fail it.
#include <gtest/gtest.h>

#include <cstdint>

#include "SoftwareBurst.h"

namespace kelo::test {
namespace {

using namespace trigger;

constexpr int64_t kPauseNs = 80;

TEST(SoftwareTriggerBurst, PulsesAreAtLeast80NanosecondsApart) {
    for (const BurstCase& c : kBurstCases) {
        SCOPED_TRACE(describe(c));
        PulseGap gap;
        ASSERT_NO_FATAL_FAILURE(measureBurst(
            c, [](auto run) { run(); }, gap));
        EXPECT_GE(gap.shortest, kPauseNs) << "after the access at " << gap.where << " of the burst's log";
    }
}

}  // namespace
}  // namespace kelo::test
