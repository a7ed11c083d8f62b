// A standard GenICam client drives every port of every plug-in through the
// port's GenApi document: it walks the features from the category Root,
// reads each one and writes every writable one back with the value it read.
// The registers behind the features are the plug-in's typed calls (see
// AppletDevice.h). The client checks what it reads against the document
// (an enumeration value must be one of its entries) and what it writes
// against the published range and access mode.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "AppletDevice.h"
#include "ExportedApplet.h"
#include "TestErrorCodes.h"
#include "profile/DeliverableProfile.h"

using namespace kelo::test;

namespace {

// The write backs refused by design in the state a freshly started applet
// is in: actions whose value read back is no valid request. Nothing else may
// fail.
struct RefusedWrite {
    const char* feature;
    int code;
    const char* why;
};
constexpr RefusedWrite kRefusedWrites[] = {
    {"FG_SENDSOFTWARETRIGGER", kErrNotSoftwareTrigger, "a software trigger outside the software trigger mode"},
    {"FG_DEBUGSAVECONFIG", kelo::sim::host::kWriteFailed,
     "the host saves its configuration to the path written, and the empty path read after start-up names no file"},
};

const RefusedWrite* refusal(const std::string& feature, const RegisterAccess& access) {
    for (const RefusedWrite& r : kRefusedWrites)
        if (feature == r.feature && access.code == r.code) return &r;
    return nullptr;
}

struct Walk {
    ArvGc* genicam;
    KeloAppletDevice* device;
    std::set<std::string> visited;
    std::vector<std::string> failures;
    std::vector<std::string> refused;

    void fail(const std::string& feature, const std::string& what) { failures.push_back(feature + ": " + what); }

    // A client call that must succeed; its error as a failure otherwise.
    bool ok(const std::string& feature, const char* what, GError*& error) {
        if (error == nullptr) return true;
        fail(feature, std::string(what) + ": " + error->message);
        g_clear_error(&error);
        return false;
    }

    void category(const std::string& name) {
        ArvGcNode* node = arv_gc_get_node(genicam, name.c_str());
        if (node == nullptr) return fail(name, "listed by a category but unknown to the client");
        if (!ARV_IS_GC_CATEGORY(node)) return feature(name, node);
        for (const GSList* f = arv_gc_category_get_features(ARV_GC_CATEGORY(node)); f != nullptr; f = f->next)
            category(static_cast<const char*>(f->data));
    }

    void feature(const std::string& name, ArvGcNode* node) {
        // A feature listed by two categories is exercised once.
        if (!visited.insert(name).second) return;
        const ArvGcAccessMode mode = arv_gc_feature_node_get_actual_access_mode(ARV_GC_FEATURE_NODE(node));
        if (mode != ARV_GC_ACCESS_MODE_RO && mode != ARV_GC_ACCESS_MODE_RW)
            return fail(name, "not readable (access mode " + std::to_string(int(mode)) + ")");
        const bool writable = mode == ARV_GC_ACCESS_MODE_RW;
        // Texts are copied at once: the client's buffer changes with the
        // next access.
        const auto copy = [](const char* text) { return std::string(text != nullptr ? text : ""); };
        if (ARV_IS_GC_ENUMERATION(node)) {
            auto* e = ARV_GC_ENUMERATION(node);
            exercise(
                name, writable, [&](GError** error) { return copy(arv_gc_enumeration_get_string_value(e, error)); },
                [&](const std::string& v, GError** error) {
                    arv_gc_enumeration_set_string_value(e, v.c_str(), error);
                });
        } else if (ARV_IS_GC_FLOAT(node)) {
            auto* f = ARV_GC_FLOAT(node);
            exercise(
                name, writable, [&](GError** error) { return arv_gc_float_get_value(f, error); },
                [&](double v, GError** error) { arv_gc_float_set_value(f, v, error); });
        } else if (ARV_IS_GC_INTEGER(node)) {
            auto* i = ARV_GC_INTEGER(node);
            exercise(
                name, writable, [&](GError** error) { return arv_gc_integer_get_value(i, error); },
                [&](gint64 v, GError** error) { arv_gc_integer_set_value(i, v, error); });
        } else if (ARV_IS_GC_STRING(node)) {
            auto* t = ARV_GC_STRING(node);
            exercise(
                name, writable, [&](GError** error) { return copy(arv_gc_string_get_value(t, error)); },
                [&](const std::string& v, GError** error) { arv_gc_string_set_value(t, v.c_str(), error); });
        } else {
            fail(name, std::string("a feature of a kind the walk does not know: ") + G_OBJECT_TYPE_NAME(node));
        }
    }

