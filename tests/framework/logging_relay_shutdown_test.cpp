// The dispatcher going away: every logger handed out before falls silent.
// Its own program, since the dispatcher stays gone for the rest of the
// process; it lies in tracerelay/bin, so the logging singleton finds
// tracerelay/lib.
#include <gtest/gtest.h>

#include "kelo_sim/trace_relay_control.h"
#include "logging/LogMessage.h"
#include "logging/Logging.h"

using namespace kelo::tools::logging;

namespace {

TEST(LoggingRelayShutdownTest, FallsSilentOnceTheDispatcherIsGone) {
    const char* const name = "kelo.wrapper.twin_frame_mosaic";
    trace_relay_set_threshold(name, 4);
    Logger* before = Logging::getLogger(name);
    ASSERT_EQ(1, trace_relay_client_count());
    ASSERT_TRUE(before->isEnabled(4));
    trace_relay_shutdown();
    EXPECT_EQ(0, trace_relay_client_count());
    Logger* after = Logging::getLogger(name);
    EXPECT_NE(before, after);
    EXPECT_EQ(after, Logging::getLogger("any other name"));
    EXPECT_FALSE(after->isEnabled(6));
    logMessage(before, 6, [] { return "dropped"; });
    EXPECT_EQ(0u, trace_relay_message_count());
}

}  // namespace
