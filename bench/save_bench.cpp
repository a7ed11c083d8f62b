// What a save costs: a text of a typical configuration's size (30 KB)
// written through TextFile, as the parsers save it, over a file with one
// name (replaced by a new file) and over a file with two names (rewritten in
// place), each on the build folder's file system and on /dev/shm (a tmpfs,
// where syncing costs next to nothing). The files live in a folder of their
// own, removed after the run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/TextFile.h"

namespace {

// About as long as a saved configuration, in lines of its form.
std::string typicalText() {
    std::string text;
    for (int line = 0; text.size() < 30000; ++line)
        text += "FG_PARAMETER_" + std::to_string(line) + "=" + std::to_string(line * 7919 % 65536) + ";\n";
    return text;
}

// A new folder under `in`, removed with the object.
class Folder {
public:
    explicit Folder(const std::filesystem::path& in) {
        std::string pattern = (in / "save-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) at = pattern;
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        std::error_code ignored;
        if (!at.empty()) std::filesystem::remove_all(at, ignored);
    }
    const std::filesystem::path& path() const { return at; }

private:
    std::filesystem::path at;
};

// The folder of the build: the one holding this program's folder.
std::filesystem::path buildFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

bool saveText(const std::string& path, const std::string& text) {
    kelo::files::TextFile file;
    return file.create(path.c_str()) && file.write(text) && file.close();
}

// Saves over one file again and again; with twoNames the file has a second
// name, so that every save rewrites it in place.
void save(benchmark::State& state, const std::filesystem::path& in, bool twoNames) {
    const Folder folder(in);
    if (folder.path().empty()) {
        state.SkipWithError(("no folder can be made in " + in.string()).c_str());
        return;
    }
    const std::string path = (folder.path() / "saved.mcf").string();
    const std::string text = typicalText();
    if (!saveText(path, text)) {
        state.SkipWithError("the first save failed");
        return;
    }
    if (twoNames) std::filesystem::create_hard_link(path, folder.path() / "other.mcf");
    for (auto _ : state)
        if (!saveText(path, text)) {
            state.SkipWithError("a save failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
    const struct {
        const char* where;
        std::filesystem::path folder;
    } places[] = {{"build", buildFolder()}, {"shm", "/dev/shm"}};
    for (const auto& place : places)
        for (const bool twoNames : {false, true})
            benchmark::RegisterBenchmark(
                (std::string(twoNames ? "RewrittenInPlace/" : "Replaced/") + place.where).c_str(),
                [folder = place.folder, twoNames](benchmark::State& state) { save(state, folder, twoNames); })
                ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
