// End-to-end tests of the plug-ins' C interface and start-up, through the
// test host. The same program runs once per host variant (KELO_HOST_VARIANT);
// each test names the variant it needs and is skipped in the others.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "ScopedEnvironment.h"
#include "TestErrorCodes.h"
#include "TestHost.h"
#include "kelo_sim/design.h"
#include "kelo_sim/hostlib_control.h"
#include "kelo_sim/hw_control.h"
#include "profile/DeliverableProfile.h"

namespace host = kelo::sim::host;
namespace hw = kelo::sim::hw;
using namespace kelo::test;

namespace {

// Deliverable used by most tests and the logger name its messages are expected under.
constexpr const char* kDeliverable = "twin_frame_mosaic";
constexpr const char* kLogger = "kelo.wrapper.twin_frame_mosaic";
// A sentinel: 0 and negative values are real scripted init errors, so "no script" needs a value no
// case uses.
constexpr int kNoScript = 1;  // no scripted init failure

// Skips rather than fails, because the same program runs under every host variant; the do-while
// makes the macro act as one statement.
#define REQUIRE_VARIANT(variant)                                                                        \
    do {                                                                                                \
        if (hostVariant() != (variant)) GTEST_SKIP() << "runs with host variant '" << (variant) << "'"; \
    } while (0)

// ============================================================ start-up

struct StartUpCase {
    // Also the parameterised test's name once non-alphanumerics become '_'.
    const char* name;
    const char* variant;  // host variant the case needs ("" default)
    int failInitWith;     // last error of a scripted failing init, or kNoScript
    bool externalDesign;  // __KELO_FORCE_EXTERNAL_HAP set, no design file present
    int code;             // through errorOut
    unsigned logLevel;    // 0: nothing at level 5 or above
    const char* logMessage;
};

// The init entry the applet names in its message depends on the variant: SlaveAware by default,
// plain init under no_slaveaware.
const char* const kInitFailed = "error calling 'Fg_InitHandleSlaveAware' (hapName = 'twin_frame_mosaic.hap')";
const char* const kPlainInitFailed = "error calling 'Fg_InitHandle' (hapName = 'twin_frame_mosaic.hap')";

// A host error of 0 cannot mean failure, so it becomes kErrNotInitialised; the no_lasterror
// variant gets the same code because no error can be fetched. A missing init function answers
// kErrAccessRefused with a level-6 message, and a forced external design without a file fails
// silently at level 5 and above.
const StartUpCase kStartUpCases[] = {
    {"starts", "", kNoScript, false, 0, 0, nullptr},
    {"init fails with the host's error", "", -4711, false, -4711, 5, kInitFailed},
    {"init fails, host reports 0", "", 0, false, kErrNotInitialised, 5, kInitFailed},
    {"forced external design missing", "", kNoScript, true, kErrNotInitialised, 0, nullptr},
    {"plain init without SlaveAware", "no_slaveaware", kNoScript, false, 0, 0, nullptr},
    {"plain init fails", "no_slaveaware", -33, false, -33, 5, kPlainInitFailed},
    {"no init function", "no_init", kNoScript, false, kErrAccessRefused, 6,
     "cannot resolve function 'Fg_InitHandle' and/or 'Fg_InitHandleSlaveAware'"},
    {"no last-error function", "no_lasterror", -4711, false, kErrNotInitialised, 5, kInitFailed},
};

// The staged root, relay and host live for the whole suite and are deleted in reverse order of
// creation, since the relay and host are built from the root.
class StartUp : public ::testing::TestWithParam<StartUpCase> {
protected:
    // One staged plug-in per process: it logs to the dispatcher stand-in.
    static void SetUpTestSuite() {
        root = new StagedRoot(kDeliverable, true);
        relay = new TraceRelay(*root);
        // Set before the host is created, so the threshold is in place before the plug-in can ask
        // for its logger; cases then expect only messages at level 5 or above.
        relay->setThreshold(kLogger, 5);
        applet = new TestHost(kDeliverable, root->plugin());
    }
    static void TearDownTestSuite() {
        delete applet;
        delete relay;
        delete root;
    }
    static inline StagedRoot* root;
    static inline TraceRelay* relay;
    static inline TestHost* applet;
};

TEST_P(StartUp, ResultCodeLogAndNothingLeftBehind) {
    const StartUpCase& c = GetParam();
    REQUIRE_VARIANT(c.variant);
    // Each case starts from a clean host and empty capture, in a fresh working directory so no
    // stray design file can be found.
    host::reset();
    relay->clear();
    ScopedWorkDir workDir;
    std::optional<ScopedEnv> external;
    // The empty value is enough: the case only needs the variable present.
    if (c.externalDesign) external.emplace("__KELO_FORCE_EXTERNAL_HAP", "");
    if (c.failInitWith != kNoScript) host::failNextInit(c.failInitWith, 2);

    EXPECT_EQ(applet->start(), c.code);
    // A successful start leaves an object in the handle, a failed one none.
    EXPECT_EQ(applet->fg()->applet != nullptr, c.code == 0);

    std::vector<LogLine> expected;
    if (c.logLevel != 0) expected.push_back({kLogger, c.logLevel, logText(c.logMessage)});
    const auto logged = relay->messages();
    // Exact count first: an extra or missing message fails here rather than in the per-line
    // comparison.
    ASSERT_EQ(logged.size(), expected.size());
    for (size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(logged[i].logger, expected[i].logger);
        EXPECT_EQ(logged[i].level, expected[i].level);
        EXPECT_EQ(logged[i].text, expected[i].text);
    }

    // Success frees the object; failure retries through Std_entry with a null errorOut and flags
    // 0, which must also answer null.
    if (c.code == 0) {
        EXPECT_EQ(kelo::sim::liveDesignCount(), 1);
        EXPECT_EQ(host::liveHandleCount(), 1);
        EXPECT_EQ(applet->free(), 0);
    } else {
        // Without errorOut the start-up fails the same way.
        EXPECT_EQ(applet->x().Std_entry(testBoard(), nullptr, 0), nullptr);
    }
    // Checked on both branches: a freed applet and both failed starts must leave no live design or
    // host handle behind.
    EXPECT_EQ(kelo::sim::liveDesignCount(), 0);
    EXPECT_EQ(host::liveHandleCount(), 0);
}

// Parameter names may contain only alphanumerics and '_', so "init fails, host reports 0" becomes
// "init_fails__host_reports_0".
INSTANTIATE_TEST_SUITE_P(Table, StartUp, ::testing::ValuesIn(kStartUpCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// The applet hands its creation flags to the host's init unchanged, and only
// the plain init (which takes none) drops them.
TEST(StartUpFlags, ReachTheHostInitUnchanged) {
    // Runs in the default variant, where init is SlaveAware, and in no_slaveaware; every other
    // variant skips.
    const bool slaveAware = hostVariant() == "";
    if (!slaveAware) REQUIRE_VARIANT("no_slaveaware");
    host::reset();
    TestHost applet(kDeliverable);
    // 0x10001 sets a high and a low bit, so a flag value that is narrowed or masked on the way
    // would show.
    for (int flags : {0, 1, 0x10001}) {
        host::clearCalls();
        ASSERT_EQ(applet.start(flags), 0);
        // Init must be the first host call after clearCalls; its first argument is the board
        // pointer as an integer and, for SlaveAware, its third the flags.
        const auto calls = host::calls();
        ASSERT_FALSE(calls.empty());
        const host::Call& init = calls.front();
        EXPECT_EQ(init.text, "twin_frame_mosaic.hap");
        EXPECT_EQ(init.args.front(), int64_t(reinterpret_cast<intptr_t>(testBoard())));
        if (slaveAware) {
            EXPECT_EQ(init.entry, "Fg_InitHandleSlaveAware");
            ASSERT_EQ(init.args.size(), 3u);
            EXPECT_EQ(init.args[2], flags);
        } else {
            EXPECT_EQ(init.entry, "Fg_InitHandle");
            EXPECT_EQ(init.args.size(), 2u);
        }
        // Freed each round so the next start begins without a live object.
        EXPECT_EQ(applet.free(), 0);
    }
}

// With "__KELO_FORCE_EXTERNAL_HAP" set the design comes from
// <deliverable>.hap in the working directory, not from the embedded image.
TEST(StartUpExternalDesign, LoadsTheFileOfTheWorkingDirectory) {
    REQUIRE_VARIANT("");
    host::reset();
    ScopedWorkDir workDir;
    ScopedEnv external("__KELO_FORCE_EXTERNAL_HAP", "");
    // A minimal design whose marker value 77 exists only in this file, so reading it back proves
    // the file was loaded rather than the embedded image.
    std::ofstream("twin_frame_mosaic.hap") << "hap 1\ndesign twin_frame_mosaic\nparam ExternalMarker uint32 ro 77\n";
    TestHost applet(kDeliverable);
    ASSERT_EQ(applet.start(), 0);
    EXPECT_EQ(host::peekUnsigned("ExternalMarker"), std::optional<uint64_t>(77));
    EXPECT_EQ(applet.free(), 0);
}

// Every deliverable starts and releases everything again.
TEST(AllPlugins, StartAndFree) {
    REQUIRE_VARIANT("");
    host::reset();
    // SCOPED_TRACE names the failing deliverable; each one is started, checked through its
    // identity getters and live counts, and freed before the next.
    for (const auto& profile : kelo::applet::kProfiles) {
        SCOPED_TRACE(profile.name);
        TestHost applet(profile.name);
        ASSERT_EQ(applet.start(), 0);
        FgQorWrapper* object = applet.applet();
        EXPECT_STREQ(object->getManufacturer(), "Kelomar");
        EXPECT_STREQ(object->getCameraType(), profile.name);
        EXPECT_STREQ(object->getCameraVersion(), profile.version);
        EXPECT_EQ(object->getAppletID(), 0);
        EXPECT_EQ(kelo::sim::liveDesignCount(), 1);
        EXPECT_EQ(host::liveHandleCount(), 1);
        EXPECT_EQ(applet.free(), 0);
        EXPECT_EQ(applet.fg()->applet, nullptr);
        EXPECT_EQ(kelo::sim::liveDesignCount(), 0);
        EXPECT_EQ(host::liveHandleCount(), 0);
    }
}

// ============================================================ a started applet

class Started : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_VARIANT("");
        host::reset();
        hw::reset();
        applet.emplace(kDeliverable);
        ASSERT_EQ(applet->start(), 0);
        inner = host::newestHandle();
        host::clearCalls();
        host::clearAccessLog();
    }
    void TearDown() override {
        // Skips the free when the object is already gone, as after FreeGrabberReleasesEverything.
        if (applet && applet->fg()->applet != nullptr) applet->free();
    }
    const PluginExports& x() { return applet->x(); }
    Fg_Struct_s* fg() { return applet->fg(); }
    int lastError() { return applet->lastError(); }

    // Optional so a skipped SetUp constructs nothing and TearDown finds no applet.
    std::optional<TestHost> applet;
    const Fg_Struct_s* inner = nullptr;
};

// ------------------------------------------------------------ no object

// Every export answers its no-object result for a null handle and for a
// handle whose first word is null, and calls nobody.
TEST_F(Started, ExportsWithoutAnObject) {
    using Call = std::function<intptr_t(const PluginExports&, Fg_Struct_s*)>;
    // A non-null pointer no shading object was allocated at; every case expects the no-object
    // answer.
    ShadingMaster* shading = reinterpret_cast<ShadingMaster*>(0x10);
    int value = 0;
    size_t size = 16;
    char buffer[16];
    // Each case pairs a call with the answer expected for both a null and an empty handle; entries
    // returning pointers or masks are compared as intptr_t against 0.
    const struct {
        const char* name;
        Call call;
        intptr_t result;
    } cases[] = {
        {"Fg_setParameterWithType",
         [&](auto& x, auto* h) { return x.Fg_setParameterWithType(h, 100, &value, 0, FG_PARAM_TYPE_INT32_T); },
         kErrInvalidHandle},
        {"Fg_getParameterWithType",
         [&](auto& x, auto* h) { return x.Fg_getParameterWithType(h, 100, &value, 0, FG_PARAM_TYPE_INT32_T); },
         kErrInvalidHandle},
        {"Fg_freeParameterStringWithType",
         [&](auto& x, auto* h) {
             return x.Fg_freeParameterStringWithType(h, 100, buffer, 0, FG_PARAM_TYPE_CHAR_PTR_PTR);
         },
         kErrInvalidHandle},
        {"Fg_getNrOfParameter", [](auto& x, auto* h) { return x.Fg_getNrOfParameter(h); }, kErrInvalidHandle},
        {"Fg_getParameterName", [](auto& x, auto* h) { return intptr_t(x.Fg_getParameterName(h, 0)); }, 0},
        {"Fg_getParameterId", [](auto& x, auto* h) { return x.Fg_getParameterId(h, 0); }, kErrInvalidHandle},
        {"Fg_getParameterIdByName", [](auto& x, auto* h) { return x.Fg_getParameterIdByName(h, "FG_WIDTH"); },
         kErrInvalidHandle},
        {"Fg_saveConfig", [](auto& x, auto* h) { return x.Fg_saveConfig(h, "a.mcf"); }, kErrInvalidHandle},
        {"Fg_loadConfig", [](auto& x, auto* h) { return x.Fg_loadConfig(h, "a.mcf"); }, kErrInvalidHandle},
        {"Fg_getParameterInfoXML", [&](auto& x, auto* h) { return x.Fg_getParameterInfoXML(h, 0, buffer, &size); },
         kErrInvalidHandle},
        {"Fg_getEventMask", [](auto& x, auto* h) { return intptr_t(x.Fg_getEventMask(h, "X") != 0); }, 0},
        {"Fg_getEventName", [](auto& x, auto* h) { return intptr_t(x.Fg_getEventName(h, 1)); }, 0},
        {"Fg_getLastErrorNumber", [](auto& x, auto* h) { return x.Fg_getLastErrorNumber(h); }, kErrInvalidHandle},
        {"Fg_getAppletId", [](auto& x, auto* h) { return x.Fg_getAppletId(h, 0); }, kErrInvalidHandle},
        {"Fg_getStatusEx", [](auto& x, auto* h) { return x.Fg_getStatusEx(h, 1, 2, 0, 0); }, kErrInvalidHandle},
        {"Fg_AcquireEx", [](auto& x, auto* h) { return x.Fg_AcquireEx(h, 0, 1, 0, 0); }, kErrInvalidHandle},
        {"Fg_stopAcquireEx", [](auto& x, auto* h) { return x.Fg_stopAcquireEx(h, 0, 0, 0); }, kErrInvalidHandle},
        {"Fg_getLastPicNumberEx", [](auto& x, auto* h) { return x.Fg_getLastPicNumberEx(h, 0, 0); }, kErrInvalidHandle},
        {"Fg_getLastPicNumberBlockingEx",
         [](auto& x, auto* h) { return x.Fg_getLastPicNumberBlockingEx(h, 1, 0, 10, 0); }, kErrInvalidHandle},
        {"Fg_FreeGrabber", [](auto& x, auto* h) { return x.Fg_FreeGrabber(h); }, kErrInvalidHandle},
        {"Fg_getParameterInfo", [](auto& x, auto* h) { return intptr_t(x.Fg_getParameterInfo(h, 0)); }, 0},
        {"Fg_AllocShading", [](auto& x, auto* h) { return intptr_t(x.Fg_AllocShading(h, 0, 0)); }, 0},
        {"Fg_FreeShading", [&](auto& x, auto* h) { return x.Fg_FreeShading(h, shading); }, kErrInvalidHandle},
        {"Shad_SetSubValueLine", [&](auto& x, auto* h) { return x.Shad_SetSubValueLine(h, shading, 0, 0, 1.0f); },
         kErrInvalidHandle},
        {"Shad_SetMultValueLine", [&](auto& x, auto* h) { return x.Shad_SetMultValueLine(h, shading, 0, 0, 1.0f); },
         kErrInvalidHandle},
        {"Shad_SetFixedPatternNoiseLine",
         [&](auto& x, auto* h) { return x.Shad_SetFixedPatternNoiseLine(h, shading, 0, 0, 1); }, kErrInvalidHandle},
        {"Shad_GetMaxLine", [&](auto& x, auto* h) { return x.Shad_GetMaxLine(h, shading); }, kErrInvalidHandle},
        {"Shad_GetAccess", [&](auto& x, auto* h) { return x.Shad_GetAccess(h, shading); }, kErrInvalidHandle},
        {"Shad_FreeAccess", [&](auto& x, auto* h) { return x.Shad_FreeAccess(h, shading); }, kErrInvalidHandle},
        {"Shad_WriteActLine", [&](auto& x, auto* h) { return x.Shad_WriteActLine(h, shading, 0); }, kErrInvalidHandle},
    };
    // Puts a known last error on the live object first, so the final check proves no no-object
    // call overwrote it.
    x().Fg_getParameterIdByName(fg(), "");  // leaves kErrInvalidParameter on the live object
    // Value-initialised, so its applet member is null: a handle without an object.
    Fg_Struct_s empty{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(x(), nullptr), c.result);
        EXPECT_EQ(c.call(x(), &empty), c.result);
        // The no-object path must not create an object in the handle either.
        EXPECT_EQ(empty.applet, nullptr);
    }
    // Neither a host call nor a parameter access may happen for any case.
    EXPECT_TRUE(host::calls().empty());
    EXPECT_TRUE(host::accessLog().empty());
    EXPECT_EQ(lastError(), kErrInvalidParameter);
}

