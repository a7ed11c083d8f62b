#include "files/Fg_LutFileParser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/NumberText.h"

using kelo::files::LinePiece;
using kelo::files::TextFile;

namespace {

constexpr const char* lutVersionText = "# Lut data file v1.1";
// The one-table form has three empty lines before its heading.
constexpr const char* lutVersionOneText = "# Lut data file v1.1\n\n";
constexpr const char* kneeVersionOneText = "# KneeLut data file v1.0";
constexpr const char* kneeVersionThreeText = "# KneeLut data file v1.1";
constexpr const char* colourSections[] = {"[red]", "[green]", "[blue]"};
constexpr const char* keySeparator = "=";
constexpr const char* entrySeparator = ",";

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename Value>
using Allocation = std::unique_ptr<Value[], FreeDeleter>;

// Zeroed array of count values; null for no values or when out of memory.
template <typename Value>
Allocation<Value> allocateZeroed(std::uint32_t count) {
    return Allocation<Value>(count == 0 ? nullptr : static_cast<Value*>(std::calloc(count, sizeof(Value))));
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// The C conversions of a value text: leading blanks and a sign allowed, the
// conversion stops at the first character that does not fit, no digits give
// 0. `text` points into a line whose bytes end with a NUL.
void readValue(const char* text, std::int32_t& value) { value = kelo::files::readInt32(text); }
void readValue(const char* text, double& value) { value = kelo::files::readDouble(text); }

// An entry line: the index in decimal digits, blanks around it allowed, then
// ",", then the value. Whatever follows the value (its ";" and any text
// after it) is not looked at. The line's bytes end with a NUL.
template <typename Value>
bool readEntry(std::string_view line, std::uint32_t& index, Value& value) {
    const char* const end = line.data() + line.size();
    const auto number = std::from_chars(line.data(), end, index);
    if (number.ptr == line.data()) return false;
    const std::string_view rest = trimmed({number.ptr, static_cast<std::size_t>(end - number.ptr)});
    if (rest.empty() || rest.front() != ',') return false;
    // An index beyond 32 bits is beyond every table.
    if (number.ec != std::errc()) index = UINT32_MAX;
    readValue(rest.data() + 1, value);
    return true;
}

// Calls visit(number, line) for every non-blank line of the file, numbered
// from 0 in file order, until visit answers false. A line is what its first
// read piece holds (at most LinePiece::capacity bytes, up to a NUL), blanks
// and line end trimmed; the rest of a longer line is passed over, never a
// line of its own. False when the read failed.
template <typename Visit>
bool visitLines(TextFile& file, Visit visit) {
    file.rewind();
    LinePiece piece;
    bool lineStart = true;
    std::size_t number = 0;
    while (file.readPiece(piece)) {
        const bool continuation = !lineStart;
        lineStart = piece.endsLine();
        if (continuation) continue;
        const std::string_view line = trimmed(piece.cString());
        if (line.empty()) continue;
        if (!visit(number++, line)) break;
    }
    return !file.readFailed();
}

// Where the sections of a file lie, for reading the table that `heading`
// opens. Only the headings of the file's form are headings: a colour heading
// belongs to the three-table form, every other heading opens a one-table
// form, whose section runs to the end of the file. A table's section starts
// at the first line that is its heading alone, or, where no line is, at the
// first line that holds its heading amid other text. It runs to the first
// line after that which opens another table of the form: that table's
// heading alone, or the line its section starts at. A heading mentioned in
// any other line is passed over.
class Sections {
public:
    explicit Sections(std::string_view heading) {
        names[count++] = heading;
        if (std::find(std::begin(colourSections), std::end(colourSections), heading) == std::end(colourSections))
            return;
        for (std::string_view section : colourSections)
            if (section != heading) names[count++] = section;
    }

    // Notes every line of the file, in order, before the section is read.
    void locate(std::size_t number, std::string_view line) {
        for (std::size_t table = 0; table < count; ++table) {
            if (!alone[table] && line == names[table]) alone[table] = number;
            if (!held[table] && line.find(names[table]) != std::string_view::npos) held[table] = number;
        }
    }
    // The line the section of the table read starts at; none without it.
    std::optional<std::size_t> start() const { return startOf(0); }
    // Whether a line after that start opens another table of the form.
    bool opensAnother(std::size_t number, std::string_view line) const {
        for (std::size_t table = 1; table < count; ++table)
            if (line == names[table] || startOf(table) == number) return true;
        return false;
    }

private:
    std::optional<std::size_t> startOf(std::size_t table) const { return alone[table] ? alone[table] : held[table]; }

    static constexpr std::size_t maxTables = std::size(colourSections);
    std::array<std::string_view, maxTables> names{};
    std::array<std::optional<std::size_t>, maxTables> alone{};
    std::array<std::optional<std::size_t>, maxTables> held{};
    std::size_t count = 0;
};

// Calls visit for every line of the section, which `sections` found.
template <typename Visit>
bool visitSection(TextFile& file, const Sections& sections, Visit visit) {
    const std::size_t start = *sections.start();
    return visitLines(file, [&](std::size_t number, std::string_view line) {
        if (number < start) return true;
        if (number > start && sections.opensAnother(number, line)) return false;
        visit(line);
        return true;
    });
}

template <typename Table>
bool holdsEntries(const Table* table) {
    return table != nullptr && (table->nrOfElements == 0 || table->values != nullptr);
}

void releaseEntries(LookupTable_s& table) {
    std::free(table.values);
    table.values = nullptr;
    table.nrOfElements = 0;
}

// The count of a knee table is the caller's; only the entries go.
void releaseEntries(KneeLookupTable_s& table) {
    std::free(table.values);
    table.values = nullptr;
}

}  // namespace

// The four key lines of a lookup-table section, each taken from its first
// line. A key line is split at "=" and "'" as strtok splits it (runs of them
// part the pieces, leading ones are passed over): its first piece, blanks
// trimmed, is the key's name, and the second piece, or an empty text when
// the line has none, is read by strtol in base 10. So "key=value;" and
// "key='value';" read alike, and a bare name is no key line. A key the
// section lacks is taken from the first key line of the whole file that
// names it, whichever section that stands in: a writer may have put the keys
// of all its tables once, in the first section or before it.
struct Fg_LutFileParser::TableKeys {
    enum Key { Id, NrOfElements, Format, Number, KeyCount };
    static constexpr std::array<std::string_view, KeyCount> names = {"id", "nrOfElements", "format", "number"};
    static constexpr std::string_view delimiters = "='";

