// Shape rendering: the GDI pen and brush of a drawing call, the gradient
// fill through a clip path, and the anti-aliased path drawing.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "color/device_map.h"
#include "color/gradient.h"
#include "elements/display_settings.h"
#include "elements/services.h"
#include "elements/shape.h"
#include "geometry/scalcul.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/graphics.h"

namespace {

// Turns the pen, brush, gradient and hatch settings of an element into drawing on a GDI context or
// a GDI+ graphics. SelectPenBrush and CreatePen select a pen and brush and remember the ones they
// replace; ReleasePenBrush must follow before the next selection. A gradient fill spans several
// calls: BeginGradientClip saves the context and opens a path, the caller draws the outline, and
// an ending call clips to it, paints and restores. FillHatchOnPage saves, fills and restores in
// one call, and DrawGdiPlus builds its own pen and brush.
constexpr COLORREF kWireBlue = RGB(0, 0, 128);
constexpr COLORREF kWireRed = RGB(128, 0, 0);

// Counts the bits over all planes: one plane of 8 bits gives false, one of 24 bits gives true.
bool DeepColour(CDC* dc)
{
    return dc->GetDeviceCaps(PLANES) * dc->GetDeviceCaps(BITSPIXEL) > 8;
}

// The full style of the element's geometric pen: the dash style with the
// element's line cap and join.
int GeometricPenStyle(SElem& e, int style)
{
    return static_cast<int>(PS_GEOMETRIC | static_cast<UINT>(style) | static_cast<UINT>(e.GetLineCap()) |
                            static_cast<UINT>(e.GetLineJoin()));
}

// The pens and brushes of element drawing, kept by the drawing thread and
// handed out again for an equal description: a drawing of many alike
// elements then builds each once instead of once per element.  An entry is
// never dropped while the thread lives, since a context may still hand it
// back as the object it replaced; past kMaxKept descriptions the caller
// builds its own as before.
constexpr std::size_t kMaxKept = 64;

struct KeptPenEntry {
    int style;
    int width;
    COLORREF color;
    // Held by pointer because the vector moves its entries when it grows, while callers and
    // contexts keep the CPen address.
    std::unique_ptr<CPen> pen;
};
struct KeptBrushEntry {
    UINT style;
    COLORREF color;
    std::uint32_t hatch;
    std::unique_ptr<CBrush> brush;
};

// Has three results: a found pen with made false, a new CPen without a handle and made true, which
// the caller must create at once, or null with made false when the store is full.
CPen* KeptGeometricPen(int style, int width, COLORREF color, bool& made)
{
    thread_local std::vector<KeptPenEntry> kept;
    made = false;
    for (KeptPenEntry& k : kept)
        if (k.style == style && k.width == width && k.color == color) return k.pen.get();
    if (kept.size() >= kMaxKept) return nullptr;
    kept.push_back({style, width, color, std::make_unique<CPen>()});
    made = true;
    return kept.back().pen.get();
}

// Unlike the pen lookup it creates the brush itself. On null the caller must build and own a
// brush.
CBrush* KeptSolidBrush(const LOGBRUSH& lb)
{
    thread_local std::vector<KeptBrushEntry> kept;
    for (KeptBrushEntry& k : kept)
        if (k.style == lb.lbStyle && k.color == lb.lbColor && k.hatch == lb.lbHatch) return k.brush.get();
    if (kept.size() >= kMaxKept) return nullptr;
    auto brush = std::make_unique<CBrush>();
    brush->CreateBrushIndirect(&lb);
    kept.push_back({lb.lbStyle, lb.lbColor, lb.lbHatch, std::move(brush)});
    return kept.back().brush.get();
}

}  // namespace

BOOL EShape::MakeGeometricPen(CDC* dc, CPen* pen, int style, int width, COLORREF color)
{
    // The miter limit belongs to the context and not to the pen, so SelectPenBrush sets it again
    // when it reuses a kept pen.
    dc->SetMiterLimit(GetMiterLimit());
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = color;
    lb.lbHatch = 3;
    return pen->CreatePen(GeometricPenStyle(*this, style), width, &lb);
}

