// Installation root of the product and the optional run-time libraries
// below it ("<root>/lib/lib<name>.so").
//
// The root is the parent of the nearest directory named "bin", "dll",
// "Zuvadedi Vuvovur", "lib" or "lib64" (any letter case) above the plug-in
// file; failing that, the value of KELODIR5_32, else of KELODIR5.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SpinLockVariableGuard.h"

namespace kelo::templates::platform {

// A library loaded by KeloDir::LoadRuntimeLibrary, owned by the caller.
// Destroying the record leaves the library loaded.
struct RuntimeLibrary {
    void* handle = nullptr;  // dlopen handle, never null in a returned record
    std::string path;        // file that was loaded
    std::string error;       // loader error text, empty after success
};

// Process-wide cache of the located root (per plug-in: hidden statics).
template <int Instance = 0>
struct KeloLibStatic {
    static constexpr std::size_t bufferSize = 1024;
    static inline char rootPath[bufferSize] = {};
    static inline bool rootFound = false;
    static inline SpinLockWord rootLock{0};
};

class KeloDir {
public:
    // Loads "<root>/lib/lib<name>.so" with immediate (and deep) binding.
    // root, when given, is used as is and not cached; otherwise the located
    // root is used. Null when there is no root, the file name would not fit
    // 1023 characters, or the library cannot be loaded.
    static RuntimeLibrary* LoadRuntimeLibrary(const char* name, const char* root = nullptr);
};

// The pure parts of locating the root, for a plug-in path of at most 1023
// characters and the values of KELODIR5_32 and KELODIR5 (null when unset).
// The result has no trailing '/' unless it is "/" itself.
std::optional<std::string> installationRootFromPath(std::string_view pluginPath);
std::optional<std::string> installationRootFromEnvironment(const char* kelodir5_32, const char* kelodir5);
std::optional<std::string> locateInstallationRoot(std::string_view pluginPath, const char* kelodir5_32,
                                                  const char* kelodir5);

}  // namespace kelo::templates::platform
