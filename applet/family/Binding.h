// The binding of each catalogue row to the code that writes and reads it: one
// setter, one getter and one range updater per row, shared by every port (the
// port is an argument). Every writable row has a setter, and every row marked
// .perPortRangeNames() a range updater; the build checks both
// (dispatch/Bindings.cpp).
//
// Each family binds its own member functions in a table after its class
// (`inline constexpr family::Binding k<Name>Bindings[]`, with setter<&F>()
// and getter<&F>()), which its static member bindingTable() answers; the
// binding index (dispatch/Bindings.cpp) joins the tables of the family list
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
//   range updaters (republish the row's limits; never raise)
//            void (int port) noexcept
//            void (int port, SdkParam) noexcept
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "catalogue/SdkCatalogue.h"
#include "family/Family.h"
#include "kelo/types.h"
#include "setter/SetterSupport.h"

namespace kelo::applet::family {

using catalogue::SdkParam;

// A lookup-table value write hands the setter the caller's record: a range
// with type 4096, a single element with any other type.
struct LutFieldValue {
    const FieldParameterAccess* range;
    const FieldParameterInt_s* element;
};

// Reads the caller's value in the row's own type and calls the setter.
using SetThunk = void (*)(Services& applet, int port, SdkParam param, const void* value, FgParamTypes type,
                          bool throwOnError);
// The capacity a text getter is given for the caller's own buffer, whose
// size nobody tells: the getter writes what a read of its parameter promises
// the caller (for most texts the whole text).
inline constexpr size_t kCallersBuffer = SIZE_MAX;

// Calls the getter into `out`: a value of the row's type, a text buffer of
// `capacity` bytes, or the caller's record.
using GetThunk = void (*)(Services& applet, int port, SdkParam param, void* out, FgParamTypes type, size_t capacity);

// Republishes the row's limits on a port from the values they depend on;
// never raises.
using RangeThunk = void (*)(Services& applet, int port, SdkParam param) noexcept;

struct SetBinding {
    SetThunk call = nullptr;
    catalogue::WriteType write = catalogue::WriteType::readOnly;  // the type the setter takes
};

// `bound` tells the build checks that there is one: the thunk's address is
// no constant expression in every configuration.
struct RangeBinding {
    RangeThunk call = nullptr;
    bool bound = false;
};

struct Binding {
    SdkParam param;
    DeliverableSet in;
    SetBinding set;
    GetThunk get = nullptr;
    RangeBinding range{};
};

// The getter of a text the port's cache holds (a path a setter stored).
inline void cachedText(Services& applet, int port, SdkParam param, void* out, FgParamTypes, size_t capacity) {
    setter::copyText(applet.cache(port).text(param), static_cast<char*>(out), capacity);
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
C& objectOf(Services& services) {
    if constexpr (std::is_base_of_v<Services, C>)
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
    static void call(Services& s, int port, SdkParam, const void* value, FgParamTypes type, bool throwOnError) {
        (objectOf<C>(s).*F)(port, readValue<T>(value, type), throwOnError);
    }
};

template <class C, class T, void (C::*F)(int, SdkParam, T, bool)>
struct SetterTraits<F> {
    static constexpr WriteType write = kWriteTypeOf<T>;
    static_assert(write != WriteType::readOnly, "unsupported setter value type");
    static void call(Services& s, int port, SdkParam p, const void* value, FgParamTypes type, bool throwOnError) {
        (objectOf<C>(s).*F)(port, p, readValue<T>(value, type), throwOnError);
    }
};

template <auto F>
struct GetterTraits;

// A value getter writes a local first, so that a failing getter leaves the
// caller's storage untouched.
template <class C, class T, void (C::*F)(int, T*)>
struct GetterTraits<F> {
    static void call(Services& s, int port, SdkParam, void* out, FgParamTypes, size_t) {
        T v{};
        (objectOf<C>(s).*F)(port, &v);
        std::memcpy(out, &v, sizeof v);
    }
};

template <class C, class T, void (C::*F)(int, SdkParam, T*)>
struct GetterTraits<F> {
    static void call(Services& s, int port, SdkParam p, void* out, FgParamTypes, size_t) {
        T v{};
        (objectOf<C>(s).*F)(port, p, &v);
        std::memcpy(out, &v, sizeof v);
    }
};

template <class C, void (C::*F)(int, char*, size_t)>
struct GetterTraits<F> {
    static void call(Services& s, int port, SdkParam, void* out, FgParamTypes, size_t capacity) {
        (objectOf<C>(s).*F)(port, static_cast<char*>(out), capacity);
    }
};

template <class C, void (C::*F)(int, SdkParam, char*, size_t)>
struct GetterTraits<F> {
    static void call(Services& s, int port, SdkParam p, void* out, FgParamTypes, size_t capacity) {
        (objectOf<C>(s).*F)(port, p, static_cast<char*>(out), capacity);
    }
};

template <class C, void (C::*F)(int, void*, FgParamTypes)>
struct GetterTraits<F> {
    static void call(Services& s, int port, SdkParam, void* out, FgParamTypes type, size_t) {
        (objectOf<C>(s).*F)(port, out, type);
    }
};

template <class C, void (C::*F)(int, SdkParam, void*, FgParamTypes)>
struct GetterTraits<F> {
    static void call(Services& s, int port, SdkParam p, void* out, FgParamTypes type, size_t) {
        (objectOf<C>(s).*F)(port, p, out, type);
    }
};

template <auto F>
struct RangeTraits;

template <class C, void (C::*F)(int) noexcept>
struct RangeTraits<F> {
    static void call(Services& s, int port, SdkParam) noexcept { (objectOf<C>(s).*F)(port); }
};

template <class C, void (C::*F)(int, SdkParam) noexcept>
struct RangeTraits<F> {
    static void call(Services& s, int port, SdkParam p) noexcept { (objectOf<C>(s).*F)(port, p); }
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

// The range updater binding of a member function, for a binding table.
template <auto F>
constexpr RangeBinding rangeUpdater() {
    return {&thunks::RangeTraits<F>::call, true};
}

}  // namespace kelo::applet::family

// Where the families write their binding tables: the parameter names, the
// deliverable groups and the binding makers in scope.
namespace kelo::applet::bindings {
using enum catalogue::SdkParam;
using namespace deliverables;
using family::getter;
using family::rangeUpdater;
using family::setter;
}  // namespace kelo::applet::bindings
