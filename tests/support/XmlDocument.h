// Reading a generated XML document back with libxml2 (tests only).
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

namespace kelo::test {

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocFree>;

// The parsed document, or null when the text is not well formed. Nothing is
// fetched from the network and nothing is printed.
inline XmlDocument parseXml(const std::string& text) {
    return XmlDocument(xmlReadMemory(text.data(), static_cast<int>(text.size()), "description.xml", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// The elements of that name at and below `node` and its siblings.
inline int countElements(const xmlNode* node, const char* name) {
    int count = 0;
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name)) ++count;
        count += countElements(node->children, name);
    }
    return count;
}

}  // namespace kelo::test
