// Test control of the host library stand-in (libhostlib5.so).
//
// The stand-in's init calls create an inner handle (a record that starts with
// an Fg_Struct_s whose `applet` word is null) over a design loaded by the
// design runtime. The handle's parameter store is built from the design:
//
// Ids. Each design parameter gets a scattered id in [1000000, 100000000),
// derived from its name, so 2000000 + id fits an int32 and no id equals one of
// the host's own parameter ids below. Fg_getParameterIdByName answers the id
// of a design parameter or of one of the host's own parameters, 0 otherwise.
//
// Values. A design parameter has one value whatever the DMA index of the call
// (the index is only recorded); the host's own parameters have one value per
// DMA index where that makes sense (see kSdkParameters).
//
// Typed calls (Fg_setParameterWithType / Fg_getParameterWithType):
//   integer parameters (int32, uint32, int64, uint64) take the codes 1 to 4;
//     a set checks the caller's value, read in its own type, against the
//     limits; a get writes exactly the width of the code (two's complement
//     truncation of the stored value; see setWideType2Reads);
//   double parameters take code 5 only;
//   text parameters: set with code 6, `value` being the const char* text
//     itself (at most kTextCapacity - 1 characters); get with code 6 copies the
//     text with its terminating zero into the caller's buffer (never more than
//     kTextCapacity bytes, so a buffer of kTextCapacity bytes is always safe);
//     get with code 22 stores a new copy at `*(char**)value`, which the caller
//     gives back with Fg_freeParameterStringWithType(handle, id, copy, dma, 22);
//   uint32[] arrays take code 4096 (a FieldParameterAccess with element codes
//     1 to 4; first index <= count - 1, run length <= count, first index <=
//     count - run length) and code 4098 (one FieldParameterInt_s element);
//     every element written is checked against the limits, and a refused run
//     writes nothing.
// Any other combination answers kWrongType. Failures never change a value.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelo/types.h"

#ifndef KELO_SIM_API
#define KELO_SIM_API __attribute__((visibility("default")))
#endif

