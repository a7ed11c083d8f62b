// Reader and writer of lookup-table files: plain text with LF line ends, the
// version line "# Lut data file v1.1", then one section per table ("[gray]",
// or "[red]", "[green]" and "[blue]"), each holding the key lines id,
// nrOfElements, format and number ("key=value;") and one entry line
// "index,value;" per entry. A knee-table form holds doubles and no keys.
//
// Reading takes the entries of the section it reads and nothing else. Only
// the headings of the file's form count: a colour heading belongs to the
// three-table form ("[red]", "[green]", "[blue]"), every other heading opens
// a one-table form, whose section runs to the end of the file. A section
// starts at the first line that is its heading alone (blanks around it
// allowed), or, where no line is, at the first line that holds its heading
// amid other text. It ends at the first line after that which opens another
// table of the form (that table's heading alone, or the line its section
// starts at), or at the end of the file; a heading mentioned in any other
// line is passed over. In the section, key lines and entry lines
// ("index,value;": an entry line needs the "," after its index, blanks around
// it allowed, and may carry text after its ";") are taken, each key and each
// index from its first line; every other line, bracketed or not, is passed
// over. A CR at the end of a line is passed over as a blank, so a file with
// CR LF line ends reads as its LF twin. A key line is split at "=" and "'"
// ("key=value;" or "key='value';"): the name, then the value; a bare name is
// no key line. A key the section lacks is taken from the first key line of
// the whole file that names it, in whichever section that stands, so a
// colour file whose keys stand in its red section only serves them to all
// three tables. Numbers are read by the C
// conversion rules in base 10 (strtol, strtod: a value that is no number
// reads 0). An entry without a line is 0, entry lines whose index is not
// below nrOfElements are passed over. A file without the section, or a lookup
// table without nrOfElements or with one outside 0 to MaxElements, is
// damaged; so no file can ask for more than 64 MiB (128 MiB for knee tables)
// per table. A line is read from its first 255 bytes; the rest of a longer
// line is passed over. Only regular files are read, and a read stops with
// FileError past MaxFileBytes.
//
// Entry arrays handed to the caller are allocated with std::calloc and
// released with std::free; a read releases an array that the record still
// holds before it starts and leaves none behind when it fails.
//
// Numbers are written and read with "." as decimal point whatever the
// process's locale. Write failures (stream, flush or close) are detected.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "files/TextFile.h"
#include "kelo/types.h"

class Fg_LutFileParser {
public:
    // The file cannot be created, opened or read, or an argument is null
    // (or a knee table larger than MaxElements is asked for).
    static constexpr int FileError = -1;
    // The file's content does not form the table asked for.
    static constexpr int DamagedFile = -2;
    static constexpr std::uint32_t MaxElements = std::uint32_t(1) << 24;
    // Three tables of MaxElements entries, 32 bytes per entry line.
    static constexpr std::uint64_t MaxFileBytes = std::uint64_t(3) * MaxElements * 32;

    Fg_LutFileParser() = default;
    Fg_LutFileParser(const Fg_LutFileParser&) = delete;
    Fg_LutFileParser& operator=(const Fg_LutFileParser&) = delete;
    ~Fg_LutFileParser() = default;

    // Every name is accepted except a null one.
    static bool checkFileType(const char* path);
    // True when path is a regular file that can be opened for reading.
    static bool checkFileExist(const char* path);
    // Readies path to be written: a new file that replaces path when the
    // write completes soundly (see TextFile).
    bool setSaveFile(const char* path);
    // Opens an existing regular file for reading (or reading and writing in
    // place when not readOnly) and keeps it open.
    bool setOpenFile(const char* path, bool readOnly);

    // --- lookup tables: 0 or FileError / DamagedFile.
    // One-table form with the section "[gray]".
    int saveLutToFile(const char* path, const LookupTable_s* table);
    // Three-table form with the sections "[red]", "[green]", "[blue]".
    int saveLutToFile(const char* path, const LookupTable_s* red, const LookupTable_s* green,
                      const LookupTable_s* blue);
    // Reads the table of the section (for example "[gray]").
    int getLutFromFile(const char* path, LookupTable_s* table, const char* section);
    // Reads the three colour tables; on failure none of them holds entries.
    int getLutFromFile(const char* path, LookupTable_s* red, LookupTable_s* green, LookupTable_s* blue);

    // --- knee tables: the caller's count of doubles per table.
    // "# KneeLut data file v1.0", the caller's text as the table's heading.
    int saveLutToFile(const char* path, const KneeLookupTable_s* table, const char* text);
    int saveLutToFile(const char* path, const KneeLookupTable_s* red, const KneeLookupTable_s* green,
                      const KneeLookupTable_s* blue);
    int getLutFromFile(const char* path, KneeLookupTable_s* table, const char* section);
    int getLutFromFile(const char* path, KneeLookupTable_s* red, KneeLookupTable_s* green, KneeLookupTable_s* blue);

    // --- matrix: the caller's text, the key nrOfElements and the entries.
    int saveMatrixToFile(const char* path, const char* text, const int* values, int count);
    // There is no matrix reader: always FileError.
    int getMatrixFromFile(const char* path, int* values, int count);

    // --- writing building blocks, on the file opened by setSaveFile; each
    // writes and flushes at once and returns false on failure.
    bool writeLutFileHeader(const char* text);  // the text unchanged
    // key, separator, value, ";" and LF as one line of at most 255 bytes.
    bool writeLutFileValue(const char* key, const char* value, const char* separator);
    bool writeIntKey(const char* key, int value, const char* separator);
    bool writeDoubleKey(const char* key, double value, const char* separator);  // 12 significant digits
    bool writeIntInt(int index, int value, const char* separator);
    bool writeIntDouble(int index, double value, const char* separator);  // twelve decimals

private:
    template <typename Table>
    struct NamedTable {
        const char* heading;
        const Table* table;
    };

    template <typename Table>
    int writeTableFile(const char* path, const char* versionText, std::initializer_list<NamedTable<Table>> tables);
    bool writeTableBody(const LookupTable_s& table);
    bool writeTableBody(const KneeLookupTable_s& table);
    bool writeEntry(int index, const char* value, const char* separator);

    struct TableKeys;
    // Reads the entries of a section into a new array: `count` of them, or
    // as many as the section's nrOfElements says when keys are read.
    template <typename Value>
    int readTable(const char* path, const char* section, TableKeys* keys, std::uint32_t count, Value** values);
    template <typename Table>
    int readColourTables(const char* path, Table* red, Table* green, Table* blue);

    kelo::files::TextFile file;
};
