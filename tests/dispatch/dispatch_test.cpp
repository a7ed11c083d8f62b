// The typed entries and the per-process dispatch, end to end: id routing,
// refusals and their log lines, every kind of answer, handed-out strings,
// the lock, and the timeout and image-selector setters.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "StartedApplet.h"
#include "TempDir.h"
#include "TestErrorCodes.h"
#include "Typed.h"
#include "kelo_sim/hostlib_control.h"
#include "kelo_sim/hw_control.h"

namespace host = kelo::sim::host;
using namespace kelo::test;
using enum kelo::applet::catalogue::SdkParam;

namespace {

// Keeps the host access records made through the given entry, in log order.
std::vector<host::AccessRecord> accessesOf(const std::string& entry) {
    std::vector<host::AccessRecord> picked;
    for (const auto& access : host::accessLog())
        if (access.entry == entry) picked.push_back(access);
    return picked;
}

// Resolves a design name with the host library directly, on the host's newest handle, bypassing
// the plug-in. const_cast is needed because newestHandle returns a const pointer.
int designId(const char* name) {
    return ::Fg_getParameterIdByName(const_cast<Fg_Struct_s*>(host::newestHandle()), name);
}

class Dispatch : public ::testing::Test {
protected:
    // The returned reference stays valid until the next start or the end of the test.
    TestHost& start(std::string_view deliverable, int flags = 0) {
        applet.reset();  // released (and the host reset) before the next one starts
        applet = std::make_unique<StartedApplet>(deliverable, flags);
        return *applet->plugin;
    }
    std::unique_ptr<StartedApplet> applet;
};

// ============================================================ routing

// Ids above 2000000 go to the host whatever the switch says, ids above
// 1000000 to the registers only while direct register access is on, all
// others to the per-process dispatch.
TEST_F(Dispatch, RoutesIdsByRangeAndSwitch) {
    enum Route { hostRoute, registerRoute, sdkDispatch };
    struct Case {
        const char* what;
        bool directAccess;
        int id;  // 0: the design parameter Buffer_0_XMirror of port 0
        int code;
        Route route;
    };
    // Id 0 stands for the design parameter, which is resolved per iteration because a new applet
    // is started each time.
    const Case cases[] = {
        {"design parameter, switch off", false, 0, 0, hostRoute},
        {"design parameter, switch on", true, 0, 0, hostRoute},
        {"register id, switch off", false, 1000001, kErrInvalidParameter, sdkDispatch},
        {"register id, switch on", true, 1000260, 0, registerRoute},
        {"2000000 itself, switch off", false, 2000000, kErrInvalidParameter, sdkDispatch},
        {"an SDK id", false, idOf(FG_IMG_SELECT_PERIOD), 0, sdkDispatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ScopedEnv> env;
        // The switch is set before start so the applet sees it. The optional is destroyed at the
        // end of the iteration, after the applet has been released.
        if (c.directAccess) env.emplace("KELO_ENABLE_DRA", "on");
        TestHost& a = start("twin_frame_mosaic", 1);
        // A design id is offset by 2000000, for example design id 17 becomes 2000017.
        const int id = c.id != 0 ? c.id : 2000000 + designId("Device1_Process0_Buffer_0_XMirror");
        host::clearAccessLog();
        // Register 260 is preset to 0x1234, so a read through id 1000260 on the register route
        // must return that value.
        ASSERT_TRUE(kelo::sim::hw::preset(testBoard(), 260, 0x1234));
        uint64_t value = 0;
        // Port 1 is passed so the host record can show it as dmaIndex 1.
        EXPECT_EQ(a.x().Fg_getParameterWithType(a.fg(), id, &value, 1, FG_PARAM_TYPE_UINT32_T), c.code);
        if (c.route == registerRoute) {
            EXPECT_EQ(value, 0x1234u);
        }
        EXPECT_EQ(a.lastError(), c.code);
        const auto log = host::accessLog();
        // Only the host route touches the access log. 2000000 itself is not above the threshold,
        // so it falls to the SDK dispatch and is refused there.
        EXPECT_EQ(log.size(), c.route == hostRoute ? 1u : 0u);
        if (c.route == hostRoute && !log.empty()) {
            EXPECT_EQ(log[0].name, "Device1_Process0_Buffer_0_XMirror");
            EXPECT_EQ(log[0].dmaIndex, 1u);
            EXPECT_EQ(log[0].type, FG_PARAM_TYPE_UINT32_T);
        }
        // Released inside the loop so the next case starts with its own switch setting.
        applet.reset();
    }
}

// Null value pointers are refused for both directions before any dispatch.
TEST_F(Dispatch, NullValuesAndUnknownPorts) {
    TestHost& a = start("solo_frame_mosaic");
    EXPECT_EQ(a.x().Fg_setParameterWithType(a.fg(), idOf(FG_TIMEOUT), nullptr, 0, FG_PARAM_TYPE_UINT32_T),
              kErrInvalidParameter);
    EXPECT_EQ(a.lastError(), kErrInvalidParameter);
    EXPECT_EQ(a.x().Fg_getParameterWithType(a.fg(), idOf(FG_TIMEOUT), nullptr, 0, FG_PARAM_TYPE_UINT32_T),
              kErrInvalidParameter);
    // solo_frame_mosaic has only port 0. 0xFFFFFFFF also checks that a very large unsigned port is
    // refused.
    for (unsigned port : {1u, 2u, 0xFFFFFFFFu}) {
        EXPECT_EQ(set(a, idOf(FG_TIMEOUT), port, uint32_t(5000), FG_PARAM_TYPE_UINT32_T), kErrInvalidParameter);
        int code = 0;
        // Passing a code pointer silences get's own EXPECT, and the zero-initialised value comes
        // back unchanged.
        EXPECT_EQ(get<uint32_t>(a, idOf(FG_TIMEOUT), port, FG_PARAM_TYPE_UINT32_T, &code), 0u);
        EXPECT_EQ(code, kErrInvalidParameter);
        EXPECT_EQ(a.lastError(), kErrInvalidParameter);
    }
    // None of the refusals reached the host.
    EXPECT_TRUE(host::accessLog().empty());
}

// Refusals are logged at level 4 in the applet's logger, and only while the
// logger passes that level; the codes stay the same.
TEST(DispatchRefusals, LogTheirTextAtLevel4) {
    // This test does not use the fixture, so it resets the host itself.
    host::reset();
    StagedRoot root("twin_frame_mosaic", true);
    // The relay captures the lines the applet logs so that their logger, level and text can be
    // checked.
    TraceRelay relay(root);
    const char* logger = "kelo.wrapper.twin_frame_mosaic";
    TestHost a("twin_frame_mosaic", root.plugin());
    ASSERT_EQ(a.start(1), 0);

    struct Case {
        bool write;
        int id;
        unsigned port;
        int code;
        const char* text;  // null: nothing logged
    };
    // The cases cover writes to read-only ids, including 24114, which the log calls
    // FG_PARAM_DESCR. The FG_LINEPERIODE id, which the log shows as 96, is unknown in both
    // directions, and register id 1000005 is refused as an unknown SDK parameter. Port refusals
    // log nothing.
    const Case cases[] = {
        {true, idOf(FG_NR_OF_PROCESSES), 0, kErrNoAccess,
         "trying to set read-only SDK parameter 'FG_NR_OF_PROCESSES' on process 0!"},
        {true, idOf(FG_CAMSTATUS), 1, kErrNoAccess,
         "trying to set read-only SDK parameter 'FG_CAMSTATUS' on process 1!"},
        {true, 24114, 0, kErrNoAccess, "trying to set read-only SDK parameter 'FG_PARAM_DESCR' on process 0!"},
        {true, idOf(FG_LINEPERIODE), 0, kErrInvalidParameter, "trying to set unknown SDK parameter '96' on process 0!"},
        {false, idOf(FG_LINEPERIODE), 1, kErrInvalidParameter,
         "trying to get unknown SDK parameter '96' on process 1!"},
        {true, 1000005, 0, kErrInvalidParameter, "trying to set unknown SDK parameter '1000005' on process 0!"},
        {true, idOf(FG_TIMEOUT), 2, kErrInvalidParameter, nullptr},
        {false, idOf(FG_TIMEOUT), 7, kErrInvalidParameter, nullptr},
    };
    // At threshold 4 the level-4 refusal lines pass. At 5 they are dropped, while the codes stay
    // the same.
    for (unsigned threshold : {4u, 5u}) {
        relay.setThreshold(logger, threshold);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.id) + " threshold " + std::to_string(threshold));
            relay.clear();
            uint64_t value = 0;
            const auto& x = a.x();
            // All calls use the INT32 type, so only the id, port and direction decide the refusal.
            const int code = c.write ? x.Fg_setParameterWithType(a.fg(), c.id, &value, c.port, FG_PARAM_TYPE_INT32_T)
                                     : x.Fg_getParameterWithType(a.fg(), c.id, &value, c.port, FG_PARAM_TYPE_INT32_T);
            EXPECT_EQ(code, c.code);
            const auto lines = relay.messages();
            if (c.text == nullptr || threshold > 4) {
                EXPECT_TRUE(lines.empty());
            } else {
                // Exactly one line per refusal, in the applet's logger at level 4.
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(lines[0].logger, logger);
                EXPECT_EQ(lines[0].level, 4u);
                EXPECT_EQ(lines[0].text, logText(c.text));
            }
        }
    }
}

