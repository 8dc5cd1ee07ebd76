// EPath: the segment working list of the corner operations.  Each record is
// a self-contained line, cubic or arc in double precision; the first record
// of every contour is flagged so that the rebuild keeps one move per contour.

#include <cmath>

#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_contours.h"

namespace {

EPath::PathPoint3 P3(CPoint p) { return {static_cast<double>(p.x), static_cast<double>(p.y), 0.0}; }

CPoint ToPoint(const EPath::PathPoint3& p) { return CPoint(static_cast<int>(p.x), static_cast<int>(p.y)); }

}  // namespace

int EPath::BuildSegmentList(PathElemList& list) const
{
    // A path that does not start with a move has no point for its first
    // segment to start from: it is left alone like any malformed path.
    if (!pathops::IsWellFormed(m_kinds, m_points) || m_kinds.empty() || m_kinds.front() != kNodeMove)
        return 1;
    bool newContour = true;
    int k = 0;
    for (int kind : m_kinds) {
        const int used = NodePointCount(kind);
        if (kind == kNodeMove) {
            newContour = true;
            k += used;
            continue;
        }
        const CPoint start = m_points[k - 1];
        auto rec = std::make_unique<PathElem>();
        switch (kind) {
        case kNodeLine: {
            const CPoint end = m_points[k];
            if (end == start) {
                k += used;
                continue;
            }
            rec->m_kind = 1;
            rec->m_coords = {P3(start), P3(end)};
            rec->m_length = SCalcul::DistanceD(start.x, start.y, end.x, end.y);
            break;
        }
        case kNodeBezier:
            rec->m_kind = 2;
            rec->m_coords = {P3(start), P3(m_points[k]), P3(m_points[k + 1]), P3(m_points[k + 2])};
            break;
        case kNodeQuadratic: {
            // Raised to the cubic it draws.
            const CPoint c = m_points[k], end = m_points[k + 1];
            rec->m_kind = 2;
            rec->m_coords = {P3(start),
                             {start.x + 2.0 * (c.x - start.x) / 3.0, start.y + 2.0 * (c.y - start.y) / 3.0, 0.0},
                             {end.x + 2.0 * (c.x - end.x) / 3.0, end.y + 2.0 * (c.y - end.y) / 3.0, 0.0},
                             P3(end)};
            break;
        }
        case kNodeArc: {
            const CPoint c = m_points[k], slot = m_points[k + 1], end = m_points[k + 2];
            rec->m_kind = 3;
            rec->m_coords = {P3(start), P3(c), {static_cast<double>(slot.x), 0.0, 0.0}, P3(end)};
            rec->m_length = SCalcul::ArcLength(start.x, start.y, c.x, c.y, end.x, end.y, slot.x);
            break;
        }
        default:
            break;
        }
        rec->m_pointCount = static_cast<int>(rec->m_coords.size());
        rec->m_newContour = newContour;
        newContour = false;
        list.push_back(std::move(rec));
        k += used;
    }
    return 1;
}

void EPath::RemoveDroppedSegments(PathElemList& list)
{
    for (auto it = list.begin(); it != list.end();) {
        if ((*it)->m_dropped == 1) {
            // A contour's first record hands its flag on to the next one.
            const bool starts = (*it)->m_newContour;
            it = list.erase(it);
            if (starts && it != list.end())
                (*it)->m_newContour = true;
        } else {
            ++it;
        }
    }
}

void EPath::RebuildFromSegmentList(PathElemList& list)
{
    m_points.clear();
    m_kinds.clear();
    CPoint last;
    bool started = false;
    int contourStart = 0;  // point index of the current contour's move
    std::vector<int> contourStarts;
    for (const auto& rec : list) {
        if (rec->m_dropped == 1 || rec->m_coords.empty())
            continue;
        if (!started || rec->m_newContour) {
            last = ToPoint(rec->m_coords[0]);
            contourStart = static_cast<int>(m_points.size());
            contourStarts.push_back(contourStart);
            m_kinds.push_back(kNodeMove);
            m_points.push_back(last);
            started = true;
        }
        switch (rec->m_kind) {
        case 1: {
            const CPoint end = ToPoint(rec->m_coords[1]);
            if (end != last) {
                m_kinds.push_back(kNodeLine);
                m_points.push_back(end);
                last = end;
            }
            break;
        }
        case 2:
        case 3:
            if (rec->m_coords.size() < 4)
                break;
            m_kinds.push_back(rec->m_kind);
            for (int i = 1; i < 4; ++i)
                m_points.push_back(ToPoint(rec->m_coords[i]));
            if (rec->m_kind == 3)
                m_points[m_points.size() - 2].y = 0;
            last = m_points.back();
            break;
        default:
            break;
        }
    }
    if (!started)
        return;
    // Every contour of a closed path closes on its own start.
    contourStarts.push_back(static_cast<int>(m_points.size()));
    if (m_closed) {
        for (size_t c = 0; c + 1 < contourStarts.size(); ++c) {
            const int a = contourStarts[c], b = contourStarts[c + 1] - 1;
            if (b > a && m_points[b] != m_points[a])
                m_points[b] = m_points[a];
        }
    }
    if (m_points.back() == m_points.front())
        m_closed = 1;
    RecalcBounds(1);
}

void EPath::FreeSegmentList(PathElemList& list) { list.clear(); }
