/*
 * Exercises Fg_LutFileParser on real files in a TempDir: writing gray, colour and knee tables and
 * matrices byte for byte, refusing null arguments and failing writes, round trips, and the rules
 * by which hand-written or damaged files are read. Table and KneeTable wrap the parser's C records
 * and own their entries in malloc memory, so a record the parser fills or empties during a read is
 * released by its destructor. Records are built per test or per case, and the table-driven tests
 * reuse one file path, rewriting it for each case.
 */
#include "files/Fg_LutFileParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "SpecialFiles.h"
#include "TempDir.h"
#include "TextDiff.h"

namespace {

using kelo::test::sameLines;

// Error codes the parser returns; success is 0 throughout these tests.
constexpr int kFileError = Fg_LutFileParser::FileError;
constexpr int kDamaged = Fg_LutFileParser::DamagedFile;

// Copies of the entries in memory of the kind the parser releases.
template <typename Value>
Value* allocateCopy(const std::vector<Value>& entries) {
    // An empty list gives a null pointer, matching what the reader leaves in a record with no
    // entries (checked at the end of SoundFilesReadAsListed).
    if (entries.empty()) return nullptr;
    // Allocated with malloc to pair with the std::free in the destructors below.
    auto* copy = static_cast<Value*>(std::malloc(entries.size() * sizeof(Value)));
    std::copy(entries.begin(), entries.end(), copy);
    return copy;
}

// A lookup-table record that owns its entries.
struct Table : LookupTable_s {
    // The parameters come in the order id, format, number, while the record is laid out values,
    // id, count, format, number; the count is always the list's size.
    explicit Table(const std::vector<std::int32_t>& entries = {}, std::int32_t tableId = 0,
                   std::int32_t tableFormat = 0, std::uint8_t tableNumber = 0)
        : LookupTable_s{allocateCopy(entries), tableId, static_cast<std::uint32_t>(entries.size()), tableFormat,
                        tableNumber} {}
    // Copying is deleted because two copies would free the same values buffer.
    Table(const Table&) = delete;
    // Frees whatever values holds when the test ends, including buffers the parser allocated
    // during a read.
    ~Table() { std::free(values); }
    // With values null and a count of 0 this yields an empty vector, which is how failed and empty
    // reads are compared.
    std::vector<std::int32_t> entries() const { return {values, values + nrOfElements}; }
};

// Owning wrapper for a knee table record: values and a count, with no id, format or number keys.
struct KneeTable : KneeLookupTable_s {
    // A table to read into: the caller names the count of a knee table.
    struct Count {
        std::uint32_t entries;
    };
    // Values start null; getLutFromFile allocates count entries and fills them.
    explicit KneeTable(Count count) : KneeLookupTable_s{nullptr, count.entries} {}
    explicit KneeTable(const std::vector<double>& entries)
        : KneeLookupTable_s{allocateCopy(entries), static_cast<std::uint32_t>(entries.size())} {}
    KneeTable(const KneeTable&) = delete;
    ~KneeTable() { std::free(values); }
    std::vector<double> entries() const { return {values, values + nrOfElements}; }
};

// ---------------------------------------------------------------- writing

TEST(LutFileWriter, WritesEveryFormByteForByte) {
    // Each save lambda builds its records locally, so they are freed right after the file is
    // written.
    struct Case {
        const char* name;
        std::function<int(Fg_LutFileParser&, const char*)> save;
        const char* bytes;
    };
    const std::vector<Case> cases = {
        {"gray",
         [](Fg_LutFileParser& parser, const char* path) {
             // id 3, with format and number left at 0, so the expected text lists id=3,
             // nrOfElements=3, format=0, number=0, then one index,value line per entry.
             Table gray({5, -3, 1200}, 3);
             return parser.saveLutToFile(path, &gray);
         },
         "# Lut data file v1.1\n\n\n\n[gray]\n\nid=3;\nnrOfElements=3;\nformat=0;\nnumber=0;\n0,5;\n1,-3;\n2,1200;\n"},
        {"empty gray",
         [](Fg_LutFileParser& parser, const char* path) {
             // An empty table still writes all four keys and no entry lines; number 255 shows the
             // byte is written unsigned.
             Table gray({}, 3, 7, 255);
             return parser.saveLutToFile(path, &gray);
         },
         "# Lut data file v1.1\n\n\n\n[gray]\n\nid=3;\nnrOfElements=0;\nformat=7;\nnumber=255;\n"},
        {"colour",
         [](Fg_LutFileParser& parser, const char* path) {
             Table red({1, 2}, 0), green({3}, 1), blue({-4, 5}, 2);
             // A colour file carries one v1.1 header and puts two blank lines between sections.
             return parser.saveLutToFile(path, &red, &green, &blue);
         },
         "# Lut data file v1.1\n\n"
         "[red]\n\nid=0;\nnrOfElements=2;\nformat=0;\nnumber=0;\n0,1;\n1,2;\n\n\n"
         "[green]\n\nid=1;\nnrOfElements=1;\nformat=0;\nnumber=0;\n0,3;\n\n\n"
         "[blue]\n\nid=2;\nnrOfElements=2;\nformat=0;\nnumber=0;\n0,-4;\n1,5;\n"},
        {"knee",
         [](Fg_LutFileParser& parser, const char* path) {
             // Knee values are written with twelve decimals, so 1e-13 comes out as 0.000000000000.
             KneeTable knee({0.5, -1.25, 1e-13});
             return parser.saveLutToFile(path, &knee, "[knee]");
         },
         "# KneeLut data file v1.0\n\n[knee]\n\n0,0.500000000000;\n1,-1.250000000000;\n2,0.000000000000;\n"},
        {"colour knee",
         [](Fg_LutFileParser& parser, const char* path) {
             KneeTable red(std::vector<double>{1.0}), green(std::vector<double>{}), blue({2.5, 3.0});
             // Three knee tables give a v1.1 header where a single knee table gives v1.0; the
             // empty green table writes its heading and blank lines only.
             return parser.saveLutToFile(path, &red, &green, &blue);
         },
         "# KneeLut data file v1.1\n\n[red]\n\n0,1.000000000000;\n\n\n[green]\n\n\n\n"
         "[blue]\n\n0,2.500000000000;\n1,3.000000000000;\n"},
        {"matrix",
         [](Fg_LutFileParser& parser, const char* path) {
             const int values[] = {7, -8};
             // The header text is written as given, followed by the count key and the entries.
             return parser.saveMatrixToFile(path, "# matrix\n", values, 2);
         },
         "# matrix\nnrOfElements=2;\n0,7;\n1,-8;\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // Every case writes to the same path, so each save has to replace the previous file's
        // contents for the comparison to hold.
        const std::string path = dir.path("written.lut");
        Fg_LutFileParser parser;
        EXPECT_EQ(c.save(parser, path.c_str()), 0) << c.name;
        EXPECT_TRUE(sameLines(c.bytes, readBytes(path))) << c.name;
    }
}

TEST(LutFileWriter, RefusesNullArgumentsBeforeCreatingTheFile) {
    TempDir dir;
    const std::string path = dir.path("refused.lut");
    Table gray({1}, 3);
    Table noEntries;
    // A count of 4 with null values must be refused rather than read through a null pointer.
    noEntries.nrOfElements = 4;  // claims entries it does not have
    KneeTable knee(std::vector<double>{1.0});
    Fg_LutFileParser parser;
    EXPECT_EQ(parser.saveLutToFile(nullptr, &gray), kFileError);
    EXPECT_EQ(parser.saveLutToFile(path.c_str(), static_cast<const LookupTable_s*>(nullptr)), kFileError);
    EXPECT_EQ(parser.saveLutToFile(path.c_str(), &noEntries), kFileError);
    // A colour save needs all three tables; a null blue is refused.
    EXPECT_EQ(parser.saveLutToFile(path.c_str(), &gray, &gray, nullptr), kFileError);
    // A knee table needs its section name.
    EXPECT_EQ(parser.saveLutToFile(path.c_str(), &knee, nullptr), kFileError);
    EXPECT_EQ(parser.saveMatrixToFile(path.c_str(), "text", nullptr, 3), kFileError);
    // A matrix needs its header text even when it has no entries.
    EXPECT_EQ(parser.saveMatrixToFile(path.c_str(), nullptr, nullptr, 0), kFileError);
    // None of the refusals above left a file behind, so each argument check comes before the file
    // is opened.
    EXPECT_FALSE(std::filesystem::exists(path));
    // A path in a missing directory cannot be opened and gives the same error.
    EXPECT_EQ(parser.saveLutToFile(dir.path("missing/x.lut").c_str(), &gray), kFileError);
}

// /dev/full opens for writing but every write to it fails for lack of space, so these cases pass
// only if each save notices a failed write or close.
TEST(LutFileWriter, DetectsWriteErrors) {
    Table gray({1, 2}, 3), red({1}, 0), green({2}, 1), blue({3}, 2);
    KneeTable knee(std::vector<double>{1.0});
    const int values[] = {1};
    Fg_LutFileParser parser;
    EXPECT_EQ(parser.saveLutToFile("/dev/full", &gray), kFileError);
    EXPECT_EQ(parser.saveLutToFile("/dev/full", &red, &green, &blue), kFileError);
    EXPECT_EQ(parser.saveLutToFile("/dev/full", &knee, "[knee]"), kFileError);
    EXPECT_EQ(parser.saveMatrixToFile("/dev/full", "m\n", values, 1), kFileError);
}

// ---------------------------------------------------------------- round trips

TEST(LutFileRoundTrip, GrayTableOfFullSize) {
    // Entries run from -3000 upward in steps of 7 (entry 16383 would be 111681), and the last is
    // set to INT32_MIN to check that the most negative value survives.
    std::vector<std::int32_t> entries(16384);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = static_cast<std::int32_t>(i * 7) - 3000;
    entries.back() = INT32_MIN;
    TempDir dir;
    const std::string path = dir.path("gray.lut");
    Table written(entries, 3, 0, 0);
    Fg_LutFileParser parser;
    ASSERT_EQ(parser.saveLutToFile(path.c_str(), &written), 0);

    // A default Table has null values and count 0; the read allocates 16384 entries into it.
    Table read;
    // A fresh parser reads, so the round trip does not rest on state left in the writer.
    ASSERT_EQ(Fg_LutFileParser().getLutFromFile(path.c_str(), &read, "[gray]"), 0);
    EXPECT_EQ(read.id, 3);
    EXPECT_EQ(read.nrOfElements, 16384u);
    EXPECT_EQ(read.format, 0);
    EXPECT_EQ(read.number, 0);
    EXPECT_EQ(read.entries(), entries);
}

// Each table keeps its own keys and entries.
TEST(LutFileRoundTrip, ColourTablesKeepTheirOwnKeys) {
    TempDir dir;
    const std::string path = dir.path("colour.lut");
    // Distinct formats and numbers per table, including format -1 and number 200, show that no key
    // from one section leaks into another.
    Table red({10, 11, 12}, 0, 5, 7), green({20}, 1), blue({30, 31}, 2, -1, 200);
    ASSERT_EQ(Fg_LutFileParser().saveLutToFile(path.c_str(), &red, &green, &blue), 0);

    Table r, g, b;
    ASSERT_EQ(Fg_LutFileParser().getLutFromFile(path.c_str(), &r, &g, &b), 0);
    const Table* written[] = {&red, &green, &blue};
    const Table* read[] = {&r, &g, &b};
    for (int colour = 0; colour < 3; ++colour) {
        EXPECT_EQ(read[colour]->id, written[colour]->id);
        EXPECT_EQ(read[colour]->format, written[colour]->format);
        EXPECT_EQ(read[colour]->number, written[colour]->number);
        EXPECT_EQ(read[colour]->entries(), written[colour]->entries());
    }
}

TEST(LutFileRoundTrip, KneeTables) {
    TempDir dir;
    const std::string one = dir.path("knee.lut");
    const std::string three = dir.path("knees.lut");
    // 1234.0000000000001 written with twelve decimals reads back as exactly 1234.0, so knee round
    // trips keep twelve decimals only.
    KneeTable knee({0.125, -3.5, 1234.0000000000001});
    KneeTable red(std::vector<double>{1.5}), green({2.5, 2.75}), blue(std::vector<double>{});
    Fg_LutFileParser parser;
    ASSERT_EQ(parser.saveLutToFile(one.c_str(), &knee, "[knee]"), 0);
    ASSERT_EQ(parser.saveLutToFile(three.c_str(), &red, &green, &blue), 0);

    // A knee file holds no count, so the caller's count of 3 decides how many entries are read.
    KneeTable readKnee(KneeTable::Count{3});
    ASSERT_EQ(parser.getLutFromFile(one.c_str(), &readKnee, "[knee]"), 0);
    EXPECT_EQ(readKnee.entries(), (std::vector<double>{0.125, -3.5, 1234.0}));
    // g asks for 3 entries where the file lists 2, and b asks for none, which leaves its values
    // null.
    KneeTable r(KneeTable::Count{1}), g(KneeTable::Count{3}), b(KneeTable::Count{0});
    ASSERT_EQ(parser.getLutFromFile(three.c_str(), &r, &g, &b), 0);
    EXPECT_EQ(r.entries(), std::vector<double>{1.5});
    EXPECT_EQ(g.entries(), (std::vector<double>{2.5, 2.75, 0.0}));  // the unlisted entry is 0
    EXPECT_EQ(b.values, nullptr);
}

// ---------------------------------------------------------------- reading

// count entries, all 0 but the last.
std::vector<std::int32_t> lastOf(std::size_t count, std::int32_t last) {
    // count must be at least 1, since back() on an empty vector is undefined.
    std::vector<std::int32_t> entries(count);
    entries.back() = last;
    return entries;
}

TEST(LutFileReader, SoundFilesReadAsListed) {
    // Expected record after a successful read; format and section are set only by the cases near
    // the end of the list.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::int32_t> entries;
        std::int32_t id;
        // number is a byte, so a written value keeps only its low eight bits: 300 reads as 300 -
        // 256 = 44.
        std::uint8_t number;
        std::int32_t format = 0;
        const char* section = "[gray]";
    };
    // Three tables, each with keys of its own.
    const std::string ownKeys =
        "[red]\nid=0;\nnrOfElements=1;\nformat=5;\nnumber=7;\n0,1;\n"
        "[green]\nid=1;\nnrOfElements=2;\nformat=6;\nnumber=8;\n0,2;\n1,3;\n"
        "[blue]\nid=2;\nnrOfElements=1;\nformat=9;\nnumber=10;\n0,4;\n";
    // Most keys in the red section only, the format in the blue one.
    const std::string sharedKeys =
        "# Lut data file v1.1\n[red]\nid=0;\nnrOfElements=2;\nnumber=7;\n0,1;\n"
        "[green]\n0,2;\n1,3;\n[blue]\nid=2;\nformat=9;\n1,4;\n";
    // Some traced values: index 11 is read whole, so it lands at 11, not at 1; "2147483648" and
    // "-99999999999" saturate to INT32_MAX and INT32_MIN; "016384" is decimal 16384, and "0x10"
    // stops at the x and reads 0; a count that is no number or empty reads 0, giving no entries
    // rather than an error. In sharedKeys, red takes format 9 from blue, green takes id 0, count 2
    // and number 7 from red, and blue takes count 2 and number 7 from red, so blue's "1,4" fills
    // {0, 4}.
    const std::vector<Case> cases = {
        {"gaps are 0", "[gray]\nnrOfElements=4;\n0,9;\n3,-1;\n", {9, 0, 0, -1}, 0, 0},
        {"index 1 is not taken from 11",
         "[gray]\nnrOfElements=12;\n0,1;\n11,5;\n",
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5},
         0,
         0},
        {"entry lines beyond the count are passed over", "[gray]\nnrOfElements=2;\n0,4;\n2,1;\n7,3;\n", {4, 0}, 0, 0},
        {"keys before the heading",
         "# Lut data file v1.1\nid=3;\nnrOfElements=2;\nnumber=300;\n[gray]\n1,7;\n",
         {0, 7},
         3,
         44},
        {"the section's own key wins", "nrOfElements=5;\nid=3;\n[gray]\nnrOfElements=1;\n0,2;\n", {2}, 3, 0},
        {"keys after entries, blanks and CR LF",
         "# Lut data file v1.1\r\n\r\n [gray] \r\n1 , 7 ;\r\n\r\n\tid = 3;\r\nnrOfElements=2\r\n0,-2;",
         {-2, 7},
         3,
         0},
        {"number keeps its low eight bits", "[gray]\nnrOfElements=0;\nnumber=300;\n", {}, 0, 44},
        // A heading counts wherever it stands on its line; a gray section
        // runs to the end of the file, and every line in it that is no key
        // or entry line is passed over, bracketed or not.
        {"text before the heading", "table [gray]\nnrOfElements=1;\n0,3;\n", {3}, 0, 0},
        {"heading in a comment", "# [gray]\nnrOfElements=1;\n0,3;\n", {3}, 0, 0},
        {"heading inside a word", "x[gray]\nnrOfElements=1;\n0,3;\n", {3}, 0, 0},
        // Where no line is the heading alone, the first line that mentions
        // it starts the section; the later mention is passed over, and only
        // index 1 comes from below it (started there: id 2, entries {9}).
        {"the first of two mentions starts the section",
         "# [gray] first\nid=1;\nnrOfElements=2;\n0,4;\ntable [gray] second\nid=2;\nnrOfElements=1;\n0,9;\n1,5;\n",
         {4, 5},
         1,
         0},
        {"an entry on the heading's line", "nrOfElements=2;\n0,5; [gray]\n1,6;\n", {5, 6}, 0, 0},
        {"a bracketed line in the section",
         "[gray]\nnrOfElements=3;\n0,1;\n[note]\n1,2;\n[gray]\n2,3;\n",
         {1, 2, 3},
         0,
         0},
        {"a colour heading in a gray file", "[gray]\nnrOfElements=2;\n0,4;\n[green]\n1,5;\ngarbage\n", {4, 5}, 0, 0},
        {"keys after a colour heading", "[gray]\n\n[red]\nnrOfElements=2;\n0,1;\n", {1, 0}, 0, 0},
        {"keys before the heading under a colour heading", "[red]\nnrOfElements=2;\n[gray]\n1,1;\n", {0, 1}, 0, 0},
        {"lines outside the section are not looked at",
         "junk\n1,2,3\n[gray]\nnrOfElements=1;\n0,5;\n[other]\nx\n",
         {5},
         0,
         0},
        // Lines in the section that are no entry lines are passed over.
        {"garbage line", "[gray]\nnrOfElements=1;\nhello\n0,1;\n", {1}, 0, 0},
        {"comment line", "[gray]\n# note\nnrOfElements=1;\n", {0}, 0, 0},
        {"unknown key", "[gray]\nnrOfElements=1;\ncolour=1;\n", {0}, 0, 0},
        {"negative index", "[gray]\nnrOfElements=2;\n-1,1;\n", {0, 0}, 0, 0},
        {"index beyond 32 bits", "[gray]\nnrOfElements=1;\n4294967296,7;\n0,2;\n", {2}, 0, 0},
        // The first line of a key or an index counts.
        {"an entry line needs the , after its index", "[gray]\nnrOfElements=2;\n1 7;\n1,4;\n", {0, 4}, 0, 0},
        {"index repeated", "[gray]\nnrOfElements=2;\n0,1;\n0,2;\n", {1, 0}, 0, 0},
        {"key repeated", "[gray]\nnrOfElements=1;\nnrOfElements=2;\n", {0}, 0, 0},
        {"key before the heading repeated", "nrOfElements=1;\nnrOfElements=2;\n[gray]\n", {0}, 0, 0},
        // Text after the heading and after an entry's ";".
        {"text after the heading", "[gray] table\nnrOfElements=1;\n0,3;\n", {3}, 0, 0},
        {"text after the value", "[gray]\nnrOfElements=2;\n0,5; first\n1,6;;7\n", {5, 6}, 0, 0},
        {"NUL in a line", std::string("[gray]\nnrOfElements=1;\n0,5;\0\n", 29), {5}, 0, 0},
        {"line longer than 255 bytes",
         "[gray]\nnrOfElements=2;\n0,1;" + std::string(300, ' ') + "1,9;\n1,2;\n",
         {1, 2},
         0,
         0},
        // Numbers by the C conversion rules.
        {"value no number", "[gray]\nnrOfElements=2;\n0,abc;\n1,4;\n", {0, 4}, 0, 0},
        {"value missing", "[gray]\nnrOfElements=1;\n0,;\n", {0}, 0, 0},
        {"value with trailing text", "[gray]\nnrOfElements=1;\n0,5x;\n", {5}, 0, 0},
        {"two values", "[gray]\nnrOfElements=1;\n0,1,2;\n", {1}, 0, 0},
        {"value beyond 32 bits",
         "[gray]\nnrOfElements=2;\n0,2147483648;\n1,-99999999999;\n",
         {INT32_MAX, INT32_MIN},
         0,
         0},
        {"id beyond 32 bits", "[gray]\nnrOfElements=0;\nid=2147483648;\n", {}, INT32_MAX, 0},
        {"count no number", "[gray]\nnrOfElements=many;\n0,1;\n", {}, 0, 0},
        {"count empty", "[gray]\nnrOfElements=;\n", {}, 0, 0},
        // Keys split at "=" and "'", read in base 10.
        {"quoted keys", "[gray]\nid='3';\nnrOfElements='2';\nformat='0';\nnumber='300';\n0,5;\n1,6;\n", {5, 6}, 3, 44},
        {"runs of = and ' part the pieces", "[gray]\n'id'=='3;\nnrOfElements='1'\n0,5;\n", {5}, 3, 0},
        {"the blank between = and ' is the value", "[gray]\nnrOfElements= '2';\n0,5;\n", {}, 0, 0},
        {"a count with a leading 0 is decimal", "[gray]\nnrOfElements=016384;\n16383,7;\n", lastOf(16384, 7), 0, 0},
        {"a hexadecimal id reads 0", "[gray]\nnrOfElements=0;\nid=0x10;\n", {}, 0, 0},
        {"a hexadecimal count reads 0", "[gray]\nnrOfElements=0x2;\n0,5;\n", {}, 0, 0},
        {"count with trailing text", "[gray]\nnrOfElements=2 entries;\n1,1;\n", {0, 1}, 0, 0},
        {"key before the heading no number", "nrOfElements=x;\n[gray]\n", {}, 0, 0},
        // A key line needs its "=" or "'": a bare name hides no key below it.
        {"a bare key name", "[gray]\nid\nnrOfElements\nid=3;\nnrOfElements=2;\n0,1;\n1,2;\n", {1, 2}, 3, 0},
        // A section's own keys win; a key it lacks comes from the first line
        // of the whole file that holds it, whichever section that is in.
        {"green keeps its own keys", ownKeys, {2, 3}, 1, 8, 6, "[green]"},
        {"blue keeps its own keys", ownKeys, {4}, 2, 10, 9, "[blue]"},
        {"red takes the format from blue", sharedKeys, {1, 0}, 0, 7, 9, "[red]"},
        {"green takes red's keys and blue's format", sharedKeys, {2, 3}, 0, 7, 9, "[green]"},
        {"blue takes red's count and number", sharedKeys, {0, 4}, 2, 7, 9, "[blue]"},
        // A section starts at the line that is its heading alone, blanks
        // around it allowed; a heading mentioned amid other text neither
        // starts nor ends a section then.
        {"the headings named in a comment before the tables",
         "# Lut data file v1.1\n# tables [red] [green] [blue]\n[red]\nnrOfElements=1;\n0,1;\n"
         " \t[green]\t\nid=1;\nnrOfElements=2;\n0,2;\n1,3;\n[blue]\nnrOfElements=1;\n0,4;\n",
         {2, 3},
         1,
         0,
         0,
         "[green]"},
        {"red's heading mentioned in the green section",
         "[red]\nnrOfElements=1;\n0,1;\n[green]\nnrOfElements=3;\n0,2;\n[red] copy\n1,3;\n2,4;\n[blue]\n0,5;\n",
         {2, 3, 4},
         0,
         0,
         0,
         "[green]"},
        {"an entry's note mentions blue's heading",
         "[red]\nnrOfElements=3;\n0,1;\n1,9999; [blue]\n2,3;\n[green]\n0,4;\n[blue]\nnrOfElements=1;\n0,5;\n",
         {1, 9999, 3},
         0,
         0,
         0,
         "[red]"},
        {"blue starts at its heading, not at a note that mentions it",
         "[red]\nnrOfElements=3;\n0,1;\n1,9999; [blue]\n2,3;\n[green]\n0,4;\n[blue]\nnrOfElements=1;\n0,5;\n",
         {5},
         0,
         0,
         0,
         "[blue]"},
    };
    TempDir dir;
    // Only the first 255 bytes of a line are looked at: the "1,9;" after 300 blanks is not read as
    // an entry, and a heading past those bytes is not found (one of the damaged-file cases).
    for (const Case& c : cases) {
        // Each case rewrites the same file, and a fresh Table and parser read it, so nothing
        // carries over.
        const std::string path = dir.write("sound.lut", c.bytes);
        Table table;
        // Every one of these files is sound: stray lines, gaps and bad values are passed over,
        // never reported.
        EXPECT_EQ(Fg_LutFileParser().getLutFromFile(path.c_str(), &table, c.section), 0) << c.name;
        EXPECT_EQ(table.entries(), c.entries) << c.name;
        EXPECT_EQ(table.id, c.id) << c.name;
        EXPECT_EQ(table.number, c.number) << c.name;
        EXPECT_EQ(table.format, c.format) << c.name;
        // Values are null exactly when no entries are expected, so a count of 0 allocates nothing.
        EXPECT_EQ(table.values == nullptr, c.entries.empty()) << c.name;
    }
}

