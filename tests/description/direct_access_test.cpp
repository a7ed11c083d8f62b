// Direct register access (KELO_ENABLE_DRA) and direct design-parameter access
// (KELO_ENABLE_DQORA): names, ordinals, ids and the two description groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DescriptionTrees.h"
#include "TestErrorCodes.h"
#include "kelo_sim/design.h"
#include "kelo_sim/hostlib_control.h"
#include "profile/DeliverableProfile.h"

using namespace kelo::test;
namespace host = kelo::sim::host;

namespace {

// Reads the whole file KELO_DESIGNS_DIR/<deliverable>.hap into one string and parses it. If
// parseDesign returns nothing, it throws instead of returning an empty Design, so a fixture never
// goes on with no registers or parameters.
kelo::sim::Design designOf(const std::string& deliverable) {
    std::ifstream file(std::string(KELO_DESIGNS_DIR) + "/" + deliverable + ".hap");
    std::stringstream image;
    image << file.rdbuf();
    auto design = kelo::sim::parseDesign(image.str());
    if (!design) throw std::runtime_error("cannot read the design of " + deliverable);
    return *design;
}

// Maps each design value type to the record type code the description uses, so a copied
// parameter's record type can be compared with its design type. Any value outside the listed
// enumerators returns -1.
int32_t recordTypeOf(kelo::sim::ValueType type) {
    using enum kelo::sim::ValueType;
    switch (type) {
    case Int32: return RI_INT;
    case UInt32: return RI_UINT;
    case Int64: return RI_INT64;
    case UInt64: return RI_UINT64;
    case Double: return RI_DOUBLE;
    case Text: return RI_STRING;
    case UInt32Array: return RI_UINT_FIELD;
    }
    return -1;
}

// Splits a group path at each '/', so "Image/Size" gives {"Image", "Size"}. An empty path gives no
// parts and becomes {"Design"}, so a parameter without a group is expected under a group labelled
// "Design".
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    for (std::string part; std::getline(in, part, '/');)
        parts.push_back(part);
    return parts.empty() ? std::vector<std::string>{"Design"} : parts;
}

// Both switches take the same words.
TEST(DirectAccess, SwitchWords) {
    // The accepted words match without regard to case but with no trimming, so "yEs" is on while "
    // yes" is off. An unset variable counts as off.
    const struct {
        std::optional<std::string> value;
        bool on;
    } cases[] = {{"TRUE", true}, {"On", true}, {"1", true}, {"yEs", true},      {" yes", false},
                 {"no", false},  {"0", false}, {"", false}, {"enabled", false}, {std::nullopt, false}};
    // One applet is started and freed for every case and variable, so each start runs while the
    // ScopedEnv of that iteration is set.
    TestHost applet("solo_frame_mono");
    for (const auto& c : cases) {
        for (const char* variable : {"KELO_ENABLE_DRA", "KELO_ENABLE_DQORA"}) {
            SCOPED_TRACE(std::string(variable) + "=" + c.value.value_or("(unset)"));
            ScopedEnv on(variable, c.value);
            ASSERT_EQ(applet.start(), 0);
            // Only the first top-level label is checked: with the switch on it is that switch's
            // group, otherwise "Miscellaneous" comes first.
            const std::string first = topLevel(treeOf(applet, 0)).front()->label;
            const char* group =
                variable == std::string("KELO_ENABLE_DRA") ? "Direct Register Access" : "Direct QOR Access";
            EXPECT_EQ(first, c.on ? group : "Miscellaneous");
            EXPECT_EQ(applet.free(), 0);
        }
    }
}

// Parameterised by deliverable name. The two ScopedEnv members are built with the fixture, before
// SetUp runs, so the applet started in SetUp sees both switches on.
class BothSwitches : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The name count of the started applet from startedApplet is the baseline that the
        // register and parameter names are added to.
        TestHost& plain = startedApplet(GetParam());
        fixedNames = plain.x().Fg_getNrOfParameter(plain.fg());
        design = designOf(GetParam());
        // UInt32Array parameters are left out. The rest are sorted with std::string's operator<,
        // which is byte order, the order their ordinals are expected in.
        for (const auto& p : design.parameters)
            if (p.type != kelo::sim::ValueType::UInt32Array) published.push_back(&p);
        std::sort(published.begin(), published.end(), [](auto* a, auto* b) { return a->name < b->name; });

        // Clearing the host log first means the log holds only the name lookups made by this
        // start. hostIds keeps the last id seen for each name.
        host::reset();
        applet.emplace(GetParam());
        ASSERT_EQ(applet->start(), 0);
        for (const auto& access : host::accessLog())
            if (access.entry == "Fg_getParameterIdByName") hostIds[access.name] = access.id;
    }
    void TearDown() override {
        if (applet) applet->free();
    }

    ScopedEnv dra{"KELO_ENABLE_DRA", "on"};
    ScopedEnv dqora{"KELO_ENABLE_DQORA", "on"};
    int fixedNames = 0;
    kelo::sim::Design design;
    // Points into design.parameters, so design must not be replaced while these are used.
    std::vector<const kelo::sim::DesignParameter*> published;  // by name
    std::map<std::string, int32_t> hostIds;
    // Kept in an optional so it is only built after host::reset, and TearDown frees it only if it
    // was emplaced.
    std::optional<TestHost> applet;
};

