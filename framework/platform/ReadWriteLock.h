// Process-private POSIX read/write lock and its scope guard.
#pragma once

#include <pthread.h>

#include "platform/GenericLock.h"

namespace kelo::templates::platform {

class ReadWriteLockGuard;

class ReadWriteLock {
public:
    ReadWriteLock();
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;
    virtual ~ReadWriteLock();

private:
    // Only the guard reaches the raw lock, so it is taken and given back only through a scoped
    // guard.
    friend class ReadWriteLockGuard;
    pthread_rwlock_t lock;
};

class ReadWriteLockGuard : public patterns::Guard<ReadWriteLock*> {
public:
    // The mode chosen at construction decides which kind of lock the guard takes on the shared
    // pthread read/write lock.
    enum Mode { Read, Write };
    ReadWriteLockGuard(ReadWriteLock* lock, Mode mode);
    ReadWriteLockGuard(ReadWriteLock& lock, Mode mode) : ReadWriteLockGuard(&lock, mode) {}
    ~ReadWriteLockGuard() override;
};

}  // namespace kelo::templates::platform
