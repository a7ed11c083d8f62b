// The switch words that turn direct register and design-parameter access on.
#include "description/DirectAccess.h"

#include <cstdlib>

#include <boost/algorithm/string/predicate.hpp>

namespace kelo::applet {

namespace description {

bool isSwitchWord(std::string_view value) {
    for (std::string_view word : {"yes", "true", "on", "1"})
        if (boost::algorithm::iequals(value, word)) return true;
    return false;
}

bool environmentSwitch(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && isSwitchWord(value);
}

}  // namespace description

}  // namespace kelo::applet
