// State of the host stand-in: live inner handles, the access log, scripted
// answers and injected failures, and the test control API over them.
#include "host.h"

#include <algorithm>
#include <bit>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelo_sim/hostlib_control.h"
#include "kelo_sim/hw_control.h"
#include "store.h"
#include "tree.h"

namespace kelo::sim::host {
namespace {

// The inner handle: the record handed out starts with the Fg_Struct_s. Its
// design tree is built when the host is first asked for it.
struct InnerHandle {
    // The store interns every design name into the shared table, so the names outlive this handle.
    InnerHandle(const Design& design, NameTable& names) : store(design, names) {}

    // Its address is what callers hold, and what byAddress and release match against.
    Fg_Struct_s fg{};
    ParameterStore store;
    std::unique_ptr<DesignTree> tree;
    // Set by each typed access, saveConfig and scripted forward on this handle, and answered by
    // lastError.
    int lastError = 0;
};

struct Failure {
    std::string name;
    int code;
    // Tested as a bit mask against the access's Op, so one failure can cover several kinds of
    // operation.
    Op op;
    int times;  // negative: for ever
};

// Kept per entry name until reset. An entry with no script answers 0 and sets the handle's last
// error to 0.
struct Script {
    int result = 0;
    int lastError = 0;
};

// Indexes kEntryNames, so the order of the two must match.
enum class Entry : uint8_t { Set, Get, Free, Lookup };
constexpr std::string_view kEntryNames[] = {"Fg_setParameterWithType", "Fg_getParameterWithType",
                                            "Fg_freeParameterStringWithType", "Fg_getParameterIdByName"};

// The access log. A record holds numbers only: the parameter's name by its
// NameTable index, the value as its bit pattern; texts and the shown values
// of a run go to two pools. Everything is formatted when the log is read.
class AccessLog {
public:
    // Owns no strings. Every text lives in the log's pools and is addressed by pool offset and
    // length.
    struct Record {
        const Fg_Struct_s* handle;
        int32_t id;
        int32_t type;
        int32_t result;
        uint32_t dma;
        Entry entry;
        bool namePooled;  // a name no design has: its text is in the text pool
        Transfer::Shape shape;
        Number::Kind kind;
        uint32_t name;  // NameTable index (unless pooled)
        // Element index, and run start and length, for the Element and Run shapes.
        uint32_t first, count;
        // A single value as raw bits, read back by kind when the record is formatted.
        uint64_t bits;
        size_t pool, pooled;            // Text or pooled name: text pool; Run: value pool
        int64_t entered = 0, left = 0;  // monotonic nanoseconds
    };

    // Copies the transfer's text or shown values into the pools at once, because Transfer's text
    // view points into the caller's memory and lasts only for the access.
    Record& add(Entry entry, const Fg_Struct_s* fg, int32_t id, uint32_t dma, int32_t type, int32_t result,
                const Transfer& t) {
        // pool and pooled start at 0 and are filled only for the Text and Run shapes.
        Record r{fg, id, type, result, dma, entry, false, t.shape, t.kind, t.name, t.first, t.count, t.bits, 0, 0};
        if (t.shape == Transfer::Shape::Text) {
            r.pool = texts_.size();
            r.pooled = t.text.size();
            texts_ += t.text;
        } else if (t.shape == Transfer::Shape::Run) {
            r.pool = values_.size();
            // Keeps at most kShown values: a run of count 100 pools min(100, kShown) of them.
            r.pooled = std::min(t.count, Transfer::kShown);
            values_.insert(values_.end(), t.shown, t.shown + r.pooled);
        }
        // The returned reference is valid only until the next add, since records_ may reallocate.
        // finish uses it only while the lock is held.
        return records_.emplace_back(r);
    }

