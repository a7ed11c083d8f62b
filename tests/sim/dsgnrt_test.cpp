// Design runtime stand-in: the image format and the queries on a loaded design.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "kelo/dsgnrt.h"
#include "kelo_sim/design.h"

namespace {

using kelo::sim::Access;
using kelo::sim::Design;
using kelo::sim::ValueType;

// Exercises the text image format of a design and the C query functions on a loaded handle.
// parseDesign turns an image into a Design of parameters, events and registers, or fails and gives
// its reason through an optional string. HapLoadDesignFromBuffer and HapLoadHapFileWithType return
// a handle or null, and HapUnloadHapFile releases it. designOf maps a handle back to its Design.
// liveDesignCount counts loaded handles, so tests check it returns to its earlier value after
// unloading. kHeader is the smallest valid start, a version line then a design line, and each
// one-line case is appended to it.
const std::string kHeader = "hap 1\ndesign twin_test\n";

// Meets each directive and layout quirk once: a comment before the version line, a blank line, an
// indented comment holding a quote, tabs and doubled spaces as separators, hex and extreme
// integers, escaped text, an array, a negative event kind, and no newline after the last line.
const std::string kImage =
    "# a design\n"
    "hap 1\n"
    "\n"
    "design twin_test\n"
    "  # indented comment with a \" quote\n"
    "param Device1_Process0_A int32 rw -5 min=-10 max=10 group=Process0/Buffer_0\n"
    "param B uint32 ro 0x10\n"
    "param C uint64 wo 18446744073709551615\n"
    "param D int64 rw -9223372036854775808\n"
    "param E double rw 2.5e3 min=-1.5 max=1e4\n"
    "param F text rw \"say \\\"hi\\\" \\\\ there\"\n"
    "\tparam  G\tuint32[] rw 7 count=16 max=255\n"
    "event Ev0 1\n"
    "event Ev1 -3\n"
    "register R8 5 8 rw\n"
    "register R40 9 40 ro";

// Unloads in its destructor, so a test block that returns early on a failed ASSERT still lowers
// the live design count; a null handle from a failed load is unloaded too, which
// ToleratesNullAndStaleHandles shows is harmless.
struct Loaded {
    explicit Loaded(const std::string& image) : handle(HapLoadDesignFromBuffer(image.data(), image.size(), 1)) {}
    ~Loaded() { HapUnloadHapFile(handle); }
    fpga_design* handle;
};

// Parameters keep file order. Omitted options take defaults by type: a uint32 gets minimum 0 and
// maximum UINT32_MAX, an int64 without min gets INT64_MIN, a scalar gets count 1, and a parameter
// without group goes to Design.
TEST(DesignImage, ParsesEveryDirective) {
    std::string why;
    const auto d = kelo::sim::parseDesign(kImage, &why);
    ASSERT_TRUE(d) << why;
    EXPECT_EQ(d->deliverable, "twin_test");
    ASSERT_EQ(d->parameters.size(), 7u);

    const auto& a = d->parameters[0];
    EXPECT_EQ(a.name, "Device1_Process0_A");
    EXPECT_EQ(a.type, ValueType::Int32);
    EXPECT_EQ(a.access, Access::ReadWrite);
    EXPECT_EQ(a.initial.i, -5);
    EXPECT_EQ(a.minimum.i, -10);
    EXPECT_EQ(a.maximum.i, 10);
    EXPECT_EQ(a.count, 1u);
    EXPECT_EQ(a.group, "Process0/Buffer_0");

    const auto& b = d->parameters[1];
    EXPECT_EQ(b.access, Access::ReadOnly);
    // The 0x prefix reads as hex, so 0x10 is 16.
    EXPECT_EQ(b.initial.u, 16u);
    EXPECT_EQ(b.minimum.u, 0u);
    EXPECT_EQ(b.maximum.u, UINT32_MAX);
    EXPECT_EQ(b.group, "Design");
    EXPECT_EQ(d->parameters[2].access, Access::WriteOnly);
    // The largest uint64 written in decimal must parse exactly, with no rounding through a double.
    EXPECT_EQ(d->parameters[2].initial.u, UINT64_MAX);
    EXPECT_EQ(d->parameters[3].initial.i, INT64_MIN);
    EXPECT_EQ(d->parameters[3].minimum.i, INT64_MIN);
    EXPECT_DOUBLE_EQ(d->parameters[4].initial.d, 2500.0);
    EXPECT_DOUBLE_EQ(d->parameters[4].minimum.d, -1.5);
    EXPECT_EQ(d->parameters[5].type, ValueType::Text);
    // The escaped quotes and the escaped backslash each decode to one character, and the outer
    // quotes are dropped.
    EXPECT_EQ(d->parameters[5].text, "say \"hi\" \\ there");
    EXPECT_EQ(d->parameters[6].type, ValueType::UInt32Array);
    EXPECT_EQ(d->parameters[6].count, 16u);
    EXPECT_EQ(d->parameters[6].maximum.u, 255u);

    ASSERT_EQ(d->events.size(), 2u);
    EXPECT_EQ(d->events[1].name, "Ev1");
    // A negative event kind is kept as written.
    EXPECT_EQ(d->events[1].kind, -3);
    ASSERT_EQ(d->registers.size(), 2u);
    EXPECT_EQ(d->registers[1].name, "R40");
    EXPECT_EQ(d->registers[1].id, 9);
    EXPECT_EQ(d->registers[1].bits, 40);
    // An ro register is not writable; its id and width come from the second and third fields.
    EXPECT_FALSE(d->registers[1].writable);
}

// Carriage returns before line ends are accepted. Each edge line is the last value that passes,
// next to a refusal in malformedImages: count 16777216 against 16777217, register width 64 against
// 65, INT32_MIN, the uint64 maximum in hex, and INT32_MAX as a register id.
TEST(DesignImage, AcceptsCrlfAndEdgeValues) {
    std::string crlf;
    for (char c : kImage)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_TRUE(kelo::sim::parseDesign(crlf));
    for (const char* line : {
             "param X uint32[] rw 0 count=16777216",
             "param X int32 rw -2147483648 min=-2147483648",
             "param X uint64 rw 0xFFFFFFFFFFFFFFFF",
             "param X double rw -1e-300 max=+5",
             "param X text ro \"\"",
             "param X int32 rw 0 group=a/b/c min=0 max=0",
             "register R 2147483647 64 rw",
             "register R 1 1 ro",
             "event E -2147483648",
         }) {
        std::string why;
        // why carries the parser's reason, so a failing line reports its own cause.
        EXPECT_TRUE(kelo::sim::parseDesign(kHeader + line + "\n", &why)) << line << ": " << why;
    }
}

// One refusal case: a label for the failure message and the full image to parse.
struct Malformed {
    const char* what;
    std::string image;
};

// The whole-image cases test the header rules: hap 1 comes first and once, and one unquoted design
// line comes before any other directive. After them come the one-line cases, each appended to
// kHeader so that only the line itself is wrong.
std::vector<Malformed> malformedImages() {
    std::vector<Malformed> cases = {
        {"empty image", ""},
        {"only comments", "# nothing\n\n"},
        {"missing hap", "design d\n"},
        {"hap not first", "design d\nhap 1\n"},
        {"repeated hap", "hap 1\nhap 1\ndesign d\n"},
        {"unknown version", "hap 2\ndesign d\n"},
        {"hap without version", "hap\ndesign d\n"},
        {"missing design", "hap 1\nevent E 1\n"},
        {"repeated design", "hap 1\ndesign d\ndesign e\n"},
        {"parameter before the design line", "hap 1\nparam X int32 rw 0\ndesign d\n"},
        {"quoted design name", "hap 1\ndesign \"d\"\n"},
    };
    // Numbers refuse fractions for integers, trailing characters, signs on unsigned or hex values,
    // overflow, NaN, infinity and hex doubles. Text must be one whole quoted token, and an escape
    // not handled in kImage fails. Options must be known, single and non-empty, and initial
    // values, array elements included, must lie within min and max. Names and register ids must be
    // unique.
    const std::pair<const char*, const char*> lines[] = {
        {"unknown directive", "parm X int32 rw 0"},
        {"unknown type", "param X int16 rw 0"},
        {"unknown access", "param X int32 rx 0"},
        {"missing initial", "param X int32 rw"},
        {"extra field", "param X int32 rw 0 junk"},
        {"extra event field", "event E 1 2"},
        {"missing event kind", "event E"},
        {"missing register field", "register R 1 8"},
        {"extra register field", "register R 1 8 rw x"},
        {"fraction for an integer", "param X int32 rw 1.5"},
        {"trailing garbage", "param X int32 rw 12abc"},
        {"negative unsigned", "param X uint32 rw -1"},
        {"int32 overflow", "param X int32 rw 2147483648"},
        {"uint32 overflow", "param X uint32 rw 0x100000000"},
        {"uint64 overflow", "param X uint64 rw 18446744073709551616"},
        {"hex alone", "param X int32 rw 0x"},
        {"signed hex", "param X int32 rw -0x10"},
        {"double sign", "param X int32 rw +-1"},
        {"decimal comma", "param X double rw 1,5"},
        {"nan", "param X double rw nan"},
        {"infinity", "param X double rw inf"},
        {"hex double", "param X double rw 0x10"},
        {"double overflow", "param X double rw 1e999"},
        {"unterminated text", "param X text rw \"abc"},
        {"unknown escape", "param X text rw \"a\\n\""},
        {"text glued to a token", "param X text rw \"a\"b"},
        {"unquoted text", "param X text rw abc"},
        {"quoted number", "param X int32 rw \"1\""},
        {"stray quote", "param X\"Y int32 rw 0"},
        {"limits of a text", "param X text rw \"a\" max=3"},
        {"array without count", "param X uint32[] rw 0"},
        {"array count 0", "param X uint32[] rw 0 count=0"},
        {"array count too large", "param X uint32[] rw 0 count=16777217"},
        {"count of a scalar", "param X uint32 rw 0 count=2"},
        {"min above max", "param X int32 rw 0 min=5 max=4"},
        {"initial below min", "param X int32 rw 0 min=1"},
        {"initial above max", "param X double rw 2 max=1.5"},
        {"element above max", "param X uint32[] rw 9 count=2 max=8"},
        {"repeated option", "param X int32 rw 0 min=0 min=0"},
        {"unknown option", "param X int32 rw 0 step=1"},
        {"option without value", "param X int32 rw 0 min="},
        {"empty group part", "param X int32 rw 0 group=a//b"},
        {"group ending in a slash", "param X int32 rw 0 group=a/"},
        {"malformed event kind", "event E one"},
        {"register width 0", "register R 1 0 rw"},
        {"register width 65", "register R 1 65 rw"},
        {"register id 0", "register R 0 8 rw"},
        {"write-only register", "register R 1 8 wo"},
        {"duplicate parameter", "param X int32 rw 0\nparam X uint32 rw 0"},
        {"duplicate event", "event E 1\nevent E 0"},
        {"duplicate register name", "register R 1 8 rw\nregister R 2 8 rw"},
        {"duplicate register id", "register R 1 8 rw\nregister S 1 8 rw"},
    };
    // Each line gets the same valid header and a closing newline, so only that line can cause the
    // refusal.
    for (const auto& [what, line] : lines)
        cases.push_back({what, kHeader + line + "\n"});
    return cases;
}

// Both the parser and the buffer loader must refuse each case; the final count shows no refused
// load left a design loaded.
TEST(DesignImage, RefusesEveryMalformedForm) {
    for (const Malformed& c : malformedImages()) {
        EXPECT_FALSE(kelo::sim::parseDesign(c.image)) << c.what;
        EXPECT_EQ(HapLoadDesignFromBuffer(c.image.data(), c.image.size(), 1), nullptr) << c.what;
    }
    EXPECT_EQ(kelo::sim::liveDesignCount(), 0);
}

// The length argument bounds the parse: bytes past it are never read, and a length that ends
// inside the last line fails just as that shorter line would.
TEST(DesignImage, ReadsOnlyTheGivenBytes) {
    const std::string image = kHeader + "event E 1\n";
    const std::string padded = image + "garbage that is not a directive";
    fpga_design* handle = HapLoadDesignFromBuffer(padded.data(), image.size(), 1);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(kelo::sim::designOf(handle)->events.size(), 1u);
    HapUnloadHapFile(handle);
    // Cut inside the last line: "event E" without its kind.
    EXPECT_EQ(HapLoadDesignFromBuffer(image.data(), image.size() - 3, 1), nullptr);
    // A null buffer fails even with a nonzero length.
    EXPECT_EQ(HapLoadDesignFromBuffer(nullptr, 10, 1), nullptr);
}

// Events are indexed from 0 in file order, and the same index always returns the same pointer.
// Register names are indexed from 1 in file order, but lookup by name, bit range and direction use
// the register's own id, 5 or 9 here, not its position. before is taken first so designs loaded
// elsewhere don't skew the count.
TEST(DesignRuntime, AnswersEventsAndRegisters) {
    const int before = kelo::sim::liveDesignCount();
    {
        Loaded d(kImage);
        ASSERT_NE(d.handle, nullptr);
        EXPECT_EQ(kelo::sim::liveDesignCount(), before + 1);

        const HapEvent* e1 = HapGetEvent(d.handle, 1);
        ASSERT_NE(e1, nullptr);
        EXPECT_EQ(e1, HapGetEvent(d.handle, 1));
        EXPECT_STREQ(e1->name, "Ev1");
        EXPECT_EQ(e1->kind, -3);
        EXPECT_STREQ(HapGetEvent(d.handle, 0)->name, "Ev0");
        EXPECT_EQ(HapGetEvent(d.handle, 2), nullptr);
        EXPECT_EQ(HapGetEvent(d.handle, -1), nullptr);

        EXPECT_EQ(HapGetNrOfRegister(d.handle), 2);
        EXPECT_STREQ(HapGetRegisterName(d.handle, 1), "R8");
        EXPECT_STREQ(HapGetRegisterName(d.handle, 2), "R40");
        EXPECT_EQ(HapGetRegisterName(d.handle, 0), nullptr);
        EXPECT_EQ(HapGetRegisterName(d.handle, 3), nullptr);
        EXPECT_EQ(HapGetRegisterByName(d.handle, "R40"), 9);
        EXPECT_EQ(HapGetRegisterByName(d.handle, "R9"), -1);
        EXPECT_EQ(HapGetRegisterByName(d.handle, nullptr), -1);
        // Id 1 matches no register, so it reports 0 bits and direction 0, the same as the
        // read-only R40.
        EXPECT_EQ(HapGetRegisterBitRange(d.handle, 9), 40);
        EXPECT_EQ(HapGetRegisterBitRange(d.handle, 5), 8);
        EXPECT_EQ(HapGetRegisterBitRange(d.handle, 1), 0);
        EXPECT_NE(HapGetRegisterDirection(d.handle, 5), 0);
        EXPECT_EQ(HapGetRegisterDirection(d.handle, 9), 0);
        EXPECT_EQ(HapGetRegisterDirection(d.handle, 1), 0);
    }
    // Loaded's destructor ran when the block closed, so the count is back to its earlier value.
    EXPECT_EQ(kelo::sim::liveDesignCount(), before);
}

// A handle used after unloading gets the same empty answers as null, and unloading it again does
// nothing, so the loop unloads the stale handle a second time without harm.
TEST(DesignRuntime, ToleratesNullAndStaleHandles) {
    fpga_design* stale = HapLoadDesignFromBuffer(kImage.data(), kImage.size(), 1);
    HapUnloadHapFile(stale);
    for (fpga_design* h : {static_cast<fpga_design*>(nullptr), stale}) {
        EXPECT_EQ(HapGetEvent(h, 0), nullptr);
        EXPECT_EQ(HapGetNrOfRegister(h), 0);
        EXPECT_EQ(HapGetRegisterName(h, 1), nullptr);
        EXPECT_EQ(HapGetRegisterByName(h, "R8"), -1);
        EXPECT_EQ(HapGetRegisterBitRange(h, 5), 0);
        EXPECT_EQ(HapGetRegisterDirection(h, 5), 0);
        EXPECT_EQ(kelo::sim::designOf(h), nullptr);
        HapUnloadHapFile(h);
    }
    EXPECT_EQ(kelo::sim::liveDesignCount(), 0);
}

// The random seed goes into the file name so runs with different seeds write different files.
// After the file is removed, the same name fails to load, as does a null path.
TEST(DesignRuntime, LoadsAFileFromTheWorkingDirectory) {
    const std::string name =
        "dsgnrt_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".hap";
    std::ofstream(name, std::ios::binary) << kImage;
    fpga_design* d = HapLoadHapFileWithType(name.c_str(), 1878, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(kelo::sim::designOf(d)->deliverable, "twin_test");
    HapUnloadHapFile(d);
    std::remove(name.c_str());
    EXPECT_EQ(HapLoadHapFileWithType(name.c_str(), 1878, 1), nullptr);
    EXPECT_EQ(HapLoadHapFileWithType(nullptr, 1878, 1), nullptr);
    EXPECT_EQ(kelo::sim::liveDesignCount(), 0);
}

}  // namespace
