// The applet object's access to its design: the design parameters it drives,
// by catalogue slot (their ids resolved once at start-up) and by id through
// the host, and the design registers on the board (direct register access).
// The families reach it through family::Services, which the object forwards
// here.
#pragma once

#include <cstdint>

#include "catalogue/QorParams.h"
#include "kelo/types.h"
#include "wrapper/FgQorWrapper.h"

namespace kelo::applet::design {

class DesignPort {
public:
    // `wrapper` is the applet object: its host handle, design and board.
    explicit DesignPort(const FgQorWrapper& wrapper) : wrapper(wrapper) {}

    // The design-parameter ids, one slot per name the applet drives (see
    // catalogue::qorSlot); below 1 where the design lacks the name. Filled
    // by start-up (retrieveIds).
    catalogue::QorIds& ids() { return qorParamIds; }

    // Design parameter `q` of a port, written or read with the port's DMA
    // index. A null value gives -2070; with throwOnError a nonzero result
    // is raised, else returned.
    int setQorParam(catalogue::Qor q, int port, const void* value, FgParamTypes type, bool throwOnError) const;
    int getQorParam(catalogue::Qor q, int port, void* value, FgParamTypes type, bool throwOnError) const;
    // Design parameter `q` of `slotPort`'s slot, written or read with the
    // given DMA index; null value and throwOnError as setQorParam.
    int setQorParamAt(catalogue::Qor q, int slotPort, const void* value, int dmaIndex, FgParamTypes type,
                      bool throwOnError) const;
    int getQorParamAt(catalogue::Qor q, int slotPort, void* value, int dmaIndex, FgParamTypes type,
                      bool throwOnError) const;

    // A parameter read through the host; unsigned 32-bit values through a
    // 64-bit buffer. The host's result.
    int readDesignParameter(int id, void* value, unsigned dmaIndex, FgParamTypes type) const;

    // A design register on the board, in the caller's value type: 0, the
    // board's result, or -2078 for a 32-bit type on a register wider than
    // 32 bits.
    int writeDesignRegister(int registerId, const void* value, FgParamTypes type) const;
    int readDesignRegister(int registerId, void* value, FgParamTypes type) const;

private:
    const FgQorWrapper& wrapper;
    catalogue::QorIds qorParamIds{};
};

}  // namespace kelo::applet::design