    // A lookup logs the id it answered as both id and result. A name the NameTable has no index
    // for is kept as text, so the record still shows what was asked.
    Record& addLookup(const Fg_Struct_s* fg, std::string_view name, uint32_t nameIndex, int32_t id) {
        Transfer t;
        t.name = nameIndex;
        Record& r = add(Entry::Lookup, fg, id, 0, 0, id, t);
        // An empty asked name is not pooled, and it formats as empty through names[npos].
        if (nameIndex == NameTable::npos && !name.empty()) {
            r.namePooled = true;
            r.pool = texts_.size();
            r.pooled = name.size();
            texts_ += name;
        }
        return r;
    }

    // Numeric shapes also fill a.number as a double; for a run this is its first shown element.
    AccessRecord format(const Record& r, const NameTable& names) const {
        AccessRecord a;
        a.entry = kEntryNames[int(r.entry)];
        a.name = r.namePooled ? texts_.substr(r.pool, r.pooled) : std::string(names[r.name]);
        a.id = r.id;
        a.dmaIndex = r.dma;
        a.type = r.type;
        a.result = r.result;
        a.handle = r.handle;
        a.enteredNs = r.entered;
        a.leftNs = r.left;
        const Number n = numberOf(r.kind, r.bits);
        auto number = [](const Number& v) {
            // Integers convert to double, so very large 64-bit values lose precision in number,
            // though not in the text value.
            return v.kind == Number::Signed ? double(v.i) : v.kind == Number::Unsigned ? double(v.u) : v.d;
        };
        switch (r.shape) {
        case Transfer::Shape::None: break;
        case Transfer::Shape::Value:
            a.value = formatNumber(n);
            a.number = number(n);
            break;
        case Transfer::Shape::Text: a.value = texts_.substr(r.pool, r.pooled); break;
        case Transfer::Shape::Element:
            a.value = "[" + std::to_string(r.first) + "]=" + formatNumber(n);
            a.number = number(n);
            break;
        case Transfer::Shape::Run:
            // For example, first 2 and count 3 with values 7, 8 and 9 give "[2+3]=7,8,9", provided
            // kShown is at least 3.
            a.value = "[" + std::to_string(r.first) + "+" + std::to_string(r.count) + "]=";
            for (size_t i = 0; i < r.pooled; ++i) {
                const Number v = numberOf(r.kind, values_[r.pool + i]);
                a.value += (i ? "," : "") + formatNumber(v);
                if (i == 0) a.number = number(v);
            }
            // The ellipsis marks elements beyond those pooled.
            if (r.count > Transfer::kShown) a.value += ",...";
            break;
        }
        return a;
    }

    std::vector<AccessRecord> all(const NameTable& names) const {
        std::vector<AccessRecord> out;
        out.reserve(records_.size());
        for (const Record& r : records_)
            out.push_back(format(r, names));
        return out;
    }

