/*
 * Turns document coordinates into device pixels from public fields that a test sets before
 * drawing. The point, rectangle and affine conversions share the same origin, scales and height,
 * so changing one of those fields changes the results together.
 */
#pragma once
// A view double for drawing tests: origin, per-axis scale (document units
// per pixel) and client size, with y flipped as the real view does.

#include <cmath>

#include "elements/services.h"

class DrawTestView : public ElemView {
public:
    int ox = 0, oy = 0;
    double sx = 100.0, sy = 100.0;
    int width = 800, height = 600;
    double limit = 32000.0;
    bool markers = true;
    bool numbers = false;

    CPoint DocToDev(int x, int y) const override
    {
        // Floor keeps the pixel steps even across the origin: at 100 units per pixel an offset of
        // -50 gives -1, where a bare cast would give 0.
        return CPoint(static_cast<int>(std::floor((x - ox) / sx)),
                      height - static_cast<int>(std::floor((y - oy) / sy)));
    }
    CRect DocToDevRect(int l, int b, int r, int t) const override
    {
        const CPoint a = DocToDev(l, b), c = DocToDev(r, t);
        // The corners stay in mapped order: with b below t, the y flip makes top larger than
        // bottom.
        return CRect(a.x, a.y, c.x, c.y);
    }
    void InvalidateArea(const CRect*, BOOL) override {}
    double ToDisplayUnit(double d) const override { return d; }
    double DocUnitsPerPixel() const override { return sx; }
    CRect VisibleDeviceArea() const override { return CRect(0, 0, width, height); }
    double DeviceCoordinateLimit() const override { return limit; }
    void DocToDevAffine(double m[6]) const override
    {
        m[0] = 1.0 / sx;
        m[1] = 0.0;
        m[2] = 0.0;
        m[3] = -1.0 / sy;
        m[4] = -ox / sx;
        m[5] = height + oy / sy;
    }
    CSize ClientSize() const override { return CSize(width, height); }
    bool NodeMarkersShown() const override { return markers; }
    bool StartNumbersShown() const override { return numbers; }
};
