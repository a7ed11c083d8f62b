// Which road a save took, as the file system shows it: a file that can be
// replaced by an equal one gets a new inode with its owner and mode, and
// nothing a folder's default access list would add; a full disk or a failed
// save through a link to a missing file leaves every name as it was; a file
// the save did not provably make is never removed; a save that waited for
// the file's lock while the file was replaced or removed writes the file now
// under the name, and the caller's own lock holds it not at all; a FIFO
// whose reader is slow receives the whole text, signals or not; two objects
// of one process saving one file follow each other; hidden names are
// neither guessed nor followed, and none is left in an append-only folder.
//
// A small file system of its own, another user's file and a look through
// another user's eyes need root: those cases skip elsewhere, saying why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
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

struct stat statusOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status;
}

// ============================================================ replaced, not rewritten

// Plants the hidden names a save of this process would take if they could
// be guessed from its process id and a count: 500 links to a missing file,
// which a save must neither take nor follow.
void plantGuessableHiddenNames(const TempDir& dir) {
    for (int number = 0; number < 500; ++number)
        std::filesystem::create_symlink(
            "followed", dir.path(".kelo-save-" + std::to_string(getpid()) + '-' + std::to_string(number)));
}

// A file with one name that a save can replace by an equal one is replaced:
// a new inode, the text whole, the owner and mode of the old file and every
// other name in the folder as it was. A save that failed to make the new
// file equal (owner or mode not given) or to name it (its hidden names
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
        {"guessable hidden names planted", false,
         [](const TempDir& dir, const std::string&, const SaveKind&) { plantGuessableHiddenNames(dir); }},
        {"another user's file of mode 0640", true,
         [](const TempDir&, const std::string& path, const SaveKind&) {
             ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
             ASSERT_EQ(chmod(path.c_str(), 0640), 0);
         }},
        {"another user's set-group-id file of mode 02750", true,
         [](const TempDir&, const std::string& path, const SaveKind&) {
             ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
             ASSERT_EQ(chmod(path.c_str(), 02750), 0);
         }},
        // No permission bits and nothing in it, as an open may have made it:
        // found all the same, and replaced by its equal.
        {"an empty file of mode 0", true,
         [](const TempDir&, const std::string& path, const SaveKind&) {
             ASSERT_EQ(truncate(path.c_str(), 0), 0);
             ASSERT_EQ(chmod(path.c_str(), 0), 0);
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
    // Takes every free block with a file "filler", but `left` bytes.
    void fill(off_t left = 0) const {
        const int fd = open(path("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::string block(4096, 'f');
        while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {}
        if (fd >= 0 && left > 0) ftruncate(fd, std::max<off_t>(lseek(fd, 0, SEEK_CUR) - left, 0));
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
// and nothing is left beside it. So it does where a few pages are left, and
// the write of a text longer than those comes short.
TEST(FailedSaves, AFullDiskLeavesEveryNameAsItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: no small file system of its own can be mounted";
    const SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here: " << strerror(errno);
    const struct {
        const char* what;
        bool twoNames;
        off_t left;  // bytes left free
    } cases[] = {{"two names", true, 0}, {"one name", false, 0}, {"one name, a few pages left", false, 4 * 4096}};
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        const std::size_t length = textOf(kind).size();
        for (const auto& c : cases) {
            if (length <= std::size_t(c.left)) continue;  // the text fits in what is left
            SCOPED_TRACE(std::string(kind.what) + ", " + c.what);
            for (const std::string& name : filesIn(disk.folder()))
                std::filesystem::remove(disk.path(name));
            const std::string path = disk.path(kind.name);
            const std::string other = disk.path("other");
            std::ofstream(path) << "old content\n";
            if (c.twoNames) {
                ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
            }
            disk.fill(c.left);
            const std::vector<std::string> names = filesIn(disk.folder());
            const FileState before = stateOf(path);

            EXPECT_EQ(kind.save(path), kErrFileAccess);
            EXPECT_EQ(stateOf(path), before);
            if (c.twoNames) {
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

// SIGUSR1 handled, by a handler that does nothing, installed without
// SA_RESTART (an interrupted call answers EINTR, or a write comes short)
// while the object lives.
class HandledSignal {
public:
    HandledSignal() {
        struct sigaction handled {};
        handled.sa_handler = [](int) {};
        sigemptyset(&handled.sa_mask);
        handled.sa_flags = 0;
        held = sigaction(SIGUSR1, &handled, &previous) == 0;
    }
    HandledSignal(const HandledSignal&) = delete;
    HandledSignal& operator=(const HandledSignal&) = delete;
    ~HandledSignal() {
        if (held) sigaction(SIGUSR1, &previous, nullptr);
    }
    bool installed() const { return held; }

private:
    struct sigaction previous {};
    bool held = false;
};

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
    const HandledSignal handled;
    ASSERT_TRUE(handled.installed());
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
}

// Takes a read lock of the whole file at path as the user "nobody" (with
// command: F_SETLK or F_OFD_SETLK) in a child process that keeps it; the
// child, or -1 when it could not take the lock.
pid_t readLockAsNobody(const std::string& path, int command) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t reader = fork();
    if (reader == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = dropPrivileges() ? open(path.c_str(), O_RDONLY) : -1;
        struct flock whole {};
        whole.l_type = F_RDLCK;
        whole.l_whence = SEEK_SET;
        const char locked = fd >= 0 && fcntl(fd, command, &whole) == 0;
        if (write(ready[1], &locked, 1) != 1 || !locked) _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char locked = 0;
    const bool started = reader > 0 && read(ready[0], &locked, 1) == 1 && locked;
    close(ready[0]);
    if (!started && reader > 0) {
        kill(reader, SIGKILL);
        waitpid(reader, nullptr, 0);
    }
    return started ? reader : -1;
}

// Locks a save waits for only a moment, or not at all, then writes the file
// and answers 0. Someone who may only read a file (the user "nobody",
// reading root's file of mode 0644) takes a read lock of it and keeps it:
// a save, which waits for another save's write lock however long, waits for
// a read lock only a moment. A host holds a POSIX lock of its own file and
// then saves it: such a lock and the save's own conflict, and the save
// waits for it not at all (it would wait for itself forever).
TEST(LockedFiles, AReadLockOrTheCallersOwnHoldsNoSave) {
    const struct {
        const char* what;
        bool callers;  // else nobody's
        int command;
        short type;
        int withinMs;
    } cases[] = {
        {"nobody's read lock of a process", false, F_SETLK, F_RDLCK, 3000},
        {"nobody's read lock of an open file description", false, F_OFD_SETLK, F_RDLCK, 3000},
        {"the caller's own write lock", true, F_SETLK, F_WRLCK, 1000},
        {"the caller's own read lock", true, F_SETLK, F_RDLCK, 1000},
    };
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        const std::string text = textOf(kind);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.what) + ", " + c.what);
            TempDir dir;
            ASSERT_EQ(chmod(dir.directory().c_str(), 0755), 0);
            const std::string path = dir.write(kind.name, "old content\n");
            ASSERT_EQ(chmod(path.c_str(), 0644), 0);
            int held = -1;  // the caller's descriptor holding the lock, or nobody's process
            if (c.callers) {
                held = open(path.c_str(), O_RDWR | O_CLOEXEC);
                struct flock whole {};
                whole.l_type = c.type;
                whole.l_whence = SEEK_SET;
                ASSERT_EQ(held >= 0 ? fcntl(held, c.command, &whole) : -1, 0) << "the caller could not lock the file";
            } else {
                held = readLockAsNobody(path, c.command);
                ASSERT_GT(held, 0) << "the user \"nobody\" could not lock the file for reading";
            }
            std::atomic<int> result{1};
            std::atomic<bool> done{false};
            std::thread saver([&] {
                result = kind.save(path);
                done = true;
            });
            bool soon = false;
            for (int waited = 0; waited < c.withinMs && !(soon = done); waited += 10)
                usleep(10000);
            // Letting go of the lock ends a save that waits for it.
            if (c.callers) {
                close(held);
            } else {
                kill(held, SIGKILL);
                waitpid(held, nullptr, 0);
            }
            saver.join();
            EXPECT_TRUE(soon) << "the save waited for the lock";
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(readBytes(path) == text) << "the file is not the one saved";
            EXPECT_EQ(filesIn(dir), std::vector<std::string>{kind.name});
        }
    }
}

// A lookup table far longer than a pipe holds, saved to a FIFO whose reader
// reads only once the pipe is full: the save waits for the reader and the
// reader receives the whole table, also while a signal the saving thread
// handles (without SA_RESTART) interrupts its writes again and again.
TEST(SlowReaders, AFifoReceivesTheWholeTable) {
    const HandledSignal handled;
    ASSERT_TRUE(handled.installed());
    StartedApplet applet("twin_frame_mosaic");
    const SaveKind table = savesOf(applet)[1];
    const std::string text = textOf(table);
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "interrupted by a handled signal" : "undisturbed");
        TempDir dir;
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
        std::thread interrupter([&] {
            while (interrupted && !done) {
                pthread_kill(saver.native_handle(), SIGUSR1);
                usleep(500);
            }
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
        interrupter.join();
        saver.join();
        close(reader);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(received.size(), text.size());
        EXPECT_TRUE(received == text);
    }
}

// A system call to catch: all of them, or where argument is given, those
// whose argument, under mask, equals value; and the answer: paused until
// the listener answers (seccomp's user notification), or failed at once
// with an errno.
struct CaughtCall {
    long number;
    int argument = -1;
    uint32_t mask = 0;
    uint32_t value = 0;
    uint32_t answer = SECCOMP_RET_USER_NOTIF;
};

// An answer that fails the call with error.
constexpr uint32_t failWith(int error) { return SECCOMP_RET_ERRNO | uint32_t(error); }

// Catches every call of the calling thread of those given; the listener
// the paused calls wait for, or minus errno where this process cannot
// catch a thread's calls (under an emulator).
int catchCallsOfThisThread(const std::vector<CaughtCall>& calls) {
#if defined(__x86_64__)
    constexpr uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
    constexpr uint32_t arch = AUDIT_ARCH_I386;
#else
    constexpr uint32_t arch = 0;
#endif
    if (arch == 0) return -ENOSYS;
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    for (const CaughtCall& call : calls) {
        // Each call's own test; a call that does not match goes on to the next.
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        if (call.argument < 0) {
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(call.number), 0, 1));
        } else {
            // The argument's low word (both architectures are little-endian).
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(call.number), 0, 4));
            filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                                      uint32_t(offsetof(seccomp_data, args) + call.argument * sizeof(uint64_t))));
            filter.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, call.mask));
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call.value, 0, 1));
        }
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, call.answer));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -errno;
    const long listener = syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
    return listener >= 0 ? int(listener) : -errno;
}

