// A private temporary folder per test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX of the writable pattern in place and creates the
        // folder, so root holds the folder actually made; a failure throws and leaves no object.
        std::string pattern = (std::filesystem::temp_directory_path() / "kelo-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
        root = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        // Errors go to `ignored` so the destructor never throws, even when the folder is already
        // gone.
        std::filesystem::remove_all(root, ignored);
    }

    const std::filesystem::path& directory() const { return root; }
    std::string path(const std::string& name) const { return (root / name).string(); }

    // Writes the bytes to the named file and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

private:
    std::filesystem::path root;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
