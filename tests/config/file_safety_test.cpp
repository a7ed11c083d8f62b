// Files an applet reads and writes, end to end: texts of any length and
// texts holding quotes, ";" or "=" survive a save and a load; special and
// oversized files are refused at once; a save that fails part-way leaves the
// old file as it was.
//
// The special files would hang a reader that does not refuse them: CTest's
// time limit of this test program catches that (tests/config/CMakeLists.txt).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SpecialFiles.h"
#include "StartedApplet.h"
#include "TempDir.h"
#include "TestErrorCodes.h"

using kelo::test::StartedApplet;
using namespace kelo::errors;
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

std::vector<std::string> filesIn(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.directory()))
        names.push_back(entry.path().filename().string());
    return names;
}

unsigned modeOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// Runs call in a child process whose files may not grow beyond `limit`
// bytes (a full disk, as the writer sees it); the call's result.
int withFileSizeLimit(rlim_t limit, const std::function<int()>& call) {
    int channel[2];
    if (pipe(channel) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead
        const rlimit bound{limit, limit};
        int result = setrlimit(RLIMIT_FSIZE, &bound) == 0 ? call() : 1;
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

// ============================================================ texts

// Texts come back as they were set, whatever their length (up to the 1024
// bytes a saved text passes through) and whatever quotes, ";" or "=" they
// hold.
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
        {"a line longer than 64 KiB", dir.write("line.mcf", saved + "FG_PAD='" + std::string(70000, 'p') + "';\n"),
         kErrConfigMismatch},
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

}  // namespace
