// Saves on file systems of their own, end to end through the built plug-in.
//
// A power cut right after a save: the save answered 0, another program then
// synced a file of its own on that file system (which writes the file
// system's journal), and the power went. The disk as it is at that moment
// is a copy of a loop device's image taken while it is still mounted; the
// copy, mounted (its journal replayed), must hold the saved text whatever
// road the save took, on XFS and on ext4 (which keep different things after
// a cut).
//
// A file system with neither hard links nor files without a name (a small
// FUSE file system of the tests' own, nolinkfs), with and without renames
// that never overwrite: a new file is saved there whole, and a failed save
// leaves nothing.
//
// Loop devices and the mounts need root; where they cannot be had, the
// cases skip, saying why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "SaveTestSupport.h"
#include "StartedApplet.h"
#include "TempDir.h"
#include "TestErrorCodes.h"

using namespace kelo::test;

namespace {

// ============================================================ programs

// ============================================================ power cuts

// A file system the disk image is made with; the options that mount a copy
// of the image beside it (an XFS copy has the disk's own identity).
struct FileSystem {
    const char* type;
    const char* make;
    const char* force;
    const char* copyOptions;
};
void PrintTo(const FileSystem& system, std::ostream* out) { *out << system.type; }
constexpr FileSystem kFileSystems[] = {
    {"xfs", "mkfs.xfs", "-f", "nouuid"},
    {"ext4", "mkfs.ext4", "-F", ""},
};

// The smallest XFS takes 300 MB.
constexpr off_t kImageSize = off_t(320) << 20;

// Whether the kernel lists the file system type in /proc/filesystems.
bool kernelLists(const std::string& type) {
    std::ifstream listed("/proc/filesystems");
    for (std::string line; std::getline(listed, line);)
        if (line.substr(line.find_last_of(" \t") + 1) == type) return true;
    return false;
}

// Copies the disk image as the disk holds it at this moment, with plain
// reads while it is mounted (the loop device writes the image as a disk
// is written); blocks of zeros stay holes.
bool copyImage(const std::string& from, const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::size_t size = 1 << 20;
    std::vector<char> block(size);
    const std::vector<char> zeros(size);
    off_t at = 0;
    bool copied = in >= 0 && out >= 0;
    for (ssize_t count; copied && (count = pread(in, block.data(), size, at)) != 0; at += count) {
        copied = count > 0;
        if (copied && std::memcmp(block.data(), zeros.data(), std::size_t(count)) != 0)
            copied = pwrite(out, block.data(), std::size_t(count), at) == count;
    }
    copied = copied && ftruncate(out, at) == 0;
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    return copied;
}

// Writes all that is pending on the file system of path to its disk: what
// was there long before the save.
bool syncAll(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && syncfs(fd) == 0;
    if (fd >= 0) close(fd);
    return synced;
}

// Appends the text to the file and syncs the file, as another program does.
bool appendAndSync(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const bool synced = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    return synced;
}

// What a file held after the cut, for a failed comparison.
std::string describe(const std::string& kept, const std::string& old) {
    if (kept.empty()) return "empty";
    if (kept == old) return "the old text";
    return std::to_string(kept.size()) + " bytes, " + std::to_string(std::count(kept.begin(), kept.end(), '\0')) +
           " of them zero";
}

// The road a save takes: what is there before it.
enum class Before { nothing, oneName, twoNames };
struct Road {
    const char* name;
    Saved saved;
    Before before;
};
void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }
constexpr Road kRoads[] = {
    {"replace", Saved::configuration, Before::oneName},    // a new file replaces the old one
    {"new_file", Saved::configuration, Before::nothing},   // a new file gets the name
    {"in_place", Saved::configuration, Before::twoNames},  // the file of two names is rewritten
    {"lookup_table", Saved::lookupTable, Before::oneName},
};

constexpr const char* kSecondName = "second name";
constexpr const char* kOtherFile = "other program's file";

class PowerCut : public testing::TestWithParam<std::tuple<Road, FileSystem>> {};