// ============================================================ answer kinds

TEST_F(Dispatch, ProcessCountAnswersOnAnyPort) {
    // Port 7 exists on neither deliverable, yet the process count is answered, and from the
    // plug-in without a host access.
    for (auto [deliverable, count] : {std::pair{"twin_scan_mono", 2}, std::pair{"solo_frame_color", 1}}) {
        TestHost& a = start(deliverable);
        EXPECT_EQ(get<int32_t>(a, idOf(FG_NR_OF_PROCESSES), 7, FG_PARAM_TYPE_INT32_T), count);
        EXPECT_TRUE(host::accessLog().empty());
    }
}

// The host answers its own ids with the caller's port and type; the DMA
// status is asked for the process with type 2 whatever the caller passed.
TEST_F(Dispatch, HostAnsweredIds) {
    TestHost& a = start("twin_frame_mono");
    struct Case {
        int id;
        unsigned port;
        FgParamTypes type;
        FgParamTypes typeAsked;
    };
    const Case cases[] = {
        {idOf(FG_NR_OF_DMAS), 0, FG_PARAM_TYPE_UINT32_T, FG_PARAM_TYPE_UINT32_T},
        {idOf(FG_NR_OF_CAMS), 1, FG_PARAM_TYPE_INT64_T, FG_PARAM_TYPE_INT64_T},
        {idOf(FG_DMA_PORT), 1, FG_PARAM_TYPE_UINT32_T, FG_PARAM_TYPE_UINT32_T},
        {idOf(FG_APC_STOP_TIMEOUT), 0, FG_PARAM_TYPE_INT32_T, FG_PARAM_TYPE_INT32_T},
        {idOf(FG_DMASTATUS), 1, FG_PARAM_TYPE_DOUBLE, FG_PARAM_TYPE_UINT32_T},
    };
    Fg_Struct_s* inner = const_cast<Fg_Struct_s*>(host::newestHandle());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        uint64_t direct = 0;
        // The host is asked directly first, with the type the plug-in is expected to pass on, to
        // get the reference value.
        ASSERT_EQ(::Fg_getParameterWithType(inner, c.id, &direct, c.port, c.typeAsked), 0);
        host::clearAccessLog();
        uint64_t value = 0;
        // For FG_DMASTATUS the caller passes DOUBLE, but the log must show UINT32 in the host
        // request.
        ASSERT_EQ(a.x().Fg_getParameterWithType(a.fg(), c.id, &value, c.port, c.type), 0);
        EXPECT_EQ(value, direct);
        const auto log = host::accessLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].id, c.id);
        EXPECT_EQ(log[0].dmaIndex, c.port);
        EXPECT_EQ(log[0].type, c.typeAsked);
    }
    // One host failure is injected for the next get of FG_NR_OF_CAMS. Its code must come back
    // unchanged and become the last error.
    host::injectFailure("FG_NR_OF_CAMS", -4711, host::Op::Get, 1);
    int code = 0;
    get<uint32_t>(a, idOf(FG_NR_OF_CAMS), 0, FG_PARAM_TYPE_UINT32_T, &code);
    EXPECT_EQ(code, -4711);
    EXPECT_EQ(a.lastError(), -4711);
}

