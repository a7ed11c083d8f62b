// Which road a save took, as the file system shows it: a file that can be
// replaced by an equal one gets a new inode with its owner and mode, and
// nothing a folder's default access list would add; a full disk or a failed
// save through a link to a missing file leaves every name as it was; a save
// that waited for the file's lock while the file was replaced or removed
// writes the file now under the name; a FIFO whose reader is slow receives
// the whole text; two objects of one process saving one file follow each
// other.
//
// A small file system of its own, another user's file and a look through
// another user's eyes need root: those cases skip elsewhere, saying why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SaveTestSupport.h"
#include "StartedApplet.h"
#include "TempDir.h"
#include "TestErrorCodes.h"
#include "TestHost.h"

using namespace kelo::test;
using enum kelo::applet::catalogue::SdkParam;

namespace {

int saveConfiguration(TestHost& host, const std::string& path) {
    return host.x().Fg_saveConfig(host.fg(), path.c_str());
}

// A save of each kind of text an applet writes, to a path with the name's
// ending (a configuration is saved only to a ".mcf" file).
struct SaveKind {
    const char* what;
    const char* name;
    std::function<int(const std::string&)> save;
};
std::vector<SaveKind> savesOf(StartedApplet& applet) {
    return {
        {"configuration", "kept.mcf",
         [&applet](const std::string& path) { return saveConfiguration(*applet.plugin, path); }},
        {"lookup table", "kept.lut",
         [&applet](const std::string& path) { return applet.setText(FG_LUT_SAVE_FILE, path); }},
    };
}

// What kind.save writes to a new file.
std::string textOf(const SaveKind& kind) {
    TempDir dir;
    const std::string path = dir.path(kind.name);
    EXPECT_EQ(kind.save(path), 0);
    return readBytes(path);
}

struct stat statusOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status;
}

// ============================================================ replaced, not rewritten

// The hidden name `number` that a save of this process gives its new file
// in a folder.
std::string hiddenName(unsigned long number) {
    return ".kelo-save-" + std::to_string(getpid()) + '-' + std::to_string(number);
}

// Takes the hidden name the save `probe` gives its new file in folder, and
// the fifty after it, with files of their own: the next save there finds
// them taken. The names planted, or none when the probe gave no hidden name.
std::vector<std::string> plantNextHiddenNames(const std::string& folder, const std::function<int()>& probe) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0 || probe() != 0) {
        if (watch >= 0) close(watch);
        return {};
    }
    const std::string prefix = hiddenName(0).substr(0, hiddenName(0).size() - 1);
    std::optional<unsigned long> last;
    alignas(inotify_event) char events[65536];
    for (ssize_t size; (size = read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            const std::string name = event->len != 0 ? event->name : "";
            if (name.starts_with(prefix)) last = std::stoul(name.substr(prefix.size()));
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    std::vector<std::string> planted;
    for (unsigned long number = last.value_or(0); last && number <= *last + 50; ++number) {
        planted.push_back(hiddenName(number));
        std::ofstream(folder + '/' + planted.back()) << "planted\n";
    }
    return planted;
}

// A file with one name that a save can replace by an equal one is replaced:
// a new inode, the text whole, the owner and mode of the old file and every
// other name in the folder as it was. A save that failed to make the new
// file equal (owner or mode not given) or to name it (the next hidden names
// taken) would rewrite it in place, which only its inode would show.
TEST(Replacement, AFileThatCanBeReplacedGetsANewInode) {
    StartedApplet applet("twin_frame_mosaic");
    const std::vector<SaveKind> kinds = savesOf(applet);
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void(const TempDir&, const std::string&, const SaveKind&)> prepare;
    } cases[] = {
        {"mode 0640", false,
         [](const TempDir&, const std::string& path, const SaveKind&) { ASSERT_EQ(chmod(path.c_str(), 0640), 0); }},
        {"its next hidden names taken", false,
         [](const TempDir& dir, const std::string& path, const SaveKind& kind) {
             ASSERT_FALSE(plantNextHiddenNames(dir.directory().string(), [&] { return kind.save(path); }).empty())
                 << "the save gave its new file no hidden name";
         }},
        {"another user's file of mode 0640", true,
         [](const TempDir&, const std::string& path, const SaveKind&) {
             ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
             ASSERT_EQ(chmod(path.c_str(), 0640), 0);
         }},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "not root: no file of another user to save over";
        for (const SaveKind& kind : kinds) {
            SCOPED_TRACE(std::string(c.what) + ", " + kind.what);
            const std::string text = textOf(kind);
            TempDir dir;
            const std::string path = dir.write(kind.name, "old content\n");
            c.prepare(dir, path, kind);
            if (HasFatalFailure()) return;
            const std::vector<std::string> names = filesIn(dir);
            const FileState before = stateOf(path);
            const gid_t group = statusOf(path).st_gid;

            ASSERT_EQ(kind.save(path), 0);
            const FileState after = stateOf(path);
            EXPECT_NE(after.inode, before.inode) << "rewritten in place";
            EXPECT_TRUE(after.bytes == text) << after.bytes.size() << " bytes, not the " << text.size() << " saved";
            EXPECT_EQ(after.owner, before.owner);
            EXPECT_EQ(statusOf(path).st_gid, group);
            EXPECT_EQ(after.mode, before.mode);
            EXPECT_EQ(filesIn(dir), names);
        }
    }
}

