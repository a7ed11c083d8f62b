/*
 * These tests check Fg_ParameterInfo, which builds a tree of RegisterInfo records for each port.
 * Top-level groups form a doubly linked list with the newest at the head, while a group's children
 * sit in its children array in the order added, with index, depth and parentLabel taken from the
 * parent. Refused additions return null (or kErrBufferTooSmall from addEnumNameValue) and leave
 * every record unchanged. Texts are copied by default or kept by pointer with Texts::lasting.
 * finalize closes a port and init clears and reopens it, while findRegisterInfoByParamId and
 * ParameterRecordIndex look records up by id.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TestErrorCodes.h"
#include "description/Fg_ParameterInfo.h"
#include "description/ParameterRecordIndex.h"

using namespace kelo::test;

namespace {

// The access value given to parameters whose access the tests do not check.
constexpr int32_t rw = 7;

class ParameterInfoTest : public ::testing::Test {
protected:
    // Two ports, 0 and 1; port 2 and negative ports lie outside.
    Fg_ParameterInfo info{2};

    // Adds an unsigned parameter with range 0 to 10 in steps of 1, using the same text as label
    // and name, on port 0 unless stated otherwise.
    RegisterInfo* uintParam(RegisterInfo* parent, const char* name, int32_t id, int32_t port = 0) {
        return info.addInfoUInt(parent, name, name, 0, 10, 1, rw, 1, 1, nullptr, id, port);
    }
};

TEST_F(ParameterInfoTest, TopLevelGroupsFormANewestFirstList) {
    // Each new top-level group goes to the head, so port 0 lists C, B, A along next and the
    // reverse along prev. Port 1 has nothing, and getNextRegisterInfo(nullptr, 0) starts at the
    // head.
    RegisterInfo* a = info.addGroupInfo(0, nullptr, "A");
    RegisterInfo* b = info.addGroupInfo(0, nullptr, "B");
    RegisterInfo* c = info.addGroupInfo(0, nullptr, "C");
    EXPECT_EQ(c, info.getRegisterInfo(0));
    EXPECT_EQ(nullptr, info.getRegisterInfo(1));
    EXPECT_EQ(b, c->next);
    EXPECT_EQ(a, b->next);
    EXPECT_EQ(nullptr, a->next);
    EXPECT_EQ(b, a->prev);
    EXPECT_EQ(c, b->prev);
    EXPECT_EQ(nullptr, c->prev);
    EXPECT_EQ(c, info.getNextRegisterInfo(nullptr, 0));
    EXPECT_EQ(b, info.getNextRegisterInfo(c, 0));
    // Top-level groups have depth 0, no parent label, no name (groups get only a label), and no
    // children yet.
    for (RegisterInfo* g : {a, b, c}) {
        EXPECT_EQ(RI_GROUP, g->type);
        EXPECT_EQ(0, g->depth);
        EXPECT_EQ(nullptr, g->parentLabel);
        EXPECT_EQ(nullptr, g->name);
        EXPECT_EQ(0, g->value.group.childCount);
        EXPECT_EQ(nullptr, g->value.group.children);
    }
}

TEST_F(ParameterInfoTest, ChildrenTakeSlotsInOrderWithDepthAndParentLabel) {
    // Depth is the parent's depth plus one: Top is 0, Mid 1, Low 2. Low belongs to Mid, so Top's
    // three slots hold Mid, P1 and P2, with index equal to the slot. Children take port 1 from
    // their calls and are not linked through next or prev.
    RegisterInfo* top = info.addGroupInfo(1, nullptr, "Top");
    RegisterInfo* mid = info.addGroupInfo(1, top, "Mid");
    RegisterInfo* low = info.addGroupInfo(1, mid, "Low");
    RegisterInfo* p1 = uintParam(top, "P1", 10, 1);
    RegisterInfo* p2 = uintParam(top, "P2", 11, 1);
    ASSERT_NE(nullptr, p2);
    EXPECT_EQ(1, mid->depth);
    EXPECT_STREQ("Top", mid->parentLabel);
    EXPECT_EQ(2, low->depth);
    EXPECT_STREQ("Mid", low->parentLabel);
    EXPECT_EQ(3, top->value.group.childCount);
    EXPECT_EQ(3, top->value.group.nextChildIndex);
    RegisterInfo* expected[] = {mid, p1, p2};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i], top->value.group.children[i]);
        EXPECT_EQ(i, expected[i]->index);
        EXPECT_EQ(1, expected[i]->port);
        EXPECT_EQ(nullptr, expected[i]->next);
        EXPECT_EQ(nullptr, expected[i]->prev);
    }
    // Only groups record a parent label, and a null unit stays null.
    EXPECT_EQ(nullptr, p1->parentLabel);
    EXPECT_EQ(nullptr, p1->unit);
}

TEST_F(ParameterInfoTest, ParameterKindsStoreTheirValueAreas) {
    RegisterInfo* g = info.addGroupInfo(0, nullptr, "G");
    // The arguments are, in order: label, name, min, max, inc, access, level, published, unit, id
    // and port, as the checks below match them.
    RegisterInfo* u = info.addInfoUInt(g, "Width", "FG_WIDTH", 16, 4096, 16, 3, 1, 1, "pixel", 100, 0);
    EXPECT_EQ(RI_UINT, u->type);
    EXPECT_STREQ("Width", u->label);
    EXPECT_STREQ("FG_WIDTH", u->name);
    EXPECT_STREQ("pixel", u->unit);
    EXPECT_EQ(3, u->access);
    EXPECT_EQ(1, u->level);
    EXPECT_EQ(1, u->published);
    EXPECT_EQ(100, u->id);
    EXPECT_EQ(16u, u->value.u32.min);
    EXPECT_EQ(4096u, u->value.u32.max);
    EXPECT_EQ(16u, u->value.u32.inc);

    RegisterInfo* i = info.addInfoInt(g, "I", "FG_I", -5, 5, 1, rw, 2, 1, nullptr, 101, 0);
    EXPECT_EQ(RI_INT, i->type);
    EXPECT_EQ(-5, i->value.i32.min);
    RegisterInfo* u64 = info.addInfoUInt64(g, "U64", "FG_U64", 1, UINT64_MAX, 2, rw, 1, 1, nullptr, 102, 0);
    EXPECT_EQ(RI_UINT64, u64->type);
    EXPECT_EQ(UINT64_MAX, u64->value.u64.max);
    RegisterInfo* i64 = info.addInfoInt64(g, "I64", "FG_I64", INT64_MIN, 0, 3, rw, 1, 1, nullptr, 103, 0);
    EXPECT_EQ(RI_INT64, i64->type);
    EXPECT_EQ(INT64_MIN, i64->value.i64.min);
    EXPECT_EQ(3, i64->value.i64.inc);
    RegisterInfo* d = info.addInfoDouble(g, "D", "FG_D", 0.5, 2.5, 0.25, rw, 1, 1, "MHz", 104, 0);
    EXPECT_EQ(RI_DOUBLE, d->type);
    EXPECT_EQ(2.5, d->value.dbl.max);
    EXPECT_EQ(0.25, d->value.dbl.inc);

    // Field kinds take the element count before the range. initial is set to the minimum (0 here,
    // -3 and 1.5 below), and reserved stays 0.
    RegisterInfo* uf = info.addInfoUIntField(g, "UF", "FG_UF", 4, 0, 255, 1, rw, 1, 1, nullptr, 105, 0);
    EXPECT_EQ(RI_UINT_FIELD, uf->type);
    EXPECT_EQ(0u, uf->value.u32Field.min);
    EXPECT_EQ(255u, uf->value.u32Field.max);
    EXPECT_EQ(4, uf->value.u32Field.elementCount);
    EXPECT_EQ(0, uf->value.u32Field.reserved);
    EXPECT_EQ(0u, uf->value.u32Field.initial);
    RegisterInfo* inf = info.addInfoIntField(g, "IF", "FG_IF", 2, -3, 3, 1, rw, 1, 1, nullptr, 106, 0);
    EXPECT_EQ(RI_INT_FIELD, inf->type);
    EXPECT_EQ(-3, inf->value.i32Field.initial);
    RegisterInfo* df = info.addInfoDoubleField(g, "DF", "FG_DF", 3, 1.5, 9.0, 0.5, rw, 1, 1, nullptr, 107, 0);
    EXPECT_EQ(RI_DOUBLE_FIELD, df->type);
    EXPECT_EQ(3, df->value.dblField.elementCount);
    EXPECT_EQ(0, df->value.dblField.reserved);
    EXPECT_EQ(1.5, df->value.dblField.initial);
    EXPECT_EQ(9.0, df->value.dblField.max);

    RegisterInfo* s = info.addInfoString(g, "S", "FG_S", "*.lut", rw, 1, 1, nullptr, 108, 0);
    EXPECT_EQ(RI_STRING, s->type);
    EXPECT_STREQ("*.lut", s->value.string.defaultText);
    // A null default text stays null rather than becoming an empty string.
    RegisterInfo* sn = info.addInfoString(g, "SN", "FG_SN", nullptr, rw, 1, 1, nullptr, 109, 0);
    EXPECT_EQ(nullptr, sn->value.string.defaultText);
    // The ten children are the ten parameters added above.
    EXPECT_EQ(10, g->value.group.childCount);
}

// Every text the copying road is given survives the caller's buffer.
TEST_F(ParameterInfoTest, TextsAreCopies) {
    std::string group = "Group", label = "Label", name = "FG_NAME", unit = "%", text = "default";
    std::string entry = "On", symbol = "FG_ON";
    // By default every text is copied into storage owned by info, so overwriting each source with
    // as many 'x' letters must leave the records' texts, sub's parent label and the enumeration
    // entries as they were.
    RegisterInfo* g = info.addGroupInfo(0, nullptr, group.c_str());
    RegisterInfo* sub = info.addGroupInfo(0, g, "Sub");
    RegisterInfo* p = info.addInfoUInt(g, label.c_str(), name.c_str(), 0, 1, 1, rw, 1, 1, unit.c_str(), 1, 0);
    RegisterInfo* s = info.addInfoString(g, "S", "FG_S", text.c_str(), rw, 1, 1, nullptr, 2, 0);
    // An enumeration with one slot; addEnumNameValue returns 0 when it fills a slot.
    RegisterInfo* e = info.addInfoEnum(g, "E", "FG_E", 1, rw, 1, 1, nullptr, 3, 0);
    ASSERT_EQ(0, info.addEnumNameValue(e, 0, entry.c_str(), 1, symbol.c_str()));
    for (std::string* buffer : {&group, &label, &name, &unit, &text, &entry, &symbol})
        buffer->assign(buffer->size(), 'x');
    EXPECT_STREQ("Group", g->label);
    EXPECT_STREQ("Group", sub->parentLabel);
    EXPECT_STREQ("Label", p->label);
    EXPECT_STREQ("FG_NAME", p->name);
    EXPECT_STREQ("%", p->unit);
    EXPECT_STREQ("default", s->value.string.defaultText);
    EXPECT_STREQ("On", e->value.enumeration.entryLabels[0]);
    EXPECT_STREQ("FG_ON", e->value.enumeration.entryNames[0]);
}

// The lasting road keeps the caller's texts and enumeration arrays, which
// are never written: a slot of shared arrays cannot be filled. Without
// arrays an enumeration gets empty ones of its own, which can.
TEST_F(ParameterInfoTest, LastingTextsAndArraysAreTheCallersOwn) {
    using Texts = Fg_ParameterInfo::Texts;
    // These are static so they outlive info. EXPECT_EQ compares pointers rather than contents,
    // proving the records hold these very pointers.
    static const char* const kGroup = "Group";
    static const char* const kLabel = "Label";
    static const char* const kName = "FG_NAME";
    static const char* const kUnit = "ms";
    static const char* const kDefault = "default";
    static char* labels[] = {const_cast<char*>("Off"), const_cast<char*>("On")};
    static int32_t values[] = {0, 1};
    static char* names[] = {const_cast<char*>("FG_OFF"), const_cast<char*>("FG_ON")};

    RegisterInfo* g = info.addGroupInfo(0, nullptr, kGroup, Texts::lasting);
    RegisterInfo* sub = info.addGroupInfo(0, g, "Sub", Texts::lasting);
    EXPECT_EQ(kGroup, g->label);
    EXPECT_EQ(kGroup, sub->parentLabel);

    RegisterInfoValue u{};
    // addInfo takes a prefilled value area: u32 here is {min, max, inc} = {1, 9, 2}.
    u.u32 = {1, 9, 2};
    RegisterInfo* p = info.addInfo(RI_UINT, g, kLabel, kName, u, rw, 2, 1, kUnit, 10, 0, Texts::lasting);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(kLabel, p->label);
    EXPECT_EQ(kName, p->name);
    EXPECT_EQ(kUnit, p->unit);
    EXPECT_EQ(9u, p->value.u32.max);

    RegisterInfoValue text{};
    text.string.defaultText = const_cast<char*>(kDefault);
    RegisterInfo* s = info.addInfo(RI_STRING, g, "S", "FG_S", text, rw, 1, 1, nullptr, 11, 0, Texts::lasting);
    EXPECT_EQ(kDefault, s->value.string.defaultText);

    // The caller's arrays are kept as given. Filling slot 0 is refused with kErrBufferTooSmall,
    // and the arrays keep their original entries.
    RegisterInfoValue table{};
    table.enumeration.entryCount = 2;
    table.enumeration.entryLabels = labels;
    table.enumeration.entryValues = values;
    table.enumeration.entryNames = names;
    RegisterInfo* shared = info.addInfo(RI_ENUM, g, "E", "FG_E", table, rw, 1, 1, nullptr, 12, 0, Texts::lasting);
    ASSERT_NE(nullptr, shared);
    const auto& e = shared->value.enumeration;
    EXPECT_EQ(2, e.entryCount);
    EXPECT_EQ(labels, e.entryLabels);
    EXPECT_EQ(values, e.entryValues);
    EXPECT_EQ(names, e.entryNames);
    EXPECT_EQ(kErrBufferTooSmall, info.addEnumNameValue(shared, 0, "Changed", 7, "FG_CHANGED"));
    EXPECT_STREQ("Off", labels[0]);
    EXPECT_EQ(0, values[0]);
    EXPECT_STREQ("FG_OFF", names[0]);

    RegisterInfoValue empty{};
    // With a count but no arrays, the record gets its own one-slot arrays, starting null and 0,
    // and addEnumNameValue can fill them.
    empty.enumeration.entryCount = 1;
    RegisterInfo* own = info.addInfo(RI_ENUM, g, "O", "FG_O", empty, rw, 1, 1, nullptr, 13, 0, Texts::lasting);
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(nullptr, own->value.enumeration.entryLabels[0]);
    EXPECT_EQ(0, info.addEnumNameValue(own, 0, "Only", 5, nullptr));
    EXPECT_STREQ("Only", own->value.enumeration.entryLabels[0]);
    EXPECT_EQ(5, own->value.enumeration.entryValues[0]);
}

// A group made with its child count takes its children in an array of that
// size; children beyond it still join in order. Reserved room or not,
// records already handed out never move or change as more are added.
TEST_F(ParameterInfoTest, ChildrenBeyondTheGivenCountAndRecordsThatNeverMove) {
    // Room is reserved on port 0 before any record exists, but the group below still grows well
    // past it.
    info.reserve(0, 3, 1, 2);
    // The last argument, 2, sizes the children array, yet childCount starts at 0 and counts only
    // children actually added.
    RegisterInfo* g = info.addGroupInfo(0, nullptr, "G", Fg_ParameterInfo::Texts::copied, 2);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(0, g->value.group.childCount);
    std::vector<RegisterInfo*> children;
    std::vector<std::string> names;
    // The names live in a vector so each child's copied name can be compared once all 200 are
    // added.
    for (int i = 0; i < 200; ++i)
        names.push_back("FG_P" + std::to_string(i));
    for (int i = 0; i < 200; ++i) {
        children.push_back(uintParam(g, names[size_t(i)].c_str(), i));
        ASSERT_NE(nullptr, children.back());
    }
    ASSERT_EQ(200, g->value.group.childCount);
    EXPECT_EQ(200, g->value.group.nextChildIndex);
    // After 200 additions to a group sized for 2, each child is still at the address returned when
    // it was added, sits in slot i with index i, and keeps its own id and name.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(children[size_t(i)], g->value.group.children[i]);
        EXPECT_EQ(i, children[size_t(i)]->index);
        EXPECT_EQ(i, children[size_t(i)]->id);
        EXPECT_EQ(names[size_t(i)], children[size_t(i)]->name);
    }
}

TEST_F(ParameterInfoTest, EnumerationSlotsAreFilledAndReplaced) {
    RegisterInfo* g = info.addGroupInfo(0, nullptr, "G");
    // A count of 0 is accepted. With count 2, every slot starts with a null label, value 0 and a
    // null name, and filling slot 0 with a null name leaves that name null.
    RegisterInfo* empty = info.addInfoEnum(g, "E0", "FG_E0", 0, rw, 1, 1, nullptr, 1, 0);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->value.enumeration.entryCount);

    RegisterInfo* e = info.addInfoEnum(g, "E", "FG_E", 2, rw, 1, 1, nullptr, 2, 0);
    ASSERT_NE(nullptr, e);
    const auto& en = e->value.enumeration;
    EXPECT_EQ(0, info.addEnumNameValue(e, 0, "On", 1, nullptr));
    EXPECT_STREQ("On", en.entryLabels[0]);
    EXPECT_EQ(1, en.entryValues[0]);
    EXPECT_EQ(nullptr, en.entryNames[0]);
    EXPECT_EQ(nullptr, en.entryLabels[1]);
    EXPECT_EQ(0, en.entryValues[1]);
    EXPECT_EQ(nullptr, en.entryNames[1]);

    // Filling slot 1 a second time replaces its label, value and name.
    EXPECT_EQ(0, info.addEnumNameValue(e, 1, "Top-Left", 3, "FG_VANTAGEPOINT_TOP_LEFT"));
    EXPECT_EQ(0, info.addEnumNameValue(e, 1, "Top-Right", 4, "FG_VANTAGEPOINT_TOP_RIGHT"));
    EXPECT_STREQ("Top-Right", en.entryLabels[1]);
    EXPECT_EQ(4, en.entryValues[1]);
    EXPECT_STREQ("FG_VANTAGEPOINT_TOP_RIGHT", en.entryNames[1]);
}

TEST_F(ParameterInfoTest, RefusedAddsCreateAndChangeNothing) {
    // A one-port object, so its port 1 lies outside.
    Fg_ParameterInfo solo(1);
    RegisterInfo* g = info.addGroupInfo(0, nullptr, "G");
    RegisterInfo* p = uintParam(g, "P", 1);
    RegisterInfo* e = info.addInfoEnum(g, "E", "FG_E", 1, rw, 1, 1, nullptr, 2, 0);
    ASSERT_NE(nullptr, e);
    // These byte copies are compared with memcmp afterwards, proving no field of p or g, including
    // g's child count and array pointer, changed.
    const RegisterInfo pBefore = *p;
    const RegisterInfo gBefore = *g;

    // Each row names one refused add: a port equal to the port count or negative, a group under a
    // parameter, a null label even with a group parent, a parameter without a group parent, a null
    // name, or a negative enumeration count.
    const std::pair<const char*, std::function<RegisterInfo*()>> refusedAdds[] = {
        {"group on port 2 of 2", [&] { return info.addGroupInfo(2, nullptr, "X"); }},
        {"group on port -1", [&] { return info.addGroupInfo(-1, nullptr, "X"); }},
        {"group on port 1 of 1", [&] { return solo.addGroupInfo(1, nullptr, "X"); }},
        {"group under a parameter", [&] { return info.addGroupInfo(0, p, "X"); }},
        {"group without label", [&] { return info.addGroupInfo(0, g, nullptr); }},
        {"parameter without parent", [&] { return uintParam(nullptr, "X", 3); }},
        {"parameter under a parameter", [&] { return uintParam(p, "X", 3); }},
        {"parameter on port 2", [&] { return uintParam(g, "X", 3, 2); }},
        {"parameter on port -1", [&] { return uintParam(g, "X", 3, -1); }},
        {"parameter without label",
         [&] { return info.addInfoUInt(g, nullptr, "FG_X", 0, 1, 1, rw, 1, 1, nullptr, 3, 0); }},
        {"parameter without name",
         [&] { return info.addInfoDouble(g, "X", nullptr, 0, 1, 1, rw, 1, 1, nullptr, 3, 0); }},
        {"enumeration with negative count",
         [&] { return info.addInfoEnum(g, "X", "FG_X", -1, rw, 1, 1, nullptr, 3, 0); }},
    };
    for (const auto& [what, add] : refusedAdds)
        EXPECT_EQ(nullptr, add()) << what;
    EXPECT_EQ(0, std::memcmp(&pBefore, p, sizeof *p));
    EXPECT_EQ(0, std::memcmp(&gBefore, g, sizeof *g));
    // g is still the head of port 0, and ports outside the range simply give null. solo's port 0
    // is empty, since its only add was refused.
    EXPECT_EQ(g, info.getRegisterInfo(0));
    EXPECT_EQ(nullptr, info.getRegisterInfo(2));
    EXPECT_EQ(nullptr, info.getRegisterInfo(-1));
    EXPECT_EQ(nullptr, solo.getRegisterInfo(0));

    struct EnumRefusal {
        const char* what;
        RegisterInfo* record;
        int32_t slot;
        const char* label;
    };
    // Every refusal returns kErrBufferTooSmall, whatever the cause: slot out of range, null label,
    // a non-enumeration record, or no record at all.
    const EnumRefusal enumRefusals[] = {
        {"slot past the count", e, 1, "L"}, {"negative slot", e, -1, "L"},  {"null label", e, 0, nullptr},
        {"not an enumeration", p, 0, "L"},  {"no record", nullptr, 0, "L"},
    };
    for (const EnumRefusal& r : enumRefusals)
        EXPECT_EQ(kErrBufferTooSmall, info.addEnumNameValue(r.record, r.slot, r.label, 9, "N")) << r.what;
    // e's only slot is still empty after all the refusals.
    EXPECT_EQ(nullptr, e->value.enumeration.entryLabels[0]);
    EXPECT_EQ(0, e->value.enumeration.entryValues[0]);
    EXPECT_EQ(0, std::memcmp(&pBefore, p, sizeof *p));
}

TEST_F(ParameterInfoTest, FinalizeAndInitControlAdditions) {
    RegisterInfo* g = info.addGroupInfo(0, nullptr, "G");
    uintParam(g, "P", 1);
    // finalize(0) refuses new top-level groups and new parameters under existing groups on port 0,
    // while port 1 still accepts. init(0) then empties port 0 and reopens it, so the next group
    // there stands alone with next null.
    info.finalize(0);
    EXPECT_EQ(nullptr, info.addGroupInfo(0, nullptr, "X"));
    EXPECT_EQ(nullptr, uintParam(g, "X", 2));
    EXPECT_NE(nullptr, info.addGroupInfo(1, nullptr, "Other port"));
    info.init(0);
    EXPECT_EQ(nullptr, info.getRegisterInfo(0));
    EXPECT_NE(nullptr, info.getRegisterInfo(1));
    RegisterInfo* again = info.addGroupInfo(0, nullptr, "Again");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(nullptr, again->next);
    // Ports outside the range: nothing happens to the ports that exist.
    RegisterInfo* otherHead = info.getRegisterInfo(1);
    // init and finalize ignore ports outside the range: port 0 stays open with again at its head,
    // and port 1 is untouched.
    info.init(5);
    info.init(-1);
    info.finalize(5);
    info.finalize(-1);
    EXPECT_EQ(again, info.getRegisterInfo(0));
    EXPECT_EQ(otherHead, info.getRegisterInfo(1));
    EXPECT_NE(nullptr, uintParam(again, "Still open", 3));
    EXPECT_NE(nullptr, info.addGroupInfo(1, nullptr, "Still open"));
    EXPECT_EQ(nullptr, info.getRegisterInfo(5));
    // Port 5 lies outside two ports, so the add is refused.
    EXPECT_EQ(nullptr, info.addGroupInfo(5, nullptr, "Outside"));
}

TEST_F(ParameterInfoTest, SearchIsDepthFirstNewestGroupFirstAndSkipsGroups) {
    // Newer becomes the head, so a search from it reaches Newer's Twin before Older's. For id 7,
    // Sub sits in slot 0 ahead of After and is searched depth-first, so Deep is found. Groups set
    // to id 99 never match. A start at a parameter returns it if its id matches, and a null start
    // gives null.
    RegisterInfo* older = info.addGroupInfo(0, nullptr, "Older");
    RegisterInfo* inOlder = uintParam(older, "Twin", 42);
    RegisterInfo* newer = info.addGroupInfo(0, nullptr, "Newer");
    RegisterInfo* sub = info.addGroupInfo(0, newer, "Sub");
    RegisterInfo* deep = uintParam(sub, "Deep", 7);
    uintParam(newer, "After", 7);
    RegisterInfo* inNewer = uintParam(newer, "Twin", 42);
    sub->id = 99;  // groups never match, whatever their id says
    newer->id = 99;
    RegisterInfo* head = info.getRegisterInfo(0);
    ASSERT_EQ(newer, head);

    EXPECT_EQ(inNewer, findRegisterInfoByParamId(head, 42));
    EXPECT_EQ(deep, findRegisterInfoByParamId(head, 7));  // slot order: Sub before After
    EXPECT_EQ(nullptr, findRegisterInfoByParamId(head, 99));
    EXPECT_EQ(nullptr, findRegisterInfoByParamId(head, 5));
    EXPECT_EQ(inOlder, findRegisterInfoByParamId(older, 42));
    EXPECT_EQ(inOlder, findRegisterInfoByParamId(inOlder, 42));
    EXPECT_EQ(nullptr, findRegisterInfoByParamId(nullptr, 42));
}

// ------------------------------------------------------------ the record index

// Ids of the slot list take their slots, any other id the side store; an
// id without an entry finds null, and so does a port outside the range.
TEST(ParameterRecordIndexTest, SlotsSideStoreAndPorts) {
    // On port 0, ids 3, 40 and 500 use slots and any other id such as 7 goes to the side store.
    // Port 1 has no slot list, so its 40 uses the side store. Id 3's slot was never assigned and
    // 41 has no entry, so both find null, and ports 2 and -1 lie outside the index's two ports.
    static constexpr int32_t kSlotIds[] = {3, 40, 500};
    RegisterInfo records[4]{};
    ParameterRecordIndex index(2);
    index[0].useSlots(kSlotIds);
    index[0][40] = &records[0];
    index[0][7] = &records[1];   // not a slot id
    index[1][40] = &records[2];  // no slots on this port
    index[0][500] = &records[3];
    EXPECT_EQ(&records[0], index.find(0, 40));
    EXPECT_EQ(&records[1], index.find(0, 7));
    EXPECT_EQ(&records[3], index.find(0, 500));
    EXPECT_EQ(nullptr, index.find(0, 3));
    EXPECT_EQ(nullptr, index.find(0, 41));
    EXPECT_EQ(&records[2], index.find(1, 40));
    EXPECT_EQ(nullptr, index.find(1, 500));
    EXPECT_EQ(nullptr, index.find(2, 40));
    EXPECT_EQ(nullptr, index.find(-1, 40));
    // operator[] on a slot id yields a reference to the slot, still null here. Assigning through
    // it is what find later returns.
    RegisterInfo*& slot = index[0][3];
    EXPECT_EQ(nullptr, slot);
    slot = &records[1];
    EXPECT_EQ(&records[1], index[0].find(3));
}

}  // namespace