TEST_F(Dispatch, ConstantsPerDeliverable) {
    struct Case {
        const char* deliverable;
        int32_t pixelDepth, lutInBits, lutOutBits;
    };
    const Case cases[] = {
        {"twin_frame_mosaic", 14, 14, 14}, {"twin_frame_color", 16, 14, 16}, {"twin_frame_mono", 16, 14, 16},
        {"twin_scan_color", 16, 14, 16},   {"twin_scan_mono", 16, 14, 16},   {"solo_frame_mosaic", 14, 14, 14},
        {"solo_scan_color", 16, 14, 16},   {"solo_frame_color", 16, 14, 16}, {"solo_scan_mono", 16, 16, 16},
        {"solo_frame_mono", 16, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deliverable);
        TestHost& a = start(c.deliverable);
        // Twin deliverables have port 1, so the per-port answers are also checked on the higher
        // port.
        const unsigned lastPort = std::string_view(c.deliverable).starts_with("twin") ? 1 : 0;
        EXPECT_EQ(get<int32_t>(a, idOf(FG_APPLET_VERSION), lastPort, FG_PARAM_TYPE_INT32_T), 2);
        EXPECT_EQ(get<int32_t>(a, idOf(FG_APPLET_REVISION), 0, FG_PARAM_TYPE_INT32_T), 1);
        EXPECT_EQ(get<int32_t>(a, idOf(FG_LUT_IMPLEMENTATION_TYPE), 0, FG_PARAM_TYPE_INT32_T), 0);
        EXPECT_EQ(get<int32_t>(a, idOf(FG_PIXELDEPTH), lastPort, FG_PARAM_TYPE_INT32_T), c.pixelDepth);
        EXPECT_EQ(get<int32_t>(a, idOf(FG_LUT_IN_BITS), 0, FG_PARAM_TYPE_INT32_T), c.lutInBits);
        EXPECT_EQ(get<int32_t>(a, idOf(FG_LUT_OUT_BITS), 0, FG_PARAM_TYPE_INT32_T), c.lutOutBits);
    }
}