// After the save, the other program's sync and the cut, the file holds the
// saved text under every name; the other program's synced file is whole
// (else the copy is not the disk as a cut leaves it).
TEST_P(PowerCut, TheSavedTextSurvives) {
    const auto& [road, system] = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "not root: no disk image can be mounted";
    const std::optional<std::string> make = programPath(system.make);
    if (!make) GTEST_SKIP() << system.make << " not found: no " << system.type << " disk image can be made";
    StartedApplet applet("twin_frame_mosaic");
    const SaveKind kind = saveOf(applet, road.saved);
    const std::string text = textOf(kind);
    const std::string old = "old content\n";
    TempDir dir;
    const std::string image = dir.path("disk.img");
    ASSERT_TRUE(makeImage(image, kImageSize, *make, system.force)) << system.make << " failed";
    const LoopMount disk(image, dir.path("disk"), "");
    if (!disk.mounted())
        GTEST_SKIP() << "a " << system.type << " disk image cannot be mounted through a loop device here"
                     << (kernelLists(system.type) ? "" : " (the kernel lists no such file system)");

    const std::string path = disk.path(kind.name);
    const std::string second = disk.path(kSecondName);
    const std::string other = disk.path(kOtherFile);
    if (road.before != Before::nothing) std::ofstream(path) << old;
    if (road.before == Before::twoNames) {
        ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
    }
    std::ofstream(other) << "before\n";
    // All that was there before the save is long on the disk.
    ASSERT_TRUE(syncAll(disk.path(".")));
    ASSERT_EQ(kind.save(path), 0);
    // The other program's sync, then the power goes.
    ASSERT_TRUE(appendAndSync(other, "synced\n"));
    const std::string copy = dir.path("after-cut.img");
    ASSERT_TRUE(copyImage(image, copy));

    const LoopMount after(copy, dir.path("after-cut"), system.copyOptions);
    ASSERT_TRUE(after.mounted()) << "the disk as the cut left it cannot be mounted";
    EXPECT_EQ(readBytes(after.path(kOtherFile)), "before\nsynced\n")
        << "a synced file is not whole after the cut: the copy is not the disk";
    const std::string kept = readBytes(after.path(kind.name));
    EXPECT_TRUE(kept == text) << describe(kept, old) << " after the cut, not the " << text.size() << " bytes saved";
    if (road.before == Before::twoNames) {
        const std::string keptSecond = readBytes(after.path(kSecondName));
        EXPECT_TRUE(keptSecond == text) << "the second name: " << describe(keptSecond, old);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, PowerCut, testing::Combine(testing::ValuesIn(kRoads), testing::ValuesIn(kFileSystems)),
                         [](const testing::TestParamInfo<PowerCut::ParamType>& info) {
                             return std::string(std::get<1>(info.param).type) + '_' + std::get<0>(info.param).name;
                         });

// ============================================================ no hard links

// The FUSE file system nolinkfs over a folder of its own, mounted in the
// foreground by a child process and unmounted with the object; with room
// given, that folder is a tmpfs of that many bytes. whyNot() tells why it is
// not mounted (empty when it is).
class NoLinkFs {
public:
    explicit NoLinkFs(bool renameFlags, std::size_t room = 0) : shown(dir.path("shown")), at(dir.path("mount")) {
        std::filesystem::create_directory(shown);
        std::filesystem::create_directory(at);
        if (room != 0) {
            const std::string size = "size=" + std::to_string(room);
            small = mount("kelo-test", shown.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) == 0;
            if (!small) {
                why = std::string("no tmpfs can be mounted here: ") + strerror(errno);
                return;
            }
        }
        if (std::string(KELO_NOLINKFS).empty()) {
            why = "nolinkfs is not built in this configuration (libfuse3 does not link for it)";
            return;
        }
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            why = "no /dev/fuse to use";
            return;
        }
        std::vector<std::string> command{KELO_NOLINKFS, shown, at, "-f", "-s"};
        if (!renameFlags) command.insert(command.begin() + 1, "--no-rename-flags");
        daemon = startProgram(command);
        struct stat folder {};
        stat(dir.directory().c_str(), &folder);
        waitUntil([&] { return deviceOf(at) != folder.st_dev || ended(); });
        if (deviceOf(at) == folder.st_dev) why = "nolinkfs could not mount a FUSE file system here";
    }
    NoLinkFs(const NoLinkFs&) = delete;
    NoLinkFs& operator=(const NoLinkFs&) = delete;
    ~NoLinkFs() {
        if (why.empty() && umount2(at.c_str(), MNT_DETACH) != 0)
            runProgram({programPath("fusermount3").value_or("fusermount3"), "-u", "-z", at});
        // It ends once unmounted; a file system that never came up is ended.
        if (daemon > 0 && !waitUntil([&] { return ended(); })) {
            kill(daemon, SIGTERM);
            waitpid(daemon, nullptr, 0);
        }
        if (small) umount2(shown.c_str(), MNT_DETACH);
    }
    const std::string& whyNot() const { return why; }
    const std::string& folder() const { return at; }
    std::string path(const std::string& name) const { return at + '/' + name; }

private:
    static dev_t deviceOf(const std::string& path) {
        struct stat status {};
        stat(path.c_str(), &status);
        return status.st_dev;
    }
    // Whether the child process has ended (it is then waited for).
    bool ended() {
        if (daemon <= 0) return true;
        if (waitpid(daemon, nullptr, WNOHANG) != daemon) return false;
        daemon = -1;
        return true;
    }

    TempDir dir;
    std::string shown, at, why;
    bool small = false;
    pid_t daemon = -1;
};