// Cuts of a file to a length (ftruncate).
std::vector<CaughtCall> cuts() {
#ifdef __NR_ftruncate64
    return {{__NR_ftruncate}, {__NR_ftruncate64}};
#else
    return {{__NR_ftruncate}};
#endif
}

// The next call paused, waiting 10 ms for one; false when none came.
bool nextCaughtCall(int listener, seccomp_notif& call) {
    pollfd pending{listener, POLLIN, 0};
    call = {};
    return poll(&pending, 1, 10) == 1 && (pending.revents & POLLIN) != 0 &&
           ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) == 0;
}

// Lets the paused call go on as it was asked.
void letGoOn(int listener, const seccomp_notif& call) {
    seccomp_notif_resp resume{};
    resume.id = call.id;
    resume.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &resume);
}

// A call paused, as it was seen then: its number and, where its first
// argument is a descriptor, the file that descriptor holds (a folder or a
// file, and how long it was), looked at through /proc as the caller's, so
// that calls of a child process the saving thread started are seen too.
// A call seen while it was paused: its number, and the status of the file
// its first argument names as a descriptor, where it is one (a folder's
// fsync, a file's fdatasync).
struct SeenCall {
    int number = -1;
    std::optional<struct stat> descriptor;
};

// The call as seen while it is paused, through the process that made it.
SeenCall seenWhilePaused(const seccomp_notif& call) {
    SeenCall seen{call.data.nr, std::nullopt};
    const std::string fd = "/proc/" + std::to_string(call.pid) + "/fd/" + std::to_string(int(call.data.args[0]));
    struct stat status {};
    if (stat(fd.c_str(), &status) == 0) seen.descriptor = status;
    return seen;
}

