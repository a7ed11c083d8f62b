#include "files/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace kelo::files {
namespace {

// Opens path with the flags, O_NONBLOCK added for the open itself only.
// The descriptor, or -1.
int openWithoutBlocking(const char* path, int flags) {
    const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* streamOf(int fd, const char* mode) {
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, mode);
    if (stream == nullptr) ::close(fd);
    return stream;
}

// The file a write to path reaches: symbolic links are followed, also to a
// target that does not exist yet, so that a link stays and its target is
// replaced or created.
std::string resolvedTarget(const char* path) {
    std::string target(path);
    for (int depth = 0; depth < 40; ++depth) {
        struct stat link;
        if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
        std::string next(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), next.data(), next.size());
        if (length <= 0 || std::size_t(length) >= next.size()) break;
        next.resize(std::size_t(length));
        const std::size_t slash = target.rfind('/');
        if (next.front() != '/' && slash != std::string::npos) next = target.substr(0, slash + 1) + next;
        target = next;
    }
    return target;
}

// A new, empty file in the folder of target, created with the permission
// bits 0666 less the umask; the descriptor, or -1. Its name goes to name.
int createBeside(const std::string& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + ".kelo-save-" + std::to_string(::getpid()) + '-' + std::to_string(counter++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

TextFile::~TextFile() {
    abandon();
    close();
}

bool TextFile::openExisting(const char* path, bool update) {
    close();
    if (path == nullptr) return false;
    const int fd = openWithoutBlocking(path, update ? O_RDWR : O_RDONLY);
    struct stat status;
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
    const std::string wanted = resolvedTarget(path);
    struct stat old;
    const bool exists = ::stat(wanted.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        // Not replaceable: written in place, as "w" would.
        stream = streamOf(openWithoutBlocking(wanted.c_str(), O_WRONLY | O_TRUNC), "w");
        return stream != nullptr;
    }
    const int fd = createBeside(wanted, replacement);
    if (fd < 0) {
        replacement.clear();
        return false;
    }
    target = wanted;
    stream = streamOf(fd, "w");
    if (stream == nullptr || (exists && ::fchmod(::fileno(stream), old.st_mode & 07777) != 0)) {
        abandon();
        return false;
    }
    return true;
}

bool TextFile::write(std::string_view text, bool flush) {
    if (stream == nullptr) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    if (flush) written = std::fflush(stream) == 0 && written;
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
    if (!replacement.empty()) {
        if (sound && std::rename(replacement.c_str(), target.c_str()) == 0) {
            replacement.clear();
            target.clear();
        } else {
            sound = false;
            abandon();
        }
    }
    return sound;
}

void TextFile::abandon() {
    if (replacement.empty()) return;
    if (stream != nullptr) {
        std::fclose(stream);
        stream = nullptr;
    }
    ::unlink(replacement.c_str());
    replacement.clear();
    target.clear();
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
        if (count < sizeof block) break;
    }
    return !readFailed();
}

bool TextFile::readFailed() const { return stream != nullptr && (std::ferror(stream) != 0 || bytesRead > readLimit); }

}  // namespace kelo::files
