// Host library stand-in: parameter store, typed calls, design tree, init and
// forwarded calls, and the control API.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "kelo/dsgnrt.h"
#include "kelo/fg_api.h"
#include "kelo/kelo_hw.h"
#include "kelo_sim/design.h"
#include "kelo_sim/hostlib_control.h"
#include "kelo_sim/hw_control.h"

namespace host = kelo::sim::host;

namespace {

// Exercises the host library through its C entry points and its host control namespace: a design
// image is loaded, a grabber handle is opened on it, and parameters are read and written by id
// with a numeric type code. Peek and poke functions reach stored values by name beside those
// calls. accessLog, calls and setAccessHook show what each entry point did. kImage gives
// parameters of each type, access and grouping, plus Process and Buffer names from which the DMA
// counts follow.
const std::string kImage =
    "hap 1\n"
    "design twin_test\n"
    "param Device1_Process0_Int int32 rw -5 min=-10 max=10 group=Process0/Buffer_0\n"
    "param Device1_Process0_UInt uint32 rw 7 max=100 group=Process0/Buffer_0\n"
    "param Device1_Process0_Wide uint64 rw 5 group=Process0\n"
    "param Device1_Process0_Signed64 int64 rw -1 group=Process0\n"
    "param Device1_Process0_Rate double rw 1.5 min=0 max=10 group=Process0\n"
    "param Device1_Process0_Name text rw \"abc\" group=Process0\n"
    "param Device1_Process0_Status uint32 ro 3 group=Process0/Status\n"
    "param Device1_Process0_Trigger uint32 wo 0 group=Process0\n"
    "param Device1_Process1_Lut uint32[] rw 2 count=8 max=1000 group=Process1/Lut\n"
    "param Loose uint32 rw 1\n"
    "param Device1_Process0_Buffer_0_XLength uint32 rw 64\n"
    "param Device1_Process1_Buffer_0_XLength uint32 rw 64\n"
    "param Device1_Process2_Trigger_Mode uint32 rw 0\n"
    "param Device1_Process1_Table uint32[] rw 0 count=40\n"
    "register R8 5 8 rw\n";

// SetUp loads the design before opening the handle, which is created on it. TearDown frees the
// handle only if one exists and is still held, then unloads the design and resets host and
// hardware state, so logs, failures, scripts and switches don't carry into the next test.
class HostLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        design = HapLoadDesignFromBuffer(kImage.data(), kImage.size(), 1);
        ASSERT_NE(design, nullptr);
        fg = Fg_InitHandleSlaveAware("twin_test", board, design, 0);
        ASSERT_NE(fg, nullptr);
    }
    void TearDown() override {
        if (fg) Fg_FreeGrabber(fg);
        HapUnloadHapFile(design);
        host::reset();
        kelo::sim::hw::reset();
    }

    // Each helper looks up the id by name on every call, so each set or get through them also logs
    // an id lookup first; dma defaults to index 0.
    int id(const char* name) { return Fg_getParameterIdByName(fg, name); }
    int set(const char* name, const void* v, int type, unsigned dma = 0) {
        return Fg_setParameterWithType(fg, id(name), v, dma, FgParamTypes(type));
    }
    int get(const char* name, void* v, int type, unsigned dma = 0) {
        return Fg_getParameterWithType(fg, id(name), v, dma, FgParamTypes(type));
    }

    QORdevice* board = reinterpret_cast<QORdevice*>(0x5150);
    fpga_design* design = nullptr;
    Fg_Struct_s* fg = nullptr;
};

// Design parameter ids are unique and at least 1, are not just 1 to N, and leave 2000000 of room
// below INT32_MAX. They also avoid the library's own ids, such as FG_TIMEOUT at 600 and
// FG_DMASTATUS at 24092. An unknown name, a null name or a null handle gives 0.
TEST_F(HostLibrary, GivesScatteredIdsThatStayClearOfItsOwn) {
    const kelo::sim::Design& d = *kelo::sim::designOf(design);
    std::set<int> ids;
    for (const auto& p : d.parameters) {
        const int i = id(p.name.c_str());
        EXPECT_GE(i, 1) << p.name;
        EXPECT_LE(int64_t(i) + 2000000, INT32_MAX) << p.name;
        ids.insert(i);
    }
    EXPECT_EQ(ids.size(), d.parameters.size());
    EXPECT_GT(*ids.rbegin(), int(d.parameters.size()));  // not 1..N
    for (int own : {600, 601, 3050, 3060, 3070, 3080, 3090, 5210, 24092})
        EXPECT_EQ(ids.count(own), 0u) << own;
    EXPECT_EQ(id("FG_TIMEOUT"), 600);
    EXPECT_EQ(id("FG_DMASTATUS"), 24092);
    EXPECT_EQ(id("NoSuchParameter"), 0);
    EXPECT_EQ(id(nullptr), 0);
    EXPECT_EQ(Fg_getParameterIdByName(nullptr, "Loose"), 0);
}