// ------------------------------------------------------------ forwarders

struct ForwarderCase {
    const char* entry;
    // Captureless lambdas convert to plain function pointers, which lets the table hold them; args
    // lists what the host must receive after the handle, in order.
    int (*call)(const PluginExports&, Fg_Struct_s*);
    std::vector<int64_t> args;
};

const ForwarderCase kForwarders[] = {
    {"Fg_getAppletId", [](auto& x, auto* h) { return x.Fg_getAppletId(h, 3); }, {3}},
    {"Fg_getStatusEx", [](auto& x, auto* h) { return x.Fg_getStatusEx(h, 11, 12, 1, 14); }, {11, 12, 1, 14}},
    {"Fg_AcquireEx", [](auto& x, auto* h) { return x.Fg_AcquireEx(h, 1, 22, 23, 24); }, {1, 22, 23, 24}},
    {"Fg_stopAcquireEx", [](auto& x, auto* h) { return x.Fg_stopAcquireEx(h, 1, 32, 33); }, {1, 32, 33}},
    {"Fg_getLastPicNumberEx", [](auto& x, auto* h) { return x.Fg_getLastPicNumberEx(h, 1, 42); }, {1, 42}},
    {"Fg_getLastPicNumberBlockingEx",
     [](auto& x, auto* h) { return x.Fg_getLastPicNumberBlockingEx(h, 51, 1, 53, 54); },
     {51, 1, 53, 54}},
};