// Values the object holds: board-wide routing (the same on both ports), the
// applied simulator width, and values computed from them.
TEST_F(Dispatch, HeldAndComputedValues) {
    struct Case {
        const char* deliverable;
        int id;
        unsigned port;
        double expected;
    };
    const Case cases[] = {
        {"twin_frame_mosaic", idOf(FG_TRIGGEROUT_SELECT_GPO_4), 0, 6},
        {"twin_frame_mosaic", idOf(FG_TRIGGEROUT_SELECT_GPO_4), 1, 6},
        {"solo_frame_mono", idOf(FG_TRIGGEROUT_SELECT_FRONT_GPO_1), 0, 61},
        {"twin_frame_mosaic", idOf(FG_CAMERASIMULATOR_WIDTH), 1, 1024},
        {"twin_frame_mosaic", idOf(FG_CAMERASIMULATOR_LINE_GAP), 0, 0},
        {"twin_frame_mosaic", idOf(FG_CAMERASIMULATOR_FRAME_GAP), 0, 0},
        {"twin_frame_mosaic", idOf(FG_TRIGGER_FRAMESPERSECOND), 1, 8.0},
        {"twin_scan_color", idOf(FG_TRIGGEROUT_GPO_4_SOURCE), 0, 2012},
        {"twin_scan_color", idOf(FG_TRIGGEROUT_GPO_4_SOURCE), 1, 2012},
        {"twin_scan_color", idOf(FG_DIGIO_OUTPUT), 1, 3},
        {"solo_scan_mono", idOf(FG_TRIGGEROUT_GPO_5_SOURCE), 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deliverable) + " " + std::to_string(c.id) + " port " + std::to_string(c.port));
        TestHost& a = start(c.deliverable, 1);
        // Only the frame rate is read as a double. The others are read as int32 and compared with
        // the expected value cast to int32.
        const bool isDouble = c.id == idOf(FG_TRIGGER_FRAMESPERSECOND);
        if (isDouble)
            EXPECT_DOUBLE_EQ(get<double>(a, c.id, c.port, FG_PARAM_TYPE_DOUBLE), c.expected);
        else
            EXPECT_EQ(get<int32_t>(a, c.id, c.port, FG_PARAM_TYPE_INT32_T), int32_t(c.expected));
        // Held and computed values are answered without any host access.
        EXPECT_TRUE(host::accessLog().empty());
    }
}

