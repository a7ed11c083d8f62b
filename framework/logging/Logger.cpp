/*
 * Keeps each logger's dispatcher handle, its atomic threshold and the set of threads that switched
 * it off, and hands messages to Logging::log with that handle. isEnabled compares the threshold
 * before taking the recursive mutex, so a message below the threshold never locks. The thread set
 * is read and changed only under that mutex.
 */
#include "logging/Logger.h"

#include <atomic>
#include <set>

#include "logging/Logging.h"
#include "platform/RecursiveMutex.h"
#include "platform/SpinLockVariableGuard.h"

namespace kelo::tools::logging {

using templates::platform::currentThreadId;
using templates::platform::RecursiveMutex;
using templates::platform::RecursiveMutexGuard;
using templates::platform::ThreadId;

struct LoggerPrivate {
    LoggerPrivate(void* handle, unsigned int threshold) : handle(handle), threshold(threshold) {}
    void* const handle;
    RecursiveMutex mutex;
    std::set<ThreadId> disabledThreads;
    std::atomic<unsigned int> threshold;
};

// With a null handle and threshold 7, isEnabled refuses every level below 7.
Logger::Logger() : Logger(nullptr, 7) {}

Logger::Logger(void* handle, unsigned int threshold) : d(new LoggerPrivate(handle, threshold)) {}

Logger::~Logger() { delete d; }

Logger* Logger::create(void* handle, unsigned int threshold) { return new Logger(handle, threshold); }

void Logger::destroy(Logger* logger) { delete logger; }

bool Logger::isEnabled(unsigned int level) const {
    // A relaxed load is enough: the threshold guards no other data, so a racing setLogLevel can
    // only decide one message either way.
    if (level < d->threshold.load(std::memory_order_relaxed)) return false;
    RecursiveMutexGuard guard(d->mutex);
    return d->disabledThreads.count(currentThreadId()) == 0;
}

bool Logger::setEnabled(bool enabled) {
    RecursiveMutexGuard guard(d->mutex);
    const auto found = d->disabledThreads.find(currentThreadId());
    // A thread found in the set was off, so false is returned. For example, setEnabled(false) on a
    // fresh thread inserts it and returns true; a second call finds it and returns false.
    if (found != d->disabledThreads.end()) {
        if (enabled) d->disabledThreads.erase(found);
        return false;
    }
    if (!enabled) d->disabledThreads.insert(currentThreadId());
    return true;
}

void Logger::log(unsigned int level, const char* text, unsigned int number, void* pointer) const {
    Logging::log(d->handle, level, text, number, pointer);
}

void Logger::setLogLevel(unsigned int level) { d->threshold.store(level, std::memory_order_relaxed); }

}  // namespace kelo::tools::logging
