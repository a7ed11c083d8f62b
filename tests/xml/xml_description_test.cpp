/*
 * Checks the XML register description that ParameterInfoBuilderXML and writeParameterInfoXML
 * produce from an Fg_ParameterInfo tree. The GoldenTree fixture builds one port-0 tree in SetUp,
 * and each test hands its head record to a new builder, so a document shows the records as they
 * stand when it is built. Expected text is compared line by line through sameLines, after
 * withCarriageReturns has turned the <CR> markers into real carriage returns. Separate tests fix
 * how integer limits are written, how the two text filters behave, and the size-query-then-copy
 * protocol of writeParameterInfoXML.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TestErrorCodes.h"
#include "TextDiff.h"
#include "description/Fg_ParameterInfo.h"
#include "description/ParameterInfoBuilderXML.h"

using namespace kelo::test;

namespace {

// The golden text marks the two-byte terminator after each feature as
// "<CR>" standing for the carriage return that follows the line feed.
std::string withCarriageReturns(std::string text) {
    // The search resumes at the replacement point. "\r" holds no "<CR>", so a replaced spot is
    // never matched again, and the loop ends once no marker is left; an empty text comes back
    // unchanged.
    for (size_t at = 0; (at = text.find("<CR>", at)) != std::string::npos;)
        text.replace(at, 4, "\r");
    return text;
}

// One tree with every record form, skip rule and category rule. Top-level
// groups are created Alpha, CoaXPress, Input, "" and therefore written in
// the opposite order.
class GoldenTree : public ::testing::Test {
protected:
    // One port; every record below goes to port 0, whose head head() returns.
    Fg_ParameterInfo info{1};

    void SetUp() override {
        RegisterInfo* alpha = info.addGroupInfo(0, nullptr, "Alpha");
        // Shows up in the golden text as Address 100, Min 16, Max 16384, Inc 8 and AccessMode RW;
        // the "pixel" unit is not written.
        info.addInfoUInt(alpha, "Width", "FG_WIDTH", 16, 16384, 8, 3, 1, 1, "pixel", 100, 0);
        // Step 0 and id 0 show the omission rules: the golden FG_OFFSET has no Inc, its register
        // has no Address, and access 1 becomes RO.
        info.addInfoInt(alpha, "Offset", "FG_OFFSET", -1, 7, 0, 1, 1, 1, "", 0, 0);
        // Neither arrays, 64-bit integers nor unpublished records are described.
        info.addInfoUIntField(alpha, "Lut", "FG_LUT", 4, 0, 255, 1, 7, 1, 1, "", 101, 0);
        info.addInfoDoubleField(alpha, "Knee", "FG_KNEE", 4, 0.0, 1.0, 0.1, 7, 1, 1, "", 102, 0);
        info.addInfoUInt64(alpha, "Big", "FG_BIG", 0, 1, 1, 7, 1, 1, "", 103, 0);
        info.addInfoInt64(alpha, "Big Signed", "FG_BIG_SIGNED", -1, 1, 1, 7, 1, 1, "", 104, 0);
        // Differs from a described record only in the 0 before the unit, and it appears nowhere in
        // the golden text.
        info.addInfoUInt(alpha, "Hidden", "FG_HIDDEN", 0, 1, 1, 7, 1, 0, "", 105, 0);
        // This group holds only an array record, which is not described, so it gets no Category.
        RegisterInfo* arraysOnly = info.addGroupInfo(0, alpha, "Arrays Only");
        info.addInfoIntField(arraysOnly, "Ints", "FG_INTS", 2, -1, 1, 1, 7, 1, 1, "", 106, 0);

        RegisterInfo* cxp = info.addGroupInfo(0, nullptr, "CoaXPress");
        RegisterInfo* format = info.addInfoEnum(cxp, "Pixel Format", "FG_PIXELFORMAT", 5, 7, 1, 1, "", 200, 0);
        // Entries are added out of value order, with a repeated value and a missing symbol. The
        // golden Enumeration lists them by value 0, 1, 2, keeps FG_MONO9 rather than FG_MONO9_OLD
        // for value 1, and drops the entry that has no symbol.
        info.addEnumNameValue(format, 0, "Mono10", 2, "FG_MONO10");
        info.addEnumNameValue(format, 1, "Mono8", 0, "FG_MONO8");
        info.addEnumNameValue(format, 2, "Mono9", 1, "FG_MONO9_OLD");
        info.addEnumNameValue(format, 3, "No symbol", 3, nullptr);
        info.addEnumNameValue(format, 4, "Mono9", 1, "FG_MONO9");
        // The Latin-1 unit text is not part of the description.
        info.addInfoDouble(cxp, "A<B", "FG_EXPOSURE", 0.048, 16384.0, 0.008, 2, 1, 1, "\xB5s", 300, 0);
        // Its Category is written as DigitalOutput, because the name filter drops the space, and
        // Root lists it directly instead of CoaXPress listing it.
        RegisterInfo* output = info.addGroupInfo(0, cxp, "Digital Output");
        info.addInfoString(output, "Name", "FG_NAME", "default", 0, 1, 1, "", 400, 0);
        // Negative limits and a negative id are written as given: Min -5, Max -1, Inc 2 and
        // Address -7.
        info.addInfoInt(output, "Signed", "FG_SIGNED", -5, -1, 2, 7, 1, 1, "", -7, 0);
        // Neither this group nor DRA_REG appears anywhere in the golden text.
        RegisterInfo* dra = info.addGroupInfo(0, cxp, "Direct Register Access");
        info.addInfoUInt(dra, "DRA_REG", "DRA_REG", 0, 0xFFFFFFFF, 1, 7, 1, 1, "", 1000005, 0);
        // Shares its label with the top-level Input group, so FG_IN1 joins the single Input
        // category, after FG_IN0 and FG_MODE.
        RegisterInfo* nestedInput = info.addGroupInfo(0, cxp, "Input");
        info.addInfoUInt(nestedInput, "In 1", "FG_IN1", 0, 1, 1, 7, 1, 1, "", 501, 0);

        RegisterInfo* input = info.addGroupInfo(0, nullptr, "Input");
        info.addInfoUInt(input, "In 0", "FG_IN0", 0, 1, 1, 7, 1, 1, "", 500, 0);
        RegisterInfo* mode = info.addInfoEnum(input, "Mode", "FG_MODE", 1, 3, 1, 1, "", 502, 0);
        // Its only entry has no symbol, so FG_MODE's Enumeration carries no EnumEntry at all.
        info.addEnumNameValue(mode, 0, "Off", 0, nullptr);

        // An empty group label places FG_RATE directly in Root, and the empty parameter label
        // leaves out its Description element.
        RegisterInfo* unnamed = info.addGroupInfo(0, nullptr, "");
        // The golden Min keeps 12 significant digits (0.0291038304567), Max is written as 1e+20,
        // and no Inc is written for floats.
        info.addInfoDouble(unnamed, "", "FG_RATE", 0.0291038304567337, 1e20, 2.220446049250313e-16, 1, 1, 1, "Hz", 600,
                           0);
    }

    const RegisterInfo* head() const { return info.getRegisterInfo(0); }
};

// Each feature ends with a line feed followed by <CR>. Root and the per-label Categories follow
// all features, and Root lists the top-level groups in the reverse of their creation order.
const char* const kGoldenDocument = R"(<?xml version="1.0" encoding="utf-8"?>

<RegisterDescription
ModelName="demo&amp;model"
VendorName="Kelomar"
StandardNameSpace="None"
SchemaMajorVersion="1"
SchemaMinorVersion="0"
SchemaSubMinorVersion="1"
MajorVersion="1"
MinorVersion="0"
SubMinorVersion="0"
ProductGuid="0"
VersionGuid="0"
xmlns="http://www.genicam.org/GenApi/Version_1_0"
xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
xsi:schemaLocation="http://www.genicam.org/GenApi/Version_1_0 GenApiSchema_Version_1_0.xsd">
<FloatReg Name="FG_RATE_Reg">
<Address>600</Address>
<Length>8</Length>
<AccessMode>RO</AccessMode>
<pPort>DevicePort</pPort>
<Endianess>LittleEndian</Endianess>
</FloatReg>
<Float Name="FG_RATE">
<pValue>FG_RATE_Reg</pValue>
<Min>0.0291038304567</Min>
<Max>1e+20</Max>
</Float>
<CR><IntReg Name="FG_IN0_Reg">
<Address>500</Address>
<Length>4</Length>
<AccessMode>RW</AccessMode>
<pPort>DevicePort</pPort>
<Sign>Signed</Sign>
<Endianess>LittleEndian</Endianess>
</IntReg>
<Integer Name='FG_IN0'>
<Description>In 0</Description>
<pValue>FG_IN0_Reg</pValue>
<Min>0</Min>
<Max>1</Max>
<Inc>1</Inc>
</Integer>
<CR><Enumeration Name='FG_MODE'>
<Description>Mode</Description>
<pValue>FG_MODE_Reg</pValue>
</Enumeration>

<IntReg Name="FG_MODE_Reg">
<Address>502</Address>
<Length>4</Length>
<AccessMode>RW</AccessMode>
<pPort>DevicePort</pPort>
<Sign>Unsigned</Sign>
<Endianess>LittleEndian</Endianess>
</IntReg>
<CR><Enumeration Name='FG_PIXELFORMAT'>
<Description>Pixel Format</Description>
<EnumEntry Name="FG_MONO8">
<Value>0</Value>
</EnumEntry>
<EnumEntry Name="FG_MONO9">
<Value>1</Value>
</EnumEntry>
<EnumEntry Name="FG_MONO10">
<Value>2</Value>
</EnumEntry>
<pValue>FG_PIXELFORMAT_Reg</pValue>
</Enumeration>

<IntReg Name="FG_PIXELFORMAT_Reg">
<Address>200</Address>
<Length>4</Length>
<AccessMode>RW</AccessMode>
<pPort>DevicePort</pPort>
<Sign>Unsigned</Sign>
<Endianess>LittleEndian</Endianess>
</IntReg>
<CR><FloatReg Name="FG_EXPOSURE_Reg">
<Address>300</Address>
<Length>8</Length>
<AccessMode>WO</AccessMode>
<pPort>DevicePort</pPort>
<Endianess>LittleEndian</Endianess>
</FloatReg>
<Float Name="FG_EXPOSURE">
<Description>A&lt;B</Description>
<pValue>FG_EXPOSURE_Reg</pValue>
<Min>0.048</Min>
<Max>16384</Max>
</Float>
<CR><StringReg Name="FG_NAME">
<Description>Name</Description>
<Address>400</Address>
<Length>4096</Length>
<AccessMode></AccessMode>
<pPort>DevicePort</pPort>
</StringReg>
<CR><IntReg Name="FG_SIGNED_Reg">
<Address>-7</Address>
<Length>4</Length>
<AccessMode>RW</AccessMode>
<pPort>DevicePort</pPort>
<Sign>Signed</Sign>
<Endianess>LittleEndian</Endianess>
</IntReg>
<Integer Name='FG_SIGNED'>
<Description>Signed</Description>
<pValue>FG_SIGNED_Reg</pValue>
<Min>-5</Min>
<Max>-1</Max>
<Inc>2</Inc>
</Integer>
<CR><IntReg Name="FG_IN1_Reg">
<Address>501</Address>
<Length>4</Length>
<AccessMode>RW</AccessMode>
<pPort>DevicePort</pPort>
<Sign>Signed</Sign>
<Endianess>LittleEndian</Endianess>
</IntReg>
<Integer Name='FG_IN1'>
<Description>In 1</Description>
<pValue>FG_IN1_Reg</pValue>
<Min>0</Min>
<Max>1</Max>
<Inc>1</Inc>
</Integer>
<CR><IntReg Name="FG_WIDTH_Reg">
<Address>100</Address>
<Length>4</Length>
<AccessMode>RW</AccessMode>
<pPort>DevicePort</pPort>
<Sign>Signed</Sign>
<Endianess>LittleEndian</Endianess>
</IntReg>
<Integer Name='FG_WIDTH'>
<Description>Width</Description>
<pValue>FG_WIDTH_Reg</pValue>
<Min>16</Min>
<Max>16384</Max>
<Inc>8</Inc>
</Integer>
<CR><IntReg Name="FG_OFFSET_Reg">
<Length>4</Length>
<AccessMode>RO</AccessMode>
<pPort>DevicePort</pPort>
<Sign>Signed</Sign>
<Endianess>LittleEndian</Endianess>
</IntReg>
<Integer Name='FG_OFFSET'>
<Description>Offset</Description>
<pValue>FG_OFFSET_Reg</pValue>
<Min>-1</Min>
<Max>7</Max>
</Integer>
<CR><Category Name='Root' NameSpace='Standard' >
<pFeature>Input</pFeature>
<pFeature>CoaXPress</pFeature>
<pFeature>DigitalOutput</pFeature>
<pFeature>Alpha</pFeature>
<pFeature>FG_RATE</pFeature>
</Category>
<Category Name='Input'  >
<pFeature>FG_IN0</pFeature>
<pFeature>FG_MODE</pFeature>
<pFeature>FG_IN1</pFeature>
</Category>
<Category Name='CoaXPress'  >
<pFeature>FG_PIXELFORMAT</pFeature>
<pFeature>FG_EXPOSURE</pFeature>
</Category>
<Category Name='DigitalOutput'  >
<pFeature>FG_NAME</pFeature>
<pFeature>FG_SIGNED</pFeature>
</Category>
<Category Name='Alpha'  >
<pFeature>FG_WIDTH</pFeature>
<pFeature>FG_OFFSET</pFeature>
</Category>
<Port Name="DevicePort"></Port>
</RegisterDescription>
)";

TEST_F(GoldenTree, DocumentMatchesByteForByte) {
    // The model name's ampersand has to reach the ModelName attribute escaped as &amp;.
    const std::string document = ParameterInfoBuilderXML(head(), "demo&model").build();
    EXPECT_TRUE(kelo::test::sameLines(withCarriageReturns(kGoldenDocument), document));
    // The Latin-1 micro sign in FG_EXPOSURE's unit must not appear anywhere in the document.
    EXPECT_EQ(std::string::npos, document.find('\xB5'));
}

TEST_F(GoldenTree, RewrittenRecordsShowInTheNextDocument) {
    RegisterInfo* width = findRegisterInfoByParamId(info.getRegisterInfo(0), 100);
    ASSERT_NE(nullptr, width);
    // The record is edited in place after SetUp; the next build must show both the new maximum and
    // access 1 as RO.
    width->value.u32.max = 4096;
    width->access = 1;
    const std::string document = ParameterInfoBuilderXML(head(), "m").build();
    EXPECT_NE(std::string::npos, document.find("<Address>100</Address>\n<Length>4</Length>\n<AccessMode>RO<"));
    // The "\n\r" after </Integer> is the feature terminator that the golden text marks as <CR>.
    EXPECT_NE(std::string::npos, document.find("<Max>4096</Max>\n<Inc>8</Inc>\n</Integer>\n\r"));
}

// Integer limits as a GenApi client reads them: signed 64-bit decimals, so
// a signed limit keeps its sign and an unsigned one its full 32-bit range.
TEST(XmlIntegerLimits, WrittenAsSignedDecimals) {
    Fg_ParameterInfo info{1};
    RegisterInfo* group = info.addGroupInfo(0, nullptr, "Limits");
    // The extreme int32 limits and a step of -1 must keep their signs.
    info.addInfoInt(group, "", "FG_I", INT32_MIN, INT32_MAX, -1, 3, 1, 1, "", 1, 0);
    // UINT32_MAX as both max and step must be written as 4294967295, never as -1.
    info.addInfoUInt(group, "", "FG_U", 0, UINT32_MAX, UINT32_MAX, 3, 1, 1, "", 2, 0);
    const std::string document = ParameterInfoBuilderXML(info.getRegisterInfo(0), "m").build();
    EXPECT_NE(std::string::npos, document.find("<Min>-2147483648</Min>\n<Max>2147483647</Max>\n<Inc>-1</Inc>\n"));
    EXPECT_NE(std::string::npos, document.find("<Min>0</Min>\n<Max>4294967295</Max>\n<Inc>4294967295</Inc>\n"));
}

TEST(XmlFilters, EscapeAndNameRules) {
    // Only the five XML special characters are replaced; the byte 0xB5 passes through as it is.
    EXPECT_EQ("a&quot;b&amp;c&apos;d&lt;e&gt;f\xB5", xmlStringFilter("a\"b&c'd<e>f\xB5"));
    EXPECT_EQ("", xmlStringFilter(""));
    // From these cases: the first character is dropped unless it is a letter, and after it only
    // letters, digits and underscores remain, so "123" loses only its leading digit.
    struct Case {
        const char* in;
        const char* out;
    } const cases[] = {
        {"FG_WIDTH", "FG_WIDTH"},
        {"Digital Output", "DigitalOutput"},
        {"1st Input", "stInput"},
        {" 9x", "9x"},
        {"_a_1", "a_1"},
        {"a-b.c(d)\xB5", "abcd"},
        {"", ""},
        {"123", "23"},
    };
    // Streams the input so that a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(c.out, xmlNameFilter(c.in)) << '"' << c.in << '"';
}

// The size-query and copy protocol, on a tiny tree. Buffers are larger than
// the size the caller announces; the bytes beyond it must stay untouched.
TEST(WriteParameterInfoXML, SizeProtocol) {
    Fg_ParameterInfo info{1};
    RegisterInfo* group = info.addGroupInfo(0, nullptr, "ROI");
    info.addInfoUInt(group, "Width", "FG_WIDTH", 16, 16384, 8, 3, 1, 1, "pixel", 100, 0);
    const RegisterInfo* head = info.getRegisterInfo(0);
    // The builder's text is the reference that writeParameterInfoXML must copy byte for byte.
    const std::string document = ParameterInfoBuilderXML(head, "demo").build();
    // Excludes the terminator; a successful call reports length + 1.
    const size_t length = document.size();

    enum class Buffer { None, Given };
    // result is the expected return code, sizeAfter the expected *size after the call, and copied
    // whether the document reaches the buffer. A zero size with a buffer fails as too small even
    // without a tree, so the size check comes before the tree check. A null buffer without a tree,
    // by contrast, reports kErrNoMapping.
    struct Case {
        const char* what;
        bool hasTree;
        Buffer buffer;
        size_t size;
        int result;
        size_t sizeAfter;
        bool copied;
    } const cases[] = {
        {"size query", true, Buffer::None, 0, 0, length + 1, false},
        {"size query ignores the count", true, Buffer::None, 7, 0, length + 1, false},
        {"exact size", true, Buffer::Given, length + 1, 0, length + 1, true},
        {"larger buffer", true, Buffer::Given, length + 9, 0, length + 1, true},
        {"too small by one", true, Buffer::Given, length, kErrBufferTooSmall, length, false},
        {"far too small", true, Buffer::Given, 1, kErrBufferTooSmall, 1, false},
        {"zero size with buffer", true, Buffer::Given, 0, kErrBufferTooSmall, 0, false},
        {"zero size before the tree", false, Buffer::Given, 0, kErrBufferTooSmall, 0, false},
        {"no tree, size query", false, Buffer::None, 0, kErrNoMapping, 0, false},
        {"no tree, buffer", false, Buffer::Given, length + 1, kErrNoMapping, length + 1, false},
    };
    constexpr char kUntouched = '#';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 32 spare bytes beyond the largest announced size (length + 9) reveal any write past the
        // announcement.
        std::vector<char> storage(length + 32, kUntouched);
        char* buffer = c.buffer == Buffer::Given ? storage.data() : nullptr;
        size_t size = c.size;
        EXPECT_EQ(c.result, writeParameterInfoXML(c.hasTree ? head : nullptr, "demo", buffer, &size));
        EXPECT_EQ(c.sizeAfter, size);
        // A copy fills the whole announced size: the document, then zeros. For size length + 9
        // that is length text bytes followed by 9 NULs.
        const size_t written = c.copied ? c.size : 0;
        if (c.copied) {
            EXPECT_TRUE(kelo::test::sameLines(document, std::string(storage.data(), length)));
            EXPECT_EQ(std::string(written - length, '\0'), std::string(storage.data() + length, written - length));
        }
        // Every byte past the written span, or the whole buffer when nothing was copied, must
        // still be '#'.
        EXPECT_EQ(std::string(storage.size() - written, kUntouched),
                  std::string(storage.data() + written, storage.size() - written));
    }

    char buffer[4] = {};
    // A null size pointer is rejected whether or not a buffer is given.
    EXPECT_EQ(kErrInvalidParameter, writeParameterInfoXML(head, "demo", nullptr, nullptr));
    EXPECT_EQ(kErrInvalidParameter, writeParameterInfoXML(head, "demo", buffer, nullptr));
}

}  // namespace
