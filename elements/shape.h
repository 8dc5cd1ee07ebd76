#pragma once

// EShape: a vector shape, an element with a pen, a brush and an optional
// gradient fill.  Paths, text lines, ellipses, circles and the other shapes
// derive from it.

#include <functional>

#include "elements/elem.h"

class SGradient;
class CPen;
class CBrush;
namespace gdiplus {
class Graphics;
class GraphicsPath;
class Matrix;
}  // namespace gdiplus

class EShape : public SElem {
    DECLARE_SERIAL(EShape)

public:
    EShape();
    EShape(int left, int bottom, int right, int top);
    ~EShape() override;

    void InitShapeDefaults();
    void InitPenBrush();
    // Copies colours, styles, width and the gradient fill of another shape.
    void CopyStyleFrom(EShape* other);

    void Serialize(CArchive& ar) override;
    void Describe(ElemView* view, std::vector<CString>* lines) override;
    BOOL IsFilled() override;
    void ReadAttributeBlock(CFile* file, int* count) override;
    void WriteAttributeBlock(CFile* file, int flag) override;
    void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    CRect* GetBounds(CRect* out, BOOL withPen) override;
    void CopyFrom(SElem* other) override;
    BOOL HasNoPen() override;
    BOOL HasNoFill() override;
    void SetBrushColor(COLORREF color, int a) override;
    void SetPenColor(COLORREF color, int a) override;
    void SetBrushStyle(int style, int a) override;
    void SetPenStyle(int style, int a) override;
    void SetBrushHatch(int hatch, int a) override;
    void SetPenWidth(int width, int a) override;
    COLORREF GetPenColor() override;
    COLORREF GetBrushColor() override;
    int GetBrushHatch() override;
    int GetBrushStyle() override;
    int GetPenStyle() override;
    int GetPenWidth() override;

    // Replaces the gradient (taking ownership; null removes it).
    void SetGradient(SGradient* gradient);

    // ---- drawing: one pen and one brush per drawing call ----
    // Screen pen and brush; choice 1 picks dark blue in wireframe display,
    // any other value dark red.
    void SelectPenBrush(ElemView* view, CDC* dc, int choice);
    // What SelectPenBrush leaves behind besides the pen and brush: a mask
    // shape turned white without outline, and the context's miter limit.
    // For drawing that strokes and fills through the graphics, which never
    // reads the context's pen or brush.
    void PrepareGraphicsDrawing(CDC* dc);
    // Printing pen and brush; scale is document units per device unit x 1000.
    void CreatePen(CDC* dc, double scale);
    void ReleasePenBrush(CDC* dc);
    // Gradient fill through a clip path: the outline drawn between the begin
    // and the end becomes the clip of the gradient.
    void BeginGradientClip(CDC* dc);
    void EndGradientClip(CDC* dc, ElemView* view, int, int, int, int);
    // The end for the metafile export, whose units are a tenth of a
    // document unit, y up.
    void EndGradientClipForExport(CDC* dc, ElemView* view);
    // What both ends share: the outline traced since the begin made the
    // context's clip, and the gradient's rectangle in document units; false
    // (nothing done) for a shape that draws no gradient there.
    bool ClipToGradientOutline(CDC* dc, CRect& rect);
    void FillGradientInClip(CDC* dc, CRect deviceRect);
    // The screen leaves the inside of a hatched shape empty; on a page being
    // printed or previewed the hatch fills it, as on paper. The figure, in
    // device units, is traced by the callback inside a path; the hatch goes
    // under the outline drawn next, without an edge and without covering
    // what lies between its lines.
    bool HatchesOnPage(CDC* dc);
    void FillHatchOnPage(CDC* dc, const std::function<void(CDC*)>& figure);
    // Fills (solid brushes) and strokes a path through the GDI+-like graphics.
    // widthScale converts the pen width (document units) to the units of
    // the path when the caller has already mapped the path itself (matrix
    // then identity): strokes are then made at device size, which is the
    // same outline for a uniform mapping and much cheaper than stroking in
    // document units.
    void DrawGdiPlus(ElemView* view, CDC* dc, int choice, gdiplus::Graphics* graphics,
                     gdiplus::GraphicsPath* path, const gdiplus::GraphicsPath* clip,
                     const gdiplus::Matrix* matrix, double widthScale = 1.0);
    // The geometric GDI pen of the shape's style (cap, join, miter limit).
    BOOL MakeGeometricPen(CDC* dc, CPen* pen, int style, int width, COLORREF color);

    // ---- fields ----
    int m_mask = 0;              // drawn on screen as a white area without outline
    CRect m_gradientRect;        // left, bottom, right, top
    BOOL m_ownGradientRect = 0;  // the gradient fills m_gradientRect instead of the bounds
    int m_reserved[2] = {0, 0};
    LOGPEN m_pen{};
    LOGBRUSH m_brush{};
    CPen* m_savedPen = nullptr;
    CBrush* m_savedBrush = nullptr;
    CPen* m_createdPen = nullptr;
    CBrush* m_createdBrush = nullptr;
    SGradient* m_gradient = nullptr;  // owned; present exactly when m_fillMode is 1
    int m_fillMode = 0;               // 1: filled with the gradient
    BOOL m_transparency = 0;          // member of a group made with transparency (not stored)
    BOOL m_content = 0;               // mask contour of a masking group (not stored)
};
