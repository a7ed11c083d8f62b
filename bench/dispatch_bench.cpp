// What a host's calls cost through a plug-in, and how much of that is the
// applet's own work. Every operation runs twice: through the plug-in's
// exports ("applet"), and as a replay of the design accesses it made, taken
// from the host stand-in's log and called on the stand-in alone ("host"). The
// difference is the applet's own time; the summary after the run prints the
// three side by side, with the ratios the typed get is judged by.
//
// The stand-in's logs are cleared as the run goes, so memory stays bounded and
// no figure includes the growth of a log. Runs against the plug-ins and
// stand-ins of this build (bin/../lib).
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ObjectMemory.h"
#include "PluginSession.h"
#include "catalogue/SdkCatalogue.h"
#include "kelo/dsgnrt.h"
#include "kelo/fg_api.h"
#include "kelo_sim/hostlib_control.h"
#include "profile/DeliverableProfile.h"

namespace host = kelo::sim::host;

namespace {

constexpr const char* kDeliverables[] = {
    "twin_frame_mosaic", "twin_frame_color", "twin_frame_mono", "twin_scan_color", "twin_scan_mono",
    "solo_frame_mosaic", "solo_frame_color", "solo_frame_mono", "solo_scan_color", "solo_scan_mono",
};
constexpr const char* kMain = "twin_frame_mosaic";  // the deliverable of the single operations

constexpr int kWidthId = 100;           // FG_WIDTH, answered from the cache
constexpr int kImageSelectId = 25111;   // FG_IMG_SELECT, written to the design
constexpr int kPixelFormatId = 200368;  // FG_PIXELFORMAT, rewrites the buffer geometry
using kelo::applet::kDesignFileType;
using kelo::applet::catalogue::sdkId;
using kelo::applet::catalogue::SdkParam;

// A full software-trigger burst, and the pause the applet keeps after each
// pulse.
constexpr uint32_t kBurstPulses = 2040;
constexpr double kPulsePauseNs = 80;

QORdevice* board() {
    static int anyAddress;
    return reinterpret_cast<QORdevice*>(&anyAddress);
}

// One session per plug-in, each loaded once (as a host keeps its libraries).
PluginSession& session(const std::string& deliverable) {
    static std::map<std::string, std::unique_ptr<PluginSession>> opened;
    std::unique_ptr<PluginSession>& s = opened[deliverable];
    if (!s) {
        const std::string lib = buildLibraryDirectory();
        std::string error;
        s = PluginSession::open(lib + "/libhostlib5.so", lib + "/lib" + deliverable + ".so", error);
        if (!s) throw std::runtime_error(error);
    }
    return *s;
}

// The design a plug-in embeds, loaded by the benchmark itself for replays.
fpga_design* design(const std::string& deliverable) {
    static std::map<std::string, fpga_design*> loaded;
    fpga_design*& d = loaded[deliverable];
    if (!d) {
        const std::string file = std::string(KELO_DESIGNS_DIR) + "/" + deliverable + ".hap";
        d = HapLoadHapFileWithType(file.c_str(), kDesignFileType, 1);
        if (!d) throw std::runtime_error("cannot load " + file);
    }
    return d;
}

// Forgets what the stand-in recorded, so that a long run stays bounded.
void forgetLogs() {
    host::clearAccessLog();
    host::clearCalls();
}

// Clears the logs every so often inside a timed loop: too rarely to show in a
// figure, often enough to keep memory flat.
void forgetLogsNowAndThen(size_t& count, size_t every = 256) {
    if (++count % every == 0) forgetLogs();
}

// ------------------------------------------------------------------ replay

// The host calls of one operation, taken from the stand-in's logs and
// prepared so that running them again does nothing but the calls.
class Replay {
public:
    Replay(const std::string& deliverable, const std::vector<host::Call>& calls,
           const std::vector<host::AccessRecord>& accesses)
        : deliverable_(deliverable) {
        for (const host::Call& c : calls) {
            if (c.entry == "Fg_InitHandleSlaveAware" || c.entry == "Fg_InitHandle") {
                initFlags_ = c.entry == "Fg_InitHandleSlaveAware" && c.args.size() == 3 ? int(c.args[2]) : -1;
                inits_ = true;
            }
            if (c.entry == "Fg_FreeGrabber") frees_ = true;
        }
        for (const host::AccessRecord& a : accesses)
            steps_.push_back(prepare(a));
        // Each release gives back the copy of the latest type-22 read of its id.
        std::map<int, size_t> latest;
        for (size_t i = 0; i < steps_.size(); ++i) {
            Step& s = steps_[i];
            if (s.kind == Kind::Get && s.type == FG_PARAM_TYPE_CHAR_PTR_PTR) latest[s.id] = i;
            if (s.kind == Kind::Free && latest.count(s.id)) s.copyOf = latest[s.id];
        }
    }

