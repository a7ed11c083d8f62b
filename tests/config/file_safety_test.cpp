// Files an applet reads and writes, end to end: texts up to the longest a
// text parameter holds and texts holding quotes, ";", "=" or section
// headings survive a save and a load; special and oversized files are
// refused at once; a save that fails part-way leaves the old file as it was;
// a save writes only what its caller may open for writing, and every name
// of the file sees what it wrote; links are followed by the kernel alone, a
// racing folder link redirects nothing, a replacement keeps what is attached
// to the file, simultaneous saves leave one whole file and a killed save
// leaves nothing behind.
//
// The special files would hang a reader that does not refuse them: CTest's
// time limit of this test program catches that (tests/config/CMakeLists.txt).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SaveTestSupport.h"
#include "SpecialFiles.h"
#include "StartedApplet.h"
#include "TempDir.h"
#include "TestErrorCodes.h"
#include "TestHost.h"
#include "kelo/types.h"

using namespace kelo::test;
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

unsigned modeOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// A child process that, as the user "nobody", does step again and again
// until it is stopped: another user racing this process's saves.
class Racer {
public:
    explicit Racer(const std::function<bool()>& step) {
        int channel[2];
        if (pipe(channel) != 0) return;
        child = fork();
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const bool dropped = dropPrivileges();
            const bool sent = write(channel[1], &dropped, 1) == 1;
            while (dropped && sent && step()) {}
            _exit(1);
        }
        close(channel[1]);
        bool dropped = false;
        started_ = child > 0 && read(channel[0], &dropped, 1) == 1 && dropped;
        close(channel[0]);
    }
    Racer(const Racer&) = delete;
    Racer& operator=(const Racer&) = delete;
    ~Racer() { stop(); }

    // Whether the child became "nobody" and raced.
    bool started() const { return started_; }
    // Stops the child; true when every step it took succeeded.
    bool stop() {
        if (child <= 0) return false;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(std::exchange(child, -1), &status, 0);
        return WIFSIGNALED(status);
    }

