/*
 * Keeps a colour map as a plain list of pairs, searched linearly, with one pair per source colour
 * when filled through SetColorMapping. A colour without a pair maps to itself.
 */
#include <algorithm>
#include <cstddef>

#include "color/palette_entry.h"

void SetColorMapping(ColorMapPairs& map, COLORREF from, COLORREF to)
{
    for (auto& entry : map) {
        if (entry.first == from) {
            entry.second = to;
            return;
        }
    }
    map.emplace_back(from, to);
}

COLORREF LookUpColorMapping(const ColorMapPairs& map, COLORREF c)
{
    for (const auto& [from, to] : map)
        if (from == c) return to;
    return c;
}

ColorMapPairs ColorMapFileOrder(const ColorMapPairs& map)
{
    std::vector<std::size_t> order(map.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts by bucket, later pairs first within one: 0x10 and 0x120 both fall in bucket 1, so
    // whichever was added last leads.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const UINT ba = (map[a].first >> 4) % 17;
        const UINT bb = (map[b].first >> 4) % 17;
        if (ba != bb) return ba < bb;
        return a > b;
    });
    ColorMapPairs out;
    out.reserve(map.size());
    for (std::size_t i : order) out.push_back(map[i]);
    return out;
}
