// Files an applet reads and writes, end to end: texts up to the longest a
// text parameter holds and texts holding quotes, ";", "=" or section
// headings survive a save and a load; special and oversized files are
// refused at once; a save that fails part-way leaves the old file as it was;
// a save writes only what its caller may open for writing, and every name
// of the file sees what it wrote.
//
// The special files would hang a reader that does not refuse them: CTest's
// time limit of this test program catches that (tests/config/CMakeLists.txt).
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SpecialFiles.h"
#include "StartedApplet.h"
#include "TempDir.h"
#include "TestErrorCodes.h"
#include "TestHost.h"
#include "kelo/types.h"

using kelo::test::StartedApplet;
using namespace kelo::errors;
using kelo::applet::catalogue::SdkParam;
using enum kelo::applet::catalogue::SdkParam;

namespace {

constexpr int kLutFile = 0;        // FG_LUT_TYPE: the user's file
constexpr int kLutProcessing = 3;  // FG_LUT_TYPE: computed

int save(StartedApplet& applet, const std::string& path) {
    return applet.plugin->x().Fg_saveConfig(applet.plugin->fg(), path.c_str());
}
int load(StartedApplet& applet, const std::string& path) {
    return applet.plugin->x().Fg_loadConfig(applet.plugin->fg(), path.c_str());
}
int setLutType(StartedApplet& applet, int32_t type, unsigned port = 0) {
    return applet.setAs<int32_t>(FG_LUT_TYPE, type, port, FG_PARAM_TYPE_INT32_T);
}
int32_t redEntry(StartedApplet& applet, uint32_t index) {
    FieldParameterInt_s entry{0, index};
    EXPECT_EQ(applet.getRaw(FG_LUT_VALUE_RED, &entry, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMINT), 0);
    return entry.value;
}

// A path of exactly `length` characters inside dir, its folders created.
std::string pathOfLength(const TempDir& dir, std::size_t length, const std::string& ending) {
    std::string path = dir.directory().string() + '/';
    while (length - path.size() - ending.size() > 200) {
        path += std::string(150, 'd') + '/';
        std::filesystem::create_directory(path);
    }
    return path + std::string(length - path.size() - ending.size(), 'f') + ending;
}

// Sorted.
std::vector<std::string> filesIn(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.directory()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned modeOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// What a save may change of a file.
struct FileState {
    std::string bytes;
    ino_t inode = 0;
    nlink_t links = 0;
    uid_t owner = 0;
    unsigned mode = 0;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return {readBytes(path), status.st_ino, status.st_nlink, status.st_uid, status.st_mode & 07777};
}

// Runs call in a child process; the call's result (1 when none came back).
int inChild(const std::function<int()>& call) {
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
int withFileSizeLimit(rlim_t limit, const std::function<int()>& call) {
    return inChild([&] {
        signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead
        const rlimit bound{limit, limit};
        return setrlimit(RLIMIT_FSIZE, &bound) == 0 ? call() : 1;
    });
}

constexpr uid_t kNobody = 65534;
constexpr int kNotUnprivileged = INT_MIN;

// Runs call in a child process that has no privileges on files: as the user
// "nobody" when this process is root (root opens any file for writing), as
// this process's user otherwise. The call's result, or nothing when the child
// could not become that user or cannot write into `folder`.
std::optional<int> asUnprivileged(const std::string& folder, const std::function<int()>& call) {
    const int result = inChild([&] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            return kNotUnprivileged;
        if (access(folder.c_str(), W_OK | X_OK) != 0) return kNotUnprivileged;
        return call();
    });
    if (result == kNotUnprivileged) return std::nullopt;
    return result;
}

// ============================================================ texts

// Texts come back as they were set, whatever quotes, ";" or "=" they hold.
TEST(ConfigurationTexts, DebugFileSurvivesSaveAndLoad) {
    const std::string texts[] = {std::string(300, 'p') + ".raw", "it's.raw", "a;b.raw", "x='y';z.raw", "'", ""};
    TempDir dir;
    const std::string path = dir.path("texts.mcf");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        {
            StartedApplet applet("twin_frame_mosaic");
            ASSERT_EQ(applet.setText(FG_DEBUGFILE, text, 1), 0);
            ASSERT_EQ(save(applet, path), 0);
        }
        EXPECT_NE(readBytes(path).find("\nFG_DEBUGFILE='" + text + "';\n"), std::string::npos);
        StartedApplet applet("twin_frame_mosaic");
        ASSERT_EQ(load(applet, path), 0);
        EXPECT_EQ(applet.text(FG_DEBUGFILE, 1), text);
    }
}

// A lookup-table file under a long path: the configuration keeps the path
// whole, and its load reads the table from it.
TEST(ConfigurationTexts, LongLutPathLoadsItsTable) {
    TempDir dir;
    const std::string lutPath = pathOfLength(dir, 265, ".lut");
    ASSERT_EQ(lutPath.size(), 265u);
    const std::string path = dir.path("lut.mcf");
    {
        StartedApplet applet("twin_frame_mosaic");
        FieldParameterInt_s entry{1234, 5};
        ASSERT_EQ(applet.setRaw(FG_LUT_VALUE_RED, &entry, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMINT), 0);
        ASSERT_EQ(applet.setText(FG_LUT_SAVE_FILE, lutPath), 0);
        ASSERT_EQ(applet.setText(FG_LUT_CUSTOM_FILE, lutPath), 0);
        ASSERT_EQ(setLutType(applet, kLutFile), 0);
        ASSERT_EQ(save(applet, path), 0);
    }
    StartedApplet applet("twin_frame_mosaic");
    ASSERT_NE(redEntry(applet, 5), 1234);
    ASSERT_EQ(load(applet, path), 0);
    EXPECT_EQ(applet.text(FG_LUT_CUSTOM_FILE), lutPath);
    EXPECT_EQ(redEntry(applet, 5), 1234);
}

// Every text parameter keeps a text whole up to the longest a text parameter
// holds, in the set, the read-back, the design write, the save and the load;
// a longer one is refused and the parameter keeps its text.
TEST(ConfigurationTexts, TextParametersKeepTheirWholeLength) {
    const struct {
        const char* name;
        SdkParam param;
        unsigned port;
        const char* ending;
        bool saved;  // a configuration key
    } cases[] = {
        {"FG_DEBUGFILE", FG_DEBUGFILE, 1, ".raw", true},
        {"FG_LUT_CUSTOM_FILE", FG_LUT_CUSTOM_FILE, 0, ".lut", true},
        {"FG_LUT_SAVE_FILE", FG_LUT_SAVE_FILE, 0, ".lut", false},
        {"FG_DEBUGSAVECONFIG", FG_DEBUGSAVECONFIG, 1, ".mcf", false},
    };
    TempDir dir;
    // A path the file system takes: its folders exist, none is too long.
    const std::string whole = pathOfLength(dir, KELO_TEXT_MAX_LENGTH, "");
    ASSERT_EQ(whole.size(), 4095u);
    const std::string path = dir.path("lengths.mcf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = whole.substr(0, whole.size() - 4) + c.ending;
        {
            StartedApplet applet("twin_frame_mosaic");
            ASSERT_EQ(applet.setText(c.param, text, c.port), 0);
            EXPECT_EQ(applet.text(c.param, c.port), text);
            if (c.param == FG_DEBUGFILE) {
                const auto log = StartedApplet::accessLog();
                const auto write = std::find_if(log.begin(), log.end(), [](const auto& r) {
                    return r.entry == "Fg_setParameterWithType" && r.name.ends_with("_DebugFile");
                });
                ASSERT_NE(write, log.end());
                EXPECT_EQ(write->value, text);
            }
            EXPECT_EQ(applet.setText(c.param, text + "x", c.port), kErrValueRefused);
            EXPECT_EQ(applet.text(c.param, c.port), text);
            if (!c.saved) continue;
            ASSERT_EQ(save(applet, path), 0);
        }
        EXPECT_NE(readBytes(path).find('\n' + std::string(c.name) + "='" + text + "';\n"), std::string::npos);
        StartedApplet applet("twin_frame_mosaic");
        ASSERT_EQ(load(applet, path), 0);
        EXPECT_EQ(applet.text(c.param, c.port), text);
    }
}

// A text in a configuration file longer than a text parameter holds is
// refused like any refused value: the load goes on, the parameter keeps its
// text and the refusal is logged with the key's name.
TEST(ConfigurationTexts, OverlongTextInAFileIsRefused) {
    namespace host = kelo::sim::host;
    host::reset();
    kelo::test::StagedRoot root("twin_frame_mosaic", true);
    kelo::test::TraceRelay relay(root);
    relay.setThreshold("kelo.wrapper.twin_frame_mosaic", 4);
    kelo::test::TestHost applet("twin_frame_mosaic", root.plugin());
    ASSERT_EQ(applet.start(), 0);
    const auto setText = [&](SdkParam p, const std::string& text, unsigned port) {
        return applet.x().Fg_setParameterWithType(applet.fg(), kelo::applet::catalogue::sdkId(p), text.c_str(), port,
                                                  FG_PARAM_TYPE_CHAR_PTR);
    };
    const auto text = [&](SdkParam p, unsigned port) {
        char buffer[KELO_TEXT_MAX_LENGTH + 1] = {};
        EXPECT_EQ(applet.x().Fg_getParameterWithType(applet.fg(), kelo::applet::catalogue::sdkId(p), buffer, port,
                                                     FG_PARAM_TYPE_CHAR_PTR),
                  0);
        return std::string(buffer);
    };
    TempDir dir;
    const std::string path = dir.path("long.mcf");
    ASSERT_EQ(setText(FG_DEBUGFILE, "saved.raw", 1), 0);
    ASSERT_EQ(setText(FG_LUT_CUSTOM_FILE, "saved.lut", 0), 0);
    uint32_t timeout = 4321;
    ASSERT_EQ(applet.x().Fg_setParameterWithType(applet.fg(), kelo::applet::catalogue::sdkId(FG_TIMEOUT), &timeout, 1,
                                                 FG_PARAM_TYPE_UINT32_T),
              0);
    ASSERT_EQ(applet.x().Fg_saveConfig(applet.fg(), path.c_str()), 0);
    std::string file = readBytes(path);
    const std::string overlong(KELO_TEXT_MAX_LENGTH + 1, 'o');
    for (const char* key : {"FG_DEBUGFILE='saved.raw';", "FG_LUT_CUSTOM_FILE='saved.lut';"}) {
        const std::size_t at = file.find(key);
        ASSERT_NE(at, std::string::npos);
        const std::string name(key, std::strchr(key, '=') + 1);
        file.replace(at, std::strlen(key), name + "'" + overlong + "';");
    }

    ASSERT_EQ(setText(FG_DEBUGFILE, "before.raw", 1), 0);
    ASSERT_EQ(setText(FG_LUT_CUSTOM_FILE, "before.lut", 0), 0);
    timeout = 1000;
    ASSERT_EQ(applet.x().Fg_setParameterWithType(applet.fg(), kelo::applet::catalogue::sdkId(FG_TIMEOUT), &timeout, 1,
                                                 FG_PARAM_TYPE_UINT32_T),
              0);
    relay.clear();
    EXPECT_EQ(applet.x().Fg_loadConfig(applet.fg(), dir.write("long.mcf", file).c_str()), 0);
    EXPECT_EQ(text(FG_DEBUGFILE, 1), "before.raw");
    EXPECT_EQ(text(FG_LUT_CUSTOM_FILE, 0), "before.lut");
    EXPECT_EQ(host::peekUnsigned("FG_TIMEOUT", 1), 4321u) << "the load went on";
    std::vector<std::string> logged;
    for (const auto& line : relay.messages())
        logged.push_back(line.text);
    for (const char* refused :
         {"configuration key 'FG_DEBUGFILE' of port 1", "configuration key 'FG_LUT_CUSTOM_FILE' of port 0"})
        EXPECT_NE(std::find(logged.begin(), logged.end(),
                            kelo::test::logText(std::string(refused) +
                                                ": value refused, the parameter keeps its previous value")),
                  logged.end())
            << refused;
}

// A text holding a section heading, quotes, ";" or "=" leaves every other
// key where it is: a load of a saved file gives the same state, and saves it
// as the same file.
TEST(ConfigurationTexts, TextsHoldingHeadingsLeaveTheSectionsAlone) {
    const std::string texts[] = {"x[Port B]y.raw",        "[Port B]", "[Port A]", "[Kamerasektion]", "[...]",
                                 "[Port B]';FG_WIDTH=8;", "a=b;c'd",  "';",       "\"[Port C]\""};
    TempDir dir;
    const std::string first = dir.path("first.mcf");
    const std::string second = dir.path("second.mcf");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        {
            StartedApplet applet("twin_frame_mosaic");
            ASSERT_EQ(applet.setAs<uint32_t>(FG_WIDTH, 256, 1, FG_PARAM_TYPE_UINT32_T), 0);
            ASSERT_EQ(applet.setText(FG_DEBUGFILE, text, 0), 0);
            ASSERT_EQ(applet.setText(FG_LUT_CUSTOM_FILE, text, 0), 0);
            ASSERT_EQ(save(applet, first), 0);
        }
        StartedApplet applet("twin_frame_mosaic");
        ASSERT_EQ(load(applet, first), 0);
        EXPECT_EQ(applet.read<uint32_t>(FG_WIDTH, 0, FG_PARAM_TYPE_UINT32_T), 1024u);
        EXPECT_EQ(applet.read<uint32_t>(FG_WIDTH, 1, FG_PARAM_TYPE_UINT32_T), 256u);
        EXPECT_EQ(applet.text(FG_DEBUGFILE, 0), text);
        EXPECT_EQ(applet.text(FG_LUT_CUSTOM_FILE, 0), text);
        ASSERT_EQ(save(applet, second), 0);
        EXPECT_EQ(readBytes(second), readBytes(first));
    }
}

