/*
 * Keeps one started TestHost per deliverable and creation-flags pair for the whole test program.
 * The hosts live in a global gtest environment whose TearDown releases them after the last test.
 */
#include "DescriptionTrees.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace kelo::test {

namespace {

class StartedApplets : public ::testing::Environment {
public:
    void TearDown() override { applets.clear(); }
    std::map<std::pair<std::string, int>, std::unique_ptr<TestHost>> applets;
};

StartedApplets* const startedApplets =
    static_cast<StartedApplets*>(::testing::AddGlobalTestEnvironment(new StartedApplets));

}  // namespace

TestHost& startedApplet(const std::string& deliverable, int flags) {
    // The first request for a key creates an empty slot; only then is a host built and started.
    auto& applet = startedApplets->applets[{deliverable, flags}];
    if (applet == nullptr) {
        // ScopedEnv is given no value for KELO_ENABLE_DRA and KELO_ENABLE_DQORA for as long as
        // this host is built and started.
        ScopedEnv dra("KELO_ENABLE_DRA", std::nullopt);
        ScopedEnv dqora("KELO_ENABLE_DQORA", std::nullopt);
        applet = std::make_unique<TestHost>(deliverable);
        if (applet->start(flags) != 0) throw std::runtime_error(deliverable + " does not start");
    }
    return *applet;
}

}  // namespace kelo::test
