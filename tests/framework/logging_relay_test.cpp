// Logging through the dispatcher stand-in: this program lies in
// tracerelay/bin, so the logging singleton finds tracerelay/lib. The tests
// run in any order; the dispatcher's shutdown has a program of its own.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <thread>
#include <vector>

#include "kelo_sim/trace_relay_control.h"
#include "logging/LogMessage.h"
#include "logging/Logging.h"

using namespace kelo::tools::logging;

namespace {

// One relayed message copied into plain strings, compared member by member through the defaulted
// operator==.
struct Captured {
    std::string logger;
    unsigned int level;
    std::string text;
    bool operator==(const Captured&) const = default;
};

// Copies every recorded message in order, then clears the record, so each test sees only its own
// messages whatever order the tests run in. A failed read is reported but still appended.
std::vector<Captured> takeMessages() {
    std::vector<Captured> all;
    for (size_t i = 0; i < trace_relay_message_count(); ++i) {
        TraceRelayMessage m;
        EXPECT_EQ(0, trace_relay_message(i, &m));
        all.push_back({m.logger, m.level, m.text});
    }
    trace_relay_clear_messages();
    return all;
}

// Each relayed text is expected to start with the logging thread's pthread id, so the tag must be
// built on that same thread; that is why otherTag is captured inside the worker thread.
std::string threadTag() { return "thread-id=" + std::to_string(static_cast<unsigned long>(pthread_self())) + "|"; }

const char* const appletLogger = "kelo.wrapper.twin_frame_mosaic";

TEST(LoggingRelayTest, MessagesAtOrAboveTheThresholdReachTheDispatcher) {
    trace_relay_clear_messages();
    // Before the singleton registers, when this test runs first.
    trace_relay_set_threshold(appletLogger, 4);
    Logger* logger = Logging::getLogger(appletLogger);
    EXPECT_EQ(1, trace_relay_client_count());
    EXPECT_EQ(logger, Logging::getLogger(appletLogger));
    EXPECT_NE(logger, Logging::getLogger("kelo.wrapper.FgQorWrapper"));

    // built counts how often a message text is produced. With threshold 4, the level-3 call never
    // runs its lambda, so only 2 of the 3 calls here build text.
    int built = 0;
    auto text = [&built](const char* message) {
        return [&built, message] {
            ++built;
            return std::string(message);
        };
    };
    logMessage(logger, 3, text("below"));
    logMessage(logger, 4, text("warning"));
    logMessage(logger, 6, text("failure"));
    EXPECT_EQ(2, built);
    std::string otherTag;
    std::thread([&] {
        otherTag = threadTag();
        logMessage(logger, 5, text("from another thread"));
    }).join();
    const std::vector<Captured> expected = {
        {appletLogger, 4, threadTag() + "warning"},
        {appletLogger, 6, threadTag() + "failure"},
        {appletLogger, 5, otherTag + "from another thread"},
    };
    EXPECT_EQ(expected, takeMessages());
}

TEST(LoggingRelayTest, TheDispatcherMovesThresholdsOfHandedOutLoggers) {
    trace_relay_clear_messages();
    Logger* logger = Logging::getLogger("kelo.wrapper.solo_scan_mono");
    // Level 6 is below the default threshold 7. After the threshold moves to 5, the already
    // handed-out logger admits levels 5 and up. setEnabled(false) silences it regardless of
    // threshold until it is switched back on.
    EXPECT_FALSE(logger->isEnabled(6));  // the stand-in's default 7
    trace_relay_set_threshold("kelo.wrapper.solo_scan_mono", 5);
    EXPECT_FALSE(logger->isEnabled(4));
    EXPECT_TRUE(logger->isEnabled(5));
    logger->setEnabled(false);
    EXPECT_FALSE(logger->isEnabled(6));
    logger->setEnabled(true);
    logMessage(logger, 5, [] { return "text"; });
    EXPECT_EQ((std::vector<Captured>{{"kelo.wrapper.solo_scan_mono", 5, threadTag() + "text"}}), takeMessages());
}

}  // namespace