private:
    pid_t child = -1;
    bool started_ = false;
};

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
// and stays that user's; the caller's own file that it may write but not
// read (mode 0200) is saved, nothing of it read. The saves run without
// privileges on files, as "nobody" when the tests run as root.
TEST(SaveTargets, OnlyWhatTheCallerMayOpenForWriting) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.directory().c_str(), 0777), 0);  // anyone may write here
    const std::string old = "old content\n";
    const std::string locked = dir.write("locked.mcf", old);
    const std::string lockedLut = dir.write("locked.lut", old);
    const std::string link = dir.path("link.mcf");
    const std::string writeOnly = dir.write("write-only.mcf", old);
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    ASSERT_EQ(chmod(lockedLut.c_str(), 0444), 0);
    std::filesystem::create_symlink(locked, link);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(writeOnly.c_str(), kNobody, kNobody), 0);  // the saver's own
    }
    ASSERT_EQ(chmod(writeOnly.c_str(), 0200), 0);
    const std::vector<std::string> names = filesIn(dir);

    StartedApplet applet("solo_frame_mono");
    const std::string configuration = textOf(saveOf(applet, Saved::configuration));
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
        {"the caller's write-only configuration", [&] { return save(applet, writeOnly); }, writeOnly, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileState before = stateOf(c.target);
        const std::optional<int> result = asUnprivileged(dir.directory().string(), c.save);
        if (!result) GTEST_SKIP() << "no process without privileges on files can be made here";
        EXPECT_EQ(*result, c.result);
        if (c.result == 0) {
            EXPECT_EQ(modeOf(c.target), before.mode);
            // Read as its owner reads it, once it may.
            ASSERT_EQ(chmod(c.target.c_str(), 0600), 0);
            EXPECT_TRUE(readBytes(c.target) == configuration) << "the file is not the one saved";
        } else {
            EXPECT_EQ(stateOf(c.target), before);
        }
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

// Through a symbolic link the file it names is replaced (a new inode, not
// rewritten in place), the new file made in that file's folder: the link's
// folder need not be writable.
TEST(SaveTargets, ALinkedFileIsReplacedInItsOwnFolder) {
    TempDir dir;
    const std::filesystem::path links = dir.directory() / "links";
    const std::filesystem::path files = dir.directory() / "files";
    std::filesystem::create_directory(links);
    std::filesystem::create_directory(files);
    const std::string target = (files / "real.mcf").string();
    const std::string link = (links / "link.mcf").string();
    std::ofstream(target) << "old content\n";
    if (geteuid() == 0) {
        ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0);  // the saver's own
    }
    const ino_t old = stateOf(target).inode;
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
    EXPECT_NE(stateOf(target).inode, old) << "rewritten in place";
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

// A save of each kind, a configuration and a lookup table, each to its own
// file in dir ("kept.mcf", "kept.lut").
struct SaveOfAFile {
    const char* what;
    const char* name;
    std::string path;
    std::function<int()> save;
};
std::vector<SaveOfAFile> savesOfKeptFiles(StartedApplet& applet, const TempDir& dir) {
    const std::string configuration = dir.path("kept.mcf");
    const std::string table = dir.path("kept.lut");
    return {
        {"configuration", "kept.mcf", configuration, [&applet, configuration] { return save(applet, configuration); }},
        {"lookup table", "kept.lut", table, [&applet, table] { return applet.setText(FG_LUT_SAVE_FILE, table); }},
    };
}

// A file the caller may write in a folder it may not write cannot be
// replaced: it is rewritten in place, the same file with the new content,
// and nothing is made beside it. The saves run without privileges on files.
TEST(SaveTargets, AFileInAFolderTheCallerMayNotWriteIsRewrittenInPlace) {
    TempDir dir;
    StartedApplet applet("solo_frame_mono");
    const std::vector<SaveOfAFile> cases = savesOfKeptFiles(applet, dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(dir.directory().c_str(), 0755), 0);
        dir.write(c.name, "old content\n");
        if (geteuid() == 0) {
            ASSERT_EQ(chown(c.path.c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(chmod(dir.directory().c_str(), 0555), 0);
        const std::vector<std::string> names = filesIn(dir);
        const FileState before = stateOf(c.path);
        const int result = inChild([&] { return dropPrivileges() ? c.save() : kNotUnprivileged; });
        ASSERT_EQ(chmod(dir.directory().c_str(), 0755), 0);
        if (result == kNotUnprivileged) GTEST_SKIP() << "no process without privileges on files can be made here";
        EXPECT_EQ(result, 0);
        const FileState after = stateOf(c.path);
        EXPECT_NE(after.bytes, before.bytes);
        EXPECT_EQ(after.inode, before.inode);
        EXPECT_EQ(after.owner, before.owner);
        EXPECT_EQ(after.mode, before.mode);
        EXPECT_EQ(filesIn(dir), names);
    }
}

// An ext2 file system of 8 MiB, made in an image in dir and mounted through
// a loop device while it lives: one that cannot reserve room for a file.
class Ext2Image {
public:
    explicit Ext2Image(const TempDir& dir) {
        const std::string image = dir.path("ext2.img");
        const std::optional<std::string> make = programPath("mkfs.ext2");
        if (geteuid() != 0)
            why = "not root: no file system image can be mounted";
        else if (!make || !makeImage(image, std::uintmax_t(8) << 20, *make, "-F"))
            why = "mkfs.ext2 (e2fsprogs) cannot make an ext2 file system here";
        else if (!disk.emplace(image, dir.path("ext2"), "").mounted())
            why = "an image cannot be mounted through a loop device here";
    }

    // Why it could not be mounted; empty when it is.
    const std::string& reason() const { return why; }
    std::string path(const std::string& name) const { return disk->path(name); }

private:
    std::optional<LoopMount> disk;
    std::string why;
};

// Where the file system cannot reserve room for the text (ext2 here), a file
// rewritten in place is written as a plain open writes it: a hard-linked
// configuration saved twice, a lookup table saved over it and root's 0666
// file saved by "nobody", who may not write its folder, all answer 0 and
// hold the new text under every name.
TEST(SaveTargets, AFileSystemWithoutReservationsIsWrittenInPlace) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.directory().c_str(), 0755), 0);
    const Ext2Image ext2(dir);
    if (!ext2.reason().empty()) GTEST_SKIP() << ext2.reason();
    const std::string path = ext2.path("linked.mcf");
    const std::string other = ext2.path("other.mcf");
    StartedApplet applet("twin_frame_mosaic");
    ASSERT_EQ(save(applet, path), 0);
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    for (const uint32_t timeout : {4321u, 4322u}) {
        SCOPED_TRACE(timeout);
        ASSERT_EQ(applet.setAs<uint32_t>(FG_TIMEOUT, timeout, 0, FG_PARAM_TYPE_UINT32_T), 0);
        EXPECT_EQ(save(applet, path), 0);
        EXPECT_NE(readBytes(other).find("FG_TIMEOUT=" + std::to_string(timeout) + ";"), std::string::npos);
    }
    const std::string configuration = readBytes(path);
    EXPECT_EQ(applet.setText(FG_LUT_SAVE_FILE, path), 0);
    EXPECT_NE(readBytes(other), configuration);
    EXPECT_EQ(readBytes(other), readBytes(path));
    EXPECT_EQ(stateOf(path).links, 2u);

    const std::string closed = ext2.path("closed");
    std::filesystem::create_directory(closed);
    ASSERT_EQ(chmod(closed.c_str(), 0755), 0);
    const std::string shared = closed + "/shared.mcf";
    std::ofstream(shared) << "old content\n";
    ASSERT_EQ(chmod(shared.c_str(), 0666), 0);
    const FileState before = stateOf(shared);
    EXPECT_EQ(inChild([&] { return dropPrivileges() ? save(applet, shared) : kNotUnprivileged; }), 0);
    const FileState after = stateOf(shared);
    EXPECT_NE(after.bytes.find("Typ='twin_frame_mosaic';"), std::string::npos);
    EXPECT_EQ(after.inode, before.inode);
}