// How a save run with a pause went: whether its thread could be paused
// here at all (not under an emulator) and it ran, whether the call meanwhile
// waited for was paused, its result, and every call paused, in order.
struct PausedSave {
    bool ran = false;
    bool paused = false;
    int result = 1;
    std::vector<SeenCall> calls;
};

// Runs save in a thread of its own whose calls are paused (pauseCallsOf-
// ThisThread): meanwhile runs with the first while it is paused (or, given
// `at`, with the one after `at` others), and every call is seen and goes on
// as it was asked.
PausedSave saveWithAPause(const std::vector<CaughtCall>& calls, const std::function<int()>& save,
                          const std::function<void(const seccomp_notif&)>& meanwhile, std::size_t at = 0) {
    std::atomic<int> listener{INT_MIN};
    std::atomic<bool> done{false};
    PausedSave run;
    std::thread saver([&] {
        listener = catchCallsOfThisThread(calls);
        if (listener >= 0) run.result = save();
        done = true;
    });
    waitUntil([&] { return listener != INT_MIN; });
    while (listener >= 0 && !done) {
        seccomp_notif call{};
        if (!nextCaughtCall(listener, call)) continue;
        run.calls.push_back(seenWhilePaused(call));
        if (run.calls.size() == at + 1) {
            run.paused = true;
            meanwhile(call);
        }
        letGoOn(listener, call);
    }
    saver.join();
    run.ran = listener >= 0;
    if (run.ran) close(listener);
    return run;
}
PausedSave saveWithAPause(const std::vector<CaughtCall>& calls, const std::function<int()>& save,
                          const std::function<void()>& meanwhile, std::size_t at = 0) {
    return saveWithAPause(
        calls, save, [&](const seccomp_notif&) { meanwhile(); }, at);
}

// A path the paused call (of a thread of this process) was given as its
// argument `argument`.
std::string pathArgument(const seccomp_notif& call, int argument) {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(call.data.args[argument]));
}

// The open that may create, without O_EXCL: the one open of a save that
// writes the file the path names.
const std::vector<CaughtCall> kCreatingOpen = {{__NR_openat, 2, O_CREAT | O_EXCL, O_CREAT}};

// Every open that may create, with O_EXCL or without: for a new file, the
// opens that make its hidden name or its own name.
const CaughtCall kOpensThatMayCreate = {__NR_openat, 2, O_CREAT, O_CREAT};

// The calls that sync a file, a folder or a file system, and those that
// give a file a name: a link, a rename, an open that may create.
const std::vector<CaughtCall> kSyncsAndNames = {{__NR_fsync},    {__NR_fdatasync}, {__NR_syncfs},      {__NR_linkat},
                                                {__NR_renameat}, {__NR_renameat2}, kOpensThatMayCreate};

// A road a save takes to put a regular file in place: replacing the old
// file, or making a new one. What a file system lacks there (files without
// a name, a rename that never overwrites, hard links: vfat, many FUSE file
// systems) is played by a thread whose calls for it fail as they fail there.
struct Road {
    const char* what;
    bool replaces;                    // an old file is there, else a new file is made
    std::vector<CaughtCall> refused;  // none: the new file is made without a name first
    bool ownName = false;             // made under its own name, which it has from its open
};

// Where the file system has no files without a name, the new file gets a
// hidden name first: it is named by a rename that never overwrites, or by a
// hard link, or where there is neither, made under its own name.
std::vector<Road> roadsWithoutUnnamedFiles() {
    const CaughtCall unnamed = {__NR_openat, 2, __O_TMPFILE, __O_TMPFILE, failWith(EOPNOTSUPP)};
    const CaughtCall links = {__NR_linkat, -1, 0, 0, failWith(EPERM)};
    const CaughtCall renames = {__NR_renameat2, -1, 0, 0, failWith(EINVAL)};
    return {
        {"a rename that never overwrites", false, {unnamed, links}},
        {"no such rename, but hard links", false, {unnamed, renames}},
        {"neither such a rename nor hard links", false, {unnamed, links, renames}, true},
    };
}

// Every road: the old file replaced, a new file made without a name first,
// and those of roadsWithoutUnnamedFiles.
std::vector<Road> everyRoad() {
    std::vector<Road> roads = {{"replaced", true, {}}, {"a new file without a name first", false, {}}};
    for (Road& road : roadsWithoutUnnamedFiles())
        roads.push_back(std::move(road));
    return roads;
}

