// Small thread-safe in-memory store of text properties. With sections on,
// every key reads "<section>::<name>"; unless case-sensitive, keys (and
// section names in queries) are folded to upper case before use.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/RecursiveMutex.h"

namespace kelo::templates::platform {

class PropertiesFile {
public:
    PropertiesFile(bool useSections, bool caseSensitive);
    PropertiesFile(const PropertiesFile&) = delete;
    PropertiesFile& operator=(const PropertiesFile&) = delete;

    // Switch the key rules; meant for before the first property is stored.
    void setUseSections(bool useSections);
    void setCaseSensitive(bool caseSensitive);

    // False (and nothing stored) for an empty key and, with sections on, for
    // a key whose first "::" is missing, leads it or ends it.
    bool setProperty(const std::string& key, const std::string& value);
    // The stored value, or an empty text when the key is absent.
    std::string getProperty(const std::string& key);
    // Names stored under the section, as stored (folded unless
    // case-sensitive); empty with sections off.
    std::set<std::string> getSectionPropertyNames(const std::string& section);

private:
    std::string fold(const std::string& key) const;

    std::map<std::string, std::string> properties;
    bool useSections;
    bool caseSensitive;
    RecursiveMutex mutex;
    const std::string missingValue;
};

}  // namespace kelo::templates::platform
