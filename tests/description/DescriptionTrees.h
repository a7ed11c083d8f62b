// Reading the description trees a plug-in hands to the host.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ScopedEnvironment.h"
#include "TestHost.h"
#include "kelo/register_info.h"

namespace kelo::test {

// A started plug-in per deliverable and creation flags, shared by the tests
// of one program and started without direct access; released after the last
// test, while the host stand-in still exists. Flags bit 0 skips the start-up
// defaults, which leaves every description record as it was created.
TestHost& startedApplet(const std::string& deliverable, int flags = 0);

inline const RegisterInfo* treeOf(TestHost& applet, int port) {
    return applet.x().Fg_getParameterInfo(applet.fg(), unsigned(port));
}

// The port's top-level groups as the host sees them (newest first).
inline std::vector<const RegisterInfo*> topLevel(const RegisterInfo* head) {
    std::vector<const RegisterInfo*> groups;
    for (; head != nullptr; head = head->next)
        groups.push_back(head);
    return groups;
}

inline std::vector<const RegisterInfo*> childrenOf(const RegisterInfo* group) {
    const auto& g = group->value.group;
    return {g.children, g.children + g.childCount};
}

// Every record below the head, depth first, with the group that holds it
// (null for the top-level groups).
inline void walk(const RegisterInfo* head,
                 const std::function<void(const RegisterInfo* record, const RegisterInfo* parent)>& visit) {
    const std::function<void(const RegisterInfo*, const RegisterInfo*)> descend = [&](const RegisterInfo* record,
                                                                                      const RegisterInfo* parent) {
        visit(record, parent);
        if (record->type == RI_GROUP)
            for (const RegisterInfo* child : childrenOf(record))
                descend(child, record);
    };
    for (const RegisterInfo* group : topLevel(head))
        descend(group, nullptr);
}

// Every record below the head, depth first.
inline std::vector<const RegisterInfo*> recordsOf(const RegisterInfo* head) {
    std::vector<const RegisterInfo*> records;
    walk(head, [&](const RegisterInfo* record, const RegisterInfo*) { records.push_back(record); });
    return records;
}

// The first parameter record with the name, or null.
inline const RegisterInfo* findParameter(const RegisterInfo* head, const std::string& name) {
    const RegisterInfo* found = nullptr;
    walk(head, [&](const RegisterInfo* record, const RegisterInfo*) {
        if (found == nullptr && record->type != RI_GROUP && record->name != nullptr && name == record->name)
            found = record;
    });
    return found;
}

// The first group with the label, or null.
inline const RegisterInfo* findGroup(const RegisterInfo* head, const std::string& label) {
    const RegisterInfo* found = nullptr;
    walk(head, [&](const RegisterInfo* record, const RegisterInfo*) {
        if (found == nullptr && record->type == RI_GROUP && label == record->label) found = record;
    });
    return found;
}

inline std::vector<std::string> labelsOf(const std::vector<const RegisterInfo*>& records) {
    std::vector<std::string> labels;
    for (const RegisterInfo* record : records)
        labels.emplace_back(record->label);
    return labels;
}

// The port's GenApi XML text through the export, or nothing on an error.
inline std::optional<std::string> xmlOf(TestHost& applet, int port) {
    size_t size = 0;
    if (applet.x().Fg_getParameterInfoXML(applet.fg(), port, nullptr, &size) != 0) return std::nullopt;
    std::string text(size, '\0');
    if (applet.x().Fg_getParameterInfoXML(applet.fg(), port, text.data(), &size) != 0) return std::nullopt;
    text.resize(size - 1);
    return text;
}

}  // namespace kelo::test
