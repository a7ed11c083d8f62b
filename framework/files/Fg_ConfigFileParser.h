// Reader and writer of configuration files (".mcf"): plain text with LF line
// ends, a header section "[Kamerasektion]" and one section "[Port A]",
// "[Port B]", ... per DMA port, each line "key=value;" with text values in
// single quotes. One parser serves one save or one load.
//
// A parser opened for reading reads the file once, whole, into memory, and
// every lookup scans that copy line by line: a port key from its section
// heading on, through any later section; a header text key anywhere in the
// file. A section heading counts at the start of a line, after blanks or
// tabs, so a text value holding one ("x[Port B]y") is no heading. Lines are
// read whole, whatever their length; a line longer than MaxKeyLineBytes is
// no key line (nor a header text line) and is passed over. A file larger
// than MaxFileBytes is not read at all (isLoaded() tells), never cut. Only
// regular files are read.
//
// A quoted value runs to the last "';" of its line, so texts holding quotes,
// ";" or "=" read back as written.
//
// A save writes a new file beside the target that replaces it only when
// every write succeeded (see TextFile). Numbers are written and read with
// "." as decimal point whatever the process's locale. Write failures
// (stream, flush or close) are detected: every writer reports its own, and
// closeFile() reports all of them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/TextFile.h"
#include "wrapper/ErrorCodes.h"

class Fg_Log;

class Fg_ConfigFileParser {
public:
    static constexpr const char* CameraSectionText = "[Kamerasektion]\n";
    static constexpr const char* ConfigFileVersionText = "\nConfigFileVersion=2.0;\n";
    // Result of a text lookup whose key (or section) is missing; the output
    // then holds "Error".
    static constexpr int KeyNotFound = kelo::errors::kErrKeyNotFound;
    // Far above any configuration the system writes (some kilobytes).
    static constexpr std::size_t MaxFileBytes = std::size_t(4) << 20;
    // Far above the longest key line the applets write (a text value holds
    // at most some kilobytes); the line end not counted.
    static constexpr std::size_t MaxKeyLineBytes = std::size_t(64) << 10;
    // The size the text readers assume of an output given without one.
    static constexpr std::size_t DefaultTextCapacity = 256;

    // Reads path when its name passes checkFileType and it is a regular
    // file that can be read; when not readOnly it is also kept open for
    // writing in place ("r+"). Otherwise holds no file.
    // The log sink is kept for compatibility and may be null.
    Fg_ConfigFileParser(Fg_Log* log, const char* path, bool readOnly);
    Fg_ConfigFileParser(const Fg_ConfigFileParser&) = delete;
    Fg_ConfigFileParser& operator=(const Fg_ConfigFileParser&) = delete;
    ~Fg_ConfigFileParser();

    // True when path is not null and contains ".mcf" (case-sensitive).
    static bool checkFileType(const char* path);
    // True when path is a regular file that can be opened for reading.
    static bool checkFileExist(const char* path);
    // Whether the constructor read a file (it exists, is a regular file and
    // keeps within MaxFileBytes).
    bool isLoaded() const { return loaded; }
    // Readies path to be written when its name passes checkFileType: a new
    // file that replaces path when closeFile() finds every write sound.
    bool setSaveFile(const char* path);
    // Flushes and closes the file held. False when that failed or when any
    // write to it failed; a save answers its caller from this.
    bool closeFile();

    // --- writers: each writes its line at once and flushes; false when no
    // file is open for writing, an argument is null or the write failed.
    bool writeConfigFileHeader();
    bool writeConfigFile(const char* key, const char* text);        // key='text';
    bool writeConfigFileValue(const char* key, const char* value);  // key=value;
    bool writeConfigFileIntKey(const char* key, int value);
    bool writeConfigFileUInt64Key(const char* key, unsigned long long value);
    bool writeConfigFileInt64Key(const char* key, long long value);
    bool writeConfigFileDoubleKey(const char* key, double value);  // 12 significant digits
    // "[Port X]", X being 'A' plus the port (modulo 256).
    std::string getPortString(int port) const;
    bool writeConfigFileByPort(int port);
    bool writeConfigFilePortA();
    bool writeConfigFilePortB();

    // --- readers: text outputs are buffers of `capacity` bytes (at least 6).
    // A value that does not fit is not cut: it is unreadable (KeyNotFound).
    // The value of the first line anywhere that contains key: 0, or
    // KeyNotFound with "Error" in out.
    int parseKeyFromLine(const char* key, char* out, std::size_t capacity = DefaultTextCapacity);
    // The value of the first line after the section heading (the first line
    // that starts with it after blanks or tabs) that begins with key
    // followed by "=": 0, or
    // KeyNotFound with "Error" in out.
    int parseKey(const char* section, const char* key, char* out, std::size_t capacity = DefaultTextCapacity);
    // parseKey in the section of a port; -1 for a null key.
    int parseKeySection(int port, const char* key, char* out, std::size_t capacity = DefaultTextCapacity);
    // The same, the value whole, whatever its length: 0, or KeyNotFound with
    // "Error" in out (-1 for a null key, out unchanged).
    int parseKeySection(int port, const char* key, std::string& out);
    // Typed lookups: 0, or -1 (output unchanged) when the key is missing or
    // its value text contains "Error". Malformed numbers are no error.
    int parseIntKey(const char* section, const char* key, int* out);
    int parseUInt64Key(const char* section, const char* key, unsigned long long* out);
    int parseInt64Key(const char* section, const char* key, long long* out);
    int parseDoubleKey(const char* section, const char* key, double* out);
    int parseIntKeyFromHeader(const char* key, int* out);
    int parseIntKeySection(int port, const char* key, int* out);
    int parseUInt64KeySection(int port, const char* key, unsigned long long* out);
    int parseInt64KeySection(int port, const char* key, long long* out);
    int parseDoubleKeySection(int port, const char* key, double* out);

    // --- value converters, each storing into out and returning 0 (-1 for a
    // null argument).
    // Base-10 integer saturated to 32 bits; no digits give 0.
    static int getIntValue(const char* text, int* out);
    // Unsigned decimal; out unchanged when the text holds no number.
    static int getUInt64Value(const char* text, unsigned long long* out);
    // Signed decimal, "0x" hexadecimal or leading-zero octal; out unchanged
    // when the text holds no number.
    static int getInt64Value(const char* text, long long* out);
    // Decimal or hexadecimal floating point; no number gives 0.
    static int getDoubleValue(const char* text, double* out);

private:
    // Reads the file into content and lines; false when it cannot.
    bool load(const char* path, bool update);
    std::optional<std::string_view> findKeyFromLine(std::string_view key) const;
    std::optional<std::string_view> findKey(std::string_view section, std::string_view key) const;

    template <typename Value>
    int parseTypedKey(const char* section, const char* key, Value* out, int (*convert)(const char*, Value*));
    template <typename Value>
    int parseTypedKeySection(int port, const char* key, Value* out, int (*convert)(const char*, Value*));

    [[maybe_unused]] Fg_Log* log;
    kelo::files::TextFile file;
    // The file read for lookups and its lines, each with its LF and cut at
    // a NUL, as a C string would see it.
    std::string content;
    std::vector<std::string_view> lines;
    bool loaded = false;
};
