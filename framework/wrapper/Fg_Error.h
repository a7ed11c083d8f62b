// The last-error number of one applet object, read back by the host through
// Fg_getLastErrorNumber. Lookups store it without the parameter lock, so it
// is a single atomic word.
#pragma once

#include <atomic>
#include <cstdint>

#include "wrapper/ErrorCodes.h"

class Fg_Error {
public:
    int32_t setErr(int32_t code) {
        number.store(code, std::memory_order_relaxed);
        return code;
    }
    int32_t getErrorNumberBuffer() const { return number.load(std::memory_order_relaxed); }
    // Kept for the interface; stores nothing.
    int32_t setErrLevel2(int32_t /*code*/, const char* /*text*/) { return kelo::errors::kErrNotImplemented; }

private:
    std::atomic<int32_t> number{0};
};
