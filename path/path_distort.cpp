// EPath: the envelope distortion steps that work on the element's three
// distortion lists (warp, commit, reset) and the node rescale helper.
//
// The first list holds the targets that receive the warped geometry, the
// second the sources the warp reads, the third the element as it was before
// the edit.  Targets and sources come in pairs of the same geometry; lists
// that do not pair up (unequal lengths, a target with fewer points than its
// source, an entry that is not a path) leave the element as it is.

#include <iterator>
#include <typeinfo>

#include "elements/services.h"
#include "path/path.h"
#include "path/path_draw.h"

namespace {

EPath* AsPath(SElem* e)
{
    return e != nullptr && e->IsPath() ? static_cast<EPath*>(e) : nullptr;
}

}  // namespace

// The warp source of a path: arcs become curves (the warp bends curves, not
// arcs), straight segments become curves on request.
void EPath::MakeDistortionSource(int linesToCurves)
{
    EPath* w = AsPath(Clone());
    if (w == nullptr)
        return;
    w->ConvertArcsToBeziers();
    if (linesToCurves)
        w->ConvertLinesToBeziers();
    w->RecalcBounds(0);
    Select(TRUE);
    m_kinds = w->m_kinds;
    m_points = w->m_points;
    RecalcBounds(1);
    m_distortionSources.push_back(w->Clone());
    m_distortionWork.push_back(w);
}

void EPath::BeginDistortion(int linesToCurves, int /*a*/, int /*b*/)
{
    m_distortionResults.push_back(Clone());
    MakeDistortionSource(linesToCurves);
}

void EPath::CancelDistortion(ElemView* /*view*/, int linesToCurves)
{
    // Targets and sources go; the saved shapes stay and the edit restarts
    // from them.
    for (SElem* e : m_distortionSources)
        delete e;
    m_distortionSources.clear();
    for (SElem* e : m_distortionWork)
        delete e;
    m_distortionWork.clear();
    for (SElem* saved : m_distortionResults) {
        EPath* shape = AsPath(saved);
        if (shape == nullptr)
            continue;
        m_kinds = shape->m_kinds;
        m_points = shape->m_points;
        CRect b;
        shape->SElem::GetBounds(&b, 0);
        m_secondRect = b;
        MakeDistortionSource(linesToCurves);
    }
}

void PrefetchDistortion(const EPath& path, int step)
{
    const SElemList* lists[2] = {&path.m_distortionSources, &path.m_distortionWork};
    if (step <= 1) {
        PrefetchPathFields(path);
        for (const SElemList* list : lists)
            if (!list->empty()) __builtin_prefetch(&list->front());
    } else if (step == 2) {
        // The pair is an EPath like this one: its fields lie at the same
        // places.
        const auto* base = reinterpret_cast<const char*>(&path);
        const std::ptrdiff_t kinds = reinterpret_cast<const char*>(&path.m_kinds) - base;
        const std::ptrdiff_t points = reinterpret_cast<const char*>(&path.m_points) - base;
        for (const SElemList* list : lists) {
            if (list->empty() || !list->front()) continue;
            const auto* e = reinterpret_cast<const char*>(list->front());
            __builtin_prefetch(e);
            __builtin_prefetch(e + kinds);
            __builtin_prefetch(e + points);
        }
    } else {
        for (const SElemList* list : lists) {
            const SElem* e = list->empty() ? nullptr : list->front();
            if (!e || typeid(*e) != typeid(EPath)) continue;
            const auto* pair = static_cast<const EPath*>(e);
            __builtin_prefetch(pair->m_kinds.data());
            __builtin_prefetch(pair->m_points.data());
        }
        // Written over by the warp.
        __builtin_prefetch(path.m_kinds.data(), 1);
        __builtin_prefetch(path.m_points.data(), 1);
        PrefetchPathOutline(path);
    }
}

