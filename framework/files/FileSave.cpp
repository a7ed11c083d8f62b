#include "files/FileSave.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace kelo::files {

void Descriptor::reset(int next) {
    if (fd >= 0) ::close(fd);
    fd = next;
}

int openWithoutBlocking(const char* path, int flags, mode_t mode) {
    const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, std::string_view text, bool fromStart) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t count = fromStart ? ::pwrite(fd, text.data() + done, text.size() - done, off_t(done))
                                        : ::write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        done += std::size_t(count);
    }
    return true;
}

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The folder and the last name of path; false for a path that names no
// entry of a folder (empty, or ending in "/", "." or "..").
bool splitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    return !name.empty() && name != "." && name != "..";
}

// A folder and the name in it of one file.
struct Place {
    Descriptor folder;
    std::string name;
};

// The folder holding the file of fd (status is its status) under a name
// that names that very file: the file's own path as the kernel knows it,
// or else the path it was opened by. Nothing when neither holds it.
std::optional<Place> placeOf(int fd, const struct stat& status, const std::string& opened) {
    std::string own(PATH_MAX, '\0');
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), own.data(), own.size());
    own.resize(length > 0 && std::size_t(length) < own.size() ? std::size_t(length) : 0);
    for (const std::string* path : std::initializer_list<const std::string*>{&own, &opened}) {
        std::string folderPath, name;
        if (path->empty() || !splitPath(*path, folderPath, name)) continue;
        Descriptor folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat entry;
        if (folder && ::fstatat(folder.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(entry, status))
            return Place{std::move(folder), std::move(name)};
    }
    return std::nullopt;
}

// The most links the kernel follows for one open, as these walks count them.
constexpr int kMostLinks = 40;

