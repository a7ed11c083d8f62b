// Lookup tables end to end through the test host: the processing table and
// its sizes per deliverable, the value checks, the access words that follow
// the table's source, element and run writes with their restore, and
// lookup-table files through the load and save parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "StartedApplet.h"
#include "TempDir.h"
#include "TestErrorCodes.h"
#include "catalogue/SdkCatalogue.h"
#include "description/Fg_ParameterInfo.h"
#include "kelo_sim/hostlib_control.h"

namespace kelo::test {
namespace {

using applet::catalogue::sdkId;
using applet::catalogue::SdkParam;
using enum SdkParam;
namespace host = sim::host;

class Lut : public StartedApplet {
public:
    explicit Lut(std::string_view deliverable) : StartedApplet(deliverable), gray(deliverable.ends_with("mono")) {}

    int set(SdkParam p, const void* value, unsigned port = 0, FgParamTypes type = FG_PARAM_TYPE_INT32_T) {
        return setRaw(p, value, port, type);
    }
    int setInt(SdkParam p, int32_t v, unsigned port = 0) { return set(p, &v, port); }
    int setDouble(SdkParam p, double v, unsigned port = 0) { return set(p, &v, port, FG_PARAM_TYPE_DOUBLE); }
    int32_t number(SdkParam p, unsigned port = 0) { return read<int32_t>(p, port, FG_PARAM_TYPE_INT32_T); }
    // An entry of a channel's cached table, through the typed read.
    int32_t cached(SdkParam channel, uint32_t index, unsigned port = 0) {
        FieldParameterInt_s e{0, index};
        EXPECT_EQ(getRaw(channel, &e, port, FG_PARAM_TYPE_STRUCT_FIELDPARAMINT), 0);
        return e.value;
    }
    // An entry of a channel's design table.
    int64_t design(const char* colour, uint32_t index, unsigned port = 0) {
        const std::string name = contentName(colour, port);
        const auto v = host::peekElement(name, index);
        if (!v) ADD_FAILURE() << name;
        return v ? int64_t(*v) : -1;
    }
    std::string contentName(const char* colour, unsigned port = 0) const {
        return "Device1_Process" + std::to_string(port) + "_LookupTable_" +
               (gray ? std::string("LookupTable") : std::string(colour)) + "_LUTcontent";
    }
    int32_t access(SdkParam p, unsigned port = 0) {
        RegisterInfo* r = findRegisterInfoByParamId(description(port), sdkId(p));
        if (r == nullptr) ADD_FAILURE() << sdkId(p);
        return r != nullptr ? r->access : -1;
    }
    static size_t writeCount() {
        size_t n = 0;
        for (const auto& r : host::accessLog())
            n += r.entry == "Fg_setParameterWithType";
        return n;
    }

