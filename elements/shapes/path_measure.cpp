/*
 * Walks the flattened points of a path to find its length, and the point and angle at a distance
 * along it. Each call flattens the path afresh and keeps nothing between calls, so one shared
 * fallback object can serve every caller.
 */
#include "elements/shapes/path_measure.h"

#include <cmath>
#include <vector>

#include "elements/shapes/shape_draw_util.h"
#include "path/path.h"

namespace shapes {

namespace {

// Length along the flattened outline: direction kept, offsets as copies.
class PlainPathOps : public ElemPathOps {
public:
    void SetDirection(EPath*, int) override {}

    double GetLength(EPath* path) override
    {
        std::vector<CPoint> pts;
        path->FlattenAll(pts, nullptr, 1.0);
        double len = 0.0;
        for (std::size_t i = 1; i < pts.size(); ++i)
            len += std::hypot(static_cast<double>(pts[i].x - pts[i - 1].x),
                              static_cast<double>(pts[i].y - pts[i - 1].y));
        return len;
    }

    double GetSegmentLength(EPath* path, int) override { return GetLength(path) / 2; }

    void PointAtDistance(EPath* path, double distance, double* angle, CPoint* point, double offset) override
    {
        std::vector<CPoint> pts;
        path->FlattenAll(pts, nullptr, 1.0);
        if (pts.empty()) {
            *point = CPoint(0, 0);
            *angle = 0.0;
            return;
        }
        double d = distance + offset;
        const double total = GetLength(path);
        // On a closed path the distance wraps. The inner fmod keeps the sign of d, so the total is
        // added before the second one: with a total of 100, -30 becomes 70 and 250 becomes 50. On
        // an open path d may lie off either end.
        if (total > 0 && path->m_closed) d = std::fmod(std::fmod(d, total) + total, total);
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const double dx = pts[i].x - pts[i - 1].x, dy = pts[i].y - pts[i - 1].y;
            const double seg = std::hypot(dx, dy);
            if (seg == 0.0) continue;
            // The last segment takes whatever distance is left, so t can exceed 1 and the point
            // then lies on the extension of that segment.
            if (d <= seg || i + 1 == pts.size()) {
                const double t = d / seg;
                // Rounded through a long, as the installed service does: a start
                // far beyond the end of an open path gives a point off the
                // range, never a conversion the language leaves undefined.
                *point = CPoint(static_cast<int>(std::lround(pts[i - 1].x + dx * t)),
                                static_cast<int>(std::lround(pts[i - 1].y + dy * t)));
                *angle = std::atan2(dy, dx);
                return;
            }
            d -= seg;
        }
        *point = pts.back();
        *angle = 0.0;
    }

    void BuildTextPathOffsets(EPath* path, double, std::vector<EPath*>* out, int) override
    {
        out->push_back(static_cast<EPath*>(path->Clone()));
    }

    void DrawDirectionMark(ElemView* view, CDC* dc, int x1, int y1, int x2, int y2) override
    {
        shapes::DrawDirectionMark(view, dc, CPoint(x1, y1), CPoint(x2, y2));
    }
};

}  // namespace

// The service is looked up on each call, so one installed later is used from then on.
ElemPathOps& PathOps()
{
    static PlainPathOps plain;
    ElemPathOps* installed = GetElemPathOps();
    return installed ? *installed : plain;
}

}  // namespace shapes
