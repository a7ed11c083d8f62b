/*
 * Drives `Fg_ConfigFileParser` entirely through files in a `TempDir`. Writing tests build a parser
 * with no path and false, then call `setSaveFile`, the writers and `closeFile` in that order, and
 * compare the bytes on disk with the expected text. Reading tests build a parser with a path and
 * true, then query the loaded text by port section or header key as text, int, double or 64-bit
 * integer. The cases pin down section scanning, quoting, number bases and saturation, line ends,
 * line and file size limits, write errors reported at the close, and refusal of special files
 * without blocking.
 */
#include "files/Fg_ConfigFileParser.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "SpecialFiles.h"
#include "TempDir.h"
#include "TextDiff.h"

namespace {

using kelo::test::sameLines;

// The text lookups return this for a missing key and also write "Error" into the caller's buffer.
// The numeric lookups are checked against -1 instead.
constexpr int kNotFound = Fg_ConfigFileParser::KeyNotFound;

// ---------------------------------------------------------------- writing

TEST(ConfigFileWriter, WritesHeaderAndPortSectionsByteForByte) {
    TempDir dir;
    const std::string path = dir.path("golden.mcf");
    // No file is read here; `setSaveFile` must open the target before any writer succeeds.
    Fg_ConfigFileParser parser(nullptr, nullptr, false);
    ASSERT_TRUE(parser.setSaveFile(path.c_str()));
    // Writes "[Kamerasektion]", a blank line and "ConfigFileVersion=2.0;", as the expected text
    // shows.
    EXPECT_TRUE(parser.writeConfigFileHeader());
    // `writeConfigFile` puts its text in single quotes; the int, double and 64-bit writers put the
    // value bare. Every line ends with ";" and LF.
    EXPECT_TRUE(parser.writeConfigFile("Hersteller", "Kelo"));
    EXPECT_TRUE(parser.writeConfigFile("Typ", "twin_frame_mosaic"));
    EXPECT_TRUE(parser.writeConfigFile("Version", "1.0"));
    EXPECT_TRUE(parser.writeConfigFileIntKey("LoadAppletId", 0));
    EXPECT_TRUE(parser.writeConfigFileIntKey("AktivePort", 0));
    // Each port section starts with a blank line and a heading whose letter follows the port
    // number: 0 gives "[Port A]", 1 gives "[Port B]".
    for (int port = 0; port < 2; ++port) {
        EXPECT_TRUE(parser.writeConfigFileByPort(port));
        // INT_MIN is written out in full as -2147483648.
        EXPECT_TRUE(parser.writeConfigFileIntKey("FG_WIDTH", port == 0 ? 1024 : INT_MIN));
        EXPECT_TRUE(parser.writeConfigFileDoubleKey("FG_GAIN", port == 0 ? 0.112 : 40.0));
        // Quotes inside a text are not escaped: "a'b=c;d" lands between quotes as it stands. A
        // reader running to the last "';" still gets the whole text back.
        EXPECT_TRUE(parser.writeConfigFile("FG_DEBUGFILE", port == 0 ? "" : "a'b=c;d"));
        // Both 64-bit extremes go out digit for digit: -4294967296 and ULLONG_MAX as
        // 18446744073709551615.
        EXPECT_TRUE(parser.writeConfigFileInt64Key("FG_DIFF", -4294967296LL));
        EXPECT_TRUE(parser.writeConfigFileUInt64Key("FG_U64", ULLONG_MAX));
    }
    EXPECT_TRUE(parser.closeFile());

    EXPECT_TRUE(
        sameLines("[Kamerasektion]\n"
                  "\n"
                  "ConfigFileVersion=2.0;\n"
                  "Hersteller='Kelo';\n"
                  "Typ='twin_frame_mosaic';\n"
                  "Version='1.0';\n"
                  "LoadAppletId=0;\n"
                  "AktivePort=0;\n"
                  "\n"
                  "[Port A]\n"
                  "FG_WIDTH=1024;\n"
                  "FG_GAIN=0.112;\n"
                  "FG_DEBUGFILE='';\n"
                  "FG_DIFF=-4294967296;\n"
                  "FG_U64=18446744073709551615;\n"
                  "\n"
                  "[Port B]\n"
                  "FG_WIDTH=-2147483648;\n"
                  "FG_GAIN=40;\n"
                  "FG_DEBUGFILE='a'b=c;d';\n"
                  "FG_DIFF=-4294967296;\n"
                  "FG_U64=18446744073709551615;\n",
                  readBytes(path)));
    // Port names need no open file and continue the letter sequence past the written ports.
    EXPECT_EQ(parser.getPortString(2), "[Port C]");
}

// Twelve significant digits, shortest form; what is read back is the value
// at that precision.
TEST(ConfigFileWriter, DoublesCarryTwelveSignificantDigitsAndReadBack) {
    struct Case {
        double value;
        const char* text;
        double readBack;
    };
    // The texts follow the %.12g rule. Exponent form is used below 1e-4 or from 1e12 up: 0.00001
    // gives "1e-05", while 123456789012 (exponent 11) stays fixed. 1234567890123 keeps 12 digits
    // and loses its last one. 999999999.9999999 rounds up to "1000000000".
    const std::vector<Case> cases = {
        {40.0, "40", 40.0},
        {0.112, "0.112", 0.112},
        {0.00001, "1e-05", 1e-05},
        {0.0001, "0.0001", 0.0001},
        {1.5e14, "1.5e+14", 1.5e14},
        {123456789012.0, "123456789012", 123456789012.0},
        {1234567890123.0, "1.23456789012e+12", 1.23456789012e+12},
        {999999999.9999999, "1000000000", 1e9},
        {-2.0 / 3.0, "-0.666666666667", -0.666666666667},
    };
    TempDir dir;
    const std::string path = dir.path("doubles.mcf");
    std::string expected = "\n[Port A]\n";
    {
        // The scope ends the writer after `closeFile`, so the file is complete before the reader
        // opens it.
        Fg_ConfigFileParser writer(nullptr, nullptr, false);
        ASSERT_TRUE(writer.setSaveFile(path.c_str()));
        // Opening a port section first puts every key under port 0. It also starts the file with
        // the blank line the expected text begins with.
        writer.writeConfigFileByPort(0);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const std::string key = "D" + std::to_string(i);
            writer.writeConfigFileDoubleKey(key.c_str(), cases[i].value);
            expected += key + "=" + cases[i].text + ";\n";
        }
        ASSERT_TRUE(writer.closeFile());
    }
    EXPECT_TRUE(sameLines(expected, readBytes(path)));