    const bool gray;
};

// The processing table written at start-up (offset 0, gain 1, gamma 1), per
// size class: N entries, the output maximum.
TEST(ProcessingTable, StartUpTableOfEachSizeClass) {
    struct Case {
        const char* deliverable;
        uint32_t index;
        int64_t value;
    };
    const Case cases[] = {
        {"twin_frame_mosaic", 0, 0},         {"twin_frame_mosaic", 1, 1}, {"twin_frame_mosaic", 9000, 9000},
        {"solo_frame_mosaic", 16383, 16383}, {"twin_frame_color", 1, 4},  {"twin_frame_color", 16383, 65535},
        {"solo_scan_color", 8192, 32770},    {"twin_scan_mono", 1, 4},    {"solo_frame_mono", 1, 1},
        {"solo_frame_mono", 65535, 65535},
    };
    for (const Case& c : cases) {
        Lut l(c.deliverable);
        for (const char* colour : {"R", "G", "B"})
            EXPECT_EQ(l.design(colour, c.index), c.value) << c.deliverable;
        EXPECT_EQ(l.cached(l.gray ? FG_LUT_VALUE : FG_LUT_VALUE_BLUE, c.index), c.value) << c.deliverable;
        if (std::string_view(c.deliverable).starts_with("twin")) {
            EXPECT_EQ(l.design("G", c.index, 1), c.value) << c.deliverable;
        }
    }
}

// Entries for offset, gain, gamma and invert (twin_frame_color: 16384
// entries up to 65535).
TEST(ProcessingTable, FormulaEdges) {
    struct Case {
        double offset, gain, gamma;
        int32_t invert;
        uint32_t index;
        int64_t value;
    };
    const Case cases[] = {
        {-1, 1, 1, 0, 0, 0},        {-1, 1, 1, 0, 16383, 0},    {-1, 1, 1, 1, 16383, 65535}, {0, 1, 0, 0, 16382, 0},
        {0, 1, 0, 0, 16383, 65535}, {0, 1, 0, 1, 16383, 0},     {0, 0, 1, 0, 100, 0},        {0, 0, 1, 1, 100, 65535},
        {0, 1, 1, 1, 0, 65535},     {0, 1, -1, 0, 1, 65535},    {0, 1, 2, 0, 4096, 32769},   {0.5, 2, 1, 0, 0, 65535},
        {0.25, 1, 1, 0, 0, 16384},  {0, 16384, 1, 0, 1, 65535},
    };
    Lut l("twin_frame_color");
    for (const Case& c : cases) {
        ASSERT_EQ(l.setDouble(FG_PROCESSING_OFFSET, c.offset), 0);
        ASSERT_EQ(l.setDouble(FG_PROCESSING_GAIN, c.gain), 0);
        ASSERT_EQ(l.setDouble(FG_PROCESSING_GAMMA, c.gamma), 0);
        ASSERT_EQ(l.setInt(FG_PROCESSING_INVERT, c.invert), 0);
        EXPECT_EQ(l.design("R", c.index), c.value) << c.offset << " " << c.gain << " " << c.gamma << " " << c.invert;
        EXPECT_EQ(l.design("B", c.index), c.value);
    }
}

TEST(ProcessingTable, ValueChecks) {
    Lut l("solo_frame_mono");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        SdkParam param;
        double value;
        int code;
    };
    const Case cases[] = {
        {FG_PROCESSING_OFFSET, 1.0, 0},
        {FG_PROCESSING_OFFSET, -1.0, 0},
        {FG_PROCESSING_OFFSET, 1.0000001, kErrValueRefused},
        {FG_PROCESSING_OFFSET, nan, kErrValueRefused},
        // The one-port deliverables accept the gain they publish, 65536.
        {FG_PROCESSING_GAIN, 65536.0, 0},
        {FG_PROCESSING_GAIN, -0.001, kErrValueRefused},
        {FG_PROCESSING_GAIN, 65536.5, kErrValueRefused},
        {FG_PROCESSING_GAMMA, -1000.0, 0},
        {FG_PROCESSING_GAMMA, 1000.5, kErrValueRefused},
        {FG_PROCESSING_GAMMA, nan, kErrValueRefused},
    };
    for (const Case& c : cases) {
        const double before = [&] {
            double v = 0;
            l.plugin->x().Fg_getParameterWithType(l.plugin->fg(), sdkId(c.param), &v, 0, FG_PARAM_TYPE_DOUBLE);
            return v;
        }();
        EXPECT_EQ(l.setDouble(c.param, c.value), c.code) << sdkId(c.param) << " " << c.value;
        double after = 0;
        l.plugin->x().Fg_getParameterWithType(l.plugin->fg(), sdkId(c.param), &after, 0, FG_PARAM_TYPE_DOUBLE);
        EXPECT_EQ(after, c.code == 0 ? c.value : before);
    }
    host::clearAccessLog();
    EXPECT_EQ(l.setInt(FG_PROCESSING_INVERT, 2), kErrValueRefused);
    for (int32_t type : {1, 2, -1})
        EXPECT_EQ(l.setInt(FG_LUT_TYPE, type), kErrValueRefused);
    EXPECT_EQ(l.number(FG_LUT_TYPE), 3);
    EXPECT_EQ(Lut::writeCount(), 0u);
}

// Where the deliverable has FG_LUT_ENABLE the processing values are
// writable only with the processor on and enabled; the load file only with
// the user-file type.
TEST(ProcessingTable, AccessWordsFollowTypeAndEnable) {
    const auto expectAccess = [](Lut& l, int32_t customFile, int32_t values, const char* what) {
        EXPECT_EQ(l.access(FG_LUT_CUSTOM_FILE), customFile) << what;
        for (SdkParam p : {FG_PROCESSING_OFFSET, FG_PROCESSING_GAIN, FG_PROCESSING_GAMMA, FG_PROCESSING_INVERT})
            EXPECT_EQ(l.access(p), values) << what << " " << sdkId(p);
    };
    {
        Lut l("twin_scan_color");
        expectAccess(l, 1, 1, "start");
        ASSERT_EQ(l.setInt(FG_LUT_ENABLE, 1), 0);
        EXPECT_EQ(host::peekUnsigned("Device1_Process0_LookupTable_EnableLUT_Value"), 1u);
        expectAccess(l, 1, 7, "enabled");
        ASSERT_EQ(l.setInt(FG_LUT_TYPE, 0), 0);
        expectAccess(l, 7, 1, "user file");
        ASSERT_EQ(l.setInt(FG_LUT_TYPE, 3), 0);
        expectAccess(l, 1, 7, "processor again");
        EXPECT_EQ(l.setInt(FG_LUT_ENABLE, 2), kErrValueRefused);
        // A refused enable write restores the value; the access words stay.
        host::injectFailure("Device1_Process0_LookupTable_EnableLUT_Value", kErrInjected, host::Op::Set);
        EXPECT_EQ(l.setInt(FG_LUT_ENABLE, 0), kErrInjected);
        EXPECT_EQ(l.number(FG_LUT_ENABLE), 1);
        expectAccess(l, 1, 1, "after the refused enable");
    }
    {
        Lut l("solo_frame_mosaic");
        expectAccess(l, 1, 7, "start");
        ASSERT_EQ(l.setInt(FG_LUT_TYPE, 0), 0);
        expectAccess(l, 7, 1, "user file");
    }
}

// With the user-file type a processing value is only stored; switching back
// to the processor computes the table with it.
TEST(ProcessingTable, ValuesWaitForTheProcessor) {
    Lut l("twin_frame_mono");
    ASSERT_EQ(l.setInt(FG_LUT_TYPE, 0, 1), 0);  // empty path: nothing loaded
    host::clearAccessLog();
    ASSERT_EQ(l.setInt(FG_PROCESSING_INVERT, 1, 1), 0);
    EXPECT_EQ(Lut::writeCount(), 0u);
    EXPECT_EQ(l.design("", 0, 1), 0);
    ASSERT_EQ(l.setInt(FG_LUT_TYPE, 3, 1), 0);
    EXPECT_EQ(l.design("", 0, 1), 65535);
    EXPECT_EQ(l.design("", 0, 0), 0);  // the other port keeps its table
}

// A refused table write restores the setter's own value: the type or the
// processing value; the cached tables keep the new computation.
TEST(ProcessingTable, RestoreOnARefusedWrite) {
    Lut l("twin_frame_mosaic");
    host::injectFailure("Device1_Process1_LookupTable_G_LUTcontent", kErrInjected, host::Op::Set);
    EXPECT_EQ(l.setDouble(FG_PROCESSING_GAIN, 0.5, 1), kErrInjected);
    double gain = 0;
    l.plugin->x().Fg_getParameterWithType(l.plugin->fg(), sdkId(FG_PROCESSING_GAIN), &gain, 1, FG_PARAM_TYPE_DOUBLE);
    EXPECT_EQ(gain, 1.0);
    EXPECT_EQ(l.design("R", 16383, 1), 8192);   // written before the failure
    EXPECT_EQ(l.design("B", 16383, 1), 16383);  // not reached
    ASSERT_EQ(l.setInt(FG_LUT_TYPE, 0, 1), 0);
    EXPECT_EQ(l.setInt(FG_LUT_TYPE, 3, 1), kErrInjected);
    EXPECT_EQ(l.number(FG_LUT_TYPE, 1), 0);
}

// One element and runs of a channel: checks, the cache and the design.
TEST(LutValues, ElementsAndRuns) {
    Lut l("twin_frame_color");  // 16384 entries up to 65535
    struct Element {
        uint32_t index;
        int32_t value;
        int code;
    };
    for (const Element& e : {Element{16383, 65535, 0}, Element{0, 7, 0}, Element{16384, 1, kErrValueRefused},
                             Element{5, 65536, kErrValueRefused}, Element{5, -1, kErrValueRefused}}) {
        const int32_t before = e.index < 16384 ? l.cached(FG_LUT_VALUE_GREEN, e.index) : 0;
        FieldParameterInt_s record{e.value, e.index};
        EXPECT_EQ(l.set(FG_LUT_VALUE_GREEN, &record, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMINT), e.code) << e.index;
        if (e.index >= 16384) continue;
        EXPECT_EQ(l.cached(FG_LUT_VALUE_GREEN, e.index), e.code == 0 ? e.value : before);
        EXPECT_EQ(l.design("G", e.index), e.code == 0 ? e.value : before);
    }

    struct Run {
        int32_t vtype;
        uint32_t index, count;
        int code;
    };
    std::vector<int32_t> values(16384, 3);
    values[1] = 70000;  // only the first value is checked
    for (const Run& r : {Run{2, 0, 16384, 0}, Run{1, 100, 2, 0}, Run{2, 1, 16384, kErrValueRefused},
                         Run{2, 16384, 0, kErrValueRefused}, Run{2, 10, 0, 0}, Run{3, 0, 4, kErrInvalidParameter},
                         // handed on to the host, which takes no such elements
                         Run{4098, 0, 4, host::kWrongType}}) {
        FieldParameterAccess run{r.vtype, r.index, r.count, {}};
        run.p_int32_t = values.data();
        const int32_t before = l.cached(FG_LUT_VALUE_RED, 101);
        EXPECT_EQ(l.set(FG_LUT_VALUE_RED, &run, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS), r.code)
            << r.vtype << " " << r.index << "+" << r.count;
        if (r.code == 0 && r.count > 1) {
            EXPECT_EQ(l.cached(FG_LUT_VALUE_RED, r.index + 1), 70000);
            EXPECT_EQ(l.design("R", r.index + 1), 70000);
        } else {
            EXPECT_EQ(l.cached(FG_LUT_VALUE_RED, 101), before);
        }
    }
    values[0] = 65536;
    FieldParameterAccess run{2, 0, 2, {}};
    run.p_int32_t = values.data();
    EXPECT_EQ(l.set(FG_LUT_VALUE_RED, &run, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS), kErrValueRefused);
    run.p = nullptr;
    EXPECT_EQ(l.set(FG_LUT_VALUE_RED, &run, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS), kErrInvalidParameter);
}

TEST(LutValues, RestoreOnARefusedWrite) {
    Lut l("solo_scan_mono");
    host::injectFailure(l.contentName(""), kErrInjected, host::Op::Set);
    FieldParameterInt_s record{9, 40};
    EXPECT_EQ(l.set(FG_LUT_VALUE, &record, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMINT), kErrInjected);
    EXPECT_EQ(l.cached(FG_LUT_VALUE, 40), 40);
    const int32_t values[3] = {1, 2, 3};
    FieldParameterAccess run{2, 39, 3, {}};
    run.p = const_cast<int32_t*>(values);
    EXPECT_EQ(l.set(FG_LUT_VALUE, &run, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS), kErrInjected);
    for (uint32_t i = 39; i < 42; ++i)
        EXPECT_EQ(l.cached(FG_LUT_VALUE, i), int32_t(i));
}

// Lookup-table files through FG_LUT_SAVE_FILE and FG_LUT_CUSTOM_FILE.
TEST(LutFiles, RoundTripThroughTheSetters) {
    for (const char* deliverable : {"twin_frame_mosaic", "solo_frame_mono"}) {
        SCOPED_TRACE(deliverable);
        TempDir dir;
        Lut l(deliverable);
        const SdkParam last = l.gray ? FG_LUT_VALUE : FG_LUT_VALUE_BLUE;
        // Save the start-up table, then change the processing table.
        const std::string file = dir.path("saved.lut");
        ASSERT_EQ(l.setText(FG_LUT_SAVE_FILE, file), 0);
        EXPECT_EQ(l.text(FG_LUT_SAVE_FILE), file);
        ASSERT_TRUE(std::filesystem::exists(file));
        ASSERT_EQ(l.setInt(FG_PROCESSING_INVERT, 1), 0);
        EXPECT_EQ(l.cached(last, 5), int32_t(l.gray ? 65530 : 16378));

        // With the processor the path is only stored; the user-file type loads.
        ASSERT_EQ(l.setText(FG_LUT_CUSTOM_FILE, file), 0);
        EXPECT_EQ(l.cached(last, 5), int32_t(l.gray ? 65530 : 16378));
        ASSERT_EQ(l.setInt(FG_LUT_TYPE, 0), 0);
        EXPECT_EQ(l.cached(last, 5), 5);
        EXPECT_EQ(l.design("B", 5), 5);
        EXPECT_EQ(l.design("R", 7), 7);
    }
}

TEST(LutFiles, PartialDamagedAndMissingFiles) {
    TempDir dir;
    Lut l("twin_scan_mono");
    // Two entries only: the rest of the table stays, all of it is written.
    const std::string shortFile = dir.write(
        "short.lut", "# Lut data file v1.1\n[gray]\nid=3;\nnrOfElements=2;\nformat=0;\nnumber=0;\n0,11;\n1,12;\n");
    ASSERT_EQ(l.setInt(FG_LUT_TYPE, 0), 0);
    host::clearAccessLog();
    ASSERT_EQ(l.setText(FG_LUT_CUSTOM_FILE, shortFile), 0);
    EXPECT_EQ(l.cached(FG_LUT_VALUE, 0), 11);
    EXPECT_EQ(l.cached(FG_LUT_VALUE, 1), 12);
    EXPECT_EQ(l.cached(FG_LUT_VALUE, 2), 8);
    const auto log = host::accessLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().value.substr(0, 16), "[0+16384]=11,12,");

    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    const Case cases[] = {
        {"damaged.lut", "# Lut data file v1.1\n[gray]\nid=3;\n0,1;\n0,9;\n", kErrFileAccess},
        {"huge.lut", "# Lut data file v1.1\n[gray]\nnrOfElements=4294967295;\n", kErrFileAccess},
        {"colour.lut", "# Lut data file v1.1\n[red]\nnrOfElements=1;\n0,1;\n", kErrFileAccess},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write(c.name, c.bytes);
        EXPECT_EQ(l.setText(FG_LUT_CUSTOM_FILE, path), c.code) << c.name;
        EXPECT_EQ(l.text(FG_LUT_CUSTOM_FILE), shortFile);
        EXPECT_EQ(l.cached(FG_LUT_VALUE, 0), 11);
    }
    EXPECT_EQ(l.setText(FG_LUT_CUSTOM_FILE, dir.path("missing.lut")), kErrNoSuchFile);
    EXPECT_EQ(l.text(FG_LUT_CUSTOM_FILE), shortFile);