    struct Lines {
        std::array<long long, KeyCount> values{};
        std::array<bool, KeyCount> seen{};

        // Takes a key line; a line that is not split (no delimiter after its
        // first piece) or names no key is passed over. The line's bytes end
        // with a NUL, and only blanks stand between its end and the NUL.
        void read(std::string_view line) {
            const std::size_t nameBegin = line.find_first_not_of(delimiters);
            if (nameBegin == std::string_view::npos) return;
            const std::size_t nameEnd = line.find_first_of(delimiters, nameBegin);
            if (nameEnd == std::string_view::npos) return;
            const std::string_view name = trimmed(line.substr(nameBegin, nameEnd - nameBegin));
            // strtol stops at the delimiter that ends the second piece.
            const std::size_t valueBegin = line.find_first_not_of(delimiters, nameEnd);
            for (std::size_t key = 0; key < KeyCount; ++key) {
                if (names[key] != name || seen[key]) continue;
                seen[key] = true;
                values[key] =
                    valueBegin == std::string_view::npos ? 0 : kelo::files::readLongLong(line.data() + valueBegin, 10);
            }
        }
    };
    Lines section;
    Lines wholeFile;
    std::array<long long, KeyCount> values{};
    std::array<bool, KeyCount> seen{};

    // The section's keys, each missing one from the whole file; missing in
    // both, 0.
    void merge() {
        for (std::size_t key = 0; key < KeyCount; ++key) {
            const Lines& from = section.seen[key] ? section : wholeFile;
            values[key] = from.values[key];
            seen[key] = from.seen[key];
        }
    }

    // A table needs its count, and one the limit allows.
    bool valid() const {
        return seen[NrOfElements] && values[NrOfElements] >= 0 && values[NrOfElements] <= MaxElements;
    }