// ============================================================ special and oversized files

TEST(SpecialFiles, ConfigurationsAreRefusedAtOnce) {
    TempDir dir;
    const std::vector<std::string> special = specialFiles(dir, ".mcf");
    std::string saved;
    {
        StartedApplet applet("solo_frame_mono");
        ASSERT_EQ(save(applet, dir.path("saved.mcf")), 0);
        saved = readBytes(dir.path("saved.mcf"));
    }
    const struct {
        const char* what;
        std::string path;
        int result;
    } cases[] = {
        {"FIFO", special[0], kErrNoSuchFile},
        {"endless device", special[1], kErrNoSuchFile},
        {"folder", special[2], kErrNoSuchFile},
        {"a line longer than 64 KiB loads",
         dir.write("line.mcf", saved + "FG_PAD='" + std::string(70000, 'p') + "';\n"), 0},
        {"larger than 4 MiB", dir.write("large.mcf", saved + std::string(std::size_t(5) << 20, '\n')),
         kErrConfigMismatch},
        {"the saved file", dir.path("saved.mcf"), 0},
    };
    StartedApplet applet("solo_frame_mono");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(applet, c.path), c.result);
        EXPECT_EQ(applet.lastError(), c.result == 0 ? 0 : kErrConfigMismatch);
    }
}

