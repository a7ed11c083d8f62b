#include "files/Fg_ConfigFileParser.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "files/NumberText.h"

using kelo::files::LinePiece;

namespace {

constexpr std::string_view missingText = "Error";
constexpr std::string_view valueDelimiters = "=;'";
constexpr std::string_view headerTextDelimiters = "='";
constexpr std::size_t textCapacity = LinePiece::capacity + 1;

// The run of `text` that strtok would hand out as its token number `index`:
// delimiters before a run are skipped, the run ends at the next delimiter.
std::string_view token(std::string_view text, std::string_view delimiters, int index) {
    for (;; --index) {
        const std::size_t begin = text.find_first_not_of(delimiters);
        if (begin == std::string_view::npos)
            return {};
        text.remove_prefix(begin);
        const std::size_t end = std::min(text.find_first_of(delimiters), text.size());
        if (index == 0)
            return text.substr(0, end);
        text.remove_prefix(end);
    }
}

bool isKeyLine(std::string_view line, std::string_view key) {
    return line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=';
}

// The value of a key line: the first run after the key's "=" that holds none
// of "=", ";" and "'"; empty when there is none or it starts a line end.
std::string_view keyLineValue(std::string_view line, std::size_t keyLength) {
    const std::string_view value = token(line.substr(keyLength + 1), valueDelimiters, 0);
    if (value.empty() || value.front() == '\r' || value.front() == '\n')
        return {};
    return value;
}

int found(std::string_view value, char* out) {
    value.copy(out, value.size());
    out[value.size()] = '\0';
    return 0;
}

int missing(char* out) {
    if (out != nullptr)
        found(missingText, out);
    return Fg_ConfigFileParser::KeyNotFound;
}

} // namespace

Fg_ConfigFileParser::Fg_ConfigFileParser(Fg_Log* log, const char* path, bool readOnly) : log(log) {
    if (checkFileType(path) && checkFileExist(path))
        file.open(path, readOnly ? "r" : "r+");
}

Fg_ConfigFileParser::~Fg_ConfigFileParser() = default;

bool Fg_ConfigFileParser::checkFileType(const char* path) {
    return path != nullptr && std::strstr(path, ".mcf") != nullptr;
}

bool Fg_ConfigFileParser::checkFileExist(const char* path) {
    kelo::files::TextFile probe;
    return probe.open(path, "r");
}

bool Fg_ConfigFileParser::setSaveFile(const char* path) { return checkFileType(path) && file.open(path, "w"); }

bool Fg_ConfigFileParser::closeFile() { return file.close(); }

// ---------------------------------------------------------------- writers

bool Fg_ConfigFileParser::writeConfigFileHeader() {
    const bool heading = file.write(CameraSectionText, false);
    return file.write(ConfigFileVersionText) && heading;
}

bool Fg_ConfigFileParser::writeConfigFile(const char* key, const char* text) {
    if (key == nullptr || text == nullptr)
        return false;
    return file.write(std::string(key) + "='" + text + "';\n");
}

bool Fg_ConfigFileParser::writeConfigFileValue(const char* key, const char* value) {
    if (key == nullptr || value == nullptr)
        return false;
    return file.write(std::string(key) + '=' + value + ";\n");
}

bool Fg_ConfigFileParser::writeConfigFileIntKey(const char* key, int value) {
    return writeConfigFileValue(key, kelo::files::formatDecimal(static_cast<long long>(value)).c_str());
}

bool Fg_ConfigFileParser::writeConfigFileUInt64Key(const char* key, unsigned long long value) {
    return writeConfigFileValue(key, kelo::files::formatDecimal(value).c_str());
}

bool Fg_ConfigFileParser::writeConfigFileInt64Key(const char* key, long long value) {
    return writeConfigFileValue(key, kelo::files::formatDecimal(value).c_str());
}

bool Fg_ConfigFileParser::writeConfigFileDoubleKey(const char* key, double value) {
    return writeConfigFileValue(key, kelo::files::formatSignificant12(value).c_str());
}

std::string Fg_ConfigFileParser::getPortString(int port) const {
    const char letter = static_cast<char>(static_cast<unsigned char>('A' + port));
    return std::string("[Port ") + letter + ']';
}

bool Fg_ConfigFileParser::writeConfigFileByPort(int port) { return file.write('\n' + getPortString(port) + '\n'); }

bool Fg_ConfigFileParser::writeConfigFilePortA() { return writeConfigFileByPort(0); }