// Lookup-table elements: a range must lie within the channel and bring a
// place for 32-bit elements; a single element must lie within the channel.
TEST_F(Dispatch, LookupTableElements) {
    struct Case {
        const char* deliverable;
        int id;
        bool range;
        uint32_t index, count;
        int32_t vtype;
        bool nullValues;
        int code;
    };
    // The cases show the red channel of twin_frame_mosaic holding 16384 elements. 16000 + 384 ends
    // exactly at the end, 385 goes one past, and index 16384 is refused even with count 0. Only
    // 32-bit element types are accepted, a null element pointer is refused, and the gray channel
    // of solo_frame_mono holds 65536 elements, with 65000 + 536 fitting exactly. The red channel
    // is refused on the mono deliverable.
    const int red = idOf(FG_LUT_VALUE_RED), gray = idOf(FG_LUT_VALUE);
    const Case cases[] = {
        {"twin_frame_mosaic", red, true, 16000, 384, FG_PARAM_TYPE_UINT32_T, false, 0},
        {"twin_frame_mosaic", red, true, 16000, 385, FG_PARAM_TYPE_UINT32_T, false, kErrInvalidParameter},
        {"twin_frame_mosaic", red, true, 16384, 0, FG_PARAM_TYPE_UINT32_T, false, kErrInvalidParameter},
        {"twin_frame_mosaic", red, true, 0, 0, FG_PARAM_TYPE_INT32_T, false, 0},
        {"twin_frame_mosaic", red, true, 0, 4, FG_PARAM_TYPE_UINT64_T, false, kErrInvalidParameter},
        {"twin_frame_mosaic", red, true, 0, 4, FG_PARAM_TYPE_DOUBLE, false, kErrInvalidParameter},
        {"twin_frame_mosaic", red, true, 0, 4, FG_PARAM_TYPE_INT32_T, true, kErrInvalidParameter},
        {"twin_frame_mosaic", red, false, 16383, 0, 0, false, 0},
        {"twin_frame_mosaic", red, false, 16384, 0, 0, false, kErrInvalidParameter},
        {"solo_frame_mono", gray, false, 65535, 0, 0, false, 0},
        {"solo_frame_mono", gray, false, 65536, 0, 0, false, kErrInvalidParameter},
        {"solo_frame_mono", gray, true, 65000, 536, FG_PARAM_TYPE_INT32_T, false, 0},
        {"solo_frame_mono", red, false, 0, 0, 0, false, kErrInvalidParameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deliverable) + " index " + std::to_string(c.index) + " count " +
                     std::to_string(c.count) + " vtype " + std::to_string(c.vtype));
        TestHost& a = start(c.deliverable, 1);
        // 600 sentinel elements are more than the largest count, 536, so any write past the count
        // would show.
        std::vector<int32_t> values(600, 0x5A5A5A5A);
        int code = 0;
        if (c.range) {
            FieldParameterAccess range{};
            range.vtype = c.vtype;
            range.index = c.index;
            range.count = c.count;
            range.p = c.nullValues ? nullptr : values.data();
            code = a.x().Fg_getParameterWithType(a.fg(), c.id, &range, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS);
            for (uint32_t i = 0; i < values.size(); ++i)
                EXPECT_EQ(values[i], code == 0 && i < c.count ? 0 : 0x5A5A5A5A) << i;
        } else {
            // A single element carries its value first, preset to the sentinel, then its index.
            FieldParameterInt_s element{0x5A5A5A5A, c.index};
            code = a.x().Fg_getParameterWithType(a.fg(), c.id, &element, 0, FG_PARAM_TYPE_UINT32_T);
            // The element is read as 0 only on success, and left at the sentinel otherwise.
            EXPECT_EQ(element.value, code == 0 ? 0 : 0x5A5A5A5A);
        }
        EXPECT_EQ(code, c.code);
    }
}

// ============================================================ strings

TEST_F(Dispatch, StringsIntoTheCallersBufferOrHandedOut) {
    TestHost& a = start("solo_scan_mono");
    char buffer[64] = {};
    // CHAR_PTR copies the text into the caller's buffer.
    ASSERT_EQ(a.x().Fg_getParameterWithType(a.fg(), idOf(FG_HAP_FILE), buffer, 0, FG_PARAM_TYPE_CHAR_PTR), 0);
    EXPECT_STREQ(buffer, "solo_scan_mono.hap");

    char* first = nullptr;
    char* second = nullptr;
    // CHAR_PTR_PTR hands out a new pointer per call, which the applet owns until it is released.
    ASSERT_EQ(a.x().Fg_getParameterWithType(a.fg(), idOf(FG_HAP_FILE), &first, 0, FG_PARAM_TYPE_CHAR_PTR_PTR), 0);
    ASSERT_EQ(a.x().Fg_getParameterWithType(a.fg(), idOf(FG_LUT_CUSTOM_FILE), &second, 0, FG_PARAM_TYPE_CHAR_PTR_PTR),
              0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first, "solo_scan_mono.hap");
    // The custom lookup-table file name is empty on a fresh start.
    EXPECT_STREQ(second, "");
    EXPECT_TRUE(host::accessLog().empty());

    const auto release = [&](int id, void* pointer, unsigned port) {
        return a.x().Fg_freeParameterStringWithType(a.fg(), id, pointer, port, FG_PARAM_TYPE_CHAR_PTR_PTR);
    };
    // An unknown port refuses even an owned pointer; any id of the applet's
    // range releases it.
    EXPECT_EQ(release(idOf(FG_HAP_FILE), first, 1), kErrInvalidParameter);
    EXPECT_EQ(a.lastError(), kErrInvalidParameter);
    set(a, idOf(FG_TIMEOUT), 0, uint32_t(5000), FG_PARAM_TYPE_UINT32_T);
    // The timeout set just before resets the last error. An id other than the one the string was
    // fetched with, here FG_WIDTH, still releases it.
    EXPECT_EQ(release(idOf(FG_WIDTH), first, 0), 0);
    EXPECT_EQ(a.lastError(), 0);
    // A pointer that was already released is no longer owned and is refused.
    EXPECT_EQ(release(idOf(FG_HAP_FILE), first, 0), kErrInvalidParameter);
    EXPECT_EQ(a.lastError(), kErrInvalidParameter);
    char foreign[] = "foreign";
    // A pointer the applet never handed out is refused.
    EXPECT_EQ(release(idOf(FG_HAP_FILE), foreign, 0), kErrInvalidParameter);
    // The host's own string ids go to the host, which does not know the
    // pointer; the last error stays.
    set(a, idOf(FG_TIMEOUT), 0, uint32_t(5000), FG_PARAM_TYPE_UINT32_T);
    // The host answers with its own code, and the last error keeps the 0 left by the preceding
    // set.
    EXPECT_EQ(release(idOf(FG_NR_OF_PROCESSES), second, 0), host::kNotOwned);
    EXPECT_EQ(a.lastError(), 0);
    // The host's refusal did not release the pointer, so the applet still owns it and releases it
    // here.
    EXPECT_EQ(release(idOf(FG_LUT_CUSTOM_FILE), second, 0), 0);
}

