// Configuration loads and saves racing typed writes of the same texts on one
// applet object. Each must see the object whole: no torn text, no heap
// damage (AddressSanitizer) and no data race (ThreadSanitizer, the tsan
// preset). Afterwards the object still saves and loads its own save.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "StartedApplet.h"
#include "TempDir.h"

using kelo::test::StartedApplet;
using enum kelo::applet::catalogue::SdkParam;

namespace {

constexpr int kRounds = 40;

int save(StartedApplet& applet, const std::string& path) {
    return applet.plugin->x().Fg_saveConfig(applet.plugin->fg(), path.c_str());
}
int load(StartedApplet& applet, const std::string& path) {
    return applet.plugin->x().Fg_loadConfig(applet.plugin->fg(), path.c_str());
}

// Texts of changing lengths, so that a racing assignment would reallocate.
std::string textOf(int round, const char* ending) {
    return std::string(round % 3 == 0 ? 3 : 200 + round, char('a' + round % 26)) + ending;
}

TEST(ConfigurationRace, LoadsAndSavesAgainstTypedWritesOfTheSameTexts) {
    TempDir dir;
    StartedApplet applet("twin_frame_mosaic");
    ASSERT_EQ(applet.setText(FG_DEBUGFILE, std::string(300, 'f') + ".raw", 0), 0);
    ASSERT_EQ(applet.setText(FG_LUT_CUSTOM_FILE, std::string(250, 'l') + ".lut", 1), 0);
    const std::string loaded = dir.path("loaded.mcf");
    ASSERT_EQ(save(applet, loaded), 0);

    std::atomic<int> failures{0};
    const auto count = [&](bool sound) {
        if (!sound) ++failures;
    };
    std::vector<std::thread> threads;
    // Two loads never interleave.
    for (int loader = 0; loader < 2; ++loader)
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round)
                count(load(applet, loaded) == 0);
        });
    threads.emplace_back([&] {
        const std::string saved = dir.path("saved.mcf");
        for (int round = 0; round < kRounds; ++round)
            count(save(applet, saved) == 0);
    });
    for (unsigned port = 0; port < 2; ++port)
        threads.emplace_back([&, port] {
            for (int round = 0; round < kRounds; ++round) {
                count(applet.setText(FG_DEBUGFILE, textOf(round, ".raw"), port) == 0);
                count(applet.setText(FG_LUT_CUSTOM_FILE, textOf(round, ".lut"), port) == 0);
                char text[1024] = {};
                count(applet.getRaw(FG_DEBUGFILE, text, port, FG_PARAM_TYPE_CHAR_PTR) == 0);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);

    const std::string again = dir.path("again.mcf");
    ASSERT_EQ(save(applet, again), 0);
    EXPECT_EQ(load(applet, again), 0);
    const std::string once = readBytes(again);
    ASSERT_EQ(save(applet, again), 0);
    EXPECT_EQ(readBytes(again), once);
}

}  // namespace
