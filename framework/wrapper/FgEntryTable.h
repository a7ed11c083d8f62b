// Entry points of the host SDK library, bound by name at start-up. Each slot
// holds an untyped address; get<>() hands it out with the host function's
// own signature, taken from the shared C contract.
#pragma once

#include <array>
#include <utility>

#include "kelo/fg_api.h"

// Slot number and name of every host entry the table binds, in lookup order.
#define KELO_HOST_ENTRIES(X)             \
    X(4, Fg_getAppletId)                 \
    X(5, Fg_setParameter)                \
    X(6, Fg_setParameterWithType)        \
    X(7, Fg_getParameter)                \
    X(8, Fg_getParameterWithType)        \
    X(9, Fg_freeParameterStringWithType) \
    X(11, Fg_saveConfig)                 \
    X(12, Fg_loadConfig)                 \
    X(13, Fg_Acquire)                    \
    X(14, Fg_stopAcquire)                \
    X(16, Fg_getLastPicNumberBlockingEx) \
    X(15, Fg_getLastPicNumberEx)         \
    X(19, Fg_FreeGrabber)                \
    X(20, Fg_getLastErrorNumber)         \
    X(29, Fg_getStatusEx)                \
    X(30, Fg_AcquireEx)                  \
    X(31, Fg_stopAcquireEx)              \
    X(32, Fg_getParameterInfo)           \
    X(33, Fg_AllocShading)               \
    X(34, Fg_FreeShading)                \
    X(36, Shad_SetSubValueLine)          \
    X(37, Shad_SetMultValueLine)         \
    X(38, Shad_SetFixedPatternNoiseLine) \
    X(35, Shad_GetMaxLine)               \
    X(39, Shad_GetAccess)                \
    X(40, Shad_FreeAccess)               \
    X(41, Shad_WriteActLine)

enum class HostEntry : int {
#define KELO_HOST_ENTRY_SLOT(slot, fn) fn = slot,
    KELO_HOST_ENTRIES(KELO_HOST_ENTRY_SLOT)
#undef KELO_HOST_ENTRY_SLOT
};

template <HostEntry>
struct HostEntrySignature;
#define KELO_HOST_ENTRY_SIGNATURE(slot, fn)    \
    template <>                                \
    struct HostEntrySignature<HostEntry::fn> { \
        using type = decltype(&::fn);          \
    };
KELO_HOST_ENTRIES(KELO_HOST_ENTRY_SIGNATURE)
#undef KELO_HOST_ENTRY_SIGNATURE

inline constexpr std::pair<HostEntry, const char*> kHostEntryLookupOrder[] = {
#define KELO_HOST_ENTRY_NAME(slot, fn) {HostEntry::fn, #fn},
    KELO_HOST_ENTRIES(KELO_HOST_ENTRY_NAME)
#undef KELO_HOST_ENTRY_NAME
};

class FgEntryTable {
public:
    static constexpr int kSlotCount = 117;

    template <HostEntry E>
    typename HostEntrySignature<E>::type get() const {
        return reinterpret_cast<typename HostEntrySignature<E>::type>(slots[static_cast<int>(E)]);
    }
    void set(HostEntry entry, void* address) { slots[static_cast<int>(entry)] = address; }

private:
    std::array<void*, kSlotCount> slots{};
};