void EPath::ApplyDistortion(ElemDistortionGrid* grid, int /*a*/)
{
    if (grid == nullptr || m_distortionSources.empty())
        return;
    if (m_distortionSources.size() != m_distortionWork.size())
        return;
    // Check every pair before changing anything.
    for (auto t = m_distortionSources.begin(), s = m_distortionWork.begin(); t != m_distortionSources.end();
         ++t, ++s) {
        EPath* target = AsPath(*t);
        EPath* source = AsPath(*s);
        if (target == nullptr || source == nullptr || target->m_points.size() < source->m_points.size())
            return;
    }
    EPath* last = nullptr;
    for (auto t = m_distortionSources.begin(), s = m_distortionWork.begin(); t != m_distortionSources.end();
         ++t, ++s) {
        EPath* target = AsPath(*t);
        const EPath* source = AsPath(*s);
        // Arc direction slots are flags, not positions: they are not warped.
        // Points after the last node are warped like the others.
        const size_t n = source->m_points.size();
        size_t i = 0;
        auto warp = [&](size_t at) {
            const CPoint p = source->m_points[at];
            CPoint out = p;
            grid->WarpPoint(grid->FindBox(p.x, p.y), p.x, p.y, &out);
            target->m_points[at] = out;
        };
        for (int kind : source->m_kinds) {
            const int used = NodePointCount(kind);
            for (int j = 0; j < used && i < n; ++j, ++i) {
                if (kind == kNodeArc && j == 1)
                    target->m_points[i] = source->m_points[i];
                else
                    warp(i);
            }
        }
        for (; i < n; ++i)
            warp(i);
        // The target keeps every node, even one the warp squashed to a point,
        // so that the next warp pairs up with the source again; only the
        // element itself is cleaned below. Nothing reads the target's bounds.
        last = target;
    }
    if (last != nullptr) {
        m_kinds = last->m_kinds;
        m_points = last->m_points;
        RecalcBounds(1);
    }
}

void EPath::RestoreDistortionSource(int /*a*/)
{
    EPath* first = m_distortionSources.empty() ? nullptr : AsPath(m_distortionSources.front());
    if (first == nullptr)
        return;  // nothing to commit
    m_kinds = first->m_kinds;
    m_points = first->m_points;
    ClearDistortionLists(1);
    RecalcBounds(1);
}

void EPath::ResetDistortion()
{
    EPath* lastSaved = nullptr;
    for (SElem* e : m_distortionResults) {
        if (EPath* saved = AsPath(e)) {
            CopyFrom(saved);
            lastSaved = saved;
        }
    }
    if (lastSaved == nullptr)
        return;
    CRect b;
    lastSaved->SElem::GetBounds(&b, 0);
    m_secondRect = b;
    ClearDistortionLists(1);
}

int EPath::ConvertLinesToBeziers()
{
    std::vector<int> kinds;
    std::vector<CPoint> points;
    kinds.reserve(m_kinds.size());
    points.reserve(m_points.size() * 3);
    const int count = static_cast<int>(m_points.size());
    int i = 0;
    size_t node = 0;
    for (; node < m_kinds.size(); ++node) {
        const int kind = m_kinds[node];
        const int used = NodePointCount(kind);
        if (i + used > count)
            break;
        if (kind == kNodeLine && !points.empty()) {
            const CPoint s = points.back();
            const CPoint e = m_points[static_cast<size_t>(i)];
            const int dx = (e.x - s.x) / 3;
            const int dy = (e.y - s.y) / 3;
            kinds.push_back(kNodeBezier);
            points.push_back(CPoint(s.x + dx, s.y + dy));
            points.push_back(CPoint(s.x + 2 * dx, s.y + 2 * dy));
            points.push_back(e);
        } else {
            kinds.push_back(kind);
            points.insert(points.end(), m_points.begin() + i, m_points.begin() + i + used);
        }
        i += used;
    }
    // Nodes whose points are missing are kept as they are.
    kinds.insert(kinds.end(), m_kinds.begin() + static_cast<long>(node), m_kinds.end());
    points.insert(points.end(), m_points.begin() + i, m_points.end());
    m_kinds.swap(kinds);
    m_points.swap(points);
    return static_cast<int>(node);
}
