/*
 * Derives each deliverable's symbol lookup from the registry kEnumTables at compile time.
 * buildSymbolMap gathers the symbols of the tables a deliverable carries, then sorts and
 * deduplicates them. kSymbolStart turns the per-deliverable counts into offsets, and kSymbols lays
 * the runs end to end. So enumSymbols is a slice of one array and enumSymbolValue is a binary
 * search within it.
 */
#include "catalogue/EnumTables.h"

#include <utility>

namespace kelo::applet::catalogue {
namespace {

// The rows of all tables together bound any deliverable's symbol count before duplicates are
// removed, so this size always fits.
constexpr size_t kMaxSymbols = [] {
    size_t rows = 0;
    for (const EnumTableInfo& table : kEnumTables)
        rows += table.rows.size();
    return rows;
}();

struct SymbolMap {
    std::array<EnumSymbol, kMaxSymbols> symbols{};
    size_t count = 0;
};

// The symbols of every table the deliverable carries, sorted and without
// repeats; a symbol with two different values stops the build.
constexpr SymbolMap buildSymbolMap(Deliverable d) {
    SymbolMap map;
    for (const EnumTableInfo& table : kEnumTables) {
        if (!table.in.contains(d)) continue;
        for (const EnumTableEntry& row : table.rows)
            map.symbols[map.count++] = {row.symbol, row.value};
    }
    const auto first = map.symbols.begin();
    const auto last = first + std::ptrdiff_t(map.count);
    std::sort(first, last, [](const EnumSymbol& a, const EnumSymbol& b) { return a.symbol < b.symbol; });
    const auto end = std::unique(first, last, [](const EnumSymbol& a, const EnumSymbol& b) {
        // Sorting puts equal symbols next to each other, and unique compares each repeat with the
        // one it keeps, so a differing value is always seen. The throw is reached during constant
        // evaluation of kSymbolStart, which stops the build.
        if (a.symbol == b.symbol && a.value != b.value) throw "a symbol has two values";
        return a.symbol == b.symbol;
    });
    map.count = size_t(end - first);
    return map;
}

// All deliverables' symbols in one array, each deliverable's run sorted.
constexpr std::array<size_t, kDeliverableCount + 1> kSymbolStart = [] {
    std::array<size_t, kDeliverableCount + 1> start{};
    for (Deliverable d : kAllDeliverables)
        start[size_t(d) + 1] = start[size_t(d)] + buildSymbolMap(d).count;
    return start;
}();

constexpr std::array<EnumSymbol, kSymbolStart.back()> kSymbols = [] {
    std::array<EnumSymbol, kSymbolStart.back()> symbols{};
    for (Deliverable d : kAllDeliverables) {
        const SymbolMap map = buildSymbolMap(d);
        std::copy_n(map.symbols.begin(), map.count, symbols.begin() + std::ptrdiff_t(kSymbolStart[size_t(d)]));
    }
    return symbols;
}();

}  // namespace

std::span<const EnumSymbol> enumSymbols(Deliverable d) {
    const size_t first = kSymbolStart[size_t(d)];
    return {kSymbols.data() + first, kSymbolStart[size_t(d) + 1] - first};
}

std::optional<int32_t> enumSymbolValue(Deliverable d, std::string_view symbol) {
    const std::span<const EnumSymbol> symbols = enumSymbols(d);
    const auto it = std::lower_bound(symbols.begin(), symbols.end(), symbol,
                                     [](const EnumSymbol& entry, std::string_view key) { return entry.symbol < key; });
    // lower_bound only yields the first symbol not below the key, so an exact comparison is still
    // needed to reject a near miss.
    if (it == symbols.end() || it->symbol != symbol) return std::nullopt;
    return it->value;
}

}  // namespace kelo::applet::catalogue