namespace {

// Works on references, and both callers pass the element's own m_pen and m_brush, so the white
// colours and null styles stay in the element after the drawing.
void WhitenMask(LOGPEN& pen, LOGBRUSH& brush)
{
    pen.lopnStyle = 5;
    pen.lopnColor = RGB(255, 255, 255);
    brush.lbStyle = 1;
    brush.lbColor = RGB(255, 255, 255);
}

}  // namespace

void EShape::PrepareGraphicsDrawing(CDC* dc)
{
    if (!dc) return;
    if (m_mask) {
        WhitenMask(m_pen, m_brush);
        if (!(WireframeMode && !dc->IsPrinting())) m_brush.lbStyle = BS_SOLID;
    }
    dc->SetMiterLimit(GetMiterLimit());
}

// Later steps override the style, width and colour of earlier ones. A second call without
// ReleasePenBrush in between would overwrite the saved objects and lose the originals.
void EShape::SelectPenBrush(ElemView* view, CDC* dc, int choice)
{
    if (!dc) return;
    if (m_mask) WhitenMask(m_pen, m_brush);
    int style = GetPenStyle();
    // Remembers that the style 5 set here is a substitute: an open path stored with style 8 keeps
    // the null pen, while one stored with 5 gets the black line below.
    const bool storedAbove6 = style > 6;
    if (storedAbove6) style = 5;
    COLORREF color = GetPenColor();
    const bool deep = DeepColour(dc);
    if (deep) color = dc->GetNearestColor(color);

    const double scale = view ? view->DocUnitsPerPixel() : 0.0;
    // Pen width in whole pixels, cut and not rounded: width 100 at 30 units per pixel gives 3.
    // Without a view or a scale it is 1.
    const int d = scale != 0.0 ? static_cast<int>(GetPenWidth() / scale) : 1;
    int width = ((style != 0 && style != 6) || d <= 1) ? 1 : d;

    const bool wire = WireframeMode && !dc->IsPrinting();
    if (wire) {
        width = 1;
        style = 0;
        color = choice == 1 ? kWireBlue : kWireRed;
    }
    // Must come after the wireframe step, whose style 0 keeps this test from replacing the wire
    // colour with black.
    if (IsPath() && style == 5 && !m_closed && !storedAbove6) {
        width = 1;
        style = 0;
        color = RGB(0, 0, 0);
    }

    bool made = false;
    CPen* pen = KeptGeometricPen(GeometricPenStyle(*this, style), width, color, made);
    if (pen && !made) {
        dc->SetMiterLimit(GetMiterLimit());
    } else {
        // m_createdPen is set only for a pen the element owns, so ReleasePenBrush does not delete
        // a kept one.
        if (!pen) pen = m_createdPen = new CPen;
        MakeGeometricPen(dc, pen, style, width, color);
    }

    LOGBRUSH lb = m_brush;
    if (wire) {
        lb.lbStyle = BS_HOLLOW;
    } else {
        if (deep) lb.lbColor = dc->GetNearestColor(lb.lbColor);
        if (m_mask) {
            m_brush.lbStyle = BS_SOLID;
            lb.lbStyle = BS_SOLID;
        }
    }
    CBrush* brush = lb.lbStyle == BS_SOLID || lb.lbStyle == BS_HOLLOW ? KeptSolidBrush(lb) : nullptr;
    if (!brush) {
        brush = m_createdBrush = new CBrush;
        m_createdBrush->CreateBrushIndirect(&lb);
    }

    m_savedPen = dc->SelectObject(pen);
    m_savedBrush = dc->SelectObject(brush);
}

