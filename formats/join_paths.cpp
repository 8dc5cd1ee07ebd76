#include "formats/join_paths.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <vector>

#include "document/doc.h"
#include "path/path.h"

namespace {

struct PointKey {
    std::size_t operator()(const CPoint& p) const
    {
        return std::hash<long long>()((static_cast<long long>(p.x) << 32) ^ static_cast<unsigned>(p.y));
    }
};

bool Joinable(SElem* e)
{
    if (e->m_erased || !e->IsPath() || e->m_closed)
        return false;
    auto* p = static_cast<EPath*>(e);
    if (p->m_kinds.size() < 2 || p->m_points.empty() || p->m_kinds[0] != kNodeMove)
        return false;
    // One contour only.
    return std::find(p->m_kinds.begin() + 1, p->m_kinds.end(), kNodeMove) == p->m_kinds.end();
}

}  // namespace

int JoinPathEnds(SDoc& doc)
{
    std::vector<EPath*> paths;
    for (SElem* e : doc.m_elements)
        if (Joinable(e))
            paths.push_back(static_cast<EPath*>(e));
    if (paths.size() < 2)
        return 0;
    // Every end of every path, by its point: for each point its ends, and a
    // cursor below which every end is used. The newest end of a point is
    // taken first. Ends are only ever used, never freed, so the cursor of a
    // point only goes down: each end is passed over at most once in all,
    // however many paths meet at the point.
    struct Ends {
        std::vector<std::pair<std::size_t, int>> list;
        std::size_t left = 0;  // ends of the list not known to be used
    };
    std::unordered_map<CPoint, std::size_t, PointKey> slot;
    slot.reserve(paths.size() * 2);
    std::vector<Ends> ends;
    ends.reserve(paths.size() * 2);
    auto add = [&](const CPoint& at, std::size_t index, int end) {
        auto [it, fresh] = slot.emplace(at, ends.size());
        if (fresh)
            ends.emplace_back();
        Ends& e = ends[it->second];
        e.list.emplace_back(index, end);
        e.left = e.list.size();
    };
    for (std::size_t i = 0; i < paths.size(); ++i) {
        add(paths[i]->m_points.front(), i, 0);
        add(paths[i]->m_points.back(), i, 1);
    }
    std::vector<bool> used(paths.size(), false);
    // Another unused path with an end on the point; its end, or -1.
    auto take = [&](const CPoint& at, std::size_t& index) {
        const auto found = slot.find(at);
        if (found == slot.end())
            return -1;
        Ends& e = ends[found->second];
        while (e.left > 0 && used[e.list[e.left - 1].first])
            --e.left;
        if (e.left == 0)
            return -1;
        const auto& [path, end] = e.list[e.left - 1];
        index = path;
        used[index] = true;
        return end;
    };
    int joins = 0;
    std::vector<SElem*> absorbed;
    for (std::size_t start = 0; start < paths.size(); ++start) {
        if (used[start])
            continue;
        used[start] = true;
        // The chain as pieces, each run forward or backward.
        std::deque<std::pair<std::size_t, bool>> chain{{start, false}};
        CPoint tail = paths[start]->m_points.back(), head = paths[start]->m_points.front();
        for (std::size_t next; head != tail;) {
            const int end = take(tail, next);
            if (end < 0)
                break;
            chain.emplace_back(next, end == 1);
            tail = end == 1 ? paths[next]->m_points.front() : paths[next]->m_points.back();
        }
        for (std::size_t next; head != tail;) {
            const int end = take(head, next);
            if (end < 0)
                break;
            chain.emplace_front(next, end == 0);
            head = end == 0 ? paths[next]->m_points.back() : paths[next]->m_points.front();
        }
        if (chain.size() == 1)
            continue;
        // The first piece takes the others' nodes.
        EPath* first = paths[chain.front().first];
        std::vector<int> kinds;
        std::vector<CPoint> points;
        for (std::size_t k = 0; k < chain.size(); ++k) {
            EPath* piece = paths[chain[k].first];
            if (chain[k].second)
                piece->Reverse();
            const std::size_t skipKinds = k == 0 ? 0 : 1, skipPoints = k == 0 ? 0 : 1;
            kinds.insert(kinds.end(), piece->m_kinds.begin() + static_cast<long>(skipKinds), piece->m_kinds.end());
            points.insert(points.end(), piece->m_points.begin() + static_cast<long>(skipPoints), piece->m_points.end());
            if (piece != first)
                absorbed.push_back(piece);
        }
        first->m_kinds.swap(kinds);
        first->m_points.swap(points);
        if (first->m_points.front() == first->m_points.back())
            first->m_closed = 1;
        first->RecalcBounds(1);
        joins += static_cast<int>(chain.size()) - 1;
    }
    if (!absorbed.empty()) {
        std::sort(absorbed.begin(), absorbed.end());
        doc.m_elements.remove_if([&](SElem* e) { return std::binary_search(absorbed.begin(), absorbed.end(), e); });
        for (SElem* e : absorbed)
            delete e;
    }
    return joins;
}
