// The binding of each catalogue row to the code that writes and reads it: one
// setter and one getter per row, shared by every port (the port is an
// argument). A row whose parameter family has not bound it yet has no
// binding: a typed write answers -2130 and the start-up defaults skip it.
//
// Each family binds its own member functions in a table after its class
// (`inline constexpr Binding k<Name>Bindings[]`, with setter<&F>() and
// getter<&F>()); dispatch/Bindings.cpp joins the tables into the one index
// and checks them. The thunks are generated from the member functions' own
// signatures.
//
// Accepted member shapes (T: int32_t, uint32_t, double, uint64_t,
// const char*, LutFieldValue):
//   setters  void (int port, T value, bool throwOnError)
//            void (int port, SdkParam, T value, bool throwOnError)
//   getters  void (int port, T* out)
//            void (int port, SdkParam, T* out)
//            void (int port, char* out, size_t capacity)             texts
//            void (int port, SdkParam, char* out, size_t capacity)   texts
//            void (int port, void* out, FgParamTypes type)            records chosen by type
//            void (int port, SdkParam, void* out, FgParamTypes type)  records chosen by type
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "catalogue/SdkCatalogue.h"
#include "family/Family.h"
#include "kelo/types.h"

namespace kelo::applet::dispatch {

using catalogue::SdkParam;

// A lookup-table value write hands the setter the caller's record: a range
// with type 4096, a single element with any other type.
struct LutFieldValue {
    const FieldParameterAccess* range;
    const FieldParameterInt_s* element;
};

// Reads the caller's value in the row's own type and calls the setter.
using SetThunk = void (*)(family::Services& applet, int port, SdkParam param, const void* value, FgParamTypes type,
                          bool throwOnError);
// Calls the getter into `out`: a value of the row's type, a text buffer of
// `capacity` bytes, or the caller's record.
using GetThunk = void (*)(family::Services& applet, int port, SdkParam param, void* out, FgParamTypes type,
                          size_t capacity);

struct SetBinding {
    SetThunk call = nullptr;
    catalogue::WriteType write = catalogue::WriteType::readOnly;  // the type the setter takes
};

struct Binding {
    SdkParam param;
    DeliverableSet in;
    SetBinding set;
    GetThunk get = nullptr;
};

// The type code a typed write of a value in a row's write type carries.
constexpr FgParamTypes typeCodeOf(catalogue::WriteType write) {
    switch (write) {
    case catalogue::WriteType::u32: return FG_PARAM_TYPE_UINT32_T;
    case catalogue::WriteType::f64: return FG_PARAM_TYPE_DOUBLE;
    case catalogue::WriteType::u64: return FG_PARAM_TYPE_UINT64_T;
    case catalogue::WriteType::text: return FG_PARAM_TYPE_CHAR_PTR;
    default: return FG_PARAM_TYPE_INT32_T;
    }
}

// The getter of a text the port's cache holds (a path a setter stored).
void cachedText(family::Services& applet, int port, SdkParam param, void* out, FgParamTypes type, size_t capacity);

// The binding of a catalogue row, or null when the row has none yet.
const Binding* bindingOf(const catalogue::SdkRow& row);

// A deliverable's row of an SDK id and its binding (null where the row has
// none yet), found in one search; row null for an unknown id.
struct BoundRow {
    const catalogue::SdkRow* row = nullptr;
    const Binding* binding = nullptr;
};

// A deliverable's rows by SDK id: an open-addressing table built at compile
// time in dispatch/Bindings.cpp, at most half full. Its probe is inline, as
// every typed call makes one.
struct IdSlot {
    int32_t id = 0;
    int16_t row = -1;  // -1: an empty slot, which ends a probe
    int16_t binding = -1;
};
struct IdIndex {
    const IdSlot* slots;
    unsigned bits;  // the table has 2^bits slots
    const catalogue::SdkRow* rows;
    const Binding* bindings;
};
extern const std::array<IdIndex, kDeliverableCount> kIdIndexes;

// The first slot an id's probe tries (a multiplicative hash).
constexpr size_t firstIdSlot(int32_t id, unsigned bits) { return size_t((uint32_t(id) * 2654435769u) >> (32 - bits)); }

inline BoundRow findBoundRow(Deliverable d, int id) {
    const IdIndex& index = kIdIndexes[size_t(d)];
    const size_t mask = (size_t(1) << index.bits) - 1;
    for (size_t s = firstIdSlot(id, index.bits);; s = (s + 1) & mask) {
        const IdSlot& slot = index.slots[s];
        if (slot.row < 0) return {};
        if (slot.id == id) return {&index.rows[slot.row], slot.binding < 0 ? nullptr : &index.bindings[slot.binding]};
    }
}

namespace thunks {

using catalogue::WriteType;

template <class T>
constexpr WriteType kWriteTypeOf = WriteType::readOnly;
template <>
inline constexpr WriteType kWriteTypeOf<int32_t> = WriteType::i32;
template <>
inline constexpr WriteType kWriteTypeOf<uint32_t> = WriteType::u32;
template <>
inline constexpr WriteType kWriteTypeOf<double> = WriteType::f64;
template <>
inline constexpr WriteType kWriteTypeOf<uint64_t> = WriteType::u64;
template <>
inline constexpr WriteType kWriteTypeOf<const char*> = WriteType::text;
template <>
inline constexpr WriteType kWriteTypeOf<LutFieldValue> = WriteType::lutField;

// The object whose member is bound: the family of that class, or the applet
// object itself for the members it still holds.
template <class C>
C& objectOf(family::Services& services) {
    if constexpr (std::is_base_of_v<family::Services, C>)
        return static_cast<C&>(services);
    else
        return services.family<C>();
}

// The caller's value in the type T, whatever type code came with it (only
// the lookup-table values look at the code).
template <class T>
T readValue(const void* value, FgParamTypes type) {
    if constexpr (std::is_same_v<T, const char*>) {
        return static_cast<const char*>(value);
    } else if constexpr (std::is_same_v<T, LutFieldValue>) {
        if (type == FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS)
            return {static_cast<const FieldParameterAccess*>(value), nullptr};
        return {nullptr, static_cast<const FieldParameterInt_s*>(value)};
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        // Two 32-bit words, low word first.
        uint32_t words[2];
        std::memcpy(words, value, sizeof words);
        return uint64_t(words[1]) << 32 | words[0];
    } else {
        T v;
        std::memcpy(&v, value, sizeof v);
        return v;
    }
}

template <auto F>
struct SetterTraits;

template <class C, class T, void (C::*F)(int, T, bool)>
struct SetterTraits<F> {
    static constexpr WriteType write = kWriteTypeOf<T>;
    static_assert(write != WriteType::readOnly, "unsupported setter value type");
    static void call(family::Services& s, int port, SdkParam, const void* value, FgParamTypes type, bool throwOnError) {
        (objectOf<C>(s).*F)(port, readValue<T>(value, type), throwOnError);
    }
};

template <class C, class T, void (C::*F)(int, SdkParam, T, bool)>
struct SetterTraits<F> {
    static constexpr WriteType write = kWriteTypeOf<T>;
    static_assert(write != WriteType::readOnly, "unsupported setter value type");
    static void call(family::Services& s, int port, SdkParam p, const void* value, FgParamTypes type,
                     bool throwOnError) {
        (objectOf<C>(s).*F)(port, p, readValue<T>(value, type), throwOnError);
    }
};

template <auto F>
struct GetterTraits;

// A value getter writes a local first, so that a failing getter leaves the
// caller's storage untouched.
template <class C, class T, void (C::*F)(int, T*)>
struct GetterTraits<F> {
    static void call(family::Services& s, int port, SdkParam, void* out, FgParamTypes, size_t) {
        T v{};
        (objectOf<C>(s).*F)(port, &v);
        std::memcpy(out, &v, sizeof v);
    }
};

template <class C, class T, void (C::*F)(int, SdkParam, T*)>
struct GetterTraits<F> {
    static void call(family::Services& s, int port, SdkParam p, void* out, FgParamTypes, size_t) {
        T v{};
        (objectOf<C>(s).*F)(port, p, &v);
        std::memcpy(out, &v, sizeof v);
    }
};

template <class C, void (C::*F)(int, char*, size_t)>
struct GetterTraits<F> {
    static void call(family::Services& s, int port, SdkParam, void* out, FgParamTypes, size_t capacity) {
        (objectOf<C>(s).*F)(port, static_cast<char*>(out), capacity);
    }
};

template <class C, void (C::*F)(int, SdkParam, char*, size_t)>
struct GetterTraits<F> {
    static void call(family::Services& s, int port, SdkParam p, void* out, FgParamTypes, size_t capacity) {
        (objectOf<C>(s).*F)(port, p, static_cast<char*>(out), capacity);
    }
};

template <class C, void (C::*F)(int, void*, FgParamTypes)>
struct GetterTraits<F> {
    static void call(family::Services& s, int port, SdkParam, void* out, FgParamTypes type, size_t) {
        (objectOf<C>(s).*F)(port, out, type);
    }
};

template <class C, void (C::*F)(int, SdkParam, void*, FgParamTypes)>
struct GetterTraits<F> {
    static void call(family::Services& s, int port, SdkParam p, void* out, FgParamTypes type, size_t) {
        (objectOf<C>(s).*F)(port, p, out, type);
    }
};

}  // namespace thunks

// The setter binding of a member function, for a binding table.
template <auto F>
constexpr SetBinding setter() {
    return {&thunks::SetterTraits<F>::call, thunks::SetterTraits<F>::write};
}

// The getter binding of a member function, for a binding table.
template <auto F>
constexpr GetThunk getter() {
    return &thunks::GetterTraits<F>::call;
}

}  // namespace kelo::applet::dispatch

// Where the families write their binding tables: the parameter names, the
// deliverable groups and the binding makers in scope.
namespace kelo::applet::bindings {
using enum catalogue::SdkParam;
using namespace deliverables;
using dispatch::getter;
using dispatch::setter;
}  // namespace kelo::applet::bindings
