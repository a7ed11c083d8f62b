// Stand-in for the logging dispatcher: one handle per logger name, a
// threshold per logger, and every message captured for tests.
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kelo/trace_relay.h"
#include "kelo_sim/trace_relay_control.h"

namespace {

// Threshold a logger gets when first created, until trace_relay_set_threshold names it.
constexpr unsigned int defaultThreshold = 7;

// Its address is the opaque handle given to front ends; the map holds it through unique_ptr, so it
// stays put as other loggers are added, and loggers are never removed.
struct LoggerHandle {
    std::string name;
    unsigned int threshold;
};

// What a front end registered; singleton is the identity unregisterClient matches on.
struct Client {
    void* singleton;
    TraceRelayNotifyDestroyedFn notifyDestroyed;
    TraceRelaySetLogLevelFn setLogLevel;
};

struct Message {
    std::string logger;
    unsigned int level;
    std::string text;
};

// All state sits behind one mutex: clients in registration order, loggers created on demand,
// messages kept until cleared, and two flags choosing which entry points registerClient hands out.
struct Relay {
    std::mutex mutex;
    std::vector<Client> clients;
    std::map<std::string, std::unique_ptr<LoggerHandle>> loggers;
    std::deque<Message> messages;
    bool fillGetLogger = true;
    bool fillLog = true;
};

Relay& relay() {
    static Relay instance;
    return instance;
}

// Caller holds the lock. Creating on first request means getLogger and trace_relay_set_threshold
// reach the same handle for a name, whichever comes first.
LoggerHandle* handleFor(Relay& r, const std::string& name) {
    auto& handle = r.loggers[name];
    if (!handle) handle.reset(new LoggerHandle{name, defaultThreshold});
    return handle.get();
}

// A null name maps to the logger named "", and either out pointer may be null.
void getLogger(const char* name, void** handleOut, unsigned int* levelOut) {
    Relay& r = relay();
    std::lock_guard<std::mutex> lock(r.mutex);
    LoggerHandle* handle = handleFor(r, name != nullptr ? name : "");
    if (handleOut != nullptr) *handleOut = handle;
    if (levelOut != nullptr) *levelOut = handle->threshold;
}

// No threshold filtering happens here: every call is captured with its level as given, and the
// last two arguments are ignored.
void logMessage(void* handle, unsigned int level, const char* text, unsigned int, void*) {
    Relay& r = relay();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Handles are only ever the ones handed out here (or null), and live on.
    const auto* logger = static_cast<const LoggerHandle*>(handle);
    // A null handle records an empty logger name and a null text an empty text.
    r.messages.push_back({logger != nullptr ? logger->name : std::string(), level, text != nullptr ? text : ""});
}

// Registering the same singleton twice adds two entries, and one unregisterClient removes both. A
// cleared fill flag hands out null for that entry point. Always answers 0.
int registerClient(void* singleton, TraceRelayNotifyDestroyedFn notifyDestroyed, TraceRelaySetLogLevelFn setLogLevel,
                   TraceRelayGetLoggerFn* getLoggerOut, TraceRelayLogFn* logOut) {
    Relay& r = relay();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.clients.push_back({singleton, notifyDestroyed, setLogLevel});
    if (getLoggerOut != nullptr) *getLoggerOut = r.fillGetLogger ? &getLogger : nullptr;
    if (logOut != nullptr) *logOut = r.fillLog ? &logMessage : nullptr;
    return 0;
}

void unregisterClient(void* singleton) {
    Relay& r = relay();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Removes every entry with this singleton; an unknown one changes nothing.
    std::erase_if(r.clients, [singleton](const Client& c) { return c.singleton == singleton; });
}

}  // namespace

extern "C" {

KELO_SIM_TRACE_RELAY_API extern const TraceRelayDescriptor trace_relay_descriptor;
// The only way a front end reaches registerClient and unregisterClient.
const TraceRelayDescriptor trace_relay_descriptor = {&registerClient, &unregisterClient};

int trace_relay_client_count(void) {
    Relay& r = relay();
    std::lock_guard<std::mutex> lock(r.mutex);
    return static_cast<int>(r.clients.size());
}

// Stores the threshold first, so a logger asked for later also gets it, then calls the set-level
// callback of each front end registered when the list was copied, passing the handle.
void trace_relay_set_threshold(const char* loggerName, unsigned int level) {
    Relay& r = relay();
    std::vector<Client> clients;
    LoggerHandle* handle;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        handle = handleFor(r, loggerName != nullptr ? loggerName : "");
        handle->threshold = level;
        // The copy lets callbacks run without the lock; a front end registering or leaving during
        // the loop does not change who is called.
        clients = r.clients;
    }
    // Outside the lock: the front end may call back into the dispatcher.
    for (const Client& c : clients) {
        if (c.setLogLevel != nullptr) c.setLogLevel(handle, level);
    }
}

void trace_relay_set_registration_fill(int fillGetLogger, int fillLog) {
    Relay& r = relay();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.fillGetLogger = fillGetLogger != 0;
    r.fillLog = fillLog != 0;
}

size_t trace_relay_message_count(void) {
    Relay& r = relay();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.messages.size();
}

// The pointers handed out point into the deque's strings; push_back on a deque keeps existing
// elements in place, so they stay valid until trace_relay_clear_messages.
int trace_relay_message(size_t index, TraceRelayMessage* out) {
    Relay& r = relay();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (out == nullptr || index >= r.messages.size()) return -1;
    const Message& m = r.messages[index];
    *out = {m.logger.c_str(), m.level, m.text.c_str()};
    return 0;
}

void trace_relay_clear_messages(void) {
    Relay& r = relay();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.messages.clear();
}

// Swapping empties the client list before anyone is notified, so a notifyDestroyed that
// unregisters finds nothing left and the client count already reads 0; loggers and messages
// survive.
void trace_relay_shutdown(void) {
    Relay& r = relay();
    std::vector<Client> clients;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        clients.swap(r.clients);
    }
    for (const Client& c : clients) {
        if (c.notifyDestroyed != nullptr) c.notifyDestroyed();
    }
}

}  // extern "C"
