// Abstract lock with a "held" mark, and the scope guard that enters and
// leaves it. The mark lets a guard detect that the calling thread already
// holds a non-re-entrant lock, and refuse the nested entry instead of
// deadlocking or silently running the guarded code twice.
#pragma once

namespace kelo::templates::platform {
class CriticalSectionGuard;
}

namespace kelo::templates::patterns {

class GenericLockGuard;

// The failures of a guard's mark, shared by the guards: a nested entry
// (std::logic_error "GenericLock object got lock but is already marked as
// locked") and a leave without the mark, which ends the process.
[[noreturn]] void refuseNestedEntry();
[[noreturn]] void refuseLeaveWithoutMark();

class GenericLock {
public:
    GenericLock() = default;
    GenericLock(const GenericLock&) = delete;
    GenericLock& operator=(const GenericLock&) = delete;
    // Ends the process when the lock is still marked held.
    virtual ~GenericLock();

    virtual void acquire() = 0;
    virtual bool try_acquire(unsigned int timeout) = 0;
    virtual void release() = 0;

    // Set by a guard while it holds the lock; read only under the lock.
    bool isHeld() const { return held; }

private:
    friend class GenericLockGuard;
    friend class platform::CriticalSectionGuard;
    bool held = false;
};

// Base of the scope guards: the guarded object (a pointer) and whether this
// guard holds it.
template <class Guarded>
class Guard {
public:
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    virtual ~Guard() {}

protected:
    explicit Guard(Guarded guardedObject) : guarded(guardedObject) {}
    Guarded guarded;
    bool holds = false;
};

class GenericLockGuard : public Guard<GenericLock*> {
public:
    // Takes the lock. Throws std::logic_error("GenericLock object got lock
    // but is already marked as locked") when the calling thread holds it
    // already; the outer holder keeps it.
    explicit GenericLockGuard(GenericLock* lock);
    // Clears the mark and releases the lock; ends the process when the lock
    // is not marked held.
    ~GenericLockGuard() override;
};

}  // namespace kelo::templates::patterns
