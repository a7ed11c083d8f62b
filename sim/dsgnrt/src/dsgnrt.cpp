// Design runtime stand-in: loads a design image and answers questions about
// its events and registers. Handles are checked against the set of loaded
// designs, so a null, unloaded or foreign handle gets neutral answers.
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "kelo/dsgnrt.h"
#include "kelo_sim/design.h"

// Exported entry points get C linkage and default visibility, so they can be found by their
// unmangled names.
#define KELO_DSGNRT_EXPORT extern "C" __attribute__((visibility("default")))

namespace kelo::sim {
namespace {

// The entry points' view of one loaded design: the parsed content, plus an event table and two
// register indexes built once from it.
struct LoadedDesign {
    // The events and the maps point into the member `design`, not into `parsed`, so they are built
    // only after the move; the registry keeps each LoadedDesign behind a unique_ptr, so it never
    // moves afterwards.
    explicit LoadedDesign(Design parsed) : design(std::move(parsed)) {
        events.reserve(design.events.size());
        for (size_t i = 0; i < design.events.size(); ++i)
            events.push_back(HapEvent{int32_t(i), design.events[i].name.c_str(), 0, design.events[i].kind});
        // emplace does not overwrite, so a repeated name or id would keep its first register; the
        // parser refuses both anyway.
        for (size_t i = 0; i < design.registers.size(); ++i) {
            registerByName.emplace(design.registers[i].name, &design.registers[i]);
            registerById.emplace(design.registers[i].id, &design.registers[i]);
        }
    }

    const Design design;
    std::vector<HapEvent> events;  // names point into `design`, which never changes
    std::unordered_map<std::string_view, const DesignRegister*> registerByName;
    std::unordered_map<int32_t, const DesignRegister*> registerById;
};

// Every loaded design, keyed by its handle; the mutex guards the map, while the designs themselves
// never change once loaded.
struct Registry {
    std::mutex mutex;
    std::map<const fpga_design*, std::unique_ptr<LoadedDesign>> loaded;
};

Registry& registry() {
    static Registry r;
    return r;
}

// The handle is the LoadedDesign's own address, but the entry points only use it as a map key, so
// an unknown pointer is never followed.
fpga_design* adopt(std::optional<Design> parsed) {
    if (!parsed) return nullptr;
    auto loaded = std::make_unique<LoadedDesign>(std::move(*parsed));
    auto* handle = reinterpret_cast<fpga_design*>(loaded.get());
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.loaded.emplace(handle, std::move(loaded));
    return handle;
}

// The loaded design behind a handle, or null. The answer stays valid until
// the design is unloaded, which the caller owns.
const LoadedDesign* find(const fpga_design* handle) {
    if (!handle) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.loaded.find(handle);
    return it == r.loaded.end() ? nullptr : it->second.get();
}

// `id` is the register's id from the image, not its 1-based position; an unknown id or handle
// gives null.
const DesignRegister* registerById(const fpga_design* handle, int id) {
    const LoadedDesign* d = find(handle);
    if (!d) return nullptr;
    const auto it = d->registerById.find(id);
    return it == d->registerById.end() ? nullptr : it->second;
}

}  // namespace

const Design* designOf(const fpga_design* design) {
    const LoadedDesign* d = find(design);
    return d ? &d->design : nullptr;
}

int liveDesignCount() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return int(r.loaded.size());
}

}  // namespace kelo::sim

using namespace kelo::sim;

// `flags` is ignored; a null buffer or a malformed image answers null and registers nothing.
KELO_DSGNRT_EXPORT fpga_design* HapLoadDesignFromBuffer(const void* data, size_t size, int /*flags*/) {
    if (!data) return nullptr;
    return adopt(parseDesign(std::string_view(static_cast<const char*>(data), size)));
}

KELO_DSGNRT_EXPORT fpga_design* HapLoadHapFileWithType(const char* fileName, int /*type*/, int /*flags*/) {
    if (!fileName) return nullptr;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return nullptr;
    // Reads the whole file; bad() catches a read error, while reaching end of file is the expected
    // way to stop.
    const std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return nullptr;
    return adopt(parseDesign(image));
}

KELO_DSGNRT_EXPORT void HapUnloadHapFile(fpga_design* design) {
    std::unique_ptr<LoadedDesign> released;  // destroyed after the lock is left
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // A null, unknown or already unloaded handle is ignored, so a second unload does nothing.
    const auto it = r.loaded.find(design);
    if (it == r.loaded.end()) return;
    released = std::move(it->second);
    r.loaded.erase(it);
}

KELO_DSGNRT_EXPORT const HapEvent* HapGetEvent(fpga_design* design, int index) {
    const LoadedDesign* d = find(design);
    // `index` is the event's position in the image, from 0; anything outside the list answers
    // null.
    if (!d || index < 0 || size_t(index) >= d->events.size()) return nullptr;
    return &d->events[size_t(index)];
}

KELO_DSGNRT_EXPORT int HapGetNrOfRegister(fpga_design* design) {
    const LoadedDesign* d = find(design);
    return d ? int(d->design.registers.size()) : 0;
}

KELO_DSGNRT_EXPORT const char* HapGetRegisterName(fpga_design* design, int number) {
    const LoadedDesign* d = find(design);
    // `number` counts from 1: number 1 answers registers[0], and 0 or anything above the count
    // answers null.
    if (!d || number < 1 || size_t(number) > d->design.registers.size()) return nullptr;
    return d->design.registers[size_t(number) - 1].name.c_str();
}

KELO_DSGNRT_EXPORT int HapGetRegisterByName(fpga_design* design, const char* name) {
    const LoadedDesign* d = find(design);
    if (!d || !name) return -1;
    const auto it = d->registerByName.find(name);
    // Answers the register's id, not its number; -1 when the name is unknown.
    return it == d->registerByName.end() ? -1 : it->second->id;
}

KELO_DSGNRT_EXPORT int HapGetRegisterBitRange(fpga_design* design, int id) {
    const DesignRegister* r = registerById(design, id);
    return r ? r->bits : 0;
}

KELO_DSGNRT_EXPORT int HapGetRegisterDirection(fpga_design* design, int id) {
    const DesignRegister* r = registerById(design, id);
    // 1 for a register declared rw; 0 for ro, an unknown id or an unknown handle.
    return r && r->writable ? 1 : 0;
}
