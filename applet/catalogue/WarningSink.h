// Where the start-up lookups of the catalogue report what the design lacks.
// The caller decides whether warnings are wanted at all: the text of a
// warning is only put together when enabled() answers true.
#pragma once

#include <string_view>

namespace kelo::applet::catalogue {

class WarningSink {
public:
    virtual bool enabled() const = 0;
    virtual void warn(std::string_view text) = 0;

protected:
    ~WarningSink() = default;
};

}  // namespace kelo::applet::catalogue
