// The description records as the host reads them: raw bytes at fixed
// offsets, without the shared record header. The offsets of the 32-bit
// target are the binary contract; a 64-bit test build lays out the same
// fields in the same order with 8-byte, naturally aligned pointers and
// doubles. Two fields swapped in the header show up here as wrong values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ExportedApplet.h"

namespace kelo::test {
namespace {

constexpr bool kTarget = sizeof(void*) == 4;

struct Offset {
    size_t i386, lp64;
    size_t here() const { return kTarget ? i386 : lp64; }
};

// Record fields.
constexpr Offset kType{0, 0}, kIndex{4, 4}, kLabel{8, 8}, kName{12, 16}, kAccess{16, 24}, kLevel{20, 28},
    kPublished{24, 32}, kId{28, 36}, kNext{64, 80}, kPrev{68, 88}, kDepth{72, 96}, kParentLabel{76, 104},
    kUnit{80, 112}, kPort{84, 120}, kSize{88, 128};
// Value area by kind.
constexpr Offset kChildCount{32, 40}, kChildren{36, 48}, kNextChildIndex{40, 56};
constexpr Offset kMin32{32, 40}, kMax32{36, 44}, kInc32{40, 48};
constexpr Offset kMinDouble{32, 40}, kMaxDouble{40, 48};
constexpr Offset kEntryCount{32, 40}, kEntryLabels{36, 48}, kEntryValues{40, 56}, kEntryNames{52, 72};

template <class T>
T at(const void* record, Offset o) {
    T value;
    std::memcpy(&value, static_cast<const char*>(record) + o.here(), sizeof value);
    return value;
}
const void* pointerAt(const void* record, Offset o) { return at<const void*>(record, o); }
std::string textAt(const void* record, Offset o) {
    const char* text = at<const char*>(record, o);
    return text != nullptr ? text : "(null)";
}

// The parameter record of an id below a record, walking groups by their raw
// child arrays.
const void* findById(const void* record, int32_t id) {
    if (at<int32_t>(record, kType) != 0) return at<int32_t>(record, kId) == id ? record : nullptr;
    const auto* const* children = at<const void* const*>(record, kChildren);
    for (int32_t i = 0; i < at<int32_t>(record, kChildCount); ++i)
        if (const void* hit = findById(children[i], id)) return hit;
    return nullptr;
}
const void* findInPort(const void* head, int32_t id) {
    for (const void* top = head; top != nullptr; top = pointerAt(top, kNext))
        if (const void* hit = findById(top, id)) return hit;
    return nullptr;
}
// The first child group below the top-level groups, with its parent.
std::pair<const void*, const void*> firstChildGroup(const void* head) {
    for (const void* top = head; top != nullptr; top = pointerAt(top, kNext)) {
        const auto* const* children = at<const void* const*>(top, kChildren);
        for (int32_t i = 0; i < at<int32_t>(top, kChildCount); ++i)
            if (at<int32_t>(children[i], kType) == 0) return {children[i], top};
    }
    return {nullptr, nullptr};
}

TEST(RecordLayout, RecordSizeOfTheTarget) {
    // The header's own size; on the 32-bit target it must be the contract's.
    EXPECT_EQ(sizeof(RegisterInfo), kSize.here());
}

TEST(RecordLayout, FieldsAtTheirOffsets) {
    ExportedApplet a("twin_frame_mosaic");
    for (unsigned port : {0u, 1u}) {
        SCOPED_TRACE("port " + std::to_string(port));
        const void* head = a.description(port);
        ASSERT_NE(head, nullptr);

        // The newest top-level group heads a list linked by next and prev.
        EXPECT_EQ(at<int32_t>(head, kType), 0);
        EXPECT_EQ(pointerAt(head, kPrev), nullptr);
        EXPECT_EQ(at<int32_t>(head, kDepth), 0);
        EXPECT_EQ(pointerAt(head, kParentLabel), nullptr);
        EXPECT_EQ(at<int32_t>(head, kPort), int32_t(port));
        const void* second = pointerAt(head, kNext);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(pointerAt(second, kPrev), head);
        EXPECT_EQ(at<int32_t>(head, kNextChildIndex), at<int32_t>(head, kChildCount));

        // An unsigned parameter: FG_WIDTH (id 100).
        const void* width = findInPort(head, 100);
        ASSERT_NE(width, nullptr);
        EXPECT_EQ(at<int32_t>(width, kType), 1);
        EXPECT_EQ(textAt(width, kLabel), "Width");
        EXPECT_EQ(textAt(width, kName), "FG_WIDTH");
        EXPECT_EQ(at<int32_t>(width, kAccess), 3);
        EXPECT_EQ(at<int32_t>(width, kLevel), 2);
        EXPECT_EQ(at<int32_t>(width, kPublished), 1);
        EXPECT_EQ(at<uint32_t>(width, kMin32), 16u);
        EXPECT_EQ(at<uint32_t>(width, kMax32), 16384u);
        EXPECT_EQ(at<uint32_t>(width, kInc32), 8u);
        EXPECT_EQ(pointerAt(width, kNext), nullptr);
        EXPECT_EQ(pointerAt(width, kPrev), nullptr);
        EXPECT_EQ(pointerAt(width, kParentLabel), nullptr);
        EXPECT_EQ(textAt(width, kUnit), "pixel");
        EXPECT_EQ(at<int32_t>(width, kPort), int32_t(port));
        // FG_HEIGHT (id 200) follows it in the same group.
        const void* height = findInPort(head, 200);
        ASSERT_NE(height, nullptr);
        EXPECT_EQ(at<int32_t>(height, kIndex), at<int32_t>(width, kIndex) + 1);

        // An enumeration: FG_VANTAGEPOINT (id 300112).
        const void* vantage = findInPort(head, 300112);
        ASSERT_NE(vantage, nullptr);
        EXPECT_EQ(at<int32_t>(vantage, kType), 3);
        EXPECT_EQ(at<int32_t>(vantage, kLevel), 1);
        ASSERT_EQ(at<int32_t>(vantage, kEntryCount), 4);
        const auto* labels = at<const char* const*>(vantage, kEntryLabels);
        const auto* values = at<const int32_t*>(vantage, kEntryValues);
        const auto* names = at<const char* const*>(vantage, kEntryNames);
        const char* expectedLabels[] = {"Top-Left", "Top-Right", "Bottom-Left", "Bottom-Right"};
        const char* expectedNames[] = {"FG_VANTAGEPOINT_TOP_LEFT", "FG_VANTAGEPOINT_TOP_RIGHT",
                                       "FG_VANTAGEPOINT_BOTTOM_LEFT", "FG_VANTAGEPOINT_BOTTOM_RIGHT"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_STREQ(labels[i], expectedLabels[i]);
            EXPECT_EQ(values[i], i);
            EXPECT_STREQ(names[i], expectedNames[i]);
        }

        // A double: FG_PROCESSING_GAIN (id 300002), 0 to 16384.
        const void* gain = findInPort(head, 300002);
        ASSERT_NE(gain, nullptr);
        EXPECT_EQ(at<int32_t>(gain, kType), 6);
        EXPECT_EQ(at<int32_t>(gain, kAccess), 7);
        EXPECT_EQ(at<double>(gain, kMinDouble), 0.0);
        EXPECT_EQ(at<double>(gain, kMaxDouble), 16384.0);

        // A child group: its depth and a copy of its parent's label.
        const auto [child, parent] = firstChildGroup(head);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(at<int32_t>(child, kDepth), 1);
        EXPECT_EQ(textAt(child, kParentLabel), textAt(parent, kLabel));
        EXPECT_EQ(pointerAt(child, kName), nullptr);
        EXPECT_EQ(pointerAt(child, kUnit), nullptr);
    }
}

}  // namespace
}  // namespace kelo::test