void EShape::CreatePen(CDC* dc, double scale)
{
    if (!dc) return;
    // Width 50 at scale 10000 gives 50 / 10 = 5. Values between 1 and 2 go up to 2 and larger ones
    // are cut, so 1.5 and 2.9 both give 2.
    const double c = scale != 0.0 ? GetPenWidth() / (scale / 1000.0) : 1.0;
    int width;
    if (c <= 1.0 || WireframeMode)
        width = 1;
    else if (c < 2.0)
        width = 2;
    else
        width = static_cast<int>(c);
    int style = GetPenStyle();
    COLORREF color = GetPenColor();
    if (style != 0 && style != 6) {
        width = 1;
        color = RGB(0, 0, 0);
    }
    if (style > 6) style = 5;
    const bool deep = DeepColour(dc);
    const bool printing = dc->IsPrinting() != 0;
    if (deep) color = dc->GetNearestColor(color);
    if (printing) color = ElemPrintColor(color);

    m_createdPen = new CPen;
    MakeGeometricPen(dc, m_createdPen, style, width, color);

    LOGBRUSH lb = m_brush;
    if (!WireframeMode || printing) {
        if (deep) lb.lbColor = dc->GetNearestColor(lb.lbColor);
        if (printing) lb.lbColor = ElemPrintColor(lb.lbColor);
    } else {
        lb.lbStyle = BS_HOLLOW;
    }
    m_createdBrush = new CBrush;
    m_createdBrush->CreateBrushIndirect(&lb);

    m_savedPen = dc->SelectObject(m_createdPen);
    m_savedBrush = dc->SelectObject(m_createdBrush);
}

void EShape::ReleasePenBrush(CDC* dc)
{
    if (dc) {
        // The old objects go back first, because GDI does not delete a pen or brush that is still
        // selected in a context.
        if (m_savedPen) dc->SelectObject(m_savedPen);
        if (m_savedBrush) dc->SelectObject(m_savedBrush);
    }
    m_savedPen = nullptr;
    m_savedBrush = nullptr;
    delete m_createdPen;
    delete m_createdBrush;
    m_createdPen = nullptr;
    m_createdBrush = nullptr;
}

// ---------------------------------------------------------------------------
// Gradient fill through a clip path

void EShape::BeginGradientClip(CDC* dc)
{
    // ClipToGradientOutline repeats these tests, so the fill settings must not change between
    // begin and end, or SaveDC and RestoreDC no longer pair up.
    if (!dc || m_fillMode != 1 || !m_closed || !m_gradient) return;
    if (WireframeMode && !dc->IsPrinting()) return;
    m_savedDcState = dc->SaveDC();
    dc->BeginPath();
}

bool EShape::ClipToGradientOutline(CDC* dc, CRect& rect)
{
    if (!dc || m_fillMode != 1 || !m_closed || !m_gradient) return false;
    if (WireframeMode && !dc->IsPrinting()) return false;
    dc->EndPath();
    dc->SelectClipPath(RGN_AND);
    if (m_ownGradientRect)
        rect = m_gradientRect;
    else
        GetBounds(&rect, 0);
    return true;
}

void EShape::EndGradientClip(CDC* dc, ElemView* view, int, int, int, int)
{
    CRect r;
    if (!ClipToGradientOutline(dc, r)) return;
    if (view) {
        CRect dev = view->DocToDevRect(ElemLeft(r), ElemBottom(r), ElemRight(r), ElemTop(r));
        dev.NormalizeRect();
        m_gradient->Draw(view, dc, &dev);
    }
    dc->RestoreDC(m_savedDcState);
    m_savedDcState = 0;
}

// Edges are divided by ten and rounded, so one at 1238 becomes 124.
void EShape::EndGradientClipForExport(CDC* dc, ElemView* view)
{
    CRect r;
    if (!ClipToGradientOutline(dc, r)) return;
    // In the export's units, those the outline was drawn in, not in the
    // screen's pixels.
    CRect units(SCalcul::Round(r.left / 10.0), SCalcul::Round(r.top / 10.0), SCalcul::Round(r.right / 10.0),
                SCalcul::Round(r.bottom / 10.0));
    units.NormalizeRect();
    m_gradient->DrawUpward(view, dc, &units);
    dc->RestoreDC(m_savedDcState);
    m_savedDcState = 0;
}

