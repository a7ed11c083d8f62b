/*
 * Keeps text properties in a map guarded by a recursive mutex that every public method holds for
 * its whole body. Keys pass through fold both when stored and when looked up, so with case
 * sensitivity off "cam::gain" and "CAM::Gain" hit the same entry. With sections on, a key must
 * hold "::" with text on both sides. getSectionPropertyNames then splits stored keys at their
 * first separator.
 */
#include "platform/PropertiesFile.h"

#include <boost/algorithm/string/case_conv.hpp>

namespace kelo::templates::platform {

namespace {

// A sectioned key splits at its first occurrence of this text.
constexpr std::string_view separator = "::";

}  // namespace

PropertiesFile::PropertiesFile(bool useSections, bool caseSensitive)
    : useSections(useSections), caseSensitive(caseSensitive) {}

void PropertiesFile::setUseSections(bool on) {
    RecursiveMutexGuard guard(mutex);
    useSections = on;
}

void PropertiesFile::setCaseSensitive(bool on) {
    RecursiveMutexGuard guard(mutex);
    caseSensitive = on;
}

std::string PropertiesFile::fold(const std::string& key) const {
    return caseSensitive ? key : boost::algorithm::to_upper_copy(key);
}

bool PropertiesFile::setProperty(const std::string& key, const std::string& value) {
    RecursiveMutexGuard guard(mutex);
    if (key.empty()) return false;
    if (useSections) {
        const std::size_t at = key.find(separator);
        // Examples: "A::B" passes (at 1, 1 + 2 != 4), "::B" fails with at 0, and "A::" fails
        // because 1 + 2 equals its length 3.
        if (at == std::string::npos || at == 0 || at + separator.size() == key.size()) return false;
    }
    // A key equal to a stored one after folding overwrites its value.
    properties[fold(key)] = value;
    return true;
}

std::string PropertiesFile::getProperty(const std::string& key) {
    RecursiveMutexGuard guard(mutex);
    const auto found = properties.find(fold(key));
    return found != properties.end() ? found->second : missingValue;
}

std::set<std::string> PropertiesFile::getSectionPropertyNames(const std::string& section) {
    RecursiveMutexGuard guard(mutex);
    std::set<std::string> names;
    if (!useSections) return names;
    const std::string wanted = fold(section);
    for (const auto& entry : properties) {
        const std::string& key = entry.first;
        const std::size_t at = key.find(separator);
        // The part before the first "::" must equal the folded section exactly. With sections on
        // and case sensitivity off, the key "CAM::GAIN" queried with "cam" yields "GAIN".
        if (at != std::string::npos && key.compare(0, at, wanted) == 0 && at == wanted.size())
            names.insert(key.substr(at + separator.size()));
    }
    return names;
}

}  // namespace kelo::templates::platform