    bool initsHandle() const { return inits_; }
    bool freesHandle() const { return frees_; }
    size_t accesses() const { return steps_.size(); }
    size_t mismatches() const { return mismatches_; }

    // A handle on the deliverable's design, as the plug-in's init makes one.
    Fg_Struct_s* open() const {
        return initFlags_ >= 0
                   ? Fg_InitHandleSlaveAware(deliverable_.c_str(), board(), design(deliverable_), initFlags_)
                   : Fg_InitHandle(deliverable_.c_str(), board(), design(deliverable_));
    }

    // Runs the calls on `handle`: opens it first when the operation did (a
    // start-up), releases it at the end when the operation did (a free).
    void run(Fg_Struct_s*& handle) {
        if (inits_) handle = open();
        for (Step& s : steps_) {
            if (call(s, handle) != s.result) ++mismatches_;
        }
        if (frees_) {
            Fg_FreeGrabber(handle);
            handle = nullptr;
        }
    }

private:
    enum class Kind { Lookup, Set, Get, Free };
    struct Step {
        Kind kind;
        int id;
        unsigned dma;
        FgParamTypes type;
        int result;
        std::string text;                 // a lookup's name, a text written
        std::vector<unsigned char> data;  // a value written or the space for one read
        FieldParameterAccess run{};       // a range, its values in `data`
        FieldParameterInt_s element{};
        char* handedOut = nullptr;  // a copy read with type 22, until its release
        size_t copyOf = SIZE_MAX;   // a release: the step that read the copy
    };

    int call(Step& s, Fg_Struct_s* h) {
        switch (s.kind) {
        case Kind::Lookup: return Fg_getParameterIdByName(h, s.text.c_str());
        case Kind::Set: return Fg_setParameterWithType(h, s.id, value(s), s.dma, s.type);
        case Kind::Get: return Fg_getParameterWithType(h, s.id, value(s), s.dma, s.type);
        case Kind::Free:
            return Fg_freeParameterStringWithType(h, s.id, s.copyOf == SIZE_MAX ? nullptr : steps_[s.copyOf].handedOut,
                                                  s.dma, s.type);
        }
        return 0;
    }

    static void* value(Step& s) {
        switch (int(s.type)) {
        case FG_PARAM_TYPE_CHAR_PTR: return s.kind == Kind::Set ? s.text.data() : static_cast<void*>(s.data.data());
        case FG_PARAM_TYPE_CHAR_PTR_PTR: return &s.handedOut;
        case FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS: return &s.run;
        case FG_PARAM_TYPE_STRUCT_FIELDPARAMINT: return &s.element;
        default: return s.data.data();
        }
    }

    template <class T>
    static T parse(std::string_view text) {
        T v{};
        std::from_chars(text.data(), text.data() + text.size(), v);
        return v;
    }

    template <class T>
    static void put(std::vector<unsigned char>& data, T v) {
        data.resize(sizeof v);
        std::memcpy(data.data(), &v, sizeof v);
    }

