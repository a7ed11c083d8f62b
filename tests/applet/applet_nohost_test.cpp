// Start-up of a plug-in in a process that has no host library at all: the
// plug-in is staged without libhostlib5.so beside it.
#include <gtest/gtest.h>

#include "TestErrorCodes.h"
#include "TestHost.h"
#include "kelo_sim/design.h"

using namespace kelo::test;

TEST(NoHostLibrary, StartUpFailsWithMinus2031AndLogs) {
    StagedRoot root("solo_scan_mono", true);
    TraceRelay relay(root);
    relay.setThreshold("kelo.wrapper.solo_scan_mono", 6);
    TestHost applet("solo_scan_mono", root.plugin());

    EXPECT_EQ(applet.start(), kErrAccessRefused);
    EXPECT_EQ(applet.fg()->applet, nullptr);
    EXPECT_EQ(applet.x().Std_entry(testBoard(), nullptr, 0), nullptr);
    EXPECT_EQ(kelo::sim::liveDesignCount(), 0);

    const auto logged = relay.messages();
    ASSERT_EQ(logged.size(), 2u);  // once per attempt
    for (const auto& line : logged) {
        EXPECT_EQ(line.logger, "kelo.wrapper.solo_scan_mono");
        EXPECT_EQ(line.level, 6u);
        EXPECT_EQ(line.text, logText("error opening dll 'libhostlib5.so'"));
    }
}
