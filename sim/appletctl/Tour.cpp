// tour [folder] [rate]: a short guided session on the started applet object.
// Each step prints one line: what it did and what the design received, as
// the host stand-in logged it. The files it makes (the timing picture and
// two configurations) go to the folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Commands.h"

namespace appletctl {
namespace {

using kelo::applet::DeliverableProfile;
using kelo::applet::ScanKind;
using kelo::sim::host::AccessRecord;
using Command = int (*)(PluginSession&, int, char**);

constexpr double kFrameRate = 1000;  // Hz, area scan
constexpr double kLineRate = 10000;  // Hz, line scan
constexpr int kRoi[] = {640, 480, 64, 32};
constexpr int kAreaBurst = 5;  // pulses of one software-trigger call with the queue on
constexpr int kLineBurst = 3;  // the line-scan software trigger sends one pulse per call

bool isWrite(const AccessRecord& a) { return a.entry == "Fg_setParameterWithType"; }
bool isRead(const AccessRecord& a) { return a.entry == "Fg_getParameterWithType"; }
bool isLookup(const AccessRecord& a) { return a.entry == "Fg_getParameterIdByName"; }

// The design accesses one step makes: those logged after it began.
class Step {
public:
    Step() : first(kelo::sim::host::accessLog().size()) {}

    std::vector<AccessRecord> accesses() const {
        std::vector<AccessRecord> log = kelo::sim::host::accessLog();
        return {log.begin() + std::ptrdiff_t(std::min(first, log.size())), log.end()};
    }

private:
    size_t first;
};

int writesIn(const std::vector<AccessRecord>& accesses) {
    return int(std::count_if(accesses.begin(), accesses.end(), isWrite));
}

// A design parameter's name without its process prefix and, in the trigger
// module, without the camera's path.
std::string shortName(const std::string& name) {
    std::string rest = name;
    if (rest.rfind("Device1_Process", 0) == 0) rest.erase(0, rest.find('_', 15) + 1);
    if (rest.rfind("Trigger_TriggerCam", 0) == 0) rest.erase(0, rest.find('_', 18) + 1);
    return rest;
}

// The value each design parameter ending in one of `names` received last,
// "name=value" in the order of `names`.
std::string lastWrites(const std::vector<AccessRecord>& accesses, std::initializer_list<std::string_view> names) {
    std::string text;
    for (std::string_view wanted : names) {
        const AccessRecord* last = nullptr;
        for (const AccessRecord& a : accesses)
            if (isWrite(a) && a.result == 0 && a.name.size() >= wanted.size() &&
                a.name.compare(a.name.size() - wanted.size(), wanted.size(), wanted) == 0)
                last = &a;
        if (last == nullptr) continue;
        text += (text.empty() ? "" : ", ") + shortName(last->name) + "=" + last->value;
    }
    return text;
}

// Writes of `value` to the design parameter ending in `name`.
int writesOf(const std::vector<AccessRecord>& accesses, std::string_view name, std::string_view value) {
    return int(std::count_if(accesses.begin(), accesses.end(), [&](const AccessRecord& a) {
        return isWrite(a) && a.result == 0 && a.value == value && a.name.size() >= name.size() &&
               a.name.compare(a.name.size() - name.size(), name.size(), name) == 0;
    }));
}

std::string text(double value) { return timing::shortest(value); }

class Tour {
public:
    Tour(PluginSession& session, const DeliverableProfile& deliverable, std::filesystem::path folder, double rate)
        : session(session), deliverable(deliverable), folder(std::move(folder)), rate(rate) {}

    int run() {
        startUp();
        if (int code = regionOfInterest(); code != 0) return code;
        const bool area = deliverable.scan == ScanKind::area;
        if (int code = area ? frameTrigger() : lineTrigger(); code != 0) return code;
        if (int code = area ? softwareBurst() : softwarePulses(); code != 0) return code;
        return saveAndLoad();
    }

private:
    // Runs a command with the arguments; a refusal ends the tour.
    int call(Command command, std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return command(session, int(arguments.size()), argv.data());
    }
    int set(const char* name, const std::string& value) { return call(setParameter, {name, value}); }
    using Settings = std::initializer_list<std::pair<const char*, std::string>>;
    int setAll(Settings values) {
        for (const auto& [name, value] : values)
            if (int code = set(name, value); code != 0) return code;
        return 0;
    }