// The type code sets how many bytes a get writes: code 2 writes 4 and code 3 writes 8, so the 0xA5
// fill past them stays. -7 stored with code 1 reads under code 2 as 0xFFFFFFF9. Range checks use
// the stored type and limits, not the code: 100 fails on the int32 capped at 10, and -1 fails on a
// uint64 but passes on an int64.
TEST_F(HostLibrary, TypedValuesRoundTripInTheWidthOfTheirCode) {
    const int32_t minus7 = -7;
    ASSERT_EQ(set("Device1_Process0_Int", &minus7, 1), 0);
    unsigned char raw[16];
    std::memset(raw, 0xA5, sizeof raw);
    ASSERT_EQ(get("Device1_Process0_Int", raw, 2), 0);
    uint32_t asUnsigned;
    std::memcpy(&asUnsigned, raw, 4);
    EXPECT_EQ(asUnsigned, 0xFFFFFFF9u);
    EXPECT_EQ(raw[4], 0xA5);
    std::memset(raw, 0xA5, sizeof raw);
    ASSERT_EQ(get("Device1_Process0_Int", raw, 3), 0);
    int64_t wide;
    std::memcpy(&wide, raw, 8);
    EXPECT_EQ(wide, -7);
    EXPECT_EQ(raw[8], 0xA5);

    const uint32_t hundred = 100;
    EXPECT_EQ(set("Device1_Process0_Int", &hundred, 2), host::kOutOfRange);
    EXPECT_EQ(set("Device1_Process0_UInt", &hundred, 2), 0);
    const uint64_t big = 0xFFFF'FFFF'FFFF'FFF0u;
    ASSERT_EQ(set("Device1_Process0_Wide", &big, 4), 0);
    EXPECT_EQ(host::peekUnsigned("Device1_Process0_Wide"), big);
    const int64_t minusOne = -1;
    EXPECT_EQ(set("Device1_Process0_Wide", &minusOne, 3), host::kOutOfRange);
    ASSERT_EQ(set("Device1_Process0_Signed64", &minusOne, 3), 0);
    EXPECT_EQ(host::peekSigned("Device1_Process0_Signed64"), -1);

    const double rate = 2.25;
    ASSERT_EQ(set("Device1_Process0_Rate", &rate, 5), 0);
    double back = 0;
    ASSERT_EQ(get("Device1_Process0_Rate", &back, 5), 0);
    EXPECT_EQ(back, 2.25);

    // Code 6 copies the text and its terminator into the caller's buffer and nothing more, so
    // after "hello" and its terminator at index 5, text[6] keeps its 'x'.
    ASSERT_EQ(set("Device1_Process0_Name", "hello", 6), 0);
    char text[host::kTextCapacity];
    std::memset(text, 'x', sizeof text);
    ASSERT_EQ(get("Device1_Process0_Name", text, 6), 0);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(text[6], 'x');
    // Code 22 returns an allocated copy, which must be freed with code 22. Freeing with code 6 is
    // refused, and freeing the same pointer a second time answers kNotOwned.
    char* copy = nullptr;
    ASSERT_EQ(get("Device1_Process0_Name", &copy, 22), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "hello");
    const int nameId = id("Device1_Process0_Name");
    EXPECT_EQ(Fg_freeParameterStringWithType(fg, nameId, copy, 0, FgParamTypes(6)), host::kWrongType);
    EXPECT_EQ(Fg_freeParameterStringWithType(fg, nameId, copy, 0, FgParamTypes(22)), 0);
    EXPECT_EQ(Fg_freeParameterStringWithType(fg, nameId, copy, 0, FgParamTypes(22)), host::kNotOwned);
    char* leftOver = nullptr;  // released with the handle
    EXPECT_EQ(get("Device1_Process0_Name", &leftOver, 22), 0);
}

// Code 4098 reaches one element through FieldParameterInt_s, given as value then index. Code 4096
// reaches a run through FieldParameterAccess, given here as element code, first index, count and
// value pointer. The run's element width may differ from the stored one: values go in as uint32
// and come back as uint64.
TEST_F(HostLibrary, ArrayElementsAndRuns) {
    const char* lut = "Device1_Process1_Lut";
    FieldParameterInt_s one{900, 7};
    ASSERT_EQ(set(lut, &one, 4098, 1), 0);
    EXPECT_EQ(host::peekElement(lut, 7), 900u);
    EXPECT_EQ(host::peekElement(lut, 6), 2u);  // initial value of every element

    uint32_t values[3] = {10, 11, 12};
    FieldParameterAccess run{2, 2, 3, {}};
    run.p_uint32_t = values;
    ASSERT_EQ(set(lut, &run, 4096, 1), 0);

    uint64_t wide[4] = {~0ull, ~0ull, ~0ull, ~0ull};
    FieldParameterAccess read{4, 1, 3, {}};
    read.p_uint64_t = wide;
    ASSERT_EQ(get(lut, &read, 4096, 1), 0);
    // The read starts at index 1 for three elements: index 1 still holds its initial 2, indexes 2
    // and 3 hold 10 and 11, and wide[3] is not written.
    EXPECT_THAT(wide, ::testing::ElementsAre(2u, 10u, 11u, ~0ull));

    FieldParameterInt_s element{0, 3};
    ASSERT_EQ(get(lut, &element, 4098), 0);
    EXPECT_EQ(element.value, 11);

    values[1] = 1001;  // one element above the limit refuses the whole run
    EXPECT_EQ(set(lut, &run, 4096), host::kOutOfRange);
    EXPECT_EQ(host::peekElement(lut, 2), 10u);
    // The refused run is still logged, as [first+count]=values.
    const host::AccessRecord last = host::accessLog().back();
    EXPECT_EQ(last.value, "[2+3]=10,1001,12");
    EXPECT_EQ(last.name, lut);
}

