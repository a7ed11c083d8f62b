// Owner of every parameter description record of an applet object, one tree
// per DMA port. The host reads the records in place, so they never move
// once created and live until this store is destroyed.
//
// Adds return the new record, or null when refused: port outside
// 0..portCount-1, port finalized, null label (or name, for parameters), a
// parent that is missing (parameters) or not a group. A refused add creates
// and changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kelo/register_info.h"

class Fg_ParameterInfo {
public:
    explicit Fg_ParameterInfo(int32_t portCount);
    Fg_ParameterInfo(const Fg_ParameterInfo&) = delete;
    Fg_ParameterInfo& operator=(const Fg_ParameterInfo&) = delete;
    ~Fg_ParameterInfo();

    int32_t getPortCount() const { return portCount; }

    // Frees the port's records and empties it; adds are accepted again.
    void init(int32_t port);
    // Frees the port's records (used by init and the destructor).
    void destroy(int32_t port);
    // The port accepts no further additions.
    void finalize(int32_t port);

    // Head of the port's top-level groups (the newest first), or null.
    RegisterInfo* getRegisterInfo(int32_t port) const;
    // The head for a null record, else the record's next.
    RegisterInfo* getNextRegisterInfo(const RegisterInfo* record, int32_t port) const;

    // Null parent: new top-level group in front of the port's list; a group
    // parent: its last child.
    RegisterInfo* addGroupInfo(int32_t port, RegisterInfo* parent, const char* label);

    // The one builder of parameter records: a record of `type` under a
    // group, its value part taken from `value` as the type reads it (limits;
    // arrays: element count, with `initial` a copy of min; a text's default,
    // copied, may be null; an enumeration's entryCount empty slots, refused
    // when negative). The addInfo* entry points below call it.
    RegisterInfo* addInfo(int32_t type, RegisterInfo* parent, const char* label, const char* name,
                          const RegisterInfoValue& value, int32_t access, int32_t level, int32_t published,
                          const char* unit, int32_t id, int32_t port);

    RegisterInfo* addInfoUInt(RegisterInfo* parent, const char* label, const char* name, uint32_t min, uint32_t max,
                              uint32_t inc, int32_t access, int32_t level, int32_t published, const char* unit,
                              int32_t id, int32_t port);
    RegisterInfo* addInfoInt(RegisterInfo* parent, const char* label, const char* name, int32_t min, int32_t max,
                             int32_t inc, int32_t access, int32_t level, int32_t published, const char* unit,
                             int32_t id, int32_t port);
    RegisterInfo* addInfoUInt64(RegisterInfo* parent, const char* label, const char* name, uint64_t min, uint64_t max,
                                uint64_t inc, int32_t access, int32_t level, int32_t published, const char* unit,
                                int32_t id, int32_t port);
    RegisterInfo* addInfoInt64(RegisterInfo* parent, const char* label, const char* name, int64_t min, int64_t max,
                               int64_t inc, int32_t access, int32_t level, int32_t published, const char* unit,
                               int32_t id, int32_t port);
    RegisterInfo* addInfoDouble(RegisterInfo* parent, const char* label, const char* name, double min, double max,
                                double inc, int32_t access, int32_t level, int32_t published, const char* unit,
                                int32_t id, int32_t port);
    // Arrays: inc is not stored; `initial` is a copy of min.
    RegisterInfo* addInfoUIntField(RegisterInfo* parent, const char* label, const char* name, int32_t elementCount,
                                   uint32_t min, uint32_t max, uint32_t inc, int32_t access, int32_t level,
                                   int32_t published, const char* unit, int32_t id, int32_t port);
    RegisterInfo* addInfoIntField(RegisterInfo* parent, const char* label, const char* name, int32_t elementCount,
                                  int32_t min, int32_t max, int32_t inc, int32_t access, int32_t level,
                                  int32_t published, const char* unit, int32_t id, int32_t port);
    RegisterInfo* addInfoDoubleField(RegisterInfo* parent, const char* label, const char* name, int32_t elementCount,
                                     double min, double max, double inc, int32_t access, int32_t level,
                                     int32_t published, const char* unit, int32_t id, int32_t port);
    // defaultText may be null.
    RegisterInfo* addInfoString(RegisterInfo* parent, const char* label, const char* name, const char* defaultText,
                                int32_t access, int32_t level, int32_t published, const char* unit, int32_t id,
                                int32_t port);
    // entryCount empty slots (null texts, value 0); refused when negative.
    RegisterInfo* addInfoEnum(RegisterInfo* parent, const char* label, const char* name, int32_t entryCount,
                              int32_t access, int32_t level, int32_t published, const char* unit, int32_t id,
                              int32_t port);

    // Fills slot i of an enumeration record (name may be null), replacing
    // what the slot held. 0, or -500 with nothing changed for a record that
    // is not an enumeration, a slot outside 0..entryCount-1 or a null label.
    int addEnumNameValue(RegisterInfo* record, int32_t i, const char* label, int32_t value, const char* name);

    // Where a port's records, their texts and arrays live: memory handed out
    // in order from large blocks and given back all at once when the port is
    // destroyed, so that a start-up's many small records cost a few
    // allocations. Nothing handed out ever moves. A text an enumeration slot
    // replaces stays until then (slots are filled once, at start-up).
    // Public only for the store's own helpers.
    class Arena {
    public:
        void* allocate(std::size_t size, std::size_t alignment);
        // A copy of `text` (null for null). A port copies the same texts
        // many times (an enumeration table offered by many parameters, a
        // unit, a group's label as its children's parent label): a copy made
        // lately from the same source, with the same content, is handed out
        // again. Texts are never written after they are copied.
        char* copyText(const char* text);
        void clear();

    private:
        struct Recent {
            const char* source = nullptr;
            char* copy = nullptr;
        };
        static constexpr std::size_t kRecentTexts = 128;

        std::vector<std::unique_ptr<unsigned char[]>> blocks;
        std::size_t used = 0;
        std::size_t capacity = 0;
        std::unique_ptr<Recent[]> recent;  // by source address, made with the first copy
    };

private:
    struct Port {
        RegisterInfo* head = nullptr;
        Arena arena;
        bool finalized = false;
    };

    Port* acceptingPort(int32_t port);
    RegisterInfo* addParameter(int32_t type, RegisterInfo* parent, const char* label, const char* name, int32_t access,
                               int32_t level, int32_t published, const char* unit, int32_t id, int32_t port);

    int32_t portCount;
    std::vector<Port> ports;
};

// Depth-first search from `start` for the first parameter record (any type
// but a group) carrying `id`: children in slot order, then along `next`.
// Null when there is none.
RegisterInfo* findRegisterInfoByParamId(RegisterInfo* start, int32_t id);
