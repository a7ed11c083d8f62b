// Signal routing, digital I/O, signal analyzers and custom signal events of
// the line-scan deliverables end to end through the test host: select codes
// and inverter bits per signal and camera count, the board-wide block shared
// by both ports, the legacy digital output on GPO 3 and GPO 7, the analyzer
// reads, the clear pulse and a configuration round trip.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeometryHost.h"
#include "TempDir.h"

namespace kelo::test {
namespace {

using enum SdkParam;
using ::testing::ElementsAreArray;

// The selector and inverter writes of an output, in the trigger process.
std::vector<DesignWrite> selectWrites(const std::string& output, const char* select, const char* invert,
                                      uint32_t port) {
    // The selector write comes before the inverter write, in the order the setters issue them. For
    // example, selectWrites("X", "24", "0", 1) expects Trigger_X_SelectSignal_Select = 24 and then
    // Trigger_X_Polarity_Invert = 0, both on port 1.
    return {{"Trigger_" + output + "_SelectSignal_Select", select, port},
            {"Trigger_" + output + "_Polarity_Invert", invert, port}};
}

// Takes the left list by value and appends the right list, so expected write sequences can be
// chained inside ElementsAreArray in the order the setters run.
std::vector<DesignWrite> operator+(std::vector<DesignWrite> a, const std::vector<DesignWrite>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The select code a source parameter writes, for every signal of the
// two-camera analyzer table and a few outside it; one and two cameras.
TEST(SignalRouting, SelectCodesPerSignalAndCameraCount) {
    // cameraOne marks a signal that is accepted only when the deliverable has two ports. transfer
    // marks a signal that the analyzer sources accept but the line-table outputs refuse.
    struct Case {
        int32_t signal;
        const char* select;  // null: refused
        bool cameraOne = false;
        bool transfer = false;
    };
    // Signals 1001 to 1111 map to (signal - 1001) / 10 + 21; for example, 1031 gives 24 and 1111
    // gives 32. Signals 4 and 5 share code 0 and differ only in the inverter. Gaps such as 2009
    // and 1002 are refused, just like 0 and 3.
    const Case cases[] = {
        {4, "0"},
        {5, "0"},
        {2000, "1"},
        {2001, "2"},
        {2002, "3"},
        {2007, "4"},
        {2008, "5"},
        {2010, "6", true},
        {2011, "7", true},
        {2012, "8", true},
        {2017, "9", true},
        {2018, "10", true},
        {1001, "21"},
        {1011, "22"},
        {1031, "24"},
        {1071, "28"},
        {1081, "29"},
        {1111, "32"},
        {2100, "33", false, true},
        {2101, "34", false, true},
        {2102, "35", false, true},
        {2103, "36", false, true},
        {2110, "37", true, true},
        {2111, "38", true, true},
        {2112, "39", true, true},
        {2113, "40", true, true},
        {3, nullptr},
        {2009, nullptr},
        {0, nullptr},
        {1002, nullptr},
    };
    // A two-port and a one-port deliverable cover both sides of the cameraOne rule.
    for (const char* deliverable : {"twin_scan_mono", "solo_scan_color"}) {
        GeometryHost g(deliverable);
        const bool twin = g.profile.portCount == 2;
        // The two-port deliverable's trigger writes are expected under Process2, and the one-port
        // deliverable's under Process1. Only this prefix of the first logged name is checked.
        const std::string trigger = twin ? "Device1_Process2_" : "Device1_Process1_";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(deliverable) + " signal " + std::to_string(c.signal));
            // On the one-port deliverable, for example, signal 2010 has a code but is still
            // refused.
            const bool known = c.select != nullptr && (twin || !c.cameraOne);
            // An output of the line table, then an analyzer.
            for (SdkParam source : {FG_TRIGGEROUT_GPO_2_SOURCE, FG_SIGNAL_ANALYZER_0_SOURCE}) {
                // Transfer signals pass only on the analyzer source. For example, 2100 is refused
                // on GPO 2 but writes code 33 on analyzer 0.
                const bool accepted = known && (source == FG_SIGNAL_ANALYZER_0_SOURCE || !c.transfer);
                // Clearing the log makes the size check below count only the writes of this one
                // set.
                sim::host::clearAccessLog();
                EXPECT_EQ(g.set(source, c.signal), accepted ? 0 : kErrValueRefused) << int(source);
                if (!accepted) {
                    // A refused value must leave the design untouched.
                    EXPECT_TRUE(GeometryHost::writes().empty());
                    continue;
                }
                const auto log = sim::host::accessLog();
                // An accepted source writes exactly the selector and then the inverter.
                ASSERT_EQ(log.size(), 2u);
                EXPECT_EQ(log[0].name.substr(0, trigger.size()), trigger);
                EXPECT_EQ(log[0].value, c.select);
                // Signal 5 is the only case that sets the inverter, so 4 and 5 reach different
                // levels through the same code 0.
                EXPECT_EQ(log[1].value, c.signal == 5 ? "1" : "0");  // polarity high
                // The getter returns the signal number that was set, not the select code that was
                // written.
                EXPECT_EQ(g.get(source), c.signal);
            }
        }
    }
}

TEST(SignalRouting, CameraTriggerBelongsToItsPort) {
    GeometryHost g("twin_scan_color");
    sim::host::clearAccessLog();
    // Setting port 0's polarity to 0 rewrites its current selector, the default 2000 (code 1),
    // with inverter 1. Polarity 0 therefore writes inverter 1.
    ASSERT_EQ(g.set(FG_TRIGGERCAMERA_POLARITY, 0, 0), 0);
    ASSERT_EQ(g.set(FG_TRIGGERCAMERA_SOURCE, 1031, 1), 0);
    EXPECT_THAT(GeometryHost::writes(),
                ElementsAreArray(selectWrites("OutputMapping_CamTrigger0_SelectTrigger", "1", "1", 0) +
                                 selectWrites("OutputMapping_CamTrigger1_SelectTrigger", "24", "0", 1)));
    EXPECT_EQ(g.get(FG_TRIGGERCAMERA_SOURCE, 0), 2000);
    EXPECT_EQ(g.get(FG_TRIGGERCAMERA_SOURCE, 1), 1031);
    EXPECT_EQ(g.get(FG_TRIGGERCAMERA_POLARITY, 1), 1);
    // A transfer signal is no line signal.
    EXPECT_EQ(g.set(FG_TRIGGERCAMERA_SOURCE, 2100, 0), kErrValueRefused);
}

// The board's outputs hold one effective value, written from either port
// and read on both; each port maps with the block's other half.
TEST(SignalRouting, BoardWideBlockSharedByBothPorts) {
    GeometryHost g("twin_scan_mono");
    // A polarity set through port 1 reads back on port 0, so the block holds one value for both
    // ports.
    ASSERT_EQ(g.set(FG_TRIGGEROUT_GPO_5_POLARITY, 0, 1), 0);
    EXPECT_EQ(g.get(FG_TRIGGEROUT_GPO_5_POLARITY, 0), 0);
    sim::host::clearAccessLog();
    // The inverter here is 1 because the block's polarity 0 from the set above carries over to the
    // new source. Signal 1041 gives code 25.
    ASSERT_EQ(g.set(FG_TRIGGEROUT_GPO_5_SOURCE, 1041, 0), 0);
    EXPECT_THAT(GeometryHost::writes(),
                ElementsAreArray(selectWrites("OutputMapping_SelectGPO_Select5", "25", "1", 0)));
    EXPECT_EQ(g.get(FG_TRIGGEROUT_GPO_5_SOURCE, 1), 1041);

    // VCC and GND ignore the polarity.
    sim::host::clearAccessLog();
    // VCC and GND write code 0 with fixed inverters (5 gives 1, 4 gives 0). The polarity set that
    // follows rewrites the same pair unchanged.
    ASSERT_EQ(g.set(FG_TRIGGEROUT_GPO_0_SOURCE, 5, 1), 0);
    ASSERT_EQ(g.set(FG_TRIGGEROUT_GPO_0_POLARITY, 0, 1), 0);
    ASSERT_EQ(g.set(FG_TRIGGEROUT_FRONT_GPO_1_SOURCE, 4, 0), 0);
    EXPECT_THAT(GeometryHost::writes(),
                ElementsAreArray(selectWrites("OutputMapping_SelectGPO_Select0", "0", "1", 1) +
                                 selectWrites("OutputMapping_SelectGPO_Select0", "0", "1", 1) +
                                 selectWrites("OutputMapping_SelectFrontGPO_Select1", "0", "0", 0)));

    // A refused design write keeps the block; the port's cache returns.
    sim::host::injectFailure("Device1_Process2_Trigger_OutputMapping_SelectGPO_Select6_Polarity_Invert", kErrInjected,
                             sim::host::Op::Set, 1);
    // The injected failure hits the inverter write of GPO 6 on port 1. The set reports that error,
    // and both ports still read the source held before the failing set.
    EXPECT_EQ(g.set(FG_TRIGGEROUT_GPO_6_SOURCE, 2000, 1), kErrInjected);
    EXPECT_EQ(g.get(FG_TRIGGEROUT_GPO_6_SOURCE, 0), 2010);
    EXPECT_EQ(g.get(FG_TRIGGEROUT_GPO_6_SOURCE, 1), 2010);
}

// The legacy digital output sets GPO 3 (bit 0) and GPO 7 (bit 1) to a
// constant level through their source setters.
TEST(DigitalIo, OutputDrivesGpo3AndGpo7) {
    GeometryHost g("twin_scan_color");
    sim::host::clearAccessLog();
    ASSERT_EQ(g.set(FG_DIGIO_OUTPUT, 2, 1), 0);
    EXPECT_THAT(GeometryHost::writes(), ElementsAreArray(selectWrites("OutputMapping_SelectGPO_Select3", "0", "0", 1) +
                                                         selectWrites("OutputMapping_SelectGPO_Select7", "0", "1", 1)));
    // The digital output is derived from the shared block, so both ports read the same value.
    EXPECT_EQ(g.get(FG_DIGIO_OUTPUT, 0), 2);
    EXPECT_EQ(g.get(FG_DIGIO_OUTPUT, 1), 2);
    EXPECT_EQ(g.get(FG_TRIGGEROUT_GPO_3_SOURCE, 0), 4);
    EXPECT_EQ(g.get(FG_TRIGGEROUT_GPO_7_SOURCE, 0), 5);

    // -1 changes nothing; out of range is refused.
    sim::host::clearAccessLog();
    // Only -1 and 0 to 3 are accepted, and -1 writes nothing. The refused 4 and -2 also leave the
    // log empty.
    EXPECT_EQ(g.set(FG_DIGIO_OUTPUT, -1, 0), 0);
    EXPECT_EQ(g.set(FG_DIGIO_OUTPUT, 4, 0), kErrValueRefused);
    EXPECT_EQ(g.set(FG_DIGIO_OUTPUT, -2, 0), kErrValueRefused);
    EXPECT_TRUE(GeometryHost::writes().empty());
    EXPECT_EQ(g.get(FG_DIGIO_OUTPUT, 0), 2);

    // Another signal on either output: -1.
    ASSERT_EQ(g.set(FG_TRIGGEROUT_GPO_3_SOURCE, 1001, 0), 0);
    EXPECT_EQ(g.get(FG_DIGIO_OUTPUT, 1), -1);
    ASSERT_EQ(g.set(FG_DIGIO_OUTPUT, 3, 0), 0);
    EXPECT_EQ(g.get(FG_DIGIO_OUTPUT, 0), 3);
    // A foreign signal on GPO 7 alone is enough to give -1 again.
    ASSERT_EQ(g.set(FG_TRIGGEROUT_GPO_7_SOURCE, 2000, 1), 0);
    EXPECT_EQ(g.get(FG_DIGIO_OUTPUT, 0), -1);

    // A failure on GPO 7 keeps the GPO 3 change.
    sim::host::injectFailure("Device1_Process2_Trigger_OutputMapping_SelectGPO_Select7_SelectSignal_Select",
                             kErrInjected, sim::host::Op::Set, 1);
    // GPO 3 is set before GPO 7 and is not rolled back when GPO 7's selector write fails, so the
    // output is left mixed.
    EXPECT_EQ(g.set(FG_DIGIO_OUTPUT, 0, 0), kErrInjected);
    EXPECT_EQ(g.get(FG_TRIGGEROUT_GPO_3_SOURCE, 0), 4);
    EXPECT_EQ(g.get(FG_TRIGGEROUT_GPO_7_SOURCE, 0), 2000);
}

TEST(DigitalIo, InputIsReadFromTheDesign) {
    GeometryHost g("solo_scan_mono");
    // The poked status comes back unchanged, with no masking or shifting.
    ASSERT_TRUE(sim::host::pokeUnsigned("Device1_Process1_Trigger_Inputs_InputStatus_Status", 0xA5));
    EXPECT_EQ(g.read<uint32_t>(FG_DIGIO_INPUT, 0, FG_PARAM_TYPE_UINT32_T), 0xA5u);
}

TEST(SignalAnalyzer, ReadsComeFromTheDesignWithTheDifferenceSigned) {
    GeometryHost g("twin_scan_mono");
    const std::string t = "Device1_Process2_Trigger_Analyzer_";
    ASSERT_TRUE(sim::host::pokeDouble(t + "Analyzer0_PeriodCurrent", 12.5));
    ASSERT_TRUE(sim::host::pokeDouble(t + "Analyzer1_PeriodMax", 99.25));
    ASSERT_TRUE(sim::host::pokeDouble(t + "Analyzer1_PeriodMin", 0.008));
    ASSERT_TRUE(sim::host::pokeUnsigned(t + "Analyzer1_PulseCountSignal_Status", 4000000000u));
    for (unsigned port : {0u, 1u}) {
        EXPECT_EQ(g.read<double>(FG_SIGNAL_ANALYZER_0_PERIOD_CURRENT, port, FG_PARAM_TYPE_DOUBLE), 12.5);
        EXPECT_EQ(g.read<double>(FG_SIGNAL_ANALYZER_1_PERIOD_MAX, port, FG_PARAM_TYPE_DOUBLE), 99.25);
        EXPECT_EQ(g.read<double>(FG_SIGNAL_ANALYZER_1_PERIOD_MIN, port, FG_PARAM_TYPE_DOUBLE), 0.008);
        // 4000000000 does not fit in int32, which checks that the pulse count is carried as
        // unsigned 32-bit.
        EXPECT_EQ(g.read<uint32_t>(FG_SIGNAL_ANALYZER_1_PULSE_COUNT, port, FG_PARAM_TYPE_UINT32_T), 4000000000u);
    }
    struct Case {
        uint64_t design;
        int64_t difference;
    };
    // Bit 32 of the design value acts as a sign bit, so the value is read as a 33-bit
    // two's-complement number. 0x100000000 gives -2^32, 0x1FFFFFFFF gives -1, and 0xFFFFFFFF stays
    // positive.
    for (const Case c : {Case{0x1FFFFFFFFull, -1}, Case{5, 5}, Case{0x100000000ull, -4294967296ll},
                         Case{0xFFFFFFFFull, 4294967295ll}}) {
        ASSERT_TRUE(sim::host::pokeSigned(t + "Difference_Status", int64_t(c.design)));
        EXPECT_EQ(g.read<int64_t>(FG_SIGNAL_ANALYZER_PULSE_COUNT_DIFFERENCE, 1, FG_PARAM_TYPE_INT64_T), c.difference);
    }
    sim::host::clearAccessLog();
    EXPECT_EQ(g.getRaw(FG_SIGNAL_ANALYZER_0_PERIOD_MAX, nullptr, 0, FG_PARAM_TYPE_DOUBLE), kErrInvalidParameter);
    EXPECT_TRUE(GeometryHost::readNames().empty());
}

TEST(SignalAnalyzer, EveryClearIsOnePulse) {
    GeometryHost g("twin_scan_color");
    sim::host::clearAccessLog();
    // Each set of 1 writes 1 and then 0 on the port it was set through, port 1 first here, so
    // every set produces a full pulse.
    ASSERT_EQ(g.set(FG_SIGNAL_ANALYZER_CLEAR, 1, 1), 0);
    ASSERT_EQ(g.set(FG_SIGNAL_ANALYZER_CLEAR, 1, 0), 0);
    EXPECT_THAT(GeometryHost::writes(), ElementsAreArray({DesignWrite{"Trigger_Analyzer_Clear_Value", "1", 1},
                                                          DesignWrite{"Trigger_Analyzer_Clear_Value", "0", 1},
                                                          DesignWrite{"Trigger_Analyzer_Clear_Value", "1", 0},
                                                          DesignWrite{"Trigger_Analyzer_Clear_Value", "0", 0}}));
    // Only 1 is accepted, and the getter reports 1 afterwards.
    EXPECT_EQ(g.set(FG_SIGNAL_ANALYZER_CLEAR, 0, 0), kErrValueRefused);
    EXPECT_EQ(g.get(FG_SIGNAL_ANALYZER_CLEAR, 0), 1);
}

TEST(CustomSignalEvents, SourcesAndPolarities) {
    GeometryHost g("twin_scan_mono");
    sim::host::clearAccessLog();
    // Signal 2112 becomes code 39 with inverter 0 on port 1.
    ASSERT_EQ(g.set(FG_CUSTOM_SIGNAL_EVENT_1_SOURCE, 2112, 1), 0);
    // The polarity set through port 0 rewrites the same selector, code 39, which shows the event
    // source is shared. Its inverter of 1 follows the rule that polarity 0 writes inverter 1.
    ASSERT_EQ(g.set(FG_CUSTOM_SIGNAL_EVENT_1_POLARITY, 0, 0), 0);
    EXPECT_THAT(GeometryHost::writes(),
                ElementsAreArray(selectWrites("Events_SelectCustomSignalEvent1", "39", "0", 1) +
                                 selectWrites("Events_SelectCustomSignalEvent1", "39", "1", 0)));
    EXPECT_EQ(g.get(FG_CUSTOM_SIGNAL_EVENT_1_POLARITY, 1), 0);
    // The polarity accepts only 0 and 1, here shown by refusing 2.
    EXPECT_EQ(g.set(FG_CUSTOM_SIGNAL_EVENT_0_POLARITY, 2, 0), kErrValueRefused);
}

// The defaults reach the design through the routing setters: the block's
// values, port 1's camera trigger and a clear pulse.
TEST(SignalRouting, StartUpWritesTheDefaultRouting) {
    GeometryHost g("twin_scan_color");
    const std::string t = "Device1_Process2_Trigger_";
    EXPECT_EQ(*sim::host::peekUnsigned(t + "OutputMapping_SelectGPO_Select4_SelectSignal_Select"), 8u);
    EXPECT_EQ(*sim::host::peekUnsigned(t + "OutputMapping_SelectGPO_Select3_Polarity_Invert"), 1u);
    EXPECT_EQ(*sim::host::peekUnsigned(t + "OutputMapping_CamTrigger1_SelectTrigger_SelectSignal_Select"), 6u);
    EXPECT_EQ(*sim::host::peekUnsigned(t + "Analyzer_Analyzer1_Select_SelectSignal_Select"), 33u);
    // 0 is the register's level after the start-up pulse has finished, which follows the 1-then-0
    // order of a clear.
    EXPECT_EQ(*sim::host::peekUnsigned(t + "Analyzer_Clear_Value"), 0u);
    EXPECT_EQ(g.get(FG_TRIGGEROUT_GPO_4_SOURCE, 0), 2012);
}

TEST(SignalRouting, NonDefaultRoutingLoadsBack) {
    struct Value {
        SdkParam param;
        int32_t value;
        unsigned port;
    };
    const Value setUp[] = {
        {FG_TRIGGERCAMERA_SOURCE, 2002, 0},          {FG_TRIGGERCAMERA_POLARITY, 0, 1},
        {FG_TRIGGEROUT_GPO_1_SOURCE, 1111, 1},       {FG_TRIGGEROUT_GPO_1_POLARITY, 0, 0},
        {FG_TRIGGEROUT_FRONT_GPO_0_SOURCE, 2018, 0}, {FG_DIGIO_OUTPUT, 1, 1},
        {FG_SIGNAL_ANALYZER_1_SOURCE, 2113, 1},      {FG_SIGNAL_ANALYZER_0_POLARITY, 0, 0},
        {FG_CUSTOM_SIGNAL_EVENT_0_SOURCE, 1051, 0},
    };
    TempDir dir;
    const std::string path = dir.path("routing.mcf");
    std::vector<std::pair<int32_t, int32_t>> saved;  // port 0 and port 1 reads
    // Reads ports 0 and 1 of every catalogue row that this deliverable has and that is written as
    // i32, in catalogue order, so two hosts' lists compare element by element.
    const auto readAll = [&](GeometryHost& g) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& row : applet::catalogue::kSdkRows) {
            if (!row.in.contains(g.profile.deliverable) || row.write != applet::catalogue::WriteType::i32) continue;
            out.emplace_back(int32_t(g.get(row.param, 0)), int32_t(g.get(row.param, 1)));
        }
        return out;
    };
    {
        GeometryHost g("twin_scan_color");
        for (const Value& v : setUp)
            ASSERT_EQ(g.set(v.param, v.value, v.port), 0) << int(v.param);
        saved = readAll(g);
        // The save runs inside the block, so the first host is destroyed before the second is
        // built.
        ASSERT_EQ(g.plugin->x().Fg_saveConfig(g.plugin->fg(), path.c_str()), 0);
    }
    GeometryHost g("twin_scan_color");
    // The second host starts at the defaults, so matching reads can only come from the loaded
    // file.
    ASSERT_EQ(g.plugin->x().Fg_loadConfig(g.plugin->fg(), path.c_str()), 0);
    EXPECT_EQ(readAll(g), saved);
    // The load must also reach the design: GPO 1's source 1111 gives code 32, and its polarity 0
    // gives inverter 1.
    EXPECT_EQ(*sim::host::peekUnsigned("Device1_Process2_Trigger_OutputMapping_SelectGPO_Select1_SelectSignal_Select"),
              32u);
    EXPECT_EQ(*sim::host::peekUnsigned("Device1_Process2_Trigger_OutputMapping_SelectGPO_Select1_Polarity_Invert"), 1u);
    // Digital output 1 sets bit 0, which puts signal 5 on GPO 3 and signal 4 on GPO 7.
    EXPECT_EQ(g.get(FG_DIGIO_OUTPUT, 0), 1);
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

