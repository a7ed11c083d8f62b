// Board status and buffer fill level, end to end through the test host:
// values read live from the design (poked through the host stand-in), the
// DMA index of each read, the fill-level rules and the PoCXP channel arrays.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "StartedApplet.h"
#include "TestErrorCodes.h"
#include "catalogue/SdkCatalogue.h"
#include "kelo_sim/hostlib_control.h"

namespace kelo::test {
namespace {

using applet::catalogue::sdkId;
using applet::catalogue::SdkParam;
using enum SdkParam;
namespace host = sim::host;

// Board adds typed shortcuts over StartedApplet: get forwards to getRaw and returns its code, so
// tests can check failures, while value always asks read<T> for FG_PARAM_TYPE_UINT32_T, whatever T
// is.
class Board : public StartedApplet {
public:
    using StartedApplet::StartedApplet;

    template <class T>
    int get(SdkParam p, T* out, unsigned port = 0, FgParamTypes type = FG_PARAM_TYPE_UINT32_T) {
        return getRaw(p, out, port, type);
    }
    template <class T>
    T value(SdkParam p, unsigned port = 0) {
        return read<T>(p, port, FG_PARAM_TYPE_UINT32_T);
    }
    // A failing ASSERT_TRUE here returns only from poke, not from the calling test, so the test
    // keeps running after the failure is recorded.
    static void poke(const std::string& name, uint64_t v) { ASSERT_TRUE(host::pokeUnsigned(name, v)) << name; }
};

// The design values reach the caller unchanged, each read with the port's
// DMA index from the process 0 name, whatever the port.
TEST(BoardStatus, PlainReadsComeFromTheDesignOnEitherPort) {
    Board b("twin_frame_color");
    // The temperature is a floating-point design value, so it is set with pokeDouble rather than
    // poke.
    ASSERT_TRUE(host::pokeDouble("Device1_Process0_BoardStatus_FpgaTemperature", 61.5));
    b.poke("Device1_Process0_BoardStatus_PcieCurrentLinkWidth", 8);
    b.poke("Device1_Process0_BoardStatus_FpgaDNA", 0x0123456789ABCDEFull);
    for (unsigned port : {0u, 1u}) {
        // The log is cleared for each port so it holds exactly the one temperature read, which is
        // why its size must be 1.
        host::clearAccessLog();
        EXPECT_EQ(b.value<double>(FG_SYSTEMMONITOR_FPGA_TEMPERATURE, port), 61.5);
        const auto log = host::accessLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].name, "Device1_Process0_BoardStatus_FpgaTemperature");
        EXPECT_EQ(log[0].dmaIndex, port);
        EXPECT_EQ(b.value<uint32_t>(FG_SYSTEMMONITOR_CURRENT_LINK_WIDTH, port), 8u);
        EXPECT_EQ(b.value<uint64_t>(FG_SYSTEMMONITOR_FPGA_DNA, port), 0x0123456789ABCDEFull);
    }
    // The zero fill keeps the text terminated if the copied string is shorter than the buffer.
    char text[4096] = {};
    ASSERT_EQ(b.get(FG_APPLET_BUILD_TIME, text, 1, FG_PARAM_TYPE_CHAR_PTR), 0);
    EXPECT_EQ(std::string(text), *host::peekText("Device1_Process0_AppletProperties_BuildTime"));
    // With FG_PARAM_TYPE_CHAR_PTR_PTR the call hands back a string that the caller must release
    // later, unlike the caller-owned buffer above.
    char* copy = nullptr;
    ASSERT_EQ(b.get(FG_APPLET_ID, &copy, 0, FG_PARAM_TYPE_CHAR_PTR_PTR), 0);
    EXPECT_EQ(std::string(copy), *host::peekText("Device1_Process0_AppletProperties_AppletUid"));
    // The string is released with the same parameter id and type it was read with, and the release
    // must also return 0.
    EXPECT_EQ(b.plugin->x().Fg_freeParameterStringWithType(b.plugin->fg(), sdkId(FG_APPLET_ID), copy, 0,
                                                           FG_PARAM_TYPE_CHAR_PTR_PTR),
              0);
}

TEST(BoardStatus, AlternativeBoardDetectionIsInverted) {
    Board b("solo_frame_mono");
    const std::string name = "Device1_Process0_BoardStatus_AlternativeBoardDetection";
    struct Case {
        uint64_t design;
        int code;
        int32_t answer;
    };
    // Design 0 reads as 1 and design 1 reads as 0; any other value, such as 2, is refused and
    // leaves the caller's -5 in place.
    for (const Case& c : {Case{0, 0, 1}, Case{1, 0, 0}, Case{2, kErrAccessRefused, -5}}) {
        b.poke(name, c.design);
        int32_t v = -5;
        EXPECT_EQ(b.get(FG_ALTERNATIVE_BOARD_DETECTION, &v), c.code) << c.design;
        EXPECT_EQ(v, c.answer) << c.design;
    }
}