// ============================================================ links, pipes and what is attached

// A chain of links named ending, from name0 to the file `target`, of count
// links; the first link's path.
std::string linkChain(const TempDir& dir, int count, const std::string& ending, const std::string& target) {
    for (int i = 0; i < count; ++i) {
        const std::string next = i + 1 < count ? "chain" + std::to_string(i + 1) + ending : target;
        std::filesystem::create_symlink(next, dir.path("chain" + std::to_string(i) + ending));
    }
    return dir.path("chain0" + ending);
}

// Longer chains than the kernel follows (40 links) answer the save's error,
// as a plain open answers ELOOP: no link is replaced, no file made.
TEST(SaveTargets, ALinkChainTooLongToFollowChangesNothing) {
    TempDir dir;
    const std::string old = "old content\n";
    const std::string configuration = dir.write("real.mcf", old);
    const std::string table = dir.write("real.lut", old);
    const std::string configurationChain = linkChain(dir, 45, ".mcf", "real.mcf");
    const std::string tableChain = linkChain(dir, 45, ".lut", "real.lut");
    const std::vector<std::string> names = filesIn(dir);
    StartedApplet applet("twin_frame_mosaic");
    EXPECT_EQ(save(applet, configurationChain), kErrFileAccess);
    EXPECT_EQ(applet.setText(FG_LUT_SAVE_FILE, tableChain), kErrFileAccess);
    EXPECT_EQ(readBytes(configuration), old);
    EXPECT_EQ(readBytes(table), old);
    EXPECT_EQ(filesIn(dir), names);
    for (const std::string& name : names)
        EXPECT_TRUE(!name.starts_with("chain") || std::filesystem::is_symlink(dir.path(name))) << name;
}

// A chain of links to a missing file is followed as far as the kernel
// follows links for an open: through 40, the file is made where the last
// points; through 41, the save answers its error, as a plain open answers
// ELOOP, and makes nothing. The links stay as they were.
TEST(SaveTargets, ALinkChainToAMissingFileIsFollowedAsFarAsTheKernelGoes) {
    const struct {
        int links;
        bool made;
    } cases[] = {{40, true}, {41, false}};
    StartedApplet applet("twin_frame_mosaic");
    for (const SaveKind& kind : savesOf(applet)) {
        const std::string text = textOf(kind);
        const std::string ending = std::filesystem::path(kind.name).extension().string();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.what) + ", " + std::to_string(c.links) + " links");
            TempDir dir;
            const std::string chain = linkChain(dir, c.links, ending, "made" + ending);
            std::vector<std::string> names = filesIn(dir);
            if (c.made) names.push_back("made" + ending);
            std::sort(names.begin(), names.end());

            EXPECT_EQ(kind.save(chain), c.made ? 0 : kErrFileAccess);
            EXPECT_EQ(filesIn(dir), names);
            if (c.made) {
                EXPECT_TRUE(readBytes(dir.path("made" + ending)) == text) << "the file made is not the one saved";
            }
            for (const std::string& name : names)
                EXPECT_TRUE(!name.starts_with("chain") || std::filesystem::is_symlink(dir.path(name))) << name;
        }
    }
}

// Sets a kernel switch under /proc/sys/fs to value for its lifetime, and
// back; holds() tells whether it could.
class KernelSwitch {
public:
    KernelSwitch(const std::string& name, const std::string& value) : path("/proc/sys/fs/" + name) {
        std::ifstream(path) >> previous;
        held = !previous.empty() && (previous == value || (std::ofstream(path) << value).good());
        std::string now;
        std::ifstream(path) >> now;
        held = held && now == value;
    }
    KernelSwitch(const KernelSwitch&) = delete;
    KernelSwitch& operator=(const KernelSwitch&) = delete;
    ~KernelSwitch() {
        if (held) std::ofstream(path) << previous;
    }
    bool holds() const { return held; }

private:
    std::string path;
    std::string previous;
    bool held = false;
};