    // The comparison is exact, because the 12-digit text parses to the same double as the literal
    // in the table.
    Fg_ConfigFileParser reader(nullptr, path.c_str(), true);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        double value = 0;
        EXPECT_EQ(reader.parseDoubleKeySection(0, ("D" + std::to_string(i)).c_str(), &value), 0);
        EXPECT_EQ(value, cases[i].readBack) << cases[i].text;
    }
}

TEST(ConfigFileWriter, RefusesNamesWithoutMcfAndUncreatableFiles) {
    TempDir dir;
    Fg_ConfigFileParser parser(nullptr, nullptr, false);
    // The name check comes before the open, so a name without "mcf" leaves no file behind.
    EXPECT_FALSE(parser.setSaveFile(dir.path("settings.txt").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.path("settings.txt")));
    // A folder that does not exist makes the open fail, and a null name is refused.
    EXPECT_FALSE(parser.setSaveFile(dir.path("missing/settings.mcf").c_str()));
    EXPECT_FALSE(parser.setSaveFile(nullptr));
    // Nothing is open: every writer refuses.
    EXPECT_FALSE(parser.writeConfigFileHeader());
    EXPECT_FALSE(parser.writeConfigFileIntKey("FG_WIDTH", 1));
}

TEST(ConfigFileWriter, NullKeysAndTextsWriteNothing) {
    TempDir dir;
    const std::string path = dir.path("null.mcf");
    Fg_ConfigFileParser parser(nullptr, nullptr, false);
    ASSERT_TRUE(parser.setSaveFile(path.c_str()));
    // A null key or text makes the writer return false without writing. The file's own state is
    // untouched, so the close still succeeds and the file stays empty.
    EXPECT_FALSE(parser.writeConfigFile("FG_DEBUGFILE", nullptr));
    EXPECT_FALSE(parser.writeConfigFile(nullptr, "text"));
    EXPECT_FALSE(parser.writeConfigFileValue("FG_WIDTH", nullptr));
    EXPECT_FALSE(parser.writeConfigFileDoubleKey(nullptr, 1.0));
    // A refused argument is no write failure: the file itself is sound.
    EXPECT_TRUE(parser.closeFile());
    EXPECT_TRUE(sameLines("", readBytes(path)));
}

