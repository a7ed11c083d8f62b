#include "ObjectMemory.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "PluginSession.h"
#include "cache/ParameterCache.h"
#include "profile/DeliverableProfile.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

// While counting: the blocks the plug-in's code allocated and still holds.
struct Counter {
    std::atomic<bool> on{false};
    std::mutex mutex;
    std::unordered_map<void*, size_t> held;  // block -> usable size
    const void* pluginBase = nullptr;        // load addresses (dladdr's dli_fbase)
    const void* programBase = nullptr;
};

Counter& counter() {
    static Counter c;
    return c;
}

// Set while this thread is inside the counter: what the counter allocates
// itself, and what backtrace and dladdr allocate, is not looked at.
thread_local bool inside = false;

// Whether a file is one of the C and C++ runtimes, whose frames act for
// their caller.
bool runtime(std::string_view file) {
    const std::string_view base = file.substr(file.rfind('/') + 1);
    for (const char* prefix : {"libc.so", "libstdc++.so", "libgcc_s.so", "libm.so", "ld-linux"})
        if (base.starts_with(prefix)) return true;
    return false;
}

// Whether the first of the project's libraries on the call stack is the
// plug-in. Frames in this program and in the runtimes are passed over.
bool allocatedByPlugin() {
    const Counter& c = counter();
    void* frames[24];
    const int n = backtrace(frames, 24);
    for (int i = 1; i < n; ++i) {
        Dl_info info{};
        if (dladdr(frames[i], &info) == 0) continue;
        if (info.dli_fbase == c.pluginBase) return true;
        if (info.dli_fbase == c.programBase || (info.dli_fname != nullptr && runtime(info.dli_fname))) continue;
        return false;
    }
    return false;
}

void noteAllocated(void* p) {
    Counter& c = counter();
    if (p == nullptr || inside || !c.on.load(std::memory_order_relaxed)) return;
    inside = true;
    if (allocatedByPlugin()) {
        std::lock_guard lock(c.mutex);
        c.held[p] = malloc_usable_size(p);
    }
    inside = false;
}

void noteFreed(void* p) {
    Counter& c = counter();
    if (p == nullptr || inside || c.held.empty()) return;
    inside = true;
    {
        std::lock_guard lock(c.mutex);
        c.held.erase(p);
    }
    inside = false;
}

}  // namespace

// The replacements: the C library's allocator, watched.
extern "C" {
void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    noteAllocated(p);
    return p;
}
void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    noteAllocated(p);
    return p;
}
void* realloc(void* old, size_t size) {
    noteFreed(old);
    void* p = __libc_realloc(old, size);
    noteAllocated(p);
    return p;
}
void free(void* p) {
    noteFreed(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t size) {
    void* p = __libc_memalign(alignment, size);
    noteAllocated(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
    void* p = memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
}

ObjectMemory measureObjectMemory(PluginSession& session, const std::string& deliverable) {
    Counter& c = counter();
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(session.exports().Std_entry), &info);
    c.pluginBase = info.dli_fbase;
    dladdr(reinterpret_cast<void*>(&runtime), &info);
    c.programBase = info.dli_fbase;
    {
        // The unwinder loads on first use: not while counting.
        void* frames[2];
        backtrace(frames, 2);
    }
    static int anyBoard;
    c.on = true;
    const int code = session.start(reinterpret_cast<QORdevice*>(&anyBoard), 0);
    c.on = false;

    // What the start-up left held, and of it what the object's release gave
    // back: the object's blocks. What stays is the plug-in's own, made once
    // for the process (tables built on first use).
    std::unordered_map<void*, size_t> afterStart;
    {
        std::lock_guard lock(c.mutex);
        inside = true;
        afterStart = c.held;
        inside = false;
    }
    if (code == 0) session.free();

    ObjectMemory m;
    const kelo::applet::DeliverableProfile* profile = kelo::applet::findProfile(deliverable);
    const size_t lutBlock = profile ? size_t(profile->description.lutElements) * sizeof(int32_t) : 0;
    // A block is at least as large as asked for: a large one by a page more.
    const auto about = [](size_t size, size_t asked) {
        return asked != 0 && size >= asked && size <= asked + 4096 + 64;
    };
    std::lock_guard lock(c.mutex);
    for (const auto& [block, size] : afterStart) {
        if (c.held.count(block) != 0) {
            m.processBytes += size;
        } else if (m.scratchBytes == 0 && about(size, kelo::applet::cache::kStringScratchSize)) {
            m.scratchBytes = size;
        } else if (about(size, lutBlock)) {
            m.lutBytes += size;
            ++m.lutBlocks;
        } else {
            m.bytes += size;
            ++m.allocations;
        }
    }
    inside = true;
    c.held.clear();
    inside = false;
    return m;
}

void printObjectMemory(std::ostream& out, const std::vector<std::pair<std::string, ObjectMemory>>& figures) {
    out << "bytes per applet object after start-up (the plug-in's own heap blocks; excluded: the lookup-table "
           "channels and the string scratch buffer), goal <= "
        << kObjectMemoryGoal << ":\n";
    char line[300];
    for (const auto& [deliverable, m] : figures) {
        std::snprintf(line, sizeof line,
                      "  %-18s %7zu bytes in %4zu blocks (%5.1f KiB)%s; excluded %zu lookup-table channels "
                      "(%zu bytes), scratch buffer %zu bytes; once per process %zu bytes\n",
                      deliverable.c_str(), m.bytes, m.allocations, m.bytes / 1024.0,
                      m.bytes <= kObjectMemoryGoal ? "" : " OVER", m.lutBlocks, m.lutBytes, m.scratchBytes,
                      m.processBytes);
        out << line;
    }
}