// Keys before the first heading serve every section that lacks its own.
TEST(LutFileReader, KeysBeforeTheFirstHeadingServeEverySection) {
    TempDir dir;
    // The preamble's count 2 and format 7 serve red and blue; green overrides the count with its
    // own 1 but still takes the format.
    const std::string path = dir.write("shared.lut",
                                       "# Lut data file v1.1\nnrOfElements=2;\nformat=7;\n\n[red]\n0,1;\n"
                                       "[green]\nnrOfElements=1;\n0,2;\n[blue]\n1,3;\n");
    Table r, g, b;
    ASSERT_EQ(Fg_LutFileParser().getLutFromFile(path.c_str(), &r, &g, &b), 0);
    // Red lists only index 0 of its two entries, and blue only index 1.
    EXPECT_EQ(r.entries(), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(g.entries(), std::vector<std::int32_t>{2});
    EXPECT_EQ(b.entries(), (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(g.format, 7);
}

// Only regular files are read: a FIFO without a writer or an endless device
// is refused at once instead of blocking the reader.
TEST(LutFileReader, SpecialFilesAreRefusedWithoutBlocking) {
    TempDir dir;
    // For each path specialFiles gives, checkFileExist reports false and a read returns FileError,
    // not DamagedFile.
    for (const std::string& path : specialFiles(dir, ".lut")) {
        EXPECT_FALSE(Fg_LutFileParser::checkFileExist(path.c_str())) << path;
        Table table;
        EXPECT_EQ(Fg_LutFileParser().getLutFromFile(path.c_str(), &table, "[gray]"), kFileError) << path;
    }
}

// A short red section does not borrow entries from the green one: it ends
// where the green section starts, which is at the first line that holds its
// heading when no line is that heading alone; bracketed lines before that,
// its own heading again included, are passed over.
TEST(LutFileReader, SectionsDoNotLeakIntoEachOther) {
    TempDir dir;
    // Red reads index 0, passes over "[note]" and its own repeated heading, takes index 1, and
    // ends at "table [green]" since no line is "[green]" alone; green ends the same way at "#
    // [blue]". Hence red {1, 2, 0}, green {0, 21, 22}, blue {31}.
    const std::string path =
        dir.write("short.lut",
                  "[red]\nid=0;\nnrOfElements=3;\n0,1;\n[note]\n[red]\n1,2;\n\ntable [green]\n"
                  "id=1;\nnrOfElements=3;\n1,21;\n2,22;\n\n# [blue]\nid=2;\nnrOfElements=1;\n0,31;\n");
    Table r, g, b;
    ASSERT_EQ(Fg_LutFileParser().getLutFromFile(path.c_str(), &r, &g, &b), 0);
    EXPECT_EQ(r.entries(), (std::vector<std::int32_t>{1, 2, 0}));
    EXPECT_EQ(g.entries(), (std::vector<std::int32_t>{0, 21, 22}));
    EXPECT_EQ(b.entries(), std::vector<std::int32_t>{31});
}

TEST(LutFileReader, DamagedFilesGiveAnErrorAndNoEntries) {
    struct Case {
        const char* name;
        std::string bytes;
        int result;
    };
    // The count is bounded: -1, 2^32-1, 2^24+1 (16777217) and a value past 64 bits are all
    // damaged; a count key that is missing or only inside a comment line is damaged too, unlike a
    // present count that is no number, which reads 0.
    const std::vector<Case> cases = {
        {"empty file", "", kDamaged},
        {"no section", "# Lut data file v1.1\nid=3;\nnrOfElements=1;\n0,1;\n", kDamaged},
        {"heading past the first 255 bytes of its line", std::string(255, '#') + "[gray]\nnrOfElements=1;\n", kDamaged},
        {"no keys", "[gray]\n", kDamaged},
        {"entries without a count", "[gray]\nid=3;\n0,1;\n", kDamaged},
        {"the count only in a comment", "[gray]\n# nrOfElements='1';\n0,1;\n", kDamaged},
        {"negative count", "[gray]\nnrOfElements=-1;\n", kDamaged},
        {"count 2^32-1", "[gray]\nnrOfElements=4294967295;\n", kDamaged},
        {"count above the limit", "[gray]\nnrOfElements=16777217;\n", kDamaged},
        {"count beyond 64 bits", "[gray]\nnrOfElements=99999999999999999999;\n", kDamaged},
        {"missing file", "", kFileError},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // The missing-file case is never written, so its path does not exist.
        const std::string path = c.result == kFileError ? dir.path("missing.lut") : dir.write("damaged.lut", c.bytes);
        // The record starts with three entries and id 9, so the checks below show a failed read
        // releases the entries and zeroes the count.
        Table table({1, 2, 3}, 9);
        EXPECT_EQ(Fg_LutFileParser().getLutFromFile(path.c_str(), &table, "[gray]"), c.result) << c.name;
        EXPECT_EQ(table.values, nullptr) << c.name;
        EXPECT_EQ(table.nrOfElements, 0u) << c.name;
    }
}

// The limit itself is allowed: a table of 2^24 entries, all unlisted.
TEST(LutFileReader, TheLargestTableIsAccepted) {
    TempDir dir;
    // 16777216 is 2^24, the largest count accepted; only the last index is listed, so entry 0
    // reads 0.
    const std::string path = dir.write("large.lut", "[gray]\nnrOfElements=16777216;\n16777215,-1;\n");
    Table table;
    ASSERT_EQ(Fg_LutFileParser().getLutFromFile(path.c_str(), &table, "[gray]"), 0);
    ASSERT_EQ(table.nrOfElements, Fg_LutFileParser::MaxElements);
    EXPECT_EQ(table.values[0], 0);
    EXPECT_EQ(table.values[16777215], -1);
}

// A three-table read is whole or nothing: a missing blue section leaves no
// entries in red and green either.
TEST(LutFileReader, AFailedColourReadReleasesEveryTable) {
    TempDir dir;
    // The "[blu]" heading does not match "[blue]", so the blue section is missing although red and
    // green are sound.
    const std::string path =
        dir.write("colour.lut", "[red]\nnrOfElements=1;\n0,1;\n[green]\nnrOfElements=1;\n0,2;\n[blu]\n0,3;\n");
    // Each record starts with one entry, so the checks show red and green are released too, not
    // left with what was read.
    Table r({9}, 0), g({9}, 1), b({9}, 2);
    EXPECT_EQ(Fg_LutFileParser().getLutFromFile(path.c_str(), &r, &g, &b), kDamaged);
    for (const Table* table : {&r, &g, &b}) {
        EXPECT_EQ(table->values, nullptr);
        EXPECT_EQ(table->nrOfElements, 0u);
    }
    // The knee read of the same file fails the same way and also leaves every values pointer null.
    KneeTable kr(KneeTable::Count{1}), kg(KneeTable::Count{1}), kb(KneeTable::Count{1});
    EXPECT_EQ(Fg_LutFileParser().getLutFromFile(path.c_str(), &kr, &kg, &kb), kDamaged);
    for (const KneeTable* table : {&kr, &kg, &kb})
        EXPECT_EQ(table->values, nullptr);
}

TEST(LutFileReader, RefusesNullArgumentsAndMissingFiles) {
    TempDir dir;
    const std::string path = dir.write("gray.lut", "[gray]\nnrOfElements=1;\n0,1;\n");
    Table table;
    KneeTable knee(KneeTable::Count{1});
    Fg_LutFileParser parser;
    EXPECT_EQ(parser.getLutFromFile(nullptr, &table, "[gray]"), kFileError);
    // An empty path is refused like a null one.
    EXPECT_EQ(parser.getLutFromFile("", &table, "[gray]"), kFileError);
    EXPECT_EQ(parser.getLutFromFile(path.c_str(), static_cast<LookupTable_s*>(nullptr), "[gray]"), kFileError);
    EXPECT_EQ(parser.getLutFromFile(path.c_str(), &table, static_cast<const char*>(nullptr)), kFileError);
    EXPECT_EQ(parser.getLutFromFile(path.c_str(), &table, &table, nullptr), kFileError);
    EXPECT_EQ(parser.getLutFromFile(path.c_str(), &knee, static_cast<const char*>(nullptr)), kFileError);
    // A caller's knee count above MaxElements is refused as FileError, where the same overflow in
    // a file's count is DamagedFile.
    KneeTable tooLarge(KneeTable::Count{Fg_LutFileParser::MaxElements + 1});
    EXPECT_EQ(parser.getLutFromFile(path.c_str(), &tooLarge, "[gray]"), kFileError);
    EXPECT_EQ(parser.getMatrixFromFile(path.c_str(), nullptr, 0), kFileError);
    EXPECT_FALSE(Fg_LutFileParser::checkFileExist(nullptr));
    // checkFileType accepts any non-null name; only null is refused.
    EXPECT_TRUE(Fg_LutFileParser::checkFileType("any name at all"));
    EXPECT_FALSE(Fg_LutFileParser::checkFileType(nullptr));
}

// A record that still holds entries gets them released, not leaked (the
// sanitizer configuration checks).
TEST(LutFileReader, ReleasesEntriesTheRecordHolds) {
    TempDir dir;
    const std::string path = dir.write("gray.lut", "[gray]\nnrOfElements=2;\n1,4;\n");
    Table table;
    Fg_LutFileParser parser;
    // The second read into the same record releases the buffer from the first; index 1 is 4 and
    // the unlisted index 0 reads 0.
    ASSERT_EQ(parser.getLutFromFile(path.c_str(), &table, "[gray]"), 0);
    ASSERT_EQ(parser.getLutFromFile(path.c_str(), &table, "[gray]"), 0);
    EXPECT_EQ(table.entries(), (std::vector<std::int32_t>{0, 4}));
}

}  // namespace
