// The result codes the tests expect: the applet's own codes under their one
// name, and the code the tests make the host stand-in answer.
#pragma once

#include "wrapper/ErrorCodes.h"

namespace kelo::test {

using namespace kelo::errors;

// A failure the tests inject into the host stand-in. No applet code has this
// value, so a result equal to it shows the host's answer was passed through.
inline constexpr int kErrInjected = -77;

}  // namespace kelo::test