// The calls the road refuses, then those given (a call matches the first
// it is given as).
std::vector<CaughtCall> refusedAnd(const Road& road, const std::vector<CaughtCall>& calls) {
    std::vector<CaughtCall> all = road.refused;
    all.insert(all.end(), calls.begin(), calls.end());
    return all;
}

// Runs save on the road; INT_MIN where the road needs calls refused and no
// thread's calls can be caught here.
int saveOnRoad(const Road& road, const std::function<int()>& save) {
    if (road.refused.empty()) return save();
    const PausedSave run = saveWithAPause(road.refused, save, [] {});
    return run.ran ? run.result : INT_MIN;
}

// The syncs around the naming of the file `file` (`size` bytes long) in
// `folder`, as the calls seen (kSyncsAndNames) show them, in order: "data
// synced" (the last sync of the file's data, once it was whole), "named"
// (the last call that gives a name) and after that "folder synced" (an
// fsync of the folder) or "file system synced" (a syncfs there); what is
// missing is left out.
std::string syncsAroundTheName(const std::vector<SeenCall>& calls, const struct stat& file, std::size_t size,
                               const struct stat& folder) {
    const auto holds = [](const SeenCall& call, const struct stat& status) {
        return call.descriptor && call.descriptor->st_dev == status.st_dev && call.descriptor->st_ino == status.st_ino;
    };
    std::optional<std::size_t> data, named;
    for (std::size_t at = 0; at < calls.size(); ++at) {
        const int number = calls[at].number;
        if (number == __NR_linkat || number == __NR_renameat || number == __NR_renameat2 || number == __NR_openat)
            named = at;
        if ((number == __NR_fdatasync || number == __NR_fsync) && holds(calls[at], file) &&
            calls[at].descriptor->st_size == off_t(size))
            data = at;
    }
    std::vector<std::pair<std::size_t, std::string>> steps;
    if (data) steps.emplace_back(*data, "data synced");
    if (named) steps.emplace_back(*named, "named");
    for (std::size_t at = named.value_or(0); at < calls.size(); ++at) {
        const SeenCall& call = calls[at];
        if (call.number == __NR_fsync && holds(call, folder)) {
            steps.emplace_back(at, "folder synced");
            break;
        }
        if (call.number == __NR_syncfs && call.descriptor && call.descriptor->st_dev == folder.st_dev) {
            steps.emplace_back(at, "file system synced");
            break;
        }
    }
    std::sort(steps.begin(), steps.end());
    std::string order;
    for (const auto& step : steps)
        order += (order.empty() ? "" : ", ") + step.second;
    return order;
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
        listener = catchCallsOfThisThread(cuts());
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
    seccomp_notif cut{};
    const bool paused = waitUntil([&] { return done[0] || nextCaughtCall(listener, cut); }) && !done[0];
    std::thread two([&] {
        results[1] = saveConfiguration(second, path);
        done[1] = true;
    });
    // The first save's descriptor and the second's, which asks for the lock
    // at once after its open.
    const bool waited = paused && waitUntil([&] { return done[1] || descriptorsOf(file) == 2; });
    if (waited) usleep(50000);
    if (paused) letGoOn(listener, cut);
    while (!done[0])
        if (nextCaughtCall(listener, cut)) letGoOn(listener, cut);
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

// ============================================================ files the save may not have made

// Between the first look at the file and the open that writes it, the file
// is removed, or replaced by a link to a missing file: that open, which may
// create as a plain open does, then makes a file (at the name, or where the
// link points). Nothing tells it from a file found, so a save that then
// fails (the file size limit passed) leaves it as a plain open leaves it:
// empty, with the mode a plain open gives.
TEST(FailedSaves, AFileTheOpenMayHaveMadeIsLeftAsAPlainOpenLeavesIt) {
    const struct {
        const char* what;
        bool link;  // replaced by a link to a missing file, else removed
    } cases[] = {{"removed", false}, {"replaced by a link to a missing file", true}};
    const mode_t mask = umask(0);
    umask(mask);
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.what) + ", " + c.what);
            TempDir dir;
            const std::string path = dir.write(kind.name, "old content\n");
            const int result = withFileSizeLimit(1000, [&] {
                const PausedSave run = saveWithAPause(
                    kCreatingOpen, [&] { return kind.save(path); },
                    [&] {
                        unlink(path.c_str());
                        if (c.link) symlink("missing", path.c_str());
                    });
                return run.ran && run.paused ? run.result : INT_MIN;
            });
            if (result == INT_MIN) GTEST_SKIP() << "the save could not be paused before its open";
            const std::string made = dir.path(c.link ? "missing" : kind.name);
            EXPECT_EQ(result, kErrFileAccess);
            EXPECT_EQ(filesIn(dir),
                      c.link ? (std::vector<std::string>{kind.name, "missing"}) : std::vector<std::string>{kind.name});
            EXPECT_EQ(stateOf(made).bytes, "");
            EXPECT_EQ(stateOf(made).mode, 0666u & ~mask);
            EXPECT_EQ(std::filesystem::is_symlink(path), c.link);
        }
    }
}

