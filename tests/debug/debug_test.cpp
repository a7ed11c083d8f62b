// The debug interface end to end through the test host, on the design's two
// entries of each process: entry 0 "CameraInput" (Inject) and entry 1
// "PipelineOutput" (InjectMonitor).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "StartedApplet.h"
#include "TestErrorCodes.h"
#include "catalogue/SdkCatalogue.h"
#include "description/Fg_ParameterInfo.h"
#include "kelo_sim/hostlib_control.h"

namespace kelo::test {
namespace {

using applet::catalogue::sdkId;
using applet::catalogue::SdkParam;
using enum SdkParam;
namespace host = sim::host;

constexpr uint32_t kInject = 0;
constexpr uint32_t kMonitor = 1;

class Debug : public StartedApplet {
public:
    using StartedApplet::StartedApplet;

    template <class T>
    int set(SdkParam p, T value, unsigned port = 0, FgParamTypes type = FG_PARAM_TYPE_INT32_T) {
        return setAs(p, value, port, type);
    }
    template <class T>
    T get(SdkParam p, unsigned port = 0) {
        return read<T>(p, port, FG_PARAM_TYPE_UINT32_T);
    }
    RegisterInfo* record(SdkParam p, unsigned port = 0) {
        return findRegisterInfoByParamId(description(port), sdkId(p));
    }
    static std::string entryName(uint32_t entry, std::string_view suffix, unsigned port = 0) {
        return "Device1_Process" + std::to_string(port) + "_Debug_" +
               (entry == kInject ? "CameraInput" : "PipelineOutput") + std::string(suffix);
    }
    static std::vector<std::string> writes() {
        std::vector<std::string> out;
        for (const auto& r : host::accessLog())
            if (r.entry == "Fg_setParameterWithType") out.push_back(r.name + "=" + r.value);
        return out;
    }
};

// The source index must be below the design's entry count; the selected
// entry's kind sets the output enable's access word and the monitored
// pixel's maximum.
TEST(DebugSource, SelectionFollowsTheEntryCountAndKind) {
    Debug d("twin_frame_mono");
    for (unsigned port : {0u, 1u}) {
        EXPECT_EQ(d.set(FG_DEBUGSOURCE, 2u, port), kErrValueRefused);
        ASSERT_EQ(d.set(FG_DEBUGSOURCE, kMonitor, port), 0);
        EXPECT_EQ(d.get<uint32_t>(FG_DEBUGSOURCE, port), kMonitor);
        EXPECT_EQ(d.record(FG_DEBUGOUTENABLE, port)->access, 7);
        EXPECT_EQ(d.record(FG_DEBUGOUTPIXEL, port)->value.u32.max, 65535u);  // the design's maximum
        EXPECT_EQ(d.text(FG_DEBUGSOURCENAME, port), "PipelineOutput");
        ASSERT_EQ(d.set(FG_DEBUGSOURCE, kInject, port), 0);
        EXPECT_EQ(d.record(FG_DEBUGOUTENABLE, port)->access, 1);
        EXPECT_EQ(d.record(FG_DEBUGOUTPIXEL, port)->value.u32.max, 0u);
        EXPECT_EQ(d.text(FG_DEBUGSOURCENAME, port), "CameraInput");
    }
    // The count is read afresh at every selection.
    ASSERT_TRUE(host::pokeText("Device1_Process0_Debug_Entries", "0"));
    EXPECT_EQ(d.set(FG_DEBUGSOURCE, 0u), kErrValueRefused);
    ASSERT_TRUE(host::pokeText("Device1_Process0_Debug_Entries", "9"));  // never beyond the entries read
    EXPECT_EQ(d.set(FG_DEBUGSOURCE, 2u), kErrAccessRefused);
    EXPECT_EQ(d.get<uint32_t>(FG_DEBUGSOURCE), kInject);
}

// The enables share "_OperationMode": bit 0 input, bit 1 output (monitor
// entries only).
TEST(DebugEnables, OperationModeBits) {
    struct Case {
        uint32_t entry;
        SdkParam param;
        int32_t value;
        uint64_t modeBefore;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {kMonitor, FG_DEBUGINENABLE, 1, 2, {Debug::entryName(kMonitor, "_OperationMode") + "=3"}},
        {kMonitor, FG_DEBUGINENABLE, 0, 3, {Debug::entryName(kMonitor, "_OperationMode") + "=2"}},
        {kInject, FG_DEBUGINENABLE, 1, 0, {Debug::entryName(kInject, "_OperationMode") + "=1"}},
        {kMonitor, FG_DEBUGOUTENABLE, 0, 3, {Debug::entryName(kMonitor, "_OperationMode") + "=1"}},
        {kMonitor, FG_DEBUGOUTENABLE, 1, 0, {Debug::entryName(kMonitor, "_OperationMode") + "=2"}},
        {kInject, FG_DEBUGOUTENABLE, 0, 1, {}},
    };
    for (const Case& c : cases) {
        Debug d("solo_scan_color");
        ASSERT_EQ(d.set(FG_DEBUGSOURCE, c.entry), 0);
        ASSERT_TRUE(host::pokeUnsigned(Debug::entryName(c.entry, "_OperationMode"), c.modeBefore));
        host::clearAccessLog();
        EXPECT_EQ(d.set(c.param, c.value), 0);
        EXPECT_EQ(Debug::writes(), c.writes) << sdkId(c.param) << " := " << c.value;
        EXPECT_EQ(d.get<int32_t>(c.param), c.entry == kInject && c.param == FG_DEBUGOUTENABLE ? 0 : c.value);
        EXPECT_EQ(d.set(c.param, 2), kErrValueRefused);
    }
}

// Values, their checks and the design parameter each setter writes.
TEST(DebugInject, WritesAndChecks) {
    Debug d("twin_scan_mono");
    ASSERT_EQ(d.set(FG_DEBUGSOURCE, kMonitor, 1), 0);
    host::clearAccessLog();
    EXPECT_EQ(d.set(FG_DEBUGWRITEPIXEL, uint64_t(0x1FFFFFFFFFFFFFF), 1, FG_PARAM_TYPE_UINT64_T), 0);
    EXPECT_EQ(d.set(FG_DEBUGWRITEPIXEL, uint64_t(0x200000000000000), 1, FG_PARAM_TYPE_UINT64_T), kErrValueRefused);
    EXPECT_EQ(d.get<uint64_t>(FG_DEBUGWRITEPIXEL, 1), 0x1FFFFFFFFFFFFFFu);
    EXPECT_EQ(d.set(FG_DEBUGWRITEFLAG, 1, 1), 0);
    EXPECT_EQ(d.set(FG_DEBUGWRITEFLAG, 2, 1), kErrValueRefused);
    EXPECT_EQ(d.set(FG_DEBUGINSERT, 0, 1), kErrValueRefused);
    EXPECT_EQ(d.set(FG_DEBUGINSERT, 1, 1), 0);
    EXPECT_EQ(d.setText(FG_DEBUGFILE, "/data/frame.raw", 1), 0);
    const std::vector<std::string> expected = {
        Debug::entryName(kMonitor, "_Inject_WritePixel", 1) + "=144115188075855871",
        Debug::entryName(kMonitor, "_Inject_WriteFlag", 1) + "=1",
        Debug::entryName(kMonitor, "_Insert", 1) + "=1",
        Debug::entryName(kMonitor, "_DebugFile", 1) + "=/data/frame.raw",
    };
    EXPECT_EQ(Debug::writes(), expected);
    for (const auto& r : host::accessLog())
        if (r.entry != "Fg_getParameterIdByName") {
            EXPECT_EQ(r.dmaIndex, 1u) << r.name;
        }
    EXPECT_EQ(d.text(FG_DEBUGFILE, 1), "/data/frame.raw");

    // The file name reads back whole, up to the longest text a text
    // parameter holds.
    for (const std::size_t length : {600u, 1500u, 4095u}) {
        const std::string longName(length, 'x');
        ASSERT_EQ(d.setText(FG_DEBUGFILE, longName, 1), 0);
        EXPECT_EQ(d.text(FG_DEBUGFILE, 1), longName);
    }
}

// A read into the caller's own buffer writes at most 255 characters and the
// zero, whatever the path's length; a read that hands out a copy (type 22)
// gives the whole path.
TEST(DebugInject, DebugFileIntoTheCallersBufferIsBounded) {
    Debug d("twin_frame_color");
    constexpr size_t kBuffer = 4200;
    constexpr unsigned char kGuard = 0xA5;
    for (const size_t length : {15u, 254u, 255u, 256u, 1000u, 4095u}) {
        SCOPED_TRACE("path of " + std::to_string(length) + " characters");
        std::string path(length, 'p');
        path[0] = '/';
        path[length - 1] = 'z';
        ASSERT_EQ(d.setText(FG_DEBUGFILE, path, 1), 0);
        for (const FgParamTypes type : {FG_PARAM_TYPE_CHAR_PTR, FG_PARAM_TYPE_INT32_T}) {
            std::vector<unsigned char> buffer(kBuffer, kGuard);
            ASSERT_EQ(d.getRaw(FG_DEBUGFILE, buffer.data(), 1, type), 0);
            const size_t kept = std::min<size_t>(length, 255);
            EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + long(kept)), path.substr(0, kept));
            EXPECT_EQ(buffer[kept], 0);
            EXPECT_EQ(size_t(std::count(buffer.begin() + long(kept) + 1, buffer.end(), kGuard)), kBuffer - kept - 1)
                << "bytes written after the zero";
        }
        EXPECT_EQ(d.text(FG_DEBUGFILE, 1), path);
    }
}

