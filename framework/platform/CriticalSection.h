// Blocking, non-re-entrant lock on an error-checking POSIX mutex. Together
// with CriticalSectionGuard it serialises the calls on one applet object and
// refuses a nested entry from the thread that holds it (std::logic_error).
#pragma once

#include <pthread.h>

#include "platform/GenericLock.h"

namespace kelo::templates::platform {

class CriticalSection : public patterns::GenericLock {
public:
    CriticalSection();
    ~CriticalSection() override;

    // Blocks while another thread holds the lock; returns at once (without
    // locking again) on the thread that holds it.
    void acquire() override;
    // One attempt, never waits; the timeout is not used.
    bool try_acquire(unsigned int timeout) override;
    void release() override;

private:
    friend class CriticalSectionGuard;
    pthread_mutex_t mutex;
};

// The guard of every typed call, so kept inline and free of virtual calls:
// the same discipline as GenericLockGuard (the mark refuses a nested entry
// from the holding thread, which the error-checking mutex lets through).
class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(CriticalSection* lock) : CriticalSectionGuard(*lock) {}
    explicit CriticalSectionGuard(CriticalSection& lock) : lock(lock) {
        pthread_mutex_lock(&lock.mutex);
        if (lock.held) patterns::refuseNestedEntry();
        lock.held = true;
    }
    ~CriticalSectionGuard() {
        if (!lock.held) patterns::refuseLeaveWithoutMark();
        lock.held = false;
        pthread_mutex_unlock(&lock.mutex);
    }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    CriticalSection& lock;
};

}  // namespace kelo::templates::platform
