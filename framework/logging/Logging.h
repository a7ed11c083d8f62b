// Process-wide logging front end (one per plug-in). It writes nothing
// itself: on first use it loads the dispatcher library "shared-trace-relay"
// below the installation root and registers with it; without one, every
// logger keeps threshold 7 and stays silent.
#pragma once

#include "logging/Logger.h"
#include "platform/GuardedSingleton.h"

namespace kelo::tools::logging {

struct LoggingPrivate;

class Logging : public GuardedSingleton<Logging> {
public:
    // Never null; the logging singleton keeps ownership.
    static Logger* getLogger(const char* name);
    static void log(void* handle, unsigned int level, const char* text, unsigned int number, void* pointer);

    // Callbacks for the dispatcher.
    static void setLogLevel(void* handle, unsigned int level);
    static void notifyDispatcherDestroyed();

    ~Logging() override;

protected:
    void postConstruct() override;

private:
    friend class GuardedSingleton<Logging>;
    Logging();
    LoggingPrivate* d;
};

}  // namespace kelo::tools::logging