// For each case below, the set returns its own code and records the same code as the handle's last
// error. No case changes a stored value, which before and after check. Where a case could match
// two refusals, the test pins one: an index past the end on a scalar gives kWrongType, and a run
// of length zero starting at index 8 still gives kBadIndex.
TEST_F(HostLibrary, RefusalsAnswerDistinctCodesAndChangeNothing) {
    const int32_t i32 = 1;
    const double d = 1;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const uint32_t u = 101;
    FieldParameterInt_s negative{-1, 0};
    FieldParameterInt_s pastEnd{1, 8};
    uint32_t two[2] = {1, 1};
    FieldParameterAccess tooLong{2, 7, 2, {}};
    tooLong.p_uint32_t = two;
    FieldParameterAccess emptyAtEnd{2, 8, 0, {}};
    FieldParameterAccess doubles{5, 0, 1, {}};
    doubles.p = two;
    FieldParameterAccess noValues{2, 0, 2, {}};

    struct Case {
        const char* what;
        const char* name;
        const void* value;
        int type;
        int expected;
    };
    const Case cases[] = {
        {"double code on an integer", "Device1_Process0_Int", &d, 5, host::kWrongType},
        {"integer code on a double", "Device1_Process0_Rate", &i32, 1, host::kWrongType},
        {"text code 22 in a set", "Device1_Process0_Name", "x", 22, host::kWrongType},
        {"scalar code on an array", "Device1_Process1_Lut", &i32, 2, host::kWrongType},
        {"array code on a scalar", "Device1_Process0_UInt", &pastEnd, 4098, host::kWrongType},
        {"double elements", "Device1_Process1_Lut", &doubles, 4096, host::kWrongType},
        {"read-only", "Device1_Process0_Status", &i32, 1, host::kReadOnly},
        {"above max", "Device1_Process0_UInt", &u, 2, host::kOutOfRange},
        {"NaN", "Device1_Process0_Rate", &nan, 5, host::kOutOfRange},
        {"negative element", "Device1_Process1_Lut", &negative, 4098, host::kOutOfRange},
        {"element past the end", "Device1_Process1_Lut", &pastEnd, 4098, host::kBadIndex},
        {"run past the end", "Device1_Process1_Lut", &tooLong, 4096, host::kBadIndex},
        {"empty run at the end", "Device1_Process1_Lut", &emptyAtEnd, 4096, host::kBadIndex},
        {"run without values", "Device1_Process1_Lut", &noValues, 4096, host::kNullValue},
        {"null value", "Device1_Process0_UInt", nullptr, 2, host::kNullValue},
        {"host parameter read-only", "FG_NR_OF_DMAS", &i32, 1, host::kReadOnly},
    };
    // The stored values the cases target go into one string, so one comparison after the loop
    // covers them all.
    const std::string before = [&] {
        std::ostringstream s;
        s << *host::peekSigned("Device1_Process0_Int") << *host::peekUnsigned("Device1_Process0_UInt")
          << *host::peekDouble("Device1_Process0_Rate") << *host::peekText("Device1_Process0_Name")
          << *host::peekElement("Device1_Process1_Lut", 0) << *host::peekElement("Device1_Process1_Lut", 7);
        return s.str();
    }();
    for (const Case& c : cases) {
        EXPECT_EQ(set(c.name, c.value, c.type), c.expected) << c.what;
        EXPECT_EQ(Fg_getLastErrorNumber(fg), c.expected) << c.what;
    }
    std::ostringstream after;
    after << *host::peekSigned("Device1_Process0_Int") << *host::peekUnsigned("Device1_Process0_UInt")
          << *host::peekDouble("Device1_Process0_Rate") << *host::peekText("Device1_Process0_Name")
          << *host::peekElement("Device1_Process1_Lut", 0) << *host::peekElement("Device1_Process1_Lut", 7);
    EXPECT_EQ(after.str(), before);

    // Gets have their own refusals: reading write-only, a code that doesn't match the stored text,
    // an id no lookup gave, a null destination, and a null or unknown handle; asking an unknown
    // handle for its last error also answers kInvalidHandle.
    uint32_t out = 0;
    EXPECT_EQ(get("Device1_Process0_Trigger", &out, 2), host::kWriteOnly);
    EXPECT_EQ(get("Device1_Process0_Name", &out, 2), host::kWrongType);
    EXPECT_EQ(Fg_getParameterWithType(fg, 12345, &out, 0, FgParamTypes(2)), host::kUnknownId);
    EXPECT_EQ(Fg_getParameterWithType(fg, id("Loose"), nullptr, 0, FgParamTypes(2)), host::kNullValue);
    EXPECT_EQ(Fg_getParameterWithType(nullptr, id("Loose"), &out, 0, FgParamTypes(2)), host::kInvalidHandle);
    auto* bogus = reinterpret_cast<Fg_Struct_s*>(&out);
    EXPECT_EQ(Fg_setParameterWithType(bogus, id("Loose"), &out, 0, FgParamTypes(2)), host::kInvalidHandle);
    EXPECT_EQ(Fg_getLastErrorNumber(bogus), host::kInvalidHandle);

    // The set holds twelve entries only if all twelve codes differ.
    const std::set<int> codes = {host::kUnknownId,  host::kWrongType,   host::kReadOnly,      host::kWriteOnly,
                                 host::kOutOfRange, host::kNullValue,   host::kInvalidHandle, host::kNotOwned,
                                 host::kBadIndex,   host::kBadDmaIndex, host::kNoDesign,      host::kWriteFailed};
    EXPECT_EQ(codes.size(), 12u);
}