void EShape::FillGradientInClip(CDC* dc, CRect deviceRect)
{
    if (!dc || m_fillMode != 1 || !m_closed || !m_gradient) return;
    dc->EndPath();
    dc->SelectClipPath(RGN_AND);
    deviceRect.NormalizeRect();
    m_gradient->Draw(nullptr, dc, &deviceRect);
    dc->RestoreDC(m_savedDcState);
    m_savedDcState = 0;
}

// ---------------------------------------------------------------------------
// Hatched fill on a printed or previewed page

bool EShape::HatchesOnPage(CDC* dc)
{
    return dc && (dc->IsPrinting() || PrintPreviewInProgress) && !WireframeMode && m_fillMode != 1 &&
           m_brush.lbStyle == BS_HATCHED && IsFilled();
}

void EShape::FillHatchOnPage(CDC* dc, const std::function<void(CDC*)>& figure)
{
    if (!HatchesOnPage(dc) || !figure) return;
    CBrush hatch;
    if (!hatch.CreateHatchBrush(static_cast<int>(m_brush.lbHatch), ElemPrintColor(m_brush.lbColor))) return;
    // The saved state covers brush, pen and background mode; restoring it takes the local hatch
    // out of the context before its destructor runs.
    const int saved = dc->SaveDC();
    dc->SelectObject(&hatch);
    dc->SelectStockObject(NULL_PEN);
    dc->SetBkMode(TRANSPARENT);
    dc->BeginPath();
    figure(dc);
    dc->CloseFigure();
    dc->EndPath();
    dc->FillPath();
    dc->RestoreDC(saved);
}

// ---------------------------------------------------------------------------
// Anti-aliased drawing

void EShape::DrawGdiPlus(ElemView* view, CDC* dc, int choice, gdiplus::Graphics* graphics,
                         gdiplus::GraphicsPath* path, const gdiplus::GraphicsPath* clip,
                         const gdiplus::Matrix* matrix, double widthScale)
{
    using namespace gdiplus;
    if (!graphics || !path) return;
    (void)dc;
    if (matrix) graphics->SetWorldTransform(matrix);
    double w;
    if (view)
        w = view->DocUnitsPerPixel() != 0.0 ? GetPenWidth() : 1;
    else
        w = GetPenWidth();
    // The minimum applies before widthScale, so a width of 0 with a scale of 0.5 ends at 0.5.
    if (w <= 1) w = 1;
    w *= widthScale;

    int style = GetPenStyle();
    COLORREF color = GetPenColor();
    if (WireframeMode) {
        w = 1;
        style = 0;
        color = choice == 1 ? kWireBlue : kWireRed;
    }
    Pen pen(FromCOLORREF(color), static_cast<float>(w));
    if (style >= 1 && style <= 4) pen.SetDashStyle(static_cast<DashStyle>(style));
    LineCap cap = LineCapRound;
    switch (GetLineCap()) {
    case 256: cap = LineCapSquare; break;
    case 512: cap = LineCapFlat; break;
    default: cap = LineCapRound; break;
    }
    pen.SetStartCap(cap);
    pen.SetEndCap(cap);
    pen.SetDashCap(DashCapFlat);
    LineJoin join = LineJoinRound;
    switch (GetLineJoin()) {
    case 4096: join = LineJoinBevel; break;
    case 8192: join = LineJoinMiter; break;
    default: join = LineJoinRound; break;
    }
    pen.SetLineJoin(join);
    pen.SetMiterLimit(GetMiterLimit());

    if (SmoothingSetting) graphics->SetSmoothingMode(SmoothingModeAntiAlias);
    // Transform, smoothing and clip stay set in the graphics after the return, so a caller that
    // draws on with it has to reset them.
    if (clip && !WireframeMode) graphics->SetClip(clip, CombineModeIntersect);
    if (!WireframeMode && m_closed && GetBrushStyle() == 0) {
        SolidBrush brush(FromCOLORREF(GetBrushColor()));
        graphics->FillPath(&brush, path);
    }
    // Drawn after the fill so that the line lies on top; styles from 5 up get no outline.
    if (style <= 4) graphics->DrawPath(&pen, path);
}