namespace kelo::sim::host {

// Error codes of the stand-in (returned and kept as the handle's last error).
inline constexpr int kUnknownId = -3101;      // no parameter with that id
inline constexpr int kWrongType = -3102;      // type code not accepted for the parameter
inline constexpr int kReadOnly = -3103;       // set of a read-only parameter
inline constexpr int kWriteOnly = -3104;      // get of a write-only parameter
inline constexpr int kOutOfRange = -3105;     // value outside the parameter's limits
inline constexpr int kNullValue = -3106;      // null value, text or element pointer
inline constexpr int kInvalidHandle = -3107;  // null or unknown inner handle
inline constexpr int kNotOwned = -3108;       // freeing a string this handle did not hand out
inline constexpr int kBadIndex = -3109;       // array element or run outside the array
inline constexpr int kBadDmaIndex = -3110;    // DMA index beyond the design's DMA channels
inline constexpr int kNoDesign = -3111;       // init without a loaded design
inline constexpr int kWriteFailed = -3112;    // Fg_saveConfig could not write its file

// A design text holds at most the length a text parameter may have.
inline constexpr size_t kTextCapacity = KELO_TEXT_MAX_LENGTH + 1;

// The host's own parameters, answered per design. The processes of a design
// are named by the "Device1_Process<n>_" prefixes of its parameter names (n
// from 0); its DMA channels (= cameras) are the processes with a frame buffer
// ("Device1_Process<n>_Buffer_..." parameters), so a trigger process is not
// one. Both counts are at least 1.
//   600   FG_TIMEOUT              per DMA, read-write, 1..2147483647, starts at 1000000
//   601   FG_APC_STOP_TIMEOUT     per DMA, read-only, 5
//   3050  FG_NR_OF_DMAS           read-only, the DMA count
//   3060  FG_NR_OF_CAMS           read-only, the DMA count
//   3070  FG_NR_OF_PROCESSES      read-only, the process count
//   3080  FG_DMA_PORT             per DMA, read-only, the DMA index
//   3090  FG_CAM_PORT             per DMA, read-only, the camera port of the DMA (= its index)
//   5210  FG_TRANSFER_LEN         per DMA, read-only, bytes of the last transfer, 0
//   24092 FG_DMASTATUS            per DMA, read-only, 1 while acquiring (after a successful
//                                 Fg_AcquireEx until a successful Fg_stopAcquireEx), else 0
// Per-DMA parameters answer kBadDmaIndex for an index at or beyond the count.

// One design access, in call order.
struct AccessRecord {
    std::string entry;  // "Fg_setParameterWithType", "Fg_getParameterWithType",
                        // "Fg_freeParameterStringWithType" or "Fg_getParameterIdByName"
    std::string name;   // parameter name, empty for an unknown id
    int32_t id = 0;     // for a lookup: the id answered
    uint32_t dmaIndex = 0;
    int32_t type = 0;   // type code of the call (0 for a lookup)
    std::string value;  // value written or read, as text: integers in decimal, doubles
                        // shortest round-trip, texts as they are, a 4098 element as
                        // "[i]=v", a 4096 run as "[first+count]=v0,v1,..." (16 values at
                        // most, then "..."); empty when nothing was transferred
    double number = 0;  // the (first) numeric value, 0 for texts
    int32_t result = 0;
    const Fg_Struct_s* handle = nullptr;
    // When the access came in and when it returned, in nanoseconds of the
    // monotonic clock (CLOCK_MONOTONIC): what lies between one access's
    // return and the next one's arrival is the caller's own time.
    int64_t enteredNs = 0;
    int64_t leftNs = 0;
};

KELO_SIM_API std::vector<AccessRecord> accessLog();
KELO_SIM_API void clearAccessLog();

// Values. `handle` null means the newest live handle. Design parameters ignore
// the DMA index. Pokes bypass access and limits but must fit the stored type;
// they answer false when no such parameter or handle exists or the value does
// not fit. Peeks answer nothing in the same cases or when the kind differs.
KELO_SIM_API bool pokeSigned(std::string_view name, int64_t value, unsigned dmaIndex = 0,
                             const Fg_Struct_s* handle = nullptr);
KELO_SIM_API bool pokeUnsigned(std::string_view name, uint64_t value, unsigned dmaIndex = 0,
                               const Fg_Struct_s* handle = nullptr);
KELO_SIM_API bool pokeDouble(std::string_view name, double value, const Fg_Struct_s* handle = nullptr);
KELO_SIM_API bool pokeText(std::string_view name, std::string_view value, const Fg_Struct_s* handle = nullptr);
KELO_SIM_API bool pokeElement(std::string_view name, uint32_t index, uint32_t value,
                              const Fg_Struct_s* handle = nullptr);
KELO_SIM_API std::optional<int64_t> peekSigned(std::string_view name, unsigned dmaIndex = 0,
                                               const Fg_Struct_s* handle = nullptr);
KELO_SIM_API std::optional<uint64_t> peekUnsigned(std::string_view name, unsigned dmaIndex = 0,
                                                  const Fg_Struct_s* handle = nullptr);
KELO_SIM_API std::optional<double> peekDouble(std::string_view name, const Fg_Struct_s* handle = nullptr);
KELO_SIM_API std::optional<std::string> peekText(std::string_view name, const Fg_Struct_s* handle = nullptr);
KELO_SIM_API std::optional<uint32_t> peekElement(std::string_view name, uint32_t index,
                                                 const Fg_Struct_s* handle = nullptr);

// Failure injection by parameter name (design or host parameter), for every
// handle: the matching typed calls answer `code` (nothing is transferred) for
// the next `times` calls, or for ever with a negative `times`.
enum class Op { Set = 1, Get = 2, Both = 3 };
KELO_SIM_API void injectFailure(std::string_view name, int code, Op op = Op::Both, int times = -1);
KELO_SIM_API void clearFailures();

// The next `times` init calls answer null and leave `lastError` as the last
// error of a null handle.
KELO_SIM_API void failNextInit(int lastError, int times = 1);
KELO_SIM_API int liveHandleCount();
KELO_SIM_API const Fg_Struct_s* newestHandle();

// Calls that are not design accesses: the two init calls, Fg_saveConfig and
// every forwarded call (Fg_getAppletId, Fg_getStatusEx, Fg_AcquireEx,
// Fg_stopAcquireEx, Fg_getLastPicNumberEx, Fg_getLastPicNumberBlockingEx,
// Fg_FreeGrabber, and Fg_setParameter, Fg_getParameter, Fg_loadConfig,
// Fg_Acquire, Fg_stopAcquire, Fg_AllocShading, Fg_FreeShading, Shad_*).
struct Call {
    std::string entry;
    const Fg_Struct_s* handle = nullptr;  // init: the handle created (or null)
    std::vector<int64_t> args;            // the arguments after the handle: integers as
                                          // given, pointers as addresses, floats as
                                          // their IEEE-754 bit pattern
    std::string text;                     // design name (init) or file name
    int32_t result = 0;
};
KELO_SIM_API std::vector<Call> calls();
KELO_SIM_API void clearCalls();
// Scripts what a forwarded call answers from now on (default 0) and the last
// error it leaves on its handle (default 0). A call on an unknown handle
// answers kInvalidHandle whatever is scripted; Fg_FreeGrabber releases a known
// handle whatever it answers. Fg_AllocShading always answers null.
KELO_SIM_API void scriptResult(std::string_view entry, int result, int lastError = 0);

// Runs `hook` inside every typed call and id lookup, after the access is done
// and logged and before the call returns (not again while it is running on
// the same thread). An empty function removes it.
KELO_SIM_API void setAccessHook(std::function<void(const AccessRecord&)> hook);

// A host that answers a type-2 (unsigned 32-bit) read of an integer design
// parameter with 8 bytes, the stored value's 64-bit pattern, as a host built
// for 64-bit values may: from now on while `on`. Off at start and after
// reset(). The host's own parameters keep the width of the code.
KELO_SIM_API void setWideType2Reads(bool on);

// Forgets logs, calls, failures, scripts and the hook, turns wide type-2
// reads off and clears the last error of a failed init. Live handles stay:
// their owners release them.
KELO_SIM_API void reset();

}  // namespace kelo::sim::host
