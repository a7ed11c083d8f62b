// A stdio stream owned by one file parser.
//
// Reading: only regular files are opened. The file is opened without
// blocking (a FIFO without a writer would otherwise hang the open) and
// checked before anything is read, so a device, a FIFO or a directory is
// refused at once. Reads stop with an error past a limit the caller sets,
// so that no file, however large or endless, holds a caller for long.
//
// Writing never does what opening the target for writing would not allow.
// The target is opened as a plain open for writing opens it, links followed
// by the kernel (its link protections, its guard of other users' files in
// shared sticky folders and its limit on link chains apply): the kernel
// decides in that open, one that may create but does not cut, whether it
// may reach the file the path names there, and only the file it opened is
// written. A target that cannot be opened so, or created, is not written.
// A device, a FIFO or any other file that is not a regular file is written
// in place as the text comes. A regular file reached through the name of an
// open descriptor (/dev/stdout, /dev/fd/N, /proc/PID/fd/N, directly or
// through links) is the file that descriptor writes: it is rewritten in
// place through the open, as a plain open writes it, never replaced.
//
// For a regular file the text is gathered and written at the close, under
// an exclusive lock of the file (an open-file-description lock), so that
// saves from several objects or processes follow each other and the file is
// always one of them, whole. A save that waited for the lock while another
// replaced the file starts again with the file now under the name, however
// often that happens.
//
// A save removes or replaces only what it made itself: a file it did not
// make is replaced by one equal to it in all but the content, or rewritten
// in place. Every step after the open happens relative to one descriptor of
// the folder holding the file opened, checked to hold that very file: the
// new content is written to a file without a name in that folder, given the
// owner, group, mode, access control list and extended attributes of the
// old file, named with a hidden temporary name (".kelo-save-PID-N") and
// renamed over it, so that a failed save leaves the old file as it was and
// a killed one leaves nothing behind, with one exception: the process
// ending between naming the new file and renaming it leaves the hidden
// name. Every signal that can be held is held in the saving thread for
// those two calls, so that happens only for a SIGKILL, or for a signal
// whose action ends the process and that another thread of the process
// does not block, landing between them. The name then holds a whole copy
// of the new content and may be deleted. (On a file system without files
// that have no name the new file carries the hidden name from the start,
// and a kill while it is written can leave it incomplete.)
//
// A file that cannot be replaced so without changing what it is (several
// hard links, another owner that cannot be kept, a folder the caller may
// not write, attributes that cannot be copied, no such folder to be found)
// is rewritten in place through the descriptor opened, room reserved first
// where the file system can reserve it, so that a full disk or a file size
// limit leaves it untouched; where the file system cannot, it is written as
// a plain open would write it. A kill during that rewrite can leave it
// damaged, as for any program writing in place. A new file, also one that
// a link to a missing file points at, is written without a name in its
// folder and named only when it is whole, never over a file that appeared
// meanwhile. A failed write is remembered until the stream is closed, so a
// caller that ignores the result of single writes still learns at the
// close that the file is incomplete.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace kelo::files {

// A file descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        reset(std::exchange(other.fd, -1));
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return fd; }
    explicit operator bool() const { return fd >= 0; }
    int release() { return std::exchange(fd, -1); }
    void reset(int next = -1);

private:
    int fd = -1;
};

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
    bool isOpen() const { return stream != nullptr || gathering; }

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
    // Opens path for writing as create does; the text gathered stays.
    bool prepare(std::string path);
    // Readies the new file name in folder; false when the caller may not
    // create it there.
    bool createIn(Descriptor folder, const std::string& name);
    // Writes the gathered text to the target, as the open made by create
    // found it; false when it was not written whole.
    bool finish();
    // Drops a write that was not finished: the old file stays as it was.
    void abandon();

    std::FILE* stream = nullptr;
    bool writeFailed = false;
    // While a regular file is written: the text gathered for it, the path
    // asked for, and either the target opened for writing or, for a new
    // file, its folder, its name there and the file without a name made for
    // it (none where the file system has none).
    bool gathering = false;
    std::string pending;
    std::string target;
    Descriptor opened;
    bool linkedAtOpen = false;       // whether the file opened had a name then
    bool throughDescriptor = false;  // opened through the name of an open descriptor
    Descriptor folder;
    std::string name;
    Descriptor unnamed;
    std::uint64_t readLimit = UINT64_MAX;
    std::uint64_t bytesRead = 0;
};

}  // namespace kelo::files
