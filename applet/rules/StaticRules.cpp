/*
 * Builds the static rule of an SDK parameter from the catalogue row of the profile's deliverable
 * and the limits its description resolves, then checks values against that rule. rowOf finds the
 * row through a lookup table built on first use. staticRule turns the row's record kind into an
 * integer, real, enumeration or text rule. The check overloads refuse values by kind, handing
 * integers and doubles to one another. checkWrite reads the raw bytes of a typed write in its
 * write type before checking them.
 */
#include "rules/StaticRules.h"

#include <array>
#include <cmath>
#include <cstring>

#include "description/DescriptionRows.h"
#include "kelo/types.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet::rules {
namespace {

using catalogue::RecordKind;
using catalogue::SdkParam;
using catalogue::SdkRow;
using catalogue::WriteType;
using namespace kelo::errors;

using RowsByParam = std::array<const SdkRow*, catalogue::kSdkParamCount>;

// The row of each parameter the deliverable has.
RowsByParam rowsOf(Deliverable d) {
    // A parameter the deliverable's catalogue lacks stays null; where two rows name the same
    // parameter, the later row is kept.
    RowsByParam rows{};
    for (const SdkRow* row : catalogue::sdkCatalogue(d).rows())
        rows[size_t(row->param)] = row;
    return rows;
}

const SdkRow* rowOf(Deliverable d, SdkParam param) {
    // The table is built once, on the first call, for every deliverable; later calls only index
    // it, so d and param must lie within their counts.
    static const std::array<RowsByParam, kDeliverableCount> kRows = [] {
        std::array<RowsByParam, kDeliverableCount> all{};
        for (Deliverable each : kAllDeliverables)
            all[size_t(each)] = rowsOf(each);
        return all;
    }();
    return kRows[size_t(d)][size_t(param)];
}

// -7080 for an integer off the rule's step.
void checkOnStep(const StaticRule& rule, int64_t value) {
    // Steps of 0 and 1 accept every value. With min 4 and step 8, 20 passes because (20 - 4) % 8
    // is 0, and 22 throws because the remainder is 2.
    if (rule.kind == StaticRule::Kind::integer && rule.step > 1 && (value - rule.min) % rule.step != 0)
        throw kErrNotOnStep;
}

template <class T>
T read(const void* value) {
    T v;
    // memcpy reads the value whatever the alignment of the caller's buffer.
    std::memcpy(&v, value, sizeof v);
    return v;
}

}  // namespace

StaticRule staticRule(const DeliverableProfile& profile, int port, SdkParam param) {
    const SdkRow* row = rowOf(profile.deliverable, param);
    // A parameter the deliverable lacks gets the default rule of kind none, which every check lets
    // through.
    if (row == nullptr) return {};
    const catalogue::Record& record = row->record;
    const DescriptionProfile& limits = profile.description;
    // A maximum that depends on other values is the setter's to check.
    const bool setterMax = row->maximumBySetter.in.contains(profile.deliverable);
    StaticRule rule;
    switch (record.kind) {
    case RecordKind::u32:
    case RecordKind::i32:
    case RecordKind::u64:
    case RecordKind::i64:
        rule.kind = StaticRule::Kind::integer;
        rule.min = description::integerLimit(record.min, limits);
        // When the setter owns the maximum, only the minimum and step bind here.
        rule.max = setterMax ? INT64_MAX : description::integerLimit(record.max, limits);
        rule.step = description::integerLimit(record.step, limits);
        // Only integer rules carry checksBySetter; checkWrite then drops their maximum and step.
        rule.checksBySetter = row->checksBySetter.in.contains(profile.deliverable);
        break;
    case RecordKind::f64:
        rule.kind = StaticRule::Kind::real;
        rule.realMin = description::realLimit(record.min, limits);
        // A setter-owned real maximum still publishes the row's realMax, the largest value any
        // state allows.
        rule.realMax = setterMax ? row->maximumBySetter.realMax : description::realLimit(record.max, limits);
        break;
    case RecordKind::enumeration:
        rule.kind = StaticRule::Kind::enumeration;
        rule.table = description::recordTable(record, profile, port);
        break;
    case RecordKind::text: rule.kind = StaticRule::Kind::text; break;
    default: break;  // arrays: each setter checks its elements
    }
    return rule;
}

void check(const StaticRule& rule, int64_t value) {
    switch (rule.kind) {
    case StaticRule::Kind::integer:
        // The range is tested before the step, so a value both out of range and off the step gives
        // -6000.
        if (value < rule.min || value > rule.max) throw kErrValueRefused;
        return checkOnStep(rule, value);
    case StaticRule::Kind::enumeration:
        // Values outside int32 are refused before the narrowing cast, so they cannot wrap onto a
        // table entry.
        if (value < INT32_MIN || value > INT32_MAX || catalogue::findEnumValue(rule.table, int32_t(value)) == nullptr)
            throw kErrValueRefused;
        return;
    // An integer written to a real parameter is checked as a double.
    case StaticRule::Kind::real: return check(rule, double(value));
    default: return;
    }
}

void check(const StaticRule& rule, double value) {
    switch (rule.kind) {
    case StaticRule::Kind::real:
        if (std::isnan(value) || value < rule.realMin || value > rule.realMax) throw kErrValueRefused;
        return;
    case StaticRule::Kind::integer:
    case StaticRule::Kind::enumeration:
        // A number read from a file for an integer parameter.
        if (std::isnan(value) || value != std::trunc(value) || std::fabs(value) > 9.0e18) throw kErrValueRefused;
        return check(rule, int64_t(value));
    default: return;
    }
}

void check(const StaticRule& rule, std::string_view text) {
    if (rule.kind != StaticRule::Kind::text) return;
    if (text.size() > KELO_TEXT_MAX_LENGTH) throw kErrValueRefused;
    // The three-character view keeps the NUL among the refused characters, which a plain literal
    // would drop.
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) throw kErrValueRefused;
}

void checkStep(const DeliverableProfile& profile, int port, SdkParam param, int64_t value) {
    // The full rule is rebuilt on each call, but only its step is applied, not its range.
    checkOnStep(staticRule(profile, port, param), value);
}

void checkWrite(const StaticRule& whole, WriteType write, const void* value) {
    StaticRule rule = whole;
    // Only the minimum stays; a step of 0 turns the step test off.
    if (rule.checksBySetter) {
        rule.max = INT64_MAX;
        rule.step = 0;
    }
    switch (write) {
    case WriteType::i32: return check(rule, int64_t(read<int32_t>(value)));
    case WriteType::u32: return check(rule, int64_t(read<uint32_t>(value)));
    case WriteType::f64: return check(rule, read<double>(value));
    case WriteType::u64: {
        // Two 32-bit words, low word first.
        const auto words = read<std::array<uint32_t, 2>>(value);
        // For example, words {1, 2} make 0x0000000200000001.
        const uint64_t v = uint64_t(words[1]) << 32 | words[0];
        if (v > uint64_t(INT64_MAX)) {
            // Only an integer rule refuses a value beyond INT64_MAX here; no int64 range can hold
            // it.
            if (rule.kind == StaticRule::Kind::integer) throw kErrValueRefused;
            return;
        }
        return check(rule, int64_t(v));
    }
    // The text is read up to its terminating zero.
    case WriteType::text: return check(rule, std::string_view(static_cast<const char*>(value)));
    case WriteType::readOnly:
    case WriteType::lutField: return;
    }
}

}  // namespace kelo::applet::rules
