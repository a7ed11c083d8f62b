// Lookup tables against values typed from the requirements: the processing
// table clamped at both ends, with and without invert, in every size class;
// and a colour lookup-table file whose red, green and blue tables each land
// in their own design table and come back in their own file section.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ExportedApplet.h"
#include "TempDir.h"

namespace kelo::test {
namespace {

namespace host = sim::host;

struct SizeClass {
    const char* deliverable;
    bool gray;
    uint32_t entries;  // N
    uint32_t maximum;  // MAXOUT
};

const SizeClass kSizeClasses[] = {
    {"twin_frame_mosaic", false, 16384, 16383},
    {"solo_frame_color", false, 16384, 65535},
    {"twin_scan_mono", true, 16384, 65535},
    {"solo_frame_mono", true, 65536, 65535},
};

std::string contentName(bool gray, const char* colour, unsigned port = 0) {
    return ExportedApplet::designName(std::string("LookupTable_") + (gray ? "LookupTable" : colour) + "_LUTcontent",
                                      port);
}

// Entry i is gain × (offset + i / (N - 1)) to the power 1 / gamma, times
// MAXOUT, inverted on request, then clamped to 0 .. MAXOUT.
TEST(ProcessingClamps, BothEndsWithAndWithoutInvert) {
    enum Index { first, middle, last };
    enum Expect { zero, top };
    struct Row {
        double offset, gain;
        int32_t invert;
        Index index;
        Expect value;
    };
    const Row rows[] = {
        {0, 2, 0, last, top},                              // above the maximum
        {0, 2, 1, last, zero},                             // above the maximum, inverted: below 0
        {0, 2, 1, middle, zero},                           // just above the maximum, inverted
        {0, 2, 1, first, top},   {-1, 1, 0, first, zero},  // a negative base
        {-1, 1, 1, first, top},  {-1, 1, 1, last, top},    // base exactly 0
    };
    for (const SizeClass& c : kSizeClasses) {
        ExportedApplet a(c.deliverable);
        for (const Row& r : rows) {
            ASSERT_EQ(a.set<double>("FG_PROCESSING_OFFSET", r.offset), 0);
            ASSERT_EQ(a.set<double>("FG_PROCESSING_GAIN", r.gain), 0);
            ASSERT_EQ(a.set<int32_t>("FG_PROCESSING_INVERT", r.invert), 0);
            const uint32_t index = r.index == first ? 0 : r.index == middle ? c.entries / 2 : c.entries - 1;
            const uint32_t expected = r.value == top ? c.maximum : 0;
            for (const char* colour : {"R", "G", "B"}) {
                EXPECT_EQ(host::peekElement(contentName(c.gray, colour), index), expected)
                    << c.deliverable << " " << colour << ": offset " << r.offset << ", gain " << r.gain << ", invert "
                    << r.invert << ", entry " << index;
            }
            EXPECT_EQ(a.element(c.gray ? "FG_LUT_VALUE" : "FG_LUT_VALUE_GREEN", index), expected)
                << c.deliverable << ": cached entry " << index;
        }
    }
}

// A three-table file: the keys of each section, then entry lines.
std::string colourFile(const std::vector<std::vector<int>>& tables) {
    std::string text = "# Lut data file v1.1\n\n";
    const char* headings[] = {"[red]", "[green]", "[blue]"};
    for (size_t t = 0; t < tables.size(); ++t) {
        if (t > 0) text += "\n\n";
        text += std::string(headings[t]) + "\n\nid=" + std::to_string(t) +
                ";\nnrOfElements=" + std::to_string(tables[t].size()) + ";\nformat=0;\nnumber=0;\n";
        for (size_t i = 0; i < tables[t].size(); ++i)
            text += std::to_string(i) + "," + std::to_string(tables[t][i]) + ";\n";
    }
    return text;
}

TEST(ColourLutFile, EachTableLandsInItsOwnChannel) {
    struct Case {
        const char* deliverable;
        unsigned port;
    };
    const std::vector<std::vector<int>> tables = {{11, 12, 13}, {21, 22, 23}, {31, 32, 33}};
    const char* colours[] = {"R", "G", "B"};
    const char* values[] = {"FG_LUT_VALUE_RED", "FG_LUT_VALUE_GREEN", "FG_LUT_VALUE_BLUE"};
    const char* sections[] = {"[red]", "[green]", "[blue]"};
    for (const Case& c : {Case{"twin_frame_mosaic", 1}, Case{"solo_frame_color", 0}, Case{"twin_scan_color", 1},
                          Case{"solo_scan_color", 0}}) {
        SCOPED_TRACE(c.deliverable);
        TempDir dir;
        ExportedApplet a(c.deliverable);
        ASSERT_EQ(a.setText("FG_LUT_CUSTOM_FILE", dir.write("colours.lut", colourFile(tables)), c.port), 0);
        ASSERT_EQ(a.set<int32_t>("FG_LUT_TYPE", 0, c.port), 0);
        for (size_t t = 0; t < 3; ++t) {
            for (uint32_t i = 0; i < 3; ++i) {
                EXPECT_EQ(host::peekElement(contentName(false, colours[t], c.port), i), uint32_t(tables[t][i]))
                    << colours[t] << " design entry " << i;
                EXPECT_EQ(a.element(values[t], i, c.port), uint32_t(tables[t][i])) << values[t] << " entry " << i;
            }
            // Entries the file does not hold keep the processing table.
            EXPECT_EQ(a.element(values[t], 3, c.port), host::peekElement(contentName(false, colours[t], c.port), 3));
        }
        // Saved again, each table goes to its own section.
        const std::string saved = dir.path("saved.lut");
        ASSERT_EQ(a.setText("FG_LUT_SAVE_FILE", saved, c.port), 0);
        const std::string text = readBytes(saved);
        for (size_t t = 0; t < 3; ++t) {
            const std::string section = std::string(sections[t]) + "\n\nid=" + std::to_string(t) +
                                        ";\nnrOfElements=16384;\nformat=0;\nnumber=0;\n0," +
                                        std::to_string(tables[t][0]) + ";\n1," + std::to_string(tables[t][1]) +
                                        ";\n2," + std::to_string(tables[t][2]) + ";\n";
            EXPECT_NE(text.find(section), std::string::npos) << "no section " << section;
        }
    }
}

}  // namespace
}  // namespace kelo::test
