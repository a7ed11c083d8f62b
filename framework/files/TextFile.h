// A stdio stream owned by one file parser.
//
// Reading: only regular files are opened. The file is opened without
// blocking (a FIFO without a writer would otherwise hang the open) and
// checked before anything is read, so a device, a FIFO or a directory is
// refused at once. Reads stop with an error past a limit the caller sets,
// so that no file, however large or endless, holds a caller for long.
//
// Writing: the text is handed to a save of the target (FileSave), which
// finds what the path names and puts the text in place: a device or a FIFO
// is written as the text comes, each piece whole whatever signals the
// thread handles meanwhile; for a regular file, or a new one, the text
// is gathered and put in place at the close, which tells whether the file
// now holds it, whole and synced. A failed write is remembered until the
// stream is closed, so a caller that ignores the result of single writes
// still learns at the close that the file is incomplete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "files/FileSave.h"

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
    // Closes a file opened for reading; a write that was not closed is
    // abandoned (the old file stays).
    ~TextFile();

    // Closes the stream held, then opens an existing regular file for
    // reading, opened for writing too when update is true (a file the
    // caller may not write is then refused).
    bool openExisting(const char* path, bool update = false);
    // Closes the stream held, then readies path to be written (created, or
    // replaced or rewritten at the close: see FileSave). False when the
    // target cannot be opened for writing or created.
    bool create(const char* path);
    bool isOpen() const { return stream != nullptr || direct || gathering; }

    // Writes the text to the device or FIFO readied, or gathers it for the
    // file readied. False when nothing is readied for writing or the text
    // was not written whole.
    bool write(std::string_view text);
    // Closes what is open and puts a written file in place. False when that
    // failed or when any write since create failed; true when nothing is
    // open.
    bool close();

    // Reads from the stream fail once more than `bytes` were read since the
    // last rewind.
    void limitReading(std::uint64_t bytes) { readLimit = bytes; }
    void rewind();
    // The next piece, or false at the end of the file, on a read error or
    // past the read limit.
    bool readPiece(LinePiece& piece);
    // Appends the rest of the file to text: false on a read error or past
    // the read limit.
    bool readRest(std::string& text);
    // Whether a read since the last rewind failed or passed the read limit
    // (as opposed to ending).
    bool readFailed() const;

private:
    // Drops a write that was not finished: the old file stays as it was.
    void abandon();

    // The file opened for reading.
    std::FILE* stream = nullptr;
    // A device or a FIFO being written.
    Descriptor direct;
    bool writeFailed = false;
    // While a regular file is written: the text gathered for it and the save
    // that puts it in place.
    bool gathering = false;
    std::string pending;
    FileSave save;
    std::uint64_t readLimit = UINT64_MAX;
    std::uint64_t bytesRead = 0;
};

}  // namespace kelo::files
