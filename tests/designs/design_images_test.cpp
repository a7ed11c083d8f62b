// The ten design images as the design runtime reads them. Besides the names
// the applet resolves once at start-up, a design holds parameters whose names
// the applet forms at run time from the design's own texts (debug insertion
// points, output-format inputs) or from a channel number (PoCXP channels):
// the texts must describe parameters that exist, and what is left are the
// start-up names, whose number is fixed per deliverable.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "PublishedCounts.h"
#include "kelo/dsgnrt.h"
#include "kelo_sim/design.h"

namespace {

using kelo::sim::Access;
using kelo::sim::Design;
using kelo::sim::DesignParameter;
using kelo::sim::ValueType;

// One entry per deliverable. The port count bounds the per-process checks, and the colour flag
// chooses which format table every process must deliver.
struct Deliverable {
    const char* name;
    int ports;
    bool colour;  // colour output formats, else gray

    // Looks the published counts up by deliverable name on every call.
    const kelo::test::PublishedCounts& counts() const { return kelo::test::publishedCounts(name); }
    // Names resolved once at start-up, and the design events the event
    // pairs name.
    size_t startupNames() const { return size_t(counts().qorImage + counts().qorTrigger); }
    // The number of design events the image must hold, compared in
    // EventsAreDistinctAndAllPublishable.
    size_t events() const { return size_t(counts().events); }
};

// The ten deliverables: twin ones have two processes, solo ones one.
constexpr Deliverable kDeliverables[] = {
    {"twin_frame_mosaic", 2, true}, {"twin_frame_color", 2, true}, {"twin_frame_mono", 2, false},
    {"twin_scan_color", 2, true},   {"twin_scan_mono", 2, false},  {"solo_frame_mosaic", 1, true},
    {"solo_scan_color", 1, true},   {"solo_frame_color", 1, true}, {"solo_scan_mono", 1, false},
    {"solo_frame_mono", 1, false},
};

// Output formats a selector input may deliver: its text, format code and bits per component.
struct Format {
    // The text a selector input constant holds, matched exactly.
    std::string_view text;
    int code;
    // Compared against the two-digit word width read from FG_FORMAT_MaxBits.
    int bits;
};
// Only texts found in this table are accepted as selector inputs. Their codes are collected and
// checked against the deliverable's table.
constexpr Format kFormats[] = {
    {"FG_GRAY", 3, 8},      {"FG_GRAY10", 21, 10},  {"FG_GRAY12", 22, 12},  {"FG_GRAY14", 23, 14},
    {"FG_GRAY16", 1, 16},   {"FG_COL24", 2, 8},     {"FG_COL30", 5, 10},    {"FG_COL36", 7, 12},
    {"FG_COL42", 9, 14},    {"FG_COL48", 6, 16},    {"FG_RGBX32", 408, 8},  {"FG_RGBX40", 410, 10},
    {"FG_RGBX48", 412, 12}, {"FG_RGBX56", 414, 14}, {"FG_RGBX64", 416, 16},
};
// The format tables of the SDK parameter, default format first.
const std::set<int> kColourTable = {2, 5, 7, 9, 6};
// checkOutputFormatInputs requires every code of the chosen table, colour or gray, among the codes
// a process delivers.
const std::set<int> kGrayTable = {3, 21, 22, 23, 1};

// Parameters of a debug insertion point, after "Device1_Process<p>_" and its path.
struct DebugSuffix {
    const char* suffix;
    ValueType type;
    // Set for the position and pixel-value parameters, which only InjectMonitor points have.
    bool monitorOnly;
};
// Each entry is appended to the prefix and the insertion point's path. Its parameter must exist
// with the listed type, except that monitor-only entries must be absent for plain Inject points.
constexpr DebugSuffix kDebugSuffixes[] = {
    {"_OperationMode", ValueType::UInt32, false},    {"_DebugFile", ValueType::Text, false},
    {"_Insert", ValueType::UInt32, false},           {"_Inject_WritePixel", ValueType::UInt64, false},
    {"_Inject_WriteFlag", ValueType::UInt32, false}, {"_Inject_ReadyForInjection", ValueType::UInt32, false},
    {"_XPosition", ValueType::UInt32, true},         {"_YPosition", ValueType::UInt32, true},
    {"_PixelValue", ValueType::UInt32, true},
};

// Reads the whole file as bytes. A missing file gives an empty string, which SetUp turns into a
// failure naming the path.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// For example, processPrefix(1) gives "Device1_Process1_".
std::string processPrefix(int p) { return "Device1_Process" + std::to_string(p) + "_"; }

class DesignImage : public testing::TestWithParam<Deliverable> {
protected:
    void SetUp() override {
        // KELO_DESIGNS_DIR comes from the build. The image file is named after the deliverable
        // with a .hap suffix.
        const std::string path = std::string(KELO_DESIGNS_DIR) + "/" + GetParam().name + ".hap";
        // image_ is a member, so the buffer stays alive until the fixture is destroyed, which
        // happens after TearDown unloads the handle.
        image_ = readFile(path);
        ASSERT_FALSE(image_.empty()) << path;
        handle_ = HapLoadDesignFromBuffer(image_.data(), image_.size(), 1);
        ASSERT_NE(handle_, nullptr) << path;
        design_ = kelo::sim::designOf(handle_);
        ASSERT_NE(design_, nullptr);
        // Every parameter name is indexed once. emplace keeps the first entry if a name repeats.
        for (const DesignParameter& p : design_->parameters)
            byName_.emplace(p.name, &p);
    }