    // "[i]=v" or "[first+count]=v0,v1,...": the index, the count and the values.
    static void parseRange(std::string_view text, uint32_t& first, uint32_t& count, std::vector<int64_t>& values) {
        const size_t close = text.find(']');
        if (text.empty() || text[0] != '[' || close == std::string_view::npos) return;
        const std::string_view position = text.substr(1, close - 1);
        const size_t plus = position.find('+');
        first = parse<uint32_t>(position.substr(0, plus));
        count = plus == std::string_view::npos ? 1 : parse<uint32_t>(position.substr(plus + 1));
        for (std::string_view rest = text.substr(std::min(close + 2, text.size())); !rest.empty();) {
            const size_t comma = rest.find(',');
            const std::string_view item = rest.substr(0, comma);
            if (item != "...") values.push_back(item[0] == '-' ? parse<int64_t>(item) : int64_t(parse<uint64_t>(item)));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }

    Step prepare(const host::AccessRecord& a) {
        Step s{};
        s.id = a.id;
        s.dma = a.dmaIndex;
        s.type = FgParamTypes(a.type);
        s.result = a.result;
        if (a.entry == "Fg_getParameterIdByName") {
            s.kind = Kind::Lookup;
            s.text = a.name;
            return s;
        }
        if (a.entry == "Fg_freeParameterStringWithType") {
            s.kind = Kind::Free;
            return s;
        }
        s.kind = a.entry == "Fg_setParameterWithType" ? Kind::Set : Kind::Get;
        const bool set = s.kind == Kind::Set;
        switch (a.type) {
        case FG_PARAM_TYPE_INT32_T:
            put(s.data, set ? parse<int32_t>(a.value) : 0);
            s.data.resize(8);
            break;
        case FG_PARAM_TYPE_UINT32_T:
            put(s.data, set ? parse<uint32_t>(a.value) : 0);
            s.data.resize(8);
            break;
        case FG_PARAM_TYPE_INT64_T: put(s.data, set ? parse<int64_t>(a.value) : 0); break;
        case FG_PARAM_TYPE_UINT64_T: put(s.data, set ? parse<uint64_t>(a.value) : 0); break;
        case FG_PARAM_TYPE_DOUBLE: put(s.data, set ? parse<double>(a.value) : 0.0); break;
        case FG_PARAM_TYPE_CHAR_PTR:
            s.text = a.value;
            s.data.resize(host::kTextCapacity);
            break;
        case FG_PARAM_TYPE_CHAR_PTR_PTR: break;
        case FG_PARAM_TYPE_STRUCT_FIELDPARAMINT: {
            uint32_t index = 0, count = 0;
            std::vector<int64_t> values;
            parseRange(a.value, index, count, values);
            s.element = {set && !values.empty() ? int32_t(values[0]) : 0, index};
            break;
        }
        case FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS: {
            // The log keeps the first values of a long range: the rest repeat
            // the last one kept (within the limits, as the original was).
            uint32_t first = 0, count = 0;
            std::vector<int64_t> values;
            parseRange(a.value, first, count, values);
            const bool negative = std::any_of(values.begin(), values.end(), [](int64_t v) { return v < 0; });
            const bool wide =
                std::any_of(values.begin(), values.end(), [](int64_t v) { return v > int64_t(UINT32_MAX); });
            s.run.vtype = wide ? FG_PARAM_TYPE_UINT64_T : negative ? FG_PARAM_TYPE_INT32_T : FG_PARAM_TYPE_UINT32_T;
            s.run.index = first;
            s.run.count = count;
            const size_t width = wide ? 8 : 4;
            s.data.resize(std::max<size_t>(1, count) * width);
            for (uint32_t i = 0; set && i < count; ++i) {
                const int64_t v = values.empty() ? 0 : values[std::min<size_t>(i, values.size() - 1)];
                std::memcpy(s.data.data() + i * width, &v, width);  // the low bytes first
            }
            s.run.p = s.data.data();
            break;
        }
        default: s.data.resize(8); break;
        }
        return s;
    }

    std::string deliverable_;
    bool inits_ = false, frees_ = false;
    int initFlags_ = -1;
    std::vector<Step> steps_;
    size_t mismatches_ = 0;
};

// ------------------------------------------------------------------ operations

// One operation a host asks of a plug-in. `run` is timed; `before` and
// `after` run around every iteration outside the timing (only where the
// operation needs a fresh state: a start-up needs a freed object).
struct Operation {
    std::string name;
    std::string deliverable = kMain;
    bool started = true;  // the object is started before the first iteration
    int liveObjects = 1;  // applet objects alive during the operation, this one included
    std::function<bool(PluginSession&)> run;
    std::function<void(PluginSession&)> before = nullptr;
    std::function<void(PluginSession&)> after = nullptr;
    // Once after start-up, before the first iteration (untimed): the state
    // the operation needs.
    std::function<bool(PluginSession&)> setUp = nullptr;
    // The logs are cleared after this many iterations (an operation with
    // many design accesses clears them after each).
    size_t forgetEvery = 256;
};

// Objects started besides a session's own, released with this.
class MoreObjects {
public:
    MoreObjects(PluginSession& s, int count) : s_(s), fgs_(size_t(std::max(0, count))) {
        for (Fg_Struct_s& fg : fgs_) {
            int code = 0;
            fg.applet = s.exports().Std_entry(board(), &code, 0);
        }
    }
    ~MoreObjects() {
        for (Fg_Struct_s& fg : fgs_)
            if (fg.applet) s_.exports().Fg_FreeGrabber(&fg);
    }

private:
    PluginSession& s_;
    std::vector<Fg_Struct_s> fgs_;
};

// Brings the session to the operation's starting state.
bool enter(const Operation& op, PluginSession& s) {
    if (op.started && !s.started() && s.start(board(), 0) != 0) return false;
    if (!op.started && s.started()) s.free();
    return !op.setUp || op.setUp(s);
}

void leave(PluginSession& s) {
    if (s.started()) s.free();
    forgetLogs();
}

// The other objects are started first: the one measured is the newest, the
// last a host finds by a search in creation order.
void throughApplet(benchmark::State& state, const Operation& op) {
    PluginSession& s = session(op.deliverable);
    leave(s);
    MoreObjects more(s, op.liveObjects - 1);
    if (!enter(op, s)) return state.SkipWithError("start-up failed");
    forgetLogs();
    size_t count = 0;
    for (auto _ : state) {
        if (op.before) {
            state.PauseTiming();
            op.before(s);
            state.ResumeTiming();
        }
        if (!op.run(s)) {
            state.SkipWithError("the operation failed");
            break;
        }
        if (op.after) {
            state.PauseTiming();
            op.after(s);
            forgetLogs();
            state.ResumeTiming();
        } else {
            forgetLogsNowAndThen(count, op.forgetEvery);
        }
    }
    leave(s);
}

// Runs the operation once through the plug-in to learn its host calls, then
// times those calls alone, with as many objects alive as the operation had.
void hostReplay(benchmark::State& state, const Operation& op) {
    PluginSession& s = session(op.deliverable);
    leave(s);
    MoreObjects more(s, op.liveObjects - 1);
    if (!enter(op, s)) return state.SkipWithError("start-up failed");
    if (op.before) op.before(s);
    forgetLogs();
    const bool done = op.run(s);
    Replay replay(op.deliverable, host::calls(), host::accessLog());
    if (op.after) op.after(s);
    forgetLogs();
    if (!done) return state.SkipWithError("the operation failed");

    Fg_Struct_s* handle = replay.initsHandle() ? nullptr : replay.open();
    size_t count = 0;
    for (auto _ : state) {
        if (replay.freesHandle()) {
            state.PauseTiming();
            handle = replay.open();
            state.ResumeTiming();
        }
        replay.run(handle);
        if (replay.initsHandle()) {
            state.PauseTiming();
            Fg_FreeGrabber(handle);
            handle = nullptr;
            forgetLogs();
            state.ResumeTiming();
        } else {
            forgetLogsNowAndThen(count, op.forgetEvery);
        }
    }
    if (handle) Fg_FreeGrabber(handle);
    state.counters["accesses"] = double(replay.accesses());
    // Calls whose answer differs from the original's: 0 when the replay did
    // what the operation did.
    state.counters["mismatches"] = double(replay.mismatches());
    leave(s);
}

// The names the deliverable lists, in list order, as a host reads them.
const std::vector<std::string>& listedNames(PluginSession& s) {
    static std::map<const PluginSession*, std::vector<std::string>> names;
    std::vector<std::string>& listed = names[&s];
    if (listed.empty()) {
        const int count = s.exports().Fg_getNrOfParameter(s.handle());
        for (int i = 0; i < count; ++i)
            if (const char* name = s.exports().Fg_getParameterName(s.handle(), i)) listed.emplace_back(name);
    }
    return listed;
}

// A configuration file of this run, removed at exit.
const std::string& configurationFile() {
    static const std::string path = [] {
        const std::string p = "/tmp/kelo_dispatch_bench_" + std::to_string(getpid()) + ".mcf";
        std::atexit([] { std::remove(configurationFile().c_str()); });
        return p;
    }();
    return path;
}

std::vector<Operation> operations() {
    std::vector<Operation> ops;
    for (const char* d : kDeliverables) {
        ops.push_back({.name = "start-up " + std::string(d),
                       .deliverable = d,
                       .started = false,
                       .run = [](PluginSession& s) { return s.start(board(), 0) == 0; },
                       .after = [](PluginSession& s) { s.free(); }});
        ops.push_back({.name = "free " + std::string(d),
                       .deliverable = d,
                       .started = false,
                       .run = [](PluginSession& s) { return s.free() == 0; },
                       .before = [](PluginSession& s) { s.start(board(), 0); }});
    }

    ops.push_back({.name = "typed get FG_WIDTH (cached)", .run = [](PluginSession& s) {
                       uint32_t width = 0;
                       const int r =
                           s.exports().Fg_getParameterWithType(s.handle(), kWidthId, &width, 1, FG_PARAM_TYPE_UINT32_T);
                       benchmark::DoNotOptimize(width);
                       return r == 0;
                   }});
    // A geometry write: checks, the whole frame-buffer geometry, the Bayer
    // start pattern and the dependent maxima (512 and 1024 in turn).
    for (int objects : {1, 100}) {
        ops.push_back(
            {.name = "typed set FG_WIDTH, " + std::to_string(objects) + (objects == 1 ? " object" : " objects"),
             .liveObjects = objects,
             .run = [i = size_t(0)](PluginSession& s) mutable {
                 static const uint32_t widths[] = {512, 1024};
                 return s.exports().Fg_setParameterWithType(s.handle(), kWidthId, &widths[i ^= 1], 0,
                                                            FG_PARAM_TYPE_UINT32_T) == 0;
             }});
    }
    ops.push_back({.name = "typed set FG_IMG_SELECT", .run = [](PluginSession& s) {
                       const uint32_t phase = 0;
                       return s.exports().Fg_setParameterWithType(s.handle(), kImageSelectId, &phase, 0,
                                                                  FG_PARAM_TYPE_UINT32_T) == 0;
                   }});
    // The pixel format: its depth, the Bayer start pattern, the buffer
    // geometry and all six maxima (BayerGR8 and BayerRG14 in turn).
    ops.push_back({.name = "typed set FG_PIXELFORMAT", .run = [i = size_t(0)](PluginSession& s) mutable {
                       static const int32_t codes[] = {785, 804};
                       return s.exports().Fg_setParameterWithType(s.handle(), kPixelFormatId, &codes[i ^= 1], 0,
                                                                  FG_PARAM_TYPE_INT32_T) == 0;
                   }});
    ops.push_back({.name = "Info symbol", .run = [](PluginSession& s) {
                       void* symbol = const_cast<char*>("FG_VANTAGEPOINT_BOTTOM_RIGHT");
                       return s.exports().Info(4352, 0, 0, static_cast<void**>(symbol), nullptr) >= 0;
                   }});
    ops.push_back({.name = "XML of port 0", .run = [buffer = std::vector<char>()](PluginSession& s) mutable {
                       size_t size = 0;
                       if (buffer.empty()) {
                           if (s.exports().Fg_getParameterInfoXML(s.handle(), 0, nullptr, &size) != 0) return false;
                           buffer.resize(size * 2);
                       }
                       size = buffer.size();
                       return s.exports().Fg_getParameterInfoXML(s.handle(), 0, buffer.data(), &size) == 0;
                   }});
    // A burst of software-trigger pulses on port 0, in software trigger mode
    // with the queue on and the trigger active.
    ops.push_back({.name = "software trigger burst of 2040",
                   .run =
                       [](PluginSession& s) {
                           return s.exports().Fg_setParameterWithType(s.handle(),
                                                                      sdkId(SdkParam::FG_SENDSOFTWARETRIGGER),
                                                                      &kBurstPulses, 0, FG_PARAM_TYPE_UINT32_T) == 0;
                       },
                   .setUp =
                       [](PluginSession& s) {
                           const auto set = [&s](SdkParam p, int32_t v) {
                               return s.exports().Fg_setParameterWithType(s.handle(), sdkId(p), &v, 0,
                                                                          FG_PARAM_TYPE_INT32_T) == 0;
                           };
                           return set(SdkParam::FG_TRIGGERSTATE, 2) && set(SdkParam::FG_AREATRIGGERMODE, 4) &&
                                  set(SdkParam::FG_TRIGGERQUEUE_MODE, 1) && set(SdkParam::FG_TRIGGERSTATE, 0);
                       },
                   .forgetEvery = 1});
    ops.push_back({.name = "Fg_getParameterIdByName, each name in turn",
                   .run = [i = size_t(0), names = (const std::vector<std::string>*)nullptr](PluginSession& s) mutable {
                       if (names == nullptr) names = &listedNames(s);
                       const int id = s.exports().Fg_getParameterIdByName(s.handle(), (*names)[i].c_str());
                       if (++i == names->size()) i = 0;
                       return id >= 0;
                   }});
    auto save = [](PluginSession& s) {
        return s.exports().Fg_saveConfig(s.handle(), configurationFile().c_str()) == 0;
    };
    auto load = [](PluginSession& s) {
        return s.exports().Fg_loadConfig(s.handle(), configurationFile().c_str()) == 0;
    };
    ops.push_back({.name = "save configuration", .run = save});
    ops.push_back({.name = "load configuration", .run = load, .before = save});
    ops.push_back({.name = "save + load configuration", .run = [=](PluginSession& s) { return save(s) && load(s); }});
    return ops;
}

// ------------------------------------------------------------------ yardsticks

// The cheapest call into a started plug-in: through an export to the object
// and back with one number.
void emptyExportCall(benchmark::State& state) {
    PluginSession& s = session(kMain);
    if (!s.started() && s.start(board(), 0) != 0) return state.SkipWithError("start-up failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(s.exports().Fg_getLastErrorNumber(s.handle()));
    leave(s);
}

// The lock every typed call takes: an error-checking mutex, locked and unlocked.
void errorCheckingLock(benchmark::State& state) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
    pthread_mutex_t mutex;
    pthread_mutex_init(&mutex, &attributes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pthread_mutex_lock(&mutex));
        benchmark::DoNotOptimize(pthread_mutex_unlock(&mutex));
    }
    pthread_mutex_destroy(&mutex);
    pthread_mutexattr_destroy(&attributes);
}

// Parsing the design image, which a start-up does through the design runtime.
void designImageParse(benchmark::State& state) {
    std::ifstream in(std::string(KELO_DESIGNS_DIR) + "/" + kMain + ".hap", std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        fpga_design* d = HapLoadDesignFromBuffer(image.data(), image.size(), 1);
        if (!d) return state.SkipWithError("the design image does not load");
        HapUnloadHapFile(d);
    }
}

// A lookup by name as the build before the one-row catalogue made it: the
// names in an ordered map of strings, searched with the caller's text. With
// the empty export call, the yardstick of Fg_getParameterIdByName.
void nameMapLookup(benchmark::State& state) {
    PluginSession& s = session(kMain);
    if (!s.started() && s.start(board(), 0) != 0) return state.SkipWithError("start-up failed");
    const std::vector<std::string>& names = listedNames(s);
    std::map<std::string, int, std::less<>> ids;
    for (const std::string& name : names)
        ids.emplace(name, s.exports().Fg_getParameterIdByName(s.handle(), name.c_str()));
    size_t i = 0;
    for (auto _ : state) {
        const auto it = ids.find(std::string_view(names[i].c_str()));
        benchmark::DoNotOptimize(it == ids.end() ? -1 : it->second);
        if (++i == names.size()) i = 0;
    }
    leave(s);
}

constexpr const char* kApplet = "applet/";
constexpr const char* kHost = "host/";
constexpr const char* kEmptyExport = "yardstick/empty export call";
constexpr const char* kLock = "yardstick/error-checking lock and unlock";
constexpr const char* kDesignParse = "yardstick/design image parse twin_frame_mosaic";
constexpr const char* kNameMap = "yardstick/name map lookup as before";

// `smoke`: one iteration of everything, to show that it all runs. Otherwise
// an operation that needs a fresh start-up before every iteration (a free)
// runs a fixed number of times: its untimed part would stretch a time-bound
// run many times over.
void registerAll(bool smoke) {
    auto limit = [smoke](benchmark::internal::Benchmark* b, bool untimedSetUp) {
        if (smoke)
            b->Iterations(1);
        else if (untimedSetUp)
            b->Iterations(100);
    };
    for (const Operation& op : operations()) {
        const bool setUp = bool(op.before);
        limit(benchmark::RegisterBenchmark((kApplet + op.name).c_str(),
                                           [op](benchmark::State& s) { throughApplet(s, op); })
                  ->Unit(benchmark::kMicrosecond),
              setUp);
        limit(benchmark::RegisterBenchmark((kHost + op.name).c_str(), [op](benchmark::State& s) { hostReplay(s, op); })
                  ->Unit(benchmark::kMicrosecond),
              setUp);
    }
    limit(benchmark::RegisterBenchmark(kEmptyExport, emptyExportCall), false);
    limit(benchmark::RegisterBenchmark(kLock, errorCheckingLock), false);
    limit(benchmark::RegisterBenchmark(kDesignParse, designImageParse)->Unit(benchmark::kMicrosecond), false);
    limit(benchmark::RegisterBenchmark(kNameMap, nameMapLookup), false);
}

// ------------------------------------------------------------------ summary

// Prints the usual table and, at the end, each operation's time through the
// applet next to its host replay and their difference (medians of the
// repetitions, CPU time), then the ratios.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(std::vector<std::pair<std::string, ObjectMemory>> memory)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), memory_(std::move(memory)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const double ns = run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            if (run.run_type == Run::RT_Aggregate)
                median_[name] = ns;
            else
                samples_[name].push_back(ns);
            if (const auto it = run.counters.find("accesses"); it != run.counters.end()) accesses_[name] = it->second;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::ostringstream out;
        char line[200];
        std::snprintf(line, sizeof line, "\n%-44s %14s %14s %14s %9s\n", "operation (CPU time, median)",
                      "through applet", "host replay", "applet's own", "accesses");
        out << line;
        for (const Operation& op : operations()) {
            const auto applet = figure(kApplet + op.name), hosted = figure(kHost + op.name);
            if (!applet || !hosted) continue;
            std::snprintf(line, sizeof line, "%-44s %14s %14s %14s %9.0f\n", op.name.c_str(), time(*applet).c_str(),
                          time(*hosted).c_str(), time(*applet - *hosted).c_str(), accesses_[kHost + op.name]);
            out << line;
        }
        const auto get = figure(std::string(kApplet) + "typed get FG_WIDTH (cached)");
        const auto exportCall = figure(kEmptyExport), lock = figure(kLock), parse = figure(kDesignParse);
        if (exportCall) out << "empty export call: " << time(*exportCall) << "\n";
        if (lock) out << "error-checking lock and unlock: " << time(*lock) << "\n";
        if (parse)
            out << "design image parse (inside a twin_frame_mosaic start-up's applet part): " << time(*parse) << "\n";
        if (get && exportCall && lock) {
            std::snprintf(line, sizeof line,
                          "typed get / (empty export call + lock and unlock) = %.2f; / empty export call = %.2f; "
                          "/ lock and unlock = %.2f\n",
                          *get / (*exportCall + *lock), *get / *exportCall, *get / *lock);
            out << line;
        }
        // The three goals: a burst within 10 times its floor, a lookup by
        // name no slower than before, an object within 64 KiB.
        const auto burst = figure(std::string(kApplet) + "software trigger burst of 2040");
        const auto burstHost = figure(std::string(kHost) + "software trigger burst of 2040");
        if (burst && burstHost) {
            const double floor = kBurstPulses * kPulsePauseNs + *burstHost;
            std::snprintf(line, sizeof line,
                          "software trigger burst of 2040: %s; floor 2040 x (80 ns + one design write on the host "
                          "stand-in) = %s; burst / floor = %.2f (goal <= 10)\n",
                          time(*burst).c_str(), time(floor).c_str(), *burst / floor);
            out << line;
        }
        const auto byName = figure(std::string(kApplet) + "Fg_getParameterIdByName, each name in turn");
        const auto nameMap = figure(kNameMap);
        if (byName && nameMap && exportCall) {
            std::snprintf(line, sizeof line,
                          "Fg_getParameterIdByName: %s; empty export call + name map lookup as before = %s; "
                          "ratio = %.2f (goal <= 1)\n",
                          time(*byName).c_str(), time(*exportCall + *nameMap).c_str(),
                          *byName / (*exportCall + *nameMap));
            out << line;
        }
        if (!memory_.empty()) printObjectMemory(out, memory_);
        const auto one = figure(std::string(kApplet) + "typed set FG_WIDTH, 1 object");
        const auto hundred = figure(std::string(kApplet) + "typed set FG_WIDTH, 100 objects");
        if (one && hundred) {
            std::snprintf(line, sizeof line, "typed set FG_WIDTH, 100 objects / 1 object = %.2f\n", *hundred / *one);
            out << line;
        }
        GetOutputStream() << out.str() << std::flush;
    }

