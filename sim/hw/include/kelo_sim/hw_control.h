// Test control of the hardware access stand-in (libkelo_hw.so).
//
// Every board (the opaque QORdevice pointer, null included) has its own
// register store. A register exists once it is declared, explicitly or from a
// design; the host stand-in declares a design's registers on the board when it
// creates its handle over that design, as programming the board would.
// KeloRegisterRead/KeloRegisterWrite then answer:
//   0                            success; a write keeps the low `bits` bits
//   kUnknownRegister             the register is not declared on that board
//   kReadOnlyRegister            write to a register that is not writable
//   kNullValue                   read into a null pointer
//   an injected code             see injectFailure
#pragma once

#include <cstdint>
#include <optional>

#include "kelo/types.h"

#ifndef KELO_SIM_API
#define KELO_SIM_API __attribute__((visibility("default")))
#endif

namespace kelo::sim::hw {

inline constexpr int kUnknownRegister = -3201;
inline constexpr int kReadOnlyRegister = -3202;
inline constexpr int kNullValue = -3203;

// Declares (or redeclares, keeping its value) register `reg` of a board.
KELO_SIM_API void declareRegister(QORdevice* board, unsigned reg, int bits, bool writable);
// Declares every register of a loaded design on a board (ids, widths,
// directions); values of registers already declared are kept. Answers the
// number of registers declared, or -1 for a handle that is not a live design.
KELO_SIM_API int declareRegistersOf(QORdevice* board, const fpga_design* design);
// Sets a declared register's content without counting as a write; false for
// an undeclared register.
KELO_SIM_API bool preset(QORdevice* board, unsigned reg, uint64_t value);
// Current content of a declared register.
KELO_SIM_API std::optional<uint64_t> value(QORdevice* board, unsigned reg);
// The value the last successful KeloRegisterWrite stored (after masking to
// the register's width); nothing before the first write.
KELO_SIM_API std::optional<uint64_t> lastWritten(QORdevice* board, unsigned reg);
// Number of successful writes to a register.
KELO_SIM_API int writeCount(QORdevice* board, unsigned reg);
// Makes every read and write of a register answer `code` (0 ends it).
KELO_SIM_API void injectFailure(QORdevice* board, unsigned reg, int code);
// Forgets every board, register, value and injected failure.
KELO_SIM_API void reset();

}  // namespace kelo::sim::hw
