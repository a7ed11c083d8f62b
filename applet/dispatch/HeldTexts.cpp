// The design file name, answered from what the applet object holds.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "FgQorWrapperImpl.h"
#include "setter/SetterSupport.h"

namespace kelo::applet {

void FgQorWrapperImpl::getProcessCount(int, int32_t* out) { *out = deliverable.portCount; }

void FgQorWrapperImpl::getDesignFileName(int, char* out, size_t capacity) {
    setter::copyText(std::string(deliverable.name) + ".hap", out, capacity);
}

}  // namespace kelo::applet
