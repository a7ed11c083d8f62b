// The golden timing pictures read back with libxml2: well-formed SVG whose
// waveforms, grid and axis stay inside the drawing, with one group per
// signal and the time axis in microseconds. The appletctl tests compare what
// the demo host draws with these files byte for byte.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "XmlDocument.h"

namespace {

using kelo::test::parseXml;

// Returns an empty string when the attribute is absent, so a missing width or height parses to 0
// further down. libxml2 hands back its own copy of the value, which is copied into the std::string
// and then released with xmlFree.
std::string attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (value == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// Gives the concatenated text of the node and all its descendants, or an empty string if libxml2
// returns null.
std::string content(const xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string text(value != nullptr ? reinterpret_cast<const char*>(value) : "");
    xmlFree(value);
    return text;
}

// Every element below `node` (itself included) with the name.
void collect(const xmlNode* node, const char* name, std::vector<const xmlNode*>& out) {
    // Walks the node's following siblings as well, depth first, so passing svg->children gathers
    // every matching descendant of the root in document order.
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name)) out.push_back(node);
        collect(node->children, name, out);
    }
}

// Counts `rows` only groups whose class attribute is exactly "row".
struct Golden {
    const char* file;
    const char* title;
    int rows;
};

// The files the appletctl tests compare with, and what each shows.
constexpr Golden kGolden[] = {
    {"timing_startup.svg", "twin_frame_mosaic, port 0: area trigger outputs", 7},
    {"timing_generator.svg", "twin_frame_mosaic, port 1: area trigger outputs", 7},
    {"timing_software_queue.svg", "solo_frame_mono, port 0: area trigger outputs", 7},
    {"timing_external_single.svg", "twin_frame_color, port 0: area trigger outputs", 7},
    {"timing_line_async.svg", "twin_scan_mono, port 1: line trigger and ExSync", 3},
    {"tour_twin_frame_mosaic.svg", "twin_frame_mosaic, port 0: area trigger outputs", 7},
    {"tour_solo_scan_color.svg", "solo_scan_color, port 0: line trigger and ExSync", 3},
};

class TimingSvg : public testing::TestWithParam<Golden> {};

TEST_P(TimingSvg, IsAWellFormedDrawingInsideItsViewBox) {
    const Golden& golden = GetParam();
    std::ifstream in(std::string(KELO_TIMING_GOLDEN_DIR) + "/" + golden.file, std::ios::binary);
    ASSERT_TRUE(in) << golden.file;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto doc = parseXml(text);
    ASSERT_NE(doc, nullptr) << golden.file << " is not well formed";
    const xmlNode* svg = xmlDocGetRootElement(doc.get());
    ASSERT_NE(svg, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(svg->name), "svg");
    ASSERT_NE(svg->ns, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(svg->ns->href), "http://www.w3.org/2000/svg");

    // atoi reads leading digits only, so "640px" gives 640. An absent or non-numeric attribute
    // gives 0, which the two assertions below reject.
    const int width = std::atoi(attribute(svg, "width").c_str());
    const int height = std::atoi(attribute(svg, "height").c_str());
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    // Requiring the viewBox to equal the size makes path coordinates pixel coordinates, which is
    // what the bounds check on paths compares against.
    EXPECT_EQ(attribute(svg, "viewBox"), "0 0 " + std::to_string(width) + " " + std::to_string(height));

    std::vector<const xmlNode*> titles, groups, paths, texts;
    collect(svg->children, "title", titles);
    collect(svg->children, "g", groups);
    collect(svg->children, "path", paths);
    collect(svg->children, "text", texts);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(content(titles[0]), golden.title);

    int rows = 0;
    // Adds each comparison's bool as 0 or 1.
    for (const xmlNode* g : groups)
        rows += attribute(g, "class") == "row";
    EXPECT_EQ(rows, golden.rows);

    // Paths are made of absolute moves and horizontal and vertical lines
    // with whole coordinates, every one inside the drawing.
    ASSERT_FALSE(paths.empty());
    // A command letter may be glued to its first number ("M10") and stays in force for the numbers
    // after it. Under M the values alternate x, y. For "M 10 20 H 30 V 5", 10 and 30 are checked
    // against width, and 20 and 5 against height.
    for (const xmlNode* path : paths) {
        std::istringstream d(attribute(path, "d"));
        std::string token;
        char command = 0;
        bool expectY = false;
        while (d >> token) {
            if (std::isalpha(static_cast<unsigned char>(token[0]))) {
                command = token[0];
                ASSERT_TRUE(command == 'M' || command == 'H' || command == 'V') << token;
                token.erase(0, 1);
            }
            ASSERT_FALSE(token.empty());
            // Digits only, so a sign, decimal point or comma fails here. Together with the upper
            // bound, this keeps each value within 0 to the width or height.
            ASSERT_EQ(token.find_first_not_of("0123456789"), std::string::npos) << token;
            const int value = std::atoi(token.c_str());
            const bool isY = command == 'V' || (command == 'M' && expectY);
            EXPECT_LE(value, isY ? height : width) << attribute(path, "d");
            // Flips on every M value and resets under H and V, so a second pair after one M ("M 1
            // 2 3 4") again starts with x.
            expectY = command == 'M' && !expectY;
        }
    }

    bool axisUnit = false;
    for (const xmlNode* t : texts)
        axisUnit = axisUnit || content(t) == "time in µs";
    EXPECT_TRUE(axisUnit);
}

INSTANTIATE_TEST_SUITE_P(Golden, TimingSvg, testing::ValuesIn(kGolden), [](const testing::TestParamInfo<Golden>& info) {
    std::string name = info.param.file;
    // Uses the file name up to its first dot as the test name, so "timing_startup.svg" becomes
    // "timing_startup". The stems in kGolden are distinct.
    name.resize(name.find('.'));
    return name;
});

}  // namespace