    void TearDown() override {
        // SetUp can stop at an ASSERT before a handle exists, and TearDown still runs, so a null
        // handle is skipped.
        if (handle_) HapUnloadHapFile(handle_);
    }

    // Returns nullptr for a name the design does not have.
    const DesignParameter* find(const std::string& name) const {
        const auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : it->second;
    }

    // Notes a composed name and checks that the design has it with that type.
    void expectComposed(const std::string& name, ValueType type) {
        // The ASSERT only leaves this helper, so a missing name is reported but never recorded in
        // composed_. Because composed_ is a set, a name checked twice counts once.
        const DesignParameter* p = find(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->type, type) << name;
        composed_.insert(name);
    }

    // A read-only text constant the start-up routines read.
    std::string constant(const std::string& name) {
        const DesignParameter* p = find(name);
        // A missing constant records a failure and yields an empty text, so the calling check can
        // carry on.
        if (!p) {
            ADD_FAILURE() << name << " missing";
            return {};
        }
        // Start-up constants must be read-only. Each one is also recorded as composed, so it is
        // not counted among the start-up names.
        EXPECT_EQ(p->access, Access::ReadOnly) << name;
        expectComposed(name, ValueType::Text);
        return p->text;
    }

    // A count text as the start-up routines read it: one decimal digit.
    int count(const std::string& name) {
        const std::string t = constant(name);
        // Only the first character is used, so a text like "12" reads as 1. An empty or non-digit
        // text fails the check and yields 0.
        EXPECT_FALSE(t.empty() || t[0] < '0' || t[0] > '9') << name << " = \"" << t << "\"";
        return t.empty() ? 0 : t[0] - '0';
    }

    void checkDebugEntries(int p) {
        const std::string prefix = processPrefix(p);
        // The count gives how many Debug_Name/Type/Path triples follow, numbered from 0.
        const int entries = count(prefix + "Debug_Entries");
        std::set<std::string> kinds;
        for (int i = 0; i < entries; ++i) {
            const std::string digit = std::to_string(i);
            constant(prefix + "Debug_Name" + digit);
            const std::string kind = constant(prefix + "Debug_Type" + digit);
            const std::string path = constant(prefix + "Debug_Path" + digit);
            // An unknown kind stops this helper, because its suffix rule could not be applied.
            ASSERT_TRUE(kind == "Inject" || kind == "InjectMonitor") << kind;
            kinds.insert(kind);
            for (const DebugSuffix& s : kDebugSuffixes) {
                // For example, process 0 with path "Dbg" and suffix "_Insert" gives
                // "Device1_Process0_Dbg_Insert".
                const std::string name = prefix + path + s.suffix;
                if (s.monitorOnly && kind == "Inject")
                    EXPECT_EQ(find(name), nullptr) << name;
                else
                    expectComposed(name, s.type);
            }
        }
        // The kinds set must hold both values, so each process has at least one point of each
        // kind.
        EXPECT_EQ(kinds.size(), 2u) << "an Inject and an InjectMonitor point in process " << p;
        // The entry just past the count must not exist, which catches a count lower than the
        // number of entries.
        EXPECT_EQ(find(prefix + "Debug_Name" + std::to_string(entries)), nullptr);
    }