// In a folder anyone may write, with the sticky bit, the kernel refuses root
// to follow another user's link and to open another user's file with a
// plain open for writing; a save is refused alike and changes nothing.
TEST(SaveTargets, TheKernelsGuardsOfSharedFoldersHold) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: no other user can own the link or the file";
    const KernelSwitch links("protected_symlinks", "1");
    const KernelSwitch files("protected_regular", "1");
    if (!links.holds() || !files.holds()) GTEST_SKIP() << "the kernel's guards of shared folders cannot be set here";
    TempDir dir;
    ASSERT_EQ(chmod(dir.directory().c_str(), 0755), 0);
    const std::filesystem::path shared = dir.directory() / "shared";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string old = "old content\n";
    const std::string rootsFile = dir.write("root.mcf", old);
    const std::string othersFile = (shared / "other.mcf").string();
    std::ofstream(othersFile) << old;
    ASSERT_EQ(chown(othersFile.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(othersFile.c_str(), 0666), 0);
    const std::string plantedLink = (shared / "planted.mcf").string();
    std::filesystem::create_symlink(rootsFile, plantedLink);
    ASSERT_EQ(lchown(plantedLink.c_str(), kNobody, kNobody), 0);
    const std::vector<std::string> names = filesIn(shared);

    StartedApplet applet("solo_scan_mono");
    const struct {
        const char* what;
        std::string path;
        std::string file;
    } cases[] = {
        {"another user's link", plantedLink, rootsFile},
        {"another user's file", othersFile, othersFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileState before = stateOf(c.file);
        EXPECT_EQ(save(applet, c.path), kErrFileAccess);
        EXPECT_EQ(applet.setText(FG_LUT_SAVE_FILE, c.path), kErrFileAccess);
        EXPECT_EQ(stateOf(c.file), before);
        EXPECT_EQ(filesIn(shared), names);
    }
}

// In a folder anyone may write, with the sticky bit, the kernel refuses
// root a plain open for writing of another user's file. That user exchanging
// the file again and again with one in a folder of their own while root
// saves does not make the kernel's answer count for the file exchanged in:
// every save is refused, and neither file receives root's text.
TEST(SaveTargets, AnotherUsersFileExchangedDuringSavesStaysRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: no other user can own the file";
    const KernelSwitch files("protected_regular", "1");
    if (!files.holds()) GTEST_SKIP() << "the kernel's guard of other users' files in shared folders cannot be set here";
    TempDir dir;
    ASSERT_EQ(chmod(dir.directory().c_str(), 0755), 0);
    const std::filesystem::path shared = dir.directory() / "shared";
    const std::filesystem::path own = dir.directory() / "own";
    std::filesystem::create_directory(shared);
    std::filesystem::create_directory(own);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chown(own.c_str(), kNobody, kNobody), 0);
    const std::string old = "the other user's file\n";
    const std::string sharedFile = (shared / "T.mcf").string();
    const std::string ownFile = (own / "T.mcf").string();
    for (const std::string& file : {sharedFile, ownFile}) {
        std::ofstream(file) << old;
        ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    }
    const auto exchange = [&] {
        return renameat2(AT_FDCWD, sharedFile.c_str(), AT_FDCWD, ownFile.c_str(), RENAME_EXCHANGE) == 0;
    };
    if (!exchange() || !exchange()) GTEST_SKIP() << "the temporary folder's file system cannot exchange two names";
    StartedApplet applet("twin_frame_mosaic");
    ASSERT_EQ(save(applet, sharedFile), kErrFileAccess);

    Racer exchanger(exchange);
    ASSERT_TRUE(exchanger.started()) << "no process of the user \"nobody\" can be made here";
    int written = 0;
    for (int round = 0; round < 1000; ++round) {
        if (save(applet, sharedFile) == 0) ++written;
        if (round % 10 == 0 && applet.setText(FG_LUT_SAVE_FILE, sharedFile) == 0) ++written;
    }
    EXPECT_TRUE(exchanger.stop()) << "an exchange failed";
    EXPECT_EQ(written, 0);
    for (const std::string& file : {sharedFile, ownFile}) {
        SCOPED_TRACE(file);
        const FileState state = stateOf(file);
        EXPECT_EQ(state.bytes, old);
        EXPECT_EQ(state.owner, kNobody);
    }
    EXPECT_EQ(filesIn(shared), std::vector<std::string>{"T.mcf"});
    EXPECT_EQ(filesIn(own), std::vector<std::string>{"T.mcf"});
}

constexpr uid_t kDaemon = 1;  // a third user, neither root nor "nobody"

