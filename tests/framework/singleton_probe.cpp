// A plug-in-like module with the framework linked in, built twice: each copy
// must keep its own logging singleton.
#include "logging/Logging.h"

extern "C" __attribute__((visibility("default"))) void* probeDefaultLogger() {
    return kelo::tools::logging::Logging::getLogger("probe");
}
