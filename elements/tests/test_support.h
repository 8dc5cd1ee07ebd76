/*
 * Lets element code run without a window: TestView maps coordinates by plain arithmetic and
 * records invalidated areas, while TestShape adds cloning and a number that tells shapes apart
 * after sorting or copying.
 */
#pragma once
// Doubles and helpers shared by the element tests.

#include <cmath>
#include <vector>

#include "color/gradient.h"
#include "elements/elem.h"
#include "elements/services.h"
#include "elements/shape.h"
#include "platform/file.h"

// A view with the document -> device mapping of the program's views.
class TestView : public ElemView {
public:
    int ox = 0;
    int oy = 0;
    double sx = 1.0;
    double sy = 1.0;
    int height = 1000;
    double unitFactor = 1.0 / 10000.0;  // display unit: inches
    std::vector<CRect> invalidated;

    CPoint DocToDev(int x, int y) const override
    {
        // Device y runs downwards, hence the subtraction: by default (10, 20) maps to (10, 980).
        // The scales must not be zero.
        return CPoint(static_cast<int>(std::floor((x - ox) / sx)),
                      height - static_cast<int>(std::floor((y - oy) / sy)));
    }
    CRect DocToDevRect(int left, int bottom, int right, int top) const override
    {
        const CPoint a = DocToDev(left, bottom);
        const CPoint b = DocToDev(right, top);
        // Not normalised: document bottom 0 and top 10 give r.top 1000 and r.bottom 990.
        CRect r;
        r.left = a.x;
        r.top = a.y;
        r.right = b.x;
        r.bottom = b.y;
        return r;
    }
    void InvalidateArea(const CRect* r, BOOL) override { invalidated.push_back(r ? *r : CRect()); }
    double ToDisplayUnit(double v) const override { return v * unitFactor; }
};

// A shape that can copy itself, as the concrete element classes do.
class TestShape : public EShape {
public:
    using EShape::EShape;
    int m_payload = 0;

    SElem* Clone() override
    {
        auto* c = new TestShape;
        c->CopyFrom(this);
        return c;
    }
    void CopyFrom(SElem* other) override
    {
        // Unchecked cast, so other must be a TestShape.
        auto* o = static_cast<TestShape*>(other);
        m_bounds = o->m_bounds;
        m_erased = o->m_erased;
        m_payload = o->m_payload;
        m_pen = o->m_pen;
        m_brush = o->m_brush;
        m_fillMode = o->m_fillMode;
        // Cloned so that the two shapes never share one gradient.
        SetGradient(o->m_gradient ? o->m_gradient->Clone() : nullptr);
        m_labelId = 0;
        m_stepNumber = 0;
    }
};

inline CRect R(int left, int bottom, int right, int top) { return ElemRect(left, bottom, right, top); }