// Another user's link, flipped again and again between that user's file
// and an empty file of root's, of mode 0, in a folder only root may enter:
// root's saves through the link write whichever file the link leads to at
// the open, as a plain open would, and never remove root's file nor make it
// anew with another mode.
TEST(FailedSaves, AFlippedLinkNeverCostsTheCallerAFile) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: no other user to flip a link";
    TempDir dir;
    ASSERT_EQ(chmod(dir.directory().c_str(), 0755), 0);
    const std::string secret = dir.path("secret");
    const std::string theirs = dir.path("theirs");
    ASSERT_EQ(mkdir(secret.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
    ASSERT_EQ(chown(theirs.c_str(), kNobody, kNobody), 0);
    const std::string roots = secret + "/root.mcf";
    const std::string link = theirs + "/x.mcf";
    std::ofstream(theirs + "/file.mcf") << "nobody's\n";
    ASSERT_EQ(chown((theirs + "/file.mcf").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(symlink("file.mcf", link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
    const pid_t flipper = fork();
    if (flipper == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!dropPrivileges()) _exit(1);
        const std::string next = theirs + "/next";
        for (;;) {
            for (const std::string& to : {roots, std::string("file.mcf")})
                if (symlink(to.c_str(), next.c_str()) == 0) rename(next.c_str(), link.c_str());
        }
    }
    ASSERT_GT(flipper, 0);
    StartedApplet applet("twin_frame_mosaic");
    int removed = 0;
    int madeAnew = 0;
    for (const SaveKind& kind : savesOf(applet)) {
        for (int round = 0; round < 100; ++round) {
            const int fd = open(roots.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0);
            if (fd >= 0) close(fd);
            kind.save(link);
            struct stat status {};
            if (stat(roots.c_str(), &status) != 0)
                ++removed;
            else if ((status.st_mode & 07777) != 0 || status.st_uid != 0)
                ++madeAnew;
        }
    }
    kill(flipper, SIGKILL);
    waitpid(flipper, nullptr, 0);
    EXPECT_EQ(removed, 0) << "of 200 saves";
    EXPECT_EQ(madeAnew, 0) << "of 200 saves";
}

// ============================================================ hidden names

// A hidden name taken at the moment the save gives it (another planted a
// link to a missing file under it) is neither used nor followed: the save
// draws another. The file is replaced, or the new file made, and the
// planted link stays as it was.
TEST(HiddenNames, ANameTakenMeanwhileIsPassedOver) {
    const struct {
        Road road;
        CaughtCall naming;  // the call that takes the hidden name, paused
        int nameArgument;   // its argument that holds the name
    } cases[] = {
        {everyRoad().front(), {__NR_linkat}, 3},
        {roadsWithoutUnnamedFiles().front(), kOpensThatMayCreate, 1},
    };
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        const std::string text = textOf(kind);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.what) + ", " + c.road.what);
            TempDir dir;
            const std::string path = c.road.replaces ? dir.write(kind.name, "old content\n") : dir.path(kind.name);
            const ino_t old = statusOf(path).st_ino;
            std::string planted;
            const PausedSave run = saveWithAPause(
                refusedAnd(c.road, {c.naming}), [&] { return kind.save(path); },
                [&](const seccomp_notif& call) {
                    planted = std::filesystem::path(pathArgument(call, c.nameArgument)).filename().string();
                    symlink("followed", dir.path(planted).c_str());
                });
            if (!run.ran) GTEST_SKIP() << "no thread can be paused here (no seccomp user notification)";
            ASSERT_TRUE(run.paused) << "the save took no hidden name";
            ASSERT_TRUE(planted.starts_with(".kelo-save-")) << planted;
            EXPECT_EQ(run.result, 0);
            EXPECT_TRUE(readBytes(path) == text) << "the file is not the one saved";
            if (c.road.replaces) {
                EXPECT_NE(statusOf(path).st_ino, old) << "rewritten in place";
            }
            EXPECT_TRUE(std::filesystem::is_symlink(dir.path(planted)));
            std::vector<std::string> names{kind.name, planted};
            std::sort(names.begin(), names.end());
            EXPECT_EQ(filesIn(dir), names);
        }
    }
}

// ============================================================ append-only folders

// The folder's append-only attribute, set for the object's life; set()
// tells whether it could be.
class AppendOnly {
public:
    explicit AppendOnly(const std::string& folder) : fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        held = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && change(flags | FS_APPEND_FL);
    }
    AppendOnly(const AppendOnly&) = delete;
    AppendOnly& operator=(const AppendOnly&) = delete;
    ~AppendOnly() {
        if (held) change(flags);
        if (fd >= 0) close(fd);
    }
    bool set() const { return held; }

private:
    bool change(int to) const { return ioctl(fd, FS_IOC_SETFLAGS, &to) == 0; }

    int fd;
    int flags = 0;
    bool held = false;
};

// In an append-only folder a name once made can be neither renamed nor
// removed, so a hidden name made there would stay for good: three saves of
// a file found there and one of a new file answer 0 and leave the two
// files alone in the folder, on every road a new file can take.
TEST(AppendOnlyFolders, KeepNoHiddenName) {
    StartedApplet applet("twin_frame_mosaic");
    // Every kind's first, so that a road that cannot be taken here skips the
    // rest.
    for (const Road& road : everyRoad()) {
        if (road.replaces) continue;  // each road saves a file found and a new one
        for (const SaveKind& kind : savesOf(applet)) {
            SCOPED_TRACE(std::string(kind.what) + ", " + road.what);
            const std::string text = textOf(kind);
            TempDir dir;
            const std::string found = dir.write(kind.name, "old content\n");
            const std::string made = dir.path(std::string("new-") + kind.name);
            const AppendOnly appendOnly(dir.directory().string());
            if (!appendOnly.set()) GTEST_SKIP() << "the folder cannot be made append-only here: " << strerror(errno);
            std::vector<int> results;
            const int ran = saveOnRoad(road, [&] {
                for (const std::string& path : {found, found, found, made})
                    results.push_back(kind.save(path));
                return 0;
            });
            if (ran == INT_MIN) GTEST_SKIP() << "no thread's calls can be caught here";
            EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0}));
            EXPECT_TRUE(readBytes(found) == text);
            EXPECT_TRUE(readBytes(made) == text);
            std::vector<std::string> names{kind.name, std::string("new-") + kind.name};
            std::sort(names.begin(), names.end());
            EXPECT_EQ(filesIn(dir), names);
        }
    }
}

