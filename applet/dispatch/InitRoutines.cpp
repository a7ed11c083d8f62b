// executeInitRoutines: runs every family's start-up hook per port, port 0
// first (the families read the constants the design publishes as texts and
// preset their per-port state). Best effort: the first failure ends the
// routine silently, and what was stored before it stays.
#include "FgQorWrapperImpl.h"

namespace kelo::applet {

void FgQorWrapperImpl::executeInitRoutines() {
    try {
        for (int port = 0; port < deliverable.portCount; ++port) {
            for (family::Family* f : families)
                f->startPort(port);
            if (deliverable.scan == ScanKind::area && port == 0)
                boardValues.outputRouting = cache::BoardOutputRouting(deliverable.deliverable);
        }
    } catch (...) {
        // Start-up goes on with what was read.
    }
}

}  // namespace kelo::applet