// A file replaced in a folder whose default access list lets the user
// "nobody" read gets nothing from that list: it keeps the old file's mode
// 0640 and no access list, and "nobody" still cannot read it.
TEST(Replacement, TakesNothingFromTheFoldersDefaultAccessList) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.directory().c_str(), 0755), 0);
    StartedApplet applet("twin_frame_mosaic");
    const std::vector<SaveKind> kinds = savesOf(applet);
    for (const SaveKind& kind : kinds) {
        const std::string path = dir.write(kind.name, "old content\n");
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    }
    if (!grantNobody(dir.directory().string(), kDefaultAccessList, 4))
        GTEST_SKIP() << "the temporary folder's file system keeps no access control lists: " << strerror(errno);
    for (const SaveKind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const std::string path = dir.path(kind.name);
        const FileState before = stateOf(path);
        ASSERT_EQ(kind.save(path), 0);
        const FileState after = stateOf(path);
        EXPECT_NE(after.inode, before.inode) << "rewritten in place";
        EXPECT_EQ(after.mode, 0640u);
        EXPECT_LT(getxattr(path.c_str(), kAccessList, nullptr, 0), 0) << "the new file has an access list";
        if (geteuid() != 0) continue;  // only root can look as another user
        const int opened = inChild([&] {
            if (!dropPrivileges()) return kNotUnprivileged;
            const int fd = open(path.c_str(), O_RDONLY);
            if (fd >= 0) close(fd);
            return fd >= 0 ? 0 : errno;
        });
        EXPECT_EQ(opened, EACCES) << "\"nobody\" reads the file";
    }
}

// ============================================================ failed saves

