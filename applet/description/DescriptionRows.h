// The parameter description tree of the applets: one list of groups and
// parameter names for all ten deliverables, read by one builder. What a
// parameter publishes (label, limits, table, access, level, unit) is the
// record of its catalogue row (catalogue/SdkRows.h); the limits and tables
// that differ by deliverable or port are named symbolically there and taken
// from the profile here.
#pragma once

#include <cstdint>
#include <span>

#include "catalogue/Deliverable.h"
#include "catalogue/SdkCatalogue.h"
#include "description/ParameterRecordIndex.h"
#include "profile/DeliverableProfile.h"

struct RegisterInfo;
class Fg_ParameterInfo;

namespace kelo::applet::description {

// The value of a record limit for the deliverable.
int64_t integerLimit(const catalogue::Limit& limit, const DescriptionProfile& profile);
double realLimit(const catalogue::Limit& limit, const DescriptionProfile& profile);

// The table an enumeration record offers on the port.
std::span<const catalogue::EnumTableEntry> recordTable(const catalogue::Record& record,
                                                       const DeliverableProfile& profile, int port);

// The SDK ids of the parameters the deliverable's tree describes, ascending.
std::span<const int32_t> describedIds(Deliverable d);

// Builds one port's tree of the deliverable's own parameters into `info`,
// entering every parameter record in `records` under its SDK id as it is
// created (a refused record is entered as null); `records` gets a slot for
// each described id. The records point at the plug-in's constant texts, and
// records offering the same enumeration table share one set of arrays, made
// once per process.
void describePort(Fg_ParameterInfo& info, const DeliverableProfile& profile, int port, PortRecordIndex& records);

}  // namespace kelo::applet::description
