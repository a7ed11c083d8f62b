#include "catalogue/SdkCatalogue.h"

#include <algorithm>
#include <array>
#include <utility>

#include "catalogue/SdkRows.h"

namespace kelo::applet::catalogue {
namespace {

constexpr size_t rowCount(Deliverable d) {
    size_t n = 0;
    for (const SdkRow& row : kSdkRows)
        n += row.in.contains(d);
    return n;
}

constexpr size_t kMaxRows = [] {
    size_t most = 0;
    for (Deliverable d : kAllDeliverables)
        most = std::max(most, rowCount(d));
    return most;
}();

// A deliverable's rows in ordinal order, their names by hash, the rows
// sorted by id, and by parameter (null where the deliverable lacks one).
// Built at compile time; a name or an id given twice within one deliverable
// stops the build.
struct Lists {
    std::array<const SdkRow*, kMaxRows> byOrdinal{};
    NameIndex byName{};
    std::array<const SdkRow*, kMaxRows> byId{};
    std::array<const SdkRow*, kSdkParamCount> byParam{};
    size_t count = 0;
};

constexpr bool nameLess(const SdkRow* a, const SdkRow* b) {
    return std::string_view(a->name()) < std::string_view(b->name());
}
constexpr bool idLess(const SdkRow* a, const SdkRow* b) { return a->id() < b->id(); }

constexpr Lists buildLists(Deliverable d) {
    Lists lists;
    for (const SdkRow& row : kSdkRows) {
        if (row.in.contains(d)) lists.byOrdinal[lists.count++] = &row;
    }
    // The names are the parameters', so a name given once is a parameter
    // given once (checked below) and each slot holds at most one row.
    for (size_t i = 0; i < lists.count; ++i)
        lists.byParam[size_t(lists.byOrdinal[i]->param)] = lists.byOrdinal[i];
    const auto* first = lists.byOrdinal.begin();
    const auto* last = first + lists.count;
    std::array<const SdkRow*, kMaxRows> byName{};
    std::copy(first, last, byName.begin());
    std::copy(first, last, lists.byId.begin());
    std::sort(byName.begin(), byName.begin() + lists.count, nameLess);
    std::sort(lists.byId.begin(), lists.byId.begin() + lists.count, idLess);
    for (size_t i = 1; i < lists.count; ++i) {
        if (!nameLess(byName[i - 1], byName[i])) throw "a name stands twice in one deliverable";
        if (!idLess(lists.byId[i - 1], lists.byId[i])) throw "an id stands twice in one deliverable";
    }
    std::array<const char*, kMaxRows> names{};
    for (size_t i = 0; i < lists.count; ++i)
        names[i] = lists.byOrdinal[i]->name();
    lists.byName = NameIndex::build(names, lists.count);
    // Every name is found at its own ordinal.
    for (size_t i = 0; i < lists.count; ++i)
        if (lists.byName.find(names[i], [&](size_t p) { return names[p]; }) != int(i))
            throw "the name index misses a name";
    return lists;
}

// Every row belongs to a deliverable and has a text (a null text would not
// be a constant); the catalogue-only names, those without a published
// record, have the empty text and every other name a real one.
constexpr bool descriptionsComplete() {
    for (const SdkRow& row : kSdkRows) {
        const bool catalogueOnly = row.record.kind == RecordKind::none;
        if (row.in.empty() || catalogueOnly != std::string_view(row.description).empty()) return false;
    }
    return true;
}
static_assert(descriptionsComplete());

// The generated id list (SdkParams.def) gives every row's name the id the
// row gives it: the first row that differs, or kNoRow.
constexpr SdkParam firstRowWithStaleId() {
    for (const SdkRow& row : kSdkRows)
        if (row.id() != sdkId(row.param)) return row.param;
    return kNoRow;
}
static_assert(rowIdIsInSdkParams<firstRowWithStaleId()>());

// Every writable row says what a configuration file does with it, so that
// none drops out of the file unseen: the first row that does not, or kNoRow.
constexpr SdkParam firstRowWithoutSaveDecision() {
    for (const SdkRow& row : kSdkRows)
        if (row.write != WriteType::readOnly && !row.saveDecided) return row.param;
    return kNoRow;
}
static_assert(writableRowHasSaveDecision<firstRowWithoutSaveDecision()>());

constexpr std::array<Lists, kDeliverableCount> kLists = [] {
    std::array<Lists, kDeliverableCount> all{};
    for (Deliverable d : kAllDeliverables)
        all[size_t(d)] = buildLists(d);
    return all;
}();

template <size_t... I>
constexpr std::array<SdkCatalogue, kDeliverableCount> makeCatalogues(std::index_sequence<I...>) {
    return {SdkCatalogue({kLists[I].byOrdinal.data(), kLists[I].count}, kLists[I].byName,
                         {kLists[I].byId.data(), kLists[I].count}, kLists[I].byParam)...};
}
constexpr std::array<SdkCatalogue, kDeliverableCount> kCatalogues =
    makeCatalogues(std::make_index_sequence<kDeliverableCount>());

}  // namespace

std::span<const SdkRow> allSdkRows() { return kSdkRows; }

const SdkRow* SdkCatalogue::atOrdinal(int64_t ordinal) const {
    if (ordinal < 0 || ordinal >= int64_t(byOrdinal_.size())) return nullptr;
    return byOrdinal_[size_t(ordinal)];
}

const SdkRow* SdkCatalogue::find(std::string_view name) const {
    const int i = byName_->find(name, [this](size_t p) { return byOrdinal_[p]->name(); });
    return i < 0 ? nullptr : byOrdinal_[size_t(i)];
}

const SdkRow* SdkCatalogue::findParam(SdkParam p) const {
    return size_t(p) < byParam_.size() ? byParam_[size_t(p)] : nullptr;
}

const SdkRow* SdkCatalogue::findId(int32_t id) const {
    const auto it = std::lower_bound(byId_.begin(), byId_.end(), id,
                                     [](const SdkRow* row, int32_t key) { return row->id() < key; });
    return it != byId_.end() && (*it)->id() == id ? *it : nullptr;
}

const SdkCatalogue& sdkCatalogue(Deliverable d) { return kCatalogues[size_t(d)]; }

const char* sdkDescription(Deliverable d, int port, std::string_view name) {
    if (port < 0 || port >= portCount(d)) return nullptr;
    const SdkRow* row = sdkCatalogue(d).find(name);
    return row ? row->description : nullptr;
}

bool hasDescriptionRecord(SdkParam p) {
    return std::any_of(std::begin(kSdkRows), std::end(kSdkRows),
                       [p](const SdkRow& row) { return row.param == p && row.record.kind != RecordKind::none; });
}

}  // namespace kelo::applet::catalogue
