/*
 * Builds a read-only RegisterInfo tree from a ParameterStore's design parameters, owning every
 * record, string and child array it hands out. The constructor walks the parameters once, turning
 * each one's slash-separated group path into nested group records and placing a typed leaf record
 * under its innermost group. It then gives each group an array of its children. Top-level groups
 * are chained through next/prev, with the newest at head_.
 */
#include "tree.h"

#include <cstring>
#include <deque>
#include <map>
#include <string>

namespace kelo::sim::host {
namespace {

// Indexed by int(Access), so the entries must stay in the Access enum's order.
constexpr int32_t kAccessOf[] = {
    1,  // ReadOnly: readable
    2,  // WriteOnly: writable
    7,  // ReadWrite: readable, writable, passed through
};

// A group while the tree is built: its record, its children in insertion order (subgroups and
// parameters mixed), and its subgroups by label so that repeated paths reuse them.
struct Group {
    RegisterInfo* record;
    std::vector<RegisterInfo*> children;
    std::map<std::string, Group*, std::less<>> subgroups;
};

}  // namespace

// The array is value-initialised, so the extra byte is the terminating zero and the copy stays
// valid while the tree lives.
char* DesignTree::copy(std::string_view text) {
    auto owned = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(owned.get(), text.data(), text.size());
    texts_.push_back(std::move(owned));
    return texts_.back().get();
}

RegisterInfo* DesignTree::record(int32_t type, std::string_view label) {
    records_.push_back(std::make_unique<RegisterInfo>());
    RegisterInfo* r = records_.back().get();
    r->type = type;
    r->label = copy(label);
    return r;
}

DesignTree::DesignTree(const ParameterStore& store) {
    std::deque<Group> groups;
    std::map<std::string, Group*, std::less<>> top;

    // Answers an existing sibling with the same label, so "A/B" and "A/C" share group A. A new
    // top-level group is pushed to the front of the head_ list.
    auto enter = [&](Group* parent, std::string_view label) -> Group* {
        auto& siblings = parent ? parent->subgroups : top;
        if (const auto it = siblings.find(label); it != siblings.end()) return it->second;
        RegisterInfo* r = record(RI_GROUP, label);
        if (parent) {
            r->index = int32_t(parent->children.size());
            r->depth = parent->record->depth + 1;
            r->parentLabel = copy(parent->record->label);
            parent->children.push_back(r);
        } else {
            r->next = head_;
            if (head_) head_->prev = r;
            head_ = r;
        }
        // A deque keeps earlier elements in place as it grows, so the Group pointers stored in the
        // maps stay valid.
        Group* g = &groups.emplace_back(Group{r, {}, {}});
        siblings.emplace(std::string(label), g);
        return g;
    };

    const NameTable& names = store.names();
    store.forEachParameter([&](const Definition& p) {
        Group* g = nullptr;
        // For "A/B" this enters A at the top, then B under A. An empty group path leaves g null.
        for (std::string_view path = names[p.group]; !path.empty();) {
            const size_t slash = path.find('/');
            g = enter(g, path.substr(0, slash));
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        }
        if (!g) g = enter(nullptr, "Design");

        // Indexed by int(p.type), so the entries must follow ValueType's order.
        static constexpr int32_t kTypeOf[] = {RI_INT,    RI_UINT,   RI_INT64,     RI_UINT64,
                                              RI_DOUBLE, RI_STRING, RI_UINT_FIELD};
        RegisterInfo* r = record(kTypeOf[int(p.type)], names[p.name]);
        r->name = copy(names[p.name]);
        r->access = kAccessOf[int(p.access)];
        r->level = 1;
        r->published = 1;
        r->id = p.id;
        RegisterInfoValue& v = r->value;
        switch (p.type) {
        case ValueType::Int32: v.i32 = {int32_t(p.minimum.i), int32_t(p.maximum.i), 1}; break;
        case ValueType::UInt32: v.u32 = {uint32_t(p.minimum.u), uint32_t(p.maximum.u), 1}; break;
        case ValueType::Int64: v.i64 = {p.minimum.i, p.maximum.i, 1}; break;
        case ValueType::UInt64: v.u64 = {p.minimum.u, p.maximum.u, 1}; break;
        case ValueType::Double: v.dbl = {p.minimum.d, p.maximum.d, 0.0}; break;
        case ValueType::Text: v.string.defaultText = copy(names[p.text]); break;
        case ValueType::UInt32Array:
            v.u32Field = {uint32_t(p.minimum.u), uint32_t(p.maximum.u), int32_t(p.count), 0, uint32_t(p.initial.u)};
            break;
        }
        r->index = int32_t(g->children.size());
        g->children.push_back(r);
    });

    // Children are copied into one owned array per group. A group with no children gets no array
    // and keeps its value.group as it was.
    for (Group& g : groups) {
        if (g.children.empty()) continue;
        children_.push_back(std::make_unique<RegisterInfo*[]>(g.children.size()));
        std::copy(g.children.begin(), g.children.end(), children_.back().get());
        g.record->value.group = {int32_t(g.children.size()), children_.back().get(), int32_t(g.children.size())};
    }
}

}  // namespace kelo::sim::host
