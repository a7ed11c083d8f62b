/*
 * Binds the per-plug-in logging singleton to an optional dispatcher library. postConstruct loads
 * the library, looks up its descriptor and registers callbacks, and the dispatcher fills in the
 * getLogger and log entries. getLogger asks the dispatcher for a handle and a level per name and
 * caches one Logger per handle; log forwards through the log entry. The dispatcher calls
 * setLogLevel and notifyDispatcherDestroyed back. The atomic descriptor is the switch: while it is
 * null, getLogger hands out the default logger and log drops messages.
 */
#include "logging/Logging.h"

#include <dlfcn.h>

#include <atomic>
#include <map>
#include <memory>

#include "kelo/trace_relay.h"
#include "platform/KeloDir.h"
#include "platform/ReadWriteLock.h"

namespace kelo::tools::logging {

using templates::platform::KeloDir;
using templates::platform::ReadWriteLock;
using templates::platform::ReadWriteLockGuard;
using templates::platform::RuntimeLibrary;

struct LoggingPrivate {
    // Handed out whenever no dispatcher is bound (threshold 7: silent).
    Logger defaultLogger;
    // Filled by the dispatcher at registration; either may stay null.
    TraceRelayGetLoggerFn getLoggerEntry = nullptr;
    TraceRelayLogFn logEntry = nullptr;
    // Null while no dispatcher is bound; every use of the entries above
    // depends on it.
    std::atomic<const TraceRelayDescriptor*> descriptor{nullptr};
    // Owns every logger created by getLogger, keyed by dispatcher handle; each is destroyed in the
    // destructor.
    std::map<void*, Logger*> loggers;
    std::unique_ptr<RuntimeLibrary> library;
    ReadWriteLock mapLock;
};

Logging::Logging() : d(new LoggingPrivate) {}

Logging::~Logging() {
    // The loggers are freed first; the client is then unregistered only if the dispatcher is still
    // bound and offers unregisterClient.
    for (auto& entry : d->loggers)
        Logger::destroy(entry.second);
    if (const TraceRelayDescriptor* descriptor = d->descriptor.load()) {
        if (descriptor->unregisterClient != nullptr) descriptor->unregisterClient(this);
    }
    delete d;
}

void Logging::postConstruct() {
    d->library.reset(KeloDir::LoadRuntimeLibrary(TRACE_RELAY_LIBRARY_NAME));
    if (!d->library) return;
    const auto* descriptor =
        static_cast<const TraceRelayDescriptor*>(dlsym(d->library->handle, TRACE_RELAY_DESCRIPTOR_SYMBOL));
    // A library without the descriptor symbol, or whose descriptor lacks registerClient, leaves
    // logging unbound.
    if (descriptor == nullptr || descriptor->registerClient == nullptr) {
        d->library.reset();  // the library itself stays loaded
        return;
    }
    d->descriptor.store(descriptor);
    descriptor->registerClient(this, &Logging::notifyDispatcherDestroyed, &Logging::setLogLevel, &d->getLoggerEntry,
                               &d->logEntry);
}

Logger* Logging::getLogger(const char* name) {
    LoggingPrivate* d = getInstance()->d;
    // Unbound, or without a getLogger entry: the shared default logger is returned, so the result
    // is never null.
    if (d->descriptor.load() == nullptr || d->getLoggerEntry == nullptr) return &d->defaultLogger;
    void* handle = nullptr;
    unsigned int level = 0;
    d->getLoggerEntry(name, &handle, &level);

    // A write lock is taken even though the lookup may hit, because a miss inserts. Holding it
    // across find and emplace keeps two threads from creating two loggers for one handle.
    ReadWriteLockGuard guard(d->mapLock, ReadWriteLockGuard::Write);
    // One logger per handle: names the dispatcher maps to one handle share it.
    const auto found = d->loggers.find(handle);
    if (found != d->loggers.end()) return found->second;
    // The deleter frees the new logger if emplace throws; ownership is released only once the map
    // holds it.
    std::unique_ptr<Logger, void (*)(Logger*)> created(Logger::create(handle, level), &Logger::destroy);
    d->loggers.emplace(handle, created.get());
    return created.release();
}

void Logging::log(void* handle, unsigned int level, const char* text, unsigned int number, void* pointer) {
    LoggingPrivate* d = getInstance()->d;
    // While no dispatcher is bound, or it gave no log entry, the message is dropped.
    if (d->descriptor.load() != nullptr && d->logEntry != nullptr) d->logEntry(handle, level, text, number, pointer);
}

void Logging::setLogLevel(void* handle, unsigned int level) {
    LoggingPrivate* d = getInstance()->d;
    // A read lock suffices: the map is not changed, only the found logger's atomic threshold. An
    // unknown handle is ignored.
    ReadWriteLockGuard guard(d->mapLock, ReadWriteLockGuard::Read);
    const auto found = d->loggers.find(handle);
    if (found != d->loggers.end()) found->second->setLogLevel(level);
}

// Only the descriptor is cleared; getLoggerEntry and logEntry keep their values, but getLogger and
// log check the descriptor before using them.
void Logging::notifyDispatcherDestroyed() { getInstance()->d->descriptor.store(nullptr); }

}  // namespace kelo::tools::logging