// A custom lookup-table file that is no regular file is refused like a
// missing one, through the setter and through a configuration.
TEST(SpecialFiles, LutFilesAreRefusedAtOnce) {
    TempDir dir;
    const std::vector<std::string> special = specialFiles(dir, ".lut");
    StartedApplet applet("solo_frame_mono");
    // Chosen while the table is computed, they are noticed with the type.
    for (const std::string& path : special) {
        SCOPED_TRACE(path);
        ASSERT_EQ(applet.setText(FG_LUT_CUSTOM_FILE, path), 0);
        EXPECT_EQ(setLutType(applet, kLutFile), kErrNoSuchFile);
        EXPECT_EQ(applet.read<int32_t>(FG_LUT_TYPE, 0, FG_PARAM_TYPE_INT32_T), kLutProcessing);
    }
    // Chosen while a file is in use, they leave it in use.
    const std::string table = dir.path("table.lut");
    ASSERT_EQ(applet.setText(FG_LUT_SAVE_FILE, table), 0);
    ASSERT_EQ(applet.setText(FG_LUT_CUSTOM_FILE, table), 0);
    ASSERT_EQ(setLutType(applet, kLutFile), 0);
    for (const std::string& path : special) {
        SCOPED_TRACE(path);
        EXPECT_EQ(applet.setText(FG_LUT_CUSTOM_FILE, path), kErrNoSuchFile);
        EXPECT_EQ(applet.text(FG_LUT_CUSTOM_FILE), table);
    }
    ASSERT_EQ(setLutType(applet, kLutProcessing), 0);

    // From a configuration the refusal is silent, and the load ends.
    ASSERT_EQ(applet.setText(FG_LUT_CUSTOM_FILE, "/dev/zero"), 0);
    const std::string path = dir.path("zero.mcf");
    ASSERT_EQ(save(applet, path), 0);
    std::string file = readBytes(path);
    const std::string processing = "\nFG_LUT_TYPE=" + std::to_string(kLutProcessing) + ";\n";
    file.replace(file.find(processing), processing.size(), "\nFG_LUT_TYPE=" + std::to_string(kLutFile) + ";\n");
    EXPECT_EQ(load(applet, dir.write("zero.mcf", file)), 0);
}