// A small file system of its own (a tmpfs of 256 KiB) on a folder of its
// own, unmounted with the object; mounted() is false where this process may
// not mount one.
class SmallDisk {
public:
    SmallDisk() : at(dir.path("disk")) {
        std::filesystem::create_directory(at);
        held = mount("kelo-test", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0;
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (held) umount2(at.c_str(), MNT_DETACH);
    }
    bool mounted() const { return held; }
    const std::string& folder() const { return at; }
    std::string path(const std::string& name) const { return at + '/' + name; }
    // Takes every free block with a file "filler".
    void fill() const {
        const int fd = open(path("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::string block(4096, 'f');
        while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {}
        if (fd >= 0) close(fd);
    }

private:
    TempDir dir;
    std::string at;
    bool held = false;
};

// On a full disk a save fails and leaves the file as it was under every
// name, whether it would have replaced it (one name) or rewritten it in
// place (two names, where room must be had before the first byte changes),
// and nothing is left beside it.
TEST(FailedSaves, AFullDiskLeavesEveryNameAsItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: no small file system of its own can be mounted";
    const SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here: " << strerror(errno);
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        for (const bool twoNames : {true, false}) {
            SCOPED_TRACE(std::string(kind.what) + (twoNames ? ", two names" : ", one name"));
            for (const std::string& name : filesIn(disk.folder()))
                std::filesystem::remove(disk.path(name));
            const std::string path = disk.path(kind.name);
            const std::string other = disk.path("other");
            std::ofstream(path) << "old content\n";
            if (twoNames) {
                ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
            }
            disk.fill();
            const std::vector<std::string> names = filesIn(disk.folder());
            const FileState before = stateOf(path);

            EXPECT_EQ(kind.save(path), kErrFileAccess);
            EXPECT_EQ(stateOf(path), before);
            if (twoNames) {
                EXPECT_TRUE(readBytes(other) == before.bytes) << "the other name changed";
            }
            EXPECT_EQ(filesIn(disk.folder()), names);
        }
    }
}

// A save through a link to a missing file that fails (the file size limit
// passed) leaves the link as it was, to a missing file: the file the open
// made through the link is gone with the failure.
TEST(FailedSaves, ThroughALinkToAMissingFileLeavesNothing) {
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        SCOPED_TRACE(kind.what);
        TempDir dir;
        const std::string link = dir.path(kind.name);
        std::filesystem::create_symlink("missing", link);
        EXPECT_EQ(withFileSizeLimit(1000, [&] { return kind.save(link); }), kErrFileAccess);
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{kind.name});
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
}

// ============================================================ saves that wait

// A save that waits for the lock of its file while another process replaces
// or removes that file writes the file now under the name, as a plain open
// made then would, and answers 0; the file it first opened, now without a
// name, stays as it was. A handled signal (without SA_RESTART) landing in
// the wait again and again does not fail the save either.
TEST(LockedFiles, ASaveWritesTheFileNowUnderTheName) {
    const struct {
        const char* what;
        std::function<void(const TempDir&, const std::string&, pthread_t)> meanwhile;
    } cases[] = {
        {"replaced",
         [](const TempDir& dir, const std::string& path, pthread_t) {
             ASSERT_EQ(rename(dir.write("next", "the other process's file\n").c_str(), path.c_str()), 0);
         }},
        {"removed", [](const TempDir&, const std::string& path, pthread_t) { ASSERT_EQ(unlink(path.c_str()), 0); }},
        {"interrupted by a handled signal",
         [](const TempDir&, const std::string&, pthread_t saver) {
             for (int signal = 0; signal < 20; ++signal) {
                 ASSERT_EQ(pthread_kill(saver, SIGUSR1), 0);
                 usleep(2000);
             }
         }},
    };
    struct sigaction handled {
    }, previous{};
    handled.sa_handler = [](int) {};
    sigemptyset(&handled.sa_mask);
    handled.sa_flags = 0;  // no SA_RESTART: an interrupted call answers EINTR
    ASSERT_EQ(sigaction(SIGUSR1, &handled, &previous), 0);
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        const std::string text = textOf(kind);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.what) + ", " + c.what);
            TempDir dir;
            const std::string path = dir.write(kind.name, "old content\n");
            const int holder = open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(holder, 0);
            ASSERT_TRUE(lockAsASaveDoes(holder));
            const struct stat old = statusOf(path);
            std::atomic<int> result{1};
            std::thread saver([&] { result = kind.save(path); });
            // The holder's descriptor and the save's.
            const bool waited = waitUntil([&] { return descriptorsOf(old) == 2; });
            if (waited) c.meanwhile(dir, path, saver.native_handle());
            lockAsASaveDoes(holder, F_UNLCK);
            saver.join();
            std::string kept(64, '\0');
            kept.resize(std::size_t(std::max<ssize_t>(pread(holder, kept.data(), kept.size(), 0), 0)));
            close(holder);
            ASSERT_TRUE(waited) << "the save did not wait for the file's lock";

            EXPECT_EQ(result, 0);
            EXPECT_TRUE(readBytes(path) == text) << "the file under the name is not the one saved";
            EXPECT_EQ(kept, "old content\n");
            EXPECT_EQ(filesIn(dir), std::vector<std::string>{kind.name});
        }
    }
    sigaction(SIGUSR1, &previous, nullptr);
}

// A lookup table far longer than a pipe holds, saved to a FIFO whose reader
// reads only once the pipe is full: the save waits for the reader and the
// reader receives the whole table.
TEST(SlowReaders, AFifoReceivesTheWholeTable) {
    TempDir dir;
    StartedApplet applet("twin_frame_mosaic");
    const SaveKind table = savesOf(applet)[1];
    const std::string text = textOf(table);
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Open for writing too, so that the FIFO never ends before the save.
    const int reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int capacity = fcntl(reader, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    ASSERT_GT(text.size(), 2 * std::size_t(capacity));

    std::atomic<bool> done{false};
    std::atomic<int> result{1};
    std::thread saver([&] {
        result = table.save(fifo);
        done = true;
    });
    // The reader waits until the pipe is full (no room for another page)
    // and nothing more came for 50 ms: the save can write no more until
    // something is read.
    int queued = 0;
    int unchanged = 0;
    waitUntil([&] {
        int now = 0;
        ioctl(reader, FIONREAD, &now);
        pollfd room{reader, POLLOUT, 0};
        const bool full = poll(&room, 1, 0) == 0;
        const bool same = std::exchange(queued, now) == now;
        unchanged = full && same ? unchanged + 1 : 0;
        return done || unchanged >= 10;
    });
    std::string received;
    for (bool finished = false; !finished;) {
        finished = done;  // all it wrote is in the pipe before it is read
        char block[65536];
        for (ssize_t count; (count = read(reader, block, sizeof block)) > 0;)
            received.append(block, std::size_t(count));
        pollfd ready{reader, POLLIN, 0};
        if (!finished) poll(&ready, 1, 100);
    }
    saver.join();
    close(reader);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text);
}