// A refused design access is kErrAccessRefused and puts the cached value back.
TEST(DebugInject, RestoreOnARefusedAccess) {
    Debug d("solo_frame_color");
    host::injectFailure(Debug::entryName(kInject, "_Inject_WriteFlag"), kErrInjected, host::Op::Set);
    EXPECT_EQ(d.set(FG_DEBUGWRITEFLAG, 1), kErrAccessRefused);
    EXPECT_EQ(d.get<int32_t>(FG_DEBUGWRITEFLAG), 0);
    host::injectFailure(Debug::entryName(kInject, "_Inject_WritePixel"), kErrInjected, host::Op::Set);
    EXPECT_EQ(d.set(FG_DEBUGWRITEPIXEL, uint64_t(0x100000001), 0, FG_PARAM_TYPE_UINT64_T), kErrAccessRefused);
    EXPECT_EQ(d.get<uint64_t>(FG_DEBUGWRITEPIXEL), 0u);
    ASSERT_EQ(d.setText(FG_DEBUGFILE, "a"), 0);
    host::injectFailure(Debug::entryName(kInject, "_DebugFile"), kErrInjected, host::Op::Both);
    EXPECT_EQ(d.setText(FG_DEBUGFILE, "b"), kErrAccessRefused);
    int32_t ready = 0;
    EXPECT_EQ(
        d.plugin->x().Fg_getParameterWithType(d.plugin->fg(), sdkId(FG_DEBUGFILE), &ready, 0, FG_PARAM_TYPE_CHAR_PTR),
        kErrAccessRefused);
}