// Registers first, then the design parameters in byte order of their names;
// the "DQORA_" names have ordinals but no SDK id.
TEST_P(BothSwitches, NamesOrdinalsAndIds) {
    auto& x = applet->x();
    Fg_Struct_s* fg = applet->fg();
    const int registers = int(design.registers.size());
    ASSERT_EQ(registers, 3);
    // For example, 40 fixed names, 3 registers and 12 published parameters give 55.
    EXPECT_EQ(x.Fg_getNrOfParameter(fg), fixedNames + registers + int(published.size()));
    for (int i = 0; i < registers; ++i) {
        const auto& reg = design.registers[size_t(i)];
        EXPECT_EQ(std::string(x.Fg_getParameterName(fg, fixedNames + i)), "DRA_" + reg.name);
        // Register ids are the design id plus 1000000, so register id 5 is reported as 1000005.
        // Lookup by name gives the same id.
        EXPECT_EQ(x.Fg_getParameterId(fg, fixedNames + i), 1000000 + reg.id);
        EXPECT_EQ(x.Fg_getParameterIdByName(fg, ("DRA_" + reg.name).c_str()), 1000000 + reg.id);
    }
    for (size_t k = 0; k < published.size(); ++k) {
        // The parameter ordinals follow the registers, so with 40 fixed names and 3 registers, k =
        // 0 is ordinal 43.
        const int ordinal = fixedNames + registers + int(k);
        const std::string name = "DQORA_" + published[k]->name;
        ASSERT_EQ(std::string(x.Fg_getParameterName(fg, ordinal)), name);
        // A DQORA_ name is listed by ordinal, but both id lookups answer kErrInvalidParameter.
        EXPECT_EQ(x.Fg_getParameterId(fg, ordinal), kErrInvalidParameter);
        EXPECT_EQ(x.Fg_getParameterIdByName(fg, name.c_str()), kErrInvalidParameter);
    }
}

