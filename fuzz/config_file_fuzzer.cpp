// Arbitrary bytes as a configuration file: every lookup a load makes, plus
// one with a key taken from the input, must stay inside its 256-byte output
// and answer 0 or a missing key.
#include <cstring>
#include <memory>
#include <string>

#include "FuzzFile.h"
#include "files/Fg_ConfigFileParser.h"

namespace {

constexpr std::size_t kTextSize = 256;

void checkText(int result, const char* text) {
    FUZZ_CHECK(result == 0 || result == Fg_ConfigFileParser::KeyNotFound);
    FUZZ_CHECK(strnlen(text, kTextSize) < kTextSize);
    if (result != 0) FUZZ_CHECK(std::strcmp(text, "Error") == 0);
}

void checkTyped(int result) { FUZZ_CHECK(result == 0 || result == -1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzzFilePath("input.mcf");
    writeFuzzFile(path, data, size);

    // A key from the input, up to its first "=" or line end.
    std::string inputKey(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 32));
    inputKey = inputKey.substr(0, std::min(inputKey.find_first_of("=\n"), std::strlen(inputKey.c_str())));

    Fg_ConfigFileParser parser(nullptr, path.c_str(), true);
    // Exactly 256 bytes on the heap, so an overrun is seen at once.
    const std::unique_ptr<char[]> text(new char[kTextSize]);
    for (const char* key : {"Hersteller", "Typ", inputKey.c_str()})
        checkText(parser.parseKeyFromLine(key, text.get()), text.get());
    int header = 0;
    checkTyped(parser.parseIntKeyFromHeader("AktivePort", &header));

    for (int port = 0; port < 2; ++port) {
        for (const char* key : {"FG_WIDTH", "FG_DEBUGFILE", inputKey.c_str()}) {
            checkText(parser.parseKeySection(port, key, text.get()), text.get());
            std::string whole;
            const int wholeResult = parser.parseKeySection(port, key, whole);
            FUZZ_CHECK(wholeResult == 0 || wholeResult == Fg_ConfigFileParser::KeyNotFound);
            if (wholeResult == 0 && whole.size() < kTextSize) FUZZ_CHECK(whole == text.get());
            int integer = 0;
            double number = 0;
            long long signedWide = 0;
            unsigned long long unsignedWide = 0;
            checkTyped(parser.parseIntKeySection(port, key, &integer));
            checkTyped(parser.parseDoubleKeySection(port, key, &number));
            checkTyped(parser.parseInt64KeySection(port, key, &signedWide));
            checkTyped(parser.parseUInt64KeySection(port, key, &unsignedWide));
        }
    }
    return 0;
}
