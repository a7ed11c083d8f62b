// The bytes an applet object of each deliverable holds, printed as the
// benchmark's summary prints them: for the configurations without the
// benchmark library (the 32-bit build). Exits 1 when a plug-in does not load
// or start.
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ObjectMemory.h"
#include "PluginSession.h"
#include "profile/DeliverableProfile.h"

int main() {
    std::vector<std::pair<std::string, ObjectMemory>> figures;
    const std::string lib = buildLibraryDirectory();
    for (const kelo::applet::DeliverableProfile& profile : kelo::applet::kProfiles) {
        const std::string name = profile.name;
        std::string error;
        std::unique_ptr<PluginSession> s =
            PluginSession::open(lib + "/libhostlib5.so", lib + "/lib" + name + ".so", error);
        if (!s) {
            std::cerr << error << "\n";
            return 1;
        }
        figures.emplace_back(name, measureObjectMemory(*s, name));
    }
    printObjectMemory(std::cout, figures);
    return 0;
}