// The host's answer comes back unchanged; a negative one leaves the host's
// last error for the inner handle as the applet's, any other 0.
TEST_F(Started, ForwardersPassArgumentsAndResults) {
    for (const auto& f : kForwarders) {
        SCOPED_TRACE(f.entry);
        // Three rounds: a positive result with host error -99 stores 0, a zero result stores 0,
        // and -5 stores the host's kErrInjected, so the host's last error is fetched only for a
        // negative result.
        for (auto [result, hostError, stored] : {std::tuple{7, -99, 0}, {0, 0, 0}, {-5, kErrInjected, kErrInjected}}) {
            host::clearCalls();
            host::scriptResult(f.entry, result, hostError);
            EXPECT_EQ(f.call(x(), fg()), result);
            EXPECT_EQ(lastError(), stored);
            const auto calls = host::calls();
            ASSERT_GE(calls.size(), 1u);
            EXPECT_EQ(calls.front().entry, f.entry);
            // The call must reach the host's inner handle, not the applet's own structure.
            EXPECT_EQ(calls.front().handle, inner);
            EXPECT_EQ(calls.front().args, f.args);
        }
    }
}

// A host entry the host lacks is never called: kErrNoAccess, also as last error.
TEST(MissingHostEntry, AcquireExAnswersMinus12) {
    // The no_acquireex host lacks Fg_AcquireEx, so the applet answers for it without calling the
    // host.
    REQUIRE_VARIANT("no_acquireex");
    host::reset();
    TestHost applet(kDeliverable);
    ASSERT_EQ(applet.start(), 0);
    host::clearCalls();
    EXPECT_EQ(applet.x().Fg_AcquireEx(applet.fg(), 0, 1, 0, 0), kErrNoAccess);
    EXPECT_EQ(applet.lastError(), kErrNoAccess);
    EXPECT_TRUE(host::calls().empty());
    // The other forwarders are bound as usual.
    EXPECT_EQ(applet.x().Fg_stopAcquireEx(applet.fg(), 0, 0, 0), 0);
    EXPECT_EQ(applet.free(), 0);
}

