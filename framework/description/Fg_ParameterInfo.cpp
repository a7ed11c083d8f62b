#include "description/Fg_ParameterInfo.h"

#include <cstring>

#include "wrapper/ErrorCodes.h"

namespace {

char* copyText(const char* text) {
    if (text == nullptr)
        return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

// A zero-filled record: every field and value-area word the kind does not
// set reads 0 or null.
RegisterInfo* newRecord(int32_t type, int32_t port) {
    auto* record = new RegisterInfo;
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->type = type;
    record->port = port;
    return record;
}

// Appends `child` to the group's children array, which is replaced by a new
// one-larger array: the host reads the array in place.
void linkChild(RegisterInfo* group, RegisterInfo* child) {
    auto& g = group->value.group;
    auto** children = new RegisterInfo*[g.childCount + 1];
    child->index = g.nextChildIndex++;
    if (g.childCount > 0)
        std::memcpy(children, g.children, sizeof(RegisterInfo*) * g.childCount);
    children[g.childCount] = child;
    delete[] g.children;
    g.children = children;
    ++g.childCount;
}

} // namespace

void Fg_ParameterInfo::RecordDeleter::operator()(RegisterInfo* record) const {
    delete[] record->label;
    delete[] record->name;
    delete[] record->unit;
    delete[] record->parentLabel;
    switch (record->type) {
    case RI_GROUP:
        delete[] record->value.group.children;
        break;
    case RI_STRING:
        delete[] record->value.string.defaultText;
        break;
    case RI_ENUM: {
        auto& e = record->value.enumeration;
        for (int32_t i = 0; i < e.entryCount; ++i) {
            delete[] e.entryLabels[i];
            delete[] e.entryNames[i];
        }
        delete[] e.entryLabels;
        delete[] e.entryValues;
        delete[] e.entryNames;
        break;
    }
    default:
        break;
    }
    delete record;
}

Fg_ParameterInfo::Fg_ParameterInfo(int32_t portCount)
    : portCount(portCount > 0 ? portCount : 0), ports(static_cast<std::size_t>(this->portCount)) {}

Fg_ParameterInfo::~Fg_ParameterInfo() = default;

void Fg_ParameterInfo::init(int32_t port) {
    if (port < 0 || port >= portCount)
        return;
    destroy(port);
    ports[port].head = nullptr;
    ports[port].finalized = false;
}

void Fg_ParameterInfo::destroy(int32_t port) {
    if (port < 0 || port >= portCount)
        return;
    ports[port].ownedRecords.clear();
}

void Fg_ParameterInfo::finalize(int32_t port) {
    if (port >= 0 && port < portCount)
        ports[port].finalized = true;
}

RegisterInfo* Fg_ParameterInfo::getRegisterInfo(int32_t port) const {
    return port >= 0 && port < portCount ? ports[port].head : nullptr;
}

RegisterInfo* Fg_ParameterInfo::getNextRegisterInfo(const RegisterInfo* record, int32_t port) const {
    if (port < 0 || port >= portCount)
        return nullptr;
    return record == nullptr ? ports[port].head : record->next;
}

Fg_ParameterInfo::Port* Fg_ParameterInfo::acceptingPort(int32_t port) {
    if (port < 0 || port >= portCount || ports[port].finalized)
        return nullptr;
    return &ports[port];
}

RegisterInfo* Fg_ParameterInfo::addGroupInfo(int32_t port, RegisterInfo* parent, const char* label) {
    Port* owner = acceptingPort(port);
    if (owner == nullptr || label == nullptr || (parent != nullptr && parent->type != RI_GROUP))
        return nullptr;
    OwnedRecord owned(newRecord(RI_GROUP, port));
    RegisterInfo* record = owned.get();
    owner->ownedRecords.push_back(std::move(owned));
    record->label = copyText(label);
    if (parent == nullptr) {
        record->next = owner->head;
        if (owner->head != nullptr)
            owner->head->prev = record;
        owner->head = record;
    } else {
        record->depth = parent->depth + 1;
        record->parentLabel = copyText(parent->label);
        linkChild(parent, record);
    }
    return record;
}

RegisterInfo* Fg_ParameterInfo::addParameter(int32_t type, RegisterInfo* parent, const char* label,
                                             const char* name, int32_t access, int32_t level, int32_t published,
                                             const char* unit, int32_t id, int32_t port) {
    Port* owner = acceptingPort(port);
    if (owner == nullptr || parent == nullptr || parent->type != RI_GROUP || label == nullptr || name == nullptr)
        return nullptr;
    OwnedRecord owned(newRecord(type, port));
    RegisterInfo* record = owned.get();
    owner->ownedRecords.push_back(std::move(owned));
    record->label = copyText(label);
    record->name = copyText(name);
    record->unit = copyText(unit);
    record->access = access;
    record->level = level;
    record->published = published;
    record->id = id;
    linkChild(parent, record);
    return record;
}

RegisterInfo* Fg_ParameterInfo::addInfoUInt(RegisterInfo* parent, const char* label, const char* name, uint32_t min,
                                            uint32_t max, uint32_t inc, int32_t access, int32_t level,
                                            int32_t published, const char* unit, int32_t id, int32_t port) {
    RegisterInfo* r = addParameter(RI_UINT, parent, label, name, access, level, published, unit, id, port);
    if (r != nullptr)
        r->value.u32 = {min, max, inc};
    return r;
}

RegisterInfo* Fg_ParameterInfo::addInfoInt(RegisterInfo* parent, const char* label, const char* name, int32_t min,
                                           int32_t max, int32_t inc, int32_t access, int32_t level,
                                           int32_t published, const char* unit, int32_t id, int32_t port) {
    RegisterInfo* r = addParameter(RI_INT, parent, label, name, access, level, published, unit, id, port);
    if (r != nullptr)
        r->value.i32 = {min, max, inc};
    return r;
}

RegisterInfo* Fg_ParameterInfo::addInfoUInt64(RegisterInfo* parent, const char* label, const char* name,
                                              uint64_t min, uint64_t max, uint64_t inc, int32_t access, int32_t level,
                                              int32_t published, const char* unit, int32_t id, int32_t port) {
    RegisterInfo* r = addParameter(RI_UINT64, parent, label, name, access, level, published, unit, id, port);
    if (r != nullptr)
        r->value.u64 = {min, max, inc};
    return r;
}

RegisterInfo* Fg_ParameterInfo::addInfoInt64(RegisterInfo* parent, const char* label, const char* name, int64_t min,
                                             int64_t max, int64_t inc, int32_t access, int32_t level,
                                             int32_t published, const char* unit, int32_t id, int32_t port) {
    RegisterInfo* r = addParameter(RI_INT64, parent, label, name, access, level, published, unit, id, port);
    if (r != nullptr)
        r->value.i64 = {min, max, inc};
    return r;
}

RegisterInfo* Fg_ParameterInfo::addInfoDouble(RegisterInfo* parent, const char* label, const char* name, double min,
                                              double max, double inc, int32_t access, int32_t level,
                                              int32_t published, const char* unit, int32_t id, int32_t port) {
    RegisterInfo* r = addParameter(RI_DOUBLE, parent, label, name, access, level, published, unit, id, port);
    if (r != nullptr)
        r->value.dbl = {min, max, inc};
    return r;
}

RegisterInfo* Fg_ParameterInfo::addInfoUIntField(RegisterInfo* parent, const char* label, const char* name,
                                                 int32_t elementCount, uint32_t min, uint32_t max, uint32_t,
                                                 int32_t access, int32_t level, int32_t published, const char* unit,
                                                 int32_t id, int32_t port) {
    RegisterInfo* r = addParameter(RI_UINT_FIELD, parent, label, name, access, level, published, unit, id, port);
    if (r != nullptr)
        r->value.u32Field = {min, max, elementCount, 0, min};
    return r;
}

RegisterInfo* Fg_ParameterInfo::addInfoIntField(RegisterInfo* parent, const char* label, const char* name,
                                                int32_t elementCount, int32_t min, int32_t max, int32_t,
                                                int32_t access, int32_t level, int32_t published, const char* unit,
                                                int32_t id, int32_t port) {
    RegisterInfo* r = addParameter(RI_INT_FIELD, parent, label, name, access, level, published, unit, id, port);
    if (r != nullptr)
        r->value.i32Field = {min, max, elementCount, 0, min};
    return r;
}

RegisterInfo* Fg_ParameterInfo::addInfoDoubleField(RegisterInfo* parent, const char* label, const char* name,
                                                   int32_t elementCount, double min, double max, double,
                                                   int32_t access, int32_t level, int32_t published, const char* unit,
                                                   int32_t id, int32_t port) {
    RegisterInfo* r = addParameter(RI_DOUBLE_FIELD, parent, label, name, access, level, published, unit, id, port);
    if (r != nullptr)
        r->value.dblField = {min, max, elementCount, 0, min};
    return r;
}

RegisterInfo* Fg_ParameterInfo::addInfoString(RegisterInfo* parent, const char* label, const char* name,
                                              const char* defaultText, int32_t access, int32_t level,
                                              int32_t published, const char* unit, int32_t id, int32_t port) {
    RegisterInfo* r = addParameter(RI_STRING, parent, label, name, access, level, published, unit, id, port);
    if (r != nullptr)
        r->value.string.defaultText = copyText(defaultText);
    return r;
}

RegisterInfo* Fg_ParameterInfo::addInfoEnum(RegisterInfo* parent, const char* label, const char* name,
                                            int32_t entryCount, int32_t access, int32_t level, int32_t published,
                                            const char* unit, int32_t id, int32_t port) {
    if (entryCount < 0)
        return nullptr;
    // Allocate the slots before the record exists, so a failure leaves nothing behind.
    std::unique_ptr<char*[]> labels(new char*[entryCount]());
    std::unique_ptr<int32_t[]> values(new int32_t[entryCount]());
    std::unique_ptr<char*[]> names(new char*[entryCount]());
    RegisterInfo* r = addParameter(RI_ENUM, parent, label, name, access, level, published, unit, id, port);
    if (r != nullptr) {
        auto& e = r->value.enumeration;
        e.entryCount = entryCount;
        e.entryLabels = labels.release();
        e.entryValues = values.release();
        e.entryNames = names.release();
    }
    return r;
}

int Fg_ParameterInfo::addEnumNameValue(RegisterInfo* record, int32_t i, const char* label, int32_t value,
                                       const char* name) {
    if (record == nullptr || record->type != RI_ENUM || label == nullptr || i < 0 ||
        i >= record->value.enumeration.entryCount)
        return kelo::errors::kErrBufferTooSmall;
    auto& e = record->value.enumeration;
    std::unique_ptr<char[]> labelCopy(copyText(label));
    std::unique_ptr<char[]> nameCopy(copyText(name));
    delete[] e.entryLabels[i];
    delete[] e.entryNames[i];
    e.entryLabels[i] = labelCopy.release();
    e.entryNames[i] = nameCopy.release();
    e.entryValues[i] = value;
    return 0;
}

RegisterInfo* findRegisterInfoByParamId(RegisterInfo* start, int32_t id) {
    for (RegisterInfo* current = start; current != nullptr; current = current->next) {
        if (current->type != RI_GROUP) {
            if (current->id == id)
                return current;
            continue;
        }
        const auto& g = current->value.group;
        for (int32_t i = 0; i < g.childCount; ++i) {
            RegisterInfo* child = g.children[i];
            if (child == nullptr)
                continue;
            if (RegisterInfo* found = findRegisterInfoByParamId(child, id))
                return found;
        }
    }
    return nullptr;
}