// A host built for 64-bit values may answer a type-2 read with 8 bytes: the
// switch makes the stand-in such a host for integer design parameters.
TEST_F(HostLibrary, WideType2ReadsWriteTheValuesEightBytePattern) {
    const int32_t minus7 = -7;
    ASSERT_EQ(set("Device1_Process0_Int", &minus7, 1), 0);
    // This value needs 33 bits, so a 4-byte read could not show it whole.
    const uint64_t above32 = 0x1'0000'0005u;
    ASSERT_EQ(set("Device1_Process0_Wide", &above32, 4), 0);

    struct Case {
        const char* name;
        int type;
        size_t written;
        uint64_t expected;  // the written bytes, low first
    };
    // With the switch on, code 2 on an integer design parameter writes 8 bytes holding the value's
    // 64-bit pattern, so -7 comes back as 0xFFFFFFFFFFFFFFF9.
    const Case wide[] = {
        {"Device1_Process0_Int", 2, 8, 0xFFFF'FFFF'FFFF'FFF9u},
        {"Device1_Process0_Wide", 2, 8, above32},
        {"Device1_Process0_UInt", 2, 8, 7},
        {"Device1_Process0_Int", 1, 4, 0xFFFF'FFF9u},  // other codes keep their width
        {"FG_NR_OF_DMAS", 2, 4, 2},                    // and so do the host's own parameters
    };
    auto check = [&](const Case& c) {
        unsigned char raw[16];
        std::memset(raw, 0xA5, sizeof raw);
        ASSERT_EQ(get(c.name, raw, c.type), 0) << c.name;
        uint64_t value = 0;
        std::memcpy(&value, raw, c.written);
        EXPECT_EQ(value, c.expected) << c.name << " type " << c.type;
        EXPECT_EQ(raw[c.written], 0xA5) << c.name << " type " << c.type;
    };
    host::setWideType2Reads(true);
    for (const Case& c : wide)
        check(c);
    // The log keeps the value in decimal whatever width was written: 4294967301 is 0x100000005.
    const auto log = host::accessLog();
    const auto read = std::find_if(log.begin(), log.end(), [](const host::AccessRecord& r) {
        return r.entry == "Fg_getParameterWithType" && r.name == "Device1_Process0_Wide";
    });
    ASSERT_NE(read, log.end());
    EXPECT_EQ(read->value, "4294967301");  // the value read, as always

    host::reset();  // off again
    check({"Device1_Process0_UInt", 2, 4, 7});
    // Switching on and then off leaves code 2 writing 4 bytes again, like reset does.
    host::setWideType2Reads(true);
    host::setWideType2Reads(false);
    check({"Device1_Process0_Wide", 2, 4, 5});
}

// A count of 1 makes one set fail with the given code. A failed call leaves the stored value as it
// was and records the code as the last error; the next success sets the last error back to 0.
// Without a count, each get fails until clearFailures, and the output is left untouched, so out
// stays 123 until FG_TIMEOUT's default 1000000 reads back.
TEST_F(HostLibrary, InjectedFailuresAndTheLastError) {
    const uint32_t five = 5;
    host::injectFailure("Device1_Process0_UInt", -77, host::Op::Set, 1);
    EXPECT_EQ(set("Device1_Process0_UInt", &five, 2), -77);
    EXPECT_EQ(Fg_getLastErrorNumber(fg), -77);
    EXPECT_EQ(host::peekUnsigned("Device1_Process0_UInt"), 7u);
    uint32_t out = 0;
    EXPECT_EQ(get("Device1_Process0_UInt", &out, 2), 0);  // sets only
    EXPECT_EQ(Fg_getLastErrorNumber(fg), 0);
    EXPECT_EQ(set("Device1_Process0_UInt", &five, 2), 0);  // once only

    host::injectFailure("FG_TIMEOUT", -78, host::Op::Get);
    out = 123;
    EXPECT_EQ(get("FG_TIMEOUT", &out, 2), -78);
    EXPECT_EQ(get("FG_TIMEOUT", &out, 2), -78);
    EXPECT_EQ(out, 123u);
    host::clearFailures();
    EXPECT_EQ(get("FG_TIMEOUT", &out, 2), 0);
    EXPECT_EQ(out, 1000000u);
}

TEST_F(HostLibrary, AnswersItsOwnParametersPerDma) {
    // Processes 0 and 1 have a frame buffer each (a DMA channel); process 2
    // triggers only.
    uint32_t v = 0;
    ASSERT_EQ(get("FG_NR_OF_DMAS", &v, 2, 9), 0);  // board-wide: any index
    EXPECT_EQ(v, 2u);
    ASSERT_EQ(get("FG_NR_OF_CAMS", &v, 2), 0);
    EXPECT_EQ(v, 2u);
    ASSERT_EQ(get("FG_NR_OF_PROCESSES", &v, 2), 0);
    EXPECT_EQ(v, 3u);
    // Channel n reports both its DMA port and its camera port as n.
    for (unsigned dma : {0u, 1u}) {
        ASSERT_EQ(get("FG_DMA_PORT", &v, 2, dma), 0);
        EXPECT_EQ(v, dma);
        ASSERT_EQ(get("FG_CAM_PORT", &v, 2, dma), 0);
        EXPECT_EQ(v, dma);
    }
    // Index 2 is past the two channels.
    EXPECT_EQ(get("FG_DMA_PORT", &v, 2, 2), host::kBadDmaIndex);
    uint64_t length = 99;
    // Each channel's transfer length starts at 0, which overwrites the 99.
    ASSERT_EQ(get("FG_TRANSFER_LEN", &length, 4, 1), 0);
    EXPECT_EQ(length, 0u);
    ASSERT_EQ(get("FG_APC_STOP_TIMEOUT", &v, 2), 0);
    EXPECT_GT(v, 0u);
    // The library's own parameters check the type code too, so reading FG_DMA_PORT as a double
    // fails.
    EXPECT_EQ(get("FG_DMA_PORT", &v, 5), host::kWrongType);

    const uint32_t timeout = 42;
    // FG_TIMEOUT is kept per channel: setting channel 1 leaves channel 0 at its 1000000 default, a
    // timeout of 0 is refused, and index 2 is past the channels.
    ASSERT_EQ(set("FG_TIMEOUT", &timeout, 2, 1), 0);
    EXPECT_EQ(host::peekUnsigned("FG_TIMEOUT", 1), 42u);
    EXPECT_EQ(host::peekUnsigned("FG_TIMEOUT", 0), 1000000u);
    const int32_t zero = 0;
    EXPECT_EQ(set("FG_TIMEOUT", &zero, 1), host::kOutOfRange);
    EXPECT_EQ(set("FG_TIMEOUT", &timeout, 2, 2), host::kBadDmaIndex);

    // Starting acquisition on channel 1 sets that channel's FG_DMASTATUS to 1 until it is stopped;
    // channel 0 stays 0 the whole time.
    EXPECT_EQ(Fg_AcquireEx(fg, 1, 10, 0, 0), 0);
    ASSERT_EQ(get("FG_DMASTATUS", &v, 2, 1), 0);
    EXPECT_EQ(v, 1u);
    ASSERT_EQ(get("FG_DMASTATUS", &v, 2, 0), 0);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(Fg_stopAcquireEx(fg, 1, 0, 0), 0);
    ASSERT_EQ(get("FG_DMASTATUS", &v, 2, 1), 0);
    EXPECT_EQ(v, 0u);
}

// Index 0 returns the top-level groups as a doubly linked list, newest first, each holding
// children in order of first appearance. A group path splits at slashes into nested groups, and a
// parameter without a group goes under Design. Index 1 and a null handle both give null.
TEST_F(HostLibrary, DescribesTheDesignAsAGroupTree) {
    EXPECT_EQ(Fg_getParameterInfo(fg, 1), nullptr);
    EXPECT_EQ(Fg_getParameterInfo(nullptr, 0), nullptr);
    RegisterInfo* head = Fg_getParameterInfo(fg, 0);
    ASSERT_NE(head, nullptr);

    // Newest top-level group first.
    std::vector<std::string> top;
    const RegisterInfo* previous = nullptr;
    for (const RegisterInfo* g = head; g; g = g->next) {
        EXPECT_EQ(g->prev, previous);
        EXPECT_EQ(g->type, RI_GROUP);
        EXPECT_EQ(g->depth, 0);
        EXPECT_EQ(g->parentLabel, nullptr);
        top.push_back(g->label);
        previous = g;
    }
    EXPECT_THAT(top, ::testing::ElementsAre("Design", "Process1", "Process0"));

    // Process0 is last in the list because its group was created first.
    const RegisterInfo* process0 = head->next->next;
    ASSERT_EQ(process0->value.group.childCount, 7);
    EXPECT_EQ(process0->value.group.nextChildIndex, 7);
    std::vector<std::string> labels;
    for (int i = 0; i < process0->value.group.childCount; ++i) {
        const RegisterInfo* c = process0->value.group.children[i];
        // A child's index is its position in its parent's children array.
        EXPECT_EQ(c->index, i);
        labels.push_back(c->label);
    }
    EXPECT_THAT(labels, ::testing::ElementsAre("Buffer_0", "Device1_Process0_Wide", "Device1_Process0_Signed64",
                                               "Device1_Process0_Rate", "Device1_Process0_Name", "Status",
                                               "Device1_Process0_Trigger"));

    const RegisterInfo* buffer = process0->value.group.children[0];
    EXPECT_EQ(buffer->type, RI_GROUP);
    EXPECT_EQ(buffer->depth, 1);
    EXPECT_STREQ(buffer->parentLabel, "Process0");
    ASSERT_EQ(buffer->value.group.childCount, 2);
    // A parameter node carries its name, the same id the lookup gives, its access and its limits
    // in the union member for its type. Its next is null even though a sibling follows, so
    // children are reached only through the children array.
    const RegisterInfo* i32 = buffer->value.group.children[0];
    EXPECT_EQ(i32->type, RI_INT);
    EXPECT_STREQ(i32->name, "Device1_Process0_Int");
    EXPECT_EQ(i32->id, id("Device1_Process0_Int"));
    // Read-write shows here as access 7, read-only as 1 and write-only as 2.
    EXPECT_EQ(i32->access, 7);
    EXPECT_EQ(i32->value.i32.min, -10);
    EXPECT_EQ(i32->value.i32.max, 10);
    EXPECT_EQ(i32->next, nullptr);
    EXPECT_EQ(buffer->value.group.children[1]->type, RI_UINT);
    EXPECT_EQ(buffer->value.group.children[1]->value.u32.max, 100u);

    auto child = [&](int i) { return process0->value.group.children[i]; };
    EXPECT_EQ(child(1)->type, RI_UINT64);
    // A uint64 without max reports UINT64_MAX as its limit.
    EXPECT_EQ(child(1)->value.u64.max, UINT64_MAX);
    EXPECT_EQ(child(2)->type, RI_INT64);
    EXPECT_EQ(child(3)->type, RI_DOUBLE);
    EXPECT_EQ(child(3)->value.dbl.max, 10.0);
    EXPECT_EQ(child(4)->type, RI_STRING);
    EXPECT_STREQ(child(4)->value.string.defaultText, "abc");
    EXPECT_EQ(child(5)->value.group.children[0]->access, 1);  // Status: read-only
    EXPECT_EQ(child(6)->access, 2);                           // Trigger: write-only

    // head->next is Process1, whose first child is the Lut group; head is Design, whose first
    // child is Loose, the first parameter without a group.
    const RegisterInfo* lutGroup = head->next->value.group.children[0];
    EXPECT_STREQ(lutGroup->label, "Lut");
    const RegisterInfo* lut = lutGroup->value.group.children[0];
    EXPECT_EQ(lut->type, RI_UINT_FIELD);
    EXPECT_EQ(lut->value.u32Field.max, 1000u);
    EXPECT_EQ(lut->value.u32Field.elementCount, 8);
    EXPECT_EQ(lut->value.u32Field.reserved, 0);
    EXPECT_STREQ(head->value.group.children[0]->name, "Loose");
}

// The hook runs after the set has stored 8 and outside the library's lock, so it can call back in:
// the nested get returns 0 and reads 8. A call made from inside the hook runs no hook of its own,
// so the log stops at three records.
TEST_F(HostLibrary, LogsAccessesAndRunsTheHookOutsideItsLock) {
    host::clearAccessLog();
    const uint32_t eight = 8;
    int nested = 0;
    host::setAccessHook([&](const host::AccessRecord& a) {
        if (a.entry != "Fg_setParameterWithType") return;
        uint32_t v = 0;
        nested = Fg_getParameterWithType(fg, a.id, &v, 0, FgParamTypes(2));  // re-enters the library
        EXPECT_EQ(v, 8u);
    });
    ASSERT_EQ(set("Device1_Process0_UInt", &eight, 2, 1), 0);
    host::setAccessHook(nullptr);
    EXPECT_EQ(nested, 0);

    const auto log = host::accessLog();
    ASSERT_EQ(log.size(), 3u);  // lookup, set, the hook's get (which ran no hook of its own)
    EXPECT_EQ(log[0].entry, "Fg_getParameterIdByName");
    // The lookup's result is the id the set then used.
    EXPECT_EQ(log[0].result, log[1].id);
    EXPECT_EQ(log[1].entry, "Fg_setParameterWithType");
    EXPECT_EQ(log[1].name, "Device1_Process0_UInt");
    EXPECT_EQ(log[1].dmaIndex, 1u);
    EXPECT_EQ(log[1].type, 2);
    EXPECT_EQ(log[1].value, "8");
    // number holds the value as a double beside its text form.
    EXPECT_EQ(log[1].number, 8.0);
    EXPECT_EQ(log[1].handle, fg);
    EXPECT_EQ(log[2].entry, "Fg_getParameterWithType");
    EXPECT_EQ(log[2].value, "8");
}

// The log keeps the first 16 values of a run, and every record stays
// readable after its handle is released.
TEST_F(HostLibrary, LogShortensLongRunsAndOutlivesItsHandle) {
    host::clearAccessLog();
    uint32_t values[20];
    for (uint32_t i = 0; i < 20; ++i)
        values[i] = 100 + i;
    FieldParameterAccess run{2, 20, 20, {}};
    run.p_uint32_t = values;
    ASSERT_EQ(set("Device1_Process1_Table", &run, 4096), 0);
    uint64_t back[20] = {};
    FieldParameterAccess read{4, 20, 20, {}};
    read.p_uint64_t = back;
    ASSERT_EQ(get("Device1_Process1_Table", &read, 4096), 0);
    EXPECT_EQ(back[19], 119u);
    ASSERT_EQ(set("Device1_Process0_Name", "hello", 6), 0);
    EXPECT_EQ(id("NoSuchName"), 0);
    // Releasing the handle leaves its records readable. fg is cleared so TearDown doesn't free it
    // a second time.
    ASSERT_EQ(Fg_FreeGrabber(fg), 0);
    fg = nullptr;

    const auto log = host::accessLog();
    // Seven records, in pairs of lookup then call: set and get of the table, the text set, and the
    // failed lookup last; the release itself adds none.
    ASSERT_EQ(log.size(), 7u);
    // The first sixteen values are shown, then an ellipsis, and number holds the first value.
    const std::string shown = "[20+20]=100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,...";
    for (size_t i : {1u, 3u}) {
        EXPECT_EQ(log[i].name, "Device1_Process1_Table");
        EXPECT_EQ(log[i].value, shown);
        EXPECT_EQ(log[i].number, 100.0);
    }
    EXPECT_EQ(log[5].value, "hello");
    EXPECT_EQ(log[6].entry, "Fg_getParameterIdByName");
    EXPECT_EQ(log[6].name, "NoSuchName");
    EXPECT_EQ(log[6].result, 0);
}

// failNextInit makes one init return null, and its code is read back as the last error of a null
// handle. A null design fails with kNoDesign. Neither failure adds a live handle. A handle opened
// without a board has a null applet.
TEST_F(HostLibrary, InitFailuresForwardedCallsAndRelease) {
    EXPECT_EQ(host::liveHandleCount(), 1);
    EXPECT_EQ(host::newestHandle(), fg);

    host::failNextInit(-55);
    EXPECT_EQ(Fg_InitHandle("twin_test", board, design), nullptr);
    EXPECT_EQ(Fg_getLastErrorNumber(nullptr), -55);
    EXPECT_EQ(Fg_InitHandleSlaveAware("twin_test", board, nullptr, 0), nullptr);
    EXPECT_EQ(Fg_getLastErrorNumber(nullptr), host::kNoDesign);
    EXPECT_EQ(host::liveHandleCount(), 1);

    Fg_Struct_s* second = Fg_InitHandle("twin_test", nullptr, design);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->applet, nullptr);
    EXPECT_EQ(host::liveHandleCount(), 2);
    uint64_t reg = 1;
    EXPECT_EQ(KeloRegisterRead(nullptr, 5, &reg), 0);  // the design's registers are on the board
    EXPECT_EQ(reg, 0u);

    // scriptResult makes the named forwarded call return the first value and record the second as
    // that handle's last error; fg's last error stays 0.
    host::clearCalls();
    host::scriptResult("Fg_getLastPicNumberBlockingEx", -2120, -2121);
    EXPECT_EQ(Fg_getLastPicNumberBlockingEx(second, 3, 1, 5, 77), -2120);
    EXPECT_EQ(Fg_getLastErrorNumber(second), -2121);
    EXPECT_EQ(Fg_getLastErrorNumber(fg), 0);
    EXPECT_EQ(Fg_getStatusEx(second, 1, 2, 3, 4), 0);
    EXPECT_EQ(Fg_getAppletId(nullptr, 0), host::kInvalidHandle);
    ShadingMaster* shading = reinterpret_cast<ShadingMaster*>(0x10);
    EXPECT_EQ(Shad_SetSubValueLine(second, shading, 1, 2, 0.5f), 0);
    EXPECT_EQ(Fg_FreeGrabber(second), 0);
    EXPECT_EQ(Fg_FreeGrabber(second), host::kInvalidHandle);
    EXPECT_EQ(host::liveHandleCount(), 1);

    // calls keeps each forwarded call with its handle, integer arguments and result. The six are:
    // the scripted call, getStatusEx, the refused getAppletId, Shad_SetSubValueLine, and both
    // frees; last-error reads are not among them.
    const auto calls = host::calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].entry, "Fg_getLastPicNumberBlockingEx");
    EXPECT_THAT(calls[0].args, ::testing::ElementsAre(3, 1, 5, 77));
    EXPECT_EQ(calls[0].handle, second);
    EXPECT_EQ(calls[0].result, -2120);
    EXPECT_EQ(calls[2].result, host::kInvalidHandle);
    // The shading pointer is logged as its address and the float 0.5f as its 32-bit pattern.
    EXPECT_THAT(calls[3].args, ::testing::ElementsAre(0x10, 1, 2, 0x3F000000));
    EXPECT_EQ(calls[4].entry, "Fg_FreeGrabber");
}