// The no_freegrabber host lacks Fg_FreeGrabber; free still succeeds and removes the object and the
// design.
TEST(MissingHostEntry, FreeGrabberStillDeletesTheObject) {
    REQUIRE_VARIANT("no_freegrabber");
    host::reset();
    TestHost applet(kDeliverable);
    ASSERT_EQ(applet.start(), 0);
    EXPECT_EQ(applet.free(), 0);
    EXPECT_EQ(applet.fg()->applet, nullptr);
    EXPECT_EQ(kelo::sim::liveDesignCount(), 0);
}

// ------------------------------------------------------------ lifetime

TEST_F(Started, FreeGrabberReleasesEverything) {
    // The host answers 5 and that is the result, yet the object, host handle and design are all
    // released anyway.
    host::scriptResult("Fg_FreeGrabber", 5);
    EXPECT_EQ(x().Fg_FreeGrabber(fg()), 5);
    EXPECT_EQ(fg()->applet, nullptr);
    EXPECT_EQ(host::liveHandleCount(), 0);
    EXPECT_EQ(kelo::sim::liveDesignCount(), 0);
    ASSERT_EQ(host::calls().size(), 1u);
    EXPECT_EQ(host::calls().front().handle, inner);
    // The handle now takes the no-object path.
    EXPECT_EQ(x().Fg_FreeGrabber(fg()), kErrInvalidHandle);
    EXPECT_EQ(x().Fg_getLastErrorNumber(fg()), kErrInvalidHandle);
}