    void checkOutputFormatInputs(int p, const std::set<int>& table) {
        const std::string prefix = processPrefix(p) + "OutputFormat_";
        const int inputs = count(prefix + "FG_FORMAT_NoOfInputs");
        const std::string maxBits = constant(prefix + "FG_FORMAT_MaxBits");
        ASSERT_EQ(maxBits.size(), 2u);
        // Two decimal digits, for example "16" gives 10*1 + 6 = 16. Length 2 is asserted just
        // above.
        const int wordBits = 10 * (maxBits[0] - '0') + (maxBits[1] - '0');
        std::set<int> delivered;
        for (int k = 0; k < inputs; ++k) {
            const std::string digit = std::to_string(k);
            const std::string text = constant(prefix + "FG_FORMAT_Input" + digit);
            const auto* format =
                std::find_if(std::begin(kFormats), std::end(kFormats), [&](const Format& f) { return f.text == text; });
            // An input text outside kFormats stops this helper.
            ASSERT_NE(format, std::end(kFormats)) << text;
            // A format's component bits may not exceed the word width. For example, FG_COL48 at 16
            // bits needs a MaxBits of at least 16.
            EXPECT_LE(format->bits, wordBits) << text;
            delivered.insert(format->code);
            const std::string flag = constant(prefix + "FG_FORMAT_InputFlag" + digit);
            // The trash-enable parameter of a converter exists only when the input's flag text
            // starts with '1', and must be absent otherwise.
            const std::string trash = prefix + "Convert" + digit + "_VirtualTrash_EnableTrash_Value";
            if (!flag.empty() && flag[0] == '1')
                expectComposed(trash, ValueType::UInt32);
            else
                EXPECT_EQ(find(trash), nullptr) << trash;
        }
        // No input may exist past the count.
        EXPECT_EQ(find(prefix + "FG_FORMAT_Input" + std::to_string(inputs)), nullptr);
        // std::includes works on the sorted sets and checks that the table is a subset of the
        // delivered codes. Extra delivered formats are allowed.
        EXPECT_TRUE(std::includes(delivered.begin(), delivered.end(), table.begin(), table.end()))
            << "process " << p << " lacks a format of the deliverable's table";
    }

    std::string image_;
    fpga_design* handle_ = nullptr;
    const Design* design_ = nullptr;
    std::map<std::string, const DesignParameter*> byName_;
    // Every name resolved through expectComposed, used to split off the start-up names.
    std::set<std::string> composed_;
};

TEST_P(DesignImage, ComposedNamesExistAndTheRestAreTheStartupNames) {
    const Deliverable& d = GetParam();
    // The design's own deliverable text must match the image it was loaded from.
    EXPECT_EQ(design_->deliverable, d.name);
    for (int p = 0; p < d.ports; ++p) {
        checkDebugEntries(p);
        checkOutputFormatInputs(p, d.colour ? kColourTable : kGrayTable);
    }
    // The PoCXP channel names are formed from the channel number on process 0 only, three
    // parameters per channel.
    for (const char* channel : {"0", "1"}) {
        const std::string board = processPrefix(0) + "BoardStatus_PoCXP";
        expectComposed(board + "CurrentPort_" + channel, ValueType::Double);
        expectComposed(board + "VoltagePort_" + channel, ValueType::Double);
        expectComposed(board + "StatePort_" + channel, ValueType::UInt32);
    }
    // Whatever was not composed must be exactly the start-up names. For example, 120 parameters
    // with 100 composed must match startupNames() == 20.
    EXPECT_EQ(design_->parameters.size() - composed_.size(), d.startupNames());
    for (const DesignParameter& p : design_->parameters) {
        // rfind with position 0 is a prefix test. Every parameter must belong to a Device1 process
        // and a Process group.
        EXPECT_EQ(p.name.rfind("Device1_Process", 0), 0u) << p.name;
        EXPECT_EQ(p.group.rfind("Process", 0), 0u) << p.name << " in " << p.group;
    }
}

TEST_P(DesignImage, EventsAreDistinctAndAllPublishable) {
    const auto& events = design_->events;
    EXPECT_EQ(events.size(), GetParam().events());
    // The event count is capped at 64.
    EXPECT_LE(events.size(), 64u);
    std::set<std::string> names;
    std::set<int> kinds;
    for (const auto& e : events) {
        // insert().second is false for a name already seen, which flags the duplicate.
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        kinds.insert(e.kind);
    }
    // Both kinds 0 and 1 must occur, and no other.
    EXPECT_EQ(kinds, (std::set<int>{0, 1}));
}

TEST_P(DesignImage, RegistersCoverTheDirectAccessWidths) {
    std::multiset<int> widths;
    int readOnly = 0;
    // Registers are numbered from 1 up to and including the count.
    for (int n = 1; n <= HapGetNrOfRegister(handle_); ++n) {
        const char* name = HapGetRegisterName(handle_, n);
        ASSERT_NE(name, nullptr);
        // Each name must map back to a positive id, and that id is used for the width and
        // direction.
        const int id = HapGetRegisterByName(handle_, name);
        EXPECT_GT(id, 0) << name;
        widths.insert(HapGetRegisterBitRange(handle_, id));
        readOnly += HapGetRegisterDirection(handle_, id) == 0;
    }
    // Comparing multisets requires exactly three registers with widths 8, 32 and 40, in any order.
    EXPECT_EQ(widths, (std::multiset<int>{8, 32, 40}));
    // Exactly one register has direction 0.
    EXPECT_EQ(readOnly, 1);
}

// Test names end with the deliverable name, taken from the parameter.
INSTANTIATE_TEST_SUITE_P(TenDeliverables, DesignImage, testing::ValuesIn(kDeliverables),
                         [](const testing::TestParamInfo<Deliverable>& info) { return info.param.name; });

}  // namespace