TEST_F(Dispatch, ParameterDescriptionByName) {
    TestHost& a = start("twin_frame_color");
    const std::string width = "Width of the transferred image region in pixels.";
    for (unsigned port : {0u, 1u}) {
        // The buffer carries the parameter name in, and the description is written over it.
        char buffer[256] = "FG_WIDTH";
        ASSERT_EQ(a.x().Fg_getParameterWithType(a.fg(), 24114, buffer, port, FG_PARAM_TYPE_CHAR_PTR), 0);
        EXPECT_EQ(buffer, width);
        std::strcpy(buffer, "FG_NO_SUCH_NAME");
        ASSERT_EQ(a.x().Fg_getParameterWithType(a.fg(), 24114, buffer, port, FG_PARAM_TYPE_CHAR_PTR), 0);
        // An unknown name still succeeds and answers "-".
        EXPECT_STREQ(buffer, "-");

        // Type 22: the address of a new copy replaces the start of the name.
        std::strcpy(buffer, "FG_WIDTH");
        ASSERT_EQ(a.x().Fg_getParameterWithType(a.fg(), 24114, buffer, port, FG_PARAM_TYPE_CHAR_PTR_PTR), 0);
        char* copy = nullptr;
        // The pointer is copied out of the buffer's first bytes, because the buffer holds its
        // bytes rather than a typed pointer.
        std::memcpy(&copy, buffer, sizeof copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy, width);
        // The copy is released through the same id and port it was obtained with.
        EXPECT_EQ(a.x().Fg_freeParameterStringWithType(a.fg(), 24114, copy, port, FG_PARAM_TYPE_CHAR_PTR_PTR), 0);
    }
}

// ============================================================ the lock

// A typed call made from inside a host access of another typed call on the
// same thread meets the lock's logic error; the outer call completes.
TEST_F(Dispatch, NestedTypedCallRaisesTheLocksLogicError) {
    TestHost& a = start("twin_scan_color");
    std::string refusal;
    // The hook runs inside the host access of the outer set. The inner call's logic_error is
    // caught here so the outer call can continue.
    host::setAccessHook([&](const host::AccessRecord&) {
        uint32_t value = 0;
        try {
            a.x().Fg_getParameterWithType(a.fg(), idOf(FG_TIMEOUT), &value, 0, FG_PARAM_TYPE_UINT32_T);
        } catch (const std::logic_error& e) {
            refusal = e.what();
        }
    });
    EXPECT_EQ(set(a, idOf(FG_TIMEOUT), 0, uint32_t(5000), FG_PARAM_TYPE_UINT32_T), 0);
    // The hook is cleared before the read below, otherwise that read would trigger it too.
    host::setAccessHook({});
    EXPECT_EQ(refusal, "GenericLock object got lock but is already marked as locked");
    // The outer write stored 5000 despite the refused inner call.
    EXPECT_EQ(get<uint32_t>(a, idOf(FG_TIMEOUT), 0, FG_PARAM_TYPE_UINT32_T), 5000u);
}

