// The answers of the Info export: constants of the deliverable, the data
// embedded in its plug-in, the process-wide board and design handles and
// the values of its enumeration symbols. No applet object is needed.
#pragma once

#include <cstddef>

#include "profile/DeliverableProfile.h"

namespace kelo::applet::info {

// The data a plug-in carries: its design image and its icon.
struct EmbeddedData {
    const unsigned char* design;
    unsigned int designSize;
    const unsigned char* icon;
    unsigned int iconSize;
};

// Info(code, index, flag, out, text) for the deliverable. `out` and `text`
// may be null; a write through a null one is skipped.
int answer(const DeliverableProfile& profile, const EmbeddedData& data, int code, unsigned int index, int flag,
           void** out, const char** text);

}  // namespace kelo::applet::info