    // id and format as a 32-bit conversion gives them (saturated), number
    // as the low eight bits of that.
    void store(LookupTable_s& table) const {
        const auto int32 = [](long long value) {
            return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
        };
        table.id = int32(values[Id]);
        table.nrOfElements = static_cast<std::uint32_t>(values[NrOfElements]);
        table.format = int32(values[Format]);
        table.number = static_cast<std::uint8_t>(int32(values[Number]) & 0xFF);
    }
};

bool Fg_LutFileParser::checkFileType(const char* path) { return path != nullptr; }

bool Fg_LutFileParser::checkFileExist(const char* path) {
    TextFile probe;
    return probe.openExisting(path);
}

bool Fg_LutFileParser::setSaveFile(const char* path) { return file.create(path); }

bool Fg_LutFileParser::setOpenFile(const char* path, bool readOnly) {
    file.limitReading(MaxFileBytes);
    return checkFileType(path) && file.openExisting(path, !readOnly);
}

// ---------------------------------------------------------------- writing

bool Fg_LutFileParser::writeLutFileHeader(const char* text) { return text != nullptr && file.write(text); }

bool Fg_LutFileParser::writeLutFileValue(const char* key, const char* value, const char* separator) {
    if (key == nullptr || value == nullptr || separator == nullptr) return false;
    std::string line = std::string(key) + separator + value + ";\n";
    if (line.size() > LinePiece::capacity) line.resize(LinePiece::capacity);
    return file.write(line);
}

bool Fg_LutFileParser::writeIntKey(const char* key, int value, const char* separator) {
    return writeLutFileValue(key, kelo::files::formatDecimal(static_cast<long long>(value)).c_str(), separator);
}

bool Fg_LutFileParser::writeDoubleKey(const char* key, double value, const char* separator) {
    return writeLutFileValue(key, kelo::files::formatSignificant12(value).c_str(), separator);
}

bool Fg_LutFileParser::writeEntry(int index, const char* value, const char* separator) {
    if (separator == nullptr) return false;
    return file.write(kelo::files::formatDecimal(static_cast<long long>(index)) + separator + value + ";\n");
}

bool Fg_LutFileParser::writeIntInt(int index, int value, const char* separator) {
    return writeEntry(index, kelo::files::formatDecimal(static_cast<long long>(value)).c_str(), separator);
}

bool Fg_LutFileParser::writeIntDouble(int index, double value, const char* separator) {
    return writeEntry(index, kelo::files::formatFixed12(value).c_str(), separator);
}

bool Fg_LutFileParser::writeTableBody(const LookupTable_s& table) {
    bool written = writeIntKey("id", table.id, keySeparator) &&
                   writeIntKey("nrOfElements", static_cast<int>(table.nrOfElements), keySeparator) &&
                   writeIntKey("format", table.format, keySeparator) &&
                   writeIntKey("number", table.number, keySeparator);
    for (std::uint32_t i = 0; written && i < table.nrOfElements; ++i)
        written = writeIntInt(static_cast<int>(i), table.values[i], entrySeparator);
    return written;
}

bool Fg_LutFileParser::writeTableBody(const KneeLookupTable_s& table) {
    bool written = true;
    for (std::uint32_t i = 0; written && i < table.nrOfElements; ++i)
        written = writeIntDouble(static_cast<int>(i), table.values[i], entrySeparator);
    return written;
}

// The version text, then per table an empty line pair, its heading, an
// empty line pair and its body. The file is closed at the end so that a
// failed close is reported too.
template <typename Table>
int Fg_LutFileParser::writeTableFile(const char* path, const char* versionText,
                                     std::initializer_list<NamedTable<Table>> tables) {
    for (const NamedTable<Table>& named : tables)
        if (named.heading == nullptr || !holdsEntries(named.table)) return FileError;
    if (!setSaveFile(path)) return FileError;
    bool written = writeLutFileHeader(versionText);
    for (const NamedTable<Table>& named : tables)
        written = written && writeLutFileHeader("\n\n") && writeLutFileHeader(named.heading) &&
                  writeLutFileHeader("\n\n") && writeTableBody(*named.table);
    const bool closed = file.close();
    return written && closed ? 0 : FileError;
}

int Fg_LutFileParser::saveLutToFile(const char* path, const LookupTable_s* table) {
    return writeTableFile<LookupTable_s>(path, lutVersionOneText, {{"[gray]", table}});
}

int Fg_LutFileParser::saveLutToFile(const char* path, const LookupTable_s* red, const LookupTable_s* green,
                                    const LookupTable_s* blue) {
    return writeTableFile<LookupTable_s>(
        path, lutVersionText, {{colourSections[0], red}, {colourSections[1], green}, {colourSections[2], blue}});
}

int Fg_LutFileParser::saveLutToFile(const char* path, const KneeLookupTable_s* table, const char* text) {
    return writeTableFile<KneeLookupTable_s>(path, kneeVersionOneText, {{text, table}});
}

int Fg_LutFileParser::saveLutToFile(const char* path, const KneeLookupTable_s* red, const KneeLookupTable_s* green,
                                    const KneeLookupTable_s* blue) {
    return writeTableFile<KneeLookupTable_s>(
        path, kneeVersionThreeText, {{colourSections[0], red}, {colourSections[1], green}, {colourSections[2], blue}});
}

int Fg_LutFileParser::saveMatrixToFile(const char* path, const char* text, const int* values, int count) {
    if (text == nullptr || (count > 0 && values == nullptr) || !setSaveFile(path)) return FileError;
    bool written = writeLutFileHeader(text) && writeIntKey("nrOfElements", count, keySeparator);
    for (int i = 0; written && i < count; ++i)
        written = writeIntInt(i, values[i], entrySeparator);
    const bool closed = file.close();
    return written && closed ? 0 : FileError;
}

int Fg_LutFileParser::getMatrixFromFile(const char*, int*, int) { return FileError; }

// ---------------------------------------------------------------- reading

template <typename Value>
int Fg_LutFileParser::readTable(const char* path, const char* section, TableKeys* keys, std::uint32_t count,
                                Value** values) {
    *values = nullptr;
    const std::string_view heading = trimmed(section != nullptr ? section : "");
    if (heading.empty() || count > MaxElements || !setOpenFile(path, true)) return FileError;

    // First pass: where the sections start and, for a lookup table, the
    // first line of each key in the whole file.
    Sections sections(heading);
    if (!visitLines(file, [&](std::size_t number, std::string_view line) {
            sections.locate(number, line);
            if (keys != nullptr) keys->wholeFile.read(line);
            return true;
        }))
        return FileError;
    if (!sections.start()) return DamagedFile;

    // Second pass, for a lookup table: its keys, wherever they stand in the
    // section.
    if (keys != nullptr) {
        if (!visitSection(file, sections, [&](std::string_view line) { keys->section.read(line); })) return FileError;
        keys->merge();
        if (!keys->valid()) return DamagedFile;
        count = static_cast<std::uint32_t>(keys->values[TableKeys::NrOfElements]);
    }

    Allocation<Value> entries = allocateZeroed<Value>(count);
    Allocation<bool> listed = allocateZeroed<bool>(count);
    if (count != 0 && (entries == nullptr || listed == nullptr)) return FileError;
    // The entries: the first line of an index counts; indices from the
    // count on and lines that are no entry lines are passed over.
    std::uint32_t index = 0;
    Value value{};
    if (!visitSection(file, sections, [&](std::string_view line) {
            if (!readEntry(line, index, value) || index >= count || listed[index]) return;
            listed[index] = true;
            entries[index] = value;
        }))
        return FileError;
    *values = entries.release();
    return 0;
}

int Fg_LutFileParser::getLutFromFile(const char* path, LookupTable_s* table, const char* section) {
    if (table == nullptr) return FileError;
    releaseEntries(*table);
    TableKeys keys;
    std::int32_t* values = nullptr;
    const int result = readTable(path, section, &keys, 0, &values);
    if (result != 0) return result;
    keys.store(*table);
    table->values = values;
    return 0;
}

int Fg_LutFileParser::getLutFromFile(const char* path, KneeLookupTable_s* table, const char* section) {
    if (table == nullptr) return FileError;
    releaseEntries(*table);
    return readTable(path, section, nullptr, table->nrOfElements, &table->values);
}

template <typename Table>
int Fg_LutFileParser::readColourTables(const char* path, Table* red, Table* green, Table* blue) {
    Table* const tables[] = {red, green, blue};
    for (Table* table : tables)
        if (table == nullptr) return FileError;
    for (std::size_t colour = 0; colour < std::size(tables); ++colour) {
        const int result = getLutFromFile(path, tables[colour], colourSections[colour]);
        if (result != 0) {
            for (Table* table : tables)
                releaseEntries(*table);
            return result;
        }
    }
    return 0;
}

int Fg_LutFileParser::getLutFromFile(const char* path, LookupTable_s* red, LookupTable_s* green, LookupTable_s* blue) {
    return readColourTables(path, red, green, blue);
}

int Fg_LutFileParser::getLutFromFile(const char* path, KneeLookupTable_s* red, KneeLookupTable_s* green,
                                     KneeLookupTable_s* blue) {
    return readColourTables(path, red, green, blue);
}