// Another user's folder holds a link to a missing file. While root saves
// through it, that user flips the link to a third user's empty file and
// back, and removes the file the saves make; the third user's file is
// emptied again and again. A save never takes that file for one it made:
// it stays the third user's, with its group and mode, and nothing of root's
// appears beside it.
TEST(SaveTargets, ALinkFlippedToAThirdUsersFileLeavesThatFileTheirs) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: no other user can own the link";
    TempDir dir;
    ASSERT_EQ(chmod(dir.directory().c_str(), 0755), 0);
    const std::filesystem::path attacker = dir.directory() / "att";
    const std::filesystem::path gone = dir.directory() / "gone";
    const std::filesystem::path third = dir.directory() / "third";
    for (const auto& folder : {attacker, gone, third})
        std::filesystem::create_directory(folder);
    for (const auto& folder : {attacker, gone})
        ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    const std::string missing = (gone / "M.mcf").string();
    const std::string thirdsFile = (third / "D.mcf").string();
    std::ofstream(thirdsFile).flush();
    ASSERT_EQ(chown(thirdsFile.c_str(), kDaemon, kDaemon), 0);
    ASSERT_EQ(chmod(thirdsFile.c_str(), 0600), 0);
    const std::string link = (attacker / "T.mcf").string();
    const std::string next = (attacker / "T.next").string();
    const auto pointTo = [&](const std::string& target) {
        return symlink(target.c_str(), next.c_str()) == 0 && rename(next.c_str(), link.c_str()) == 0;
    };
    std::filesystem::create_symlink(missing, link);
    ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);

    StartedApplet applet("twin_frame_mosaic");
    unsigned flips = 0;
    Racer flipper([&] {
        const bool pointed = pointTo(++flips % 2 == 0 ? missing : thirdsFile);
        return pointed && (unlink(missing.c_str()) == 0 || errno == ENOENT);
    });
    ASSERT_TRUE(flipper.started()) << "no process of the user \"nobody\" can be made here";
    std::atomic<bool> stop{false};
    std::thread emptier([&] {
        while (!stop)
            truncate(thirdsFile.c_str(), 0);
    });
    int failed = 0;
    for (int round = 0; round < 3000; ++round)
        if (save(applet, link) != 0) ++failed;
    stop = true;
    emptier.join();
    EXPECT_TRUE(flipper.stop()) << "a flip failed";
    EXPECT_EQ(failed, 0);

    struct stat status {};
    ASSERT_EQ(lstat(thirdsFile.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_uid, kDaemon);
    EXPECT_EQ(status.st_gid, kDaemon);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(filesIn(third), std::vector<std::string>{"D.mcf"});
}

// Everything readable from fd without waiting.
std::string drain(int fd) {
    std::string text;
    char block[4096];
    for (ssize_t count; (count = read(fd, block, sizeof block)) > 0;)
        text.append(block, std::size_t(count));
    return text;
}

// A link to a pipe, to a pipe as this process's /proc knows it (what
// /dev/stdout is when the output goes to a pipe) or to a deleted file that is
// still open receives the configuration as it would from any program: the
// kernel opens what the link names, nothing is made beside it.
TEST(SaveTargets, LinksToPipesAndOpenFilesReceiveTheConfiguration) {
    TempDir dir;
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int fifoReader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    int channel[2];
    ASSERT_EQ(pipe2(channel, O_NONBLOCK), 0);
    const std::string deleted = dir.write("deleted", "");
    const int deletedReader = open(deleted.c_str(), O_RDONLY);
    ASSERT_EQ(unlink(deleted.c_str()), 0);
    ASSERT_GE(fifoReader, 0);
    ASSERT_GE(deletedReader, 0);
    const std::string self = "/proc/" + std::to_string(getpid()) + "/fd/";
    const struct {
        const char* what;
        std::string target;
        int reader;
    } cases[] = {
        {"a FIFO", fifo, fifoReader},
        {"a pipe", self + std::to_string(channel[1]), channel[0]},
        {"a deleted file", self + std::to_string(deletedReader), deletedReader},
    };
    StartedApplet applet("solo_frame_color");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string link = dir.path("link.mcf");
        std::filesystem::remove(link);
        std::filesystem::create_symlink(c.target, link);
        const std::vector<std::string> names = filesIn(dir);
        ASSERT_EQ(save(applet, link), 0);
        EXPECT_NE(drain(c.reader).find("Typ='solo_frame_color';"), std::string::npos);
        EXPECT_EQ(filesIn(dir), names);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
    for (int fd : {fifoReader, channel[0], channel[1], deletedReader})
        close(fd);
}