// Every deliverable loads back what it saved: a fresh object's file, loaded
// into another fresh object, saves the same file again.
TEST(ConfigurationRoundTrip, EveryDeliverableLoadsBackWhatItSaved) {
    TempDir dir;
    // Every deliverable is checked at its defaults, including ones that no other test in this file
    // builds.
    for (applet::Deliverable d : applet::kAllDeliverables) {
        const applet::DeliverableProfile* profile = &applet::profileOf(d);
        SCOPED_TRACE(profile->name);
        const std::string first = dir.path(std::string(profile->name) + "-1.mcf");
        const std::string second = dir.path(std::string(profile->name) + "-2.mcf");
        {
            GeometryHost g(profile->name);
            ASSERT_EQ(g.plugin->x().Fg_saveConfig(g.plugin->fg(), first.c_str()), 0);
        }
        GeometryHost g(profile->name);
        ASSERT_EQ(g.plugin->x().Fg_loadConfig(g.plugin->fg(), first.c_str()), 0);
        ASSERT_EQ(g.plugin->x().Fg_saveConfig(g.plugin->fg(), second.c_str()), 0);
        // The bytes of a file saved after loading must equal the bytes of the file that was
        // loaded.
        EXPECT_EQ(readBytes(second), readBytes(first));
    }
}

}  // namespace
}  // namespace kelo::test
