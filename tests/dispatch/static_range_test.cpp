// The published static range of every writable parameter is the one a write
// accepts, in all ten deliverables and on every port: through a typed write
// and through a configuration file. The parameters are those the plug-in
// describes as writable with a numeric range; a parameter whose setter is not
// bound yet (kErrNotImplemented) is left out, and so are those whose accepted range
// depends on other values (below).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "StartedApplet.h"
#include "TempDir.h"
#include "TestErrorCodes.h"
#include "description/Fg_ParameterInfo.h"

namespace kelo::test {
namespace {

using Param = applet::catalogue::SdkParam;

constexpr std::string_view kDeliverables[] = {
    "twin_frame_mosaic", "twin_frame_color", "twin_frame_mono", "twin_scan_color", "twin_scan_mono",
    "solo_frame_mosaic", "solo_frame_color", "solo_frame_mono", "solo_scan_color", "solo_scan_mono",
};

// Parameters whose accepted range depends on other values, so their
// published range is the widest one and not what every state accepts.
const std::set<std::string_view> kDependentRanges = {
    // The region lies within the sensor and the frame buffer's memory.
    "FG_SENSORWIDTH",
    "FG_SENSORHEIGHT",
    "FG_WIDTH",
    "FG_HEIGHT",
    "FG_XOFFSET",
    "FG_YOFFSET",
    // The output format's bits.
    "FG_CUSTOM_BIT_SHIFT_RIGHT",
    // The simulator's mode, pixel rate and whole clock cycles.
    "FG_CAMERASIMULATOR_WIDTH",
    "FG_CAMERASIMULATOR_LINE_GAP",
    "FG_CAMERASIMULATOR_HEIGHT",
    "FG_CAMERASIMULATOR_FRAME_GAP",
    "FG_CAMERASIMULATOR_PIXEL_FREQUENCY",
    "FG_CAMERASIMULATOR_LINERATE",
    "FG_CAMERASIMULATOR_FRAMERATE",
    // Below the image select period.
    "FG_IMG_SELECT",
    // The design's debug entries.
    "FG_DEBUGSOURCE",
    "FG_DEBUGWRITEPIXEL",
    // The line period and the line trigger mode.
    "FG_LINEEXPOSURE",
    "FG_LINETRIGGERDELAY",
    // Read back from what GPO 3 and GPO 7 carry (-1 changes nothing).
    "FG_DIGIO_OUTPUT",
};

struct Case {
    const char* what;
    double value;
    int code;
};

// The checks of one record: the published ends are accepted, one step
// beyond either is refused, and an integer off the step answers kErrNotOnStep.
std::vector<Case> casesOf(const RegisterInfo& r) {
    std::vector<Case> cases;
    switch (r.type) {
    case RI_UINT:
    case RI_INT: {
        const bool isUnsigned = r.type == RI_UINT;
        const double min = isUnsigned ? r.value.u32.min : r.value.i32.min;
        const double max = isUnsigned ? r.value.u32.max : r.value.i32.max;
        const double step = std::max(1.0, isUnsigned ? double(r.value.u32.inc) : double(r.value.i32.inc));
        const double lowest = isUnsigned ? 0.0 : double(INT32_MIN);
        const double highest = isUnsigned ? double(UINT32_MAX) : double(INT32_MAX);
        cases.push_back({"minimum", min, 0});
        cases.push_back({"maximum", max, 0});
        if (min - step >= lowest) cases.push_back({"below the minimum", min - step, kErrValueRefused});
        if (max + step <= highest) cases.push_back({"above the maximum", max + step, kErrValueRefused});
        if (step > 1 && min + 1 < max) cases.push_back({"off the step", min + 1, kErrNotOnStep});
        break;
    }
    case RI_DOUBLE: {
        const double min = r.value.dbl.min;
        const double max = r.value.dbl.max;
        cases.push_back({"minimum", min, 0});
        cases.push_back({"maximum", max, 0});
        cases.push_back({"below the minimum", std::nextafter(min, -INFINITY), kErrValueRefused});
        cases.push_back({"above the maximum", std::nextafter(max, INFINITY), kErrValueRefused});
        break;
    }
    default: break;
    }
    return cases;
}

class Applet : public StartedApplet {
public:
    using StartedApplet::StartedApplet;