// The device accepts the open and refuses every write: each writer and the
// close must say so, so that a save can report it.
TEST(ConfigFileWriter, DetectsWriteErrors) {
    TempDir dir;
    const std::string path = dir.path("full.mcf");
    // /dev/full accepts the open and fails every write for lack of space. That lets the test see
    // each writer and the close report the failure.
    std::filesystem::create_symlink("/dev/full", path);
    Fg_ConfigFileParser parser(nullptr, nullptr, false);
    ASSERT_TRUE(parser.setSaveFile(path.c_str()));
    EXPECT_FALSE(parser.writeConfigFileHeader());
    EXPECT_FALSE(parser.writeConfigFile("Typ", "twin_frame_mosaic"));
    EXPECT_FALSE(parser.writeConfigFileByPort(0));
    EXPECT_FALSE(parser.writeConfigFileDoubleKey("FG_GAIN", 1.5));
    EXPECT_FALSE(parser.closeFile());
}

TEST(ConfigFileWriter, AFailedWriteIsReportedAtTheCloseEvenWhenIgnored) {
    TempDir dir;
    const std::string path = dir.path("full.mcf");
    std::filesystem::create_symlink("/dev/full", path);
    Fg_ConfigFileParser parser(nullptr, nullptr, false);
    ASSERT_TRUE(parser.setSaveFile(path.c_str()));
    // The result is ignored on purpose; the failure must still be remembered until `closeFile`.
    parser.writeConfigFileIntKey("FG_WIDTH", 1);
    EXPECT_FALSE(parser.closeFile());
    // The failure belonged to that file: a new file starts sound.
    ASSERT_TRUE(parser.setSaveFile(dir.path("fine.mcf").c_str()));
    EXPECT_TRUE(parser.writeConfigFileIntKey("FG_WIDTH", 1));
    EXPECT_TRUE(parser.closeFile());
}

// ---------------------------------------------------------------- files and names

TEST(ConfigFileNames, TypeCheckWantsMcfAnywhereCaseSensitive) {
    // "mcf" may stand anywhere in the name, so "settings.mcf.bak" passes, but the match is
    // case-sensitive.
    EXPECT_TRUE(Fg_ConfigFileParser::checkFileType("settings.mcf"));
    EXPECT_TRUE(Fg_ConfigFileParser::checkFileType("settings.mcf.bak"));
    EXPECT_FALSE(Fg_ConfigFileParser::checkFileType("SETTINGS.MCF"));
    EXPECT_FALSE(Fg_ConfigFileParser::checkFileType("settings.txt"));
    EXPECT_FALSE(Fg_ConfigFileParser::checkFileType(nullptr));
    EXPECT_FALSE(Fg_ConfigFileParser::checkFileExist(nullptr));
}

TEST(ConfigFileNames, OnlyExistingMcfFilesAreOpened) {
    TempDir dir;
    const std::string body = "[Port A]\nFG_WIDTH=5;\n";
    const std::string wrongName = dir.write("settings.txt", body);
    const std::string missing = dir.path("missing.mcf");
    for (const std::string& path : {wrongName, missing}) {
        // Loading needs both a name holding "mcf" and an existing file. Either miss leaves nothing
        // loaded, and every text lookup answers `kNotFound` with "Error".
        Fg_ConfigFileParser parser(nullptr, path.c_str(), true);
        char text[256];
        EXPECT_EQ(parser.parseKeySection(0, "FG_WIDTH", text), kNotFound) << path;
        EXPECT_STREQ(text, "Error");
    }
    EXPECT_FALSE(Fg_ConfigFileParser::checkFileExist(missing.c_str()));
    // With no path at all, an int lookup answers -1 and leaves the caller's 7 unchanged.
    Fg_ConfigFileParser nothing(nullptr, nullptr, true);
    int value = 7;
    EXPECT_EQ(nothing.parseIntKeySection(0, "FG_WIDTH", &value), -1);
    EXPECT_EQ(value, 7);
}

