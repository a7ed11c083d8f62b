// The one way call sites log: "thread-id=<pthread_self in decimal>|<text>".
// The text is built only when the logger passes the level.
#pragma once

#include <string>
#include <utility>

#include "logging/Logger.h"
#include "platform/SpinLockVariableGuard.h"

namespace kelo::tools::logging {

// makeText: a callable returning the message (std::string or const char*).
template <class MakeText>
void logMessage(const Logger* logger, unsigned int level, MakeText&& makeText) {
    if (logger == nullptr || !logger->isEnabled(level)) return;
    std::string line = "thread-id=";
    line += std::to_string(kelo::templates::platform::currentThreadId());
    line += '|';
    line += std::forward<MakeText>(makeText)();
    logger->log(level, line.c_str(), 0, nullptr);
}

}  // namespace kelo::tools::logging
