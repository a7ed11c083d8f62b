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
    pthread_mutex_t mutex;
};

class CriticalSectionGuard : public patterns::GenericLockGuard {
public:
    explicit CriticalSectionGuard(CriticalSection* lock) : GenericLockGuard(lock) {}
    explicit CriticalSectionGuard(CriticalSection& lock) : GenericLockGuard(&lock) {}
};

} // namespace kelo::templates::platform
