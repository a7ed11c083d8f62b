// The demo host's commands that other commands build on, and what the host
// knows of the applet object it started. Each command takes its arguments
// after its name, prints its output and answers 0 on success, 1 when the
// applet refused, 2 for wrong arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "PluginSession.h"
#include "Timing.h"
#include "kelo_sim/hostlib_control.h"
#include "profile/DeliverableProfile.h"

namespace appletctl {

struct HostFacts {
    const kelo::applet::DeliverableProfile* deliverable = nullptr;
    std::vector<kelo::sim::host::AccessRecord> startup;  // the design accesses of start-up
};
HostFacts& hostFacts();

// The DMA port named by the command's first argument (default 0), or -1.
int portArgument(int argc, char** argv);

int setParameter(PluginSession& session, int argc, char** argv);
int saveConfiguration(PluginSession& session, int argc, char** argv);
int loadConfiguration(PluginSession& session, int argc, char** argv);
int setRegionOfInterest(PluginSession& session, int argc, char** argv);

// timing [port] [file.svg]: the picture of a port's trigger outputs.
int drawTiming(PluginSession& session, int argc, char** argv);
// The picture of a port as the design holds it now; nothing, with `error`
// set, when a design value cannot be read.
std::optional<timing::Picture> currentPicture(const kelo::applet::DeliverableProfile& deliverable, int port,
                                              std::string& error);
// Writes the SVG drawing of a picture to a file; false when it cannot.
bool writeSvg(const timing::Picture& picture, const std::string& file);

// tour [folder] [rate]: the guided session.
int runTour(PluginSession& session, int argc, char** argv);

}  // namespace appletctl
