/*
 * Implements the lock types and their guards on POSIX primitives. GenericLockGuard and
 * CriticalSectionGuard pair a lock with its held mark, so a second entry from the thread that
 * holds an error-checking mutex ends in std::logic_error. The recursive mutex guard counts
 * entries, and the read-write guard takes a shared or an exclusive lock by mode. The spin-lock
 * guard spins on an atomic word and, when given an owner word, lets the holding thread re-enter.
 */
#include <sched.h>

#include <stdexcept>

#include "platform/CriticalSection.h"
#include "platform/GenericLock.h"
#include "platform/ReadWriteLock.h"
#include "platform/RecursiveMutex.h"
#include "platform/SpinLockVariableGuard.h"

namespace {

// Raised from destructors, where it ends the process with the text shown by
// the terminate handler. Kept out of line so the throw stays a run-time
// outcome of a broken lock discipline, not a compile-time diagnostic.
[[noreturn]] __attribute__((noinline)) void raiseLogicError(const char* text) { throw std::logic_error(text); }

}  // namespace

namespace kelo::templates::patterns {

GenericLock::~GenericLock() {
    // Destructors are noexcept by default, so throwing here ends the process through
    // std::terminate.
    if (held) raiseLogicError("GenericLock object destroyed with lock still held");
}

// Thrown directly from guard constructors, so the exception reaches the caller instead of ending
// the process.
void refuseNestedEntry() { throw std::logic_error("GenericLock object got lock but is already marked as locked"); }

void refuseLeaveWithoutMark() { raiseLogicError("GenericLock::leave() called with lock not held"); }

GenericLockGuard::GenericLockGuard(GenericLock* lock) : Guard(lock) {
    holds = true;
    lock->acquire();
    // The error-checking mutex lets its holder through; the mark tells.
    if (lock->held) refuseNestedEntry();
    lock->held = true;
}

GenericLockGuard::~GenericLockGuard() {
    if (!holds) return;
    if (!guarded->held) refuseLeaveWithoutMark();
    // The mark is cleared while the lock is still held, so the next holder never finds it set.
    guarded->held = false;
    guarded->release();
}

}  // namespace kelo::templates::patterns

namespace kelo::templates::platform {

CriticalSection::CriticalSection() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Error-checking type: a relock by the holder returns EDEADLK instead of deadlocking, and an
    // unlock by a thread that does not hold the mutex fails.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
    pthread_mutex_init(&mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CriticalSection::~CriticalSection() { pthread_mutex_destroy(&mutex); }

void CriticalSection::acquire() { pthread_mutex_lock(&mutex); }

// An error-checking trylock returns EBUSY whenever the mutex is held, even by the caller, so the
// result is then false.
bool CriticalSection::try_acquire(unsigned int) { return pthread_mutex_trylock(&mutex) == 0; }

void CriticalSection::release() { pthread_mutex_unlock(&mutex); }

RecursiveMutex::RecursiveMutex() {
    // The attributes stay alive as long as the mutex and are destroyed with it in the destructor.
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex, &attributes);
}

RecursiveMutex::~RecursiveMutex() {
    pthread_mutex_destroy(&mutex);
    pthread_mutexattr_destroy(&attributes);
}

RecursiveMutexGuard::RecursiveMutexGuard(RecursiveMutex* mutex) : Guard(mutex) {
    pthread_mutex_lock(&mutex->mutex);
    // count is a relaxed tally of current entries; it orders no other memory.
    mutex->count.fetch_add(1, std::memory_order_relaxed);
    holds = true;
}

RecursiveMutexGuard::~RecursiveMutexGuard() {
    if (!holds) return;
    pthread_mutex_unlock(&guarded->mutex);
    guarded->count.fetch_sub(1, std::memory_order_relaxed);
}

ReadWriteLock::ReadWriteLock() {
    pthread_rwlockattr_t attributes;
    pthread_rwlockattr_init(&attributes);
    // Process-private: only threads of this process use the lock.
    pthread_rwlockattr_setpshared(&attributes, PTHREAD_PROCESS_PRIVATE);
    pthread_rwlock_init(&lock, &attributes);
    pthread_rwlockattr_destroy(&attributes);
}

ReadWriteLock::~ReadWriteLock() { pthread_rwlock_destroy(&lock); }

ReadWriteLockGuard::ReadWriteLockGuard(ReadWriteLock* lock, Mode mode) : Guard(lock) {
    // Write mode takes the lock exclusively; any other mode takes it shared with other readers.
    if (mode == Write)
        pthread_rwlock_wrlock(&lock->lock);
    else
        pthread_rwlock_rdlock(&lock->lock);
    holds = true;
}

ReadWriteLockGuard::~ReadWriteLockGuard() {
    if (holds) pthread_rwlock_unlock(&guarded->lock);
}

SpinLockVariableGuard::SpinLockVariableGuard(SpinLockWord* lockWord, SpinOwnerWord* owner)
    : lockWord(lockWord), owner(owner) {
    const ThreadId self = currentThreadId();
    // Only the holder ever writes its own id, so finding ours means we hold it.
    if (owner != nullptr && owner->load() == self) return;
    // exchange uses sequentially consistent order, which acquires the word. sched_yield gives the
    // holder time to run while this thread waits.
    while (lockWord->exchange(1) == 1)
        sched_yield();
    if (owner != nullptr) owner->store(self);
    holding = true;
}

SpinLockVariableGuard::~SpinLockVariableGuard() {
    if (!holding) return;
    // The owner is cleared before the word is freed, so it never overwrites the id of a thread
    // that takes the lock next.
    if (owner != nullptr) owner->store(0);
    // Release order publishes the writes made under the lock to the next thread whose exchange
    // takes the word.
    lockWord->store(0, std::memory_order_release);
}

}  // namespace kelo::templates::platform
