// State of the host stand-in: live inner handles, the access log, scripted
// answers and injected failures, and the test control API over them.
#include "host.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kelo_sim/hostlib_control.h"
#include "kelo_sim/hw_control.h"
#include "store.h"
#include "tree.h"

namespace kelo::sim::host {
namespace {

// The inner handle: the record handed out starts with the Fg_Struct_s.
struct InnerHandle {
    explicit InnerHandle(const Design& design) : store(design), tree(store) {}

    Fg_Struct_s fg{};
    ParameterStore store;
    DesignTree tree;
    int lastError = 0;
};

struct Failure {
    std::string name;
    int code;
    Op op;
    int times;  // negative: for ever
};

struct Script {
    int result = 0;
    int lastError = 0;
};

struct State {
    std::mutex mutex;
    std::vector<std::unique_ptr<InnerHandle>> handles;  // in creation order
    int initLastError = 0;
    int initFailures = 0;
    int initFailureCode = 0;
    std::vector<AccessRecord> log;
    std::vector<Failure> failures;
    std::map<std::string, Script, std::less<>> scripts;
    std::vector<Call> calls;
    std::function<void(const AccessRecord&)> hook;
};

State& state() {
    static State s;
    return s;
}

using Lock = std::lock_guard<std::mutex>;

InnerHandle* find(State& s, const Fg_Struct_s* fg) {
    if (!fg) return nullptr;
    for (const auto& h : s.handles)
        if (&h->fg == fg) return h.get();
    return nullptr;
}

// The named handle, or the newest live one for null.
InnerHandle* target(State& s, const Fg_Struct_s* fg) {
    if (fg) return find(s, fg);
    return s.handles.empty() ? nullptr : s.handles.back().get();
}

// The injected failure code for an access, 0 for none; counts it down.
int injected(State& s, std::string_view name, Op op) {
    for (auto it = s.failures.begin(); it != s.failures.end(); ++it) {
        if (it->name != name || !(int(it->op) & int(op))) continue;
        const int code = it->code;
        if (it->times > 0 && --it->times == 0) s.failures.erase(it);
        return code;
    }
    return 0;
}

// Runs the test's hook outside the state lock, never nested on one thread.
void runHook(const AccessRecord& access) {
    thread_local bool running = false;
    if (running) return;
    std::function<void(const AccessRecord&)> hook;
    {
        Lock lock(state().mutex);
        hook = state().hook;
    }
    if (!hook) return;
    running = true;
    struct Clear {
        ~Clear() { running = false; }
    } clear;
    hook(access);
}

// Logs a finished access and runs the hook; answers the access's result.
int finish(State& s, std::unique_lock<std::mutex>& lock, AccessRecord access) {
    s.log.push_back(access);
    lock.unlock();
    runHook(access);
    return access.result;
}

template <class Body>
int typedAccess(std::string_view entry, Fg_Struct_s* fg, int id, unsigned dma, int type, Body body) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    AccessRecord a{std::string(entry), {}, id, dma, type, {}, 0, 0, fg};
    InnerHandle* h = find(s, fg);
    if (!h) {
        a.result = kInvalidHandle;
    } else {
        Transfer t;
        a.result = body(*h, t);
        a.name = std::move(t.name);
        a.value = std::move(t.value);
        a.number = t.number;
        h->lastError = a.result;
    }
    return finish(s, lock, std::move(a));
}

}  // namespace

int64_t arg(float value) { return std::bit_cast<uint32_t>(value); }

Fg_Struct_s* initHandle(std::string_view entry, const char* designName, QORdevice* board, fpga_design* design,
                        std::initializer_list<int64_t> args) {
    const Design* d = designOf(design);
    State& s = state();
    Fg_Struct_s* created = nullptr;
    {
        Lock lock(s.mutex);
        if (s.initFailures > 0) {
            --s.initFailures;
            s.initLastError = s.initFailureCode;
        } else if (!d) {
            s.initLastError = kNoDesign;
        } else {
            s.handles.push_back(std::make_unique<InnerHandle>(*d));
            created = &s.handles.back()->fg;
            s.initLastError = 0;
        }
        s.calls.push_back(Call{std::string(entry), created, args, designName ? designName : "", created ? 0 : s.initLastError});
    }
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
    State& s = state();
    std::unique_lock lock(s.mutex);
    AccessRecord a{"Fg_getParameterIdByName", name ? name : "", 0, 0, 0, {}, 0, 0, fg};
    if (const InnerHandle* h = find(s, fg); h && name) a.id = a.result = h->store.idOf(name);
    return finish(s, lock, std::move(a));
}