bool Fg_ConfigFileParser::writeConfigFilePortB() { return writeConfigFileByPort(1); }

// ---------------------------------------------------------------- readers

int Fg_ConfigFileParser::parseKeyFromLine(const char* key, char* out) {
    if (key == nullptr || out == nullptr)
        return missing(out);
    file.rewind();
    LinePiece line;
    while (file.readPiece(line)) {
        if (line.cString().find(key) != std::string_view::npos)
            return found(token(line.cString(), headerTextDelimiters, 1), out);
    }
    return missing(out);
}

int Fg_ConfigFileParser::parseKey(const char* section, const char* key, char* out) {
    if (section == nullptr || key == nullptr || out == nullptr)
        return missing(out);
    file.rewind();
    LinePiece line;
    bool inSection = false;
    const std::string_view wanted(key);
    while (file.readPiece(line)) {
        if (!inSection)
            inSection = line.cString().find(section) != std::string_view::npos;
        else if (isKeyLine(line.cString(), wanted))
            return found(keyLineValue(line.cString(), wanted.size()), out);
    }
    return missing(out);
}

int Fg_ConfigFileParser::parseKeySection(int port, const char* key, char* out) {
    if (key == nullptr)
        return -1;
    return parseKey(getPortString(port).c_str(), key, out);
}

template <typename Value>
int Fg_ConfigFileParser::parseTypedKey(const char* section, const char* key, Value* out,
                                       int (*convert)(const char*, Value*)) {
    char text[textCapacity];
    if (out == nullptr || parseKey(section, key, text) != 0)
        return -1;
    if (std::strstr(text, missingText.data()) != nullptr)
        return -1;
    return convert(text, out);
}

template <typename Value>
int Fg_ConfigFileParser::parseTypedKeySection(int port, const char* key, Value* out,
                                              int (*convert)(const char*, Value*)) {
    if (key == nullptr)
        return -1;
    return parseTypedKey(getPortString(port).c_str(), key, out, convert);
}

int Fg_ConfigFileParser::parseIntKey(const char* section, const char* key, int* out) {
    return parseTypedKey(section, key, out, getIntValue);
}

int Fg_ConfigFileParser::parseUInt64Key(const char* section, const char* key, unsigned long long* out) {
    return parseTypedKey(section, key, out, getUInt64Value);
}

int Fg_ConfigFileParser::parseInt64Key(const char* section, const char* key, long long* out) {
    return parseTypedKey(section, key, out, getInt64Value);
}

int Fg_ConfigFileParser::parseDoubleKey(const char* section, const char* key, double* out) {
    return parseTypedKey(section, key, out, getDoubleValue);
}

int Fg_ConfigFileParser::parseIntKeyFromHeader(const char* key, int* out) {
    return parseIntKey(CameraSectionText, key, out);
}

int Fg_ConfigFileParser::parseIntKeySection(int port, const char* key, int* out) {
    return parseTypedKeySection(port, key, out, getIntValue);
}

int Fg_ConfigFileParser::parseUInt64KeySection(int port, const char* key, unsigned long long* out) {
    return parseTypedKeySection(port, key, out, getUInt64Value);
}

int Fg_ConfigFileParser::parseInt64KeySection(int port, const char* key, long long* out) {
    return parseTypedKeySection(port, key, out, getInt64Value);
}

int Fg_ConfigFileParser::parseDoubleKeySection(int port, const char* key, double* out) {
    return parseTypedKeySection(port, key, out, getDoubleValue);
}

// ---------------------------------------------------------------- converters

int Fg_ConfigFileParser::getIntValue(const char* text, int* out) {
    if (text == nullptr || out == nullptr)
        return -1;
    *out = kelo::files::readInt32(text);
    return 0;
}

int Fg_ConfigFileParser::getUInt64Value(const char* text, unsigned long long* out) {
    if (text == nullptr || out == nullptr)
        return -1;
    bool number = false;
    const unsigned long long value = kelo::files::readUnsignedLongLong(text, &number);
    if (number)
        *out = value;
    return 0;
}

int Fg_ConfigFileParser::getInt64Value(const char* text, long long* out) {
    if (text == nullptr || out == nullptr)
        return -1;
    bool number = false;
    const long long value = kelo::files::readLongLong(text, 0, &number);
    if (number)
        *out = value;
    return 0;
}

int Fg_ConfigFileParser::getDoubleValue(const char* text, double* out) {
    if (text == nullptr || out == nullptr)
        return -1;
    *out = kelo::files::readDouble(text);
    return 0;
}