// A save to the name of an open descriptor (/dev/fd/N, /proc/PID/fd/N,
// /proc/self/fd/N, /dev/stdout, directly or through a link) writes through
// that name as any program opening it for writing does, even where the
// descriptor holds a regular file: the file is rewritten in place with the
// configuration or table (what it held before is cut, as a plain open cuts
// it), stays the same file, and what the descriptor appends next follows
// the text saved; so also behind as many links as the kernel follows for an
// open (40, the links of /dev/fd/N to /proc's own counted). (A configuration
// is saved only to a name holding ".mcf": it goes through a link.)
TEST(SaveTargets, ADescriptorsNameIsWrittenThroughTheOpen) {
    TempDir dir;
    StartedApplet applet("solo_frame_color");
    const auto saveConfiguration = [&](const std::string& path) { return save(applet, path); };
    const auto saveTable = [&](const std::string& path) { return applet.setText(FG_LUT_SAVE_FILE, path); };
    ASSERT_EQ(saveConfiguration(dir.path("plain.mcf")), 0);
    ASSERT_EQ(saveTable(dir.path("plain.lut")), 0);
    const std::string configuration = readBytes(dir.path("plain.mcf"));
    const std::string table = readBytes(dir.path("plain.lut"));
    const std::string out = dir.write("out.txt", "");
    const int fd = open(out.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    const std::string number = std::to_string(fd);
    const std::string link = dir.path("l.mcf");
    const struct {
        const char* what;
        std::string name;
        bool throughLink;  // a configuration saved through a link, else a table to the name
        bool asOutput;     // the descriptor is the saving process's standard output
        int chained = 0;   // links that lead to that link
    } cases[] = {
        {"/dev/fd/N", "/dev/fd/" + number, false, false},
        {"/proc/PID/fd/N", "/proc/" + std::to_string(getpid()) + "/fd/" + number, false, false},
        {"/dev/stdout", "/dev/stdout", false, true},
        {"a link to /proc/self/fd/N", "/proc/self/fd/" + number, true, false},
        {"a link to /dev/stdout", "/dev/stdout", true, true},
        // 37 links of its own, then /dev/fd, /proc/self and /proc's link of
        // the descriptor: 40.
        {"a link to /dev/fd/N behind 36 more", "/dev/fd/" + number, true, false, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ftruncate(fd, 0), 0);
        ASSERT_EQ(write(fd, "earlier output\n", 15), 15);
        std::filesystem::remove(link);
        if (c.throughLink) std::filesystem::create_symlink(c.name, link);
        std::string path = c.throughLink ? link : c.name;
        if (c.chained > 0) path = linkChain(dir, c.chained, ".mcf", link);
        const std::vector<std::string> names = filesIn(dir);
        const FileState before = stateOf(out);
        const auto saveTo = [&] { return c.throughLink ? saveConfiguration(path) : saveTable(path); };
        EXPECT_EQ(c.asOutput ? inChild([&] { return dup2(fd, 1) == 1 ? saveTo() : 1; }) : saveTo(), 0);
        ASSERT_EQ(write(fd, "later output\n", 13), 13);
        const FileState after = stateOf(out);
        EXPECT_EQ(after.inode, before.inode);
        // (Compared whole: the texts are too long for a readable difference.)
        const std::string saved = c.throughLink ? configuration : table;
        EXPECT_TRUE(after.bytes == saved + "later output\n")
            << "what the file holds: " << after.bytes.size() << " bytes, "
            << (after.bytes.starts_with(saved) ? "" : "not ") << "starting with the whole text saved, "
            << (after.bytes.ends_with("later output\n") ? "" : "not ") << "ending with the later output";
        EXPECT_EQ(filesIn(dir), names);
    }
    close(fd);
}

// A folder link that another user switches between that user's folder and
// one only root may write, while root saves through it, redirects nothing:
// each save stays in the folder its open reached, a file replaced there
// keeps its owner and mode, a file made by root is root's, and no
// temporary file is left anywhere.
TEST(SaveTargets, AFolderLinkSwitchedDuringSavesRedirectsNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: no other user can own the link";
    TempDir dir;
    ASSERT_EQ(chmod(dir.directory().c_str(), 0755), 0);
    const std::filesystem::path attacker = dir.directory() / "att";
    const std::filesystem::path own = dir.directory() / "own";
    const std::filesystem::path rootOnly = dir.directory() / "rootonly";
    for (const auto& folder : {attacker, own, rootOnly})
        std::filesystem::create_directory(folder);
    ASSERT_EQ(chmod(rootOnly.c_str(), 0755), 0);
    for (const auto& folder : {attacker, own})
        ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    for (const char* name : {"T.mcf", "T.lut"}) {
        const std::string file = (own / name).string();
        std::ofstream(file) << "the other user's file\n";
        ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    }
    const std::string link = (attacker / "d").string();
    const std::string next = (attacker / "d.next").string();
    const auto pointTo = [&](const std::filesystem::path& folder) {
        std::filesystem::create_symlink(folder, next);
        return lchown(next.c_str(), kNobody, kNobody) == 0 && rename(next.c_str(), link.c_str()) == 0;
    };
    ASSERT_TRUE(pointTo(own));
    StartedApplet applet("twin_frame_mosaic");

    std::atomic<bool> stop{false};
    std::atomic<bool> switched{true};
    std::thread switcher([&] {
        for (unsigned round = 0; !stop; ++round)
            if (!pointTo(round % 2 == 0 ? rootOnly : own)) switched = false;
    });
    int failed = 0;
    for (int round = 0; round < 300; ++round) {
        if (save(applet, link + "/T.mcf") != 0) ++failed;
        if (round % 10 == 0 && applet.setText(FG_LUT_SAVE_FILE, link + "/T.lut") != 0) ++failed;
    }
    stop = true;
    switcher.join();
    ASSERT_TRUE(switched);
    EXPECT_EQ(failed, 0);

    const mode_t mask = umask(0);
    umask(mask);
    const struct {
        std::filesystem::path folder;
        uid_t owner;
        unsigned mode;
    } folders[] = {{own, kNobody, 0666}, {rootOnly, 0, 0666 & ~mask}};
    for (const auto& f : folders) {
        SCOPED_TRACE(f.folder.string());
        for (const std::string& name : filesIn(f.folder)) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(name == "T.mcf" || name == "T.lut");
            const FileState state = stateOf((f.folder / name).string());
            EXPECT_EQ(state.owner, f.owner);
            EXPECT_EQ(state.mode, f.mode);
        }
    }
    EXPECT_EQ(filesIn(attacker), std::vector<std::string>{"d"});
    EXPECT_EQ(filesIn(own), (std::vector<std::string>{"T.lut", "T.mcf"}));
}

