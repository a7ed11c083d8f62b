// Spin lock on a zero-initialised word, for short sections guarded by class
// statics that have no kernel object behind them. With an owner word the
// lock is re-entrant: the holding thread passes straight through.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace kelo::templates::platform {

// A thread's id as pthread_self gives it, as an unsigned number.
using ThreadId = unsigned long;
static_assert(sizeof(pthread_t) == sizeof(ThreadId), "pthread_t is an integer id");

inline ThreadId currentThreadId() { return static_cast<ThreadId>(pthread_self()); }

using SpinLockWord = std::atomic<int32_t>;    // 0 free, 1 taken
using SpinOwnerWord = std::atomic<ThreadId>;  // holder's id, 0 when free

class SpinLockVariableGuard {
public:
    // owner may be null: then the lock is not re-entrant.
    SpinLockVariableGuard(SpinLockWord* lockWord, SpinOwnerWord* owner);
    SpinLockVariableGuard(const SpinLockVariableGuard&) = delete;
    SpinLockVariableGuard& operator=(const SpinLockVariableGuard&) = delete;
    virtual ~SpinLockVariableGuard();

    // False when the calling thread already held the lock on entry.
    bool holds() const { return holding; }

private:
    SpinLockWord* lockWord;
    SpinOwnerWord* owner;
    bool holding = false;
};

}  // namespace kelo::templates::platform
