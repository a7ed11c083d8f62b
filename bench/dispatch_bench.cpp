// The main road through a plug-in: start-up with the defaults, release, a
// cached read, a write that reaches the design, and an Info symbol lookup.
// Runs against the plug-ins and stand-ins of this build (bin/../lib).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "PluginSession.h"

namespace {

constexpr int kWidthId = 100;          // FG_WIDTH, answered from the cache
constexpr int kImageSelectId = 25111;  // FG_IMG_SELECT, written to the design
constexpr int kPixelFormatId = 200368;  // FG_PIXELFORMAT, rewrites the buffer geometry

QORdevice* board() {
    static int anyAddress;
    return reinterpret_cast<QORdevice*>(&anyAddress);
}

// One session per plug-in, loaded once (as a host keeps its libraries).
PluginSession& session(const std::string& deliverable) {
    static std::unique_ptr<PluginSession> opened;
    static std::string openedName;
    if (!opened || openedName != deliverable) {
        const std::string lib = buildLibraryDirectory();
        std::string error;
        opened = PluginSession::open(lib + "/libhostlib5.so", lib + "/lib" + deliverable + ".so", error);
        if (!opened) throw std::runtime_error(error);
        openedName = deliverable;
    }
    return *opened;
}

void startOrFail(benchmark::State& state, PluginSession& s, int flags) {
    if (s.start(board(), flags) != 0) state.SkipWithError("start-up failed");
}

void BM_StdEntryWithDefaults(benchmark::State& state) {
    PluginSession& s = session("twin_frame_mosaic");
    for (auto _ : state) {
        startOrFail(state, s, 0);
        state.PauseTiming();
        s.free();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StdEntryWithDefaults)->Unit(benchmark::kMicrosecond);

void BM_FreeGrabber(benchmark::State& state) {
    PluginSession& s = session("twin_frame_mosaic");
    for (auto _ : state) {
        state.PauseTiming();
        startOrFail(state, s, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.free());
    }
}
BENCHMARK(BM_FreeGrabber)->Unit(benchmark::kMicrosecond);

void BM_GetCachedParameter(benchmark::State& state) {
    PluginSession& s = session("twin_frame_mosaic");
    startOrFail(state, s, 0);
    uint32_t width = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            s.exports().Fg_getParameterWithType(s.handle(), kWidthId, &width, 1, FG_PARAM_TYPE_UINT32_T));
        benchmark::DoNotOptimize(width);
    }
    s.free();
}
BENCHMARK(BM_GetCachedParameter);

void BM_SetDesignParameter(benchmark::State& state) {
    PluginSession& s = session("twin_frame_mosaic");
    startOrFail(state, s, 0);
    const uint32_t phase = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s.exports().Fg_setParameterWithType(s.handle(), kImageSelectId, &phase, 0, FG_PARAM_TYPE_UINT32_T));
    s.free();
}
BENCHMARK(BM_SetDesignParameter);

// Writes `id` with the two values in turn; a refused write ends the run.
template <class T>
void alternate(benchmark::State& state, int id, const T (&values)[2], FgParamTypes type) {
    PluginSession& s = session("twin_frame_mosaic");
    startOrFail(state, s, 0);
    size_t i = 0;
    for (auto _ : state) {
        if (s.exports().Fg_setParameterWithType(s.handle(), id, &values[i ^= 1], 0, type) != 0)
            state.SkipWithError("write refused");
    }
    s.free();
}

// A geometry write: checks, the whole frame-buffer geometry, the Bayer start
// pattern and the dependent maxima of the description.
void BM_SetWidth(benchmark::State& state) {
    const uint32_t widths[] = {512, 1024};
    alternate(state, kWidthId, widths, FG_PARAM_TYPE_UINT32_T);
}
BENCHMARK(BM_SetWidth);

// The pixel format: its depth, the Bayer start pattern, the buffer geometry
// and all six maxima (BayerGR8 and BayerRG14 in turn).
void BM_SetPixelFormat(benchmark::State& state) {
    const int32_t codes[] = {785, 804};
    alternate(state, kPixelFormatId, codes, FG_PARAM_TYPE_INT32_T);
}
BENCHMARK(BM_SetPixelFormat);

void BM_InfoSymbol(benchmark::State& state) {
    PluginSession& s = session("twin_frame_mosaic");
    void* symbol = const_cast<char*>("FG_VANTAGEPOINT_BOTTOM_RIGHT");
    for (auto _ : state)
        benchmark::DoNotOptimize(s.exports().Info(4352, 0, 0, static_cast<void**>(symbol), nullptr));
}
BENCHMARK(BM_InfoSymbol);

}  // namespace

BENCHMARK_MAIN();
