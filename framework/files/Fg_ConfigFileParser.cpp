/*
 * Loads a configuration file once into one string and splits it into line views that point into
 * that string, so every later lookup scans memory, not the file. Text readers go through findKey
 * or findKeyFromLine and then copyOut, which turns a missing or oversized value into "Error" and
 * KeyNotFound. Typed readers go through parseTypedKey and one of the static converters. Writers
 * format one line each and hand it to the same TextFile that setSaveFile or an updating
 * constructor opened.
 */
#include "files/Fg_ConfigFileParser.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "files/NumberText.h"

namespace {

// Both the text placed in an output on a miss and the marker that makes typed readers refuse a
// value.
constexpr std::string_view missingText = "Error";
constexpr std::string_view valueDelimiters = "=;'";
// For header text lines: "Name='abc';\n" splits into "Name", "abc" and ";\n".
constexpr std::string_view headerTextDelimiters = "='";

// The run of `text` that strtok would hand out as its token number `index`:
// delimiters before a run are skipped, the run ends at the next delimiter.
std::string_view token(std::string_view text, std::string_view delimiters, int index) {
    // Each pass skips one run and counts index down; token("a==b;c", "=;'", 1) skips "a" and the
    // "==" after it and returns "b".
    for (;; --index) {
        const std::size_t begin = text.find_first_not_of(delimiters);
        // An index past the last run gives an empty view, not a failure.
        if (begin == std::string_view::npos) return {};
        text.remove_prefix(begin);
        // find_first_of gives npos for a final run, which min turns into the rest of the text.
        const std::size_t end = std::min(text.find_first_of(delimiters), text.size());
        if (index == 0) return text.substr(0, end);
        text.remove_prefix(end);
    }
}

// Whether a line may be a key line at all: one longer than any key line the
// applets write is none, whatever it starts with.
bool fitsKeyLine(std::string_view line) {
    // The LF is not counted, so a line of exactly MaxKeyLineBytes plus its LF still fits;
    // ends_with rules out an underflow on an empty line.
    return line.size() - (line.ends_with('\n') ? 1 : 0) <= Fg_ConfigFileParser::MaxKeyLineBytes;
}

// A section heading counts at the start of a line, after blanks or tabs. A
// key line starts with its key, so a heading in its text ("x[Port B]y") is
// no heading.
bool isHeadingLine(std::string_view line, std::string_view section) {
    // A line of blanks or tabs alone is no heading; the match is a prefix, so text after the
    // heading on its line is allowed.
    const std::size_t begin = line.find_first_not_of(" \t");
    return begin != std::string_view::npos && line.substr(begin).starts_with(section);
}

bool isKeyLine(std::string_view line, std::string_view key) {
    // The size test keeps line[key.size()] in range, and the '=' test keeps key "id" from matching
    // "idx=3;".
    return line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=' &&
           fitsKeyLine(line);
}

// The value of a key line. A quoted text runs from its opening quote to the
// last "';" of the line, whatever it holds. Any other value is the first run
// after the key's "=" that holds none of "=", ";" and "'"; empty when there
// is none or it starts a line end.
std::string_view keyLineValue(std::string_view line, std::size_t keyLength) {
    // isKeyLine has already checked the '=' that this skips.
    const std::string_view rest = line.substr(keyLength + 1);
    if (!rest.empty() && rest.front() == '\'') {
        // rfind takes the last "';", so "key='a';b';\n" gives "a';b".
        const std::size_t closing = rest.rfind("';");
        // closing > 0 keeps a value opening with "';" from reading as an empty quoted text; it
        // falls through to token instead.
        if (closing != std::string_view::npos && closing > 0) return rest.substr(1, closing - 1);
    }
    const std::string_view value = token(rest, valueDelimiters, 0);
    // "key=;\r\n" gives the run "\r\n", which counts as no value.
    if (value.empty() || value.front() == '\r' || value.front() == '\n') return {};
    return value;
}

int missing(char* out, std::size_t capacity) {
    // Writing "Error" needs six bytes with its NUL; a smaller or null output stays untouched, and
    // the result is still KeyNotFound.
    if (out != nullptr && capacity > missingText.size()) {
        missingText.copy(out, missingText.size());
        out[missingText.size()] = '\0';
    }
    return Fg_ConfigFileParser::KeyNotFound;
}

// Copies a value found into out; one that does not fit counts as missing.
int copyOut(const std::optional<std::string_view>& value, char* out, std::size_t capacity) {
    // Room is needed for the NUL, so a 256-byte output takes at most 255 characters.
    if (!value || value->size() >= capacity) return missing(out, capacity);
    value->copy(out, value->size());
    out[value->size()] = '\0';
    return 0;
}

}  // namespace

