// The description record of each parameter of an applet object, by DMA port
// and parameter id. The records belong to the Fg_ParameterInfo; the index
// only finds them.
//
// A port's index has a slot for every id of a constant, ascending id list
// (the parameters its description tree builds), found by a binary search,
// and a small side store for any other id (the direct-access records, which
// exist only when direct access is switched on).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>

#include "kelo/register_info.h"

class PortRecordIndex {
public:
    // The ids that get slots, ascending; the list must outlive the index.
    // Slots already made are dropped (the side store stays).
    void useSlots(std::span<const int32_t> ids);

    // The entry for `id`, made (null) when there is none.
    RegisterInfo*& operator[](int32_t id);
    // The record entered for `id`, or null.
    RegisterInfo* find(int32_t id) const;

private:
    // The slot of `id`, or -1.
    std::ptrdiff_t slotOf(int32_t id) const;

    std::span<const int32_t> slotIds;
    std::unique_ptr<RegisterInfo*[]> slots;
    std::map<int32_t, RegisterInfo*> others;
};

class ParameterRecordIndex {
public:
    explicit ParameterRecordIndex(int ports);

    // The index of a port in 0 .. ports - 1.
    PortRecordIndex& operator[](int port) { return byPort[std::size_t(port)]; }
    // The record entered for `id` on `port`, or null (also for a port
    // outside the range).
    RegisterInfo* find(int port, int32_t id) const;

private:
    int portCount;
    std::unique_ptr<PortRecordIndex[]> byPort;
};
