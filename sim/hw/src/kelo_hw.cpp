// Hardware access stand-in: a register store per board.
#include <map>
#include <mutex>

#include "kelo/kelo_hw.h"
#include "kelo_sim/design.h"
#include "kelo_sim/hw_control.h"

#define KELO_HW_EXPORT extern "C" __attribute__((visibility("default")))

namespace kelo::sim::hw {
namespace {

// Per-register state: bits is the width (1 to 64 once declared), value is what reads return,
// written holds only values stored through KeloRegisterWrite (preset leaves it alone), writes
// counts successful writes, and a nonzero failure is answered by both KeloRegisterRead and
// KeloRegisterWrite before anything else is looked at.
struct Register {
    int bits = 64;
    bool writable = true;
    uint64_t value = 0;
    std::optional<uint64_t> written;
    int writes = 0;
    int failure = 0;
};

using Key = std::pair<const QORdevice*, unsigned>;

// Keyed by board pointer and register number, so the same number on two boards names two separate
// registers; one mutex guards the whole map.
struct Store {
    std::mutex mutex;
    std::map<Key, Register> registers;
};

// Function-local static: built on first use and shared by every caller in the process.
Store& store() {
    static Store s;
    return s;
}

// Sets the low `bits` bits; 64 and above take their own branch because shifting a 64-bit value by
// 64 is undefined. Example: mask(8) is 0xFF, mask(40) is 0xFFFFFFFFFF.
uint64_t mask(int bits) { return bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1; }

// Runs `f` on a declared register under the store's lock; `otherwise` when
// the register is not declared.
template <class F, class R>
R withRegister(QORdevice* board, unsigned reg, R otherwise, F f) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    const auto it = s.registers.find({board, reg});
    return it == s.registers.end() ? otherwise : f(it->second);
}

// Caller holds s.mutex. operator[] creates a default register on first use; redeclaring keeps
// value, history and failure but trims the value to the new width. Widths are clamped, so 0
// becomes 1 and 100 becomes 64.
void declareLocked(Store& s, QORdevice* board, unsigned reg, int bits, bool writable) {
    Register& r = s.registers[{board, reg}];
    r.bits = bits < 1 ? 1 : bits > 64 ? 64 : bits;
    r.writable = writable;
    r.value &= mask(r.bits);
}

}  // namespace

void declareRegister(QORdevice* board, unsigned reg, int bits, bool writable) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    declareLocked(s, board, reg, bits, writable);
}

// Declares the design's registers under one lock; -1 when designOf yields nothing, else the count
// of design entries, where a repeated id shares one register and the later entry's width and
// writability win.
int declareRegistersOf(QORdevice* board, const fpga_design* design) {
    const Design* d = designOf(design);
    if (!d) return -1;
    Store& s = store();
    std::lock_guard lock(s.mutex);
    for (const DesignRegister& r : d->registers)
        declareLocked(s, board, unsigned(r.id), r.bits, r.writable);
    return int(d->registers.size());
}

// Sets what reads return without counting as a write; false for a register never declared.
bool preset(QORdevice* board, unsigned reg, uint64_t value) {
    return withRegister(board, reg, false, [&](Register& r) {
        r.value = value & mask(r.bits);
        return true;
    });
}

std::optional<uint64_t> value(QORdevice* board, unsigned reg) {
    return withRegister(board, reg, std::optional<uint64_t>(), [](Register& r) { return std::optional(r.value); });
}

std::optional<uint64_t> lastWritten(QORdevice* board, unsigned reg) {
    return withRegister(board, reg, std::optional<uint64_t>(), [](Register& r) { return r.written; });
}

int writeCount(QORdevice* board, unsigned reg) {
    return withRegister(board, reg, 0, [](Register& r) { return r.writes; });
}

// Code 0 clears an injected failure; an undeclared register is left alone.
void injectFailure(QORdevice* board, unsigned reg, int code) {
    withRegister(board, reg, 0, [&](Register& r) { return r.failure = code; });
}

// Forgets every register on every board, injected failures included.
void reset() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.registers.clear();
}

}  // namespace kelo::sim::hw

using namespace kelo::sim::hw;

// An injected failure wins over the read-only check, and a refused write leaves value, written and
// writes untouched. The stored value is masked: 0x1FF into an 8-bit register stores 0xFF.
KELO_HW_EXPORT int KeloRegisterWrite(QORdevice* board, unsigned int reg, uint64_t value) {
    return withRegister(board, reg, kUnknownRegister, [&](Register& r) {
        if (r.failure) return r.failure;
        if (!r.writable) return kReadOnlyRegister;
        r.value = value & mask(r.bits);
        r.written = r.value;
        ++r.writes;
        return 0;
    });
}

// An injected failure is answered even when value is null, since it is checked first.
KELO_HW_EXPORT int KeloRegisterRead(QORdevice* board, unsigned int reg, uint64_t* value) {
    return withRegister(board, reg, kUnknownRegister, [&](Register& r) {
        if (r.failure) return r.failure;
        if (!value) return kNullValue;
        *value = r.value;
        return 0;
    });
}