// Only a path that passes checkFileType is read; otherwise loaded stays false and no file is held.
Fg_ConfigFileParser::Fg_ConfigFileParser(Fg_Log* log, const char* path, bool readOnly) : log(log) {
    if (checkFileType(path)) loaded = load(path, !readOnly);
}

Fg_ConfigFileParser::~Fg_ConfigFileParser() = default;

bool Fg_ConfigFileParser::load(const char* path, bool update) {
    kelo::files::TextFile reader;
    // An update keeps the member file open for later writes; a read-only load uses a local reader
    // instead.
    kelo::files::TextFile& source = update ? file : reader;
    source.limitReading(MaxFileBytes);
    if (!source.openExisting(path, update) || !source.readRest(content)) {
        // Clearing content on failure leaves nothing for the lookups, since lines is still empty.
        source.close();
        content.clear();
        return false;
    }
    source.rewind();
    for (std::string_view rest = content; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        // Each line keeps its LF, and a last line without one ends at the content's end: "a\nb"
        // gives "a\n" and "b".
        const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        // "ab\0c\n" is stored as "ab", but the advance below uses the full line, so "c" starts no
        // line of its own.
        lines.push_back(line.substr(0, line.find('\0')));
        rest.remove_prefix(line.size());
    }
    return true;
}

bool Fg_ConfigFileParser::checkFileType(const char* path) {
    // The test matches anywhere in the path, so "x.mcf.bak" passes as well.
    return path != nullptr && std::strstr(path, ".mcf") != nullptr;
}

bool Fg_ConfigFileParser::checkFileExist(const char* path) {
    kelo::files::TextFile probe;
    return probe.openExisting(path);
}

bool Fg_ConfigFileParser::setSaveFile(const char* path) { return checkFileType(path) && file.create(path); }

bool Fg_ConfigFileParser::closeFile() { return file.close(); }

// ---------------------------------------------------------------- writers

bool Fg_ConfigFileParser::writeConfigFileHeader() {
    const bool heading = file.write(CameraSectionText);
    // The version line is written even when the heading failed; the result joins both writes.
    return file.write(ConfigFileVersionText) && heading;
}

bool Fg_ConfigFileParser::writeConfigFile(const char* key, const char* text) {
    if (key == nullptr || text == nullptr) return false;
    // The text goes between the quotes unchanged, and keyLineValue's last-"';" rule reads it back.
    return file.write(std::string(key) + "='" + text + "';\n");
}

bool Fg_ConfigFileParser::writeConfigFileValue(const char* key, const char* value) {
    if (key == nullptr || value == nullptr) return false;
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
    // The unsigned char conversion wraps modulo 256: port 1 gives 'B', port 26 gives '['.
    const char letter = static_cast<char>(static_cast<unsigned char>('A' + port));
    return std::string("[Port ") + letter + ']';
}

// Each port heading is preceded by a blank line.
bool Fg_ConfigFileParser::writeConfigFileByPort(int port) { return file.write('\n' + getPortString(port) + '\n'); }

bool Fg_ConfigFileParser::writeConfigFilePortA() { return writeConfigFileByPort(0); }

bool Fg_ConfigFileParser::writeConfigFilePortB() { return writeConfigFileByPort(1); }

// ---------------------------------------------------------------- readers