// The monitor values come from the design for a monitor entry and are 0
// without a read for an inject entry; the ready flag is read for both.
TEST(DebugMonitor, ValuesByKind) {
    Debug d("twin_frame_mosaic");
    ASSERT_TRUE(host::pokeUnsigned(Debug::entryName(kMonitor, "_XPosition", 1), 640));
    ASSERT_TRUE(host::pokeUnsigned(Debug::entryName(kMonitor, "_YPosition", 1), 480));
    ASSERT_TRUE(host::pokeUnsigned(Debug::entryName(kMonitor, "_PixelValue", 1), 4095));
    ASSERT_TRUE(host::pokeUnsigned(Debug::entryName(kInject, "_Inject_ReadyForInjection", 1), 0));
    host::clearAccessLog();
    EXPECT_EQ(d.get<uint32_t>(FG_DEBUGOUTXPOS, 1), 0u);
    EXPECT_EQ(d.get<uint32_t>(FG_DEBUGOUTPIXEL, 1), 0u);
    EXPECT_EQ(d.get<int32_t>(FG_DEBUGOUTENABLE, 1), 0);
    EXPECT_TRUE(host::accessLog().empty());
    EXPECT_EQ(d.get<int32_t>(FG_DEBUGREADY, 1), 0);
    ASSERT_EQ(d.set(FG_DEBUGSOURCE, kMonitor, 1), 0);
    EXPECT_EQ(d.get<uint32_t>(FG_DEBUGOUTXPOS, 1), 640u);
    EXPECT_EQ(d.get<uint32_t>(FG_DEBUGOUTYPOS, 1), 480u);
    EXPECT_EQ(d.get<uint32_t>(FG_DEBUGOUTPIXEL, 1), 4095u);
    EXPECT_EQ(d.get<int32_t>(FG_DEBUGREADY, 1), 1);
}

}  // namespace
}  // namespace kelo::test