// The text of the symbolic link fd (opened with O_PATH | O_NOFOLLOW), or
// nothing.
std::optional<std::string> linkText(int fd) {
    std::string text(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(fd, "", text.data(), text.size());
    if (length <= 0 || std::size_t(length) >= text.size()) return std::nullopt;
    text.resize(std::size_t(length));
    return text;
}

// Whether fd is on /proc, where no file can be made.
bool onProc(int fd) {
    struct statfs system;
    return ::fstatfs(fd, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// Follows the links of path as the kernel follows them for an open. Where
// they end at a link of /proc's own as the last name (what /dev/stdout,
// /dev/fd/N, /proc/self/fd/N and /proc/PID/fd/N lead to: another open
// description of a descriptor's file), the status of the file that link
// leads to. Nothing otherwise, or where path cannot be followed.
std::optional<struct stat> behindDescriptorName(const std::string& path) {
    // The names still to walk, the next one last.
    std::vector<std::string> rest;
    const auto walkNext = [&rest](const std::string& text) {
        for (std::size_t end = text.size(); end != std::string::npos && end != 0;) {
            const std::size_t slash = text.rfind('/', end - 1);
            const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
            if (end > begin) rest.push_back(text.substr(begin, end - begin));
            end = slash;
        }
    };
    const auto start = [](const std::string& text) {
        return Descriptor(::open(text.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    };
    Descriptor at = start(path);
    walkNext(path);
    for (int links = 0; at && !rest.empty();) {
        const std::string name = std::move(rest.back());
        rest.pop_back();
        if (name == ".") continue;
        Descriptor next(::openat(at.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat status;
        if (!next || ::fstat(next.get(), &status) != 0) return std::nullopt;
        if (!S_ISLNK(status.st_mode)) {
            at = std::move(next);
            continue;
        }
        if (++links > kMostLinks) return std::nullopt;
        if (onProc(at.get())) {
            // Its text need not be a path: the kernel follows it.
            Descriptor followed(::openat(at.get(), name.c_str(), O_PATH | O_CLOEXEC));
            if (!followed || ::fstat(followed.get(), &status) != 0) return std::nullopt;
            if (rest.empty()) return status;
            at = std::move(followed);
            continue;
        }
        const std::optional<std::string> text = linkText(next.get());
        if (!text) return std::nullopt;
        if (text->starts_with('/')) at = start(*text);
        walkNext(*text);
    }
    return std::nullopt;
}

// What the search for the place of a new file found.
enum class Missing { found, appeared, refused };

// Finds the folder and name where the file path names would be made: the
// last name of path, or through a link to a missing file the name that link
// points at (each link in turn). Every link followed is one the kernel
// follows for an open (its link protections apply). appeared where a file
// is there now, refused where none can be made.
//
// The folder held while a link is followed takes the lowest free
// descriptor number, which the link may name (/dev/fd/N, /dev/stdout with
// that stream closed): a link that then leads to a folder, or a folder in
// /proc, is refused, as a plain open refuses it, and never taken for a file
// that appeared, which would start the save again and again.
Missing placeOfNewFile(const std::string& path, Place& place) {
    std::string folderPath, name;
    if (!splitPath(path, folderPath, name)) return Missing::refused;
    Descriptor folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int links = 0; folder; ++links) {
        if (onProc(folder.get())) return Missing::refused;
        struct stat entry;
        if (::fstatat(folder.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return Missing::refused;
            place = Place{std::move(folder), std::move(name)};
            return Missing::found;
        }
        if (!S_ISLNK(entry.st_mode)) return Missing::appeared;
        if (links == kMostLinks) return Missing::refused;
        // The kernel decides whether an open may follow the link: one
        // through it finds nothing. The link then read is the one seen
        // before that open, still under the name.
        if (const Descriptor followed(::openat(folder.get(), name.c_str(), O_PATH | O_CLOEXEC)); followed) {
            struct stat found;
            return ::fstat(followed.get(), &found) == 0 && !S_ISDIR(found.st_mode) ? Missing::appeared
                                                                                   : Missing::refused;
        }
        if (errno != ENOENT) return Missing::refused;
        const Descriptor link(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat read;
        if (!link || ::fstat(link.get(), &read) != 0 || !sameFile(read, entry)) return Missing::appeared;
        const std::optional<std::string> text = linkText(link.get());
        if (!text || !splitPath(*text, folderPath, name)) return Missing::refused;
        folder = Descriptor(::openat(folder.get(), folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return Missing::refused;
}

// Takes an exclusive lock of the whole file of fd. The lock belongs to the
// open file description, so it also keeps out other objects of this process,
// and goes with the last close of fd. A write lock held by another (another
// save, or anyone who may write the file) is waited for however long it is
// held; a read lock, which anyone who may read the file can take, only for
// a moment, after which the file is written without the lock. The wait
// polls instead of sleeping in the kernel: a request asleep there, woken
// when a writer lets go, would sleep again behind a read lock taken in
// between, for as long as that is held. A lock the calling process holds
// itself (a classic POSIX lock, which conflicts with an open-file-description
// lock even in its own process) holds it not at all: it would wait for
// itself forever, and the file is written without the lock. Where
// open-file-description locks are missing, a whole-file flock, which belongs
// to the description alike. False when the file cannot be locked and may not
// be written.
bool lockWhole(int fd) {
    using namespace std::chrono_literals;
    constexpr auto kReadersHold = 250ms;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    std::chrono::steady_clock::duration readersHeld{};
    std::chrono::microseconds pause = 500us;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return true;
        if (errno == EINVAL || errno == ENOSYS) break;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
        struct flock holder = whole;
        if (::fcntl(fd, F_OFD_GETLK, &holder) != 0) return false;
        if (holder.l_type == F_UNLCK) continue;       // let go meanwhile
        if (holder.l_pid == ::getpid()) return true;  // an open-file-description lock names no process
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(pause);  // goes on sleeping after a handled signal
        pause = std::min<std::chrono::microseconds>(pause * 2, 16ms);
        if (holder.l_type == F_RDLCK && (readersHeld += std::chrono::steady_clock::now() - start) >= kReadersHold)
            return true;
    }
    for (;;) {
        if (::flock(fd, LOCK_EX) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Whether the answer of a sync leaves what it syncs on the disk: it did, or
// the file or its file system cannot be synced at all (a pipe, a device or
// a file system without syncing, a read-only one).
bool synced(int result) {
    return result == 0 || errno == EINVAL || errno == EROFS || errno == EOPNOTSUPP || errno == ENOSYS;
}

// Syncs the content of the file of fd, and what reading it back needs.
bool syncData(int fd) {
    int result;
    while ((result = ::fdatasync(fd)) != 0 && errno == EINTR) {}
    return synced(result);
}

// Syncs folder (a descriptor that opens nothing, which cannot be synced)
// after a name in it changed, so that the name survives a power cut: through
// a descriptor of it opened for reading, or where the caller may not read
// it, by syncing the whole file system of file, a file in it.
bool syncFolder(int folder, int file) {
    const Descriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int result;
    while ((result = readable ? ::fsync(readable.get()) : ::syncfs(file)) != 0 && errno == EINTR) {}
    return synced(result);
}

// Whether a file of that size stays within the process's file size limit
// (a write beyond it would raise SIGXFSZ).
bool withinSizeLimit(std::size_t size) {
    rlimit limit{};
    return off_t(size) >= 0 && std::size_t(off_t(size)) == size &&
           (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || size <= limit.rlim_cur);
}

// Writes text to fd, a new empty file: false past the process's file size
// limit too.
bool writeNew(int fd, std::string_view text) { return withinSizeLimit(text.size()) && writeAll(fd, text, true); }

// Reserves room for size bytes from the start of the file of fd: true
// where it did, and where the file system cannot reserve room (it then
// writes as a plain open would); false where it can but finds none.
bool reserve(int fd, off_t size) {
    while (size > 0 && ::fallocate(fd, 0, 0, size) != 0)
        if (errno != EINTR) return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL;
    return true;
}

// Writes text over the file of fd from its start and cuts it to the text's
// length. Room for the text is reserved first: when the disk is full or the
// text passes the process's file size limit, the file is left untouched.
bool rewrite(int fd, std::string_view text) {
    const off_t size = off_t(text.size());
    return withinSizeLimit(text.size()) && reserve(fd, size) && writeAll(fd, text, true) && ::ftruncate(fd, size) == 0;
}

// A hidden name for a new file in a folder, drawn from the kernel's random
// source, so that nobody can take it beforehand; nothing when the source
// gives nothing.
std::optional<std::string> temporaryName() {
    std::uint64_t bits = 0;
    auto* at = reinterpret_cast<char*>(&bits);
    for (std::size_t left = sizeof bits; left != 0;) {
        const ssize_t got = ::getrandom(at, left, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        at += got;
        left -= std::size_t(got);
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(bits));
    return std::string(".kelo-save-") + digits;
}

// Whether a name made in folder could be neither renamed nor removed again
// (an append-only or immutable folder): a hidden name made there would stay.
bool namesStay(int folder) {
    struct statx status;
    return ::statx(folder, "", AT_EMPTY_PATH, STATX_TYPE, &status) == 0 &&
           (status.stx_attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0;
}

// A new file without a name in folder, with the permission bits 0666 less
// the umask (and the folder's default ACL), or nothing.
Descriptor unnamedFileIn(int folder) {
    return Descriptor(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
}

// Whether a failed O_TMPFILE means the file system has no such files (as
// opposed to refusing the caller).
bool unnamedFilesMissing(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Calls make with new temporary names until one is not taken (make fails
// with EEXIST); the name goes to name. False when make failed otherwise, or
// no name could be drawn.
template <typename Make>
bool withTemporaryName(std::string& name, Make make) {
    for (std::optional<std::string> next; (next = temporaryName());) {
        name = std::move(*next);
        if (make(name)) return true;
        if (errno != EEXIST) break;
    }
    name.clear();
    return false;
}

// A new file with a visible temporary name in folder, which goes to name.
Descriptor namedFileIn(int folder, std::string& name) {
    Descriptor fd;
    withTemporaryName(name, [&](const std::string& next) {
        fd.reset(::openat(folder, next.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        return bool(fd);
    });
    return fd;
}

// Removes the temporary name in folder, while there is one, when it goes:
// on every way out of a save.
struct TemporaryRemover {
    int folder;
    const std::string& name;
    ~TemporaryRemover() {
        if (!name.empty()) ::unlinkat(folder, name.c_str(), 0);
    }
};

// Gives the file without a name of fd the name in folder; false (errno
// EEXIST among others) when that name is taken or no name can be given.
// The direct way needs a privilege; /proc serves everyone else.
bool giveName(int fd, int folder, const std::string& name) {
    if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    return ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), folder, name.c_str(),
                    AT_SYMLINK_FOLLOW) == 0;
}

// What fetch(buffer, size) gives, asked first for its size (fetch(nullptr,
// 0)) and asked again while it grows in between. Nothing when it fails;
// errno tells why.
template <typename Fetch>
std::optional<std::string> readSized(Fetch fetch) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = fetch(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string bytes(std::size_t(size), '\0');
        const ssize_t got = fetch(bytes.data(), bytes.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return std::nullopt;
        bytes.resize(std::size_t(got));
        return bytes;
    }
    return std::nullopt;
}

// The names of the extended attributes of fd (ACLs included); an empty list
// where the file system has none. Nothing when they cannot be read.
std::optional<std::vector<std::string>> attributeNames(int fd) {
    const auto list = readSized([fd](char* buffer, std::size_t size) { return ::flistxattr(fd, buffer, size); });
    if (!list) return errno == ENOTSUP ? std::optional(std::vector<std::string>()) : std::nullopt;
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list->size();) {
        const std::size_t end = list->find('\0', at);
        if (end == std::string::npos) break;
        names.push_back(list->substr(at, end - at));
        at = end + 1;
    }
    return names;
}

std::optional<std::string> attributeValue(int fd, const std::string& name) {
    return readSized([&](char* buffer, std::size_t size) { return ::fgetxattr(fd, name.c_str(), buffer, size); });
}

// Gives made what is attached to the file of old (status: its status):
// owner and group first (a change of owner clears set-id bits and file
// capabilities), then the extended attributes, the ACL among them, exactly
// those of old, then the mode. False when made is not equal to old in all
// of these.
bool copyAttached(int old, const struct stat& status, int made) {
    struct stat now;
    if (::fstat(made, &now) != 0) return false;
    if ((now.st_uid != status.st_uid || now.st_gid != status.st_gid) &&
        ::fchown(made, status.st_uid, status.st_gid) != 0)
        return false;
    const auto names = attributeNames(old);
    const auto inherited = attributeNames(made);
    if (!names || !inherited) return false;
    for (const std::string& name : *inherited)
        if (std::find(names->begin(), names->end(), name) == names->end() && ::fremovexattr(made, name.c_str()) != 0)
            return false;
    for (const std::string& name : *names) {
        const auto value = attributeValue(old, name);
        if (!value || ::fsetxattr(made, name.c_str(), value->data(), value->size(), 0) != 0) return false;
    }
    return ::fchmod(made, status.st_mode & 07777) == 0 && ::fstat(made, &now) == 0 && now.st_uid == status.st_uid &&
           now.st_gid == status.st_gid && now.st_mode == status.st_mode;
}

// Holds every signal that can be held while it lives.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        ::sigfillset(&all);
        held = ::pthread_sigmask(SIG_BLOCK, &all, &previous) == 0;
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld() {
        if (held) ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

private:
    sigset_t previous;
    bool held = false;
};

// How a replacement ended.
enum class Replaced { yes, failed, notPossible };

// Replaces the file of fd (status: its status, place: its folder and name)
// by a new file holding text and all that is attached to the old one, synced
// before it is named and the folder synced after. failed when the text could
// not be written or synced (the old file stays, unless only the folder's
// sync failed), notPossible when the file cannot be replaced by an equal one.
Replaced replaceFile(int fd, const struct stat& status, const Place& place, std::string_view text) {
    const int folder = place.folder.get();
    if (namesStay(folder)) return Replaced::notPossible;
    std::string temporary;
    Descriptor made = unnamedFileIn(folder);
    const bool named = !made && unnamedFilesMissing(errno);
    if (named) made = namedFileIn(folder, temporary);
    if (!made) return Replaced::notPossible;
    const TemporaryRemover remover{folder, temporary};
    if (!copyAttached(fd, status, made.get())) return Replaced::notPossible;
    if (!writeNew(made.get(), text) || !syncData(made.get())) return Replaced::failed;
    {
        // The new file's name is given and moved over the old one with
        // every signal that can be held held: only SIGKILL between the two
        // steps leaves the temporary name behind.
        const SignalsHeld held;
        if (!named &&
            !withTemporaryName(temporary, [&](const std::string& next) { return giveName(made.get(), folder, next); }))
            return Replaced::notPossible;
        if (::renameat(folder, temporary.c_str(), folder, place.name.c_str()) != 0) return Replaced::notPossible;
        temporary.clear();
    }
    return syncFolder(folder, made.get()) ? Replaced::yes : Replaced::failed;
}

// Removes name from folder while it names the file of status; false when it
// names another file, or none, or cannot be removed.
bool removeWhileNaming(int folder, const std::string& name, const struct stat& status) {
    struct stat entry;
    return ::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(entry, status) &&
           ::unlinkat(folder, name.c_str(), 0) == 0;
}

}  // namespace

bool FileSave::prepare(std::string path, Descriptor& direct) {
    abandon();
    target = std::move(path);
    if (begin(direct)) return true;
    abandon();
    return false;
}

bool FileSave::begin(Descriptor& direct) {
    // Every round that starts again found the path changed between two looks.
    for (;;) {
        const std::optional<struct stat> descriptor = behindDescriptorName(target);
        // What the path names now, through a descriptor that opens nothing:
        // a FIFO or a device is opened only once, by the open below.
        const Descriptor probe(::open(target.c_str(), O_PATH | O_CLOEXEC));
        if (!probe) {
            if (errno != ENOENT) return false;
            Place place;
            switch (placeOfNewFile(target, place)) {
            case Missing::found: return createIn(std::move(place.folder), std::move(place.name));
            case Missing::appeared: continue;
            case Missing::refused: return false;
            }
        }
        // The file is written only as the open that may create reaches it:
        // the kernel decides in that open whether such an open may reach it
        // there (its guard of other users' files in shared sticky folders
        // holds only for opens that may create). That open does not block:
        // a FIFO without a reader refuses it. Where the file went since the
        // look above, it makes one, as a plain open does; nothing tells
        // whether it did, so that file is written as one found.
        Descriptor fd(openWithoutBlocking(target.c_str(), O_WRONLY | O_CREAT));
        struct stat status;
        if (!fd || ::fstat(fd.get(), &status) != 0) return false;
        if (!S_ISREG(status.st_mode)) {
            // A device or a FIFO: written in place as the text comes.
            direct = std::move(fd);
            return true;
        }
        // A descriptor's file is the one its descriptor writes: it is
        // rewritten in place, as a plain open writes it, never replaced.
        throughDescriptor = descriptor && sameFile(*descriptor, status);
        linkedAtOpen = status.st_nlink != 0;
        opened = std::move(fd);
        return true;
    }
}

bool FileSave::createIn(Descriptor in, std::string last) {
    folder = std::move(in);
    name = std::move(last);
    Descriptor made = unnamedFileIn(folder.get());
    // Where the file system has no files without a name, the folder must
    // let the caller create a file in it at the end of the save.
    if (!made && (!unnamedFilesMissing(errno) || ::faccessat(folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0))
        return false;
    unnamed = std::move(made);
    return true;
}

FileSave::Named FileSave::nameNewFile(std::string_view text) {
    const int in = folder.get();
    Descriptor made = std::move(unnamed);
    // A hidden name made where names cannot be removed would stay.
    if (!made && namesStay(in)) return makeUnderOwnName(text);
    std::string temporary;
    if (!made) made = namedFileIn(in, temporary);
    const TemporaryRemover remover{in, temporary};
    if (!made || !writeNew(made.get(), text) || !syncData(made.get())) return Named::failed;
    bool nameable = true;
    if (temporary.empty()) {
        if (!giveName(made.get(), in, name)) {
            if (errno == EEXIST) return Named::taken;
            nameable = false;
        }
    } else if (::renameat2(in, temporary.c_str(), in, name.c_str(), RENAME_NOREPLACE) == 0) {
        temporary.clear();
    } else if (errno != EINVAL && errno != ENOSYS) {
        return errno == EEXIST ? Named::taken : Named::failed;
    } else if (::linkat(in, temporary.c_str(), in, name.c_str(), 0) != 0) {
        if (errno == EEXIST) return Named::taken;
        nameable = false;
    }
    if (nameable) return syncFolder(in, made.get()) ? Named::yes : Named::failed;
    // The copy goes, and its room with it, before the file is made again
    // under its own name: a new file needs room for itself only.
    if (!temporary.empty()) ::unlinkat(in, std::exchange(temporary, std::string()).c_str(), 0);
    made.reset();
    return makeUnderOwnName(text);
}

FileSave::Named FileSave::makeUnderOwnName(std::string_view text) {
    const int in = folder.get();
    const Descriptor made(::openat(in, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!made) return errno == EEXIST ? Named::taken : Named::failed;
    if (!writeNew(made.get(), text) || !syncData(made.get())) {
        struct stat status;
        if (::fstat(made.get(), &status) == 0) removeWhileNaming(in, name, status);
        return Named::failed;
    }
    // Named and whole: a folder sync that fails fails the save and leaves
    // the new file, as on every other road.
    return syncFolder(in, made.get()) ? Named::yes : Named::failed;
}

bool FileSave::finish(std::string_view text) {
    const bool written = [&] {
        // Every round that starts again follows another save that finished.
        for (;;) {
            if (!opened && !folder) {
                // The file was replaced or removed meanwhile, or made by
                // another: the path names what a plain open for writing
                // reaches now.
                Descriptor direct;
                if (!begin(direct)) return false;
                if (direct) return writeAll(direct.get(), text, false);
            }
            if (!opened) {
                switch (nameNewFile(text)) {
                case Named::yes: return true;
                case Named::failed: return false;
                case Named::taken: folder.reset(); continue;  // made meanwhile: written as a file found
                }
            }
            const bool locked = lockWhole(opened.get());
            struct stat status;
            if (::fstat(opened.get(), &status) != 0) return false;
            if (status.st_nlink == 0 && linkedAtOpen) {
                // Replaced (or removed) while this save waited for the lock.
                opened.reset();
                continue;
            }
            if (status.st_nlink == 1 && !throughDescriptor) {
                if (const std::optional<Place> place = placeOf(opened.get(), status, target)) {
                    switch (replaceFile(opened.get(), status, *place, text)) {
                    case Replaced::yes: return true;
                    case Replaced::failed: return false;
                    case Replaced::notPossible: break;
                    }
                }
            }
            // Rewritten in place: only under the lock, so that no other save
            // writes into it at the same time.
            return locked && rewrite(opened.get(), text) && syncData(opened.get());
        }
    }();
    abandon();
    return written;
}

void FileSave::abandon() {
    unnamed.reset();
    folder.reset();
    // Closing the file releases its lock.
    opened.reset();
    name.clear();
    target.clear();
    linkedAtOpen = false;
    throughDescriptor = false;
}

}  // namespace kelo::files
