// A configuration file whose simulator height is 0: the height never
// reaches the design, and frame-rate mode keeps working after the load.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "StartedApplet.h"
#include "TempDir.h"
#include "kelo_sim/hostlib_control.h"

namespace kelo::test {
namespace {

using applet::catalogue::SdkParam;
using enum SdkParam;
namespace host = sim::host;

TEST(SimulatorLoadedHeight, ZeroNeverReachesTheDesign) {
    // Each port gets a fresh TempDir and a freshly started applet.
    for (unsigned port : {0u, 1u}) {
        SCOPED_TRACE(port);
        TempDir dir;
        StartedApplet a("twin_frame_mosaic");
        // Sets 800 so that the saved file holds a height line to rewrite.
        ASSERT_EQ(a.setAs(FG_CAMERASIMULATOR_HEIGHT, 800u, port, FG_PARAM_TYPE_UINT32_T), 0);
        const std::string saved = dir.path("saved.mcf");
        ASSERT_EQ(a.plugin->x().Fg_saveConfig(a.plugin->fg(), saved.c_str()), 0);
        std::string text = readBytes(saved);
        // Searching from the port's section header finds that port's height line, not the other
        // port's.
        const size_t section = text.find(port == 0 ? "[Port A]" : "[Port B]");
        const size_t at = text.find("\nFG_CAMERASIMULATOR_HEIGHT=800;", section);
        ASSERT_NE(at, std::string::npos);
        // 31 is the length of "\nFG_CAMERASIMULATOR_HEIGHT=800;": 1 + 25 + 5.
        text.replace(at, 31, "\nFG_CAMERASIMULATOR_HEIGHT=0;");
        const std::string zero = dir.write("zero.mcf", text);

        // Clearing first leaves only the accesses made by the load in the log.
        host::clearAccessLog();
        EXPECT_EQ(a.plugin->x().Fg_loadConfig(a.plugin->fg(), zero.c_str()), 0);
        const std::string prefix = "Device1_Process" + std::to_string(port) + "_CameraSimulator_";
        // No write made by the load may set the port's image height or frame gap to 0.
        for (const auto& r : host::accessLog()) {
            if (r.entry == "Fg_setParameterWithType" &&
                (r.name == prefix + "FrameGap_Number" || r.name == prefix + "Size_ImageHeight")) {
                EXPECT_NE(r.value, "0") << r.name;
            }
        }
        // The frame gap still holds the 800 set before saving, so the 0 from the file never
        // reached it.
        EXPECT_EQ(host::peekUnsigned(prefix + "FrameGap_Number"), std::optional<uint64_t>(800));

        // Frame-rate mode, and every simulator value set in it, still works.
        EXPECT_EQ(a.read<int32_t>(FG_CAMERASIMULATOR_SELECT_MODE, port, FG_PARAM_TYPE_INT32_T), 2);
        EXPECT_EQ(a.read<uint32_t>(FG_CAMERASIMULATOR_HEIGHT, port, FG_PARAM_TYPE_UINT32_T), 800u);
        EXPECT_EQ(a.setAs(FG_CAMERASIMULATOR_FRAMERATE, 20.0, port, FG_PARAM_TYPE_DOUBLE), 0);
        EXPECT_EQ(a.setAs(FG_CAMERASIMULATOR_WIDTH, 2048u, port, FG_PARAM_TYPE_UINT32_T), 0);
        EXPECT_EQ(a.setAs(FG_CAMERASIMULATOR_HEIGHT, 512u, port, FG_PARAM_TYPE_UINT32_T), 0);
        // In frame-rate mode a new height also sets the frame gap: 512 lines give FrameGap_Number
        // 512.
        EXPECT_EQ(host::peekUnsigned(prefix + "FrameGap_Number"), std::optional<uint64_t>(512));
        EXPECT_EQ(a.setAs(FG_CAMERASIMULATOR_SELECT_MODE, 2, port, FG_PARAM_TYPE_INT32_T), 0);
    }
}

}  // namespace
}  // namespace kelo::test
