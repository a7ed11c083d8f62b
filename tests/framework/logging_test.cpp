// Logging without a dispatcher: this program's installation root (the build
// folder) holds no dispatcher library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "ScopedEnvironment.h"
#include "logging/Fg_Log.h"
#include "logging/LogMessage.h"
#include "logging/Logging.h"

using namespace kelo::tools::logging;

namespace {

TEST(LoggingWithoutDispatcherTest, EveryNameGetsTheSilentDefaultLogger) {
    // With no dispatcher, every name maps to one shared logger, which is off for levels 0 to 6 and
    // on at 7.
    Logger* logger = Logging::getLogger("kelo.wrapper.FgQorWrapper");
    ASSERT_NE(nullptr, logger);
    EXPECT_EQ(logger, Logging::getLogger("kelo.wrapper.twin_frame_mosaic"));
    for (unsigned int level = 0; level < 7; ++level)
        EXPECT_FALSE(logger->isEnabled(level)) << level;
    EXPECT_TRUE(logger->isEnabled(7));

    int built = 0;
    // The text lambda must never run, because level 6 is off.
    logMessage(logger, 6, [&] {
        ++built;
        return std::string("not built");
    });
    EXPECT_EQ(0, built);
    logger->log(7, "dropped");         // no dispatcher: nothing happens
    Logging::setLogLevel(nullptr, 0);  // the default logger is not the dispatcher's
    EXPECT_FALSE(logger->isEnabled(6));
}

TEST(LoggingWithoutDispatcherTest, ThreadsCanBeSwitchedOffPerLogger) {
    // The logger is created with threshold 2. setEnabled returns the previous state and affects
    // only the calling thread, so another thread still sees level 2 enabled. After switching back
    // on, level 1 stays below the threshold, and destroying null is accepted.
    Logger* logger = Logger::create(nullptr, 2);
    EXPECT_TRUE(logger->setEnabled(false));   // was on
    EXPECT_FALSE(logger->setEnabled(false));  // already off
    EXPECT_FALSE(logger->isEnabled(2));
    EXPECT_FALSE(logger->isEnabled(100));
    bool otherThread = false;
    std::thread([&] { otherThread = logger->isEnabled(2); }).join();
    EXPECT_TRUE(otherThread);
    EXPECT_FALSE(logger->setEnabled(true));  // was off
    EXPECT_TRUE(logger->isEnabled(2));
    EXPECT_FALSE(logger->isEnabled(1));
    Logger::destroy(logger);
    Logger::destroy(nullptr);
}

TEST(LoggingWithoutDispatcherTest, EachPluginKeepsItsOwnSingleton) {
    // RTLD_LOCAL keeps each probe's symbols from binding to the other's. Each probe returns the
    // same default logger on repeated calls, but one distinct from the other probe's and from this
    // program's.
    void* a = dlopen(KELO_TEST_PROBE_A, RTLD_NOW | RTLD_LOCAL);
    void* b = dlopen(KELO_TEST_PROBE_B, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, a) << dlerror();
    ASSERT_NE(nullptr, b) << dlerror();
    using Probe = void* (*)();
    auto probeA = reinterpret_cast<Probe>(dlsym(a, "probeDefaultLogger"));
    auto probeB = reinterpret_cast<Probe>(dlsym(b, "probeDefaultLogger"));
    ASSERT_NE(nullptr, probeA);
    ASSERT_NE(nullptr, probeB);
    void* loggerA = probeA();
    EXPECT_EQ(loggerA, probeA());
    EXPECT_NE(loggerA, probeB());
    EXPECT_NE(loggerA, static_cast<void*>(Logging::getLogger("probe")));
}

// Counts the entries of /proc/self/fd. The iterator's own directory descriptor is open during
// every count, so comparisons between counts stay consistent.
size_t openDescriptorCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// The legacy sink keeps no file: whatever it is asked to write, the working
// directory stays empty and no descriptor stays open.
TEST(FgLogTest, WritesNothingAndOpensNoFile) {
    kelo::test::ScopedWorkDir workDir;
    const size_t descriptors = openDescriptorCount();
    {
        Fg_Log log("never-opened.log");
        EXPECT_EQ(openDescriptorCount(), descriptors);
        log.Func("text");
        log.Info("text");
        log.Info("text", 1);
        log.Error("text");
        log.ErrorInt("where", "text", 2);
        log.ErrorDouble("where", "text", 1.5);
        log.WriteWelcome();
        EXPECT_EQ(0, log.UsrDbg("%d", 3));
        EXPECT_EQ(0, log.CloseLogFile());
        // Closing twice returns 0 both times, since no file was ever opened.
        EXPECT_EQ(0, log.CloseLogFile());
        // Local time as asctime writes it: "Sun Dec 13 18:14:00 2026\n".
        const std::string stamp = log.GetTimestamp();
        // asctime output always has 24 characters plus a newline. Only the fixed positions are
        // checked, the space after the weekday and the two colons of the time, because the time
        // itself varies.
        ASSERT_EQ(stamp.size(), 25u) << stamp;
        EXPECT_EQ(stamp[3], ' ');
        EXPECT_EQ(stamp[13], ':');
        EXPECT_EQ(stamp[16], ':');
        EXPECT_EQ(stamp.back(), '\n');
    }
    EXPECT_EQ(openDescriptorCount(), descriptors);
    // After all the calls the working directory must still hold no entry, so no log file was
    // created.
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

}  // namespace
