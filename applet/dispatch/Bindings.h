// The binding of each catalogue row to the code that writes and reads it: one
// setter and one getter per row, shared by every port (the port is an
// argument). A row whose parameter family has not bound it yet has no
// binding: a typed write answers -2130 and the start-up defaults skip it.
#pragma once

#include <cstddef>

#include "catalogue/SdkCatalogue.h"
#include "kelo/types.h"

namespace kelo::applet {
class FgQorWrapperImpl;
}

namespace kelo::applet::dispatch {

using catalogue::SdkParam;

// A lookup-table value write hands the setter the caller's record: a range
// with type 4096, a single element with any other type.
struct LutFieldValue {
    const FieldParameterAccess* range;
    const FieldParameterInt_s* element;
};

// Reads the caller's value in the row's own type and calls the setter.
using SetThunk = void (*)(FgQorWrapperImpl& applet, int port, SdkParam param, const void* value, FgParamTypes type,
                          bool throwOnError);
// Calls the getter into `out`: a value of the row's type, a text buffer of
// `capacity` bytes, or the caller's record.
using GetThunk = void (*)(FgQorWrapperImpl& applet, int port, SdkParam param, void* out, FgParamTypes type,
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

// The binding of a catalogue row, or null when the row has none yet.
const Binding* bindingOf(const catalogue::SdkRow& row);

}  // namespace kelo::applet::dispatch