std::string attribute(const std::string& path, const char* name) {
    std::string value(256, '\0');
    const ssize_t size = getxattr(path.c_str(), name, value.data(), value.size());
    value.resize(size < 0 ? 0 : std::size_t(size));
    return value;
}

// A file's access control list and its extended attributes survive a save
// of a configuration and of a lookup table: afterwards the user the list
// denies still cannot read it.
TEST(SaveTargets, ASaveKeepsTheAccessControlListAndExtendedAttributes) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.directory().c_str(), 0777), 0);
    StartedApplet applet("twin_frame_mosaic");
    const std::vector<SaveOfAFile> cases = savesOfKeptFiles(applet, dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write(c.name, "old content\n");
        ASSERT_EQ(chmod(c.path.c_str(), 0644), 0);
        if (setxattr(c.path.c_str(), "user.origin", "calibration", 11, 0) != 0)
            GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes: " << strerror(errno);
        if (!denyNobody(c.path))
            GTEST_SKIP() << "the temporary folder's file system keeps no access control lists: " << strerror(errno);
        const std::string acl = attribute(c.path, "system.posix_acl_access");

        ASSERT_EQ(c.save(), 0);
        EXPECT_NE(readBytes(c.path), "old content\n");
        EXPECT_EQ(attribute(c.path, "user.origin"), "calibration");
        EXPECT_EQ(attribute(c.path, "system.posix_acl_access"), acl);
        EXPECT_EQ(modeOf(c.path), 0644u);
        const std::optional<int> opened = asUnprivileged(dir.directory().string(), [&] {
            const int fd = open(c.path.c_str(), O_RDONLY);
            if (fd >= 0) close(fd);
            return fd >= 0 ? 0 : errno;
        });
        if (opened) {
            EXPECT_EQ(*opened, EACCES) << "the user the list denies reads the file";
        }
    }
}

// ============================================================ simultaneous and killed saves

// Two applet objects saving one file at the same moment, again and again:
// the saves follow each other, so the file is always one of the two saves,
// whole, under every name it has; both saves answer 0.
TEST(SimultaneousSaves, LeaveOneWholeFile) {
    TempDir dir;
    StartedApplet first("twin_frame_mosaic");
    kelo::test::TestHost second("twin_frame_mosaic");
    ASSERT_EQ(second.start(), 0);
    ASSERT_EQ(first.setText(FG_DEBUGFILE, std::string(3000, 'l') + ".raw", 1), 0);
    const auto saveFirst = [&](const std::string& path) { return save(first, path); };
    const auto saveSecond = [&](const std::string& path) {
        return second.x().Fg_saveConfig(second.fg(), path.c_str());
    };
    ASSERT_EQ(saveFirst(dir.path("first.mcf")), 0);
    ASSERT_EQ(saveSecond(dir.path("second.mcf")), 0);
    const std::string contents[] = {readBytes(dir.path("first.mcf")), readBytes(dir.path("second.mcf"))};
    ASSERT_NE(contents[0], contents[1]);
    for (const char* name : {"first.mcf", "second.mcf"})
        ASSERT_EQ(second.x().Fg_loadConfig(second.fg(), dir.path(name).c_str()), 0);

    const struct {
        const char* what;
        bool hardLinked;  // rewritten in place
        int rounds;
    } cases[] = {{"a file with two names", true, 500}, {"a file with one name", false, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = dir.path("target.mcf");
        const std::string other = dir.path("other.mcf");
        std::filesystem::remove(target);
        std::filesystem::remove(other);
        dir.write("target.mcf", "old content\n");
        if (c.hardLinked) {
            ASSERT_EQ(link(target.c_str(), other.c_str()), 0);
        }
        std::vector<std::string> names = {"first.mcf", "second.mcf", "target.mcf"};
        if (c.hardLinked) names.insert(names.begin() + 1, "other.mcf");
        int torn = 0;
        int failed = 0;
        for (int round = 0; round < c.rounds && torn + failed < 5; ++round) {
            std::atomic<int> ready{0};
            const auto together = [&](auto save) {
                return [&, save] {
                    ++ready;
                    while (ready < 2) {}
                    if (save(target) != 0) ++failed;
                };
            };
            std::thread one(together(saveFirst));
            std::thread two(together(saveSecond));
            one.join();
            two.join();
            const std::string now = readBytes(target);
            if (now != contents[0] && now != contents[1]) ++torn;
            if (c.hardLinked && readBytes(other) != now) ++torn;
        }
        EXPECT_EQ(torn, 0);
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(filesIn(dir), names);
    }
}

// Hundreds of processes saving one lookup-table file at once, twice each:
// a save that waited for the lock and found the file replaced starts again
// however often that happens, so none answers an error, and the file is the
// table, whole, under its one name.
TEST(SimultaneousSaves, ACrowdOfSavesAllSucceed) {
    TempDir dir;
    const std::string table = dir.path("crowd.lut");
    StartedApplet applet("twin_frame_mosaic");
    ASSERT_EQ(applet.setText(FG_LUT_SAVE_FILE, table), 0);
    const std::string text = readBytes(table);
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> savers;
    for (int count = 0; count < 300; ++count) {
        const pid_t child = fork();
        if (child == 0) {
            close(gate[1]);
            char none;
            int failed = read(gate[0], &none, 1) == 0 ? 0 : 10;
            for (int save = 0; save < 2; ++save)
                if (applet.setText(FG_LUT_SAVE_FILE, table) != 0) ++failed;
            _exit(failed);
        }
        if (child < 0) break;
        savers.push_back(child);
    }
    close(gate[0]);
    close(gate[1]);  // all start at once
    int failed = 0;
    for (const pid_t child : savers) {
        int status = 0;
        waitpid(child, &status, 0);
        failed += WIFEXITED(status) ? WEXITSTATUS(status) : 10;
    }
    EXPECT_EQ(savers.size(), 300u);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(readBytes(table) == text) << "the file is not the table, whole";
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"crowd.lut"});
}