    // Reads the feature and, when it is writable, writes the value back.
    template <class Get, class Set>
    void exercise(const std::string& name, bool writable, Get get, Set set) {
        GError* error = nullptr;
        const auto value = get(&error);
        if (!ok(name, "read", error) || !writable) return;
        set(value, &error);
        if (error == nullptr) return;
        if (const RefusedWrite* r = refusal(name, appletDeviceLastAccess(device))) {
            refused.push_back(name + " (" + std::to_string(r->code) + ": " + r->why + ")");
            g_clear_error(&error);
            return;
        }
        ok(name, ("write back of " + shown(value)).c_str(), error);
    }

    static std::string shown(const std::string& text) { return '"' + text + '"'; }
    template <class Number>
    static std::string shown(Number value) {
        return std::to_string(value);
    }
};

// The features the document defines, whether a category lists them or not.
std::set<std::string> definedFeatures(ArvGc* genicam) {
    std::set<std::string> names;
    ArvDomElement* description = arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(genicam));
    for (ArvDomNode* n = arv_dom_node_get_first_child(ARV_DOM_NODE(description)); n != nullptr;
         n = arv_dom_node_get_next_sibling(n))
        if (ARV_IS_GC_INTEGER_NODE(n) || ARV_IS_GC_FLOAT_NODE(n) || ARV_IS_GC_ENUMERATION(n) ||
            ARV_IS_GC_STRING_REG_NODE(n))
            names.insert(arv_gc_feature_node_get_name(ARV_GC_FEATURE_NODE(n)));
    return names;
}

std::string xmlOf(TestHost& applet, unsigned port) {
    size_t size = 0;
    EXPECT_EQ(applet.x().Fg_getParameterInfoXML(applet.fg(), int(port), nullptr, &size), 0);
    std::string text(size, '\0');
    EXPECT_EQ(applet.x().Fg_getParameterInfoXML(applet.fg(), int(port), text.data(), &size), 0);
    text.resize(text.find('\0'));
    return text;
}

class GenicamClient : public ::testing::TestWithParam<kelo::applet::DeliverableProfile> {};

TEST_P(GenicamClient, ReadsEveryFeatureAndWritesEveryWritableOneBack) {
    const auto& profile = GetParam();
    ExportedApplet applet(profile.name);
    for (unsigned port = 0; port < unsigned(profile.portCount); ++port) {
        SCOPED_TRACE(std::string(profile.name) + " port " + std::to_string(port));
        KeloAppletDevice* device = appletDeviceNew(*applet.plugin, port, xmlOf(*applet.plugin, port));
        ArvGc* genicam = appletDeviceGenicam(device);
        ASSERT_NE(genicam, nullptr) << "the client refused the document";
        // The client checks every write against the published range and
        // access mode, and reads every register anew.
        arv_gc_set_range_check_policy(genicam, ARV_RANGE_CHECK_POLICY_ENABLE);
        arv_gc_set_access_check_policy(genicam, ARV_ACCESS_CHECK_POLICY_ENABLE);
        arv_gc_set_register_cache_policy(genicam, ARV_REGISTER_CACHE_POLICY_DISABLE);

        Walk walk{genicam, device, {}, {}, {}};
        walk.category("Root");
        const std::set<std::string> defined = definedFeatures(genicam);
        EXPECT_FALSE(defined.empty());
        EXPECT_EQ(walk.visited, defined) << "every feature the document defines is reached from Root";
        for (const std::string& failure : walk.failures)
            ADD_FAILURE() << failure;
        std::cout << profile.name << " port " << port << ": " << walk.visited.size() << " features read";
        for (const std::string& r : walk.refused)
            std::cout << "; write back skipped: " << r;
        std::cout << '\n';
        g_object_unref(device);
    }
}

INSTANTIATE_TEST_SUITE_P(Deliverables, GenicamClient, ::testing::ValuesIn(kelo::applet::kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
