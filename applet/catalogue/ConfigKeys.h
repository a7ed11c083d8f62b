// How a configuration file holds a catalogue row. A port section lists the
// deliverable's rows (SdkRows.h) that have a persistence, in row order, so
// the key list of every deliverable follows from its rows; each row says
// what happens to its key (SdkRow::persist, SdkRow::form).
#pragma once

#include "catalogue/SdkCatalogue.h"

namespace kelo::applet::catalogue {

// The persistence of a catalogue row.
constexpr Persist persistenceOf(const SdkRow& row) { return row.persist; }

constexpr bool cachedOnLoad(Persist p) { return p == Persist::applied || p == Persist::cacheOnly; }
constexpr bool appliedOnLoad(Persist p) { return p == Persist::applied || p == Persist::appliedOnly; }

// The form of a saved row; a writable row's follows from its write type.
constexpr KeyForm formOf(const SdkRow& row) {
    if (row.form) return *row.form;
    switch (row.write) {
    case WriteType::f64: return KeyForm::real;
    case WriteType::text: return KeyForm::text;
    default: return KeyForm::integer;
    }
}

}  // namespace kelo::applet::catalogue
