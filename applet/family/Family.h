// What a parameter family sees of the applet object.
//
// A parameter family (the image geometry, the camera simulator, the lookup
// tables, ...) is a class of its own. It owns the per-port state of its
// parameters (an array indexed by port, so a rule of one port can read the
// other port's state), and it reaches the rest of the applet only through
// `family::Services`: design parameters by catalogue slot, SDK parameters the
// host answers by id, the per-port cache, the description records of a port
// (limits and access words), the board-wide values, the profile and the
// logger. FgQorWrapperImpl owns one object of every family and implements
// the services (the design parameters through its design::DesignPort).
//
// Adding a family:
//   1. Write applet/<family>/<Name>Family.h and <Name>Family.cpp: a class
//      deriving from family::Family, a constructor taking
//      `family::Services&`, its setters, getters and range updaters (shapes in
//      family/Binding.h), after the class its binding table
//      `inline constexpr family::Binding k<Name>Bindings[]` and the
//      definition of its static member bindingTable(), which answers it.
//   2. Add the class to the family list (dispatch/Families.h): that one
//      list gives the applet object its member, the order in which the
//      hooks run and the binding index.
//   3. Override the hooks the family needs (start-up of a port, the image
//      geometry of a port changed, end of a port's configuration load).
//   4. The per-port names: those of its parameters come from their rows
//      (the typed writes of every writable row, get_sdk_param_<NAME>_P0/_P1
//      of a row marked .perPortGetNames(), update_dynamic_range_<NAME>_P0/_P1
//      of one marked .perPortRangeNames(), whose binding names the range
//      updater with rangeUpdater<&...>()); those of its other members
//      (NAME_P0/_P1) are a line each in generated/ListedPortNames.txt. Run
//      generated/generate.py. Checks: a writable or marked row without its
//      generated names, or a marked row without a range updater, stops the
//      build naming the row (dispatch/Bindings.cpp); the test
//      generated_files_up_to_date compares the generated files. A member's
//      line left out has no check: only a caller of its name notices.
//
// Adding a parameter: see the recipe at the head of catalogue/SdkRows.h.
//
// A setter raises failures as int codes (see setter/SetterSupport.h for
// runSetter, storeThenApply and the value rules); a hook raises them too,
// and the caller decides what a failure means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cache/ParameterCache.h"
#include "catalogue/QorParams.h"
#include "catalogue/SdkCatalogue.h"
#include "kelo/register_info.h"
#include "kelo/types.h"
#include "profile/DeliverableProfile.h"

namespace kelo::tools::logging {
class Logger;
}

namespace kelo::applet::family {

// A family class's key: the address of a variable of its own, the same in
// every translation unit. Another family is reached by its class
// (Services::family<F>()); the list of families (dispatch/Families.h)
// answers the key.
using FamilyKey = const void*;
template <class F>
inline constexpr char kFamilyTag = 0;
template <class F>
constexpr FamilyKey familyKey() {
    return &kFamilyTag<F>;
}

class Family;

// Values one board shares between its ports: either port writes them, the
// last write wins, and both read them.
struct BoardValues {
    explicit BoardValues(Deliverable d) : outputRouting(d) {}
    // The effective output routing (the routing parameters read it back on
    // either port).
    cache::BoardOutputRouting outputRouting;
    // The trigger-input debounce time last set on either port, in
    // microseconds; it decides the shared debounce prescaler of the inputs.
    double triggerInputDebounce = 0;
};

// The applet as a family sees it.
class Services {
public:
    // Design parameter `q` of a port, written or read with the port's DMA
    // index. A null value gives -2070; with throwOnError a nonzero result is
    // raised, else returned.
    virtual int setQorParam(catalogue::Qor q, int port, const void* value, FgParamTypes type,
                            bool throwOnError = true) = 0;
    virtual int getQorParam(catalogue::Qor q, int port, void* value, FgParamTypes type, bool throwOnError = true) = 0;
    // An SDK parameter the host itself answers (FG_TIMEOUT, ...), or a design
    // parameter, by its id and with the port's DMA index; the host's result.
    // An unsigned 32-bit read writes exactly 4 bytes at `value`.
    virtual int setHostParameter(int id, const void* value, int port, FgParamTypes type) = 0;
    virtual int getHostParameter(int id, void* value, int port, FgParamTypes type) = 0;
    // A design parameter by its full name: its id (0 for an unknown name),
    // its record in the design's tree (or null), and a text it publishes,
    // copied into `out` (at most capacity bytes, always terminated); false
    // when the design does not answer.
    virtual int designParameterId(const char* name) = 0;
    virtual RegisterInfo* designParameterRecord(int id) = 0;
    virtual bool readDesignText(const std::string& name, int dmaIndex, char* out, size_t capacity) = 0;
    // The host's own save of the grabber's configuration to `file`: its
    // result, -12 when the host has no such entry.
    virtual int saveHostConfiguration(const char* file) = 0;