// Fill level, extended camera status and camera status from the overflow
// flag and the bank levels (two banks per port in the two-port, four in the
// one-port deliverables).
TEST(BufferStatus, FillLevelAndStatusBits) {
    struct Case {
        const char* deliverable;
        unsigned port;
        uint64_t overflow;
        uint64_t banks[4];
        uint32_t fill, extended;
    };
    // In the rows with overflow 0 or 1, fill is the highest bank level, or 100 when the flag is 1;
    // extended is 1, plus 32 on overflow, plus 64, 128 or 192 for the fill class. For example,
    // overflow 1 with banks {3, 4} gives fill 100 and extended 1 + 32 + 192 = 225.
    const Case cases[] = {
        {"twin_frame_mono", 0, 1, {3, 4}, 100, 1 + 32 + 192},
        {"twin_frame_mono", 1, 0, {24, 10}, 24, 1},
        {"twin_frame_mono", 1, 0, {25, 80}, 80, 193},
        {"twin_scan_color", 0, 0, {49, 26}, 49, 65},
        {"twin_scan_color", 1, 0, {50, 74}, 74, 129},
        {"solo_frame_mosaic", 0, 0, {1, 2, 3, 75}, 75, 193},
        {"solo_scan_mono", 0, 0, {90, 2, 3, 4}, 90, 193},
        {"solo_scan_mono", 0, 2, {0, 0, 0, 0}, 0, 1 + 64},  // only 1 counts as an overflow
        // The fill classes on both sides of each boundary: 0 to 24, 25 to
        // 49, 50 to 74, 75 and above.
        {"twin_frame_color", 0, 0, {0, 0}, 0, 1},
        {"twin_frame_color", 0, 0, {24, 0}, 24, 1},
        {"twin_frame_color", 1, 0, {0, 25}, 25, 1 + 64},
        {"twin_frame_color", 0, 0, {49, 0}, 49, 1 + 64},
        {"twin_frame_color", 1, 0, {0, 50}, 50, 1 + 128},
        {"twin_frame_color", 0, 0, {74, 0}, 74, 1 + 128},
        {"twin_frame_color", 1, 0, {0, 75}, 75, 1 + 192},
        {"twin_frame_color", 0, 0, {100, 0}, 100, 1 + 192},
        {"solo_frame_color", 0, 0, {0, 0, 50, 0}, 50, 1 + 128},
        {"solo_frame_color", 0, 0, {0, 0, 0, 49}, 49, 1 + 64},
    };
    for (const Case& c : cases) {
        // A fresh Board is built for each row because the deliverable changes from row to row.
        Board b(c.deliverable);
        // Buffer names carry the port as the process number, unlike the board status names, which
        // always use process 0.
        const std::string prefix = "Device1_Process" + std::to_string(c.port) + "_";
        b.poke(prefix + "Overflow_OverflowOccurred", c.overflow);
        // Solo deliverables have four banks and twin ones two, so only the first two entries of a
        // twin row are poked.
        const int banks = std::string_view(c.deliverable).starts_with("solo") ? 4 : 2;
        for (int i = 0; i < banks; ++i)
            b.poke(prefix + "Buffer_0_DRAM_DRAM_A_" + std::to_string(i) + "_FillLevel", c.banks[i]);
        host::clearAccessLog();
        EXPECT_EQ(b.value<uint32_t>(FG_FILLLEVEL, c.port), c.fill) << c.deliverable;
        // Every host read made for the fill level must use the port's DMA index.
        for (const auto& r : host::accessLog())
            EXPECT_EQ(r.dmaIndex, c.port) << r.name;
        EXPECT_EQ(b.value<uint32_t>(FG_CAMSTATUS_EXTENDED, c.port), c.extended) << c.deliverable;
        EXPECT_EQ(b.value<uint32_t>(FG_CAMSTATUS, c.port), 1u) << c.deliverable;
        // FG_OVERFLOW passes the raw flag on, so the row with flag 2 reads back 2.
        EXPECT_EQ(b.value<uint32_t>(FG_OVERFLOW, c.port), uint32_t(c.overflow)) << c.deliverable;
    }
}

// A failed read passes the host's code on and leaves the caller's value.
TEST(BufferStatus, FailedReadsPassTheHostCodeOn) {
    Board b("solo_frame_color");
    for (const char* name :
         {"Device1_Process0_Overflow_OverflowOccurred", "Device1_Process0_Buffer_0_DRAM_DRAM_A_3_FillLevel"}) {
        // Failing either the overflow flag or bank 3 is enough to fail all three parameters, so
        // each is checked against each name.
        host::injectFailure(name, kErrInjected, host::Op::Get);
        for (SdkParam p : {FG_FILLLEVEL, FG_CAMSTATUS, FG_CAMSTATUS_EXTENDED}) {
            uint32_t v = 1234;
            EXPECT_EQ(b.get(p, &v), kErrInjected) << name;
            EXPECT_EQ(v, 1234u);
        }
        // Failures are cleared before the next name, so only one name fails at a time.
        host::clearFailures();
    }
}