// ============================================================ new files

// A new file is made where the path names it, whatever the working folder:
// through a link whose text is relative, in the link's folder.
TEST(NewFiles, ThroughARelativeLinkAreMadeInTheLinksFolder) {
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        SCOPED_TRACE(kind.what);
        const std::string text = textOf(kind);
        TempDir dir;
        TempDir elsewhere;
        const std::string link = dir.path(kind.name);
        const std::string made = std::string("made-") + kind.name;
        std::filesystem::create_symlink(made, link);
        EXPECT_EQ(inChild([&] { return chdir(elsewhere.directory().c_str()) == 0 ? kind.save(link) : 1; }), 0);
        EXPECT_TRUE(readBytes(dir.path(made)) == text) << "the new file is not in the link's folder";
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(filesIn(elsewhere), std::vector<std::string>{});
    }
}

// A file that appears under the name just before the new file is named is
// not overwritten by the name, on any road of a new file (on the own-name
// road, it appears as the open that makes that name is paused): it is saved
// as any file found, and keeps its owner, its mode and its other name (so
// it is rewritten in place, and cut: it was longer than the text, so that a
// write over it that does not cut it shows).
TEST(NewFiles, AFileAppearingBeforeTheNameIsGivenKeepsWhatItIs) {
    StartedApplet applet("twin_frame_mosaic");
    const std::vector<CaughtCall> naming = {{__NR_linkat}, {__NR_renameat}, {__NR_renameat2}, kOpensThatMayCreate};
    for (const SaveKind& kind : savesOf(applet)) {
        const std::string text = textOf(kind);
        std::string appeared;
        while (appeared.size() <= text.size())
            appeared += "appeared\n";
        for (const Road& road : everyRoad()) {
            if (road.replaces) continue;
            SCOPED_TRACE(std::string(kind.what) + ", " + road.what);
            TempDir dir;
            const std::string path = dir.path(kind.name);
            const std::string other = dir.path("other");
            const uid_t owner = geteuid() == 0 ? kNobody : geteuid();
            // The naming call comes after the hidden name's create, where
            // the new file is not made without a name first.
            const std::size_t at = road.refused.empty() ? 0 : 1;
            const PausedSave run = saveWithAPause(
                refusedAnd(road, naming), [&] { return kind.save(path); },
                [&] {
                    dir.write(kind.name, appeared);
                    chmod(path.c_str(), 0640);
                    link(path.c_str(), other.c_str());
                    if (geteuid() == 0) chown(path.c_str(), kNobody, kNobody);
                },
                at);
            if (!run.ran) GTEST_SKIP() << "no thread can be paused here (no seccomp user notification)";
            ASSERT_TRUE(run.paused) << "the save gave its new file no name";
            const FileState after = stateOf(path);
            EXPECT_EQ(run.result, 0);
            EXPECT_TRUE(after.bytes == text) << "the file is not the one saved: " << after.bytes.size() << " bytes";
            EXPECT_EQ(after.links, 2u);
            EXPECT_EQ(after.inode, stateOf(other).inode);
            EXPECT_EQ(after.owner, owner);
            EXPECT_EQ(after.mode, 0640u);
            EXPECT_EQ(filesIn(dir), (std::vector<std::string>{kind.name, "other"}));
        }
    }
}

// Two processes saving one new file at the same moment, again and again:
// both answer 0 and one whole file is left under the name, nothing beside.
TEST(NewFiles, TwoSavesOfOneNewFileBothSucceed) {
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        SCOPED_TRACE(kind.what);
        const std::string text = textOf(kind);
        TempDir dir;
        const std::string path = dir.path(kind.name);
        int failed = 0;
        int torn = 0;
        for (int round = 0; round < 30; ++round) {
            std::filesystem::remove(path);
            int gate[2];
            ASSERT_EQ(pipe(gate), 0);
            pid_t savers[2];
            for (pid_t& saver : savers) {
                saver = fork();
                if (saver == 0) {
                    close(gate[1]);
                    char none;
                    _exit(read(gate[0], &none, 1) == 0 && kind.save(path) == 0 ? 0 : 1);
                }
            }
            close(gate[0]);
            close(gate[1]);  // both start at once
            for (const pid_t saver : savers) {
                int status = 0;
                waitpid(saver, &status, 0);
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
            }
            if (readBytes(path) != text) ++torn;
        }
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(torn, 0);
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{kind.name});
    }
}

// Every road puts the text in place whole and leaves nothing beside it,
// also a text exactly as long as the file size limit allows. Where the file
// system has no files without a name and no hard links (vfat, many FUSE file
// systems), played by a thread whose calls for them fail as there, a new
// file is saved all the same: named by a rename that never overwrites, or
// where there is none by a hard link, its hidden name going, or where there
// is neither made under its own name.
TEST(NewFiles, AFileSystemWithoutHardLinksGetsThemToo) {
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        const std::string text = textOf(kind);
        for (const Road& road : everyRoad()) {
            for (const bool atTheLimit : {false, true}) {
                SCOPED_TRACE(std::string(kind.what) + ", " + road.what +
                             (atTheLimit ? ", at the file size limit" : ""));
                TempDir dir;
                const std::string path = road.replaces ? dir.write(kind.name, "old content\n") : dir.path(kind.name);
                const auto save = [&] { return saveOnRoad(road, [&] { return kind.save(path); }); };
                const int result = atTheLimit ? withFileSizeLimit(text.size(), save) : save();
                if (result == INT_MIN) GTEST_SKIP() << "no thread's calls can be caught here";
                EXPECT_EQ(result, 0);
                EXPECT_TRUE(readBytes(path) == text) << "the file is not the one saved";
                EXPECT_EQ(filesIn(dir), std::vector<std::string>{kind.name});
            }
        }
    }
}

