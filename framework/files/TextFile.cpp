/*
 * Reads a regular file through a stdio stream, or writes one through a FileSave. create prepares
 * the save, and the text then either goes straight to the descriptor it opened (a device or a
 * FIFO) or is gathered in pending until close hands it to finish. Reads count bytes against
 * readLimit so that an oversized file reports failure.
 */
#include "files/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

namespace kelo::files {

namespace {

// On failure the descriptor is closed here, so callers never leak it; a negative fd passes through
// as no stream.
std::FILE* streamOf(int fd, const char* mode) {
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, mode);
    if (stream == nullptr) ::close(fd);
    return stream;
}

}  // namespace

TextFile::~TextFile() {
    // abandon runs first, so destruction drops a gathered text instead of saving it.
    abandon();
    close();
}

bool TextFile::openExisting(const char* path, bool update) {
    close();
    if (path == nullptr) return false;
    const int fd = openWithoutBlocking(path, update ? O_RDWR : O_RDONLY);
    struct stat status;
    // Anything that is not a regular file is refused. A failed open leaves fd at -1, and streamOf
    // then answers null.
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd);
        return false;
    }
    stream = streamOf(fd, update ? "r+" : "r");
    bytesRead = 0;
    return stream != nullptr;
}

bool TextFile::create(const char* path) {
    close();
    if (path == nullptr || *path == '\0') return false;
    if (!save.prepare(path, direct)) return false;
    gathering = !direct;
    return true;
}

bool TextFile::write(std::string_view text) {
    if (gathering) {
        try {
            pending.append(text);
        } catch (...) {
            writeFailed = true;
            return false;
        }
        return true;
    }
    if (!direct) return false;
    const bool written = writeAll(direct.get(), text);
    if (!written) writeFailed = true;
    return written;
}

bool TextFile::close() {
    bool sound = !writeFailed;
    writeFailed = false;
    if (stream != nullptr) {
        sound = std::fclose(stream) == 0 && sound;
        stream = nullptr;
    }
    direct.reset();
    if (gathering) {
        // finish runs only while nothing failed; otherwise abandon drops the save and the old file
        // stays as it was.
        sound = sound && save.finish(pending);
        abandon();
    }
    return sound;
}

void TextFile::abandon() {
    if (!gathering) return;
    save.abandon();
    pending = std::string();
    gathering = false;
    writeFailed = false;
}

void TextFile::rewind() {
    if (stream != nullptr) std::rewind(stream);
    bytesRead = 0;
}

bool TextFile::readPiece(LinePiece& piece) {
    piece.length = 0;
    if (stream != nullptr) {
        int c;
        // The loop may count one byte past readLimit, and the false return below then marks the
        // limit as exceeded.
        while (piece.length < LinePiece::capacity && bytesRead <= readLimit && (c = getc_unlocked(stream)) != EOF) {
            ++bytesRead;
            piece.text[piece.length++] = static_cast<char>(c);
            if (c == '\n') break;
        }
    }
    piece.text[piece.length] = '\0';
    return piece.length != 0 && bytesRead <= readLimit;
}

bool TextFile::readRest(std::string& text) {
    if (stream == nullptr) return false;
    char block[65536];
    while (bytesRead <= readLimit) {
        const std::size_t count = std::fread(block, 1, sizeof block, stream);
        bytesRead += count;
        text.append(block, count);
        // A short block means end of file or an error, which readFailed tells apart.
        if (count < sizeof block) break;
    }
    return !readFailed();
}

bool TextFile::readFailed() const { return stream != nullptr && (std::ferror(stream) != 0 || bytesRead > readLimit); }

}  // namespace kelo::files