// Mounted with renames that never overwrite (RENAME_NOREPLACE), or with every
// rename flag refused.
class NoLinks : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        fs.emplace(GetParam());
        if (!fs->whyNot().empty()) GTEST_SKIP() << fs->whyNot();
        // The file system is one the tests mean: a plain open makes a file,
        // a hard link and a file without a name cannot be made, and a rename
        // flag is refused where it should be.
        const std::string probe = fs->path("probe");
        std::ofstream(probe) << "probe\n";
        ASSERT_EQ(readBytes(probe), "probe\n");
        const int linked = link(probe.c_str(), fs->path("second").c_str());
        EXPECT_TRUE(linked != 0 && errno == EPERM) << "a hard link was made, or refused otherwise";
        const int unnamed = open(fs->folder().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        EXPECT_TRUE(unnamed < 0 && errno == EOPNOTSUPP) << "a file without a name was made, or refused otherwise";
        if (unnamed >= 0) close(unnamed);
        const int renamed = renameat2(AT_FDCWD, probe.c_str(), AT_FDCWD, fs->path("new").c_str(), RENAME_NOREPLACE);
        EXPECT_EQ(renamed == 0, GetParam());
        std::filesystem::remove(renamed == 0 ? fs->path("new") : probe);
        ASSERT_EQ(filesIn(fs->folder()), std::vector<std::string>{});
    }

    std::optional<NoLinkFs> fs;
};

// How a new file is asked for: by its name, or through a symbolic link to a
// missing file (the file is made under the name the link points at).
struct Way {
    const char* what;
    bool throughLink;
};
constexpr Way kWays[] = {{"under its own name", false}, {"through a link to a missing file", true}};

// Prepares the folder for the way; the path the save is given.
std::string pathFor(const NoLinkFs& fs, const SaveKind& kind, const Way& way) {
    const std::string path = fs.path(kind.name);
    if (way.throughLink) std::filesystem::create_symlink("made", path);
    return path;
}

// A new file is saved whole; through a link, under the name the link points
// at, the link left as it was. Nothing else is left in the folder.
TEST_P(NoLinks, NewFilesAreSavedWhole) {
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        const std::string saved = textOf(kind);
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(kind.what) + ", " + way.what);
            const std::string path = pathFor(*fs, kind, way);

            EXPECT_EQ(kind.save(path), 0);
            EXPECT_TRUE(readBytes(path) == saved) << readBytes(path).size() << " bytes, not the " << saved.size();
            EXPECT_EQ(std::filesystem::is_symlink(path), way.throughLink);
            std::vector<std::string> names{kind.name};
            if (way.throughLink) names.push_back("made");
            std::sort(names.begin(), names.end());
            EXPECT_EQ(filesIn(fs->folder()), names);
            for (const std::string& name : filesIn(fs->folder()))
                std::filesystem::remove(fs->path(name));
        }
    }
}

// A save of a new file that fails (the file size limit passed) answers the
// failure and leaves nothing but a link it was given.
TEST_P(NoLinks, AFailedNewFileLeavesNothing) {
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(kind.what) + ", " + way.what);
            const std::string path = pathFor(*fs, kind, way);
            const std::vector<std::string> names = filesIn(fs->folder());

            EXPECT_EQ(withFileSizeLimit(1000, [&] { return kind.save(path); }), kErrFileAccess);
            EXPECT_EQ(filesIn(fs->folder()), names);
            for (const std::string& name : names)
                std::filesystem::remove(fs->path(name));
        }
    }
}

// With room for the text once but not twice, a new file is saved all the
// same: a copy written for a name that cannot be given goes, and its room
// with it, before the file is made under its own name.
TEST_P(NoLinks, ANewFileNeedsRoomForItselfOnly) {
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        SCOPED_TRACE(kind.what);
        const std::string saved = textOf(kind);
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        const NoLinkFs small(GetParam(), (saved.size() / page + 2) * page);
        if (!small.whyNot().empty()) GTEST_SKIP() << small.whyNot();
        const std::string path = small.path(kind.name);

        EXPECT_EQ(kind.save(path), 0);
        EXPECT_TRUE(readBytes(path) == saved) << readBytes(path).size() << " bytes, not the " << saved.size();
        EXPECT_EQ(filesIn(small.folder()), std::vector<std::string>{kind.name});
    }
}

INSTANTIATE_TEST_SUITE_P(Renames, NoLinks, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "NeverOverwriting" : "WithoutFlags";
});

}  // namespace