// ============================================================ failed saves

// A save that fails part-way (the disk full) leaves the old file whole, with
// its permission bits, and nothing beside it; a save that succeeds replaces
// it and keeps the bits.
TEST(FailedSaves, ConfigurationKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.path("kept.mcf");
    StartedApplet applet("twin_frame_mosaic");
    ASSERT_EQ(save(applet, path), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string old = readBytes(path);
    ASSERT_GT(old.size(), 4000u);
    ASSERT_EQ(applet.setAs<uint32_t>(FG_TIMEOUT, 4321, 0, FG_PARAM_TYPE_UINT32_T), 0);

    EXPECT_EQ(withFileSizeLimit(1000, [&] { return save(applet, path); }), kErrFileAccess);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"kept.mcf"});

    ASSERT_EQ(save(applet, path), 0);
    EXPECT_NE(readBytes(path).find("FG_TIMEOUT=4321;"), std::string::npos);
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"kept.mcf"});
}

TEST(FailedSaves, LutFileKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.path("kept.lut");
    StartedApplet applet("twin_frame_mosaic");
    ASSERT_EQ(applet.setText(FG_LUT_SAVE_FILE, path), 0);
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    const std::string old = readBytes(path);
    FieldParameterInt_s entry{77, 0};
    ASSERT_EQ(applet.setRaw(FG_LUT_VALUE_RED, &entry, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMINT), 0);

    EXPECT_EQ(withFileSizeLimit(1000, [&] { return applet.setText(FG_LUT_SAVE_FILE, path); }), kErrFileAccess);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(modeOf(path), 0604u);
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"kept.lut"});

    ASSERT_EQ(applet.setText(FG_LUT_SAVE_FILE, path), 0);
    EXPECT_NE(readBytes(path), old);
    EXPECT_EQ(modeOf(path), 0604u);
}

