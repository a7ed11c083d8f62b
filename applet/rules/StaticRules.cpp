#include "rules/StaticRules.h"

#include <array>
#include <cmath>
#include <cstring>

#include "description/DescriptionRows.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet::rules {
namespace {

using catalogue::SdkParam;
using catalogue::WriteType;
using description::Row;
using description::RowKind;
using namespace kelo::errors;

using RowsByParam = std::array<const Row*, catalogue::kSdkParamCount>;

// The description row of each parameter the deliverable describes.
RowsByParam rowsOf(Deliverable d) {
    RowsByParam rows{};
    for (const Row& row : description::descriptionRows()) {
        if (row.kind == RowKind::group || row.kind == RowKind::end) continue;
        if (rows[size_t(row.param)] == nullptr && description::hasParameter(row, d)) rows[size_t(row.param)] = &row;
    }
    return rows;
}

const Row* descriptionRowOf(Deliverable d, SdkParam param) {
    static const std::array<RowsByParam, kDeliverableCount> kRows = [] {
        std::array<RowsByParam, kDeliverableCount> all{};
        for (Deliverable each : kAllDeliverables)
            all[size_t(each)] = rowsOf(each);
        return all;
    }();
    return kRows[size_t(d)][size_t(param)];
}

template <class T>
T read(const void* value) {
    T v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

}  // namespace

StaticRule staticRule(const DeliverableProfile& profile, int port, SdkParam param) {
    const Row* row = descriptionRowOf(profile.deliverable, param);
    if (row == nullptr) return {};
    const DescriptionProfile& limits = profile.description;
    StaticRule rule;
    switch (row->kind) {
    case RowKind::u32:
    case RowKind::i32:
    case RowKind::u64:
    case RowKind::i64:
        rule.kind = StaticRule::Kind::integer;
        rule.min = description::integerLimit(row->min, limits);
        rule.max = description::integerLimit(row->max, limits);
        rule.step = description::integerLimit(row->step, limits);
        for (const description::MaximumDivergence& divergence : description::kMaximumDivergences)
            if (divergence.param == param && divergence.in.contains(profile.deliverable)) rule.max = INT64_MAX;
        break;
    case RowKind::f64:
        rule.kind = StaticRule::Kind::real;
        rule.realMin = description::realLimit(row->min, limits);
        rule.realMax = description::realLimit(row->max, limits);
        for (const description::MaximumDivergence& divergence : description::kMaximumDivergences)
            if (divergence.param == param && divergence.in.contains(profile.deliverable))
                rule.realMax = divergence.realMax;
        break;
    case RowKind::enumeration:
        rule.kind = StaticRule::Kind::enumeration;
        rule.table = description::rowTable(*row, profile, port);
        break;
    case RowKind::text: rule.kind = StaticRule::Kind::text; break;
    default: break;  // arrays: each setter checks its elements
    }
    return rule;
}

void check(const StaticRule& rule, int64_t value) {
    switch (rule.kind) {
    case StaticRule::Kind::integer:
        if (value < rule.min || value > rule.max) throw kErrValueRefused;
        if (rule.step > 1 && (value - rule.min) % rule.step != 0) throw kErrNotOnStep;
        return;
    case StaticRule::Kind::enumeration:
        if (value < INT32_MIN || value > INT32_MAX || catalogue::findEnumValue(rule.table, int32_t(value)) == nullptr)
            throw kErrValueRefused;
        return;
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
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) throw kErrValueRefused;
}

void checkWrite(const StaticRule& rule, WriteType write, const void* value) {
    switch (write) {
    case WriteType::i32: return check(rule, int64_t(read<int32_t>(value)));
    case WriteType::u32: return check(rule, int64_t(read<uint32_t>(value)));
    case WriteType::f64: return check(rule, read<double>(value));
    case WriteType::u64: {
        // Two 32-bit words, low word first.
        const auto words = read<std::array<uint32_t, 2>>(value);
        const uint64_t v = uint64_t(words[1]) << 32 | words[0];
        if (v > uint64_t(INT64_MAX)) {
            if (rule.kind == StaticRule::Kind::integer) throw kErrValueRefused;
            return;
        }
        return check(rule, int64_t(v));
    }
    case WriteType::text: return check(rule, std::string_view(static_cast<const char*>(value)));
    case WriteType::readOnly:
    case WriteType::lutField: return;
    }
}

}  // namespace kelo::applet::rules
