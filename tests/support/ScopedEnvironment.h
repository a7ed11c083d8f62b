// What a plug-in reads from its process for one scope: an environment
// variable, the working directory, and a design image there that replaces
// the embedded one.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "TempDir.h"

namespace kelo::test {

// Sets (or, with no value, clears) an environment variable; the old state
// comes back at the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

// Runs in a fresh empty working directory, removed at the end of the scope.
class ScopedWorkDir {
public:
    ScopedWorkDir() : previous(std::filesystem::current_path()) { std::filesystem::current_path(dir.directory()); }
    ~ScopedWorkDir() { std::filesystem::current_path(previous); }
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

private:
    TempDir dir;  // removed after the working directory is back
    std::filesystem::path previous;
};

// A working directory holding <deliverable>.hap with `design`, and
// "__KELO_FORCE_EXTERNAL_HAP" set: plug-ins started in the scope load that
// design instead of their embedded one.
class ExternalDesign {
public:
    ExternalDesign(std::string_view deliverable, const std::string& design)
        : external("__KELO_FORCE_EXTERNAL_HAP", "1") {
        std::ofstream(std::string(deliverable) + ".hap") << design;
    }

private:
    ScopedWorkDir workDir;
    ScopedEnv external;
};

}  // namespace kelo::test