    void startUp() {
        const auto& log = hostFacts().startup;
        std::printf("start-up: %s started; the design received %d writes and %d reads, after %d name lookups\n",
                    deliverable.name, writesIn(log), int(std::count_if(log.begin(), log.end(), isRead)),
                    int(std::count_if(log.begin(), log.end(), isLookup)));
    }

    int regionOfInterest() {
        const Step step;
        std::vector<std::string> values;
        for (int v : kRoi)
            values.push_back(std::to_string(v));
        if (int code = call(setRegionOfInterest, values); code != 0) return code;
        const auto log = step.accesses();
        std::printf(
            "region of interest: %d x %d at (%d, %d) on port 0; the design received %d writes, ending with %s\n",
            kRoi[0], kRoi[1], kRoi[2], kRoi[3], writesIn(log),
            lastWrites(log, {"Buffer_0_XLength", "Buffer_0_YLength", "Buffer_0_XOffset", "Buffer_0_YOffset",
                             "Trigger_Trigger_YLength", "Trigger_Trigger_YOffset"})
                .c_str());
        return 0;
    }

    // The picture of port 0 as the design holds it now, to timing.svg.
    int picture(std::string& file) {
        std::string error;
        const auto picture = currentPicture(deliverable, 0, error);
        file = (folder / "timing.svg").string();
        if (!picture) {
            std::fprintf(stderr, "appletctl: %s\n", error.c_str());
            return 1;
        }
        if (!writeSvg(*picture, file)) {
            std::fprintf(stderr, "appletctl: cannot write %s\n", file.c_str());
            return 1;
        }
        return 0;
    }

    // Sets a trigger up, draws port 0's picture to timing.svg and prints the
    // step's line: what it did, then what the design received.
    int triggerStep(Settings settings, const std::string& what, std::initializer_list<std::string_view> watched) {
        const Step step;
        if (int code = setAll(settings); code != 0) return code;
        std::string file;
        if (int code = picture(file); code != 0) return code;
        const auto log = step.accesses();
        std::printf("%s; the design received %d writes, among them %s; picture: %s\n", what.c_str(), writesIn(log),
                    lastWrites(log, watched).c_str(), file.c_str());
        return 0;
    }

    // The generator at the rate, pulse form 0 a quarter period wide, pulse
    // form 1 on every second trigger, half a period late and half a period
    // wide; then the trigger is started.
    int frameTrigger() {
        const double period = 1e6 / rate;
        return triggerStep({{"FG_TRIGGER_FRAMESPERSECOND", text(rate)},
                            {"FG_TRIGGER_PULSEFORMGEN0_WIDTH", text(period / 4)},
                            {"FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE", "2"},
                            {"FG_TRIGGER_PULSEFORMGEN1_DELAY", text(period / 2)},
                            {"FG_TRIGGER_PULSEFORMGEN1_WIDTH", text(period / 2)},
                            {"FG_TRIGGERSTATE", "0"}},
                           "trigger: frame-rate generator at " + text(rate) +
                               " Hz, pulse form 0 a quarter period wide, pulse form 1 on every second trigger, then "
                               "started",
                           {"Generator_MinimumPeriod_Number", "PulseFormGenerator0_Width_Width",
                            "PulseFormGenerator1_Downscale_Downscale", "PulseFormGenerator1_Delay_Delay_Width",
                            "PulseFormGenerator1_Width_Width", "Generators_ClearQueuePulse_Mode"});
    }

