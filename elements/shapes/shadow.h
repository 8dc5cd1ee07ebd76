#pragma once
// CShadow: a transparent drop shadow of one element, its source.  The
// shadow owns a private copy of the source and draws, behind it, the same
// outline displaced by an offset in a colour that darkens what lies under it.

#include <functional>
#include <list>

#include "elements/shape.h"
#include "platform/gfx/raster_image.h"

class CShadow : public EShape {
    DECLARE_SERIAL(CShadow)

public:
    CShadow();
    // A shadow of a copy of the source (the caller keeps its own element).
    CShadow(SElem* source, int offsetX, int offsetY, COLORREF color);
    ~CShadow() override;

    // The source is an ellipse, circle, path, bitmap, text, picture or
    // dimension-lines element.
    BOOL HasSupportedSource() const;
    static BOOL IsSupportedSource(SElem* e);
    void SetGradient(const SGradient* gradient);
    // A raster element of the shadow shape and a copy of the source.
    void ConvertToBitmap(std::list<SElem*>* out);
    // Releases the rendered image (a new colour or offset).
    void ReleaseShadowImage() { m_shadowImage.Free(); }
    COLORREF ComplementColor() const;

    // The open transparent-shadow dialog, told the new angle (degrees) and
    // distance (document units) when the offset is dragged; null while it
    // is closed.
    static std::function<void(double angle, double distance)>& OpenShadowDialog();

    // ---- element interface ----
    void Serialize(CArchive& ar) override;
    void WriteAI(ElemTextOutput* out, void* window) override;
    void WriteEPS(ElemTextOutput* out, int flag) override;
    BOOL RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                        int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int marginX, int marginY,
                        BOOL filter, ElemView* view) override;
    BOOL DrawInBitmapDC(SRenderRecord record) override;
    void SetMiterLimit(float limit) override;
    float GetMiterLimit() override;
    void SetLineCap(int cap) override;
    int GetLineCap() override;
    void SetLineJoin(int join) override;
    int GetLineJoin() override;
    void SetRuntimeSchema(UINT schema) override;
    void Describe(ElemView* view, std::vector<CString>* lines) override;
    BOOL HitTest(ElemView* view, int x, int y, int flag) override;
    void ReadAttributeBlock(CFile* file, int* count) override;
    void WriteAttributeBlock(CFile* file, int flag) override;
    void DrawForExport(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void DrawPrintable(CDC* dc, double scale, CRect clip) override;
    void SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job) override;
    void Scale(int x0, int y0, double factor, BOOL scalePen) override;
    void SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL flag) override;
    BOOL IsShadow() override { return 1; }
    void Select(BOOL select) override;
    BOOL SelectIfInside(ElemView* view, CRect rect) override;
    BOOL SelectIfHit(ElemView* view, int x, int y, int a) override;
    void Deselect() override;
    void RecalcBounds(int a) override;
    void CopyFrom(SElem* other) override;
    SElem* Clone() override;
    BOOL ContainsPoint(ElemView* view, int x, int y) override;
    void Move(int fromX, int fromY, int toX, int toY) override;
    void DrawXor(ElemView* view, CDC* dc, int rop) override;
    BOOL FindNodeInRect(ElemView* view, CRect rect) override;
    BOOL HitNode(ElemView* view, int x, int y, BYTE flag) override;
    BOOL NodeOperation(ElemView* view, int x, int y, CRect rect) override;
    void DragNodePreview(ElemView* view, CDC* dc, int x, int y) override;
    void DragNode(ElemView* view, int x, int y) override;
    void CloseNodes() override;
    void DrawNodeDrag(ElemView* view, CDC* dc, int a, int b, int c, int d) override;
    void DropNode(ElemView* view, int x, int y, int a, int b) override;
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
    int GetBrushStyle() override;
    int GetPenStyle() override;
    int GetPenWidth() override;
    void Transform(int referenceY, int a, double slantAngle, int b, int c) override;
    void Mirror(int x1, int y1, int x2, int y2, int dx, int dy) override;
    void Rotate(int cx, int cy, double angle) override;
    void ConvertArcsToBeziers() override;
    void SelectNodesInRect(ElemView* view, CRect rect, BOOL add) override;
    void DrawSelectedNodes(ElemView* view, CDC* dc) override;
    BOOL HitNodeHandle(ElemView* view, int x, int y, int a) override;
    void ClearNodeSelection() override;
    void DrawNodeEdit(ElemView* view, int devDx, int devDy, CDC* dc, BOOL flag) override;
    void NodeEditCommand(ElemView* view) override;
    void TrimSelectedEnds(ElemView* view, double distanceInches) override;
    void DrawTransformPreview(CDC* dc, const Matrice* matrix, int a, int b, int c, int d) override;
    void PrepareTransformPreview(ElemView* view, BOOL* skip, CDC* dc) override;

    // ---- fields ----
    SElem* m_source = nullptr;  // owned
    RasterImage m_captureImage;
    RasterImage m_shadowImage;
    double m_renderScaleX = 0.0;
    double m_renderScaleY = 0.0;
    int m_offsetX = 1000;
    int m_offsetY = 1000;
    COLORREF m_shadowColor = RGB(125, 125, 125);
    CRect m_shadowRect{0, 0, 0, 0};

private:
    bool Inert() const;
    // The shape element: the source itself for a bitmap, else a copy moved
    // onto the shadow rectangle (owned by the caller then).
    SElem* MakeShapeElement(bool recalc, bool* owned);
    // A copy of the source moved by the offset (for the hit tests).
    SElem* OffsetCopy();
    void ReplaceSourceByOutline();
};
