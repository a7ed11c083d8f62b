// What the save tests share: the two saves of an applet, what a save may
// change of a file, the names in a folder, saves run in a child process
// (under a file size limit, or without privileges on files), access control
// lists for the user "nobody", the lock every save takes (taken as a save
// takes it, and the saves seen holding the file while they wait for it),
// other programs run, and disk images mounted through a loop device.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "StartedApplet.h"
#include "TempDir.h"
#include "TestHost.h"

namespace kelo::test {

inline int saveConfiguration(TestHost& host, const std::string& path) {
    return host.x().Fg_saveConfig(host.fg(), path.c_str());
}

// The two texts an applet saves: its configuration and its lookup table.
enum class Saved { configuration, lookupTable };

// A save of one text, to a path with the name's ending (a configuration is
// saved only to a ".mcf" file).
struct SaveKind {
    const char* what;
    const char* name;
    std::function<int(const std::string&)> save;
};
inline SaveKind saveOf(StartedApplet& applet, Saved saved) {
    using enum kelo::applet::catalogue::SdkParam;
    if (saved == Saved::configuration)
        return {"configuration", "kept.mcf",
                [&applet](const std::string& path) { return saveConfiguration(*applet.plugin, path); }};
    return {"lookup table", "kept.lut",
            [&applet](const std::string& path) { return applet.setText(FG_LUT_SAVE_FILE, path); }};
}
inline std::vector<SaveKind> savesOf(StartedApplet& applet) {
    return {saveOf(applet, Saved::configuration), saveOf(applet, Saved::lookupTable)};
}

// What kind.save writes to a new file.
inline std::string textOf(const SaveKind& kind) {
    TempDir dir;
    const std::string path = dir.path(kind.name);
    EXPECT_EQ(kind.save(path), 0);
    return readBytes(path);
}

// Sorted.
inline std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
inline std::vector<std::string> filesIn(const TempDir& dir) { return filesIn(dir.directory()); }

// What a save may change of a file.
struct FileState {
    std::string bytes;
    ino_t inode = 0;
    nlink_t links = 0;
    uid_t owner = 0;
    unsigned mode = 0;
    bool operator==(const FileState&) const = default;
};

// As a failed comparison shows it: the first bytes only.
inline void PrintTo(const FileState& state, std::ostream* out) {
    *out << "{inode " << state.inode << ", " << state.links << " links, owner " << state.owner << ", mode 0" << std::oct
         << state.mode << std::dec << ", " << state.bytes.size() << " bytes \"" << state.bytes.substr(0, 32)
         << "\"...}";
}

inline FileState stateOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return {readBytes(path), status.st_ino, status.st_nlink, status.st_uid, status.st_mode & 07777};
}

