/*
 * Checks the creation guarantees of GuardedSingleton. Under contention from eight threads exactly
 * one instance is built and postConstruct runs once, and no thread is handed the instance before
 * postConstruct has finished. The creating thread itself may still fetch the instance from inside
 * postConstruct. A constructor that throws must leave no instance behind and must not stop a later
 * caller on another thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/GuardedSingleton.h"

namespace {

class Counted : public GuardedSingleton<Counted> {
public:
    static inline std::atomic<int> constructed{0};
    static inline std::atomic<int> postConstructed{0};
    static inline std::atomic<bool> reentryReturnedSelf{false};
    // Set only at the end of postConstruct; callers read it to tell whether setup had finished
    // when they got the instance.
    std::atomic<bool> ready{false};

private:
    friend class GuardedSingleton<Counted>;
    Counted() { ++constructed; }
    void postConstruct() override {
        ++postConstructed;
        // A callback on the creating thread gets the instance at once.
        reentryReturnedSelf = getInstance() == this;
        // The pause keeps setup running long enough for the other threads to ask for the instance
        // in the meantime.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ready = true;
    }
};

TEST(GuardedSingletonTest, ManyThreadsCreateOneInstanceAndSeeItSetUp) {
    constexpr int threadCount = 8;
    std::atomic<int> waiting{threadCount};
    std::vector<Counted*> seen(threadCount);
    std::vector<char> sawReady(threadCount);  // not vector<bool>: one byte per thread
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            // A countdown barrier: every thread spins until all have started, so their calls to
            // getInstance overlap.
            --waiting;
            while (waiting > 0)
                std::this_thread::yield();
            seen[i] = Counted::getInstance();
            sawReady[i] = seen[i]->ready;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(1, Counted::constructed);
    EXPECT_EQ(1, Counted::postConstructed);
    EXPECT_TRUE(Counted::reentryReturnedSelf);
    for (int i = 0; i < threadCount; ++i) {
        EXPECT_EQ(seen[0], seen[i]);
        EXPECT_TRUE(sawReady[i]) << "thread " << i << " got the instance before postConstruct ended";
    }
}

class FailsOnce : public GuardedSingleton<FailsOnce> {
public:
    static inline int attempts = 0;

private:
    friend class GuardedSingleton<FailsOnce>;
    FailsOnce() {
        if (++attempts == 1) throw std::runtime_error("first construction fails");
    }
};

TEST(GuardedSingletonTest, FailedConstructionLeavesNoInstanceAndTheLockFree) {
    EXPECT_THROW(FailsOnce::getInstance(), std::runtime_error);
    // Run on another thread, this call can only succeed if the failed attempt left no instance and
    // nothing locked.
    std::thread other([] { EXPECT_NE(nullptr, FailsOnce::getInstance()); });
    other.join();
    EXPECT_EQ(2, FailsOnce::attempts);
    void** instanceSlot = nullptr;
    // The static slot the class exposes must hold the same pointer that getInstance returns.
    FailsOnce::getInstance()->getStaticMemberPointers(&instanceSlot);
    EXPECT_EQ(static_cast<void*>(FailsOnce::getInstance()), *instanceSlot);
}

}  // namespace
