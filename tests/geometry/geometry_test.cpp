// Buffer geometry, vantage point, sensor size and region of interest, end to
// end through the test host: limits and steps per deliverable, containment,
// the memory limits the design's DRAM gives, the design writes and their
// order, restore on a failed write, and the maxima republished after each
// change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GeometryHost.h"

namespace kelo::test {
namespace {

using enum SdkParam;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A typed write and the code it must answer; an accepted value reads back,
// a refused one leaves the cached value as it was.
struct Step {
    SdkParam param;
    double value;
    int code = 0;
};

void run(GeometryHost& g, std::initializer_list<Step> steps, unsigned port = 0) {
    for (const Step& s : steps) {
        const double before = g.get(s.param, port);
        EXPECT_EQ(g.set(s.param, s.value, port), s.code)
            << g.profile.name << " port " << port << ": id " << applet::catalogue::sdkId(s.param) << " := " << s.value;
        EXPECT_EQ(g.get(s.param, port), s.code == 0 ? s.value : before) << g.profile.name;
    }
}

// ---------------------------------------------------------------- limits and steps

// The sensor-width cap differs between right and left vantage points.
TEST(GeometryLimits, SensorWidthCapFollowsTheVantagePoint) {
    struct Case {
        const char* deliverable;
        double capRight, capLeft;
    };
    for (const Case& c : {Case{"twin_frame_mosaic", 16384, 16384}, Case{"twin_frame_color", 32768, 65536},
                          Case{"twin_frame_mono", 49152, 65536}, Case{"twin_scan_mono", 32768, 65536},
                          Case{"solo_frame_mosaic", 49152, 49152}, Case{"solo_scan_color", 49152, 65536}}) {
        GeometryHost g(c.deliverable);
        run(g, {{FG_SENSORWIDTH, c.capLeft + 1, kErrValueRefused}, {FG_SENSORWIDTH, c.capLeft}});
        EXPECT_EQ(g.maximum(FG_SENSORWIDTH), c.capLeft) << c.deliverable;
        run(g, {{FG_SENSORWIDTH, 1024}, {FG_VANTAGEPOINT, 1}});
        EXPECT_EQ(g.maximum(FG_SENSORWIDTH), c.capRight) << c.deliverable;
        run(g, {{FG_SENSORWIDTH, c.capRight + 1, kErrValueRefused}, {FG_SENSORWIDTH, c.capRight}});
    }
}

// ---------------------------------------------------------------- containment

TEST(GeometryContainment, RegionStaysInsideTheSensorAtEveryVantagePoint) {
    {
        GeometryHost g("twin_frame_mosaic");
        run(g, {
                   {FG_VANTAGEPOINT, 4, kErrValueRefused},
                   {FG_VANTAGEPOINT, -1, kErrValueRefused},
                   {FG_VANTAGEPOINT, 1},  // top-right: x offset + width within the sensor width
                   {FG_WIDTH, 1032, kErrValueRefused},
                   {FG_XOFFSET, 8, kErrValueRefused},
                   {FG_SENSORWIDTH, 1000, kErrValueRefused},
                   {FG_WIDTH, 512},
                   {FG_XOFFSET, 512},
                   {FG_XOFFSET, 520, kErrValueRefused},
                   {FG_XOFFSET, 0},
                   {FG_WIDTH, 1024},
                   {FG_VANTAGEPOINT, 0},  // top-left: only the horizontal limit counts
                   {FG_SENSORWIDTH, 1000},
                   {FG_VANTAGEPOINT, 1, kErrValueRefused},  // would put the region outside the sensor
                   {FG_VANTAGEPOINT, 3, kErrValueRefused},
                   {FG_SENSORWIDTH, 1024},
                   {FG_VANTAGEPOINT, 2},  // bottom-left: y offset + height within the sensor height
                   {FG_HEIGHT, 1000},
                   {FG_YOFFSET, 24},
                   {FG_YOFFSET, 25, kErrValueRefused},
                   {FG_HEIGHT, 1001, kErrValueRefused},
                   {FG_SENSORHEIGHT, 1023, kErrValueRefused},
                   {FG_SENSORHEIGHT, 1024},
                   {FG_HEIGHT, 3, kErrValueRefused},  // Bayer: at least 4 lines
                   {FG_SENSORHEIGHT, 3, kErrValueRefused},
                   {FG_VANTAGEPOINT, 0},  // area scan top: the vertical limit
                   {FG_YOFFSET, 100},
                   {FG_HEIGHT, 65535 - 100},
                   {FG_HEIGHT, 65535 - 100 + 1, kErrValueRefused},
                   {FG_SENSORHEIGHT, 16},  // a top vantage point ignores the sensor height
                   {FG_SENSORHEIGHT, 65535},
                   {FG_SENSORHEIGHT, 65536, kErrValueRefused},
               });
    }
    {
        GeometryHost g("twin_scan_mono");
        run(g, {
                   {FG_HEIGHT, 0, kErrValueRefused},
                   {FG_YOFFSET, 100},
                   {FG_HEIGHT, 8388607},  // line scan top: no vertical containment
                   {FG_YOFFSET, 8388607},
                   {FG_YOFFSET, 8388608, kErrValueRefused},
                   {FG_SENSORHEIGHT, 1},
                   {FG_VANTAGEPOINT, 2, kErrValueRefused},  // bottom: y offset + height beyond the sensor
               });
        EXPECT_EQ(g.maximum(FG_HEIGHT), 8388607u);
        EXPECT_EQ(g.maximum(FG_YOFFSET), 8388607u);
    }
}

// A refused containment check leaves the design untouched.
TEST(GeometryContainment, RefusalWritesNothing) {
    GeometryHost g("twin_frame_color");
    ASSERT_EQ(g.set(FG_SENSORWIDTH, 1000), 0);
    sim::host::clearAccessLog();
    EXPECT_EQ(g.set(FG_VANTAGEPOINT, 1), kErrValueRefused);
    EXPECT_EQ(g.get(FG_VANTAGEPOINT), 0);
    EXPECT_TRUE(GeometryHost::writes().empty());
}

// ---------------------------------------------------------------- design memory

// Line scan with 2^27 words of 512 bits: a mirrored frame of 4194304 lines
// leaves 2^33 / (4194304 + 511) pixels of 8 bits per line, a third of that
// for 24-bit RGB.
TEST(GeometryMemory, BottomLeftWidthFollowsTheDram) {
    struct Case {
        const char* deliverable;
        uint32_t memoryWidth;
        uint32_t xOffsetMaximum;  // the RGB region leaves no room: the old maximum stays
        double acceptedWidth;
    };
    for (const Case& c :
         {Case{"twin_scan_mono", 2047, 2047 - 1024, 2040}, Case{"twin_scan_color", 682, 65536 - 1024, 680}}) {
        GeometryHost g(c.deliverable);
        run(g, {{FG_SENSORHEIGHT, 4194304}, {FG_VANTAGEPOINT, 2}});
        // The vantage point runs no memory check: the width stays above the limit.
        EXPECT_EQ(g.get(FG_WIDTH), 1024);
        EXPECT_EQ(g.maximum(FG_WIDTH), c.memoryWidth) << c.deliverable;
        EXPECT_EQ(g.maximum(FG_XOFFSET), c.xOffsetMaximum) << c.deliverable;
        run(g, {{FG_WIDTH, c.acceptedWidth + 8, kErrValueRefused}, {FG_WIDTH, c.acceptedWidth}});
        EXPECT_EQ(g.maximum(FG_XOFFSET), c.memoryWidth - uint32_t(c.acceptedWidth));
    }
}

TEST(GeometryMemory, SensorSizeLimitsOfAMirroredFrame) {
    GeometryHost g("twin_frame_mono");
    ASSERT_EQ(g.set(FG_VANTAGEPOINT, 2), 0);
    // Sensor width 1024: 2^33 / 1535 lines, above the vertical limit.
    EXPECT_EQ(g.maximum(FG_SENSORHEIGHT), 65535u);
    ASSERT_EQ(g.set(FG_VANTAGEPOINT, 0), 0);
    // A bank of 2^23 one-bit words and a link of 4 pixels: 1023 pixels per
    // line of a 1025-line frame, 1020 of them usable.
    GeometryHost::poke("Buffer_0_DRAM_DRAM_A_0_RamAddressWidth", 23);
    GeometryHost::poke("Buffer_0_DRAM_DRAM_A_0_RamDataWidth", 1);
    GeometryHost::poke("Buffer_0_LinkPixelSpace_Parallelism", 4);
    run(g, {{FG_SENSORHEIGHT, 1025}, {FG_VANTAGEPOINT, 2}});
    EXPECT_EQ(g.maximum(FG_SENSORWIDTH), 1020u);
    EXPECT_EQ(g.maximum(FG_WIDTH), 1023u);
    EXPECT_EQ(g.maximum(FG_SENSORHEIGHT), 1024u);  // 2^23 / (8 * 1024)
    run(g, {{FG_SENSORWIDTH, 1021, kErrValueRefused}, {FG_SENSORWIDTH, 1020}});
    // Sensor width 1020: 2^23 / (8 * 1020) lines.
    EXPECT_EQ(g.maximum(FG_SENSORHEIGHT), 1028u);
    run(g, {{FG_SENSORHEIGHT, 1029, kErrValueRefused}, {FG_SENSORHEIGHT, 1028}});
}

// 2^40 words of 2^24 bits: the 64-bit product 2^64 would wrap to 0. The
// limit stays exact, and the horizontal limit bounds the width.
TEST(GeometryMemory, LargeDramDoesNotWrap) {
    GeometryHost g("solo_frame_color");
    GeometryHost::poke("Buffer_0_DRAM_DRAM_A_0_RamAddressWidth", 40);
    GeometryHost::poke("Buffer_0_DRAM_DRAM_A_0_RamDataWidth", uint64_t(1) << 24);
    run(g, {{FG_VANTAGEPOINT, 2}, {FG_WIDTH, 65536}});
    EXPECT_EQ(g.maximum(FG_XOFFSET), 0u);
    EXPECT_EQ(g.maximum(FG_SENSORHEIGHT), 65535u);
}

// Design values without a meaning refuse the checks that need them and leave
// the published maxima as they were. A full-size RGB sensor makes every
// memory limit lower than the top vantage point's maximum.
TEST(GeometryMemory, MeaninglessDesignValuesAreRefused) {
    struct Case {
        const char* name;
        uint64_t value;
        SdkParam refused;
    };
    for (const Case& c : {Case{"Buffer_0_DRAM_DRAM_A_0_RamAddressWidth", 0, FG_WIDTH},
                          Case{"Buffer_0_DRAM_DRAM_A_0_RamAddressWidth", 41, FG_XOFFSET},
                          Case{"Buffer_0_DRAM_DRAM_A_0_RamDataWidth", 0, FG_SENSORHEIGHT},
                          Case{"Buffer_0_LinkPixelSpace_Parallelism", 0, FG_SENSORWIDTH}}) {
        GeometryHost g("twin_frame_color");
        run(g, {{FG_SENSORWIDTH, 65536}, {FG_SENSORHEIGHT, 65535}});
        const uint32_t topMaximum = g.maximum(c.refused);
        GeometryHost::poke(c.name, c.value);
        ASSERT_EQ(g.set(FG_VANTAGEPOINT, 2), 0);  // no memory check; refreshes every maximum
        EXPECT_EQ(g.maximum(c.refused), topMaximum) << c.name << "=" << c.value;
        EXPECT_EQ(g.set(c.refused, 16), kErrAccessRefused) << c.name << "=" << c.value;
    }
}

TEST(GeometryMemory, FailedReadRefusesTheCheckButNotTheRefresh) {
    GeometryHost g("twin_frame_color");
    run(g, {{FG_SENSORWIDTH, 65536}, {FG_VANTAGEPOINT, 2}});
    const uint32_t memoryHeight = uint32_t((uint64_t(512) << 27) / (24 * (65536 + 511)));
    EXPECT_EQ(g.maximum(FG_SENSORHEIGHT), memoryHeight);
    GeometryHost::poke("Buffer_0_DRAM_DRAM_A_0_RamAddressWidth", 26);
    sim::host::injectFailure("Device1_Process0_Buffer_0_DRAM_DRAM_A_0_RamDataWidth", kErrInjected, sim::host::Op::Get);
    run(g, {{FG_WIDTH, 512, kErrInjected},  // its maximum needs the design
            {FG_SENSORWIDTH, 2048, kErrInjected},
            {FG_HEIGHT, 512},  // no memory read; the failed refreshes pass silently
            {FG_YOFFSET, 8}});
    EXPECT_EQ(g.maximum(FG_SENSORHEIGHT), memoryHeight);
    sim::host::clearFailures();
    run(g, {{FG_YOFFSET, 0}});
    EXPECT_EQ(g.maximum(FG_SENSORHEIGHT), memoryHeight / 2);
}

// The sensor size checks its minimum, then its maximum: at a top vantage
// point the sensor width's maximum is the cap alone and reads nothing, so a
// refused read cannot stop it; at a bottom one the maximum needs the
// design's memory (P, A and D for the width, A and D for the height), so a
// refused read answers the host's code even for a value above the range,
// while a value below the minimum is refused before any read.
TEST(GeometryMemory, SensorSizeReadsTheMemoryOnlyWhenMirroredVertically) {
    const char* parallelism = "Buffer_0_LinkPixelSpace_Parallelism";
    const char* addressWidth = "Buffer_0_DRAM_DRAM_A_0_RamAddressWidth";
    const char* dataWidth = "Buffer_0_DRAM_DRAM_A_0_RamDataWidth";
    struct Case {
        int32_t vantagePoint;
        SdkParam param;
        double value;
        const char* refusedRead;  // null: every read answers
        int code;
    };
    const Case cases[] = {
        {0, FG_SENSORWIDTH, 2048, parallelism, 0},
        {0, FG_SENSORWIDTH, 2048, addressWidth, 0},
        {0, FG_SENSORWIDTH, 2048, dataWidth, 0},
        {1, FG_SENSORWIDTH, 2048, addressWidth, 0},
        {0, FG_SENSORWIDTH, 65537, addressWidth, kErrValueRefused},
        {0, FG_SENSORHEIGHT, 2048, addressWidth, 0},
        {2, FG_SENSORWIDTH, 7, addressWidth, kErrValueRefused},
        {2, FG_SENSORWIDTH, 2048, parallelism, kErrInjected},
        {2, FG_SENSORWIDTH, 2048, addressWidth, kErrInjected},
        {3, FG_SENSORWIDTH, 2048, dataWidth, kErrInjected},
        {2, FG_SENSORWIDTH, 65537, parallelism, kErrInjected},
        {3, FG_SENSORWIDTH, 4294967295.0, addressWidth, kErrInjected},
        {2, FG_SENSORWIDTH, 65537, nullptr, kErrValueRefused},
        {3, FG_SENSORHEIGHT, 0, dataWidth, kErrValueRefused},
        {2, FG_SENSORHEIGHT, 65536, addressWidth, kErrInjected},
        {3, FG_SENSORHEIGHT, 4294967295.0, dataWidth, kErrInjected},
        {2, FG_SENSORHEIGHT, 65536, nullptr, kErrValueRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(applet::catalogue::sdkName(c.param)) + " := " + std::to_string(c.value) +
                     " at vantage point " + std::to_string(c.vantagePoint) + ", refused read " +
                     (c.refusedRead ? c.refusedRead : "none"));
        GeometryHost g("twin_frame_mono");
        ASSERT_EQ(g.set(FG_VANTAGEPOINT, c.vantagePoint), 0);
        if (c.refusedRead != nullptr)
            sim::host::injectFailure(GeometryHost::designName(c.refusedRead), kErrInjected, sim::host::Op::Get);
        sim::host::clearAccessLog();
        run(g, {{c.param, c.value, c.code}});
        // The reads the check made: those before the setter's first write.
        std::vector<std::string> checkReads;
        for (const auto& r : sim::host::accessLog()) {
            if (r.entry == "Fg_setParameterWithType") break;
            if (r.entry == "Fg_getParameterWithType") checkReads.push_back(r.name);
        }
        const double minimum =
            c.param == FG_SENSORWIDTH ? g.profile.description.minWidth : g.profile.description.minHeight;
        const bool reads = c.vantagePoint >= 2 && c.value >= minimum;  // bottom-left and bottom-right
        EXPECT_EQ(!checkReads.empty(), reads) << ::testing::PrintToString(checkReads);
    }
}

// ---------------------------------------------------------------- design writes

// Top to bottom: the real sensor height before the vertical mirror; back to
// the top: the mirror off before the height becomes 1. Port 1 writes its own
// process's buffer with DMA index 1.
TEST(GeometryWrites, VantagePointChangeWritesTheBufferInOrder) {
    GeometryHost g("twin_frame_mosaic");
    ASSERT_EQ(g.set(FG_SENSORWIDTH, 2000, 1), 0);
    ASSERT_EQ(g.set(FG_SENSORHEIGHT, 1500, 1), 0);
    ASSERT_EQ(g.set(FG_XOFFSET, 16, 1), 0);
    ASSERT_EQ(g.set(FG_YOFFSET, 2, 1), 0);
    sim::host::clearAccessLog();
    ASSERT_EQ(g.set(FG_VANTAGEPOINT, 3, 1), 0);
    EXPECT_THAT(
        GeometryHost::writes(),
        ElementsAre(DesignWrite{"Buffer_0_SensorWidth", "2000", 1}, DesignWrite{"Buffer_0_SensorHeight", "1500", 1},
                    DesignWrite{"Buffer_0_XMirror", "1", 1}, DesignWrite{"Buffer_0_YMirror", "1", 1, 1},
                    DesignWrite{"Buffer_0_PixelFormat", "8", 1}, DesignWrite{"Buffer_0_XLength", "1024", 1},
                    DesignWrite{"Buffer_0_XOffset", "16", 1}, DesignWrite{"Buffer_0_YLength", "1024", 1},
                    DesignWrite{"Buffer_0_YOffset", "2", 1},
                    // GR, mirrored both ways, 960 and 474 from the far edges: 3 ^ 3
                    DesignWrite{"Bayer_White_BayerInit", "0", 1, 1}, DesignWrite{"Bayer_Bayer_BayerInit", "0", 1, 1}));
    sim::host::clearAccessLog();
    ASSERT_EQ(g.set(FG_VANTAGEPOINT, 0, 1), 0);
    EXPECT_THAT(GeometryHost::writes(),
                ElementsAre(DesignWrite{"Buffer_0_SensorWidth", "1040", 1}, DesignWrite{"Buffer_0_XMirror", "0", 1},
                            DesignWrite{"Buffer_0_YMirror", "0", 1, 1}, DesignWrite{"Buffer_0_SensorHeight", "1", 1},
                            DesignWrite{"Buffer_0_PixelFormat", "8", 1}, DesignWrite{"Buffer_0_XLength", "1024", 1},
                            DesignWrite{"Buffer_0_XOffset", "16", 1}, DesignWrite{"Buffer_0_YLength", "1024", 1},
                            DesignWrite{"Buffer_0_YOffset", "2", 1}, DesignWrite{"Bayer_White_BayerInit", "3", 1, 1},
                            DesignWrite{"Bayer_Bayer_BayerInit", "3", 1, 1}));
    EXPECT_EQ(g.get(FG_VANTAGEPOINT, 0), 0);  // port 0 untouched
}

// Line scan has no buffer y offset (its vertical window is the image
// trigger's, written after the buffer) and no Bayer pattern.
TEST(GeometryWrites, LineScanWritesNoYOffset) {
    GeometryHost g("solo_scan_color");
    ASSERT_EQ(g.set(FG_YOFFSET, 7), 0);
    EXPECT_THAT(
        GeometryHost::writes(),
        ElementsAre(DesignWrite{"Buffer_0_SensorWidth", "1024"}, DesignWrite{"Buffer_0_SensorHeight", "1"},
                    DesignWrite{"Buffer_0_XMirror", "0"}, DesignWrite{"Buffer_0_YMirror", "0", 0, 1},
                    DesignWrite{"Buffer_0_PixelFormat", "8"}, DesignWrite{"Buffer_0_XLength", "1024"},
                    DesignWrite{"Buffer_0_XOffset", "0"}, DesignWrite{"Buffer_0_YLength", "1024"},
                    DesignWrite{"Trigger_Trigger_YOffset", "0"}, DesignWrite{"Trigger_Trigger_YLength", "1024"},
                    DesignWrite{"Trigger_Trigger_YOffset", "7"}, DesignWrite{"ImageHeight_ImageHeight", "1024"}));
}

// The refreshes read the design after the writes: the sensor width reads P,
// A and D whatever the vantage point, the others only what a bottom vantage
// point needs.
TEST(GeometryWrites, RefreshReadsOnlyWhatTheMaximaNeed) {
    GeometryHost g("solo_frame_mono");
    ASSERT_EQ(g.set(FG_WIDTH, 512), 0);
    EXPECT_THAT(GeometryHost::readNames(), ElementsAre("Device1_Process0_Buffer_0_LinkPixelSpace_Parallelism",
                                                       "Device1_Process0_Buffer_0_DRAM_DRAM_A_0_RamAddressWidth",
                                                       "Device1_Process0_Buffer_0_DRAM_DRAM_A_0_RamDataWidth"));
}

// ---------------------------------------------------------------- restore on failure

TEST(GeometryRestore, FailedDesignWriteRestoresOnlyTheCallersValue) {
    struct Case {
        const char* deliverable;
        SdkParam param;
        double value;
        const char* failing;
        std::vector<std::string> written;  // the writes that stay
    };
    const std::vector<Case> cases = {
        {"twin_frame_color",
         FG_WIDTH,
         512,
         "Buffer_0_XLength",
         {"Buffer_0_SensorWidth", "Buffer_0_SensorHeight", "Buffer_0_XMirror", "Buffer_0_YMirror",
          "Buffer_0_PixelFormat"}},
        {"twin_frame_mosaic",
         FG_XOFFSET,
         8,
         "Bayer_Bayer_BayerInit",
         {"Buffer_0_SensorWidth", "Buffer_0_SensorHeight", "Buffer_0_XMirror", "Buffer_0_YMirror",
          "Buffer_0_PixelFormat", "Buffer_0_XLength", "Buffer_0_XOffset", "Buffer_0_YLength", "Buffer_0_YOffset",
          "Bayer_White_BayerInit"}},
        {"twin_frame_mosaic", FG_PIXELFORMAT, 804, "Buffer_0_PixelFormat", {}},
        {"solo_frame_mono",
         FG_VANTAGEPOINT,
         3,
         "Buffer_0_YMirror",
         {"Buffer_0_SensorWidth", "Buffer_0_SensorHeight", "Buffer_0_XMirror"}},
        {"twin_scan_mono",
         FG_SENSORHEIGHT,
         2048,
         "Buffer_0_YLength",
         {"Buffer_0_SensorWidth", "Buffer_0_SensorHeight", "Buffer_0_XMirror", "Buffer_0_YMirror",
          "Buffer_0_PixelFormat", "Buffer_0_XLength", "Buffer_0_XOffset"}},
    };
    for (const Case& c : cases) {
        for (unsigned port : {0u, 1u}) {
            GeometryHost g(c.deliverable);
            if (port >= unsigned(g.profile.portCount)) continue;
            const double before = g.get(c.param, port);
            const uint32_t xOffsetMaximum = g.maximum(FG_XOFFSET, port);
            sim::host::injectFailure(GeometryHost::designName(c.failing, port), kErrInjected, sim::host::Op::Set);
            EXPECT_EQ(g.set(c.param, c.value, port), kErrInjected) << c.deliverable << " " << c.failing;
            EXPECT_EQ(g.get(c.param, port), before) << c.deliverable << " " << c.failing;
            std::vector<std::string> written;
            for (const DesignWrite& w : GeometryHost::writes()) {
                EXPECT_EQ(w.dma, port);
                if (w.name != c.failing) written.push_back(w.name);
            }
            EXPECT_THAT(written, ElementsAreArray(c.written)) << c.deliverable << " " << c.failing;
            EXPECT_EQ(g.maximum(FG_XOFFSET, port), xOffsetMaximum);  // no refresh after a failure
        }
    }
}

// ---------------------------------------------------------------- republished maxima

TEST(GeometryRanges, EachSetterRepublishesItsDependents) {
    GeometryHost g("twin_frame_mosaic");
    struct Expect {
        SdkParam param;
        uint32_t maximum;
    };
    struct Case {
        Step step;
        std::vector<Expect> maxima;
    };
    const std::vector<Case> cases = {
        {{FG_WIDTH, 512}, {{FG_XOFFSET, 16384 - 512}, {FG_HEIGHT, 65535}, {FG_YOFFSET, 65535 - 1024}}},
        {{FG_XOFFSET, 8}, {{FG_WIDTH, 16384 - 8}, {FG_SENSORWIDTH, 16384}}},
        {{FG_HEIGHT, 1000}, {{FG_YOFFSET, 65535 - 1000}, {FG_XOFFSET, 16384 - 512}}},
        {{FG_YOFFSET, 100}, {{FG_HEIGHT, 65535 - 100}}},
        {{FG_SENSORHEIGHT, 1200}, {{FG_SENSORWIDTH, 16384}}},
        {{FG_VANTAGEPOINT, 3},
         {{FG_WIDTH, 1024 - 8},
          {FG_XOFFSET, 1024 - 512},
          {FG_HEIGHT, 1200 - 100},
          {FG_YOFFSET, 1200 - 1000},
          {FG_SENSORHEIGHT, 65535}}},
        {{FG_SENSORWIDTH, 2000}, {{FG_WIDTH, 2000 - 8}, {FG_XOFFSET, 2000 - 512}}},
        {{FG_SENSORHEIGHT, 1100}, {{FG_HEIGHT, 1100 - 100}, {FG_YOFFSET, 1100 - 1000}}},
    };
    for (const Case& c : cases) {
        run(g, {c.step});
        for (const Expect& e : c.maxima)
            EXPECT_EQ(g.maximum(e.param), e.maximum)
                << "after id " << applet::catalogue::sdkId(c.step.param) << " := " << c.step.value << ", record of "
                << applet::catalogue::sdkId(e.param);
    }
}

// No setter republishes its own maximum: a memory limit that changed since
// shows up in the x offset's record after a width change, not in the width's.
TEST(GeometryRanges, SetterKeepsItsOwnMaximum) {
    GeometryHost g("solo_frame_color");
    run(g, {{FG_SENSORHEIGHT, 65535}, {FG_VANTAGEPOINT, 2}});
    const uint32_t memoryWidth = uint32_t((uint64_t(512) << 27) / (24 * (65535 + 511)));
    EXPECT_EQ(g.maximum(FG_WIDTH), memoryWidth);
    GeometryHost::poke("Buffer_0_DRAM_DRAM_A_0_RamAddressWidth", 26);
    run(g, {{FG_WIDTH, 1008}});
    EXPECT_EQ(g.maximum(FG_WIDTH), memoryWidth);
    EXPECT_EQ(g.maximum(FG_XOFFSET), memoryWidth / 2 - 1008);
}

}  // namespace
}  // namespace kelo::test
