// The texts the stand-in keeps beyond one handle (parameter names, group
// paths, text constants), each stored once and known by its index. Log
// records name a parameter by index, so a record holds no string of its own
// and stays readable after its handle is gone. A stored text never moves.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kelo::sim::host {

class NameTable {
public:
    static constexpr uint32_t npos = UINT32_MAX;

    uint32_t intern(std::string_view text) {
        if (const auto it = index_.find(text); it != index_.end()) return it->second;
        const std::string& kept = texts_.emplace_back(text);
        index_.emplace(kept, uint32_t(texts_.size() - 1));
        return uint32_t(texts_.size() - 1);
    }
    // npos for a text never interned.
    uint32_t find(std::string_view text) const {
        const auto it = index_.find(text);
        return it == index_.end() ? npos : it->second;
    }
    // Empty for npos.
    std::string_view operator[](uint32_t index) const { return index == npos ? std::string_view() : texts_[index]; }

private:
    std::deque<std::string> texts_;
    std::unordered_map<std::string_view, uint32_t> index_;  // views into texts_
};

}  // namespace kelo::sim::host
