#pragma once
// A view double for the path tests: document units to device pixels with a
// fixed scale and origin, y turned downwards, and a record of the areas asked
// to repaint.

#include <vector>

#include "elements/services.h"
#include "path/path.h"

class TestView : public ElemView, public PathViewMetrics {
public:
    // unitsPerPixel document units make one pixel; document (originX, originY)
    // is device (0, 0).
    explicit TestView(double unitsPerPixel = 1.0, int originX = 0, int originY = 0,
                      double limit = kDefaultViewCoordinateLimit)
        : m_scale(unitsPerPixel), m_originX(originX), m_originY(originY), m_limit(limit)
    {
    }

    CPoint DocToDev(int x, int y) const override
    {
        return CPoint(static_cast<int>((x - m_originX) / m_scale), static_cast<int>((m_originY - y) / m_scale));
    }
    CRect DocToDevRect(int left, int bottom, int right, int top) const override
    {
        const CPoint a = DocToDev(left, bottom);
        const CPoint b = DocToDev(right, top);
        return CRect(a.x, a.y, b.x, b.y);
    }
    void InvalidateArea(const CRect* deviceRect, BOOL erase) override
    {
        invalidated.push_back(*deviceRect);
        erased.push_back(erase);
    }
    double ToDisplayUnit(double docLength) const override { return docLength / 10000.0; }
    double DocUnitsPerPixelX() const override { return m_scale; }
    CSize ClientSize() const override { return client; }

    CSize client{0, 0};  // unknown unless a test sets it
    double CoordinateLimit() const override { return m_limit; }

    std::vector<CRect> invalidated;
    std::vector<BOOL> erased;

private:
    double m_scale;
    int m_originX;
    int m_originY;
    double m_limit;
};

// Builds a path from kinds and points and recomputes nothing.
inline EPath* MakePath(const std::vector<int>& kinds, const std::vector<CPoint>& points, BOOL closed = 0)
{
    auto* p = new EPath();
    p->SetGeometry(kinds, points);
    p->m_closed = closed;
    return p;
}
