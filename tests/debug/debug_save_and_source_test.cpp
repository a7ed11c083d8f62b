// The debug interface's request to the host to save the grabber's
// configuration, and the selection of a debug entry that start-up could not
// read whole. The same program runs with a host that lacks Fg_saveConfig
// (KELO_HOST_VARIANT "no_saveconfig").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScopedEnvironment.h"
#include "StartedApplet.h"
#include "TempDir.h"
#include "TestErrorCodes.h"
#include "kelo_sim/hostlib_control.h"

namespace kelo::test {
namespace {

using applet::catalogue::SdkParam;
using enum SdkParam;
namespace host = sim::host;

std::vector<host::Call> hostSaves() {
    std::vector<host::Call> saves;
    for (const host::Call& c : host::calls())
        if (c.entry == "Fg_saveConfig") saves.push_back(c);
    return saves;
}

// The host's save gets the inner handle and the path; its failure is the
// call's answer and the cached path goes back; without the host entry the
// answer is kErrNoAccess and nothing is called.
TEST(DebugSaveConfig, AsksTheHostAndReportsItsAnswer) {
    const bool hostCanSave = hostVariant() != "no_saveconfig";
    TempDir dir;
    StartedApplet a("twin_frame_color");
    host::clearCalls();
    const std::string first = dir.path("grabber.mcf");
    for (unsigned port : {0u, 1u}) {
        SCOPED_TRACE(port);
        host::clearCalls();
        const int answer = a.setText(FG_DEBUGSAVECONFIG, first, port);
        if (!hostCanSave) {
            EXPECT_EQ(answer, kErrNoAccess);
            EXPECT_EQ(a.lastError(), kErrNoAccess);
            EXPECT_TRUE(hostSaves().empty());
            EXPECT_EQ(a.text(FG_DEBUGSAVECONFIG, port), "");
            continue;
        }
        EXPECT_EQ(answer, 0);
        const auto saves = hostSaves();
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_EQ(saves[0].handle, host::newestHandle());
        EXPECT_EQ(saves[0].text, first);
        EXPECT_TRUE(std::filesystem::is_regular_file(first));
        EXPECT_EQ(a.text(FG_DEBUGSAVECONFIG, port), first);

        // A save the host cannot write: its code, and the previous path.
        const std::string unwritable = dir.path("missing/grabber.mcf");
        EXPECT_EQ(a.setText(FG_DEBUGSAVECONFIG, unwritable, port), host::kWriteFailed);
        EXPECT_EQ(a.lastError(), host::kWriteFailed);
        EXPECT_EQ(a.text(FG_DEBUGSAVECONFIG, port), first);
    }
}

// One debug entry of port 1 not read whole at start-up (a kind the applet
// does not know, a path the design lacks): the design still counts it, but
// selecting it is refused as not understood, and no design name is formed
// from it.
TEST(UnreadDebugEntry, IsNeverSelected) {
    if (hostVariant() != "") GTEST_SKIP() << "default host only";
    std::ifstream in(std::string(KELO_DESIGNS_DIR) + "/twin_frame_mono.hap");
    std::stringstream original;
    original << in.rdbuf();
    struct Case {
        const char* line;
        const char* replacement;
    };
    for (const Case c : {Case{"Device1_Process1_Debug_Type1 text ro \"InjectMonitor\"",
                              "Device1_Process1_Debug_Type1 text ro \"inject\""},
                         Case{"Device1_Process1_Debug_Path1 text ro \"Debug_PipelineOutput\"",
                              "Device1_Process1_Debug_Spare1 text ro \"Debug_PipelineOutput\""}}) {
        SCOPED_TRACE(c.replacement);
        std::string design = original.str();
        const size_t at = design.find(c.line);
        ASSERT_NE(at, std::string::npos);
        design.replace(at, std::string(c.line).size(), c.replacement);
        ExternalDesign external("twin_frame_mono", design);
        StartedApplet a("twin_frame_mono");
        EXPECT_EQ(a.setAs(FG_DEBUGSOURCE, 1u, 1, FG_PARAM_TYPE_UINT32_T), kErrAccessRefused);
        EXPECT_EQ(a.setAs(FG_DEBUGSOURCE, 2u, 1, FG_PARAM_TYPE_UINT32_T), kErrValueRefused);
        EXPECT_EQ(a.read<uint32_t>(FG_DEBUGSOURCE, 1, FG_PARAM_TYPE_UINT32_T), 0u);
        EXPECT_EQ(a.setAs(FG_DEBUGINENABLE, 1, 1, FG_PARAM_TYPE_INT32_T), 0);  // entry 0 was read whole
        for (const auto& r : host::accessLog())
            EXPECT_EQ(r.name.find("Device1_Process1__"), std::string::npos) << r.name;
        EXPECT_EQ(a.setAs(FG_DEBUGSOURCE, 1u, 0, FG_PARAM_TYPE_UINT32_T), 0);  // port 0 read both
    }
}

// The count the design reports now is a bound too, but never opens entries
// that start-up did not read.
TEST(UnreadDebugEntryTest, CountRaisedAfterStartUp) {
    if (hostVariant() != "") GTEST_SKIP();
    StartedApplet a("solo_frame_color");
    ASSERT_TRUE(host::pokeText("Device1_Process0_Debug_Entries", "9"));
    host::clearAccessLog();
    EXPECT_EQ(a.setAs(FG_DEBUGSOURCE, 2u, 0, FG_PARAM_TYPE_UINT32_T), kErrAccessRefused);
    EXPECT_EQ(a.setAs(FG_DEBUGSOURCE, 9u, 0, FG_PARAM_TYPE_UINT32_T), kErrValueRefused);
    for (const auto& r : host::accessLog())
        EXPECT_EQ(r.name.find("Device1_Process0__"), std::string::npos);
    ASSERT_TRUE(host::pokeText("Device1_Process0_Debug_Entries", "1"));
    EXPECT_EQ(a.setAs(FG_DEBUGSOURCE, 1u, 0, FG_PARAM_TYPE_UINT32_T), kErrValueRefused);
    EXPECT_EQ(a.setAs(FG_DEBUGSOURCE, 0u, 0, FG_PARAM_TYPE_UINT32_T), 0);
}

}  // namespace
}  // namespace kelo::test
