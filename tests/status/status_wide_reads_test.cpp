// Board status against a host that answers unsigned 32-bit design reads
// with 8 bytes: every value still arrives whole, the caller's storage gets
// exactly its 4 bytes, and nothing of the applet's own is overwritten (the
// sanitize preset watches the applet's buffers).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "StartedApplet.h"
#include "kelo_sim/hostlib_control.h"

namespace kelo::test {
namespace {

using applet::catalogue::SdkParam;
using enum SdkParam;
namespace host = sim::host;

constexpr uint32_t kGuard = 0xA5A5A5A5u;

// A 32-bit answer followed by a word the read must leave alone.
struct Guarded {
    uint32_t value = 0;
    uint32_t guard = kGuard;
};

TEST(StatusWideReads, ValuesArriveWholeInFourBytes) {
    for (const char* deliverable : {"twin_frame_mosaic", "solo_frame_mono"}) {
        SCOPED_TRACE(deliverable);
        StartedApplet a(deliverable);
        const bool fourBanks = std::string(deliverable).starts_with("solo");
        const std::string board = "Device1_Process0_BoardStatus_";
        const std::string buffer = "Device1_Process0_Buffer_0_DRAM_DRAM_A_";
        struct Poke {
            std::string name;
            uint64_t value;
        };
        std::vector<Poke> pokes = {
            {board + "PcieCurrentLinkWidth", 8},
            {board + "PcieLinkGen2Capable", 1},
            {board + "PcieLinkPartnerGen2Capable", 1},
            {board + "PcieTrainedPayloadSize", 256},
            {board + "ExtensionConnectorPresent", 1},
            {board + "AlternativeBoardDetection", 0},
            {board + "PoCXPStatePort_0", 2},
            {board + "PoCXPStatePort_1", 3},
            {"Device1_Process0_Overflow_OverflowOccurred", 0},
            {buffer + "0_FillLevel", 25},
            {buffer + "1_FillLevel", fourBanks ? 10u : 80u},
        };
        if (fourBanks) pokes.insert(pokes.end(), {{buffer + "2_FillLevel", 80}, {buffer + "3_FillLevel", 7}});
        for (const Poke& p : pokes)
            ASSERT_TRUE(host::pokeUnsigned(p.name, p.value)) << p.name;
        host::setWideType2Reads(true);

        struct Expected {
            SdkParam param;
            uint32_t value;
        };
        for (const Expected& e :
             {Expected{FG_SYSTEMMONITOR_CURRENT_LINK_WIDTH, 8}, Expected{FG_SYSTEMMONITOR_PCIE_LINK_GEN2_CAPABLE, 1},
              Expected{FG_SYSTEMMONITOR_PCIE_LINK_PARTNER_GEN2_CAPABLE, 1},
              Expected{FG_SYSTEMMONITOR_PCIE_TRAINED_PAYLOAD_SIZE, 256},
              Expected{FG_SYSTEMMONITOR_EXTENSION_CONNECTOR_PRESENT, 1}, Expected{FG_ALTERNATIVE_BOARD_DETECTION, 1},
              Expected{FG_OVERFLOW, 0}, Expected{FG_FILLLEVEL, 80}, Expected{FG_CAMSTATUS, 1},
              Expected{FG_CAMSTATUS_EXTENDED, 1 | 192}}) {
            Guarded out;
            EXPECT_EQ(a.getRaw(e.param, &out, 0, FG_PARAM_TYPE_UINT32_T), 0) << a.idOf(e.param);
            EXPECT_EQ(out.value, e.value) << a.idOf(e.param);
            EXPECT_EQ(out.guard, kGuard) << a.idOf(e.param);
        }

        // The PoCXP channel states: one element, and a run of both.
        FieldParameterInt_s element{0, 1};
        EXPECT_EQ(a.getRaw(FG_SYSTEMMONITOR_CHANNEL_STATE, &element, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMINT), 0);
        EXPECT_EQ(element.value, 3);
        uint32_t states[3] = {0, 0, kGuard};
        FieldParameterAccess run{FG_PARAM_TYPE_UINT32_T, 0, 2, {}};
        run.p_uint32_t = states;
        EXPECT_EQ(a.getRaw(FG_SYSTEMMONITOR_CHANNEL_STATE, &run, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS), 0);
        EXPECT_EQ(states[0], 2u);
        EXPECT_EQ(states[1], 3u);
        EXPECT_EQ(states[2], kGuard);
    }
}

}  // namespace
}  // namespace kelo::test
