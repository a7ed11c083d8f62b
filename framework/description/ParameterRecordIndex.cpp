/*
 * Resolves parameter ids to record pointers per port: an id in the ascending slot list maps by
 * binary search to its array slot, any other id to an ordered map. Port lookups through find
 * reject ports outside the count fixed at construction.
 */
#include "description/ParameterRecordIndex.h"

#include <algorithm>

void PortRecordIndex::useSlots(std::span<const int32_t> ids) {
    slotIds = ids;
    slots = std::make_unique<RegisterInfo*[]>(ids.size());
}

std::ptrdiff_t PortRecordIndex::slotOf(int32_t id) const {
    const auto found = std::lower_bound(slotIds.begin(), slotIds.end(), id);
    // With slot ids {2, 4, 7}, id 4 gives slot 1, and id 5 gives -1 because lower_bound lands on
    // 7.
    return found != slotIds.end() && *found == id ? found - slotIds.begin() : -1;
}

RegisterInfo*& PortRecordIndex::operator[](int32_t id) {
    const std::ptrdiff_t slot = slotOf(id);
    return slot >= 0 ? slots[std::size_t(slot)] : others[id];
}

RegisterInfo* PortRecordIndex::find(int32_t id) const {
    const std::ptrdiff_t slot = slotOf(id);
    if (slot >= 0) return slots[std::size_t(slot)];
    const auto other = others.find(id);
    return other != others.end() ? other->second : nullptr;
}

ParameterRecordIndex::ParameterRecordIndex(int ports)
    : portCount(ports > 0 ? ports : 0), byPort(std::make_unique<PortRecordIndex[]>(std::size_t(portCount))) {}

RegisterInfo* ParameterRecordIndex::find(int port, int32_t id) const {
    return port >= 0 && port < portCount ? byPort[std::size_t(port)].find(id) : nullptr;
}