// Runs call in a child process; the call's result (1 when none came back).
inline int inChild(const std::function<int()>& call) {
    int channel[2];
    if (pipe(channel) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
        int result = call();
        const bool sent = write(channel[1], &result, sizeof result) == sizeof result;
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    int result = 1;
    if (read(channel[0], &result, sizeof result) != sizeof result) result = 1;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

// Runs call in a child process whose files may not grow beyond `limit`
// bytes (a full disk, as the writer sees it); the call's result.
inline int withFileSizeLimit(rlim_t limit, const std::function<int()>& call) {
    return inChild([&] {
        signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead
        const rlimit bound{limit, limit};
        return setrlimit(RLIMIT_FSIZE, &bound) == 0 ? call() : 1;
    });
}

inline constexpr uid_t kNobody = 65534;
inline constexpr int kNotUnprivileged = INT_MIN;

// In a child process: gives up privileges on files, becoming the user
// "nobody" when this process is root (root opens any file for writing);
// false when it could not.
inline bool dropPrivileges() {
    return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0);
}

// Runs call in a child process that has no privileges on files: as the user
// "nobody" when this process is root, as this process's user otherwise. The
// call's result, or nothing when the child could not become that user or
// cannot write into `folder`.
inline std::optional<int> asUnprivileged(const std::string& folder, const std::function<int()>& call) {
    const int result = inChild([&] {
        if (!dropPrivileges() || access(folder.c_str(), W_OK | X_OK) != 0) return kNotUnprivileged;
        return call();
    });
    if (result == kNotUnprivileged) return std::nullopt;
    return result;
}

inline constexpr const char* kAccessList = "system.posix_acl_access";
inline constexpr const char* kDefaultAccessList = "system.posix_acl_default";

// Writes an access control list (kAccessList, or kDefaultAccessList of a
// folder) to path: its owner may read and write, the user "nobody" what
// `nobody` allows (4: read, 0: nothing), its group and everyone else read.
// False where the file system keeps none.
inline bool grantNobody(const std::string& path, const char* list, uint16_t nobody) {
    struct Entry {
        uint16_t tag, permissions;
        uint32_t id;
    };
    constexpr uint32_t kAnyone = UINT32_MAX;
    const struct {
        uint32_t version = 2;
        Entry entries[5];
    } acl{2, {{0x01, 6, kAnyone}, {0x02, nobody, kNobody}, {0x04, 4, kAnyone}, {0x10, 4, kAnyone}, {0x20, 4, kAnyone}}};
    return setxattr(path.c_str(), list, &acl, sizeof acl, 0) == 0;
}

// An access control list by which the user "nobody" may do nothing with the
// file, everyone else read.
inline bool denyNobody(const std::string& path) { return grantNobody(path, kAccessList, 0); }

// Whether holds() comes true within ten seconds.
inline bool waitUntil(const std::function<bool()>& holds) {
    for (int round = 0; round < 2000; ++round) {
        if (holds()) return true;
        usleep(5000);
    }
    return holds();
}

// Takes an exclusive lock of the whole file of fd as every save takes it
// (an open-file-description lock, or a whole-file flock where those are
// missing), without waiting; with F_UNLCK, lets go of it.
inline bool lockAsASaveDoes(int fd, short type = F_WRLCK) {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &whole) == 0) return true;
    return (errno == EINVAL || errno == ENOSYS) && flock(fd, (type == F_UNLCK ? LOCK_UN : LOCK_EX) | LOCK_NB) == 0;
}

// How many descriptors of this process hold the file open. A save holds its
// file open while it waits for the file's lock, which it asks for again and
// again (never in a request the kernel would list as waiting).
inline int descriptorsOf(const struct stat& file) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        struct stat status {};
        if (stat(entry.path().c_str(), &status) == 0 && status.st_dev == file.st_dev && status.st_ino == file.st_ino)
            ++count;
    }
    return count;
}

// ============================================================ programs and disk images

// Where a program is: in PATH, or in /usr/sbin or /sbin (root's tools).
inline std::optional<std::string> programPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(std::string(path != nullptr ? path : "") + ":/usr/sbin:/sbin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + '/' + name).c_str(), X_OK) == 0) return folder + '/' + name;
    return std::nullopt;
}

// Starts the program command[0] (a path) with the other words as its
// arguments; its process id, or -1.
inline pid_t startProgram(const std::vector<std::string>& command) {
    std::vector<char*> words;
    for (const std::string& word : command)
        words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execv(words[0], words.data());
        _exit(127);
    }
    return child;
}

// Runs the program as startProgram starts it; whether it exited with 0.
inline bool runProgram(const std::vector<std::string>& command) {
    const pid_t child = startProgram(command);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Makes a file system in a new image of size bytes at image, with the
// program make (a path) and its flag force to write over what is there;
// whether it did.
inline bool makeImage(const std::string& image, std::uintmax_t size, const std::string& make, const char* force) {
    std::ofstream(image).flush();
    std::error_code error;
    std::filesystem::resize_file(image, size, error);
    return !error && runProgram({make, "-q", force, image});
}

// A disk image mounted on a folder through a loop device (mount's "loop"
// option), unmounted with the object; the loop device goes with the mount.
class LoopMount {
public:
    LoopMount(const std::string& image, std::string folder, const std::string& options) : at(std::move(folder)) {
        std::filesystem::create_directory(at);
        held = runProgram(
            {programPath("mount").value_or("mount"), "-o", options.empty() ? "loop" : "loop," + options, image, at});
    }
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;
    ~LoopMount() {
        if (held && umount2(at.c_str(), 0) != 0) umount2(at.c_str(), MNT_DETACH);
    }
    bool mounted() const { return held; }
    std::string path(const std::string& name) const { return at + '/' + name; }

private:
    std::string at;
    bool held = false;
};

}  // namespace kelo::test