    // The line period of the rate, an exposure of 40 % and a delay of 10 % of
    // it, grabber controlled.
    int lineTrigger() {
        const double period = 1e6 / rate;
        return triggerStep(
            {{"FG_LINETRIGGERMODE", "1"},
             {"FG_LINEPERIODE", text(period)},
             {"FG_LINEEXPOSURE", text(period * 0.4)},
             {"FG_LINETRIGGERDELAY", text(period * 0.1)}},
            "line trigger: grabber controlled at " + text(rate) + " Hz, exposure 40 % and delay 10 % of the period",
            {"Trigger_Trigger_LineTriggerMode", "Trigger_Trigger_ExsyncPeriod", "Trigger_Trigger_ExsyncExposure",
             "Trigger_Trigger_Exsync2Delay"});
    }

    // Sets the software trigger up, sends FG_SENDSOFTWARETRIGGER = `value`
    // `calls` times and prints the step's line with the pulses the design
    // parameter ending in `pulse` received.
    int softwareStep(Settings setup, const std::string& value, int calls, const std::string& what,
                     std::string_view pulse, std::string_view pulseValue) {
        const Step step;
        if (int code = setAll(setup); code != 0) return code;
        for (int i = 0; i < calls; ++i)
            if (int code = set("FG_SENDSOFTWARETRIGGER", value); code != 0) return code;
        const auto log = step.accesses();
        std::printf("software trigger: %s; the design received %d software trigger pulses among %d writes\n",
                    what.c_str(), writesOf(log, pulse, pulseValue), writesIn(log));
        return 0;
    }

    int softwareBurst() {
        return softwareStep({{"FG_AREATRIGGERMODE", "4"}, {"FG_TRIGGERQUEUE_MODE", "1"}}, std::to_string(kAreaBurst), 1,
                            "software mode with the queue on, one burst of " + std::to_string(kAreaBurst) + " pulses",
                            "TriggerMode_SoftwareTrigger_Mode", "2");
    }

    int softwarePulses() {
        return softwareStep({{"FG_IMGTRIGGERMODE", "2"}, {"FG_IMGTRIGGERINSRC", "-1"}}, "1", kLineBurst,
                            "image trigger from software, " + std::to_string(kLineBurst) + " pulses, one per call",
                            "Trigger_Trigger_SoftwareTrgPulse", "1");
    }

    int saveAndLoad() {
        const std::string saved = (folder / "tour.mcf").string();
        const std::string again = (folder / "tour-loaded.mcf").string();
        if (int code = call(saveConfiguration, {saved}); code != 0) return code;
        const Step step;
        if (int code = call(loadConfiguration, {saved}); code != 0) return code;
        const int writes = writesIn(step.accesses());
        if (int code = call(saveConfiguration, {again}); code != 0) return code;
        const std::string first = contents(saved), second = contents(again);
        const bool same = first == second;
        std::printf(
            "save and load: %s saved (%d lines) and loaded back; the design received %d writes, and saving again "
            "gives %s\n",
            saved.c_str(), int(std::count(first.begin(), first.end(), '\n')), writes,
            same ? "the same file" : ("a different file: " + again).c_str());
        return same ? 0 : 1;
    }

    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    PluginSession& session;
    const DeliverableProfile& deliverable;
    const std::filesystem::path folder;
    const double rate;
};

}  // namespace

int runTour(PluginSession& session, int argc, char** argv) {
    const DeliverableProfile& deliverable = *hostFacts().deliverable;
    const std::filesystem::path folder = argc >= 1 ? argv[0] : ".";
    double rate = deliverable.scan == ScanKind::area ? kFrameRate : kLineRate;
    if (argc >= 2) {
        char* end = nullptr;
        rate = std::strtod(argv[1], &end);
        if (end == argv[1] || *end != '\0' || !(rate > 0)) argc = 3;  // refused below
    }
    if (argc > 2) {
        std::fprintf(stderr, "appletctl: tour [folder] [rate in Hz, above 0]\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "appletctl: cannot make %s: %s\n", folder.string().c_str(), error.message().c_str());
        return 1;
    }
    return Tour(session, deliverable, folder, rate).run();
}

}  // namespace appletctl