// ---------------------------------------------------------------- reading

const char* const kFixture =
    "[Kamerasektion]\n"
    "\n"
    "ConfigFileVersion=2.0;\n"
    "Hersteller='Kelo';\n"
    "Typ='twin_frame_mosaic';\n"
    "AktivePort=3;\n"
    "\n"
    "[Port A]\n"
    "FG_WIDTH_MAX=4096;\n"
    " FG_HEIGHT=5;\n"
    "FG_XOFFSET =6;\n"
    "FG_WIDTH=1024;\n"
    "FG_WIDTH=2048;\n"
    "FG_TEXT='a=b;c';\n"
    "FG_EMPTY1='';\n"
    "FG_EMPTY2=;\n"
    "FG_NOSEMI=7\n"
    "FG_BIG=2147483648;\n"
    "FG_NEGBIG=-99999999999;\n"
    "FG_HUGE=4294967296;\n"
    "FG_HUGER=99999999999999999999;\n"
    "FG_FRAC=1.5;\n"
    "FG_SPACED=  -42;\n"
    "FG_WORD=abc;\n"
    "FG_ERRORTEXT='NoError';\n"
    "FG_D1=0.112;\n"
    "FG_D2=1e-05;\n"
    "FG_D3=0x1p3;\n"
    "FG_D4= -2.5E+3;\n"
    "FG_HEX=0x10;\n"
    "FG_OCT=010;\n"
    "FG_MINUS=-1;\n"
    "\n"
    "[Port B]\n"
    "FG_ONLY_B=9;\n"
    "FG_WIDTH=640;\n"
    "FG_LAST=";

// Each test gets a fresh folder and its own copy of `kFixture`, so no test can see another's
// files.
class ConfigFileReader : public ::testing::Test {
protected:
    void SetUp() override { path = dir.write("fixture.mcf", kFixture); }

    TempDir dir;
    std::string path;
};

TEST_F(ConfigFileReader, TextLookupsFollowTheSectionRules) {
    struct Case {
        int port;
        const char* key;
        int result;
        const char* value;
    };
    // A lookup scans from its port's heading to the end of the file, not just to the next heading.
    // So port 0 finds "FG_ONLY_B" under "[Port B]", while port 1 never looks back into "[Port A]".
    // A key counts only at the very start of a line and directly before "=".
    const std::vector<Case> cases = {
        {0, "FG_WIDTH", 0, "1024"},  // the first of two lines counts
        {1, "FG_WIDTH", 0, "640"},
        {0, "FG_ONLY_B", 0, "9"},                // read on through the next section
        {1, "FG_TEXT", kNotFound, "Error"},      // the last section has no successor
        {0, "FG_HEIGHT", kNotFound, "Error"},    // a blank before the key
        {0, "FG_XOFFSET", kNotFound, "Error"},   // a blank before "="
        {0, "FG_WIDTH_MA", kNotFound, "Error"},  // the key must end at "="
        {0, "FG_TEXT", 0, "a=b;c"},              // a quoted text runs to the last "';"
        {0, "FG_EMPTY1", 0, ""},
        {0, "FG_EMPTY2", 0, ""},
        {0, "FG_NOSEMI", 0, "7\n"},  // no closing ";": the line end stays
        {1, "FG_LAST", 0, ""},       // "KEY=" at the end without LF
        {0, "fg_width", kNotFound, "Error"},
        {2, "FG_WIDTH", kNotFound, "Error"},  // no section [Port C]
    };
    Fg_ConfigFileParser parser(nullptr, path.c_str(), true);
    for (const Case& c : cases) {
        // The buffer is preset so a miss can be seen overwriting it with "Error". Only the
        // null-key call below leaves it unchanged.
        char text[256] = "untouched";
        EXPECT_EQ(parser.parseKeySection(c.port, c.key, text), c.result) << c.key;
        EXPECT_STREQ(text, c.value) << c.key;
    }
    char text[256] = "untouched";
    EXPECT_EQ(parser.parseKeySection(0, nullptr, text), -1);
    EXPECT_STREQ(text, "untouched");
    // A null section pointer makes `parseKey` answer `kNotFound`.
    EXPECT_EQ(parser.parseKey(nullptr, "FG_WIDTH", text), kNotFound);
}