    void clear() {
        records_.clear();
        texts_.clear();
        values_.clear();
    }

private:
    // Shrinks only through clear, so records of released handles stay readable through their
    // NameTable indexes.
    std::vector<Record> records_;
    std::string texts_;
    std::vector<uint64_t> values_;
};

using Hook = std::function<void(const AccessRecord&)>;

// One process-wide state. Every function here that touches it takes mutex first.
struct State {
    std::mutex mutex;
    std::vector<std::unique_ptr<InnerHandle>> handles;  // in creation order
    // Gives direct lookup by address. release erases a handle from both this map and handles.
    std::unordered_map<const Fg_Struct_s*, InnerHandle*> byAddress;
    // Never cleared, not even by reset, so name indexes held in log records stay valid across
    // handles.
    NameTable names;
    // Answered by lastError for a null handle.
    int initLastError = 0;
    // Number of upcoming inits to fail with initFailureCode, as set by failNextInit.
    int initFailures = 0;
    int initFailureCode = 0;
    AccessLog log;
    std::vector<Failure> failures;
    std::map<std::string, Script, std::less<>> scripts;
    std::vector<Call> calls;
    // Held through a shared_ptr so that finish can call it outside the lock while setAccessHook
    // replaces it.
    std::shared_ptr<const Hook> hook;
    // When set, an integer design parameter read with FG_PARAM_TYPE_UINT32_T writes 64 bits; see
    // ParameterStore::get.
    bool wideType2Reads = false;
};

State& state() {
    static State s;
    return s;
}

using Lock = std::lock_guard<std::mutex>;

// Nanoseconds of the monotonic clock, the clock by which a caller's pauses
// between accesses are judged.
int64_t monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds scaled to nanoseconds, plus the remainder: 3 s and 250 ns give 3000000250.
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

InnerHandle* find(State& s, const Fg_Struct_s* fg) {
    const auto it = s.byAddress.find(fg);
    return it == s.byAddress.end() ? nullptr : it->second;
}

// The named handle, or the newest live one for null.
InnerHandle* target(State& s, const Fg_Struct_s* fg) {
    // Lets the test controls address the latest handle without knowing its address.
    if (fg) return find(s, fg);
    return s.handles.empty() ? nullptr : s.handles.back().get();
}

// The injected failure code for an access, 0 for none; counts it down.
int injected(State& s, const ParameterStore& store, int id, Op op) {
    // Returns early so the name lookup is skipped when nothing is injected.
    if (s.failures.empty()) return 0;
    // Failures match by name. An id the store does not know maps to an empty name, which matches
    // only a failure registered under an empty name.
    const std::string_view name = s.names[store.nameOf(id)];
    for (auto it = s.failures.begin(); it != s.failures.end(); ++it) {
        // The first matching failure in insertion order wins.
        if (it->name != name || !(int(it->op) & int(op))) continue;
        const int code = it->code;
        // A positive count is decremented and the entry is erased at zero. A negative count never
        // reaches zero, so it fires on every access. The loop returns right after erasing, so the
        // iterator is not used again.
        if (it->times > 0 && --it->times == 0) s.failures.erase(it);
        return code;
    }
    return 0;
}

// Whether this thread is running the test's hook (which runs no hook again).
thread_local bool hookRunning = false;

// Finishes an access under the state lock, which it leaves: stamps the time
// the access returns and runs the test's hook, if any, outside the lock (after
// the stamp: the hook's time is not the access's). Answers the access's result.
int finish(State& s, std::unique_lock<std::mutex>& lock, AccessLog::Record& logged, int64_t entered) {
    logged.entered = entered;
    logged.left = monotonicNow();
    // With no hook, or when the hook itself makes an access, the logged result is answered and the
    // caller's unique_lock releases the mutex.
    if (!s.hook || hookRunning) return logged.result;
    // Copied so the hook stays alive after unlocking, even if setAccessHook replaces it meanwhile.
    const std::shared_ptr<const Hook> hook = s.hook;
    // Formatted while still locked, because logged points into the log, which other threads may
    // grow after unlock.
    const AccessRecord access = s.log.format(logged, s.names);
    lock.unlock();
    hookRunning = true;
    // Resets the flag even if the hook throws.
    struct Clear {
        ~Clear() { hookRunning = false; }
    } clear;
    (*hook)(access);
    // The hook sees a copy, so it cannot change the answered result.
    return access.result;
}

template <class Body>
int typedAccess(Entry entry, Fg_Struct_s* fg, int id, unsigned dma, int type, Body body) {
    // Stamped before the lock is taken, so time spent waiting for it counts as part of the access.
    const int64_t entered = monotonicNow();
    State& s = state();
    std::unique_lock lock(s.mutex);
    Transfer t;
    // An unknown handle is still logged, with kInvalidHandle and an empty transfer.
    int result = kInvalidHandle;
    if (InnerHandle* h = find(s, fg)) {
        result = body(*h, t);
        // Every typed access overwrites the handle's last error, leaving 0 on success.
        h->lastError = result;
    }
    return finish(s, lock, s.log.add(entry, fg, id, dma, type, result, t), entered);
}

}  // namespace

// For example, 1.0f is recorded as 0x3F800000.
int64_t arg(float value) { return std::bit_cast<uint32_t>(value); }

Fg_Struct_s* initHandle(std::string_view entry, const char* designName, QORdevice* board, fpga_design* design,
                        std::initializer_list<int64_t> args) {
    const Design* d = designOf(design);
    State& s = state();
    Fg_Struct_s* created = nullptr;
    {
        Lock lock(s.mutex);
        // A queued failure wins even for a valid design, and it uses up one count.
        if (s.initFailures > 0) {
            --s.initFailures;
            s.initLastError = s.initFailureCode;
        } else if (!d) {
            s.initLastError = kNoDesign;
        } else {
            InnerHandle* h = s.handles.emplace_back(std::make_unique<InnerHandle>(*d, s.names)).get();
            // The InnerHandle lives on the heap, so &h->fg stays put while handles grows.
            s.byAddress.emplace(&h->fg, h);
            created = &h->fg;
            s.initLastError = 0;
        }
        // A failed init is recorded with a null handle and its error code; a success is recorded
        // with 0.
        s.calls.push_back(
            Call{std::string(entry), created, args, designName ? designName : "", created ? 0 : s.initLastError});
    }
    // Runs after the lock is released, and only for a created handle.
    if (created) hw::declareRegistersOf(board, design);
    return created;
}

int lastError(Fg_Struct_s* fg) {
    State& s = state();
    Lock lock(s.mutex);
    if (!fg) return s.initLastError;
    const InnerHandle* h = find(s, fg);
    return h ? h->lastError : kInvalidHandle;
}

int32_t idByName(Fg_Struct_s* fg, const char* name) {
    const int64_t entered = monotonicNow();
    State& s = state();
    std::unique_lock lock(s.mutex);
    // A null name is treated as empty for both logging and lookup.
    const std::string_view asked = name ? name : "";
    const InnerHandle* h = find(s, fg);
    // Without a live handle or a name the id is 0, but the name is still resolved in the shared
    // table, so the log shows a known name.
    const ParameterStore::Found found =
        h && name ? h->store.lookUp(asked) : ParameterStore::Found{0, s.names.find(asked)};
    return finish(s, lock, s.log.addLookup(fg, asked, found.name, found.id), entered);
}

int setTyped(Fg_Struct_s* fg, int id, const void* value, unsigned dma, int type) {
    return typedAccess(Entry::Set, fg, id, dma, type, [&](InnerHandle& h, Transfer& t) {
        const int code = injected(state(), h.store, id, Op::Set);
        // Under an injected failure the value is still checked and described for the log, but not
        // committed.
        const int result = h.store.set(id, value, dma, type, code == 0, t);
        return code ? code : result;
    });
}

int getTyped(Fg_Struct_s* fg, int id, void* value, unsigned dma, int type) {
    return typedAccess(Entry::Get, fg, id, dma, type, [&](InnerHandle& h, Transfer& t) {
        // An injected get failure skips the store and writes nothing to value, but still names the
        // parameter in the log.
        if (const int code = injected(state(), h.store, id, Op::Get)) {
            t.name = h.store.nameOf(id);
            return code;
        }
        return h.store.get(id, value, dma, type, state().wideType2Reads, t);
    });
}

int freeString(Fg_Struct_s* fg, int id, void* text, unsigned dma, int type) {
    return typedAccess(Entry::Free, fg, id, dma, type, [&](InnerHandle& h, Transfer& t) {
        // The store's freeString takes no id, so the name is filled in here.
        t.name = h.store.nameOf(id);
        return h.store.freeString(text, type);
    });
}

RegisterInfo* designTree(Fg_Struct_s* fg, unsigned index) {
    State& s = state();
    Lock lock(s.mutex);
    InnerHandle* h = find(s, fg);
    if (!h || index != 0) return nullptr;
    // Built from the handle's store on the first request and kept until release.
    if (!h->tree) h->tree = std::make_unique<DesignTree>(h->store);
    return h->tree->head();
}

int saveConfig(Fg_Struct_s* fg, const char* file) {
    State& s = state();
    Lock lock(s.mutex);
    int result = kInvalidHandle;
    if (InnerHandle* h = find(s, fg)) {
        // A null file is reported as kNullValue.
        result = kNullValue;
        if (file) {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << "# host configuration\n" << h->store.configuration();
            out.close();
            // Checks the stream state after close, so errors from opening, writing and closing all
            // give kWriteFailed.
            result = out ? 0 : kWriteFailed;
        }
        h->lastError = result;
    }
    // Recorded in calls, not in the access log, even for an unknown handle.
    s.calls.push_back(Call{"Fg_saveConfig", fg, {}, file ? file : "", result});
    return result;
}

int forward(std::string_view entry, Fg_Struct_s* fg, std::initializer_list<int64_t> args, const char* text) {
    State& s = state();
    Lock lock(s.mutex);
    int result = kInvalidHandle;
    if (InnerHandle* h = find(s, fg)) {
        const auto it = s.scripts.find(entry);
        const Script script = it == s.scripts.end() ? Script{} : it->second;
        result = script.result;
        h->lastError = script.lastError;
    }
    s.calls.push_back(Call{std::string(entry), fg, args, text ? text : "", result});
    return result;
}

void setAcquiring(Fg_Struct_s* fg, int dma, bool on) {
    State& s = state();
    Lock lock(s.mutex);
    // A negative channel is ignored, and so is a channel past the store's DMA count.
    if (InnerHandle* h = find(s, fg); h && dma >= 0) h->store.setAcquiring(unsigned(dma), on);
}

void release(Fg_Struct_s* fg) {
    // Declared before the lock, so its destructor, which frees any texts the store handed out,
    // runs after the mutex is released.
    std::unique_ptr<InnerHandle> released;  // destroyed after the lock is left
    State& s = state();
    Lock lock(s.mutex);
    // An unknown or already released handle leaves everything as it is.
    const auto it = std::find_if(s.handles.begin(), s.handles.end(), [fg](const auto& h) { return &h->fg == fg; });
    if (it == s.handles.end()) return;
    released = std::move(*it);
    s.handles.erase(it);
    // After this, any call with this address answers kInvalidHandle.
    s.byAddress.erase(fg);
}

// --- test control ---

std::vector<AccessRecord> accessLog() {
    Lock lock(state().mutex);
    return state().log.all(state().names);
}

void clearAccessLog() {
    Lock lock(state().mutex);
    state().log.clear();
}

namespace {

template <class F, class R>
R onStore(const Fg_Struct_s* fg, R otherwise, F f) {
    State& s = state();
    Lock lock(s.mutex);
    InnerHandle* h = target(s, fg);
    // Without a handle the fallback is answered: false for pokes, empty for peeks.
    return h ? f(h->store) : otherwise;
}

}  // namespace

bool pokeSigned(std::string_view name, int64_t value, unsigned dma, const Fg_Struct_s* fg) {
    return onStore(fg, false, [&](ParameterStore& st) {
        return st.poke(name, Number{Number::Signed, value, 0, 0}, dma);
    });
}

bool pokeUnsigned(std::string_view name, uint64_t value, unsigned dma, const Fg_Struct_s* fg) {
    return onStore(fg, false, [&](ParameterStore& st) {
        return st.poke(name, Number{Number::Unsigned, 0, value, 0}, dma);
    });
}

bool pokeDouble(std::string_view name, double value, const Fg_Struct_s* fg) {
    return onStore(fg, false, [&](ParameterStore& st) { return st.poke(name, Number{Number::Real, 0, 0, value}, 0); });
}

bool pokeText(std::string_view name, std::string_view value, const Fg_Struct_s* fg) {
    return onStore(fg, false, [&](ParameterStore& st) { return st.pokeText(name, value); });
}

bool pokeElement(std::string_view name, uint32_t index, uint32_t value, const Fg_Struct_s* fg) {
    return onStore(fg, false, [&](ParameterStore& st) { return st.pokeElement(name, index, value); });
}

std::optional<int64_t> peekSigned(std::string_view name, unsigned dma, const Fg_Struct_s* fg) {
    return onStore(fg, std::optional<int64_t>(), [&](ParameterStore& st) -> std::optional<int64_t> {
        const auto n = st.peek(name, dma);
        // Doubles, and unsigned values above INT64_MAX, have no int64_t answer.
        if (!n || n->kind == Number::Real || (n->kind == Number::Unsigned && n->u > uint64_t(INT64_MAX))) return {};
        return n->kind == Number::Signed ? n->i : int64_t(n->u);
    });
}

std::optional<uint64_t> peekUnsigned(std::string_view name, unsigned dma, const Fg_Struct_s* fg) {
    return onStore(fg, std::optional<uint64_t>(), [&](ParameterStore& st) -> std::optional<uint64_t> {
        const auto n = st.peek(name, dma);
        // Negative signed values have no uint64_t answer.
        if (!n || n->kind == Number::Real || (n->kind == Number::Signed && n->i < 0)) return {};
        return n->kind == Number::Signed ? uint64_t(n->i) : n->u;
    });
}

std::optional<double> peekDouble(std::string_view name, const Fg_Struct_s* fg) {
    return onStore(fg, std::optional<double>(), [&](ParameterStore& st) -> std::optional<double> {
        const auto n = st.peek(name, 0);
        // Only a Real value answers; integers are not converted.
        if (!n || n->kind != Number::Real) return {};
        return n->d;
    });
}

std::optional<std::string> peekText(std::string_view name, const Fg_Struct_s* fg) {
    return onStore(fg, std::optional<std::string>(), [&](ParameterStore& st) { return st.peekText(name); });
}

std::optional<uint32_t> peekElement(std::string_view name, uint32_t index, const Fg_Struct_s* fg) {
    return onStore(fg, std::optional<uint32_t>(), [&](ParameterStore& st) { return st.peekElement(name, index); });
}

void injectFailure(std::string_view name, int code, Op op, int times) {
    // A count of 0 would never fire, so it is not stored.
    if (times == 0) return;
    Lock lock(state().mutex);
    state().failures.push_back(Failure{std::string(name), code, op, times});
}

void clearFailures() {
    Lock lock(state().mutex);
    state().failures.clear();
}

void failNextInit(int lastError, int times) {
    Lock lock(state().mutex);
    // Replaces any pending count. A times of 0 or less turns init failures off, since initHandle
    // checks initFailures > 0.
    state().initFailures = times;
    state().initFailureCode = lastError;
}

int liveHandleCount() {
    Lock lock(state().mutex);
    return int(state().handles.size());
}

const Fg_Struct_s* newestHandle() {
    Lock lock(state().mutex);
    return state().handles.empty() ? nullptr : &state().handles.back()->fg;
}

std::vector<Call> calls() {
    Lock lock(state().mutex);
    return state().calls;
}

void clearCalls() {
    Lock lock(state().mutex);
    state().calls.clear();
}

void scriptResult(std::string_view entry, int result, int lastError) {
    Lock lock(state().mutex);
    // Replaces an earlier script for the same entry.
    state().scripts.insert_or_assign(std::string(entry), Script{result, lastError});
}

void setAccessHook(std::function<void(const AccessRecord&)> hook) {
    Lock lock(state().mutex);
    // An empty function clears the hook.
    state().hook = hook ? std::make_shared<const Hook>(std::move(hook)) : nullptr;
}

void setWideType2Reads(bool on) {
    Lock lock(state().mutex);
    state().wideType2Reads = on;
}

// Clears test settings and records, but keeps live handles and the name table.
void reset() {
    State& s = state();
    Lock lock(s.mutex);
    s.initLastError = 0;
    s.initFailures = 0;
    s.initFailureCode = 0;
    s.log.clear();
    s.failures.clear();
    s.scripts.clear();
    s.calls.clear();
    s.hook = nullptr;
    s.wideType2Reads = false;
}

}  // namespace kelo::sim::host