// A new file made apart from its name (under a hidden name where the file
// system has no files without a name, or under its own name where nothing
// else can name it) is the save's own from the open that makes it: a save
// that fails after that open (the file size limit lowered while the open is
// paused) removes it, and leaves nothing in the folder.
TEST(FailedSaves, ANewFileGoesWithAFailureAfterItsOpen) {
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        for (const Road& road : roadsWithoutUnnamedFiles()) {
            SCOPED_TRACE(std::string(kind.what) + ", " + road.what);
            TempDir dir;
            const std::string path = dir.path(kind.name);
            // Its open is the one that makes its hidden name, or on the
            // own-name road the one after that (the hidden name's tried first).
            const std::size_t at = road.ownName ? 1 : 0;
            const int result = withFileSizeLimit(1 << 20, [&] {
                const PausedSave run = saveWithAPause(
                    refusedAnd(road, {kOpensThatMayCreate}), [&] { return kind.save(path); },
                    [] {
                        const rlimit bound{1000, 1000};
                        setrlimit(RLIMIT_FSIZE, &bound);
                    },
                    at);
                return run.ran && run.paused ? run.result : INT_MIN;
            });
            if (result == INT_MIN) GTEST_SKIP() << "the save could not be paused at the open of its new file";
            EXPECT_EQ(result, kErrFileAccess);
            EXPECT_EQ(filesIn(dir), std::vector<std::string>{});
        }
    }
}

// ============================================================ syncs

// The data of a new file is synced before the file gets its name (a link or
// a rename of it; on the own-name road, which has its name from its open,
// before the folder), and the folder after: through a descriptor of the
// folder opened for reading, or where the caller may not read the folder
// (mode 0333, saved as the user "nobody" when this process is root) by
// syncing its file system. Seen in the calls a save makes, on every road:
// a power cut shows no folder sync left out where another program's sync
// commits the name all the same.
TEST(Syncs, TheDataBeforeTheNameAndTheFolderAfter) {
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        const std::string text = textOf(kind);
        for (const Road& road : everyRoad()) {
            for (const bool readable : {true, false}) {
                SCOPED_TRACE(std::string(kind.what) + ", " + road.what + (readable ? "" : ", a folder not readable"));
                TempDir dir;
                const std::string folder = dir.directory().string();
                const std::string path = road.replaces ? dir.write(kind.name, "old content\n") : dir.path(kind.name);
                if (!readable && road.replaces && geteuid() == 0) {
                    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);  // the saver's own
                }
                ASSERT_EQ(chmod(folder.c_str(), readable ? 0700 : 0333), 0);
                const auto save = [&] {
                    if (readable) return kind.save(path);
                    return asUnprivileged(folder, [&] { return kind.save(path); }).value_or(kNotUnprivileged);
                };
                const PausedSave run = saveWithAPause(refusedAnd(road, kSyncsAndNames), save, [] {});
                ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
                if (!run.ran) GTEST_SKIP() << "no thread can be paused here (no seccomp user notification)";
                ASSERT_NE(run.result, kNotUnprivileged) << "no process without privileges on files can be made here";
                EXPECT_EQ(run.result, 0);
                const std::string order = std::string(road.ownName ? "named, data synced" : "data synced, named") +
                                          (readable ? ", folder synced" : ", file system synced");
                EXPECT_EQ(syncsAroundTheName(run.calls, statusOf(path), text.size(), statusOf(folder)), order);
            }
        }
    }
}

// A sync that fails fails the save, on every road: the data's, before the
// file has its name, leaves every name as it was (an old file exactly so);
// the folder's, after the name changed, leaves the name holding the new
// text, whole, and nothing beside it.
TEST(Syncs, AFailedSyncFailsTheSave) {
    const struct {
        const char* what;
        CaughtCall failing;
        bool named;  // the sync comes after the name changed
    } syncs[] = {
        {"the data sync failing", {__NR_fdatasync, -1, 0, 0, failWith(EIO)}, false},
        {"the folder sync failing", {__NR_fsync, -1, 0, 0, failWith(EIO)}, true},
    };
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        const std::string text = textOf(kind);
        for (const Road& road : everyRoad()) {
            for (const auto& sync : syncs) {
                SCOPED_TRACE(std::string(kind.what) + ", " + road.what + ", " + sync.what);
                TempDir dir;
                const std::string path = road.replaces ? dir.write(kind.name, "old content\n") : dir.path(kind.name);
                const std::vector<std::string> names = filesIn(dir);
                const FileState before = stateOf(path);
                const PausedSave run = saveWithAPause(
                    refusedAnd(road, {sync.failing}), [&] { return kind.save(path); }, [] {});
                if (!run.ran) GTEST_SKIP() << "no thread's calls can be caught here";
                EXPECT_EQ(run.result, kErrFileAccess);
                if (sync.named) {
                    EXPECT_TRUE(readBytes(path) == text) << "the name does not hold the new text";
                    EXPECT_EQ(filesIn(dir), std::vector<std::string>{kind.name});
                } else {
                    EXPECT_EQ(stateOf(path), before);
                    EXPECT_EQ(filesIn(dir), names);
                }
            }
        }
    }
}

// ============================================================ names of descriptors that are not open

// The lowest descriptor number free in this process.
int lowestFreeDescriptor() {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) close(fd);
    return fd;
}

