// Owner of every parameter description record of an applet object, one tree
// per DMA port. The host reads the records in place, so they never move
// once created and live until this store is destroyed.
//
// Adds return the new record, or null when refused: port outside
// 0..portCount-1, port finalized, null label (or name, for parameters), a
// parent that is missing (parameters) or not a group. A refused add creates
// and changes nothing.
//
// A record keeps copies of the texts it is given, unless the caller says
// they are lasting (Texts::lasting): texts that outlive the store, such as
// the plug-in's own constant texts, which the record then points at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kelo/register_info.h"

class Fg_ParameterInfo {
public:
    // How a record holds the texts (and enumeration arrays) it is given.
    enum class Texts : uint8_t {
        copied,  // copies made in the store: the caller's texts may go away
        // The caller's own: they outlive the store and are never written.
        // Enumeration arrays given in the value part are the caller's too,
        // shared by every record offering the same table.
        lasting,
    };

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
    // Makes room at once for `records` records, `groups` of them groups made
    // with their child count (addGroupInfo), and `childSlots` children slots
    // in all, so that a port described in one go takes one block. Room that
    // is not used is simply left; more records still fit.
    void reserve(int32_t port, std::size_t records, std::size_t groups, std::size_t childSlots);

    // Head of the port's top-level groups (the newest first), or null.
    RegisterInfo* getRegisterInfo(int32_t port) const;
    // The head for a null record, else the record's next.
    RegisterInfo* getNextRegisterInfo(const RegisterInfo* record, int32_t port) const;

    // Null parent: new top-level group in front of the port's list; a group
    // parent: its last child. `children`: how many children the group will
    // get, when known, so that its children array is made at that size
    // (more still fit: the array then grows).
    RegisterInfo* addGroupInfo(int32_t port, RegisterInfo* parent, const char* label, Texts texts = Texts::copied,
                               int32_t children = 0);

    // The one builder of parameter records: a record of `type` under a
    // group, its value part taken from `value` as the type reads it (limits;
    // arrays: element count, with `initial` a copy of min; a text's default,
    // may be null; an enumeration's entryCount slots, refused when negative:
    // empty ones of its own, or with lasting texts the arrays `value` gives
    // when it gives them). The addInfo* entry points below call it and copy
    // the texts.
    RegisterInfo* addInfo(int32_t type, RegisterInfo* parent, const char* label, const char* name,
                          const RegisterInfoValue& value, int32_t access, int32_t level, int32_t published,
                          const char* unit, int32_t id, int32_t port, Texts texts = Texts::copied);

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

    // Fills slot i of an enumeration record (name may be null) with copies,
    // replacing what the slot held. 0, or -500 with nothing changed for a
    // record that is not an enumeration, one whose arrays are not the
    // store's own (shared ones), a slot outside 0..entryCount-1 or a null
    // label.
    int addEnumNameValue(RegisterInfo* record, int32_t i, const char* label, int32_t value, const char* name);

    // Where a port's records, their texts and arrays live: memory handed out
    // in order from large blocks and given back all at once when the port is
    // destroyed, so that a start-up's many small records cost a few
    // allocations. Nothing handed out ever moves. A text an enumeration slot
    // replaces, or a children array a group outgrew, stays until then.
    // Public only for the store's own helpers.
    class Arena {
    public:
        Arena() = default;
        Arena(Arena&& other) noexcept;
        Arena& operator=(Arena&&) = delete;
        ~Arena();

        void* allocate(std::size_t size, std::size_t alignment);
        // The next `size` bytes are handed out from one block.
        void reserve(std::size_t size);
        // A copy of `text` (null for null).
        char* copyText(const char* text);
        // Whether `memory` was handed out here.
        bool owns(const void* memory) const;
        void clear();

    private:
        // A block starts with this header; the memory handed out follows.
        struct Block {
            Block* previous;
            std::size_t size;  // bytes after the header
        };
        unsigned char* startBlock(std::size_t size);

        Block* newest = nullptr;
        std::size_t used = 0;  // of the newest block
    };

private:
    struct Port {
        RegisterInfo* head = nullptr;
        Arena arena;
        bool finalized = false;
    };

    Port* acceptingPort(int32_t port);
    RegisterInfo* addParameter(int32_t type, RegisterInfo* parent, const char* label, const char* name, int32_t access,
                               int32_t level, int32_t published, const char* unit, int32_t id, int32_t port,
                               Texts texts);

    int32_t portCount;
    std::vector<Port> ports;
};

// Depth-first search from `start` for the first parameter record (any type
// but a group) carrying `id`: children in slot order, then along `next`.
// Null when there is none.
RegisterInfo* findRegisterInfoByParamId(RegisterInfo* start, int32_t id);