// Per port: "Direct Register Access" with one record per register, typed by
// its width, then "Direct QOR Access" repeating the design's groups once
// each and its scalar parameters.
TEST_P(BothSwitches, GroupsOnEveryPort) {
    const auto* profile = kelo::applet::findProfile(GetParam());
    for (int port = 0; port < profile->portCount; ++port) {
        SCOPED_TRACE(port);
        const RegisterInfo* head = treeOf(*applet, port);
        const auto groups = topLevel(head);
        // With both switches on, the DQORA group comes first, then DRA, then the fixed
        // "Miscellaneous" group.
        ASSERT_GE(groups.size(), 3u);
        EXPECT_STREQ(groups[0]->label, "Direct QOR Access");
        EXPECT_STREQ(groups[1]->label, "Direct Register Access");
        EXPECT_STREQ(groups[2]->label, "Miscellaneous");

        // The width in each label sets the maximum as 2^width - 1: 8 bits gives 255. The 40-bit
        // register needs RI_UINT64, with maximum 1099511627775.
        const struct {
            const char* label;
            int32_t type;
            uint64_t max;
            int32_t access;
        } registers[] = {{"LedControl (8)", RI_UINT, 255, 7},
                         {"DesignRevision (32)", RI_UINT, 4294967295u, 1},
                         {"TimeStamp (40)", RI_UINT64, (uint64_t{1} << 40) - 1, 7}};
        const auto records = childrenOf(groups[1]);
        ASSERT_EQ(records.size(), 3u);
        for (size_t i = 0; i < records.size(); ++i) {
            const RegisterInfo& r = *records[i];
            const auto& reg = design.registers[i];
            EXPECT_STREQ(r.label, registers[i].label);
            EXPECT_EQ(std::string(r.name), "DRA_" + reg.name);
            EXPECT_EQ(r.type, registers[i].type);
            // The value area holds the 32-bit or the 64-bit range depending on the record type, so
            // the member read must follow r.type.
            const uint64_t min = r.type == RI_UINT ? r.value.u32.min : r.value.u64.min;
            const uint64_t max = r.type == RI_UINT ? r.value.u32.max : r.value.u64.max;
            const uint64_t inc = r.type == RI_UINT ? r.value.u32.inc : r.value.u64.inc;
            EXPECT_EQ(min, 0u);
            EXPECT_EQ(max, registers[i].max);
            EXPECT_EQ(inc, 1u);
            EXPECT_EQ(r.access, registers[i].access);
            EXPECT_EQ(r.id, 1000000 + reg.id);
            EXPECT_EQ(r.unit, nullptr);
            EXPECT_EQ(r.port, port);
        }

        // Every scalar design parameter once, below copies of its groups.
        std::map<std::string, const kelo::sim::DesignParameter*> byName;
        for (const auto* p : published)
            byName["DQORA_" + p->name] = p;
        size_t copies = 0;
        // Held in a std::function so the lambda can call itself for nested groups.
        const std::function<void(const RegisterInfo*, std::vector<std::string>)> check =
            [&](const RegisterInfo* group, std::vector<std::string> path) {
                // A fresh set is used at each level, so the same label may appear under different
                // parents but not twice under one parent.
                std::set<std::string> siblings;
                for (const RegisterInfo* r : childrenOf(group)) {
                    if (r->type == RI_GROUP) {
                        EXPECT_TRUE(siblings.insert(r->label).second) << "group copied twice: " << r->label;
                        // The path is copied for each child group, so sibling groups never see
                        // each other's labels.
                        auto inner = path;
                        inner.push_back(r->label);
                        check(r, inner);
                        continue;
                    }
                    ++copies;
                    const auto it = byName.find(r->name);
                    ASSERT_NE(it, byName.end()) << r->name;
                    const kelo::sim::DesignParameter& p = *it->second;
                    // The nesting of group labels must equal the parameter's split group path.
                    // Since the walk starts from an empty path, an ungrouped parameter must sit
                    // under a "Design" group.
                    EXPECT_EQ(path, split(p.group)) << r->name;
                    EXPECT_STREQ(r->label, p.name.c_str());
                    EXPECT_EQ(r->type, recordTypeOf(p.type)) << r->name;
                    // Copies carry the id the host was given by name plus 2000000. at() throws if
                    // the host never looked that name up.
                    EXPECT_EQ(r->id, 2000000 + hostIds.at(p.name)) << r->name;
                    EXPECT_EQ(r->port, port);
                    if (p.type == kelo::sim::ValueType::UInt32) {
                        EXPECT_EQ(r->value.u32.max, uint32_t(p.maximum.u)) << r->name;
                    }
                }
            };
        check(groups[0], {});
        // The number of leaf records over all levels must equal the number of published
        // parameters.
        EXPECT_EQ(copies, published.size());
    }
    // The register records stay out of the XML description, the design
    // parameters' copies are in it.
    const auto xml = xmlOf(*applet, 0);
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->find("DRA_"), std::string::npos);
    EXPECT_NE(xml->find("DQORA_"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Deliverables, BothSwitches, ::testing::Values("twin_frame_mosaic", "solo_scan_color"));

// With only direct register access, no design parameter is published.
TEST(DirectAccess, RegistersAlone) {
    ScopedEnv dra("KELO_ENABLE_DRA", "1");
    ScopedEnv dqora("KELO_ENABLE_DQORA", std::nullopt);
    TestHost applet("twin_scan_mono");
    ASSERT_EQ(applet.start(), 0);
    // The baseline name count comes from startedApplet for the same deliverable.
    TestHost& plain = startedApplet("twin_scan_mono");
    const int fixedNames = plain.x().Fg_getNrOfParameter(plain.fg());
    // Only the three register names are added to the baseline.
    EXPECT_EQ(applet.x().Fg_getNrOfParameter(applet.fg()), fixedNames + 3);
    // Ports 0 and 1 are fixed here rather than taken from the profile.
    for (int port = 0; port < 2; ++port)
        EXPECT_EQ(labelsOf(topLevel(treeOf(applet, port))).front(), "Direct Register Access");
    EXPECT_EQ(applet.free(), 0);
}

}  // namespace
