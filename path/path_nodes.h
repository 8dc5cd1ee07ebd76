#pragma once
// The one check every reader of outside data makes before it keeps a path
// (documents, logo groups, clipboard records).

#include <cstddef>
#include <vector>

#include "path/path.h"

// Whether a path's nodes and points agree: a first node that is a move,
// every kind known, and exactly the points the nodes consume (no nodes and
// no points is an empty path, which agrees).
inline bool PathNodesHold(const std::vector<int>& kinds, std::size_t pointCount)
{
    if (kinds.empty())
        return pointCount == 0;
    if (kinds.front() != kNodeMove)
        return false;
    std::size_t need = 0;
    for (int kind : kinds) {
        const int points = NodePointCount(kind);
        if (points == 0)
            return false;
        need += static_cast<std::size_t>(points);
    }
    return need == pointCount;
}
