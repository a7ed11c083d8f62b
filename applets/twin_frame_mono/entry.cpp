// Entry of the twin_frame_mono plug-in: it selects its profile; everything else is
// shared by the ten plug-ins.
#include "profile/DeliverableProfile.h"

const kelo::applet::DeliverableProfile& kelo::applet::thisDeliverable() {
    return profileOf(Deliverable::twin_frame_mono);
}