// Through a symbolic link the link stays and its target is replaced; a
// target that is no regular file is written in place, never replaced.
TEST(FailedSaves, LinksAndDevicesStayWhatTheyAre) {
    TempDir dir;
    const std::string real = dir.path("real.mcf");
    const std::string link = dir.path("link.mcf");
    const std::string null = dir.path("null.mcf");
    std::filesystem::create_symlink(real, link);
    std::filesystem::create_symlink("/dev/null", null);
    StartedApplet applet("solo_frame_color");
    ASSERT_EQ(save(applet, link), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(readBytes(real).find("Typ='solo_frame_color';"), std::string::npos);
    EXPECT_EQ(save(applet, null), 0);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_EQ(filesIn(dir).size(), 3u);
}

// ============================================================ who may save where

// A save writes only where opening its target for writing ("w") would: a
// target the caller may not write answers the save's error and stays as it
// is, also through a symbolic link; a file the caller may write but not
// replace (another user's, in a folder anyone may write to) is rewritten
// and stays that user's. The saves run without privileges on files, as
// "nobody" when the tests run as root.
TEST(SaveTargets, OnlyWhatTheCallerMayOpenForWriting) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.directory().c_str(), 0777), 0);  // anyone may write here
    const std::string old = "old content\n";
    const std::string locked = dir.write("locked.mcf", old);
    const std::string lockedLut = dir.write("locked.lut", old);
    const std::string link = dir.path("link.mcf");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    ASSERT_EQ(chmod(lockedLut.c_str(), 0444), 0);
    std::filesystem::create_symlink(locked, link);
    const std::vector<std::string> names = filesIn(dir);

    StartedApplet applet("solo_frame_mono");
    const struct {
        const char* what;
        std::function<int()> save;
        std::string target;
        int result;
    } cases[] = {
        {"a read-only configuration", [&] { return save(applet, locked); }, locked, kErrFileAccess},
        {"a link to it", [&] { return save(applet, link); }, locked, kErrFileAccess},
        {"a read-only lookup-table file", [&] { return applet.setText(FG_LUT_SAVE_FILE, lockedLut); }, lockedLut,
         kErrFileAccess},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileState before = stateOf(c.target);
        const std::optional<int> result = asUnprivileged(dir.directory().string(), c.save);
        if (!result) GTEST_SKIP() << "no process without privileges on files can be made here";
        EXPECT_EQ(*result, c.result);
        EXPECT_EQ(stateOf(c.target), before);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(filesIn(dir), names);
    }

    if (geteuid() != 0) GTEST_SKIP() << "not root: no file of another user to save over";
    // Root opens a read-only file for writing, and so saves over it.
    ASSERT_EQ(save(applet, link), 0);
    EXPECT_NE(readBytes(locked).find("Typ='solo_frame_mono';"), std::string::npos);
    EXPECT_EQ(modeOf(locked), 0444u);
    // Another user's file that anyone may write.
    const std::string shared = dir.write("shared.mcf", old);
    ASSERT_EQ(chmod(shared.c_str(), 0666), 0);
    const FileState before = stateOf(shared);
    EXPECT_EQ(asUnprivileged(dir.directory().string(), [&] { return save(applet, shared); }), 0);
    const FileState after = stateOf(shared);
    EXPECT_NE(after.bytes.find("Typ='solo_frame_mono';"), std::string::npos);
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.mode, 0666u);
}

