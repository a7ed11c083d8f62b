// A deliverable's parameter names by hash: an open-addressing table built at
// compile time, so that a lookup by name costs one hash of the text (a word
// at a time), a probe or two and one comparison. The multiplier is the one,
// of a few tried, that gives the shortest probe runs, and the build stops if
// a run is longer than kMaxProbe.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace kelo::applet::catalogue {

class NameIndex {
public:
    static constexpr int kBits = 9;
    static constexpr size_t kSlots = size_t(1) << kBits;
    static constexpr size_t kMaxProbe = 8;
    static constexpr uint16_t kEmpty = 0xffff;

    // An occupied slot: the name's position in the list given to build, and
    // its length.
    struct Slot {
        uint16_t position = kEmpty;
        uint16_t length = 0;
    };

    // Enters `names` (at most kSlots / 2, each given once); throws during
    // constant evaluation when they do not fit.
    template <size_t N>
    static constexpr NameIndex build(const std::array<const char*, N>& names, size_t count) {
        if (count > kSlots / 2) throw "too many names for the name index";
        NameIndex best;
        size_t bestRun = SIZE_MAX;
        for (uint64_t multiplier : kMultipliers) {
            NameIndex index;
            index.multiplier_ = multiplier;
            size_t longest = 0;
            for (size_t i = 0; i < count; ++i) {
                const std::string_view name(names[i]);
                if (name.size() > 0xffff) throw "a name is too long for the name index";
                size_t slot = index.slotOf(name), run = 1;
                for (; index.slots_[slot].position != kEmpty; slot = (slot + 1) & (kSlots - 1), ++run) {}
                index.slots_[slot] = {uint16_t(i), uint16_t(name.size())};
                longest = longest > run ? longest : run;
            }
            if (longest < bestRun) {
                best = index;
                bestRun = longest;
            }
        }
        if (bestRun > kMaxProbe) throw "the name index has a probe run longer than kMaxProbe";
        best.longest_ = bestRun;
        return best;
    }

    // The position of `name` in the list it was built from, or -1. `nameAt`
    // gives the text of a position.
    template <class NameAt>
    constexpr int find(std::string_view name, NameAt nameAt) const {
        size_t slot = slotOf(name);
        for (size_t probe = 0; probe < longest_; ++probe, slot = (slot + 1) & (kSlots - 1)) {
            const Slot s = slots_[slot];
            if (s.position == kEmpty) return -1;
            if (s.length == name.size() && name == std::string_view(nameAt(s.position), s.length))
                return int(s.position);
        }
        return -1;
    }

    constexpr size_t longestProbe() const { return longest_; }

private:
    static constexpr uint64_t kMultipliers[] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                                                0xd6e8feb86659fd93ull, 0xff51afd7ed558ccdull, 0x94d049bb133111ebull,
                                                0xbf58476d1ce4e5b9ull, 0x2545f4914f6cdd1dull};

    // Little-endian bytes [at, at + 8) of the name, as far as it reaches.
    static constexpr uint64_t word(std::string_view name, size_t at) {
        static_assert(std::endian::native == std::endian::little);
        if (!std::is_constant_evaluated() && at + 8 <= name.size()) {
            uint64_t w;
            std::memcpy(&w, name.data() + at, sizeof w);
            return w;
        }
        uint64_t w = 0;
        for (size_t i = 0; i < 8 && at + i < name.size(); ++i)
            w |= uint64_t(uint8_t(name[at + i])) << (8 * i);
        return w;
    }

    // The whole name, eight bytes at a time (the last word ends with the
    // name and may overlap the one before), multiplied in.
    constexpr size_t slotOf(std::string_view name) const {
        const size_t n = name.size();
        const uint64_t m = multiplier_;
        uint64_t h = n * m;
        size_t at = 0;
        for (; at + 8 < n; at += 8)
            h = (h ^ word(name, at)) * m;
        h = (h ^ word(name, n >= 8 ? n - 8 : 0)) * m;
        h = (h ^ (h >> 29)) * m;
        return size_t(h >> (64 - kBits));
    }

    std::array<Slot, kSlots> slots_{};
    uint64_t multiplier_ = 0;
    size_t longest_ = 0;
};

}  // namespace kelo::applet::catalogue