// Saved lines take the form name = value, with text in quotes. The current value 9 appears beside
// the untouched default "abc". An unwritable path gives kWriteFailed, a null path kNullValue and a
// null handle kInvalidHandle.
TEST_F(HostLibrary, SavesItsConfiguration) {
    const uint32_t nine = 9;
    ASSERT_EQ(set("Device1_Process0_UInt", &nine, 2), 0);
    const std::string file = "hostlib_test_config.txt";
    ASSERT_EQ(Fg_saveConfig(fg, file.c_str()), 0);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_THAT(text.str(), ::testing::HasSubstr("Device1_Process0_UInt = 9\n"));
    EXPECT_THAT(text.str(), ::testing::HasSubstr("Device1_Process0_Name = \"abc\"\n"));
    std::remove(file.c_str());
    EXPECT_EQ(Fg_saveConfig(fg, "/nonexistent-dir/x.txt"), host::kWriteFailed);
    EXPECT_EQ(Fg_saveConfig(fg, nullptr), host::kNullValue);
    EXPECT_EQ(Fg_saveConfig(nullptr, file.c_str()), host::kInvalidHandle);
}

TEST_F(HostLibrary, PokesAndPeeksFitTheStoredType) {
    // Pokes must still fit the stored type: -1 in a uint32, 2^31 in an int32, a double or text in
    // an int32, index 8 of an 8-element array, and an unknown name all fail. A peek of the wrong
    // kind gives nullopt.
    EXPECT_TRUE(host::pokeSigned("Device1_Process0_Status", 99));  // bypasses read-only and limits
    uint32_t v = 0;
    ASSERT_EQ(get("Device1_Process0_Status", &v, 2), 0);
    EXPECT_EQ(v, 99u);
    EXPECT_FALSE(host::pokeSigned("Device1_Process0_Status", -1));
    EXPECT_FALSE(host::pokeUnsigned("Device1_Process0_Int", 1ull << 31));
    EXPECT_FALSE(host::pokeDouble("Device1_Process0_Int", 1.0));
    EXPECT_FALSE(host::pokeText("Device1_Process0_Int", "1"));
    EXPECT_FALSE(host::pokeElement("Device1_Process1_Lut", 8, 1));
    EXPECT_FALSE(host::pokeSigned("Nothing", 1));
    EXPECT_EQ(host::peekDouble("Device1_Process0_Int"), std::nullopt);
    EXPECT_EQ(host::peekText("Device1_Process0_Int"), std::nullopt);
    // The index argument picks the channel for per-channel values, so channel 0 keeps its 0.
    EXPECT_TRUE(host::pokeUnsigned("FG_TRANSFER_LEN", 4096, 1));
    EXPECT_EQ(host::peekUnsigned("FG_TRANSFER_LEN", 1), 4096u);
    EXPECT_EQ(host::peekUnsigned("FG_TRANSFER_LEN", 0), 0u);
    // A handle that was never opened is refused.
    EXPECT_FALSE(host::pokeUnsigned("Loose", 1, 0, reinterpret_cast<Fg_Struct_s*>(&v)));
}

