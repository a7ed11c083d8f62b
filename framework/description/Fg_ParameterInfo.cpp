/*
 * Builds, for each port, a tree of parameter description records, with every record, children
 * array and copied text it makes taken from that port's own block arena. Top-level groups form the
 * port's list through next and prev; groups and parameters under a parent go into the parent's
 * growable children array. Texts are either kept as the caller's pointers (Texts::lasting) or
 * copied into the arena. init clears a port and opens it, finalize closes it to additions, and
 * destroy frees all its blocks at once. Enumeration entries are filled in after addInfoEnum, one
 * at a time through addEnumNameValue.
 */
#include "description/Fg_ParameterInfo.h"

#include <cstring>
#include <functional>
#include <new>

#include "wrapper/ErrorCodes.h"

namespace {

// Size of a block's data area; a larger single request gets a block of exactly its own size.
constexpr std::size_t kArenaBlockSize = 4096;

// The mask only works for power-of-two alignments; e.g. alignUp(13, 8) = 20 & ~7 = 16.
std::size_t alignUp(std::size_t value, std::size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

}  // namespace

// The source gives up its block chain, so only this arena's destructor frees those blocks.
Fg_ParameterInfo::Arena::Arena(Arena&& other) noexcept : newest(other.newest), used(other.used) {
    other.newest = nullptr;
    other.used = 0;
}

Fg_ParameterInfo::Arena::~Arena() { clear(); }

// Not zeroed: records and arrays clear themselves, texts are copied in whole.
unsigned char* Fg_ParameterInfo::Arena::startBlock(std::size_t size) {
    // Header and data area share one allocation, and the data starts right after the header, which
    // is where allocate and owns find it (block + 1).
    auto* memory = static_cast<unsigned char*>(::operator new(sizeof(Block) + size));
    // Older blocks stay in the chain untouched, so every pointer handed out earlier stays valid;
    // any room left in the previous block is abandoned because used restarts at 0.
    newest = new (memory) Block{newest, size};
    used = 0;
    return memory + sizeof(Block);
}

void* Fg_ParameterInfo::Arena::allocate(std::size_t size, std::size_t alignment) {
    // The newest block's data area, or null before the first block.
    unsigned char* data = newest != nullptr ? reinterpret_cast<unsigned char*>(newest + 1) : nullptr;
    std::size_t start = 0;
    if (data != nullptr) {
        const auto address = reinterpret_cast<std::uintptr_t>(data);
        // Aligns the absolute address rather than the offset; e.g. data at 0x1010, used 5,
        // alignment 8: 0x1015 rounds to 0x1018, so start is 8.
        start = alignUp(address + used, alignment) - address;
    }
    // With no block yet, or when the aligned request would pass the block's end, a new block is
    // started and the request goes at its start.
    if (data == nullptr || start + size > newest->size) {
        // A request larger than a block gets a block of its own.
        data = startBlock(size > kArenaBlockSize ? size : kArenaBlockSize);
        start = 0;
    }
    // used marks the end of this request, where the next one starts looking.
    used = start + size;
    return data + start;
}

void Fg_ParameterInfo::Arena::reserve(std::size_t size) {
    // Starts a block of exactly `size` when the current one lacks room for `size` more bytes, so
    // that a known batch of records and arrays lands in one block; with room already there it does
    // nothing.
    if (newest == nullptr || used + size > newest->size) startBlock(size);
}

char* Fg_ParameterInfo::Arena::copyText(const char* text) {
    // A null text stays null, so optional texts such as a unit may be absent.
    if (text == nullptr) return nullptr;
    // One more for the terminating zero, which is copied too.
    const std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(allocate(size, 1));
    std::memcpy(copy, text, size);
    return copy;
}

bool Fg_ParameterInfo::Arena::owns(const void* memory) const {
    const auto* byte = static_cast<const unsigned char*>(memory);
    // Walks every block, newest first, so the cost grows with the number of blocks.
    for (const Block* block = newest; block != nullptr; block = block->previous) {
        const auto* data = reinterpret_cast<const unsigned char*>(block + 1);
        // std::less_equal and std::less give a total order even for pointers into unrelated
        // allocations, where the built-in operators do not; the data area is the half-open range
        // [data, data + size).
        if (std::less_equal<>()(data, byte) && std::less<>()(byte, data + block->size)) return true;
    }
    return false;
}

void Fg_ParameterInfo::Arena::clear() {
    // Each header sits at the start of its allocation, so deleting it frees its data too; blocks
    // go newest to oldest along previous.
    while (newest != nullptr) {
        Block* previous = newest->previous;
        ::operator delete(static_cast<void*>(newest));
        newest = previous;
    }
    // With newest null again, the next allocate starts a fresh block.
    used = 0;
}

namespace {

using Arena = Fg_ParameterInfo::Arena;
using Texts = Fg_ParameterInfo::Texts;

// The text a record holds: the caller's own when it lasts, else a copy.
char* keepText(Arena& arena, const char* text, Texts texts) {
    // The const is cast away because the record's text fields are plain char*; a null text stays
    // null either way.
    return texts == Texts::lasting ? const_cast<char*>(text) : arena.copyText(text);
}

// `count` zero-filled elements.
template <class T>
T* newArray(Arena& arena, std::size_t count) {
    // At least one element is allocated so a zero count still yields a usable pointer, but only
    // `count` elements are zeroed.
    void* memory = arena.allocate(sizeof(T) * (count > 0 ? count : 1), alignof(T));
    std::memset(memory, 0, sizeof(T) * count);
    return static_cast<T*>(memory);
}

// A zero-filled record: every field and value-area word the kind does not
// set reads 0 or null.
RegisterInfo* newRecord(Arena& arena, int32_t type, int32_t port) {
    // Zeroing leaves next, prev, depth, children, childCount and nextChildIndex at 0 or null until
    // set.
    auto* record = static_cast<RegisterInfo*>(arena.allocate(sizeof(RegisterInfo), alignof(RegisterInfo)));
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->type = type;
    record->port = port;
    return record;
}

// A group's children array is preceded by its room (the host sees only the
// array). A group made without a child count gets room for one child first
// and twice the room whenever it is full; the children then move to the new
// array. Every array handed out stays valid until the port is destroyed (the
// host reads them in place).
struct ChildrenRoom {
    // Capacity, in child pointers, of the array right after this header.
    std::size_t slots;
};
// Keeps the array that follows the header aligned for pointers.
static_assert(sizeof(ChildrenRoom) % alignof(RegisterInfo*) == 0);

RegisterInfo** newChildren(Arena& arena, std::size_t slots) {
    void* memory = arena.allocate(sizeof(ChildrenRoom) + sizeof(RegisterInfo*) * slots, alignof(ChildrenRoom));
    // The caller gets the pointer past the header, so roomOf steps back one header to read the
    // capacity; the slots themselves are not zeroed, only the first childCount are read.
    auto* room = new (memory) ChildrenRoom{slots};
    return reinterpret_cast<RegisterInfo**>(room + 1);
}

std::size_t roomOf(RegisterInfo** children) {
    // A group without an array has room 0, so its first linkChild makes one.
    return children == nullptr ? 0 : (reinterpret_cast<ChildrenRoom*>(children) - 1)->slots;
}

// Appends `child` to the group's children array.
void linkChild(Arena& arena, RegisterInfo* group, RegisterInfo* child) {
    auto& g = group->value.group;
    const auto count = static_cast<std::size_t>(g.childCount);
    // Indices come from nextChildIndex, a counter kept apart from childCount.
    child->index = g.nextChildIndex++;
    // When full, the array grows to twice its room (0 to 1, 1 to 2, 2 to 4, 4 to 8); the old array
    // is left in the arena, not freed.
    if (count == roomOf(g.children)) {
        RegisterInfo** children = newChildren(arena, count == 0 ? 1 : 2 * count);
        // Carries the existing child pointers over to the new array.
        if (count > 0) std::memcpy(children, g.children, sizeof(RegisterInfo*) * count);
        g.children = children;
    }
    g.children[count] = child;
    ++g.childCount;
}

}  // namespace

Fg_ParameterInfo::Fg_ParameterInfo(int32_t portCount)
    : portCount(portCount > 0 ? portCount : 0), ports(static_cast<std::size_t>(this->portCount)) {}

Fg_ParameterInfo::~Fg_ParameterInfo() = default;

void Fg_ParameterInfo::init(int32_t port) {
    // An out-of-range port is ignored without a result.
    if (port < 0 || port >= portCount) return;
    // Frees the port's previous records first, then resets head and finalized so the port accepts
    // records again.
    destroy(port);
    ports[port].head = nullptr;
    ports[port].finalized = false;
}

void Fg_ParameterInfo::destroy(int32_t port) {
    if (port < 0 || port >= portCount) return;
    ports[port].arena.clear();
}

void Fg_ParameterInfo::finalize(int32_t port) {
    // From here on acceptingPort refuses the port until the next init.
    if (port >= 0 && port < portCount) ports[port].finalized = true;
}

void Fg_ParameterInfo::reserve(int32_t port, std::size_t records, std::size_t groups, std::size_t childSlots) {
    // Bytes for the records, one children header per group and the child pointer slots, with no
    // allowance for alignment padding.
    if (Port* owner = acceptingPort(port))
        owner->arena.reserve(records * sizeof(RegisterInfo) + groups * sizeof(ChildrenRoom) +
                             childSlots * sizeof(RegisterInfo*));
}

RegisterInfo* Fg_ParameterInfo::getRegisterInfo(int32_t port) const {
    // The newest top-level group of the port, or null for a port out of range.
    return port >= 0 && port < portCount ? ports[port].head : nullptr;
}

RegisterInfo* Fg_ParameterInfo::getNextRegisterInfo(const RegisterInfo* record, int32_t port) const {
    if (port < 0 || port >= portCount) return nullptr;
    // A null record starts at the head; otherwise next is followed, which links top-level groups
    // only, since children are reached through their group's array.
    return record == nullptr ? ports[port].head : record->next;
}

Fg_ParameterInfo::Port* Fg_ParameterInfo::acceptingPort(int32_t port) {
    // The one gate for every addition: the port is in range and not finalized.
    if (port < 0 || port >= portCount || ports[port].finalized) return nullptr;
    return &ports[port];
}

RegisterInfo* Fg_ParameterInfo::addGroupInfo(int32_t port, RegisterInfo* parent, const char* label, Texts texts,
                                             int32_t children) {
    Port* owner = acceptingPort(port);
    // A parent, when given, must be a group; a null label is refused.
    if (owner == nullptr || label == nullptr || (parent != nullptr && parent->type != RI_GROUP)) return nullptr;
    Arena& arena = owner->arena;
    RegisterInfo* record = newRecord(arena, RI_GROUP, port);
    record->label = keepText(arena, label, texts);
    // A positive count sizes the children array up front; otherwise the first linkChild makes room
    // for one.
    if (children > 0) record->value.group.children = newChildren(arena, std::size_t(children));
    if (parent == nullptr) {
        // Pushed at the front, so the port's list runs from the newest top-level group to the
        // oldest.
        record->next = owner->head;
        if (owner->head != nullptr) owner->head->prev = record;
        owner->head = record;
    } else {
        // One level below the parent; top-level groups keep the zeroed depth 0.
        record->depth = parent->depth + 1;
        // The parent's label lives as long as the port when the parent is
        // the port's own (or lasts anyway).
        const bool parentLasts = texts == Texts::lasting || parent->port == port;
        // A parent on another port lives in that port's arena, which can be cleared on its own, so
        // its label is copied here unless the texts last anyway.
        record->parentLabel = keepText(arena, parent->label, parentLasts ? Texts::lasting : Texts::copied);
        // Any grown children array comes from this port's arena, even when the parent belongs to
        // another port.
        linkChild(arena, parent, record);
    }
    return record;
}

RegisterInfo* Fg_ParameterInfo::addParameter(int32_t type, RegisterInfo* parent, const char* label, const char* name,
                                             int32_t access, int32_t level, int32_t published, const char* unit,
                                             int32_t id, int32_t port, Texts texts) {
    Port* owner = acceptingPort(port);
    // A parameter always needs a group as parent; top-level parameters are refused.
    if (owner == nullptr || parent == nullptr || parent->type != RI_GROUP || label == nullptr || name == nullptr)
        return nullptr;
    Arena& arena = owner->arena;
    RegisterInfo* record = newRecord(arena, type, port);
    record->label = keepText(arena, label, texts);
    record->name = keepText(arena, name, texts);
    record->unit = keepText(arena, unit, texts);
    record->access = access;
    record->level = level;
    record->published = published;
    record->id = id;
    linkChild(arena, parent, record);
    return record;
}

RegisterInfo* Fg_ParameterInfo::addInfo(int32_t type, RegisterInfo* parent, const char* label, const char* name,
                                        const RegisterInfoValue& value, int32_t access, int32_t level,
                                        int32_t published, const char* unit, int32_t id, int32_t port, Texts texts) {
    // A negative entry count is refused before any record is made.
    if (type == RI_ENUM && value.enumeration.entryCount < 0) return nullptr;
    RegisterInfo* r = addParameter(type, parent, label, name, access, level, published, unit, id, port, texts);
    if (r == nullptr) return nullptr;
    // addParameter succeeded, so the port is known to be in range here.
    Arena& arena = ports[port].arena;
    auto& v = r->value;
    switch (type) {
    // Scalar kinds copy their whole value member from the caller.
    case RI_UINT: v.u32 = value.u32; break;
    case RI_INT: v.i32 = value.i32; break;
    case RI_UINT64: v.u64 = value.u64; break;
    case RI_INT64: v.i64 = value.i64; break;
    case RI_DOUBLE: v.dbl = value.dbl; break;
    case RI_UINT_FIELD:
        // Only min, max and elementCount come from the caller; the fourth member is set to 0 and
        // the fifth repeats min.
        v.u32Field = {value.u32Field.min, value.u32Field.max, value.u32Field.elementCount, 0, value.u32Field.min};
        break;
    case RI_INT_FIELD:
        v.i32Field = {value.i32Field.min, value.i32Field.max, value.i32Field.elementCount, 0, value.i32Field.min};
        break;
    case RI_DOUBLE_FIELD:
        v.dblField = {value.dblField.min, value.dblField.max, value.dblField.elementCount, 0, value.dblField.min};
        break;
    case RI_STRING: v.string.defaultText = keepText(arena, value.string.defaultText, texts); break;
    case RI_ENUM: {
        const int32_t count = value.enumeration.entryCount;
        v.enumeration.entryCount = count;
        const auto& given = value.enumeration;
        // The caller's arrays are used in place only when texts last and all three are given;
        // addEnumNameValue then refuses to write them, since the arena does not own them.
        if (texts == Texts::lasting && given.entryLabels != nullptr && given.entryValues != nullptr &&
            given.entryNames != nullptr) {
            v.enumeration.entryLabels = given.entryLabels;
            v.enumeration.entryValues = given.entryValues;
            v.enumeration.entryNames = given.entryNames;
            break;
        }
        // Otherwise zero-filled arrays of entryCount slots, whose labels and names stay null until
        // addEnumNameValue fills them; a count of 0 still allocates one slot.
        v.enumeration.entryLabels = newArray<char*>(arena, std::size_t(count));
        v.enumeration.entryValues = newArray<int32_t>(arena, std::size_t(count));
        v.enumeration.entryNames = newArray<char*>(arena, std::size_t(count));
        break;
    }
    // Any other type keeps a zeroed value area.
    default: break;
    }
    return r;
}

namespace {

// A value part with one member set, the rest zero.
template <auto Member, class... T>
RegisterInfoValue valueWith(T... parts) {
    // Value-initialized, so every member other than Member reads zero.
    RegisterInfoValue value{};
    // The parts brace-initialize the chosen member in order; e.g. u32 gets {min, max, inc}.
    value.*Member = {parts...};
    return value;
}

}  // namespace

RegisterInfo* Fg_ParameterInfo::addInfoUInt(RegisterInfo* parent, const char* label, const char* name, uint32_t min,
                                            uint32_t max, uint32_t inc, int32_t access, int32_t level,
                                            int32_t published, const char* unit, int32_t id, int32_t port) {
    // The texts argument is left out, so the default from the declaration applies, as in each
    // addInfo helper below.
    return addInfo(RI_UINT, parent, label, name, valueWith<&RegisterInfoValue::u32>(min, max, inc), access, level,
                   published, unit, id, port);
}

RegisterInfo* Fg_ParameterInfo::addInfoInt(RegisterInfo* parent, const char* label, const char* name, int32_t min,
                                           int32_t max, int32_t inc, int32_t access, int32_t level, int32_t published,
                                           const char* unit, int32_t id, int32_t port) {
    return addInfo(RI_INT, parent, label, name, valueWith<&RegisterInfoValue::i32>(min, max, inc), access, level,
                   published, unit, id, port);
}

RegisterInfo* Fg_ParameterInfo::addInfoUInt64(RegisterInfo* parent, const char* label, const char* name, uint64_t min,
                                              uint64_t max, uint64_t inc, int32_t access, int32_t level,
                                              int32_t published, const char* unit, int32_t id, int32_t port) {
    return addInfo(RI_UINT64, parent, label, name, valueWith<&RegisterInfoValue::u64>(min, max, inc), access, level,
                   published, unit, id, port);
}

RegisterInfo* Fg_ParameterInfo::addInfoInt64(RegisterInfo* parent, const char* label, const char* name, int64_t min,
                                             int64_t max, int64_t inc, int32_t access, int32_t level, int32_t published,
                                             const char* unit, int32_t id, int32_t port) {
    return addInfo(RI_INT64, parent, label, name, valueWith<&RegisterInfoValue::i64>(min, max, inc), access, level,
                   published, unit, id, port);
}

RegisterInfo* Fg_ParameterInfo::addInfoDouble(RegisterInfo* parent, const char* label, const char* name, double min,
                                              double max, double inc, int32_t access, int32_t level, int32_t published,
                                              const char* unit, int32_t id, int32_t port) {
    return addInfo(RI_DOUBLE, parent, label, name, valueWith<&RegisterInfoValue::dbl>(min, max, inc), access, level,
                   published, unit, id, port);
}

RegisterInfo* Fg_ParameterInfo::addInfoUIntField(RegisterInfo* parent, const char* label, const char* name,
                                                 int32_t elementCount, uint32_t min, uint32_t max, uint32_t,
                                                 int32_t access, int32_t level, int32_t published, const char* unit,
                                                 int32_t id, int32_t port) {
    // The increment parameter is unnamed and not used; addInfo copies min, max and elementCount
    // out of this value.
    return addInfo(RI_UINT_FIELD, parent, label, name,
                   valueWith<&RegisterInfoValue::u32Field>(min, max, elementCount, 0, min), access, level, published,
                   unit, id, port);
}

RegisterInfo* Fg_ParameterInfo::addInfoIntField(RegisterInfo* parent, const char* label, const char* name,
                                                int32_t elementCount, int32_t min, int32_t max, int32_t, int32_t access,
                                                int32_t level, int32_t published, const char* unit, int32_t id,
                                                int32_t port) {
    return addInfo(RI_INT_FIELD, parent, label, name,
                   valueWith<&RegisterInfoValue::i32Field>(min, max, elementCount, 0, min), access, level, published,
                   unit, id, port);
}

RegisterInfo* Fg_ParameterInfo::addInfoDoubleField(RegisterInfo* parent, const char* label, const char* name,
                                                   int32_t elementCount, double min, double max, double, int32_t access,
                                                   int32_t level, int32_t published, const char* unit, int32_t id,
                                                   int32_t port) {
    return addInfo(RI_DOUBLE_FIELD, parent, label, name,
                   valueWith<&RegisterInfoValue::dblField>(min, max, elementCount, 0, min), access, level, published,
                   unit, id, port);
}

RegisterInfo* Fg_ParameterInfo::addInfoString(RegisterInfo* parent, const char* label, const char* name,
                                              const char* defaultText, int32_t access, int32_t level, int32_t published,
                                              const char* unit, int32_t id, int32_t port) {
    RegisterInfoValue value{};
    // Stored as char* only to travel in the value; addInfo copies it unless texts last.
    value.string.defaultText = const_cast<char*>(defaultText);
    return addInfo(RI_STRING, parent, label, name, value, access, level, published, unit, id, port);
}

RegisterInfo* Fg_ParameterInfo::addInfoEnum(RegisterInfo* parent, const char* label, const char* name,
                                            int32_t entryCount, int32_t access, int32_t level, int32_t published,
                                            const char* unit, int32_t id, int32_t port) {
    RegisterInfoValue value{};
    value.enumeration.entryCount = entryCount;
    // Only the count is passed; addInfo makes the entry arrays.
    return addInfo(RI_ENUM, parent, label, name, value, access, level, published, unit, id, port);
}

int Fg_ParameterInfo::addEnumNameValue(RegisterInfo* record, int32_t i, const char* label, int32_t value,
                                       const char* name) {
    // Every refusal returns kErrBufferTooSmall, including a wrong type or an index outside [0,
    // entryCount); name may be null and then stays null.
    if (record == nullptr || record->type != RI_ENUM || label == nullptr || i < 0 ||
        i >= record->value.enumeration.entryCount || record->port < 0 || record->port >= portCount)
        return kelo::errors::kErrBufferTooSmall;
    auto& e = record->value.enumeration;
    Arena& arena = ports[record->port].arena;
    // Shared arrays are never written.
    if (!arena.owns(e.entryLabels)) return kelo::errors::kErrBufferTooSmall;
    // Label and name are always copied into the arena, whatever Texts the record was made with.
    e.entryLabels[i] = arena.copyText(label);
    e.entryNames[i] = arena.copyText(name);
    e.entryValues[i] = value;
    return 0;
}

RegisterInfo* findRegisterInfoByParamId(RegisterInfo* start, int32_t id) {
    // Walks the next chain from start, comparing ids of non-group records and searching each
    // group's children depth-first in child order; groups' own ids are never compared, and the
    // first match wins.
    for (RegisterInfo* current = start; current != nullptr; current = current->next) {
        if (current->type != RI_GROUP) {
            if (current->id == id) return current;
            continue;
        }
        const auto& g = current->value.group;
        for (int32_t i = 0; i < g.childCount; ++i) {
            RegisterInfo* child = g.children[i];
            // Empty child slots are skipped.
            if (child == nullptr) continue;
            if (RegisterInfo* found = findRegisterInfoByParamId(child, id)) return found;
        }
    }
    return nullptr;
}
