/*
 * Builds a large two-port tree and checks that the XML written for each port parses with libxml2
 * and holds the expected number of each element. fillPort adds the same pattern to one port, and
 * the test then builds one document per port, using a model name that needs escaping.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlDocument.h"
#include "description/Fg_ParameterInfo.h"
#include "description/ParameterInfoBuilderXML.h"

namespace {

using kelo::test::countElements;
using kelo::test::parseXml;

// Every form several times over, nested groups, texts that need escaping,
// repeated group labels and both ports of a twin applet.
void fillPort(Fg_ParameterInfo& info, int32_t port) {
    // Ids start at 1000 × (port + 1) and grow by five per level, so port 0 uses 1001–1180 and port
    // 1 uses 2001–2180 with no overlap; every enumeration uses id 0.
    int32_t id = 1000 * (port + 1);
    for (int top = 0; top < 12; ++top) {
        // top % 5 repeats five labels across twelve groups, so same-named groups must merge into
        // five categories; each label also carries <, ", & and ' for escaping.
        const std::string topLabel = "Group " + std::to_string(top % 5) + " <\"Tom & Jerry's\">";
        RegisterInfo* group = info.addGroupInfo(port, nullptr, topLabel.c_str());
        for (int depth = 0; depth < 3; ++depth) {
            const std::string label = "Sub" + std::to_string(depth) + " & 'x'";
            const std::string name = "FG_P" + std::to_string(id);
            info.addInfoUInt(group, label.c_str(), (name + "_U").c_str(), 1, 4294967295u, 3, 7, 1, 1, "pixel", ++id,
                             port);
            info.addInfoInt(group, label.c_str(), (name + "_I").c_str(), -100, 100, 0, 1, 1, 1, "", ++id, port);
            info.addInfoDouble(group, label.c_str(), (name + "_D").c_str(), -0.008, 34359738.36, 0.008, 2, 1, 1,
                               "\xB5s", ++id, port);
            info.addInfoString(group, label.c_str(), (name + "_S").c_str(), "a<b", 3, 1, 1, "", ++id, port);
            RegisterInfo* e = info.addInfoEnum(group, label.c_str(), (name + "_E").c_str(), 3, 0, 1, 1, "", 0, port);
            info.addEnumNameValue(e, 0, "Minus & one", -1, "FG_MINUS_ONE");
            info.addEnumNameValue(e, 1, "Zero", 0, nullptr);
            info.addEnumNameValue(e, 2, "Big", 2147483647, "FG_BIG");
            info.addInfoUIntField(group, label.c_str(), (name + "_F").c_str(), 8, 0, 255, 1, 7, 1, 1, "", ++id, port);
            // Later levels go into this new subgroup. The subgroup made after the last level stays
            // empty, so only Sub0 and Sub1 produce categories.
            group = info.addGroupInfo(port, group, label.c_str());
        }
    }
}

TEST(XmlWellFormed, DocumentsOfALargeTreeParse) {
    // Two ports, filled one after the other and then described separately.
    Fg_ParameterInfo info{2};
    for (int32_t port = 0; port < 2; ++port)
        fillPort(info, port);
    for (int32_t port = 0; port < 2; ++port) {
        SCOPED_TRACE(port);
        // parseXml yields null when the text is not well formed.
        const std::string text = ParameterInfoBuilderXML(info.getRegisterInfo(port), "twin <&> model").build();
        const auto doc = parseXml(text);
        ASSERT_NE(nullptr, doc) << "not well formed";
        const xmlNode* root = xmlDocGetRootElement(doc.get());
        ASSERT_NE(nullptr, root);
        EXPECT_STREQ("RegisterDescription", reinterpret_cast<const char*>(root->name));
        // 12 groups x 3 levels x 5 described forms; the parameters sit in
        // groups of five distinct top labels and two distinct sub-labels.
        EXPECT_EQ(12 * 3 * 2, countElements(root, "Integer"));
        EXPECT_EQ(12 * 3, countElements(root, "Float"));
        EXPECT_EQ(12 * 3, countElements(root, "StringReg"));
        EXPECT_EQ(12 * 3, countElements(root, "Enumeration"));
        EXPECT_EQ(1 + 5 + 2, countElements(root, "Category"));
        EXPECT_EQ(12 * 3 * 5 + 5 + 2, countElements(root, "pFeature"));
    }
}

}  // namespace