// Pauses the calling thread at every cut of a file to a length (ftruncate)
// until the listener returned answers (seccomp's user notification); minus
// errno where this process cannot pause a thread so (under an emulator).
int pauseCutsOfThisThread() {
#if defined(__x86_64__)
    constexpr uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
    constexpr uint32_t arch = AUDIT_ARCH_I386;
#else
    constexpr uint32_t arch = 0;
#endif
#ifdef __NR_ftruncate64
    constexpr uint32_t cut64 = __NR_ftruncate64;
#else
    constexpr uint32_t cut64 = __NR_ftruncate;
#endif
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ftruncate, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, cut64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (arch == 0) return -ENOSYS;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -errno;
    const long listener = syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
    return listener >= 0 ? int(listener) : -errno;
}

// Two applet objects of one process save one file with two names: the
// first is paused inside its write, at the cut of the file to its text's
// length, while the second saves. The second must wait for the first's lock
// (a lock of the process would let it through, and the first's cut would
// then leave the file torn); both answer 0, and the file is one of their
// texts, whole, under both names.
TEST(SimultaneousSaves, TwoObjectsOfOneProcessFollowEachOther) {
    TempDir dir;
    StartedApplet first("twin_frame_mosaic");
    TestHost second("twin_frame_mosaic");
    ASSERT_EQ(second.start(), 0);
    ASSERT_EQ(first.setText(FG_DEBUGFILE, std::string(3000, 'l') + ".raw", 1), 0);
    ASSERT_EQ(saveConfiguration(*first.plugin, dir.path("first.mcf")), 0);
    ASSERT_EQ(saveConfiguration(second, dir.path("second.mcf")), 0);
    const std::string texts[] = {readBytes(dir.path("first.mcf")), readBytes(dir.path("second.mcf"))};
    ASSERT_NE(texts[0].size(), texts[1].size());
    const std::string path = dir.write("shared.mcf", "old content\n");
    const std::string other = dir.path("other.mcf");
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    const struct stat file = statusOf(path);

    std::atomic<int> listener{INT_MIN};
    std::atomic<int> results[2] = {1, 1};
    std::atomic<bool> done[2] = {false, false};
    std::thread one([&] {
        listener = pauseCutsOfThisThread();
        if (listener >= 0) results[0] = saveConfiguration(*first.plugin, path);
        done[0] = true;
    });
    waitUntil([&] { return listener != INT_MIN; });
    if (listener < 0) {
        one.join();
        GTEST_SKIP() << "no thread can be paused here (no seccomp user notification): " << strerror(-listener);
    }
    // The first cut pauses the first save; every cut is let go on once the
    // second save waits or ends.
    const auto nextCut = [&](seccomp_notif& cut) {
        pollfd pending{listener, POLLIN, 0};
        cut = {};
        return poll(&pending, 1, 10) == 1 && (pending.revents & POLLIN) != 0 &&
               ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &cut) == 0;
    };
    const auto letGo = [&](const seccomp_notif& cut) {
        seccomp_notif_resp resume{};
        resume.id = cut.id;
        resume.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &resume);
    };
    seccomp_notif cut{};
    const bool paused = waitUntil([&] { return done[0] || nextCut(cut); }) && !done[0];
    std::thread two([&] {
        results[1] = saveConfiguration(second, path);
        done[1] = true;
    });
    // The first save's descriptor and the second's, which asks for the lock
    // at once after its open.
    const bool waited = paused && waitUntil([&] { return done[1] || descriptorsOf(file) == 2; });
    if (waited) usleep(50000);
    if (paused) letGo(cut);
    while (!done[0])
        if (nextCut(cut)) letGo(cut);
    one.join();
    two.join();
    close(listener);
    if (!paused) GTEST_SKIP() << "the first save cut no file, so it could not be paused inside its write";
    ASSERT_TRUE(waited) << "the second save neither waited for the lock nor ended";

    const std::string now = readBytes(path);
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_TRUE(now == texts[0] || now == texts[1]) << "torn: " << now.size() << " bytes";
    EXPECT_TRUE(readBytes(other) == now);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"first.mcf", "other.mcf", "second.mcf", "shared.mcf"}));
}

}  // namespace