    // A missing file is only noticed once the user-file type is chosen.
    ASSERT_EQ(l.setInt(FG_LUT_TYPE, 3, 1), 0);
    ASSERT_EQ(l.setText(FG_LUT_CUSTOM_FILE, dir.path("missing.lut"), 1), 0);
    EXPECT_EQ(l.setInt(FG_LUT_TYPE, 0, 1), kErrNoSuchFile);
    EXPECT_EQ(l.number(FG_LUT_TYPE, 1), 3);
}

// The tables as a gray and a colour deliverable write them, with entry 5 of
// the first table set to 16, the last entry of the file set to 9, and a few
// edits each. Lines that are no entry lines are passed over, bracketed or
// not (a table's section ends only at another table's heading), an entry
// line may carry text after its ";", the first line of an index counts, a
// section starts at the line that is its heading alone, or else at the first
// line that holds it, a heading mentioned amid other text is passed over,
// key values may be quoted, a key a section lacks comes from the first line
// of the file that holds it, and numbers follow the C conversion rules; a
// missing index line leaves its entry 0 and shifts nothing. A file without
// its heading or its keys is refused and changes nothing.
TEST(LutFiles, ReadsWhatAFileMayHold) {
    for (const char* deliverable : {"twin_frame_mono", "twin_frame_color"}) {
        SCOPED_TRACE(deliverable);
        TempDir dir;
        std::string written;
        int32_t startUp[3] = {};  // entries 4 to 6
        int32_t startUpLast = 0;  // the last entry of the last table
        const bool gray = std::string_view(deliverable).ends_with("mono");
        const SdkParam first = gray ? FG_LUT_VALUE : FG_LUT_VALUE_RED;
        const SdkParam last = gray ? FG_LUT_VALUE : FG_LUT_VALUE_BLUE;
        {
            Lut l(deliverable);
            const std::string saved = dir.path("saved.lut");
            ASSERT_EQ(l.setText(FG_LUT_SAVE_FILE, saved), 0);
            written = readBytes(saved);
            for (uint32_t i = 0; i < 3; ++i)
                startUp[i] = l.cached(first, 4 + i);
            startUpLast = l.cached(last, 16383);
        }
        const std::string heading = gray ? "\n[gray]\n" : "\n[red]\n";
        const std::string entry5 = "\n5," + std::to_string(startUp[1]) + ";\n";
        const std::string lastEntry = "\n16383," + std::to_string(startUpLast) + ";\n";
        const auto keysWith = [](const char* id) {
            return "id=" + std::string(id) + ";\nnrOfElements=16384;\nformat=0;\nnumber=0;\n";
        };
        const std::string keys = keysWith(gray ? "3" : "0");
        const std::string quotedKeys =
            "id='" + std::string(gray ? "3" : "0") + "';\nnrOfElements='16384';\nformat='0';\nnumber='0';\n";
        // The keys of the other tables; a gray file has none.
        const std::string greenKeys = gray ? "" : keysWith("1");
        const std::string blueKeys = gray ? "" : keysWith("2");
        const std::string& lastKeys = gray ? keys : blueKeys;
        ASSERT_NE(written.find(entry5), std::string::npos);
        ASSERT_TRUE(written.ends_with(lastEntry));
        ASSERT_NE(written.find(heading + "\n" + keys), std::string::npos);
        ASSERT_NE(written.find(greenKeys), std::string::npos);
        ASSERT_NE(written.find(blueKeys), std::string::npos);
        // Each edit replaces the first place its text stands.
        struct Edit {
            std::string_view from, to;
        };
        const auto edited = [&](std::initializer_list<Edit> edits) {
            std::string file = written;
            file.replace(file.size() - lastEntry.size(), lastEntry.size(), "\n16383,9;\n");
            file.replace(file.find(entry5), entry5.size(), "\n5,16;\n");
            for (const Edit& edit : edits)
                file.replace(file.find(edit.from), edit.from.size(), edit.to);
            return file;
        };
        const std::string table = heading.substr(1, heading.size() - 2);  // "[gray]"
        const std::string lastTable = gray ? "[gray]" : "[blue]";
        const std::string version = "# Lut data file v1.1\n";
        const struct {
            const char* what;
            std::string file;
            int code;
            int32_t entry5;
        } cases[] = {
            {"as written", edited({}), 0, 16},
            {"a comment line after the keys", edited({{keys, keys + "# from the bench, do not edit\n"}}), 0, 16},
            {"a bracketed line before entry 5", edited({{"\n5,16;\n", "\n[note]\n5,16;\n"}}), 0, 16},
            {"the heading repeated before entry 5", edited({{"\n5,16;\n", "\n" + table + "\n5,16;\n"}}), 0, 16},
            {"text after an entry's ;", edited({{"\n5,16;\n", "\n5,16; raised by hand\n"}}), 0, 16},
            {"an entry line repeated", edited({{"\n5,16;\n", "\n5,16;\n5,99;\n"}}), 0, 16},
            {"text after the heading", edited({{heading, "\n" + table + " table\n"}}), 0, 16},
            {"text before the heading", edited({{heading, "\ntable " + table + "\n"}}), 0, 16},
            {"the heading in a comment", edited({{heading, "\n# " + table + "\n"}}), 0, 16},
            {"the headings named in a comment before the tables",
             edited({{version, version + "# tables [gray] [red] [green] [blue]\n"}}), 0, 16},
            {"the first heading mentioned in the last table", edited({{lastKeys, lastKeys + table + " copy\n"}}), 0,
             16},
            {"an entry's note mentions the last heading", edited({{"\n5,16;\n", "\n5,16; " + lastTable + "\n"}}), 0,
             16},
            {"quoted key values", edited({{keys, quotedKeys}}), 0, 16},
            {"the keys in the first table only", edited({{greenKeys, ""}, {blueKeys, ""}}), 0, 16},
            // A colour file's red section then takes the green one's keys.
            {"the first table's keys missing", edited({{keys, ""}}), gray ? kErrFileAccess : 0, gray ? startUp[1] : 16},
            {"a value that is no number", edited({{"\n5,16;\n", "\n5,abc;\n"}}), 0, 0},
            {"an index line missing", edited({{"\n5,16;\n", "\n"}}), 0, 0},
            {"the heading missing", edited({{heading, "\n"}}), kErrFileAccess, startUp[1]},
            {"the keys missing", edited({{keys, ""}, {greenKeys, ""}, {blueKeys, ""}}), kErrFileAccess, startUp[1]},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            Lut l(deliverable);
            ASSERT_EQ(l.setInt(FG_LUT_TYPE, 0), 0);
            EXPECT_EQ(l.setText(FG_LUT_CUSTOM_FILE, dir.write("edited.lut", c.file)), c.code);
            EXPECT_EQ(l.cached(first, 4), startUp[0]);
            EXPECT_EQ(l.cached(first, 5), c.entry5);
            EXPECT_EQ(l.cached(first, 6), startUp[2]);
            EXPECT_EQ(l.design("R", 5), c.entry5);
            // The rest of the file loaded: the last table to its end.
            const int32_t lastValue = c.code == 0 ? 9 : startUpLast;
            EXPECT_EQ(l.cached(last, 16383), lastValue);
            EXPECT_EQ(l.design("B", 16383), lastValue);
        }
    }
}

TEST(LutFiles, SaveFilePaths) {
    TempDir dir;
    Lut l("twin_frame_color");
    const std::string good = dir.path("a.lut");
    ASSERT_EQ(l.setText(FG_LUT_SAVE_FILE, good), 0);
    EXPECT_EQ(l.setText(FG_LUT_SAVE_FILE, dir.path("no/such/dir.lut")), kErrFileAccess);
    EXPECT_EQ(l.text(FG_LUT_SAVE_FILE), good);
    std::filesystem::remove(good);
    ASSERT_EQ(l.setText(FG_LUT_SAVE_FILE, ""), 0);
    EXPECT_EQ(l.text(FG_LUT_SAVE_FILE), "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.directory()));
}

}  // namespace
}  // namespace kelo::test