// The PoCXP channels: one element or a run, the current in amperes, read
// with DMA index 0 on either port.
TEST(Channels, ElementsAndRuns) {
    Board b("twin_frame_mosaic");
    // The design values are read back divided by 1000, so 250 arrives as 0.25 A and 1500 as 1.5 A.
    ASSERT_TRUE(host::pokeDouble("Device1_Process0_BoardStatus_PoCXPCurrentPort_0", 250));
    ASSERT_TRUE(host::pokeDouble("Device1_Process0_BoardStatus_PoCXPCurrentPort_1", 1500));
    ASSERT_TRUE(host::pokeDouble("Device1_Process0_BoardStatus_PoCXPVoltagePort_1", 23.5));
    b.poke("Device1_Process0_BoardStatus_PoCXPStatePort_0", 0);
    b.poke("Device1_Process0_BoardStatus_PoCXPStatePort_1", 3);

    host::clearAccessLog();
    // The second initializer selects channel 1, as the expected 1.5 here and 3 for the state below
    // show.
    FieldParameterDouble_s current{0, 1};
    ASSERT_EQ(b.get(FG_SYSTEMMONITOR_CHANNEL_CURRENT, &current, 1, FG_PARAM_TYPE_STRUCT_FIELDPARAMINT), 0);
    EXPECT_EQ(current.value, 1.5);
    // Only the Fg_getParameterWithType entries are checked; each of them must use DMA index 0,
    // even though the call is made on port 1.
    for (const auto& r : host::accessLog())
        if (r.entry == "Fg_getParameterWithType") {
            EXPECT_EQ(r.dmaIndex, 0u) << r.name;
        }
    FieldParameterDouble_s voltage{0, 1};
    ASSERT_EQ(b.get(FG_SYSTEMMONITOR_CHANNEL_VOLTAGE, &voltage, 0, FG_PARAM_TYPE_DOUBLE), 0);
    EXPECT_EQ(voltage.value, 23.5);
    FieldParameterInt_s state{0, 1};
    ASSERT_EQ(b.get(FG_SYSTEMMONITOR_CHANNEL_STATE, &state, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMINT), 0);
    EXPECT_EQ(state.value, 3);
    // Only channels 0 and 1 exist, so index 2 is rejected.
    state.index = 2;
    EXPECT_EQ(b.get(FG_SYSTEMMONITOR_CHANNEL_STATE, &state, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMINT),
              kErrInvalidParameter);

    struct Run {
        uint32_t index, count;
        int code;
        double first, second;
    };
    // A run must end at or before channel 2: {1, 2} and {0, 3} fail without writing anything. {2,
    // 0} also fails, so the start index must be valid even when the run is empty. {0, 0} succeeds
    // and writes nothing.
    for (const Run& r :
         {Run{0, 2, 0, 0.25, 1.5}, Run{1, 1, 0, 1.5, -1}, Run{1, 2, kErrInvalidParameter, -1, -1},
          Run{2, 0, kErrInvalidParameter, -1, -1}, Run{0, 3, kErrInvalidParameter, -1, -1}, Run{0, 0, 0, -1, -1}}) {
        // The -1 sentinels show which elements a run wrote; {1, 1} fills only values[0], with
        // channel 1's 1.5.
        double values[2] = {-1, -1};
        FieldParameterAccess run{FG_PARAM_TYPE_DOUBLE, r.index, r.count, {}};
        run.p_double = values;
        EXPECT_EQ(b.get(FG_SYSTEMMONITOR_CHANNEL_CURRENT, &run, 1, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS), r.code)
            << r.index << "+" << r.count;
        EXPECT_EQ(values[0], r.first);
        EXPECT_EQ(values[1], r.second);
    }
    // The 9 sentinels prove both states were written, including state 0 for channel 0.
    uint32_t states[2] = {9, 9};
    FieldParameterAccess run{FG_PARAM_TYPE_UINT32_T, 0, 2, {}};
    run.p_uint32_t = states;
    ASSERT_EQ(b.get(FG_SYSTEMMONITOR_CHANNEL_STATE, &run, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS), 0);
    EXPECT_EQ(states[0], 0u);
    EXPECT_EQ(states[1], 3u);

    // A refused channel read is kErrAccessRefused; the elements before it are stored.
    host::injectFailure("Device1_Process0_BoardStatus_PoCXPVoltagePort_1", kErrInjected, host::Op::Get);
    double values[2] = {-1, -1};
    // The same access record is reused, now as a double run over both voltage channels.
    run = {FG_PARAM_TYPE_DOUBLE, 0, 2, {}};
    run.p_double = values;
    EXPECT_EQ(b.get(FG_SYSTEMMONITOR_CHANNEL_VOLTAGE, &run, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS),
              kErrAccessRefused);
    // Channel 0 was never poked, so the 24.0 is the design's own value; channel 1 failed, so its
    // slot keeps -1.
    EXPECT_EQ(values[0], 24.0);
    EXPECT_EQ(values[1], -1);
}

}  // namespace
}  // namespace kelo::test
