/*
 * These tests check how the installation root is found. locateInstallationRoot walks up from a
 * library path to the nearest directory whose whole name is a marker, such as lib, lib64, bin or
 * dll in any letter case or the two-word marker, and returns that directory's parent. Only when
 * the path gives nothing does it fall back to KELODIR5_32 and then KELODIR5.
 * installationRootFromPath and installationRootFromEnvironment are checked on their own against
 * the 1023-character limit. KeloDir::LoadRuntimeLibrary is checked both for the process root it
 * records in KeloLibStatic<> and for an explicit root laid out by StagedRoot.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "kelo/trace_relay.h"
#include "platform/KeloDir.h"

using namespace kelo::templates::platform;

namespace {

// One case: the library path, the two environment values, and the expected root, which is nullopt
// when neither the path nor the environment yields one.
struct RootCase {
    const char* path;
    const char* kelodir5_32;  // null: not set
    const char* kelodir5;
    std::optional<std::string> root;
};

TEST(InstallationRootTest, WalksUpToTheParentOfTheNearestMarkerDirectory) {
    // The nearest marker wins: in "/opt/a/lib/b/lib64/c/libp.so" the closest marker is lib64, so
    // the root is "/opt/a/lib/b" and not "/opt/a". Doubled slashes inside the prefix stay as
    // written ("/opt//x"). A marker right under the filesystem root gives "/", and a relative
    // "lib/..." gives ".". Environment values lose trailing slashes, so "///" becomes "/". An
    // empty KELODIR5_32 still counts as set, and "" is returned instead of KELODIR5.
    const RootCase cases[] = {
        {"/opt/x/lib/libtwin_frame_mosaic.so", nullptr, nullptr, "/opt/x"},
        {"/opt/x/Zuvadedi Vuvovur/board/libsolo_frame_mono.so", nullptr, nullptr, "/opt/x"},
        {"/LIB64/libsolo_scan_color.so", nullptr, nullptr, "/"},
        {"/opt/x/BIN/libp.so", nullptr, nullptr, "/opt/x"},
        {"/opt/x/Dll/libp.so", nullptr, nullptr, "/opt/x"},
        {"/opt/x/zuvadedi VUVOVUR/libp.so", nullptr, nullptr, "/opt/x"},
        {"/opt/a/lib/b/lib64/c/libp.so", nullptr, nullptr, "/opt/a/lib/b"},
        {"/opt//x//lib//libp.so", nullptr, nullptr, "/opt//x"},
        {"//lib/libp.so", nullptr, nullptr, "/"},
        {"lib/libp.so", nullptr, nullptr, "."},
        {"x/lib/libp.so", nullptr, nullptr, "x"},
        // Names match whole; no match and no variable: no root.
        {"/opt/library/libp.so", nullptr, nullptr, std::nullopt},
        {"/opt/lib.old/libp.so", nullptr, nullptr, std::nullopt},
        {"/opt/xlib/libp.so", nullptr, nullptr, std::nullopt},
        {"/libp.so", nullptr, nullptr, std::nullopt},
        {"libp.so", nullptr, nullptr, std::nullopt},
        {"", nullptr, nullptr, std::nullopt},
        // The environment as fallback: KELODIR5_32 first, then KELODIR5.
        {"/opt/library/libp.so", nullptr, "/opt/kx///", "/opt/kx"},
        {"/opt/library/libp.so", "/opt/k32", "/opt/kx", "/opt/k32"},
        {"/opt/library/libp.so", "", "/opt/kx", ""},
        {"/opt/library/libp.so", "///", nullptr, "/"},
        {"", nullptr, "/opt/kx", "/opt/kx"},
        // A path match wins over the environment.
        {"/opt/x/lib/libp.so", "/opt/k32", "/opt/kx", "/opt/x"},
    };
    // The failure message names the row and prints "(unset)" for null variables, because streaming
    // a null char pointer into an ostream is undefined.
    for (const RootCase& c : cases)
        EXPECT_EQ(c.root, locateInstallationRoot(c.path, c.kelodir5_32, c.kelodir5))
            << c.path << " / " << (c.kelodir5_32 ? c.kelodir5_32 : "(unset)") << " / "
            << (c.kelodir5 ? c.kelodir5 : "(unset)");
}

TEST(InstallationRootTest, PathsAndValuesAreBoundedBy1023Characters) {
    // The directory has 1011 characters, and "/lib/libp.so" adds 12, for exactly 1023, the longest
    // path still accepted.
    const std::string dir = "/" + std::string(1010, 'd');
    const std::string fits = dir + "/lib/libp.so";  // 1023 characters
    ASSERT_EQ(1023u, fits.size());
    EXPECT_EQ(dir, installationRootFromPath(fits));
    // At 1024 characters the path alone gives no root, but the next line shows the environment
    // fallback still applies.
    EXPECT_EQ(std::nullopt, installationRootFromPath(fits + "x"));
    EXPECT_EQ("/opt/kx", locateInstallationRoot(fits + "x", nullptr, "/opt/kx"));
    const std::string value(1500, 'v');
    // An environment value over the limit is not refused, unlike a path: it is cut to its first
    // 1023 characters.
    EXPECT_EQ(value.substr(0, 1023), installationRootFromEnvironment(value.c_str(), nullptr));
}

TEST(InstallationRootTest, ThisProgramsRootIsTheBuildFolder) {
    // The program lies in <build>/bin: the located root is <build>.
    EXPECT_EQ(nullptr, KeloDir::LoadRuntimeLibrary("no-such-library"));
    ASSERT_TRUE(KeloLibStatic<>::rootFound);
    char real[PATH_MAX];
    ASSERT_NE(nullptr, realpath(KeloLibStatic<>::rootPath, real));
    char expected[PATH_MAX];
    ASSERT_NE(nullptr, realpath(KELO_TEST_BUILD_DIR, expected));
    EXPECT_STREQ(expected, real);
}

// A temporary installation root; removed with everything below it.
class StagedRoot {
public:
    // mkdtemp rewrites the XXXXXX in the writable array. base keeps that top directory so the
    // destructor removes everything. With padTo 0, root is just base.
    explicit StagedRoot(std::size_t padTo = 0) {
        char pattern[] = "/tmp/kelo-root-XXXXXX";
        base = mkdtemp(pattern);
        root = base;
        // Pad with nested directories until the root has padTo characters.
        while (root.size() < padTo) {
            // Each padding component has at most 200 characters: a slash plus step-1 letters. For
            // example, from 20 characters to 994 the loop adds four 200s (reaching 820) and then
            // 174. A remainder of 1 cannot hold a slash and a name, so one 'p' lengthens the last
            // component instead, and a directory with that longer name is created.
            const std::size_t step = std::min<std::size_t>(200, padTo - root.size());
            if (step < 2) {
                root += std::string(step, 'p');
                mkdir(root.c_str(), 0700);
                break;
            }
            root += "/" + std::string(step - 1, 'p');
            mkdir(root.c_str(), 0700);
        }
        // Every staged root gets a lib directory, which is the marker that libraryPath and the
        // loader use.
        mkdir((root + "/lib").c_str(), 0700);
    }
    // Removing base rather than root also deletes every padding directory between them.
    ~StagedRoot() { std::system(("rm -rf '" + base + "'").c_str()); }
    // Links the relay file under the name the loader builds for "shared-trace-relay", which is
    // root/lib/lib<name>.so.
    void stageRelay() const { EXPECT_EQ(0, symlink(KELO_TEST_RELAY_FILE, libraryPath("shared-trace-relay").c_str())); }
    std::string libraryPath(const char* name) const { return root + "/lib/lib" + name + ".so"; }

    std::string base;
    std::string root;
};

// With an explicit root, the library is loaded from it, and the result carries a handle, the full
// path and an empty error. The root cached in KeloLibStatic<> does not become the staged root. A
// missing library or a null name gives null rather than a RuntimeLibrary with an error.
TEST(RuntimeLibraryTest, LoadsFromAGivenRootWithoutCachingIt) {
    StagedRoot staged;
    staged.stageRelay();
    std::unique_ptr<RuntimeLibrary> library(KeloDir::LoadRuntimeLibrary("shared-trace-relay", staged.root.c_str()));
    ASSERT_NE(nullptr, library);
    EXPECT_NE(nullptr, library->handle);
    EXPECT_EQ(staged.libraryPath("shared-trace-relay"), library->path);
    EXPECT_EQ("", library->error);
    // The descriptor symbol confirms that the handle belongs to the linked relay file.
    EXPECT_NE(nullptr, dlsym(library->handle, TRACE_RELAY_DESCRIPTOR_SYMBOL));
    EXPECT_NE(staged.root, std::string(KeloLibStatic<>::rootPath));

    EXPECT_EQ(nullptr, KeloDir::LoadRuntimeLibrary("missing", staged.root.c_str()));
    EXPECT_EQ(nullptr, KeloDir::LoadRuntimeLibrary(nullptr, staged.root.c_str()));
}

TEST(RuntimeLibraryTest, AFileNameBeyond1023CharactersIsNeverLoaded) {
    // "<root>/lib/libshared-trace-relay.so" is the root plus 29 characters.
    const std::size_t suffix = std::string("/lib/libshared-trace-relay.so").size();
    StagedRoot fits(1023 - suffix);
    fits.stageRelay();
    ASSERT_EQ(1023u, fits.libraryPath("shared-trace-relay").size());
    std::unique_ptr<RuntimeLibrary> loaded(KeloDir::LoadRuntimeLibrary("shared-trace-relay", fits.root.c_str()));
    EXPECT_NE(nullptr, loaded);

    // One character more: the truncated name would still be a loadable file.
    StagedRoot tooLong(1024 - suffix);
    tooLong.stageRelay();
    const std::string truncated = tooLong.libraryPath("shared-trace-relay").substr(0, 1023);
    ASSERT_EQ(0, symlink(KELO_TEST_RELAY_FILE, truncated.c_str()));
    EXPECT_EQ(nullptr, KeloDir::LoadRuntimeLibrary("shared-trace-relay", tooLong.root.c_str()));
}

}  // namespace
