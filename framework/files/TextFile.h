// A stdio stream owned by one file parser.
//
// Reading: only regular files are opened. The file is opened without
// blocking (a FIFO without a writer would otherwise hang the open) and
// checked before anything is read, so a device, a FIFO or a directory is
// refused at once. Reads stop with an error past a limit the caller sets,
// so that no file, however large or endless, holds a caller for long.
//
// Writing never does what opening the target for writing ("w") would not
// allow. A symbolic link is followed: the file it names is the target. A
// target that exists must open for writing, or nothing is written and it
// stays as it is. The text then goes to a new file beside the target (in
// its folder), which replaces it when the stream is closed and every write,
// the flush and the close succeeded; the replacement carries the old file's
// permission bits and owner. A target that cannot be replaced by an equal
// file (one with several hard links, whose other names would keep the old
// content, or one no file beside it can stand in for) is rewritten in place
// at the close, from the whole text held in memory until then, so a write
// that fails before leaves it as it was too; the rewrite reserves its room
// first, so that a full disk or a file size limit leaves it untouched. A
// failed or abandoned write leaves the old file as it was. An existing
// target that is not a regular file (a device such as /dev/null) is written
// in place as it goes. A failed write or flush is remembered until the stream
// is closed, so a caller that ignores the result of single writes still
// learns at the close that the file is incomplete.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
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
    // Closes a file opened for reading; a write that was not closed is
    // abandoned (the old file stays).
    ~TextFile();

    // Closes the stream held, then opens an existing regular file for
    // reading, or for reading and writing in place when update is true.
    bool openExisting(const char* path, bool update = false);
    // Closes the stream held, then readies path to be written (created, or
    // replaced or rewritten at the close). False when the target cannot be
    // opened for writing or created.
    bool create(const char* path);
    bool isOpen() const { return stream != nullptr || inPlace >= 0; }

    // Hands the text to the stream and, when asked, flushes it. False when
    // no stream is open or the stream refused the text or the flush.
    bool write(std::string_view text, bool flush = true);
    // Flushes and closes the stream and puts a written file in place. False
    // when that failed or when any write since the stream was opened
    // failed; true when nothing is open.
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
    // Readies a new file beside target that replaces it at the close, equal
    // to old (permission bits and owner) when given; false when that cannot
    // be made.
    bool replace(const std::string& target, const struct stat* old);
    // Removes a replacement that was not put in place and drops a rewrite
    // that was not made.
    void abandon();

    std::FILE* stream = nullptr;
    bool writeFailed = false;
    // While a replacement is written: the file it replaces and its own name.
    std::string target;
    std::string replacement;
    // While a file is to be rewritten in place: its descriptor, open for
    // writing, and the text gathered for it.
    int inPlace = -1;
    std::string pending;
    std::uint64_t readLimit = UINT64_MAX;
    std::uint64_t bytesRead = 0;
};

}  // namespace kelo::files
