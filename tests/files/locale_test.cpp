// Numbers in configuration and lookup-table files do not depend on the
// process's locale. The CTest entry points LOCPATH at a decimal-comma
// locale built for the tests (see tests/support/CMakeLists.txt).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DecimalCommaLocale.h"
#include "TempDir.h"
#include "files/Fg_ConfigFileParser.h"
#include "files/Fg_LutFileParser.h"

namespace {

class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // Without an active decimal-comma locale the checks would prove nothing, so each test is
        // skipped rather than passed.
        if (!locale.active()) GTEST_SKIP() << "no decimal-comma locale under LOCPATH";
    }

    kelo::test::DecimalCommaLocale locale;
    TempDir dir;
};

TEST_F(DecimalCommaLocale, ConfigurationDoublesRoundTrip) {
    const std::string path = dir.path("locale.mcf");
    {
        Fg_ConfigFileParser writer(nullptr, nullptr, false);
        ASSERT_TRUE(writer.setSaveFile(path.c_str()));
        // Port 0 writes the "[Port A]" heading that the expected bytes start with.
        writer.writeConfigFileByPort(0);
        writer.writeConfigFileDoubleKey("FG_GAIN", 0.112);
        writer.writeConfigFileDoubleKey("FG_RATE", 1.5e14);
        ASSERT_TRUE(writer.closeFile());
    }
    // The expected text uses "." and "1.5e+14", so any number formatting that followed the locale
    // would print commas and fail here.
    EXPECT_EQ(readBytes(path), "\n[Port A]\nFG_GAIN=0.112;\nFG_RATE=1.5e+14;\n");

    Fg_ConfigFileParser reader(nullptr, path.c_str(), true);
    double gain = 0;
    double rate = 0;
    EXPECT_EQ(reader.parseDoubleKeySection(0, "FG_GAIN", &gain), 0);
    EXPECT_EQ(reader.parseDoubleKeySection(0, "FG_RATE", &rate), 0);
    // Exact equality: a parse that followed the locale would stop at the "." and give 0 rather
    // than 0.112.
    EXPECT_EQ(gain, 0.112);
    EXPECT_EQ(rate, 1.5e14);
}

TEST_F(DecimalCommaLocale, KneeTableDoublesRoundTrip) {
    const std::string path = dir.path("locale.lut");
    double written[] = {0.112, -2.5};
    KneeLookupTable_s knee{written, 2};
    Fg_LutFileParser parser;
    ASSERT_EQ(parser.saveLutToFile(path.c_str(), &knee, "[knee]"), 0);
    // Knee values are written with twelve decimals and a "." separator whatever the locale.
    EXPECT_EQ(readBytes(path), "# KneeLut data file v1.0\n\n[knee]\n\n0,0.112000000000;\n1,-2.500000000000;\n");

    // Values start null with a count of 2; the parser allocates them, and the test frees them with
    // std::free.
    KneeLookupTable_s read{nullptr, 2};
    ASSERT_EQ(parser.getLutFromFile(path.c_str(), &read, "[knee]"), 0);
    EXPECT_EQ(read.values[0], 0.112);
    EXPECT_EQ(read.values[1], -2.5);
    std::free(read.values);
}

}  // namespace