TEST_F(ConfigFileReader, HeaderKeys) {
    Fg_ConfigFileParser parser(nullptr, path.c_str(), true);
    char text[256];
    // Header text lookups strip the quotes: "Typ='twin_frame_mosaic';" yields twin_frame_mosaic.
    EXPECT_EQ(parser.parseKeyFromLine("Typ", text), 0);
    EXPECT_STREQ(text, "twin_frame_mosaic");
    EXPECT_EQ(parser.parseKeyFromLine("Hersteller", text), 0);
    EXPECT_STREQ(text, "Kelo");
    EXPECT_EQ(parser.parseKeyFromLine("Nowhere", text), kNotFound);
    EXPECT_STREQ(text, "Error");
    EXPECT_EQ(parser.parseKeyFromLine(nullptr, text), kNotFound);
    int value = 0;
    EXPECT_EQ(parser.parseIntKeyFromHeader("AktivePort", &value), 0);
    EXPECT_EQ(value, 3);
}

// A heading counts at the start of a line, after blanks or tabs; texts
// holding headings, as an applet writes them, leave every section where it
// is.
TEST(ConfigFileReaderHeadings, CountAtTheStartOfALineAfterBlanks) {
    TempDir dir;
    // The first two lines stand before any heading. The "[Kamerasektion]" inside a text is not at
    // a line start, so the header begins at the real heading and AktivePort reads 3, not 9.
    const std::string path = dir.write("headings.mcf",
                                       "Note='x[Kamerasektion]\n"
                                       "AktivePort=9;\n"
                                       "[Kamerasektion]\n"
                                       "AktivePort=3;\n"
                                       "\n"
                                       "[Port A]\n"
                                       "FG_DEBUGFILE='x[Port B]y.raw';\n"
                                       "FG_NOTE='[Port C]';\n"
                                       "FG_WIDTH=512;\n"
                                       " [Port C]\n"
                                       "FG_HEIGHT=7;\n"
                                       "\t [Port D] follows\n"
                                       "FG_WIDTH=128;\n"
                                       "\n"
                                       "[Port B]\n"
                                       "FG_DEBUGFILE='[Port B]';\n"
                                       "FG_WIDTH=256;\n"
                                       "FG_NOTE=[Port E];\n"
                                       "FG_WIDTH=64;\n");
    Fg_ConfigFileParser parser(nullptr, path.c_str(), true);
    struct Case {
        int port;
        const char* key;
        int result;
        int value;
    };
    // Worked through the file: port 2's heading is " [Port C]". Its scan passes the "[Port D]"
    // line and finds FG_WIDTH=128. Port 3 starts at the tabbed heading, after FG_HEIGHT, so that
    // key is missed. "[Port E]" only appears as a value, so port 4 has no heading.
    const Case cases[] = {
        {0, "FG_WIDTH", 0, 512},  {1, "FG_WIDTH", 0, 256},  // not from the text of port A's FG_DEBUGFILE
        {2, "FG_WIDTH", 0, 128},                            // the indented heading, not FG_NOTE's text
        {2, "FG_HEIGHT", 0, 7},   {3, "FG_WIDTH", 0, 128},  // after a tab and a blank, text after it
        {3, "FG_HEIGHT", -1, -1},                           // its line stands above the heading
        {4, "FG_WIDTH", -1, -1},                            // a bare value is no heading either
    };
    for (const Case& c : cases) {
        int value = -1;
        // On a miss the int lookup answers -1 and leaves the preset -1 in place.
        EXPECT_EQ(parser.parseIntKeySection(c.port, c.key, &value), c.result) << c.port << " " << c.key;
        EXPECT_EQ(value, c.value) << c.port << " " << c.key;
    }
    int header = 0;
    EXPECT_EQ(parser.parseIntKeyFromHeader("AktivePort", &header), 0);
    EXPECT_EQ(header, 3);
    char text[256];
    // Texts holding bracketed headings come back whole.
    EXPECT_EQ(parser.parseKeySection(0, "FG_DEBUGFILE", text), 0);
    EXPECT_STREQ(text, "x[Port B]y.raw");
    EXPECT_EQ(parser.parseKeySection(1, "FG_DEBUGFILE", text), 0);
    EXPECT_STREQ(text, "[Port B]");
}

