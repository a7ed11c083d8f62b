/*
 * Finds the installation root and loads run-time libraries below it. The root is taken from the
 * shared object holding this code, found with dladdr, by walking its directories upward to a
 * marker name; failing that, it comes from the environment. The lookup runs once under a spin
 * lock, and the result is copied into the fixed cache buffer. LoadRuntimeLibrary builds the
 * library path from that root and opens it with dlopen.
 */
#include "platform/KeloDir.h"

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kelo::templates::platform {

namespace {

using Cache = KeloLibStatic<>;
// 1023 leaves room for the terminating NUL in the 1024-byte buffer.
constexpr std::size_t maxRootLength = Cache::bufferSize - 1;

constexpr std::array<std::string_view, 5> rootMarkers = {"bin", "dll", "Zuvadedi Vuvovur", "lib", "lib64"};

// Only ASCII letters are folded, whatever the locale.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

bool isRootMarker(std::string_view name) {
    for (std::string_view marker : rootMarkers) {
        if (equalsIgnoringAsciiCase(name, marker)) return true;
    }
    return false;
}

// Index of the last character before the run of '/' that ends at `at`
// (never before the first character).
std::size_t backOverSlashes(std::string_view path, std::size_t at) {
    // For "a//b" with at=2: index 2 and index 1 are '/', so it steps back to 0 and returns the
    // 'a'. At index 0 it stops even on a '/'.
    while (at > 0 && path[at] == '/')
        --at;
    return at;
}

std::optional<std::string> rootOfPluginFile() {
    Dl_info info{};
    // dladdr on the cache's own buffer names the loaded object that contains that address, so the
    // walk starts from the plug-in's file.
    if (dladdr(static_cast<const void*>(Cache::rootPath), &info) == 0 || info.dli_fname == nullptr) return std::nullopt;
    return installationRootFromPath(info.dli_fname);
}

bool storeRoot(const std::string& root) {
    if (root.size() > maxRootLength) return false;
    // The NUL is copied too; the size check above keeps the copy within the buffer.
    std::memcpy(Cache::rootPath, root.c_str(), root.size() + 1);
    Cache::rootFound = true;
    return true;
}

// The cached root, locating it first when needed; false when there is none.
bool cachedRoot(std::string& root) {
    // With no owner word the lock is not re-entrant. It is held across the whole lookup, so only
    // one thread locates and stores the root.
    SpinLockVariableGuard guard(&Cache::rootLock, nullptr);
    if (!Cache::rootFound) {
        std::optional<std::string> located = rootOfPluginFile();
        if (!located) located = installationRootFromEnvironment(std::getenv("KELODIR5_32"), std::getenv("KELODIR5"));
        // A root too long for the buffer counts as none. rootFound stays false, so the next call
        // searches again.
        if (!located || !storeRoot(*located)) return false;
    }
    root = Cache::rootPath;
    return true;
}

}  // namespace

std::optional<std::string> installationRootFromPath(std::string_view path) {
    // A path over 1023 characters is refused before any search, and so is a path with no '/' or
    // whose only '/' leads it.
    if (path.empty() || path.size() > maxRootLength) return std::nullopt;
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    for (;;) {
        // Drop the last component: the file name first, an unmatched directory later.
        const std::size_t end = backOverSlashes(path, slash);
        const std::size_t previous = path.rfind('/', end);
        if (previous == std::string_view::npos) {
            // The first component of a relative path: its parent is the
            // current directory.
            if (isRootMarker(path.substr(0, end + 1))) return std::string(".");
            return std::nullopt;
        }
        // For "/opt/k/lib/libp.so": slash=10, end=9, previous=6, and the component "lib" matches.
        // Backing over the '/' at 6 gives index 5, so the result is "/opt/k". For "/lib/x.so",
        // previous=0 and the result is "/".
        if (isRootMarker(path.substr(previous + 1, end - previous)))
            return std::string(path.substr(0, backOverSlashes(path, previous) + 1));
        // A walk that reaches the leading '/' without finding a marker gives no root.
        if (previous == 0) return std::nullopt;
        slash = previous;
    }
}

std::optional<std::string> installationRootFromEnvironment(const char* kelodir5_32, const char* kelodir5) {
    // KELODIR5_32 is used whenever it is set; KELODIR5 is read only otherwise.
    const char* value = kelodir5_32 != nullptr ? kelodir5_32 : kelodir5;
    if (value == nullptr) return std::nullopt;
    // At most 1023 characters are read, so a longer value is cut rather than refused. Trailing
    // slashes are then stripped down to one character: "/opt/k//" becomes "/opt/k", and "/" stays
    // "/".
    std::string root(value, strnlen(value, maxRootLength));
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

std::optional<std::string> locateInstallationRoot(std::string_view pluginPath, const char* kelodir5_32,
                                                  const char* kelodir5) {
    if (auto root = installationRootFromPath(pluginPath)) return root;
    return installationRootFromEnvironment(kelodir5_32, kelodir5);
}

RuntimeLibrary* KeloDir::LoadRuntimeLibrary(const char* name, const char* root) {
    if (name == nullptr) return nullptr;
    std::string located;
    if (root == nullptr) {
        if (!cachedRoot(located)) return nullptr;
        root = located.c_str();
    }
    char path[Cache::bufferSize];
    // snprintf returns the length it needed, so a result of 1024 or more means the path did not
    // fit.
    const int length = std::snprintf(path, sizeof path, "%s/lib/lib%s.so", root, name);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) return nullptr;  // never load a truncated name

    auto library = std::make_unique<RuntimeLibrary>();
    library->path = path;
#ifdef KELO_NO_DEEPBIND
    const int flags = RTLD_NOW;
#else
    // RTLD_NOW resolves every symbol at load, so a missing one makes dlopen fail here.
    // RTLD_DEEPBIND, which a build defining KELO_NO_DEEPBIND leaves out, makes the library prefer
    // its own symbols over global ones.
    const int flags = RTLD_NOW | RTLD_DEEPBIND;
#endif
    library->handle = dlopen(path, flags);
    // On failure the unique_ptr frees the record and null is returned.
    if (library->handle == nullptr) return nullptr;
    library->error.clear();
    return library.release();
}

}  // namespace kelo::templates::platform
