// timing [port] [file.svg]: the trigger outputs that the values the design
// received imply, read back from the host stand-in.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Commands.h"

namespace appletctl {

using kelo::applet::catalogue::Qor;

std::optional<timing::Picture> currentPicture(const kelo::applet::DeliverableProfile& deliverable, int port,
                                              std::string& error) {
    const auto nameOf = [&](Qor q, int p) { return kelo::applet::catalogue::qorName(deliverable.deliverable, q, p); };
    const timing::DesignReader read{
        [&](Qor q, int p) -> std::optional<uint64_t> {
            const std::string_view name = nameOf(q, p);
            if (name.empty()) return std::nullopt;
            return kelo::sim::host::peekUnsigned(name, unsigned(p));
        },
        [&](Qor q, int p) -> std::optional<double> {
            const std::string_view name = nameOf(q, p);
            if (name.empty()) return std::nullopt;
            return kelo::sim::host::peekDouble(name);
        },
    };
    std::string missing;
    auto picture = timing::pictureOf(deliverable, port, read, missing);
    // `error` is filled only on failure and left untouched otherwise.
    if (!picture) error = "cannot read " + missing + " from the design";
    return picture;
}

bool writeSvg(const timing::Picture& picture, const std::string& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << timing::svgOf(picture);
    out.close();
    // Checked after close, so a failure to open, write or flush all show as false.
    return bool(out);
}

int drawTiming(PluginSession&, int argc, char** argv) {
    const kelo::applet::DeliverableProfile& deliverable = *hostFacts().deliverable;
    // The port may be left out: a first argument that is no number is the file.
    char* end = nullptr;
    // A port is taken only when the whole first argument parses as a number: "2" is a port, while
    // "out.svg" and "2x" are taken as the file.
    const bool portGiven = argc >= 1 && (std::strtol(argv[0], &end, 10), end != argv[0] && *end == '\0');
    const int port = portGiven ? portArgument(argc, argv) : 0;
    // The arguments left after the port; more than one is refused below.
    const int rest = argc - (portGiven ? 1 : 0);
    if (port < 0 || port >= deliverable.portCount || rest > 1) {
        std::fprintf(stderr, "appletctl: timing [port] [file.svg] (ports 0 to %d)\n", deliverable.portCount - 1);
        return 2;
    }
    std::string error;
    const auto picture = currentPicture(deliverable, port, error);
    if (!picture) {
        std::fprintf(stderr, "appletctl: %s\n", error.c_str());
        return 1;
    }
    // The text goes out before the SVG is written, so it is printed even if writing the file
    // fails.
    std::fputs(timing::textOf(*picture).c_str(), stdout);
    if (rest == 1) {
        // The file is the last argument, whether or not a port came before it.
        const std::string file = argv[argc - 1];
        if (!writeSvg(*picture, file)) {
            std::fprintf(stderr, "appletctl: cannot write %s\n", file.c_str());
            return 1;
        }
        std::printf("  picture: %s\n", file.c_str());
    }
    return 0;
}

}  // namespace appletctl