private:
    std::optional<double> figure(const std::string& name) {
        if (const auto it = median_.find(name); it != median_.end()) return it->second;
        const auto it = samples_.find(name);
        if (it == samples_.end() || it->second.empty()) return std::nullopt;
        std::vector<double> v = it->second;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }

    static std::string time(double ns) {
        char text[32];
        if (std::abs(ns) >= 1e6)
            std::snprintf(text, sizeof text, "%.3f ms", ns / 1e6);
        else if (std::abs(ns) >= 1e3)
            std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
        else
            std::snprintf(text, sizeof text, "%.1f ns", ns);
        return text;
    }

    std::map<std::string, double> median_;
    std::map<std::string, std::vector<double>> samples_;
    std::map<std::string, double> accesses_;
    std::vector<std::pair<std::string, ObjectMemory>> memory_;
};

}  // namespace

// Takes --smoke (see registerAll) besides Google Benchmark's own flags.
int main(int argc, char** argv) {
    const auto end =
        std::remove_if(argv + 1, argv + argc, [](const char* a) { return std::string_view(a) == "--smoke"; });
    const bool smoke = end != argv + argc;
    argc = int(end - argv);
    // Repetitions of different operations interleaved by default: on a shared
    // machine whose speed drifts, the ratios of the summary then compare
    // figures taken over the same stretch of time. A flag given wins.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    const bool interleaveGiven = std::any_of(args.begin() + 1, args.end(), [](const char* a) {
        return std::string_view(a).starts_with("--benchmark_enable_random_interleaving");
    });
    if (!interleaveGiven) args.insert(args.begin() + 1, interleave);
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll(smoke);
    // What an object of each deliverable holds, counted before any timing.
    std::vector<std::pair<std::string, ObjectMemory>> memory;
    for (const char* d : kDeliverables)
        memory.emplace_back(d, measureObjectMemory(session(d), d));
    SummaryReporter reporter(std::move(memory));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
