#pragma once
// EEllipse: the axis-parallel ellipse inscribed in the element's bounds.
// With equal start and end points it is the whole ellipse; otherwise the
// elliptical pie from the start point to the end point in its direction.

#include <list>
#include <vector>

#include "elements/shape.h"

class EEllipse : public EShape {
    DECLARE_SERIAL(EEllipse)

public:
    EEllipse();
    EEllipse(int left, int bottom, int right, int top);
    ~EEllipse() override;

    void InitEllipse();
    void SetArcPoints(int x1, int y1, int x2, int y2);
    bool IsWhole() const { return m_startPoint == m_endPoint; }

    // ---- the node tool's editing (device points of the view) ----
    int HitArcHandle(ElemView* view, int x, int y);
    // A handle's drag: the press takes the handle to p and draws its band;
    // each move rubs the band out and draws it again where the handle goes.
    void BeginDragHandle(ElemView* view, CDC* dc, CPoint p, int which);
    void DragHandle(ElemView* view, CDC* dc, CPoint p, int which);
    void EndDrag(ElemView* view, CPoint p, int which);
    // Escape during a handle's drag: the band goes and the start and the
    // end are put back as they were before the press.
    void CancelDragHandle(ElemView* view, CDC* dc, CPoint start, CPoint end);
    void ResizeToPoint(ElemView* view, int x, int y);
    // The eraser: 1 when the element goes (the list may hold its remainder).
    int CutByRect(std::list<SElem*>* out, int left, int bottom, int right, int top);

    // ---- element interface ----
    void Serialize(CArchive& ar) override;
    void BeginDistortion(int bezier, int a, int b) override;
    void RestoreDistortionSource(int a) override;
    void ApplyDistortion(ElemDistortionGrid* grid, int a) override;
    void ResetDistortion() override;
    BOOL IsSameClassAs(SElem* other) override;
    void WriteAI(ElemTextOutput* out, void* window) override;
    void WriteEPS(ElemTextOutput* out, int flag) override;
    void CountSegments(int* moves, int* lines, int* beziers, int* arcs, int* contours, int* closedContours,
                       int* other) override;
    BOOL RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                        int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int marginX, int marginY,
                        BOOL filter, ElemView* view) override;
    BOOL DrawInBitmapDC(SRenderRecord record) override;
    void SetEngraveDepth(SEngraveDepth depth) override;
    SEngraveDepth GetEngraveDepth() override;
    int SplitAlongSegment(int x1, int y1, int x2, int y2, std::vector<EPath*>* pathsOut,
                          std::vector<CPoint>* pointsOut) override;
    void Describe(ElemView* view, std::vector<CString>* lines) override;
    BOOL ConnectsTo(SElem* other) override;
    BOOL IsNearPoint(int x, int y) override;
    BOOL HitTest(ElemView* view, int x, int y, int flag) override;
    void ReadAttributeBlock(CFile* file, int* count) override;
    void WriteAttributeBlock(CFile* file, int flag) override;
    void DrawForExport(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void DrawPrintable(CDC* dc, double scale, CRect clip) override;
    void SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job) override;
    void Scale(int x0, int y0, double factor, BOOL scalePen) override;
    void SetScaledBounds(int left, int bottom, int right, int top, double fx, double fy, BOOL flag) override;
    BOOL IsEllipse() override { return 1; }
    void DrawDirectionMarks(ElemView* view, CDC* dc) override;
    void CopyFrom(SElem* other) override;
    SElem* Clone() override;
    void SetExtent(int left, int bottom, int right, int top) override;
    BOOL ContainsPoint(ElemView* view, int x, int y) override;
    void Move(int fromX, int fromY, int toX, int toY) override;
    void DrawXor(ElemView* view, CDC* dc, int rop) override;
    BOOL NodeOperation(ElemView* view, int x, int y, CRect rect) override;
    // The device point is the last two ints.
    void DrawNodeDrag(ElemView* view, CDC* dc, int a, int b, int x, int y) override;
    void DropNode(ElemView* view, int x, int y, int a, int b) override;
    void ScaleNodes(int dx, int dy, double divisor) override;
    EPath* CloneTransformed(int a, int resolution) override;
    EPath* CloneOutline(int resolution) override;
    void Mirror(int x1, int y1, int x2, int y2, int dx, int dy) override;
    void DrawTransformPreview(CDC* dc, const Matrice* matrix, int a, int b, int c, int d) override;

    // ---- fields ----
    CPoint m_startPoint;
    CPoint m_endPoint;
    CPoint m_dragAnchor;
    int m_direction = 1;

private:
    // The outline through FlattenEllipseArc in the given rectangle between
    // the two points in the element's direction.  The direction is that of
    // the screen, where y runs down; in page space (document, printer and
    // export units, y up) the same turn is the opposite one.
    void Flatten(const CRect& r, CPoint p1, CPoint p2, double resolution, std::vector<CPoint>& out,
                 bool pageSpace = false) const;
    void SetHandlePoint(ElemView* view, CPoint p, int which);
};
