// Process-wide singleton created on first use and never destroyed. Creation
// runs under a spin lock with an owner check, so that postConstruct may call
// back into getInstance on the creating thread while every other thread
// waits until the instance is fully set up.
//
// The class statics are per plug-in: the library is built with hidden
// visibility, so two plug-ins in one process never share an instance.
#pragma once

#include "platform/SpinLockVariableGuard.h"

class GuardedSingletonBase {
public:
    virtual void preDestruct() {}
    virtual void getStaticMemberPointers(void*** out) = 0;
    virtual ~GuardedSingletonBase() {}
};

template <class T>
class GuardedSingleton : public GuardedSingletonBase {
public:
    void getStaticMemberPointers(void*** out) override { *out = reinterpret_cast<void**>(&instance); }

    // Never null. Exceptions of T's constructor leave no instance behind;
    // those of postConstruct leave the instance published, not run again.
    static T* getInstance() {
        kelo::templates::platform::SpinLockVariableGuard guard(&lock, &lockThreadId);
        if (instance == nullptr) {
            T* created = new T();
            instance = created;
            static_cast<GuardedSingleton*>(created)->postConstruct();
        }
        return instance;
    }

protected:
    GuardedSingleton() = default;
    ~GuardedSingleton() override {}
    // Runs once, right after the instance is published.
    virtual void postConstruct() {}

private:
    static inline T* instance = nullptr;
    static inline kelo::templates::platform::SpinLockWord lock{0};
    static inline kelo::templates::platform::SpinOwnerWord lockThreadId{0};
};
