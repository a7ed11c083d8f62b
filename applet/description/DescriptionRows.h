// The parameter description tree of the applets as data: one list of rows
// for all ten deliverables, read by one builder. A row opens a group, closes
// the innermost open group or describes one SDK parameter; the parameter's
// name and id come from the catalogue, and the limits and tables that differ
// by deliverable or port are named symbolically and taken from the profile.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <span>

#include "catalogue/Deliverable.h"
#include "catalogue/SdkCatalogue.h"
#include "profile/DeliverableProfile.h"

struct RegisterInfo;
class Fg_ParameterInfo;

namespace kelo::applet::description {

// A limit of a row: a number written in the row or one of the profile's.
enum class Symbol : uint8_t {
    none,               // the row's own number
    minWidth,           // Wmin
    maxWidth,           // Wmax
    widthStep,          // Wstep
    minHeight,          // Hmin
    maxHeight,          // Hmax
    maxXOffset,         // Wmax - Wmin
    maxYOffset,         // Hmax - 1
    lutElements,        // lookup-table entries
    lutMaximum,         // largest lookup-table entry
    gainMaximum,        // FG_PROCESSING_GAIN maximum
    simulatorMaxWidth,  // simulator width and line gap maximum
    simulatorMinParts,  // simulator active and passive parts minimum
};

struct Limit {
    Symbol symbol = Symbol::none;
    int64_t integer = 0;  // integer kinds
    double real = 0;      // double kinds

    constexpr Limit() = default;
    constexpr Limit(Symbol s) : symbol(s) {}
    constexpr Limit(int v) : integer(v), real(v) {}
    constexpr Limit(int64_t v) : integer(v), real(double(v)) {}
    constexpr Limit(double v) : integer(int64_t(v)), real(v) {}
};

// Which enumeration table a row offers: its own or one the profile gives.
enum class TableRole : uint8_t {
    fixed,             // the row's own table
    pixelFormats,      // by colour
    outputFormats,     // by colour
    outputSignals,     // by port
    areaTriggerModes,  // by port
    analyzerSignals,   // by port
};

enum class RowKind : uint8_t { group, end, u32, i32, u64, i64, f64, enumeration, text, u32Array, f64Array };

struct Row {
    RowKind kind = RowKind::end;
    const char* label = nullptr;  // display text (groups and parameters)
    catalogue::SdkParam param{};  // parameters: name and id
    Limit min, max, step;
    Limit count;                  // arrays: element count
    TableRole role = TableRole::fixed;
    std::span<const catalogue::EnumTableEntry> table;
    const char* defaultText = nullptr;  // strings
    int32_t access = 0;
    int32_t level = 0;
    const char* unit = "";
    // The deliverables that have the row at all; a parameter also needs its
    // name in the deliverable's catalogue, a group at least one parameter.
    DeliverableSet only = deliverables::all;
};

// A parameter whose published maximum is not the one its setter enforces,
// and why; the static check leaves that maximum to the setter.
struct MaximumDivergence {
    catalogue::SdkParam param;
    DeliverableSet in;
    const char* reason;
    // A double row's largest value in any state, which the static check
    // still enforces.
    double realMax = std::numeric_limits<double>::infinity();
};

inline constexpr MaximumDivergence kMaximumDivergences[] = {
    {catalogue::SdkParam::FG_YOFFSET, deliverables::scan,
     "a line-scan image has no buffer y offset, so the offset alone may reach Hmax; published is Hmax - 1"},
    {catalogue::SdkParam::FG_SENDSOFTWARETRIGGER, deliverables::frame,
     "the maximum follows the trigger queue: 2040 pulses with the queue on, 1 without; published at start is 1"},
    {catalogue::SdkParam::FG_LINEEXPOSURE, deliverables::scan,
     "the line trigger mode and the line period bound the exposure; the setters republish it", 1048.568},
    {catalogue::SdkParam::FG_LINETRIGGERDELAY, deliverables::scan,
     "the delay may reach the line period; the setters republish it", 2097.144},
};

// Every row, in order of creation.
std::span<const Row> descriptionRows();

// The value of a row limit for the deliverable.
int64_t integerLimit(const Limit& limit, const DescriptionProfile& profile);
double realLimit(const Limit& limit, const DescriptionProfile& profile);

// The table an enumeration row offers on the port.
std::span<const catalogue::EnumTableEntry> rowTable(const Row& row, const DeliverableProfile& profile, int port);

// Whether the deliverable describes the parameter of a row.
bool hasParameter(const Row& row, Deliverable d);

// Builds one port's tree of the deliverable's own parameters into `info`,
// entering every parameter record in `records` under its SDK id as it is
// created (a refused record is entered as null).
void describePort(Fg_ParameterInfo& info, const DeliverableProfile& profile, int port,
                  std::map<int, RegisterInfo*>& records);

}  // namespace kelo::applet::description