// Through a symbolic link the file it names is replaced, the new file made
// in that file's folder: the link's folder need not be writable.
TEST(SaveTargets, ALinkedFileIsReplacedInItsOwnFolder) {
    TempDir dir;
    const std::filesystem::path links = dir.directory() / "links";
    const std::filesystem::path files = dir.directory() / "files";
    std::filesystem::create_directory(links);
    std::filesystem::create_directory(files);
    const std::string target = (files / "real.mcf").string();
    const std::string link = (links / "link.mcf").string();
    std::filesystem::create_symlink(target, link);
    ASSERT_EQ(chmod(dir.directory().c_str(), 0755), 0);
    ASSERT_EQ(chmod(files.c_str(), 0777), 0);
    ASSERT_EQ(chmod(links.c_str(), 0555), 0);
    StartedApplet applet("solo_frame_color");
    const std::optional<int> result = asUnprivileged(files.string(), [&] { return save(applet, link); });
    ASSERT_EQ(chmod(links.c_str(), 0755), 0);
    if (!result) GTEST_SKIP() << "no process without privileges on files can be made here";
    EXPECT_EQ(*result, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(readBytes(target).find("Typ='solo_frame_color';"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files), {}), 1);
}

// A file with several names is rewritten in place, so that every name sees
// the new content (a shorter one included); a save that fails part-way
// leaves it as it was under every name.
TEST(SaveTargets, HardLinkedFilesAreRewrittenInPlace) {
    TempDir dir;
    const std::string path = dir.path("linked.mcf");
    const std::string other = dir.path("other.mcf");
    const std::string fresh = dir.path("fresh.mcf");
    StartedApplet applet("twin_frame_mosaic");
    ASSERT_EQ(applet.setText(FG_DEBUGFILE, std::string(3000, 'q'), 1), 0);
    ASSERT_EQ(save(applet, path), 0);
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const FileState old = stateOf(path);
    ASSERT_EQ(old.links, 2u);

    ASSERT_EQ(applet.setAs<uint32_t>(FG_TIMEOUT, 4321, 0, FG_PARAM_TYPE_UINT32_T), 0);
    EXPECT_EQ(withFileSizeLimit(1000, [&] { return save(applet, path); }), kErrFileAccess);
    EXPECT_EQ(stateOf(path), old);
    EXPECT_EQ(readBytes(other), old.bytes);

    ASSERT_EQ(applet.setText(FG_DEBUGFILE, "short.raw", 1), 0);
    ASSERT_EQ(save(applet, path), 0);
    ASSERT_EQ(save(applet, fresh), 0);
    const FileState now = stateOf(path);
    EXPECT_EQ(now.bytes, readBytes(fresh));
    EXPECT_NE(now.bytes.find("FG_TIMEOUT=4321;"), std::string::npos);
    EXPECT_EQ(readBytes(other), now.bytes);
    EXPECT_EQ(now.inode, old.inode);
    EXPECT_EQ(now.links, 2u);
    EXPECT_EQ(now.mode, 0640u);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"fresh.mcf", "linked.mcf", "other.mcf"}));

    // A lookup-table file alike.
    const std::string table = dir.path("table.lut");
    const std::string tableName = dir.path("name.lut");
    ASSERT_EQ(applet.setText(FG_LUT_SAVE_FILE, table), 0);
    ASSERT_EQ(link(table.c_str(), tableName.c_str()), 0);
    const std::string oldTable = readBytes(table);
    FieldParameterInt_s entry{77, 0};
    ASSERT_EQ(applet.setRaw(FG_LUT_VALUE_RED, &entry, 0, FG_PARAM_TYPE_STRUCT_FIELDPARAMINT), 0);
    ASSERT_EQ(applet.setText(FG_LUT_SAVE_FILE, table), 0);
    EXPECT_NE(readBytes(tableName), oldTable);
    EXPECT_EQ(readBytes(tableName), readBytes(table));
}

}  // namespace
