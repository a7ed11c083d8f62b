// Switch words of direct register and design-parameter access.
#pragma once

#include <string_view>

namespace kelo::applet::description {

// "yes", "true", "on" or "1" in any mix of upper and lower case.
bool isSwitchWord(std::string_view value);

// The environment variable is set to a switch word.
bool environmentSwitch(const char* variable);

}  // namespace kelo::applet::description
