// The name lookups of an applet object: the catalogue's names first, then
// the names the design adds at start-up (direct registers with ids, design
// parameters with ordinals only), and the event names and masks.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/Events.h"
#include "catalogue/SdkCatalogue.h"
#include "names/NameLookup.h"

namespace kelo::applet::names {
namespace {

// Checks a NameLookup built for one deliverable, read back through idOf, nameAt, count,
// forEachDesignParameterName, eventMask and eventName. startedLookup adds ids, appends ordinals,
// calls finishNames, then installs an event table. The catalogue's names hold ordinals 0 to
// count-1. Register names, prefixed DRA_, and design parameters, prefixed DQORA_, follow in the
// order their ordinals were appended, repeats included. For events, the later write wins both
// ways: a name maps to the last bit it wrote, and a bit maps back to the last name that wrote it.
constexpr Deliverable kDeliverable = Deliverable::solo_frame_mono;

// Registers entered out of order and one of them twice (the later id
// holds), a design parameter, and the ordinals in start-up order.
NameLookup startedLookup() {
    NameLookup names(kDeliverable);
    names.addRegisterName("Zeta", 1000007);
    names.addRegisterName("Alpha", 1000003);
    // The second id for Alpha replaces the first, so idOf("DRA_Alpha") must answer 1000004, not
    // 1000003.
    names.addRegisterName("Alpha", 1000004);
    // Alpha_2 starts with Alpha, so this only passes if names match whole: DRA_Alph and DRA_Alphaa
    // both miss.
    names.addRegisterName("Alpha_2", 1000009);
    names.addDesignParameterName("Device1_Process0_X", 2000010);
    // Alpha is appended twice and takes two ordinals, although idOf keeps one id for it; the
    // lookup therefore grows by five entries, not four.
    for (const char* reg : {"Zeta", "Alpha", "Alpha", "Alpha_2"})
        names.appendRegisterOrdinal(reg);
    // The design parameter's ordinal comes after all register ordinals because it is appended
    // last.
    names.appendDesignParameterOrdinal("Device1_Process0_X");
    names.finishNames();
    // Bit 3 written by A, then B; A written again with bit 5.
    const catalogue::EventTable::Entry published[] = {{"A", 3}, {"B", 3}, {"A", 5}};
    names.setEvents(catalogue::EventTable::fromPublished(published));
    return names;
}

// Names are matched in full with their prefix. A bare register name, a cut or lengthened name, the
// prefix alone and the empty string all give nullopt. A design parameter gives nullopt here even
// though 2000010 was passed for it at start-up.
TEST(NameLookup, IdsByName) {
    const NameLookup names = startedLookup();
    const struct {
        const char* name;
        std::optional<int> id;
    } cases[] = {
        {"FG_WIDTH", catalogue::sdkId(catalogue::SdkParam::FG_WIDTH)},
        {"DRA_Alpha", 1000004},
        {"DRA_Alpha_2", 1000009},
        {"DRA_Zeta", 1000007},
        {"DRA_Alph", std::nullopt},
        {"DRA_Alphaa", std::nullopt},
        {"DRA_", std::nullopt},
        {"DRA", std::nullopt},
        {"", std::nullopt},
        {"Alpha", std::nullopt},
        {"DQORA_Device1_Process0_X", std::nullopt},  // ordinal, no id
    };
    for (const auto& c : cases)
        EXPECT_EQ(names.idOf(c.name), c.id) << c.name;
}

// With fixed = N catalogue rows, the appended names sit at N to N+4 in append order, so Alpha
// holds both N+1 and N+2; N+5 and -1 fall outside and give nullptr.
TEST(NameLookup, Ordinals) {
    const NameLookup names = startedLookup();
    const int fixed = catalogue::sdkCatalogue(kDeliverable).count();
    EXPECT_EQ(names.count(), fixed + 5);
    const std::pair<int, const char*> cases[] = {
        {0, catalogue::sdkCatalogue(kDeliverable).rows()[0]->name()},
        {fixed - 1, catalogue::sdkCatalogue(kDeliverable).rows()[size_t(fixed - 1)]->name()},
        {fixed, "DRA_Zeta"},
        {fixed + 1, "DRA_Alpha"},
        {fixed + 2, "DRA_Alpha"},
        {fixed + 3, "DRA_Alpha_2"},
        {fixed + 4, "DQORA_Device1_Process0_X"},
        {fixed + 5, nullptr},
        {-1, nullptr},
    };
    for (const auto& [index, name] : cases) {
        if (name == nullptr)
            EXPECT_EQ(names.nameAt(index), nullptr) << index;
        else
            EXPECT_STREQ(names.nameAt(index), name) << index;
    }
    // The walk is the only place the design parameter's id shows: it yields the prefixed name
    // together with the id given at start-up.
    std::vector<std::pair<std::string, int>> design;
    names.forEachDesignParameterName([&](const char* name, int id) { design.emplace_back(name, id); });
    EXPECT_EQ(design, (std::vector<std::pair<std::string, int>>{{"DQORA_Device1_Process0_X", 2000010}}));
}

// A's later write on bit 5 replaces its bit 3, and B's later write takes bit 3. A null or unknown
// name gives nullopt. Zero, the unused bit 4, or two bits at once have no name.
TEST(NameLookup, Events) {
    const NameLookup names = startedLookup();
    const struct {
        const char* name;
        std::optional<uint64_t> mask;
    } byName[] = {{"A", uint64_t(1) << 5}, {"B", uint64_t(1) << 3}, {"C", std::nullopt}, {nullptr, std::nullopt}};
    for (const auto& c : byName)
        EXPECT_EQ(names.eventMask(c.name), c.mask) << (c.name ? c.name : "(null)");
    const struct {
        uint64_t mask;
        const char* name;
    } byMask[] = {{uint64_t(1) << 3, "B"},
                  {uint64_t(1) << 5, "A"},
                  {0, nullptr},
                  {uint64_t(1) << 4, nullptr},
                  {(uint64_t(1) << 3) | (uint64_t(1) << 5), nullptr}};
    for (const auto& c : byMask) {
        if (c.name == nullptr)
            EXPECT_EQ(names.eventName(c.mask), nullptr) << c.mask;
        else
            EXPECT_STREQ(names.eventName(c.mask), c.name) << c.mask;
    }
}

}  // namespace
}  // namespace kelo::applet::names