TEST_F(ConfigFileReader, IntegersSaturateTo32BitsOnEveryTarget) {
    struct Case {
        int port;
        const char* key;
        int result;
        int value;
    };
    constexpr int untouched = 12345;
    // Out-of-range values clamp to INT_MAX or INT_MIN; 2^32 and a 20-digit number both give
    // INT_MAX. Digits stop at the first non-digit: "1.5" gives 1, "0x10" gives 0, "010" gives 10.
    // Leading blanks are skipped. The quoted 'NoError' is refused with -1 though the key exists,
    // and port 1 cannot see port A's FG_TEXT.
    const std::vector<Case> cases = {
        {0, "FG_WIDTH", 0, 1024},      {1, "FG_WIDTH", 0, 640},
        {0, "FG_BIG", 0, INT_MAX},     {0, "FG_NEGBIG", 0, INT_MIN},
        {0, "FG_HUGE", 0, INT_MAX},   // 2^32 must not wrap to 0
        {0, "FG_HUGER", 0, INT_MAX},  // beyond 64 bits as well
        {0, "FG_FRAC", 0, 1},          {0, "FG_SPACED", 0, -42},
        {0, "FG_WORD", 0, 0},                                // no number is no error
        {0, "FG_EMPTY2", 0, 0},        {0, "FG_HEX", 0, 0},  // base 10 only
        {0, "FG_OCT", 0, 10},          {0, "FG_ERRORTEXT", -1, untouched},
        {1, "FG_TEXT", -1, untouched}, {0, nullptr, -1, untouched},
    };
    Fg_ConfigFileParser parser(nullptr, path.c_str(), true);
    for (const Case& c : cases) {
        int value = untouched;
        EXPECT_EQ(parser.parseIntKeySection(c.port, c.key, &value), c.result) << (c.key ? c.key : "null");
        EXPECT_EQ(value, c.value) << (c.key ? c.key : "null");
    }
}