// Any other exception raised while a typed call or a configuration load
// runs (here by the host library) stays inside the plug-in: kErrAccessRefused, and the
// setter's cached value goes back.
TEST_F(Dispatch, OtherExceptionsAnswerMinus2031) {
    TestHost& a = start("twin_scan_color");
    TempDir dir;
    const std::string file = dir.path("saved.mcf");
    // The configuration is saved while no hook is set, so the later load has a file to read.
    ASSERT_EQ(a.x().Fg_saveConfig(a.fg(), file.c_str()), 0);
    // From here every host access throws bad_alloc.
    host::setAccessHook([](const host::AccessRecord&) { throw std::bad_alloc(); });
    EXPECT_EQ(set(a, idOf(FG_TIMEOUT), 0, uint32_t(5000), FG_PARAM_TYPE_UINT32_T), kErrAccessRefused);
    EXPECT_EQ(a.lastError(), kErrAccessRefused);
    EXPECT_EQ(a.x().Fg_loadConfig(a.fg(), file.c_str()), kErrAccessRefused);
    EXPECT_EQ(a.lastError(), kErrAccessRefused);
    host::setAccessHook({});
    // 1000000 is the value a fresh start reads, as the port-0 check in the timeout test also
    // shows, so the refused set was rolled back.
    EXPECT_EQ(get<uint32_t>(a, idOf(FG_TIMEOUT), 0, FG_PARAM_TYPE_UINT32_T), 1000000u);
}

// Each thread writes and reads back its own port while the other does the
// same and both fetch and release strings.
TEST_F(Dispatch, TwoThreadsStayConsistent) {
    TestHost& a = start("twin_frame_mono");
    const auto hammer = [&](unsigned port, std::vector<std::string>& faults) {
        for (uint32_t i = 0; i < 200; ++i) {
            // Port 0 writes even values 1000, 1002, and so on, and port 1 writes odd values 1001,
            // 1003, and so on. A value leaking from the other port shows as a mismatch.
            const uint32_t timeout = 1000 + 2 * i + port;
            if (set(a, idOf(FG_TIMEOUT), port, timeout, FG_PARAM_TYPE_UINT32_T) != 0)
                faults.push_back("set " + std::to_string(timeout));
            uint32_t back = 0;
            a.x().Fg_getParameterWithType(a.fg(), idOf(FG_TIMEOUT), &back, port, FG_PARAM_TYPE_UINT32_T);
            if (back != timeout) faults.push_back("read " + std::to_string(back) + " for " + std::to_string(timeout));
            char* text = nullptr;
            a.x().Fg_getParameterWithType(a.fg(), idOf(FG_HAP_FILE), &text, port, FG_PARAM_TYPE_CHAR_PTR_PTR);
            // The release here passes id 0 and must succeed like any other.
            if (text == nullptr || std::strcmp(text, "twin_frame_mono.hap") != 0 ||
                a.x().Fg_freeParameterStringWithType(a.fg(), 0, text, port, FG_PARAM_TYPE_CHAR_PTR_PTR) != 0)
                faults.push_back("string");
        }
    };
    std::vector<std::string> faults0, faults1;
    // The second thread works on port 1 with its own fault list, so the two threads share no test
    // state.
    std::thread other([&] { hammer(1, faults1); });
    hammer(0, faults0);
    other.join();
    EXPECT_TRUE(faults0.empty()) << faults0.front();
    EXPECT_TRUE(faults1.empty()) << faults1.front();
}

// ============================================================ timeout and image selector

TEST_F(Dispatch, TimeoutIsCheckedAndHandedToTheHost) {
    TestHost& a = start("twin_frame_color");
    struct Case {
        uint32_t value;
        int code;
    };
    // The boundaries fix the accepted range at 2 to 2147483646: 1 and 2147483647 are refused, 2
    // and 2147483646 are accepted.
    for (const Case c :
         {Case{1, kErrValueRefused}, Case{2147483647, kErrValueRefused}, Case{2, 0}, Case{2147483646, 0}}) {
        SCOPED_TRACE(c.value);
        host::clearAccessLog();
        // The value is read as unsigned 32-bit whatever type comes with it.
        EXPECT_EQ(set(a, idOf(FG_TIMEOUT), 1, c.value, FG_PARAM_TYPE_DOUBLE), c.code);
        // An accepted value makes exactly one host write, typed UINT32 and logged as decimal text.
        // A refused value makes none.
        const auto writes = accessesOf("Fg_setParameterWithType");
        ASSERT_EQ(writes.size(), c.code == 0 ? 1u : 0u);
        if (c.code == 0) {
            EXPECT_EQ(writes[0].name, "FG_TIMEOUT");
            EXPECT_EQ(writes[0].dmaIndex, 1u);
            EXPECT_EQ(writes[0].type, FG_PARAM_TYPE_UINT32_T);
            EXPECT_EQ(writes[0].value, std::to_string(c.value));
        }
    }
    // Port 1 keeps the last accepted value. Port 0 still holds its start value.
    EXPECT_EQ(get<uint32_t>(a, idOf(FG_TIMEOUT), 1, FG_PARAM_TYPE_UINT32_T), 2147483646u);
    EXPECT_EQ(get<uint32_t>(a, idOf(FG_TIMEOUT), 0, FG_PARAM_TYPE_UINT32_T), 1000000u);

    // A host that refuses keeps the old value cached.
    host::injectFailure("FG_TIMEOUT", -4711, host::Op::Set, 1);
    // The injected code comes back unchanged, and the cached value is not replaced.
    EXPECT_EQ(set(a, idOf(FG_TIMEOUT), 1, uint32_t(77), FG_PARAM_TYPE_UINT32_T), -4711);
    EXPECT_EQ(get<uint32_t>(a, idOf(FG_TIMEOUT), 1, FG_PARAM_TYPE_UINT32_T), 2147483646u);
}

