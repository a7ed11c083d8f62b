// A stdio stream owned by one file parser. Writes go to the stream and are
// flushed at once; a failed write or flush is remembered until the stream is
// closed, so a caller that ignores the result of single writes still learns
// at the close that the file is incomplete. Reads deliver the text in the
// pieces that fgets into a 256-byte buffer delivers.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace kelo::files {

// One piece of a line: at most 255 bytes, up to and including the LF.
struct LinePiece {
    static constexpr std::size_t capacity = 255;
    char text[capacity + 1] = {};
    std::size_t length = 0;

    // The bytes read, embedded NULs included.
    std::string_view bytes() const { return {text, length}; }
    // The piece as a C string sees it: up to the first NUL.
    std::string_view cString() const { return {text}; }
    bool endsLine() const { return length != 0 && text[length - 1] == '\n'; }
};

class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    // Closes the stream held, then opens path with the stdio mode.
    bool open(const char* path, const char* mode);
    bool isOpen() const { return stream != nullptr; }

    // Hands the text to the stream and, when asked, flushes it. False when
    // no stream is open or the stream refused the text or the flush.
    bool write(std::string_view text, bool flush = true);
    // Flushes and closes the stream. False when that failed or when any
    // write since the stream was opened failed; true when nothing is open.
    bool close();

    void rewind();
    // The next piece, or false at the end of the file or on a read error.
    bool readPiece(LinePiece& piece);
    // Whether a read since the last rewind failed (as opposed to ending).
    bool readFailed() const;

private:
    std::FILE* stream = nullptr;
    bool writeFailed = false;
};

} // namespace kelo::files