int setTyped(Fg_Struct_s* fg, int id, const void* value, unsigned dma, int type) {
    return typedAccess("Fg_setParameterWithType", fg, id, dma, type, [&](InnerHandle& h, Transfer& t) {
        const int code = injected(state(), h.store.nameOf(id), Op::Set);
        const int result = h.store.set(id, value, dma, type, code == 0, t);
        return code ? code : result;
    });
}

int getTyped(Fg_Struct_s* fg, int id, void* value, unsigned dma, int type) {
    return typedAccess("Fg_getParameterWithType", fg, id, dma, type, [&](InnerHandle& h, Transfer& t) {
        if (const int code = injected(state(), h.store.nameOf(id), Op::Get)) {
            t.name = h.store.nameOf(id);
            return code;
        }
        return h.store.get(id, value, dma, type, t);
    });
}

int freeString(Fg_Struct_s* fg, int id, void* text, unsigned dma, int type) {
    return typedAccess("Fg_freeParameterStringWithType", fg, id, dma, type, [&](InnerHandle& h, Transfer& t) {
        t.name = h.store.nameOf(id);
        return h.store.freeString(text, type);
    });
}

RegisterInfo* designTree(Fg_Struct_s* fg, unsigned index) {
    State& s = state();
    Lock lock(s.mutex);
    const InnerHandle* h = find(s, fg);
    return h && index == 0 ? h->tree.head() : nullptr;
}

int saveConfig(Fg_Struct_s* fg, const char* file) {
    State& s = state();
    Lock lock(s.mutex);
    int result = kInvalidHandle;
    if (InnerHandle* h = find(s, fg)) {
        result = kNullValue;
        if (file) {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << "# host configuration\n" << h->store.configuration();
            out.close();
            result = out ? 0 : kWriteFailed;
        }
        h->lastError = result;
    }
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
    if (InnerHandle* h = find(s, fg); h && dma >= 0) h->store.setAcquiring(unsigned(dma), on);
}

void release(Fg_Struct_s* fg) {
    std::unique_ptr<InnerHandle> released;  // destroyed after the lock is left
    State& s = state();
    Lock lock(s.mutex);
    const auto it = std::find_if(s.handles.begin(), s.handles.end(), [fg](const auto& h) { return &h->fg == fg; });
    if (it == s.handles.end()) return;
    released = std::move(*it);
    s.handles.erase(it);
}

// --- test control ---

std::vector<AccessRecord> accessLog() {
    Lock lock(state().mutex);
    return state().log;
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
    return h ? f(h->store) : otherwise;
}

}  // namespace

bool pokeSigned(std::string_view name, int64_t value, unsigned dma, const Fg_Struct_s* fg) {
    return onStore(fg, false, [&](ParameterStore& st) { return st.poke(name, Number{Number::Signed, value, 0, 0}, dma); });
}

bool pokeUnsigned(std::string_view name, uint64_t value, unsigned dma, const Fg_Struct_s* fg) {
    return onStore(fg, false, [&](ParameterStore& st) { return st.poke(name, Number{Number::Unsigned, 0, value, 0}, dma); });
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
        if (!n || n->kind == Number::Real || (n->kind == Number::Unsigned && n->u > uint64_t(INT64_MAX))) return {};
        return n->kind == Number::Signed ? n->i : int64_t(n->u);
    });
}

std::optional<uint64_t> peekUnsigned(std::string_view name, unsigned dma, const Fg_Struct_s* fg) {
    return onStore(fg, std::optional<uint64_t>(), [&](ParameterStore& st) -> std::optional<uint64_t> {
        const auto n = st.peek(name, dma);
        if (!n || n->kind == Number::Real || (n->kind == Number::Signed && n->i < 0)) return {};
        return n->kind == Number::Signed ? uint64_t(n->i) : n->u;
    });
}

std::optional<double> peekDouble(std::string_view name, const Fg_Struct_s* fg) {
    return onStore(fg, std::optional<double>(), [&](ParameterStore& st) -> std::optional<double> {
        const auto n = st.peek(name, 0);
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
    state().scripts.insert_or_assign(std::string(entry), Script{result, lastError});
}

void setAccessHook(std::function<void(const AccessRecord&)> hook) {
    Lock lock(state().mutex);
    state().hook = std::move(hook);
}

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
}

}  // namespace kelo::sim::host