    // The cached SDK parameter values of a port.
    virtual cache::PortCache& cache(int port) = 0;
    // The description record of an SDK parameter on a port (its limits and
    // access word), or null where the port does not describe it.
    virtual RegisterInfo* parameterRecord(int port, catalogue::SdkParam param) const = 0;
    virtual BoardValues& board() = 0;

    virtual const DeliverableProfile& profile() const = 0;
    virtual kelo::tools::logging::Logger* logger() = 0;

    // Another family of the applet object, by its key.
    virtual Family& family(FamilyKey key) = 0;
    template <class F>
    F& family() {
        return static_cast<F&>(family(familyKey<F>()));
    }

    // Runs every family's imageGeometryChanged hook for the port; a failure
    // passes on to the caller.
    virtual void imageGeometryChanged(int port) = 0;

    // Applies the setter of another parameter (a mode change applying its
    // rate, a re-applied value, the end of a load) as a write of that
    // parameter runs it: its static rule, then the setter with throwOnError
    // true. `value` is laid out in the row's write type, which `write` names
    // (a mismatch is refused with -2130, as a parameter without a setter).
    virtual void applySetter(int port, catalogue::SdkParam param, const void* value, catalogue::WriteType write) = 0;
    void apply(int port, catalogue::SdkParam param, int32_t value) {
        applySetter(port, param, &value, catalogue::WriteType::i32);
    }
    void apply(int port, catalogue::SdkParam param, uint32_t value) {
        applySetter(port, param, &value, catalogue::WriteType::u32);
    }
    void apply(int port, catalogue::SdkParam param, double value) {
        applySetter(port, param, &value, catalogue::WriteType::f64);
    }

protected:
    ~Services() = default;
};

// The access words of a parameter's description record: bit 0 readable,
// bit 1 writable, bit 2 set on most writable parameters and not interpreted.
namespace access {
inline constexpr int32_t kReadOnly = 1;
inline constexpr int32_t kWritableAtCreation = 3;
inline constexpr int32_t kWritable = 7;
}  // namespace access

// A parameter whose access word follows a mode of its family: its word in
// each mode.
template <size_t Modes>
struct ModeAccess {
    catalogue::SdkParam param;
    int32_t words[Modes];
};

// Writes the words of `mode` (below Modes) into the port's records; a record
// the port lacks is skipped.
template <size_t Modes, size_t N>
void writeAccessWords(Services& services, int port, const ModeAccess<Modes> (&table)[N], size_t mode) {
    for (const ModeAccess<Modes>& row : table)
        if (RegisterInfo* record = services.parameterRecord(port, row.param)) record->access = row.words[mode];
}

// The base of every family: the services, and the hooks the applet runs.
// The default hooks do nothing.
class Family {
public:
    explicit Family(Services& services) : services(services) {}
    virtual ~Family() = default;
    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;

    // Start-up, once per port in port order, after the design's tables were
    // read and before the defaults are written. A failure ends the start-up
    // routines quietly.
    virtual void startPort(int) {}
    // The image geometry of a port changed (FG_HEIGHT or FG_YOFFSET of a
    // line-scan port, after the buffer geometry was written); a failure
    // fails the geometry setter.
    virtual void imageGeometryChanged(int) {}
    // End of one port's configuration load, after its keys were applied; a
    // failure fails the load.
    virtual void configurationLoaded(int) {}
    // Start of one port's configuration load, before its keys are read.
    virtual void configurationLoading(int) {}

protected:
    Services& services;
};

}  // namespace kelo::applet::family
