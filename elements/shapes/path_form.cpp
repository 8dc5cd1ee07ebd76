#include "elements/shapes/path_form.h"

#include "elements/shape.h"
#include "geometry/helpers.h"
#include "path/path.h"

EPath* PathFormInStyle(SElem* element, PathForm form, int resolution)
{
    if (!element) return nullptr;
    EPath* path = form == PathForm::curves ? element->CloneOutline(resolution)
                                           : element->CloneTransformed(0, resolution);
    if (!path) return nullptr;
    if (auto* shape = dynamic_cast<EShape*>(element)) path->CopyStyleFrom(shape);
    return path;
}

EPath* FlattenedOutlinePath(std::vector<CPoint> points)
{
    auto* p = new EPath();
    if (!points.empty()) {
        const CPoint end = points.back();
        RemoveNearPoints(points, 4);
        // The last point kept gives way to the outline's own end (the point
        // at angle 0 of a whole outline, the start again of a pie).
        if (points.size() > 1 && points.back() != end)
            points.back() = end;
    }
    p->m_points = std::move(points);
    p->m_kinds.assign(p->m_points.size(), kNodeLine);
    if (!p->m_kinds.empty()) p->m_kinds[0] = kNodeMove;
    p->m_closed = 1;
    p->RecalcBounds(1);
    return p;
}
