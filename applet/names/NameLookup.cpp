/*
 * Keeps the names a design adds at start-up in one NUL-separated text, indexed by two vectors
 * sorted by that text, and answers lookups that ask the SDK catalogue first. Each registration
 * goes through add, which binary-searches with lowerBound and then either overwrites the id or
 * inserts in order. Appended ordinals reuse an entry's text through textOf. Entries hold offsets
 * rather than pointers, so texts can grow and reallocate while names are added.
 */
#include "names/NameLookup.h"

#include <algorithm>

#include "catalogue/SdkCatalogue.h"

namespace kelo::applet::names {

namespace {

constexpr std::string_view kRegisterPrefix = "DRA_";
constexpr std::string_view kDesignParameterPrefix = "DQORA_";

// Orders a stored text against prefix + name, as the texts compare.
int compare(std::string_view text, std::string_view prefix, std::string_view name) {
    const std::string_view head = text.substr(0, std::min(text.size(), prefix.size()));
    if (const int c = head.compare(prefix); c != 0) return c;
    return text.substr(prefix.size()).compare(name);
}

}  // namespace

// ---------------------------------------------------------------- start-up

uint32_t NameLookup::appendText(std::string_view prefix, std::string_view name) {
    // The offset is the size before appending, so it points at the new text's first character; the
    // trailing NUL lets textAt return it as a C string.
    const auto offset = uint32_t(texts.size());
    texts.append(prefix).append(name).push_back('\0');
    return offset;
}

std::vector<NameLookup::Named>::const_iterator NameLookup::lowerBound(const std::vector<Named>& sorted,
                                                                      std::string_view prefix,
                                                                      std::string_view name) const {
    // The value 0 is not used; the comparator closes over prefix and name instead.
    return std::lower_bound(sorted.begin(), sorted.end(), 0,
                            [&](const Named& named, int) { return compare(textAt(named.offset), prefix, name) < 0; });
}

const NameLookup::Named* NameLookup::entry(const std::vector<Named>& sorted, std::string_view prefix,
                                           std::string_view name) const {
    const auto at = lowerBound(sorted, prefix, name);
    return at != sorted.end() && compare(textAt(at->offset), prefix, name) == 0 ? &*at : nullptr;
}

void NameLookup::add(std::vector<Named>& sorted, std::string_view prefix, std::string_view name, int id) {
    const auto at = lowerBound(sorted, prefix, name);
    const auto index = at - sorted.begin();
    // A name added again keeps its text and position and only takes the new id.
    if (at != sorted.end() && compare(textAt(at->offset), prefix, name) == 0)
        sorted[size_t(index)].id = id;
    else
        sorted.insert(sorted.begin() + index, Named{appendText(prefix, name), id});
}

uint32_t NameLookup::textOf(const std::vector<Named>& sorted, std::string_view prefix, std::string_view name) {
    const Named* known = entry(sorted, prefix, name);
    // A name not yet added gets a new text but no entry in sorted.
    return known != nullptr ? known->offset : appendText(prefix, name);
}

void NameLookup::addRegisterName(std::string_view registerName, int id) {
    add(registers, kRegisterPrefix, registerName, id);
}

void NameLookup::addDesignParameterName(std::string_view parameterName, int id) {
    add(designParameters, kDesignParameterPrefix, parameterName, id);
}

void NameLookup::appendRegisterOrdinal(std::string_view registerName) {
    appended.push_back(textOf(registers, kRegisterPrefix, registerName));
}

void NameLookup::appendDesignParameterOrdinal(std::string_view parameterName) {
    appended.push_back(textOf(designParameters, kDesignParameterPrefix, parameterName));
}

void NameLookup::finishNames() {
    // Entries keep offsets, so a reallocation of texts here leaves them valid.
    texts.shrink_to_fit();
    registers.shrink_to_fit();
    designParameters.shrink_to_fit();
    appended.shrink_to_fit();
}

// ---------------------------------------------------------------- lookups

std::optional<int> NameLookup::idOf(std::string_view name) const {
    // The catalogue is asked first, so its name wins over a design register with the same text.
    // Registers are searched with an empty prefix, so name must carry "DRA_" itself, as in
    // "DRA_Gain".
    if (const catalogue::SdkRow* row = catalogue::sdkCatalogue(deliverable).find(name)) return row->id();
    const Named* known = entry(registers, {}, name);
    if (known == nullptr) return std::nullopt;
    return known->id;
}

int NameLookup::count() const { return catalogue::sdkCatalogue(deliverable).count() + int(appended.size()); }

const char* NameLookup::nameAt(int index) const {
    const catalogue::SdkCatalogue& fixed = catalogue::sdkCatalogue(deliverable);
    if (index < 0) return nullptr;
    if (index < fixed.count()) return fixed.rows()[size_t(index)]->name();
    // For example, with 100 catalogue rows, index 102 reads appended[2].
    const size_t at = size_t(index - fixed.count());
    return at < appended.size() ? textAt(appended[at]) : nullptr;
}

std::optional<uint64_t> NameLookup::eventMask(const char* name) const {
    if (name == nullptr) return std::nullopt;
    return events.maskOf(name);
}

}  // namespace kelo::applet::names
