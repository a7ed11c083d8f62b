// Re-entrant POSIX mutex and its scope guard.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "platform/GenericLock.h"

namespace kelo::templates::platform {

class RecursiveMutexGuard;

class RecursiveMutex {
public:
    RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;
    virtual ~RecursiveMutex();

    // Number of guards currently inside; informational only.
    int32_t lockCount() const { return count.load(std::memory_order_relaxed); }

private:
    friend class RecursiveMutexGuard;
    pthread_mutex_t mutex;
    pthread_mutexattr_t attributes;
    // Atomic: guards lower it after unlocking, when another thread may
    // already be inside.
    std::atomic<int32_t> count{0};
};

class RecursiveMutexGuard : public patterns::Guard<RecursiveMutex*> {
public:
    explicit RecursiveMutexGuard(RecursiveMutex* mutex);
    explicit RecursiveMutexGuard(RecursiveMutex& mutex) : RecursiveMutexGuard(&mutex) {}
    ~RecursiveMutexGuard() override;
};

}  // namespace kelo::templates::platform