// The phase stays below the period; a refused write keeps both values and
// writes nothing to the design.
TEST_F(Dispatch, ImageSelectorPeriodAndPhase) {
    TestHost& a = start("twin_scan_mono");
    const int period = idOf(FG_IMG_SELECT_PERIOD), phase = idOf(FG_IMG_SELECT);
    struct Step {
        int id;
        uint32_t value;
        int code;
        uint32_t periodAfter, phaseAfter;
    };
    // Period starts at 1 and phase at 0, so phase 1 is refused because it is not below period 1,
    // and period 0 is refused. Period 3 is refused while phase is 3 but accepted once phase is 2.
    // 256 is the highest accepted period and 255 the highest phase.
    const Step steps[] = {
        {phase, 1, kErrValueRefused, 1, 0},
        {period, 0, kErrValueRefused, 1, 0},
        {period, 4, 0, 4, 0},
        {phase, 3, 0, 4, 3},
        {period, 3, kErrValueRefused, 4, 3},
        {phase, 2, 0, 4, 2},
        {period, 3, 0, 3, 2},
        {period, 256, 0, 256, 2},
        {phase, 255, 0, 256, 255},
        {period, 257, kErrValueRefused, 256, 255},
        {phase, 256, kErrValueRefused, 256, 255},
    };
    const char* periodName = "Device1_Process1_ImageSelector_FG_IMG_SELECT_PERIOD_Divisor";
    const char* phaseName = "Device1_Process1_ImageSelector_FG_IMG_SELECT_PHASE_Number";
    for (const Step& s : steps) {
        SCOPED_TRACE((s.id == period ? "period " : "phase ") + std::to_string(s.value));
        host::clearAccessLog();
        // Every step runs on port 1, which these design names belong to.
        EXPECT_EQ(set(a, s.id, 1, s.value, FG_PARAM_TYPE_UINT32_T), s.code);
        EXPECT_EQ(get<uint32_t>(a, period, 1, FG_PARAM_TYPE_UINT32_T), s.periodAfter);
        EXPECT_EQ(get<uint32_t>(a, phase, 1, FG_PARAM_TYPE_UINT32_T), s.phaseAfter);
        const auto writes = accessesOf("Fg_setParameterWithType");
        // One design write per accepted step and none for a refused one.
        ASSERT_EQ(writes.size(), s.code == 0 ? 1u : 0u);
        if (s.code == 0) {
            EXPECT_EQ(writes[0].name, s.id == period ? periodName : phaseName);
            EXPECT_EQ(writes[0].dmaIndex, 1u);
        }
    }
    // The host's design values end at the last accepted period and phase.
    EXPECT_EQ(host::peekUnsigned(periodName), std::optional<uint64_t>(256));
    EXPECT_EQ(host::peekUnsigned(phaseName), std::optional<uint64_t>(255));
    // Port 0 is untouched.
    EXPECT_EQ(get<uint32_t>(a, period, 0, FG_PARAM_TYPE_UINT32_T), 1u);

    // A design write the host refuses restores the cached value.
    host::injectFailure(periodName, -4712, host::Op::Set, 1);
    // Phase 7 is below 256 and accepted, and period 8 would keep phase 7 below it. The refusal
    // therefore comes only from the injected host failure, and the cached period stays 256.
    EXPECT_EQ(set(a, phase, 1, uint32_t(7), FG_PARAM_TYPE_UINT32_T), 0);
    EXPECT_EQ(set(a, period, 1, uint32_t(8), FG_PARAM_TYPE_UINT32_T), -4712);
    EXPECT_EQ(get<uint32_t>(a, period, 1, FG_PARAM_TYPE_UINT32_T), 256u);
}

}  // namespace
