// Files a reader must refuse at once instead of blocking on them or reading
// them forever: a FIFO without a writer, a link to an endless device and a
// folder, each named with the given ending inside a test's folder.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempDir.h"

inline std::vector<std::string> specialFiles(const TempDir& dir, const std::string& ending) {
    const std::string fifo = dir.path("fifo" + ending);
    if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("cannot create a FIFO");
    const std::string zero = dir.path("zero" + ending);
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string folder = dir.path("folder" + ending);
    std::filesystem::create_directory(folder);
    return {fifo, zero, folder};
}
