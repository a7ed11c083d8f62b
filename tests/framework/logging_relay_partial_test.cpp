// A dispatcher whose registration leaves one entry null: that entry counts
// as absent. KELO_TEST_RELAY_FILL selects which one stays null.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kelo_sim/trace_relay_control.h"
#include "logging/LogMessage.h"
#include "logging/Logging.h"

using namespace kelo::tools::logging;

TEST(PartialDispatcherTest, ANullEntryIsTreatedAsAbsent) {
    const char* fill = std::getenv("KELO_TEST_RELAY_FILL");
    ASSERT_NE(nullptr, fill);
    const bool getLoggerFilled = std::string(fill) == "get-logger-only";
    ASSERT_TRUE(getLoggerFilled || std::string(fill) == "log-only") << fill;
    trace_relay_set_registration_fill(getLoggerFilled, !getLoggerFilled);
    trace_relay_set_threshold("a", 4);

    Logger* a = Logging::getLogger("a");
    EXPECT_EQ(1, trace_relay_client_count());
    if (getLoggerFilled) {
        // Loggers come from the dispatcher, but messages go nowhere.
        EXPECT_NE(a, Logging::getLogger("b"));
        EXPECT_TRUE(a->isEnabled(4));
        logMessage(a, 4, [] { return "lost"; });
    } else {
        // No loggers from the dispatcher: the silent default for every name.
        EXPECT_EQ(a, Logging::getLogger("b"));
        EXPECT_FALSE(a->isEnabled(6));
        a->log(7, "through the default logger");
    }
    EXPECT_EQ(getLoggerFilled ? 0u : 1u, trace_relay_message_count());
}