std::optional<std::string_view> Fg_ConfigFileParser::findKeyFromLine(std::string_view key) const {
    // The key may stand anywhere in the line, and the value is token 1 as it stands:
    // "ConfigFileVersion=2.0;\n" yields "2.0;\n". A line without a second run yields an empty
    // value, not a miss.
    for (const std::string_view line : lines)
        if (fitsKeyLine(line) && line.find(key) != std::string_view::npos) return token(line, headerTextDelimiters, 1);
    return std::nullopt;
}

std::optional<std::string_view> Fg_ConfigFileParser::findKey(std::string_view section, std::string_view key) const {
    // Only the first heading matters; once in the section, a matching key in any later section is
    // still taken.
    bool inSection = false;
    for (const std::string_view line : lines) {
        // The heading line itself is never tested as a key line.
        if (!inSection)
            inSection = isHeadingLine(line, section);
        else if (isKeyLine(line, key))
            return keyLineValue(line, key.size());
    }
    // The same nullopt covers a missing heading and a missing key.
    return std::nullopt;
}

int Fg_ConfigFileParser::parseKeyFromLine(const char* key, char* out, std::size_t capacity) {
    if (key == nullptr || out == nullptr) return missing(out, capacity);
    return copyOut(findKeyFromLine(key), out, capacity);
}

int Fg_ConfigFileParser::parseKey(const char* section, const char* key, char* out, std::size_t capacity) {
    if (section == nullptr || key == nullptr || out == nullptr) return missing(out, capacity);
    return copyOut(findKey(section, key), out, capacity);
}

int Fg_ConfigFileParser::parseKeySection(int port, const char* key, char* out, std::size_t capacity) {
    // A null key gives -1 here, not KeyNotFound.
    if (key == nullptr) return -1;
    return parseKey(getPortString(port).c_str(), key, out, capacity);
}

int Fg_ConfigFileParser::parseKeySection(int port, const char* key, std::string& out) {
    if (key == nullptr) return -1;
    const std::optional<std::string_view> value = findKey(getPortString(port), key);
    // The whole value is copied, with no capacity limit.
    out = value ? *value : missingText;
    return value ? 0 : KeyNotFound;
}

template <typename Value>
int Fg_ConfigFileParser::parseTypedKey(const char* section, const char* key, Value* out,
                                       int (*convert)(const char*, Value*)) {
    if (section == nullptr || key == nullptr || out == nullptr) return -1;
    const std::optional<std::string_view> value = findKey(section, key);
    // A value holding "Error" anywhere is refused, such as one a failed text lookup produced.
    if (!value || value->find(missingText) != std::string_view::npos) return -1;
    // The view is not NUL-terminated, so it is copied into a string before conversion.
    return convert(std::string(*value).c_str(), out);
}

template <typename Value>
int Fg_ConfigFileParser::parseTypedKeySection(int port, const char* key, Value* out,
                                              int (*convert)(const char*, Value*)) {
    if (key == nullptr) return -1;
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
    // The section text carries its LF, so it matches only a heading line that ends in an LF right
    // after the bracket.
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
    if (text == nullptr || out == nullptr) return -1;
    *out = kelo::files::readInt32(text);
    // readInt32 always yields a value, so this converter never leaves out unchanged for a non-null
    // argument.
    return 0;
}

int Fg_ConfigFileParser::getUInt64Value(const char* text, unsigned long long* out) {
    if (text == nullptr || out == nullptr) return -1;
    bool number = false;
    const unsigned long long value = kelo::files::readUnsignedLongLong(text, &number);
    // Text without a number leaves out unchanged, but the call still returns 0.
    if (number) *out = value;
    return 0;
}

int Fg_ConfigFileParser::getInt64Value(const char* text, long long* out) {
    if (text == nullptr || out == nullptr) return -1;
    bool number = false;
    // Base 0 lets the text choose decimal, "0x" hexadecimal or leading-zero octal.
    const long long value = kelo::files::readLongLong(text, 0, &number);
    if (number) *out = value;
    return 0;
}

int Fg_ConfigFileParser::getDoubleValue(const char* text, double* out) {
    if (text == nullptr || out == nullptr) return -1;
    *out = kelo::files::readDouble(text);
    return 0;
}
