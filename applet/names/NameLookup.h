// The names an applet object answers for: its SDK parameter names (the
// catalogue's, then the ones the design adds at start-up), their ordinals and
// ids, and its event names and masks.
//
// The catalogue's names, ids and ordinals are answered by the catalogue
// itself; only what the design adds is kept here, compactly: the added names
// as one text (each name once, NUL-terminated) with offsets into it, and the
// events as pointers to the design's or the catalogue's own texts. Start-up
// fills it before the host sees the object; the lookups then read it without
// a lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/Deliverable.h"
#include "catalogue/Events.h"

namespace kelo::applet::names {

class NameLookup {
public:
    explicit NameLookup(Deliverable d) : deliverable(d) {}

    // ---- start-up ----
    // The names the design adds: a direct register name ("DRA_" + register
    // name) and a published design parameter ("DQORA_" + its name) with its
    // id; a name added again takes the later id.
    void addRegisterName(std::string_view registerName, int id);
    void addDesignParameterName(std::string_view parameterName, int id);
    // The ordinals after the catalogue's, in ordinal order.
    void appendRegisterOrdinal(std::string_view registerName);
    void appendDesignParameterOrdinal(std::string_view parameterName);
    // Drops the spare capacity the additions left.
    void finishNames();
    void setEvents(catalogue::EventTable table) { events = std::move(table); }

    // ---- lookups ----
    // The id of a name the catalogue or the design's registers give (in this
    // order); the design parameters' names have none.
    std::optional<int> idOf(std::string_view name) const;
    // The name of an ordinal: the catalogue's, then the appended ones; null
    // past the last.
    const char* nameAt(int index) const;
    int count() const;
    // The published design parameters' names, ascending, with their ids:
    // visit(const char* name, int id).
    template <class Visit>
    void forEachDesignParameterName(Visit&& visit) const {
        for (const Named& named : designParameters)
            visit(textAt(named.offset), named.id);
    }
    bool hasDesignParameterNames() const { return !designParameters.empty(); }

    // The mask of an event name; nothing for an unknown or null name.
    std::optional<uint64_t> eventMask(const char* name) const;
    // The name published last with `mask`; null for a mask without one.
    const char* eventName(uint64_t mask) const { return events.nameOf(mask); }

private:
    // An added name: its offset in `texts`, and its id.
    struct Named {
        uint32_t offset;
        int32_t id;
    };

    const char* textAt(uint32_t offset) const { return texts.data() + offset; }
    // Enters prefix + name into `sorted` (ascending by text) with the id.
    void add(std::vector<Named>& sorted, std::string_view prefix, std::string_view name, int id);
    // The offset of prefix + name: the entry's text in `sorted`, or a new one.
    uint32_t textOf(const std::vector<Named>& sorted, std::string_view prefix, std::string_view name);
    uint32_t appendText(std::string_view prefix, std::string_view name);
    // The entry of `sorted` whose text is prefix + name, or null.
    const Named* entry(const std::vector<Named>& sorted, std::string_view prefix, std::string_view name) const;
    // The first entry of `sorted` whose text is not below prefix + name.
    std::vector<Named>::const_iterator lowerBound(const std::vector<Named>& sorted, std::string_view prefix,
                                                  std::string_view name) const;

    Deliverable deliverable;
    std::string texts;
    std::vector<Named> registers;         // "DRA_" names, ascending
    std::vector<Named> designParameters;  // "DQORA_" names, ascending
    std::vector<uint32_t> appended;       // the appended ordinals' texts
    catalogue::EventTable events;
};

}  // namespace kelo::applet::names
