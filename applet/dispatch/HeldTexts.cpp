// Text answers made from what the applet object holds: the design file name
// and the cached paths.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "FgQorWrapperImpl.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet {
namespace {

using namespace kelo::errors;

// Copies `text` with its terminating zero, cut to `capacity` bytes.
void copyText(std::string_view text, char* out, size_t capacity) {
    if (out == nullptr || capacity == 0) throw kErrInvalidParameter;
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

}  // namespace

void FgQorWrapperImpl::getDesignFileName(int, char* out, size_t capacity) {
    copyText(std::string(deliverable.name) + ".hap", out, capacity);
}

void FgQorWrapperImpl::getCachedText(int port, catalogue::SdkParam param, char* out, size_t capacity) {
    copyText(sdkParamCache[port].text(param), out, capacity);
}

}  // namespace kelo::applet
