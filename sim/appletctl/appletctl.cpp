// appletctl: a small host for trying a plug-in by hand.
//
//   appletctl <deliverable> [command]
//
// Loads the host stand-in and lib<deliverable>.so from the build's lib/,
// starts the applet object and runs one command on it (default: info).
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "PluginSession.h"
#include "profile/DeliverableProfile.h"
#include "wrapper/FgQorWrapper.h"

namespace {

struct Command {
    const char* name;
    const char* help;
    int (*run)(PluginSession& session, int argc, char** argv);
};

int showInfo(PluginSession& session, int, char**) {
    FgQorWrapper* applet = session.applet();
    std::printf("manufacturer: %s\n", applet->getManufacturer());
    std::printf("type:         %s\n", applet->getCameraType());
    std::printf("version:      %s\n", applet->getCameraVersion());
    std::printf("applet id:    %d\n", applet->getAppletID());
    std::printf("parameters:   %d\n", session.exports().Fg_getNrOfParameter(session.handle()));
    return 0;
}

constexpr Command kCommands[] = {
    {"info", "identity of the applet and its parameter count", showInfo},
};

void usage(std::FILE* out) {
    std::fprintf(out, "usage: appletctl <deliverable> [command]\n\ndeliverables:");
    for (const auto& profile : kelo::applet::kProfiles)
        std::fprintf(out, " %s", profile.name);
    std::fprintf(out, "\n\ncommands:\n");
    for (const auto& command : kCommands)
        std::fprintf(out, "  %-8s %s\n", command.name, command.help);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string_view deliverable = argv[1];
    if (kelo::applet::findProfile(deliverable) == nullptr) {
        std::fprintf(stderr, "appletctl: unknown deliverable '%s'\n\n", argv[1]);
        usage(stderr);
        return 2;
    }
    const std::string_view commandName = argc > 2 ? argv[2] : "info";
    const Command* command = nullptr;
    for (const auto& candidate : kCommands)
        if (commandName == candidate.name)
            command = &candidate;
    if (command == nullptr) {
        std::fprintf(stderr, "appletctl: unknown command '%s'\n\n", std::string(commandName).c_str());
        usage(stderr);
        return 2;
    }

    const std::string lib = buildLibraryDirectory();
    std::string error;
    auto session = PluginSession::open(lib + "/libhostlib5.so", lib + "/lib" + std::string(deliverable) + ".so", error);
    if (session == nullptr) {
        std::fprintf(stderr, "appletctl: %s\n", error.c_str());
        return 1;
    }
    // The stand-ins treat the board as opaque; any address will do.
    static int board;
    if (int code = session->start(reinterpret_cast<QORdevice*>(&board)); code != 0 || !session->started()) {
        std::fprintf(stderr, "appletctl: %s failed to start (error %d)\n", std::string(deliverable).c_str(), code);
        return 1;
    }
    // The command's own arguments follow its name.
    const int first = argc > 2 ? 3 : 2;
    return command->run(*session, argc - first, argv + first);
}