// A save that waits for the lock while other saves replace the file, 150
// times in a row, goes on with the file now under the name each time: it
// answers 0 once the last one lets go, and the file is its table. (This
// test plays the other saves: it locks each new file before it renames it
// over the name and only then lets the old one go.)
TEST(SimultaneousSaves, ASaveFindingTheFileReplacedAgainAndAgainGoesOn) {
    TempDir dir;
    const std::string table = dir.path("replaced.lut");
    StartedApplet applet("twin_frame_mosaic");
    ASSERT_EQ(applet.setText(FG_LUT_SAVE_FILE, table), 0);
    const std::string text = readBytes(table);
    int held = open(table.c_str(), O_RDWR);
    ASSERT_TRUE(lockAsASaveDoes(held));
    std::atomic<bool> done{false};
    int result = 1;
    std::thread saver([&] {
        result = applet.setText(FG_LUT_SAVE_FILE, table);
        done = true;
    });
    int replaced = 0;
    bool seen = true;
    while (replaced < 150 && !done && seen) {
        struct stat status {};
        fstat(held, &status);
        seen = waitUntil([&] { return done || descriptorsOf(status) > 1; }) && !done;
        if (!seen) break;
        const std::string next = dir.write("next.lut", "another save's table\n");
        const int nextHeld = open(next.c_str(), O_RDWR);
        if (!lockAsASaveDoes(nextHeld) || rename(next.c_str(), table.c_str()) != 0) break;
        close(std::exchange(held, nextHeld));
        ++replaced;
    }
    close(held);
    saver.join();
    EXPECT_EQ(replaced, 150);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(readBytes(table) == text) << "the file is not this save's table";
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"replaced.lut"});
}

// A child saving a configuration and a lookup table again and again, killed
// at a random moment, a hundred times: no file appears beside them, and each
// stays whole. (SIGKILL, which no program can hold, landing between naming
// the new file and moving it over the old one would leave that name.)
TEST(FailedSaves, AKilledSaveLeavesNothingBehind) {
    TempDir dir;
    const std::string configuration = dir.path("killed.mcf");
    const std::string table = dir.path("killed.lut");
    StartedApplet applet("twin_frame_mosaic");
    ASSERT_EQ(save(applet, configuration), 0);
    ASSERT_EQ(applet.setText(FG_LUT_SAVE_FILE, table), 0);
    const std::string configurationText = readBytes(configuration);
    const std::string tableText = readBytes(table);
    const std::vector<std::string> names = filesIn(dir);
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pause(0, 20000);
    for (int kill = 0; kill < 100; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                save(applet, configuration);
                applet.setText(FG_LUT_SAVE_FILE, table);
            }
        }
        usleep(useconds_t(pause(random)));
        ASSERT_EQ(::kill(child, SIGTERM), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_EQ(filesIn(dir), names) << "after kill " << kill;
        ASSERT_EQ(readBytes(configuration), configurationText);
        ASSERT_EQ(readBytes(table), tableText);
    }
}

}  // namespace
