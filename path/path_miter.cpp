// EPath: the dashed outline of the program's own pen styles, drawn with a
// mitred geometric pen over the element's ordinary drawing.
#include <cmath>
#include <memory>

#include "elements/services.h"
#include "path/path.h"
#include "path/path_miter.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"

void DrawMiterOutline(EPath& path, CDC* dc, ElemView* view, int penStyle, const std::vector<CPoint>& devicePoints)
{
    if (dc == nullptr || view == nullptr)
        return;
    const int saved = dc->SaveDC();
    // The device width of the pen. In outline view the width drawn is this
    // one; the element's own width is left as the user set it.
    const double scale = view->DocUnitsPerPixel();
    int width = scale > 0 ? static_cast<int>(std::trunc(path.m_pen.lopnWidth.x / scale)) : 0;
    if (width <= 0)
        width = 1;
    const int step = penStyle == 8 ? 1000 : 500;
    const int d = std::abs(view->DocToDev(0, 0).y - view->DocToDev(0, step).y);
    LOGBRUSH brush;
    brush.lbStyle = BS_SOLID;
    brush.lbColor = path.m_pen.lopnColor;
    brush.lbHatch = 3;
    const int shape = PS_GEOMETRIC | path.GetLineJoin() | path.GetLineCap();  // stored as the pen's own bits
    if (d < 3 && !devicePoints.empty()) {
        // Dashes under three pixels: the outline with the device's own dash
        // or dot pen.
        dc->SetMiterLimit(path.GetMiterLimit());
        CPen pen;
        pen.CreatePen(shape | (d <= 1 ? PS_DOT : PS_DASH), width, &brush);
        CPen* old = dc->SelectObject(&pen);
        std::vector<POINT> raw(devicePoints.begin(), devicePoints.end());
        if (!dc->Polyline(raw.data(), static_cast<int>(raw.size()))) {
            dc->MoveTo(raw[0].x, raw[0].y);
            for (size_t k = 1; k < raw.size(); ++k)
                dc->LineTo(raw[k].x, raw[k].y);
        }
        dc->SelectObject(old);
        dc->RestoreDC(saved);
        return;
    }
    CPen pen;
    pen.CreatePen(shape | PS_SOLID, width, &brush);
    CPen* old = dc->SelectObject(&pen);
    std::unique_ptr<EPath> copy(static_cast<EPath*>(path.Clone()));
    copy->SplitLongSegments(step);
    const std::vector<CPoint>& pts = copy->m_points;
    double run = 0;
    bool inDash = true;
    std::vector<CPoint> dash;
    auto drawDash = [&] {
        if (dash.empty())
            return;
        const CPoint a = view->DocToDev(dash[0].x, dash[0].y);
        dc->MoveTo(a.x, a.y);
        for (size_t k = 1; k < dash.size(); ++k) {
            const CPoint b = view->DocToDev(dash[k].x, dash[k].y);
            dc->LineTo(b.x, b.y);
        }
    };
    for (size_t i = 1; i < pts.size(); ++i) {
        run += std::hypot(static_cast<double>(pts[i].x - pts[i - 1].x), static_cast<double>(pts[i].y - pts[i - 1].y));
        bool started = false;
        if (!inDash) {
            if (run > d) {
                run = 0;
                inDash = true;
                dash.assign(1, pts[i]);
                started = true;
            }
        } else if (!started) {
            dash.push_back(pts[i]);
        }
        if (inDash && run > d) {
            drawDash();
            run = 0;
            inDash = false;
            dash.clear();
        }
    }
    dc->SelectObject(old);
    dc->RestoreDC(saved);
}
