/*
 * These tests check three locks. CriticalSection, used through CriticalSectionGuard, throws
 * logic_error when the holding thread enters again, keeps excluding other threads until the holder
 * leaves, and ends the process if destroyed while still marked held. RecursiveMutex lets its
 * holder re-enter, and lockCount follows the nested guards. SpinLockVariableGuard pairs a lock
 * word with an owner word, so a nested guard on the owning thread passes without taking or
 * releasing the lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/CriticalSection.h"
#include "platform/RecursiveMutex.h"
#include "platform/SpinLockVariableGuard.h"

using namespace kelo::templates::platform;

TEST(CriticalSectionTest, NestedEntryOnTheHoldingThreadThrowsAndLeavesTheLockUsable) {
    CriticalSection lock;
    {
        CriticalSectionGuard outer(lock);
        try {
            // The inner constructor throws, so no inner destructor runs, and the outer hold stays
            // intact, as the next check confirms.
            CriticalSectionGuard inner(lock);
            FAIL() << "nested entry was accepted";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ("GenericLock object got lock but is already marked as locked", e.what());
        }
        EXPECT_TRUE(lock.isHeld());
    }
    EXPECT_FALSE(lock.isHeld());
    // Free again, for this thread and any other.
    { CriticalSectionGuard again(lock); }
    bool taken = false;
    std::thread other([&] {
        taken = lock.try_acquire(0);
        if (taken) lock.release();
    });
    other.join();
    EXPECT_TRUE(taken);
}

TEST(CriticalSectionTest, AnotherThreadWaitsUntilTheHolderLeaves) {
    CriticalSection lock;
    std::atomic<bool> entered{false};
    std::atomic<bool> tried{false};
    std::thread other;
    {
        CriticalSectionGuard holder(lock);
        other = std::thread([&] {
            // tried tells the main thread the worker is about to block on the guard. The 30 ms
            // sleep gives it time to get in if exclusion failed, so entered must stay false until
            // holder's scope ends.
            EXPECT_FALSE(lock.try_acquire(1000));  // never waits
            tried = true;
            CriticalSectionGuard guard(lock);
            entered = true;
        });
        while (!tried)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(entered);
    }
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_FALSE(lock.isHeld());
}

TEST(RecursiveMutexTest, HolderReentersAndCountFollowsTheGuards) {
    RecursiveMutex mutex;
    {
        RecursiveMutexGuard outer(mutex);
        RecursiveMutexGuard inner(mutex);
        EXPECT_EQ(2, mutex.lockCount());
    }
    EXPECT_EQ(0, mutex.lockCount());
}

TEST(SpinLockTest, OwnerWordLetsTheHolderThroughWithoutReleasing) {
    SpinLockWord word{0};
    SpinOwnerWord owner{0};
    {
        // The outer guard sets the word to 1 and writes the current thread id into owner. The
        // inner guard sees a matching owner and does not hold, so its destructor leaves the word
        // at 1. Only the outer guard's destructor clears both words.
        SpinLockVariableGuard outer(&word, &owner);
        EXPECT_TRUE(outer.holds());
        EXPECT_EQ(currentThreadId(), owner.load());
        {
            SpinLockVariableGuard inner(&word, &owner);
            EXPECT_FALSE(inner.holds());
        }
        EXPECT_EQ(1, word.load());
        EXPECT_EQ(currentThreadId(), owner.load());
    }
    EXPECT_EQ(0, word.load());
    EXPECT_EQ(0u, owner.load());
}

TEST(CriticalSectionDeathTest, DestroyedWhileMarkedHeldEndsTheProcess) {
    // The guard is built by placement new into local storage, so its destructor never runs. After
    // release() the held mark is still set, and deleting the lock must end the process with that
    // message.
    EXPECT_DEATH(
        {
            auto* lock = new CriticalSection;
            alignas(CriticalSectionGuard) unsigned char storage[sizeof(CriticalSectionGuard)];
            new (storage) CriticalSectionGuard(lock);  // never leaves
            lock->release();
            delete lock;
        },
        "GenericLock object destroyed with lock still held");
}
