#include "files/TextFile.h"

namespace kelo::files {

TextFile::~TextFile() { close(); }

bool TextFile::open(const char* path, const char* mode) {
    close();
    if (path == nullptr)
        return false;
    stream = std::fopen(path, mode);
    return stream != nullptr;
}

bool TextFile::write(std::string_view text, bool flush) {
    if (stream == nullptr)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    if (flush)
        written = std::fflush(stream) == 0 && written;
    if (!written)
        writeFailed = true;
    return written;
}

bool TextFile::close() {
    bool sound = !writeFailed;
    writeFailed = false;
    if (stream != nullptr) {
        sound = std::fclose(stream) == 0 && sound;
        stream = nullptr;
    }
    return sound;
}

void TextFile::rewind() {
    if (stream != nullptr)
        std::rewind(stream);
}

bool TextFile::readPiece(LinePiece& piece) {
    piece.length = 0;
    if (stream != nullptr) {
        int c;
        while (piece.length < LinePiece::capacity && (c = getc_unlocked(stream)) != EOF) {
            piece.text[piece.length++] = static_cast<char>(c);
            if (c == '\n')
                break;
        }
    }
    piece.text[piece.length] = '\0';
    return piece.length != 0;
}

bool TextFile::readFailed() const { return stream != nullptr && std::ferror(stream) != 0; }

} // namespace kelo::files