TEST_F(ConfigFileReader, DoublesInSeveralForms) {
    struct Case {
        const char* key;
        int result;
        double value;
    };
    // Hex floats and exponents are accepted: "0x1p3" is 8, " -2.5E+3" is -2500. A word gives 0.0
    // with success, but 'NoError' answers -1 and leaves -7.
    const std::vector<Case> cases = {
        {"FG_D1", 0, 0.112},     {"FG_D2", 0, 1e-05}, {"FG_D3", 0, 8.0},          {"FG_D4", 0, -2500.0},
        {"FG_WIDTH", 0, 1024.0}, {"FG_WORD", 0, 0.0}, {"FG_ERRORTEXT", -1, -7.0},
    };
    Fg_ConfigFileParser parser(nullptr, path.c_str(), true);
    for (const Case& c : cases) {
        double value = -7.0;
        EXPECT_EQ(parser.parseDoubleKeySection(0, c.key, &value), c.result) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
}

TEST_F(ConfigFileReader, SixtyFourBitIntegers) {
    Fg_ConfigFileParser parser(nullptr, path.c_str(), true);
    long long signedValue = -7;
    // Unlike the 32-bit reader, the 64-bit ones detect the base from the prefix: "0x10" is 16 and
    // "010" is octal 8.
    EXPECT_EQ(parser.parseInt64KeySection(0, "FG_HEX", &signedValue), 0);
    EXPECT_EQ(signedValue, 16);
    EXPECT_EQ(parser.parseInt64KeySection(0, "FG_OCT", &signedValue), 0);
    EXPECT_EQ(signedValue, 8);
    EXPECT_EQ(parser.parseInt64KeySection(0, "FG_NEGBIG", &signedValue), 0);
    EXPECT_EQ(signedValue, -99999999999LL);
    // Unlike the 32-bit reader, a value with no number answers 0 but keeps the previous result
    // instead of writing 0.
    EXPECT_EQ(parser.parseInt64KeySection(0, "FG_WORD", &signedValue), 0);
    EXPECT_EQ(signedValue, -99999999999LL);  // no number leaves the value

    unsigned long long unsignedValue = 7;
    EXPECT_EQ(parser.parseUInt64KeySection(0, "FG_HUGE", &unsignedValue), 0);
    EXPECT_EQ(unsignedValue, 4294967296ULL);
    // "-1" read unsigned wraps to ULLONG_MAX, as `strtoull` does.
    EXPECT_EQ(parser.parseUInt64KeySection(0, "FG_MINUS", &unsignedValue), 0);
    EXPECT_EQ(unsignedValue, ULLONG_MAX);
    EXPECT_EQ(parser.parseUInt64KeySection(0, "FG_WORD", &unsignedValue), 0);
    EXPECT_EQ(unsignedValue, ULLONG_MAX);
    EXPECT_EQ(parser.parseUInt64KeySection(1, "FG_TEXT", &unsignedValue), -1);
}

// A file with CR LF line ends: the header heading includes its LF and is
// not found, the port sections read as usual.
TEST(ConfigFileReaderLineEnds, CrLfHidesTheHeaderOnly) {
    TempDir dir;
    const std::string path = dir.write("crlf.mcf",
                                       "[Kamerasektion]\r\n\r\nConfigFileVersion=2.0;\r\nTyp='mono';\r\n"
                                       "AktivePort=0;\r\n\r\n[Port A]\r\nFG_WIDTH=64;\r\nFG_GAIN=1.5;\r\n"
                                       "FG_DEBUGFILE='x.raw';\r\n");
    Fg_ConfigFileParser parser(nullptr, path.c_str(), true);
    int value = -1;
    // The header heading line ends in CR before its LF, so the heading never matches and the
    // header int lookup fails.
    EXPECT_EQ(parser.parseIntKeyFromHeader("AktivePort", &value), -1);
    EXPECT_EQ(parser.parseIntKeySection(0, "FG_WIDTH", &value), 0);
    EXPECT_EQ(value, 64);
    double gain = 0;
    EXPECT_EQ(parser.parseDoubleKeySection(0, "FG_GAIN", &gain), 0);
    EXPECT_EQ(gain, 1.5);
    char text[256];
    EXPECT_EQ(parser.parseKeySection(0, "FG_DEBUGFILE", text), 0);
    EXPECT_STREQ(text, "x.raw");
    // Header text keys are searched line by line, not inside the header section, so "Typ" is still
    // found.
    EXPECT_EQ(parser.parseKeyFromLine("Typ", text), 0);
    EXPECT_STREQ(text, "mono");
}

TEST(ConfigFileReaderLineEnds, UnquotedHeaderTextKeepsItsTail) {
    TempDir dir;
    const std::string path = dir.write("bare.mcf", "[Kamerasektion]\n\nTyp=name;\n");
    Fg_ConfigFileParser parser(nullptr, path.c_str(), true);
    char text[256];
    EXPECT_EQ(parser.parseKeyFromLine("Typ", text), 0);
    // Unlike port lookups, an unquoted header text keeps its ";" and line end.
    EXPECT_STREQ(text, "name;\n");
}

// Lines are read whole, whatever their length up to the line limit; a
// value is copied out only when it fits the caller's buffer.
TEST(ConfigFileReaderLineEnds, LongLinesAreReadWhole) {
    TempDir dir;
    const std::string filler(246, 'x');
    const std::string huge(1000, 'y');
    const std::string path =
        dir.write("long.mcf", "\n[Port A]\nFG_LONG='" + filler + "FG_SNEAK=5;\n" + "FG_HUGE='" + huge + "';\n");
    Fg_ConfigFileParser parser(nullptr, path.c_str(), true);
    ASSERT_TRUE(parser.isLoaded());
    char text[1024];
    EXPECT_EQ(parser.parseKeySection(0, "FG_LONG", text), 0);
    EXPECT_EQ(std::string(text), filler + "FG_SNEAK");
    int value = 0;
    EXPECT_EQ(parser.parseIntKeySection(0, "FG_SNEAK", &value), -1) << "no line starts with it";
    EXPECT_EQ(parser.parseKeySection(0, "FG_HUGE", text), kNotFound) << "does not fit 256 bytes";
    EXPECT_STREQ(text, "Error");
    EXPECT_EQ(parser.parseKeySection(0, "FG_HUGE", text, sizeof text), 0);
    EXPECT_EQ(std::string(text), huge);
}

// No line makes a file unreadable by its length; one longer than the
// longest key line is no key line (nor a header text line) and the lines
// after it read as usual. A file beyond the file limit is not read at all,
// never cut.
TEST(ConfigFileReaderLineEnds, LimitsOfLinesAndFiles) {
    constexpr std::size_t lineLimit = Fg_ConfigFileParser::MaxKeyLineBytes;
    constexpr std::size_t fileLimit = Fg_ConfigFileParser::MaxFileBytes;
    const std::string head = "[Port A]\nFG_WIDTH=5;\n";
    // A key line of `length` bytes before its line end, and its value.
    const auto padValue = [](std::size_t length) { return std::string(length - 8, 'p'); };
    const auto padLine = [&](std::size_t length) { return "FG_PAD=" + padValue(length) + ";"; };
    const std::string later = "FG_PAD=later;\n";
    const struct {
        const char* what;
        std::string bytes;
        bool loaded;
        std::string pad;  // FG_PAD's value; "Error" when there is none
    } cases[] = {
        {"longest key line", head + padLine(lineLimit) + "\n" + later, true, padValue(lineLimit)},
        {"line one byte longer", head + padLine(lineLimit + 1) + "\n" + later, true, "later"},
        {"70,001-character comment line", "# " + std::string(69999, 'c') + "\n" + head + later, true, "later"},
        {"line of a megabyte", head + padLine(std::size_t(1) << 20) + "\n" + later, true, "later"},
        {"longest key line at the end without LF", head + padLine(lineLimit), true, padValue(lineLimit)},
        {"longer line at the end without LF", head + padLine(lineLimit + 1), true, "Error"},
        {"largest file", head + std::string(fileLimit - head.size(), '\n'), true, "Error"},
        {"file one byte larger", head + std::string(fileLimit - head.size() + 1, '\n'), false, "Error"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.write("limits.mcf", c.bytes);
        Fg_ConfigFileParser parser(nullptr, path.c_str(), true);
        EXPECT_EQ(parser.isLoaded(), c.loaded) << c.what;
        int value = 0;
        EXPECT_EQ(parser.parseIntKeySection(0, "FG_WIDTH", &value), c.loaded ? 0 : -1) << c.what;
        EXPECT_EQ(value, c.loaded ? 5 : 0) << c.what;
        std::string pad;
        // The string overload follows the same rules as the buffer one, including "Error" on a
        // miss.
        EXPECT_EQ(parser.parseKeySection(0, "FG_PAD", pad), c.pad == "Error" ? kNotFound : 0) << c.what;
        EXPECT_TRUE(pad == c.pad) << c.what;
        // A header text key is looked for in every line that may be a key
        // line, wherever it stands: the long lines hold "FG_PAD" too.
        if (c.pad == "later") {
            char text[256];
            EXPECT_EQ(parser.parseKeyFromLine("FG_PAD", text), 0) << c.what;
            // The unquoted text keeps its ";" and LF, as in the header text case.
            EXPECT_STREQ(text, "later;\n") << c.what;
        }
    }
}

// Only regular files are read; a FIFO without a writer or an endless device
// is refused at once instead of blocking the reader.
TEST(ConfigFileNames, SpecialFilesAreRefusedWithoutBlocking) {
    TempDir dir;
    // A FIFO, a link to /dev/zero and a folder, all named with ".mcf". Opening the FIFO for
    // reading would block with no writer, and /dev/zero never ends. Both the existence check and
    // the loading constructor must turn them down before reading.
    for (const std::string& path : specialFiles(dir, ".mcf")) {
        EXPECT_FALSE(Fg_ConfigFileParser::checkFileExist(path.c_str())) << path;
        EXPECT_FALSE(Fg_ConfigFileParser(nullptr, path.c_str(), true).isLoaded()) << path;
    }
}

}  // namespace
