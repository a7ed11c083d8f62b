// Every port of every plug-in describes itself in well-formed XML, one
// feature per published scalar parameter.
#include <gtest/gtest.h>

#include <string>

#include "DescriptionTrees.h"
#include "XmlDocument.h"
#include "profile/DeliverableProfile.h"

using namespace kelo::test;

namespace {

// Exports and parses the port's XML, then compares the number of feature elements in it with the
// number of described scalar parameters in the same port's register tree.
void expectWellFormed(TestHost& applet, int port) {
    const auto text = xmlOf(applet, port);
    ASSERT_TRUE(text);
    const auto doc = parseXml(*text);
    ASSERT_NE(doc, nullptr);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(xmlStrEqual(root->name, BAD_CAST "RegisterDescription"));

    // A node counts when it has one of the five scalar types, is published, and its parent is not
    // the "Direct Register Access" group. The bool adds 0 or 1.
    int scalars = 0;
    walk(treeOf(applet, port), [&](const RegisterInfo* r, const RegisterInfo* parent) {
        const bool described = r->type == RI_UINT || r->type == RI_INT || r->type == RI_DOUBLE ||
                               r->type == RI_STRING || r->type == RI_ENUM;
        scalars += described && r->published != 0 && std::string(parent->label) != "Direct Register Access";
    });
    // The four feature element kinds are summed and must equal the scalar count, which gives one
    // feature per published scalar.
    const int features = countElements(root, "Integer") + countElements(root, "Float") +
                         countElements(root, "StringReg") + countElements(root, "Enumeration");
    EXPECT_EQ(features, scalars);
}

// A fresh applet is started for every port of every profile. SCOPED_TRACE puts the profile name
// and port into any failure message.
TEST(XmlWellFormed, EveryPortOfEveryDeliverable) {
    for (const auto& profile : kelo::applet::kProfiles)
        for (int port = 0; port < profile.portCount; ++port) {
            SCOPED_TRACE(std::string(profile.name) + " port " + std::to_string(port));
            expectWellFormed(startedApplet(profile.name), port);
        }
}

TEST(XmlWellFormed, WithDirectAccess) {
    // Both switches are set for the test's lifetime before the host is built, so the applet starts
    // with direct access enabled.
    ScopedEnv dra("KELO_ENABLE_DRA", "on");
    ScopedEnv dqora("KELO_ENABLE_DQORA", "on");
    // The applet is started and freed here directly instead of through startedApplet, so it sees
    // the switched environment.
    TestHost applet("twin_scan_color");
    ASSERT_EQ(applet.start(), 0);
    // twin_scan_color has ports 0 and 1. Nodes under "Direct Register Access" are left out of the
    // scalar count, so they must add no Integer, Float, StringReg or Enumeration element.
    for (int port = 0; port < 2; ++port)
        expectWellFormed(applet, port);
    // The applet is freed explicitly before the ScopedEnv objects restore the environment.
    EXPECT_EQ(applet.free(), 0);
}

}  // namespace
