// A careless or hostile host: every id a deliverable publishes, and ids it
// does not have, written and read on its ports and on one it lacks, with
// every type code (known and unknown) and values chosen to break them. No
// call may crash, hang or touch memory it does not own (the sanitize preset
// watches), and afterwards the object still saves its configuration and
// loads its own save. Also: what an unknown type code does where a call
// looks at the code and where it does not.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ScopedEnvironment.h"
#include "StartedApplet.h"
#include "TempDir.h"
#include "TestErrorCodes.h"
#include "catalogue/Deliverable.h"
#include "kelo_sim/hostlib_control.h"

namespace kelo::test {
namespace {

using applet::catalogue::SdkParam;
using enum SdkParam;
namespace host = sim::host;

constexpr int32_t kUnknownCode = 12345;

// The caller's storage: large enough for every record and text a call can
// read or write, zeroed beyond the payload so that a text always ends.
struct Buffer {
    alignas(16) unsigned char bytes[64 * 1024];
};

// The elements a hostile range record points at.
std::vector<uint64_t>& elements() {
    static std::vector<uint64_t> values(65536 * 2, ~uint64_t(0));
    return values;
}

using Fill = void (*)(Buffer&);

template <class T>
void put(Buffer& b, T value) {
    std::memcpy(b.bytes, &value, sizeof value);
}
void putText(Buffer& b, const std::string& text) { std::memcpy(b.bytes, text.c_str(), text.size() + 1); }
void putRange(Buffer& b, int32_t vtype, uint32_t index, uint32_t count) {
    FieldParameterAccess range{vtype, index, count, {}};
    range.p = elements().data();
    put(b, range);
}

// Payloads by what a call with the code makes of the value.
const Fill kIntegers[] = {
    [](Buffer& b) { put(b, int32_t(-1)); },
    [](Buffer& b) { put(b, INT32_MIN); },
    [](Buffer& b) { put(b, uint64_t(4294967296ull)); },
    [](Buffer& b) { put(b, UINT64_MAX); },
};
const Fill kDoubles[] = {
    [](Buffer& b) { put(b, std::numeric_limits<double>::quiet_NaN()); },
    [](Buffer& b) { put(b, -std::numeric_limits<double>::infinity()); },
    [](Buffer& b) { put(b, -0.0); },
    [](Buffer& b) { put(b, 1e300); },
    [](Buffer& b) { put(b, std::numeric_limits<double>::denorm_min()); },
};
const Fill kTexts[] = {
    [](Buffer& b) { putText(b, ""); },
    [](Buffer& b) { putText(b, "%s%n\\[Port A]\x7f\xff"); },
    [](Buffer& b) { putText(b, std::string(5000, 'x')); },
};
const Fill kRanges[] = {
    [](Buffer& b) { putRange(b, FG_PARAM_TYPE_UINT32_T, 0, 65536); },
    [](Buffer& b) { putRange(b, FG_PARAM_TYPE_UINT32_T, UINT32_MAX, 2); },
    [](Buffer& b) { putRange(b, FG_PARAM_TYPE_INT32_T, 1, UINT32_MAX); },
    [](Buffer& b) { putRange(b, FG_PARAM_TYPE_UINT64_T, 0, 1); },
    [](Buffer& b) { putRange(b, FG_PARAM_TYPE_STRUCT_FIELDPARAMINT, 0, 4); },
    [](Buffer& b) { putRange(b, kUnknownCode, 0, 2); },
};
const Fill kElements[] = {
    [](Buffer& b) {
        put(b, FieldParameterInt_s{-1, 0});
    },
    [](Buffer& b) {
        put(b, FieldParameterInt_s{1, UINT32_MAX});
    },
    [](Buffer& b) {
        put(b, FieldParameterDouble_s{-std::numeric_limits<double>::infinity(), 1});
    },
};
const Fill kAnything[] = {kIntegers[0], kDoubles[0], kTexts[1], kRanges[1], kElements[1]};

struct TypeCode {
    int32_t code;
    std::vector<Fill> payloads;
};

std::vector<TypeCode> typeCodes() {
    const std::vector<Fill> integers(std::begin(kIntegers), std::end(kIntegers));
    const std::vector<Fill> anything(std::begin(kAnything), std::end(kAnything));
    return {
        {FG_PARAM_TYPE_INT32_T, integers},
        {FG_PARAM_TYPE_UINT32_T, integers},
        {FG_PARAM_TYPE_INT64_T, integers},
        {FG_PARAM_TYPE_UINT64_T, integers},
        {FG_PARAM_TYPE_DOUBLE, {std::begin(kDoubles), std::end(kDoubles)}},
        {FG_PARAM_TYPE_CHAR_PTR, {std::begin(kTexts), std::end(kTexts)}},
        {FG_PARAM_TYPE_SIZE_T, anything},
        {FG_PARAM_TYPE_CHAR_PTR_PTR, {std::begin(kTexts), std::end(kTexts)}},
        {FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS, {std::begin(kRanges), std::end(kRanges)}},
        {FG_PARAM_TYPE_STRUCT_FIELDPARAMINT, {std::begin(kElements), std::end(kElements)}},
        {0, anything},
        {-1, anything},
        {4097, anything},
        {kUnknownCode, anything},
        {INT32_MIN, anything},
    };
}

// Ids next to those the deliverable publishes: none of its own, the
// parameter description, and the edges of the id ranges.
constexpr int kOtherIds[] = {0, -1, INT32_MIN, INT32_MAX, 24114, 1000000, 1000005, 2000000, 2000001};

// A working directory that no longer exists: a file that a text of the
// sweep names (all are relative) cannot be created, so the sweep does not
// write a lookup-table file for every text it sets.
class VanishedWorkDir {
public:
    VanishedWorkDir() : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(dir.directory());
        std::filesystem::remove(dir.directory());
    }
    ~VanishedWorkDir() { std::filesystem::current_path(previous); }
    VanishedWorkDir(const VanishedWorkDir&) = delete;
    VanishedWorkDir& operator=(const VanishedWorkDir&) = delete;

private:
    TempDir dir;
    std::filesystem::path previous;
};

struct Sweep {
    const char* deliverable;
    bool registers;  // direct register access on: the register ids are published too
};

class HostileSweep : public ::testing::TestWithParam<Sweep> {};

TEST_P(HostileSweep, NothingBreaksAndTheObjectStillSavesAndLoads) {
    TempDir dir;
    VanishedWorkDir workDir;
    ScopedEnv registers("KELO_ENABLE_DRA", GetParam().registers ? std::optional<std::string>("1") : std::nullopt);
    StartedApplet a(GetParam().deliverable);
    const PluginExports& x = a.plugin->x();
    Fg_Struct_s* fg = a.plugin->fg();

    std::vector<int> ids(std::begin(kOtherIds), std::end(kOtherIds));
    for (int i = 0, n = x.Fg_getNrOfParameter(fg); i < n; ++i)
        ids.push_back(x.Fg_getParameterId(fg, i));
    const unsigned ports[] = {0u, 1u, 2u};
    const auto codes = typeCodes();
    auto value = std::make_unique<Buffer>();
    size_t calls = 0;
    for (int id : ids) {
        for (unsigned port : ports) {
            for (const TypeCode& type : codes) {
                for (Fill fill : type.payloads) {
                    std::memset(value->bytes, 0, sizeof value->bytes);
                    fill(*value);
                    x.Fg_setParameterWithType(fg, id, value->bytes, port, type.code);
                    std::memset(value->bytes, 0, sizeof value->bytes);
                    fill(*value);
                    const int read = x.Fg_getParameterWithType(fg, id, value->bytes, port, type.code);
                    // Gives back what a text read handed out; a number read
                    // with this code is no copy and is refused.
                    if (read == 0 && type.code == FG_PARAM_TYPE_CHAR_PTR_PTR) {
                        char* copy = nullptr;
                        std::memcpy(&copy, value->bytes, sizeof copy);
                        x.Fg_freeParameterStringWithType(fg, id, copy, port, type.code);
                    }
                    calls += 2;
                }
                // A port the deliverable lacks is refused the same way for
                // every value: one is enough.
                if (port == 2) break;
            }
        }
        host::clearAccessLog();
        host::clearCalls();
    }
    RecordProperty("typed calls", std::to_string(calls));

    const std::string saved = dir.path("after.mcf");
    EXPECT_EQ(x.Fg_saveConfig(fg, saved.c_str()), 0);
    EXPECT_EQ(x.Fg_loadConfig(fg, saved.c_str()), 0);
    EXPECT_EQ(x.Fg_getLastErrorNumber(fg), 0);
}

INSTANTIATE_TEST_SUITE_P(AllDeliverables, HostileSweep,
                         ::testing::Values(Sweep{"twin_frame_mosaic", false}, Sweep{"twin_frame_color", false},
                                           Sweep{"twin_frame_mono", false}, Sweep{"twin_scan_color", false},
                                           Sweep{"twin_scan_mono", false}, Sweep{"solo_frame_mosaic", false},
                                           Sweep{"solo_frame_color", false}, Sweep{"solo_frame_mono", false},
                                           Sweep{"solo_scan_color", false}, Sweep{"solo_scan_mono", false},
                                           Sweep{"twin_scan_color", true}),
                         [](const auto& info) {
                             return std::string(info.param.deliverable) + (info.param.registers ? "_registers" : "");
                         });

// Where a call looks at the type code, an unknown one is refused; where the
// call ignores the code, an unknown one is read in the parameter's own type,
// a text or a single lookup-table element.
TEST(UnknownTypeCode, RefusedWhereCheckedIgnoredElsewhere) {
    StartedApplet a("twin_frame_color");
    const PluginExports& x = a.plugin->x();
    Fg_Struct_s* fg = a.plugin->fg();

    // The release looks at the code: kErrValueType, last error untouched.
    ASSERT_EQ(a.setAs(FG_WIDTH, 1024u, 0, kUnknownCode), 0);
    char* copy = nullptr;
    ASSERT_EQ(a.getRaw(FG_LUT_CUSTOM_FILE, &copy, 0, FG_PARAM_TYPE_CHAR_PTR_PTR), 0);
    EXPECT_EQ(x.Fg_freeParameterStringWithType(fg, a.idOf(FG_LUT_CUSTOM_FILE), copy, 0, kUnknownCode), kErrValueType);
    EXPECT_EQ(a.lastError(), 0);
    EXPECT_EQ(x.Fg_freeParameterStringWithType(fg, a.idOf(FG_LUT_CUSTOM_FILE), copy, 0, FG_PARAM_TYPE_CHAR_PTR_PTR), 0);

    // Numbers in their own type, texts into the caller's buffer.
    EXPECT_EQ(a.read<uint32_t>(FG_WIDTH, 0, kUnknownCode), 1024u);
    EXPECT_EQ(a.setAs(FG_PROCESSING_GAMMA, 2.0, 1, kUnknownCode), 0);
    EXPECT_EQ(a.read<double>(FG_PROCESSING_GAMMA, 1, kUnknownCode), 2.0);
    ASSERT_EQ(a.setRaw(FG_DEBUGFILE, "frame.raw", 0, kUnknownCode), 0);
    char text[256] = {};
    EXPECT_EQ(a.getRaw(FG_DEBUGFILE, text, 0, kUnknownCode), 0);
    EXPECT_STREQ(text, "frame.raw");

    // A lookup-table value with an unknown code is one element.
    FieldParameterInt_s element{4711, 9};
    EXPECT_EQ(a.setRaw(FG_LUT_VALUE_BLUE, &element, 0, kUnknownCode), 0);
    FieldParameterInt_s back{0, 9};
    EXPECT_EQ(a.getRaw(FG_LUT_VALUE_BLUE, &back, 0, kUnknownCode), 0);
    EXPECT_EQ(back.value, 4711);
}

}  // namespace
}  // namespace kelo::test
