// Arbitrary bytes as a lookup-table file, read in every form. A read either
// fails with no entries left behind, or gives a table within the size limit
// whose every entry can be touched; a small table read must survive being
// written and read back unchanged.
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzFile.h"
#include "files/Fg_LutFileParser.h"

namespace {

constexpr std::uint32_t kRoundTripLimit = 4096;

std::int64_t touchEntries(const LookupTable_s& table) {
    std::int64_t sum = 0;
    for (std::uint32_t i = 0; i < table.nrOfElements; ++i)
        sum += table.values[i];
    return sum;
}

void checkRead(int result, const LookupTable_s& table) {
    FUZZ_CHECK(result == 0 || result == Fg_LutFileParser::FileError || result == Fg_LutFileParser::DamagedFile);
    if (result != 0) {
        FUZZ_CHECK(table.values == nullptr && table.nrOfElements == 0);
        return;
    }
    FUZZ_CHECK(table.nrOfElements <= Fg_LutFileParser::MaxElements);
    FUZZ_CHECK((table.values != nullptr) == (table.nrOfElements != 0));
    volatile std::int64_t sink = touchEntries(table);
    (void)sink;
}

bool sameTable(const LookupTable_s& a, const LookupTable_s& b) {
    return a.id == b.id && a.nrOfElements == b.nrOfElements && a.format == b.format && a.number == b.number &&
           (a.nrOfElements == 0 || std::memcmp(a.values, b.values, a.nrOfElements * sizeof(std::int32_t)) == 0);
}

void roundTrip(const LookupTable_s& table) {
    if (table.nrOfElements > kRoundTripLimit) return;
    static const std::string path = fuzzFilePath("roundtrip.lut");
    Fg_LutFileParser parser;
    FUZZ_CHECK(parser.saveLutToFile(path.c_str(), &table) == 0);
    LookupTable_s again{};
    FUZZ_CHECK(parser.getLutFromFile(path.c_str(), &again, "[gray]") == 0);
    FUZZ_CHECK(sameTable(table, again));
    std::free(again.values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzzFilePath("input.lut");
    writeFuzzFile(path, data, size);
    Fg_LutFileParser parser;

    LookupTable_s gray{};
    const int grayResult = parser.getLutFromFile(path.c_str(), &gray, "[gray]");
    checkRead(grayResult, gray);
    if (grayResult == 0) roundTrip(gray);
    std::free(gray.values);

    LookupTable_s colours[3] = {};
    const int colourResult = parser.getLutFromFile(path.c_str(), &colours[0], &colours[1], &colours[2]);
    for (const LookupTable_s& table : colours) {
        checkRead(colourResult, table);
        std::free(table.values);
    }

    // Knee tables: the count is the caller's; take it from the input size.
    KneeLookupTable_s knee{nullptr, static_cast<std::uint32_t>(size % 64)};
    const int kneeResult = parser.getLutFromFile(path.c_str(), &knee, "[red]");
    FUZZ_CHECK(kneeResult == 0 || knee.values == nullptr);
    if (kneeResult == 0 && knee.nrOfElements != 0) {
        volatile double last = knee.values[knee.nrOfElements - 1];
        (void)last;
    }
    std::free(knee.values);
    return 0;
}