    int write(const RegisterInfo& r, double value, unsigned port) {
        switch (r.type) {
        case RI_UINT: return writeId(r.id, uint32_t(value), port, FG_PARAM_TYPE_UINT32_T);
        case RI_INT: return writeId(r.id, int32_t(value), port, FG_PARAM_TYPE_INT32_T);
        default: return writeId(r.id, value, port, FG_PARAM_TYPE_DOUBLE);
        }
    }
    // A read that must succeed unless `code` takes its result.
    double readBack(const RegisterInfo& r, unsigned port, int* code = nullptr) {
        switch (r.type) {
        case RI_UINT: return readId<uint32_t>(r.id, port, FG_PARAM_TYPE_UINT32_T, code);
        case RI_INT: return readId<int32_t>(r.id, port, FG_PARAM_TYPE_INT32_T, code);
        default: return readId<double>(r.id, port, FG_PARAM_TYPE_DOUBLE, code);
        }
    }
    int load(const std::string& path) { return plugin->x().Fg_loadConfig(plugin->fg(), path.c_str()); }
    int save(const std::string& path) { return plugin->x().Fg_saveConfig(plugin->fg(), path.c_str()); }

private:
    template <class T>
    int writeId(int id, T value, unsigned port, FgParamTypes type) {
        return plugin->x().Fg_setParameterWithType(plugin->fg(), id, &value, port, type);
    }
    template <class T>
    T readId(int id, unsigned port, FgParamTypes type, int* code) {
        T v{};
        const int result = plugin->x().Fg_getParameterWithType(plugin->fg(), id, &v, port, type);
        if (code != nullptr)
            *code = result;
        else
            EXPECT_EQ(result, 0) << "read of id " << id;
        return v;
    }
};

// The writable numeric records of a port's description tree.
void collectRanged(const RegisterInfo* r, std::vector<const RegisterInfo*>& records) {
    for (; r != nullptr; r = r->next) {
        if (r->type == RI_GROUP) {
            for (int32_t k = 0; k < r->value.group.childCount; ++k)
                collectRanged(r->value.group.children[k], records);
            continue;
        }
        if ((r->access & 2) == 0 || r->name == nullptr || kDependentRanges.count(r->name) != 0) continue;
        if (r->type == RI_UINT || r->type == RI_INT || r->type == RI_DOUBLE) records.push_back(r);
    }
}

std::vector<const RegisterInfo*> rangedRecords(const RegisterInfo* head) {
    std::vector<const RegisterInfo*> records;
    collectRanged(head, records);
    return records;
}

std::string formatted(const RegisterInfo& r, double value) {
    char text[64];
    if (r.type == RI_DOUBLE)
        std::snprintf(text, sizeof text, "%.17g", value);
    else if (r.type == RI_UINT)
        std::snprintf(text, sizeof text, "%d", int32_t(uint32_t(value)));
    else
        std::snprintf(text, sizeof text, "%d", int32_t(value));
    return text;
}

// The file with `key` of the port's section set to `value`; nullopt when the
// section does not hold the key.
std::optional<std::string> withKey(std::string file, unsigned port, const std::string& key, const std::string& value) {
    const size_t section = file.find(port == 0 ? "[Port A]" : "[Port B]");
    if (section == std::string::npos) return std::nullopt;
    const size_t at = file.find("\n" + key + "=", section);
    const size_t next = file.find("\n[", section + 1);
    if (at == std::string::npos || (next != std::string::npos && at > next)) return std::nullopt;
    const size_t begin = at + 1 + key.size() + 1;
    const size_t end = file.find(';', begin);
    return file.replace(begin, end - begin, value);
}

class StaticRanges : public ::testing::TestWithParam<std::string_view> {};

TEST_P(StaticRanges, PublishedRangeIsTheAcceptedOne) {
    Applet applet(GetParam());
    TempDir dir;
    const unsigned ports = GetParam().starts_with("twin") ? 2 : 1;
    int checked = 0;
    for (unsigned port = 0; port < ports; ++port) {
        for (const RegisterInfo* record : rangedRecords(applet.description(port))) {
            const RegisterInfo& r = *record;
            SCOPED_TRACE(std::string(GetParam()) + " port " + std::to_string(port) + " " + r.name);
            int code = 0;
            const double before = applet.readBack(r, port, &code);
            if (code == kErrNotImplemented) continue;  // the family has not bound it yet
            // Left to the area trigger tests: an action only the software
            // trigger mode accepts, and the times and the rate that must fit
            // each other's period (their values read back in whole ticks).
            const std::string_view name = r.name;
            if (name == "FG_SENDSOFTWARETRIGGER" || name == "FG_TRIGGER_FRAMESPERSECOND" ||
                (name.starts_with("FG_TRIGGER_PULSEFORMGEN") && (name.ends_with("_DELAY") || name.ends_with("_WIDTH"))))
                continue;
            ASSERT_EQ(code, 0);
            const int rewrite = applet.write(r, before, port);
            if (rewrite == kErrNotImplemented) continue;
            ASSERT_EQ(rewrite, 0) << "the start value is refused";
            const std::vector<Case> cases = casesOf(r);
            ++checked;

            // Typed writes: a refusal leaves the value last accepted.
            double current = cases.front().value;
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                EXPECT_EQ(applet.write(r, c.value, port), c.code) << c.value;
                if (c.code == 0) current = c.value;
                EXPECT_EQ(applet.readBack(r, port), current);
            }

            // The same values from a configuration file: a refused value
            // keeps the previous one and the load goes on.
            ASSERT_EQ(applet.write(r, before, port), 0);
            const std::string saved = dir.path("saved.mcf");
            ASSERT_EQ(applet.save(saved), 0);
            const std::string file = readBytes(saved);
            current = before;
            // A board-wide value (the area-scan debounce) is in every port's
            // section, and the last section loaded wins: edit them all.
            const bool boardWide = std::string_view(r.name) == "FG_TRIGGERIN_DEBOUNCE";
            for (const Case& c : cases) {
                std::optional<std::string> edited = withKey(file, port, r.name, formatted(r, c.value));
                for (unsigned other = 0; boardWide && edited && other < ports; ++other)
                    edited = withKey(*edited, other, r.name, formatted(r, c.value));
                if (!edited) break;  // not a configuration key
                SCOPED_TRACE(std::string("loaded, ") + c.what);
                EXPECT_EQ(applet.load(dir.write("edited.mcf", *edited)), 0);
                const double expected = c.code == 0 ? c.value : current;
                EXPECT_EQ(applet.readBack(r, port), expected);
                current = expected;
            }
            ASSERT_EQ(applet.write(r, before, port), 0);
        }
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Deliverables, StaticRanges, ::testing::ValuesIn(kDeliverables),
                         [](const auto& info) { return std::string(info.param); });

// A width beyond the published maximum in a file reaches neither the cache
// nor the design; the rest of the file is applied.
TEST(StaticRangesFromFile, OversizedWidthNeverReachesTheDesign) {
    for (std::string_view deliverable : kDeliverables) {
        SCOPED_TRACE(std::string(deliverable));
        Applet applet(deliverable);
        TempDir dir;
        const std::string saved = dir.path("saved.mcf");
        ASSERT_EQ(applet.save(saved), 0);
        std::optional<std::string> file = withKey(readBytes(saved), 0, "FG_WIDTH", "99999");
        ASSERT_TRUE(file);
        file = withKey(*file, 0, "FG_TIMEOUT", "4321");
        ASSERT_TRUE(file);
        const uint32_t width = applet.read<uint32_t>(Param::FG_WIDTH, 0, FG_PARAM_TYPE_UINT32_T);
        Applet::clearAccessLog();

        EXPECT_EQ(applet.load(dir.write("edited.mcf", *file)), 0);
        EXPECT_EQ(applet.read<uint32_t>(Param::FG_WIDTH, 0, FG_PARAM_TYPE_UINT32_T), width);
        EXPECT_EQ(applet.read<uint32_t>(Param::FG_TIMEOUT, 0, FG_PARAM_TYPE_UINT32_T), 4321u);
        // The other geometry setters rewrite the buffer with the width kept.
        for (const sim::host::AccessRecord& access : Applet::accessLog()) {
            if (access.name == "Device1_Process0_Buffer_0_XLength") {
                EXPECT_EQ(access.number, width);
            }
        }
    }
}

}  // namespace
}  // namespace kelo::test
