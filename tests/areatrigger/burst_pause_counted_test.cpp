// The pause of a software trigger burst on a counted monotonic clock. On a
// fast machine the plug-in's own path from one pulse write to the next
// already takes most of the 80 ns, so real time cannot tell a full pause
// from a much shorter one. Here, while the burst runs, every reading of
// CLOCK_MONOTONIC in the process advances that clock by exactly 1 ns: the
// gap the host stand-in's stamps show after a pulse counts the clock
// readings in between, and a pause that waits for 80 ns of it has to read
// the clock at least 80 times. The test program exports its clock_gettime,
// so the plug-in, the C++ library and the host stand-in all read this one.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <cstdint>

#include "SoftwareBurst.h"

namespace {

using ClockGetTime = int (*)(clockid_t, timespec*);

std::atomic<bool> counting{false};
std::atomic<int64_t> countedNs{0};

ClockGetTime realClockGetTime() {
    static const auto real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real;
}

constexpr int64_t kNsPerSecond = 1'000'000'000;

}  // namespace

extern "C" int clock_gettime(clockid_t id, timespec* ts) noexcept {
    if (id == CLOCK_MONOTONIC && counting.load()) {
        const int64_t now = countedNs.fetch_add(1) + 1;
        ts->tv_sec = time_t(now / kNsPerSecond);
        ts->tv_nsec = long(now % kNsPerSecond);
        return 0;
    }
    return realClockGetTime()(id, ts);
}

namespace kelo::test {
namespace {

using namespace trigger;

constexpr int64_t kPauseNs = 80;

// Counts CLOCK_MONOTONIC from its real reading at construction until the
// object goes. The counted clock runs slower than the real one (a reading
// takes more than a nanosecond), so the clock still never goes back.
class CountedClock {
public:
    CountedClock() {
        timespec now{};
        realClockGetTime()(CLOCK_MONOTONIC, &now);
        start_ = int64_t(now.tv_sec) * kNsPerSecond + now.tv_nsec;
        countedNs.store(start_);
        counting.store(true);
    }
    ~CountedClock() { counting.store(false); }
    CountedClock(const CountedClock&) = delete;
    CountedClock& operator=(const CountedClock&) = delete;

    int64_t start() const { return start_; }
    int64_t now() const { return countedNs.load(); }

private:
    int64_t start_ = 0;
};

TEST(SoftwareTriggerBurst, EachPulsePauseReadsTheClockFor80Nanoseconds) {
    for (const BurstCase& c : kBurstCases) {
        SCOPED_TRACE(describe(c));
        int64_t start = 0, end = 0;
        PulseGap gap;
        ASSERT_NO_FATAL_FAILURE(measureBurst(
            c,
            [&](auto run) {
                CountedClock clock;
                run();
                start = clock.start(), end = clock.now();
            },
            gap));
        // The stamps come from the counted clock: else the gaps are real time.
        EXPECT_GT(gap.firstNs, start);
        EXPECT_LE(gap.lastNs, end);
        EXPECT_GE(gap.shortest, kPauseNs) << "after the access at " << gap.where << " of the burst's log";
    }
}

}  // namespace
}  // namespace kelo::test