// ------------------------------------------------------------ identity and lookups

TEST_F(Started, LookupFailuresStoreMinus2070) {
    // The count is the first index past the end in the cases below.
    const int count = x().Fg_getNrOfParameter(fg());
    EXPECT_GE(count, 0);
    const struct {
        const char* name;
        std::function<bool()> failed;
    } cases[] = {
        {"name at the count", [&] { return x().Fg_getParameterName(fg(), count) == nullptr; }},
        {"name at -1", [&] { return x().Fg_getParameterName(fg(), -1) == nullptr; }},
        {"id at the count", [&] { return x().Fg_getParameterId(fg(), count) == kErrInvalidParameter; }},
        {"id of a null name", [&] { return x().Fg_getParameterIdByName(fg(), nullptr) == kErrInvalidParameter; }},
        {"id of an empty name", [&] { return x().Fg_getParameterIdByName(fg(), "") == kErrInvalidParameter; }},
        {"id of a name in the wrong case",
         [&] { return x().Fg_getParameterIdByName(fg(), "fg_width") == kErrInvalidParameter; }},
        {"mask of an unknown event", [&] { return x().Fg_getEventMask(fg(), "NO_SUCH_EVENT") == 0; }},
        {"mask of a null name", [&] { return x().Fg_getEventMask(fg(), nullptr) == 0; }},
        {"name of two bits", [&] { return x().Fg_getEventName(fg(), 3) == nullptr; }},
        {"name of mask 0", [&] { return x().Fg_getEventName(fg(), 0) == nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Before each case the last error is set to kErrNotImplemented (with a null shading
        // pointer), and Fg_getNrOfParameter must not change it, so the check after the case proves
        // the lookup failure itself stored kErrInvalidParameter.
        EXPECT_EQ(x().Shad_GetMaxLine(fg(), nullptr), kErrNotImplemented);
        EXPECT_EQ(x().Fg_getNrOfParameter(fg()), count);  // never touches the last error
        EXPECT_TRUE(c.failed());
        EXPECT_EQ(lastError(), kErrInvalidParameter);
    }
}

TEST_F(Started, DmaOperationsAreNotImplemented) {
    // These methods report by throwing std::runtime_error with a fixed text instead of answering a
    // code.
    FgQorWrapper* object = applet->applet();
    const struct {
        const char* text;
        std::function<void()> call;
    } cases[] = {
        {"processChannelToDma() is not implemented.", [&] { object->processChannelToDma(0, 0); }},
        {"mapDmaToFormat() is not implemented.", [&] { object->mapDmaToFormat(0); }},
        {"setDmaAlignment() is not implemented.", [&] { object->setDmaAlignment(0, 8); }},
        {"getDmaAlignment() is not implemented.", [&] { object->getDmaAlignment(0); }},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached only when nothing was thrown; an exception of another type escapes and fails
            // the test.
            ADD_FAILURE() << c.text << " returned";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

// ------------------------------------------------------------ object calls

TEST_F(Started, ShadingIsNotImplemented) {
    // AllocShading answers null and leaves last error -1, unlike the other shading entries that
    // answer kErrNotImplemented.
    EXPECT_EQ(x().Fg_AllocShading(fg(), 0, 0), nullptr);
    EXPECT_EQ(lastError(), -1);
    ShadingMaster* shading = reinterpret_cast<ShadingMaster*>(0x10);
    const std::function<int()> calls[] = {
        [&] { return x().Fg_FreeShading(fg(), shading); },
        [&] { return x().Shad_SetSubValueLine(fg(), shading, 1, 0, 0.5f); },
        [&] { return x().Shad_SetMultValueLine(fg(), shading, 1, 0, 0.5f); },
        [&] { return x().Shad_SetFixedPatternNoiseLine(fg(), shading, 1, 0, 1); },
        [&] { return x().Shad_GetMaxLine(fg(), shading); },
        [&] { return x().Shad_GetAccess(fg(), shading); },
        [&] { return x().Shad_FreeAccess(fg(), shading); },
        [&] { return x().Shad_WriteActLine(fg(), shading, 1); },
    };
    for (const auto& call : calls) {
        // Sets the last error to kErrInvalidParameter first, so the check after proves this call
        // stored kErrNotImplemented.
        x().Fg_getParameterIdByName(fg(), "");
        EXPECT_EQ(call(), kErrNotImplemented);
        EXPECT_EQ(lastError(), kErrNotImplemented);
    }
}

TEST_F(Started, DescriptionWithoutTree) {
    // Without a parameter description tree the info lookup answers null.
    EXPECT_EQ(x().Fg_getParameterInfo(fg(), 2), nullptr);
    char buffer[8];
    size_t size = 0;
    // A null size pointer is refused before anything else and stored as the last error.
    EXPECT_EQ(x().Fg_getParameterInfoXML(fg(), 0, buffer, nullptr), kErrInvalidParameter);
    EXPECT_EQ(lastError(), kErrInvalidParameter);
    EXPECT_EQ(x().Fg_getParameterInfoXML(fg(), 9, buffer, &size), kErrBufferTooSmall);  // before the port is looked at
    EXPECT_EQ(lastError(), kErrBufferTooSmall);
    // With a null buffer the call gets past the size check and answers kErrNoMapping for port 9.
    EXPECT_EQ(x().Fg_getParameterInfoXML(fg(), 9, nullptr, &size), kErrNoMapping);
    EXPECT_EQ(lastError(), kErrNoMapping);
}

TEST_F(Started, ConfigurationFilesThatCannotBeUsed) {
    // Saving to settings.txt or to a null name both answer kErrFileAccess.
    EXPECT_EQ(x().Fg_saveConfig(fg(), "settings.txt"), kErrFileAccess);
    EXPECT_EQ(lastError(), kErrFileAccess);
    EXPECT_EQ(x().Fg_saveConfig(fg(), nullptr), kErrFileAccess);
    for (const char* file : {static_cast<const char*>(nullptr), "/nonexistent/settings.mcf"}) {
        x().Fg_getParameterIdByName(fg(), "");
        // The result and the stored error differ here: kErrNoSuchFile is answered while
        // kErrConfigMismatch is stored, checked per file after a reset of the last error.
        EXPECT_EQ(x().Fg_loadConfig(fg(), file), kErrNoSuchFile);
        EXPECT_EQ(lastError(), kErrConfigMismatch);
    }
}

TEST_F(Started, InfoAnswersNotImplemented) {
    const char* text = nullptr;
    void* out = nullptr;
    // Info is not tied to a handle and answers kErrNotImplemented.
    EXPECT_EQ(x().Info(0, 0, 0, &out, &text), kErrNotImplemented);
}

// ------------------------------------------------------------ typed entries

TEST_F(Started, TypedCallsRefuseNullValuesAndUnknownIds) {
    constexpr int kUnknownId = 13;  // no parameter of any applet carries it
    int value = 1;
    // A null value is refused even for known id 100.
    EXPECT_EQ(x().Fg_setParameterWithType(fg(), 100, nullptr, 0, FG_PARAM_TYPE_INT32_T), kErrInvalidParameter);
    EXPECT_EQ(x().Fg_getParameterWithType(fg(), 100, nullptr, 0, FG_PARAM_TYPE_INT32_T), kErrInvalidParameter);
    // Unknown ids are refused whatever the port, including the largest unsigned value.
    for (unsigned port : {0u, 1u, 2u, 0xFFFFFFFFu}) {
        EXPECT_EQ(x().Fg_setParameterWithType(fg(), kUnknownId, &value, port, FG_PARAM_TYPE_INT32_T),
                  kErrInvalidParameter);
        EXPECT_EQ(x().Fg_getParameterWithType(fg(), kUnknownId, &value, port, FG_PARAM_TYPE_INT32_T),
                  kErrInvalidParameter);
        EXPECT_EQ(lastError(), kErrInvalidParameter);
    }
    // A known id on a port the applet does not have.
    for (unsigned port : {2u, 0xFFFFFFFFu}) {
        EXPECT_EQ(x().Fg_setParameterWithType(fg(), 100, &value, port, FG_PARAM_TYPE_INT32_T), kErrInvalidParameter);
        EXPECT_EQ(x().Fg_getParameterWithType(fg(), 100, &value, port, FG_PARAM_TYPE_INT32_T), kErrInvalidParameter);
    }
    // Register ids are unknown ids while direct register access is off.
    EXPECT_EQ(x().Fg_getParameterWithType(fg(), 1000260, &value, 0, FG_PARAM_TYPE_UINT32_T), kErrInvalidParameter);
    EXPECT_TRUE(host::accessLog().empty());
}

// Ids above 2000000 are the host's design-parameter ids plus 2000000.
TEST_F(Started, DesignParameterIdsGoToTheHost) {
    const char* name = "Device1_Process0_Buffer_0_XMirror";
    // The design id comes straight from the host's own lookup on the inner handle; const_cast only
    // because inner is kept as const.
    const int id = ::Fg_getParameterIdByName(const_cast<Fg_Struct_s*>(inner), name);
    ASSERT_GT(id, 0);
    host::clearAccessLog();
    uint32_t value = 1;
    // Port 1 reaches the host as dmaIndex 1, as the access log checks below.
    EXPECT_EQ(x().Fg_setParameterWithType(fg(), 2000000 + id, &value, 1, FG_PARAM_TYPE_UINT32_T), 0);
    EXPECT_EQ(host::peekUnsigned(name), std::optional<uint64_t>(1));
    value = 5;  // above the design's maximum: the host's code is the result and the last error
    const int refused = x().Fg_setParameterWithType(fg(), 2000000 + id, &value, 1, FG_PARAM_TYPE_UINT32_T);
    EXPECT_EQ(refused, host::kOutOfRange);
    EXPECT_EQ(lastError(), host::kOutOfRange);
    // Starting from all ones, reading back exactly 1 proves all 64 bits were written; last error 0
    // shows success clears the earlier kOutOfRange.
    uint64_t wide = ~uint64_t{0};
    EXPECT_EQ(x().Fg_getParameterWithType(fg(), 2000000 + id, &wide, 1, FG_PARAM_TYPE_UINT64_T), 0);
    EXPECT_EQ(wide, 1u);
    EXPECT_EQ(lastError(), 0);

    // All three accesses, the refused write included, reached the host with the same name,
    // dmaIndex 1 and inner handle, and the last kept the 64-bit type it was given.
    const auto log = host::accessLog();
    ASSERT_EQ(log.size(), 3u);
    for (const auto& access : log) {
        EXPECT_EQ(access.name, name);
        EXPECT_EQ(access.dmaIndex, 1u);
        EXPECT_EQ(access.handle, inner);
    }
    EXPECT_EQ(log[2].type, FG_PARAM_TYPE_UINT64_T);
}

TEST_F(Started, FreeStringChecksTypeAndOwner) {
    char text[] = "not handed out";
    // A wrong type answers kErrValueType and leaves the last error at 0; the right type with a
    // string never handed out answers kErrInvalidParameter and stores it; port 7 is refused too,
    // and the text is left as it was.
    EXPECT_EQ(x().Fg_freeParameterStringWithType(fg(), 600, text, 0, FG_PARAM_TYPE_CHAR_PTR), kErrValueType);
    EXPECT_EQ(lastError(), 0);
    EXPECT_EQ(x().Fg_freeParameterStringWithType(fg(), 600, text, 0, FG_PARAM_TYPE_CHAR_PTR_PTR), kErrInvalidParameter);
    EXPECT_EQ(lastError(), kErrInvalidParameter);
    EXPECT_EQ(x().Fg_freeParameterStringWithType(fg(), 600, text, 7, FG_PARAM_TYPE_CHAR_PTR_PTR), kErrInvalidParameter);
    EXPECT_STREQ(text, "not handed out");
}

// A typed call made from inside another one on the same thread is refused
// with the lock's logic error; the outer call completes and the lock is free
// again afterwards.
TEST_F(Started, NestedTypedCallIsRefused) {
    // The hook runs inside the outer call's host access, so the inner typed call arrives while the
    // outer one still holds the applet's lock.
    const int id = ::Fg_getParameterIdByName(const_cast<Fg_Struct_s*>(inner), "Device1_Process0_Buffer_0_XMirror");
    std::string refusal;
    host::setAccessHook([&](const host::AccessRecord&) {
        uint32_t v = 0;
        try {
            // The nested call throws std::logic_error rather than answering a code, and the hook
            // records its text.
            x().Fg_getParameterWithType(fg(), 2000000 + id, &v, 0, FG_PARAM_TYPE_UINT32_T);
        } catch (const std::logic_error& e) {
            refusal = e.what();
        }
    });
    uint32_t value = 0;
    EXPECT_EQ(x().Fg_getParameterWithType(fg(), 2000000 + id, &value, 0, FG_PARAM_TYPE_UINT32_T), 0);
    // The hook is cleared before the last call, which proves the lock was released after the outer
    // call returned.
    host::setAccessHook({});
    EXPECT_EQ(refusal, "GenericLock object got lock but is already marked as locked");
    EXPECT_EQ(x().Fg_getParameterWithType(fg(), 2000000 + id, &value, 0, FG_PARAM_TYPE_UINT32_T), 0);
}

// ------------------------------------------------------------ direct register access

TEST(DirectRegisterAccess, SwitchedByTheEnvironment) {
    REQUIRE_VARIANT("");
    // On for "ON", "yes", "True" and "1"; off for "no", "0", "" and an unset variable, shown as
    // "(unset)".
    const struct {
        std::optional<std::string> value;
        bool on;
    } cases[] = {{"ON", true},  {"yes", true}, {"True", true}, {"1", true},
                 {"no", false}, {"0", false},  {"", false},    {std::nullopt, false}};
    host::reset();
    TestHost applet(kDeliverable);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        ScopedEnv dra("KELO_ENABLE_DRA", c.value);
        // The same TestHost is restarted for each value, so each start reads the variable again.
        ASSERT_EQ(applet.start(), 0);
        uint32_t value = 0;
        const int result = applet.x().Fg_getParameterWithType(applet.fg(), 1000260, &value, 0, FG_PARAM_TYPE_UINT32_T);
        EXPECT_EQ(result, c.on ? 0 : kErrInvalidParameter);
        EXPECT_EQ(applet.free(), 0);
    }
}

// The variable must be set before Started::SetUp starts the applet, since the switch is read at
// start-up.
class RegisterAccess : public Started {
protected:
    void SetUp() override {
        dra.emplace("KELO_ENABLE_DRA", "on");
        Started::SetUp();
    }
    std::optional<ScopedEnv> dra;
};

// Registers wider than 32 bits move 64-bit values and need a 64-bit type;
// the others move 32 bits whatever the type.
TEST_F(RegisterAccess, ReadsHonourTheRegisterWidth) {
    QORdevice* board = testBoard();
    ASSERT_TRUE(hw::preset(board, 260, 0x12345678));       // DesignRevision, 32 bits
    ASSERT_TRUE(hw::preset(board, 264, 0xAB12345678ull));  // TimeStamp, 40 bits
    uint64_t value = ~uint64_t{0};
    // The 32-bit register read into a 64-bit variable overwrites all of it: the all-ones start
    // proves the upper half is cleared.
    EXPECT_EQ(x().Fg_getParameterWithType(fg(), 1000260, &value, 0, FG_PARAM_TYPE_UINT64_T), 0);
    EXPECT_EQ(value, 0x12345678u);
    EXPECT_EQ(x().Fg_getParameterWithType(fg(), 1000264, &value, 0, FG_PARAM_TYPE_UINT64_T), 0);
    EXPECT_EQ(value, 0xAB12345678ull);
    uint32_t narrow = 0;
    // A 40-bit register cannot be read into a 32-bit type: kErrValueType, stored as the last error
    // too.
    EXPECT_EQ(x().Fg_getParameterWithType(fg(), 1000264, &narrow, 0, FG_PARAM_TYPE_UINT32_T), kErrValueType);
    EXPECT_EQ(lastError(), kErrValueType);
    EXPECT_EQ(x().Fg_getParameterWithType(fg(), 1000999, &narrow, 0, FG_PARAM_TYPE_UINT32_T), hw::kUnknownRegister);
    EXPECT_EQ(lastError(), hw::kUnknownRegister);
}

TEST_F(RegisterAccess, WritesHonourTheRegisterWidth) {
    QORdevice* board = testBoard();
    uint32_t narrow = 0x1FF;
    // Register 256 is 8 bits wide, so writing 0x1FF stores and records 0xFF.
    EXPECT_EQ(x().Fg_setParameterWithType(fg(), 1000256, &narrow, 0, FG_PARAM_TYPE_UINT32_T), 0);
    EXPECT_EQ(hw::lastWritten(board, 256), std::optional<uint64_t>(0xFF));
    uint64_t wide = 0xFF00000001ull;
    EXPECT_EQ(x().Fg_setParameterWithType(fg(), 1000264, &wide, 0, FG_PARAM_TYPE_UINT64_T), 0);
    EXPECT_EQ(hw::lastWritten(board, 264), std::optional<uint64_t>(0xFF00000001ull));
    // A 32-bit write to the 40-bit register is refused before the hardware, so writeCount stays at
    // the one earlier write.
    EXPECT_EQ(x().Fg_setParameterWithType(fg(), 1000264, &narrow, 0, FG_PARAM_TYPE_UINT32_T), kErrValueType);
    EXPECT_EQ(hw::writeCount(board, 264), 1);
    EXPECT_EQ(x().Fg_setParameterWithType(fg(), 1000260, &narrow, 0, FG_PARAM_TYPE_UINT32_T), hw::kReadOnlyRegister);
    EXPECT_EQ(lastError(), hw::kReadOnlyRegister);
}

}  // namespace
