// What the area trigger tests share: the mode and state values and the
// names of a camera's block of the trigger module.
#pragma once

#include <cstdint>
#include <string>

namespace kelo::test::trigger {

enum Mode : int32_t { G = 1, E = 2, Sy = 3, S = 4 };
enum State : int32_t { A = 0, AS = 1, SS = 2 };

// The trigger module's camera block of a port, without the process prefix.
inline std::string cam(unsigned port) { return "Trigger_TriggerCam" + std::to_string(port) + "_"; }

}  // namespace kelo::test::trigger
