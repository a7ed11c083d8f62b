#include "files/TextFile.h"

#include <fcntl.h>
#include <sys/resource.h>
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

// Writes text over the file of fd from its start and cuts it to the text's
// length. Room for the text is reserved first: when the disk is full or the
// text passes the process's file size limit, the file is left untouched.
bool rewrite(int fd, std::string_view text) {
    const off_t size = off_t(text.size());
    if (off_t(text.size()) < 0 || std::size_t(size) != text.size()) return false;
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && text.size() > limit.rlim_cur)
        return false;
    if (size > 0) {
        const int reserved = ::posix_fallocate(fd, 0, size);
        // A file system without reservations writes as it can.
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) return false;
    }
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t count = ::pwrite(fd, text.data() + done, text.size() - done, off_t(done));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        done += std::size_t(count);
    }
    return ::ftruncate(fd, size) == 0;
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
    // What "w" does first, without cutting the file: an existing target the
    // caller may not write stays as it is.
    const int fd = openWithoutBlocking(wanted.c_str(), O_WRONLY);
    if (fd < 0) return errno == ENOENT && replace(wanted, nullptr);
    struct stat old;
    if (::fstat(fd, &old) != 0) {
        ::close(fd);
        return false;
    }
    if (!S_ISREG(old.st_mode)) {
        // Not replaceable (a device): written in place, as "w" would.
        stream = streamOf(fd, "w");
        return stream != nullptr;
    }
    if (old.st_nlink == 1 && replace(wanted, &old)) {
        ::close(fd);
        return true;
    }
    inPlace = fd;
    return true;
}

bool TextFile::replace(const std::string& wanted, const struct stat* old) {
    const int fd = createBeside(wanted, replacement);
    if (fd < 0) {
        replacement.clear();
        return false;
    }
    target = wanted;
    stream = streamOf(fd, "w");
    if (stream == nullptr) {
        abandon();
        return false;
    }
    if (old == nullptr) return true;
    // The owner first: a change of owner may clear set-id bits.
    struct stat made;
    const int descriptor = ::fileno(stream);
    const bool owned = ::fstat(descriptor, &made) == 0 && ((made.st_uid == old->st_uid && made.st_gid == old->st_gid) ||
                                                           ::fchown(descriptor, old->st_uid, old->st_gid) == 0);
    if (!owned || ::fchmod(descriptor, old->st_mode & 07777) != 0) {
        abandon();
        return false;
    }
    return true;
}

bool TextFile::write(std::string_view text, bool flush) {
    if (inPlace >= 0) {
        try {
            pending.append(text);
        } catch (...) {
            writeFailed = true;
            return false;
        }
        return true;
    }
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
    if (inPlace >= 0) {
        sound = sound && rewrite(inPlace, pending);
        sound = ::close(inPlace) == 0 && sound;
        inPlace = -1;
        pending = std::string();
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
    if (inPlace >= 0) {
        ::close(inPlace);
        inPlace = -1;
        pending = std::string();
        writeFailed = false;
    }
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