// The DMA channels of the shipped designs: one per image process; the
// trigger process is a process but no channel.
TEST(HostDesigns, CountDmaChannelsNotProcesses) {
    struct Case {
        std::string deliverable;
        uint32_t dmas, processes;
    };
    std::vector<Case> cases;
    // Twin designs have two image processes and one trigger process, so two channels and three
    // processes; solo designs have one channel and two processes.
    for (const char* d :
         {"twin_frame_mosaic", "twin_frame_color", "twin_frame_mono", "twin_scan_color", "twin_scan_mono"})
        cases.push_back({d, 2, 3});
    for (const char* d :
         {"solo_frame_mosaic", "solo_frame_color", "solo_frame_mono", "solo_scan_color", "solo_scan_mono"})
        cases.push_back({d, 1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deliverable);
        const std::string file = std::string(KELO_DESIGNS_DIR) + "/" + c.deliverable + ".hap";
        fpga_design* design = HapLoadHapFileWithType(file.c_str(), 1878, 1);
        ASSERT_NE(design, nullptr);
        Fg_Struct_s* fg = Fg_InitHandle(c.deliverable.c_str(), nullptr, design);
        ASSERT_NE(fg, nullptr);
        auto read = [&](const char* name, unsigned dma, uint32_t& v) {
            return Fg_getParameterWithType(fg, Fg_getParameterIdByName(fg, name), &v, dma, FgParamTypes(2));
        };
        uint32_t v = 0;
        EXPECT_EQ(read("FG_NR_OF_DMAS", 0, v), 0);
        EXPECT_EQ(v, c.dmas);
        EXPECT_EQ(read("FG_NR_OF_CAMS", 0, v), 0);
        EXPECT_EQ(v, c.dmas);
        EXPECT_EQ(read("FG_NR_OF_PROCESSES", 0, v), 0);
        EXPECT_EQ(v, c.processes);
        // The last valid channel reports its own port, and an index equal to the channel count is
        // past the end.
        EXPECT_EQ(read("FG_CAM_PORT", c.dmas - 1, v), 0);
        EXPECT_EQ(v, c.dmas - 1);
        EXPECT_EQ(read("FG_CAM_PORT", c.dmas, v), host::kBadDmaIndex);
        Fg_FreeGrabber(fg);
        HapUnloadHapFile(design);
    }
    // This test has no fixture, so it resets host state itself.
    host::reset();
}

}  // namespace