// The name of a descriptor that is not open (the lowest free number, which
// the save's own descriptors take next) names nothing, as for a plain open:
// a save to it, directly or through a link, answers the save's error at
// once, and makes nothing. (A save that starts again forever is ended by an
// alarm after five seconds.)
TEST(DescriptorNames, ANameOfAClosedDescriptorIsRefusedAtOnce) {
    const struct {
        const char* what;
        std::function<std::string(int)> name;  // of descriptor N
        int closed;                            // a standard stream closed first, or -1
        bool asNobody;
        bool throughLink;
    } cases[] = {
        {"a link to /dev/fd/N", [](int n) { return "/dev/fd/" + std::to_string(n); }, -1, false, true},
        {"a link to /proc/self/fd/N", [](int n) { return "/proc/self/fd/" + std::to_string(n); }, -1, false, true},
        {"a link to /proc/thread-self/fd/N", [](int n) { return "/proc/thread-self/fd/" + std::to_string(n); }, -1,
         false, true},
        {"a link to /dev/stdout, closed", [](int) { return "/dev/stdout"; }, 1, false, true},
        {"a link to /dev/stderr, closed", [](int) { return "/dev/stderr"; }, 2, false, true},
        {"a link to /dev/fd/N, as another user", [](int n) { return "/dev/fd/" + std::to_string(n); }, -1, true, true},
        {"/dev/fd/N itself", [](int n) { return "/dev/fd/" + std::to_string(n); }, -1, false, false},
    };
    StartedApplet applet("twin_frame_mono");
    for (const SaveKind& kind : savesOf(applet)) {
        for (const auto& c : cases) {
            // A configuration is saved only to a name holding ".mcf".
            if (!c.throughLink && std::string_view(kind.name).ends_with(".mcf")) continue;
            SCOPED_TRACE(std::string(kind.what) + ", " + c.what);
            TempDir dir;
            ASSERT_EQ(chmod(dir.directory().c_str(), 0755), 0);
            const std::string link = dir.path(kind.name);
            const int result = inChild([&] {
                alarm(5);
                for (int stream = 0; stream < c.closed; ++stream)
                    if (fcntl(stream, F_GETFD) < 0) open("/dev/null", O_RDONLY);
                if (c.closed >= 0) close(c.closed);
                const std::string name = c.name(lowestFreeDescriptor());
                if (c.closed >= 0 && lowestFreeDescriptor() != c.closed) return INT_MIN;
                if (c.throughLink && symlink(name.c_str(), link.c_str()) != 0) return INT_MIN;
                if (c.asNobody && !dropPrivileges()) return INT_MIN;
                return kind.save(c.throughLink ? link : name);
            });
            ASSERT_NE(result, INT_MIN) << "the case could not be set up";
            EXPECT_EQ(result, kErrFileAccess);
            EXPECT_EQ(filesIn(dir), c.throughLink ? std::vector<std::string>{kind.name} : std::vector<std::string>{});
        }
    }
}

// ============================================================ FIFOs and devices

// A FIFO whose reader (cat) is waiting in its open receives every save
// whole: the FIFO is opened once, so the reader never sees a writer come
// and go before the text, however long the save takes to open it. A hundred saves of each kind.
TEST(SpecialFiles, AFifoReceivesEverySaveWhole) {
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        SCOPED_TRACE(kind.what);
        const std::string text = textOf(kind);
        TempDir dir;
        const std::string fifo = dir.path(kind.name);
        const std::string received = dir.path("received");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int failed = 0;
        int wrong = 0;
        int rounds = 0;
        for (; rounds < 100 && failed + wrong < 5; ++rounds) {
            const pid_t reader = fork();
            if (reader == 0) {
                const int out = open(received.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (out < 0 || dup2(out, 1) != 1) _exit(127);
                execlp("cat", "cat", fifo.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            ASSERT_GT(reader, 0);
            // In the FIFO's open, waiting for a writer.
            const std::string wchan = "/proc/" + std::to_string(reader) + "/wchan";
            const bool waiting = waitUntil([&] { return readBytes(wchan) == "wait_for_partner"; });
            // The open that writes is held back a moment, where it can be:
            // long enough for a reader woken by an earlier open, and left
            // without a writer by its close, to see the end of the FIFO.
            const auto save = [&] { return kind.save(fifo); };
            const PausedSave run = saveWithAPause(kCreatingOpen, save, [&] {
                waitUntil([&, start = std::chrono::steady_clock::now()] {
                    return readBytes(wchan) != "wait_for_partner" ||
                           std::chrono::steady_clock::now() - start > std::chrono::milliseconds(20);
                });
                usleep(10000);
            });
            if ((run.ran ? run.result : save()) != 0) ++failed;
            if (!waiting) kill(reader, SIGKILL);  // the save found no reader
            int status = 0;
            waitpid(reader, &status, 0);
            ASSERT_TRUE(waiting) << "cat did not open the FIFO";
            if (readBytes(received) != text) ++wrong;
        }
        EXPECT_EQ(failed, 0) << "of " << rounds;
        EXPECT_EQ(wrong, 0) << "of " << rounds;
    }
}

// A device is opened for writing once by a save, as by a plain open: seen
// on a node of its own for /dev/null, whose closes after writing are
// counted.
TEST(SpecialFiles, ADeviceIsOpenedOnce) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: no device node can be made";
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        SCOPED_TRACE(kind.what);
        TempDir dir;
        const std::string device = dir.path(kind.name);
        if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            GTEST_SKIP() << "no device node can be made here: " << strerror(errno);
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        // Opens watched too, so that two closes are never merged into one event.
        ASSERT_GE(inotify_add_watch(watch, device.c_str(), IN_OPEN | IN_CLOSE_WRITE), 0);
        EXPECT_EQ(kind.save(device), 0);
        int opened = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t size; (size = read(watch, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if ((event->mask & IN_CLOSE_WRITE) != 0) ++opened;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        close(watch);
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(std::filesystem::is_character_file(device));
    }
}

}  // namespace
