// The GenApi XML description of the plug-ins through the export.
#include <gtest/gtest.h>

#include <string>

#include "DescriptionTrees.h"
#include "TestErrorCodes.h"

using namespace kelo::test;

namespace {

// A few lines of a real port, byte for byte.
TEST(Xml, GoldenLinesOfARealPort) {
    // Port 0 of the started twin_frame_mosaic applet. ASSERT_TRUE stops the test when no text
    // comes back, so the dereferences below only run on a real document.
    const auto xml = xmlOf(startedApplet("twin_frame_mosaic"), 0);
    ASSERT_TRUE(xml);
    // rfind with start position 0 can only match at offset 0. Comparing its result with 0
    // therefore checks that the document begins with the declaration, a blank line, and the
    // RegisterDescription opening whose model and vendor attributes stand on their own lines.
    EXPECT_EQ(xml->rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\n<RegisterDescription\n"
                         "ModelName=\"twin_frame_mosaic\"\nVendorName=\"Kelomar\"\n",
                         0),
              0u);
    // The width feature is a register node followed by the Integer that points at it. The register
    // sits at address 100 with length 4, read-write, signed and little-endian. The Integer has min
    // 16, max 16384 and increment 8. The trailing "\n\r" pins that exact line ending after the
    // Integer.
    EXPECT_NE(xml->find("<IntReg Name=\"FG_WIDTH_Reg\">\n<Address>100</Address>\n<Length>4</Length>\n"
                        "<AccessMode>RW</AccessMode>\n<pPort>DevicePort</pPort>\n<Sign>Signed</Sign>\n"
                        "<Endianess>LittleEndian</Endianess>\n</IntReg>\n<Integer Name='FG_WIDTH'>\n"
                        "<Description>Width</Description>\n<pValue>FG_WIDTH_Reg</pValue>\n<Min>16</Min>\n"
                        "<Max>16384</Max>\n<Inc>8</Inc>\n</Integer>\n\r"),
              std::string::npos);
    // The two spaces before '>' and the order of the four ROI features are both pinned byte for
    // byte.
    EXPECT_NE(xml->find("<Category Name='ROI'  >\n<pFeature>FG_WIDTH</pFeature>\n<pFeature>FG_HEIGHT</pFeature>\n"
                        "<pFeature>FG_XOFFSET</pFeature>\n<pFeature>FG_YOFFSET</pFeature>\n</Category>\n"),
              std::string::npos);
    // The Miscellaneous group comes first: its debug input switch opens the features.
    EXPECT_NE(xml->find("xsd\">\n<Enumeration Name='FG_DEBUGINENABLE'>\n"), std::string::npos);
    // The document must close with the single DevicePort port node followed by one newline.
    EXPECT_TRUE(xml->ends_with("<Port Name=\"DevicePort\"></Port>\n</RegisterDescription>\n"));
}

// The size protocol as the applet object answers it, with its last error.
TEST(Xml, SizeProtocol) {
    // solo_frame_color has only port 0, which is what makes the port-1 call below a refusal.
    TestHost& applet = startedApplet("solo_frame_color");
    auto getXml = [&](int port, char* buffer, size_t* size) {
        return applet.x().Fg_getParameterInfoXML(applet.fg(), port, buffer, size);
    };
    // A null size pointer is refused before anything else is looked at, and the refusal is also
    // stored as the applet's last error.
    EXPECT_EQ(getXml(0, nullptr, nullptr), kErrInvalidParameter);
    EXPECT_EQ(applet.lastError(), kErrInvalidParameter);
    size_t size = 0;
    // A port the deliverable does not have answers kErrNoMapping rather than kErrInvalidParameter.
    EXPECT_EQ(getXml(1, nullptr, &size), kErrNoMapping);
    EXPECT_EQ(applet.lastError(), kErrNoMapping);
    // A null buffer with a valid size pointer is the size query. It writes the needed size,
    // returns 0 and resets the last error to 0.
    ASSERT_EQ(getXml(0, nullptr, &size), 0);
    EXPECT_EQ(applet.lastError(), 0);
    // The buffer is prefilled with 'x' so that the position of the terminating NUL written by the
    // call can be found afterwards.
    std::string text(size, 'x');
    size_t shortSize = size - 1;
    // A capacity one byte short is refused, and the size is left as the caller passed it instead
    // of being raised to the needed value.
    EXPECT_EQ(getXml(0, text.data(), &shortSize), kErrBufferTooSmall);
    EXPECT_EQ(shortSize, size - 1);
    EXPECT_EQ(applet.lastError(), kErrBufferTooSmall);
    size_t fullSize = size;
    // With the exact size the call succeeds and leaves the size unchanged. For example, a reported
    // size of 5000 gives 4999 characters plus one NUL.
    ASSERT_EQ(getXml(0, text.data(), &fullSize), 0);
    EXPECT_EQ(fullSize, size);
    EXPECT_EQ(text.back(), '\0');
    // The only NUL is the last byte, so the reported size counts the terminator and the text
    // itself contains no NUL.
    EXPECT_EQ(text.find('\0'), size - 1);
}

}  // namespace
