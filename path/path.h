#pragma once
// EPath: the vector outline element.  One or more contours of lines, cubic and
// quadratic Bezier curves and circular arcs, stored as integer points in
// document units (1/10000 inch, y growing upwards).
//
// Node encoding: m_kinds holds one kind per node, m_points the points the
// nodes consume in order.  A node starts at the last point of the node before.
//   0 move       1 point   start of a contour
//   1 line       1 point   end point
//   2 cubic      3 points  first control, second control, end
//   3 arc        3 points  centre, direction slot (x = 1 clockwise, 0 counter-
//                          clockwise with y up; y = 0), end
//   4 quadratic  2 points  control, end
// A closed contour repeats its first point as its last point.

#include <vector>

#include "elements/shape.h"
#include "geometry/matrice.h"
#include "platform/types.h"

class CFile;
class ElemView;
class ElemDistortionGrid;

// Node kinds.
enum : int {
    kNodeMove = 0,
    kNodeLine = 1,
    kNodeBezier = 2,
    kNodeArc = 3,
    kNodeQuadratic = 4,
};

// Number of points a node of the given kind consumes (0 for unknown kinds).
constexpr int NodePointCount(int kind)
{
    switch (kind) {
    case kNodeMove:
    case kNodeLine:
        return 1;
    case kNodeBezier:
    case kNodeArc:
        return 3;
    case kNodeQuadratic:
        return 2;
    default:
        return 0;
    }
}

// What the path needs of a view beyond the element view: the per-axis scale
// and the largest device coordinate that is safe to hand to the drawing calls.
// A view that does not offer it gets the scale measured through DocToDev and
// the default limit below.
class PathViewMetrics {
public:
    virtual ~PathViewMetrics() = default;
    virtual double DocUnitsPerPixelX() const = 0;
    virtual double CoordinateLimit() const = 0;
};

inline constexpr double kDefaultViewCoordinateLimit = 32000.0;

class EPath : public EShape {
    DECLARE_SERIAL(EPath)

public:
    EPath();
    EPath(CPoint a, CPoint b);
    explicit EPath(CRect r);
    EPath(CPoint a, CPoint b, double width);
    ~EPath() override;

    void Init();

    // ---- element interface ----
    void Serialize(CArchive& ar) override;
    void RestoreDistortionSource(int a) override;
    void ApplyDistortion(ElemDistortionGrid* grid, int a) override;
    void ResetDistortion() override;
    void SetEngraveDepth(SEngraveDepth depth) override;
    SEngraveDepth GetEngraveDepth() override;
    CPoint GetStartPoint() override;
    BOOL IsSameClassAs(SElem* other) override;
    BOOL HitTest(ElemView* view, int x, int y, int ignored) override;
    BOOL IsSelected() override;
    void ReadAttributeBlock(CFile* file, int* count) override;
    void WriteAttributeBlock(CFile* file, int flag) override;
    void Scale(int x0, int y0, double factor, BOOL scalePen) override;
    void SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy,
                         BOOL scalePen) override;
    BOOL IsPath() override { return 1; }
    CRect* GetBounds(CRect* out, BOOL withPen) override;
    SElem* GetIfSelected() override;
    BOOL IsOpenPath() override;
    void RecalcBounds(int clean) override;
    void CopyFrom(SElem* other) override;
    SElem* Clone() override;
    void SetGeometry(const std::vector<int>& kinds, const std::vector<CPoint>& points) override;
    BOOL ContainsPoint(ElemView* view, int x, int y) override;
    void Move(int fromX, int fromY, int toX, int toY) override;
    void MoveLastPoint(int x, int y, BOOL constrain) override;
    void ContinueArc(int midX, int midY, int endX, int endY) override;
    void AppendLinePoint(int x, int y) override;
    void AppendArc(int midX, int midY, int endX, int endY) override;
    EPath* GetSelectedPath() override;
    void AppendPoints(int kind, const std::vector<CPoint>& points) override;
    BOOL FindNodeInRect(ElemView* view, CRect rect) override;
    BOOL HitNode(ElemView* view, int x, int y, BYTE flag) override;
    BOOL NodeOperation(ElemView* view, int x, int y, CRect clip) override;
    void CloseNodes() override;
    void ScaleNodes(int dx, int dy, double divisor) override;
    void Transform(int referenceY, int a, double slantAngle, int b, int c) override;
    EPath* CloneTransformed(int a, int resolution) override;
    EPath* CloneOutline(int resolution) override;
    void Mirror(int x1, int y1, int x2, int y2, int dx, int dy) override;
    void Rotate(int cx, int cy, double angle) override;
    void ConvertArcsToBeziers() override;
    void SelectNodesInRect(ElemView* view, CRect rect, BOOL add) override;
    void DrawSelectedNodes(ElemView* view, CDC* dc) override;
    BOOL HitNodeHandle(ElemView* view, int x, int y, int a) override;
    void ClearNodeSelection() override;
    void TrimSelectedEnds(ElemView* view, double distanceInches) override;
    BOOL HasSelectedNodes() override;
    // Drawing on screen, for export, for printing and into bitmaps.
    BOOL RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                        int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int marginX, int marginY,
                        BOOL soften, ElemView* view) override;
    BOOL DrawInBitmapDC(SRenderRecord record) override;
    void DrawForExport(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void DrawPrintable(CDC* dc, double scale, CRect clip) override;
    void DrawXor(ElemView* view, CDC* dc, int rop) override;

    // Turns every line node into the cubic through its thirds; returns the
    // node count it stopped at.
    int ConvertLinesToBeziers();

    // ---- construction helpers ----
    void CloseWithArc(int x, int y);
    void SnapStartToEnd();
    int EndsMeet();

    // ---- flattening ----
    // One node in document units; idx is the running point index (start at 0,
    // call once per node in order).  divisor > 1 gives fewer segments.
    void FlattenNode(int kind, int& idx, std::vector<CPoint>& out, double divisor) const;
    // One node in device pixels of the view.
    void FlattenNodeToView(ElemView* view, int kind, int& idx, std::vector<CPoint>& out) const;
    // One node in device pixels with culling against clip (all zero: no clip).
    // 1 when every appended point lies within the view's coordinate limit.
    int FlattenNodeForScreen(ElemView* view, int kind, int& idx, std::vector<CPoint>& out,
                             const CRect& clip) const;
    // The whole path in device pixels with the same culling.
    int FlattenForScreen(ElemView* view, std::vector<CPoint>& out, const CRect& clip) const;

    // ---- orientation and small utilities ----
    int GetOrientationOfPolyline();
    BOOL IsPolyline() const;
    // Replaces the nodes by their flattened points: one move per contour,
    // lines after it.
    void ConvertToPolyline(double divisor);
    // Refits the outline as cubic curves and segments, contour by contour;
    // with convertFirst the path is first turned into a polyline.
    void ConvertToBeziers(int convertFirst);
    // Removes points equal to the point before them (move nodes are kept).
    void RemoveDuplicatePoints();
    void MarkColourPickOutline();
    int GetSegmentHitTolerance(ElemView* view);
    // The whole outline in document units (moves start new contours).
    void FlattenAll(std::vector<CPoint>& out, std::vector<int>* contourStarts,
                    double divisor) const;

    // ---- members, in declaration order ----
    CPoint m_topPrev;
    CPoint m_top;
    CPoint m_topNext;
    std::vector<int> m_kinds;
    std::vector<int> m_crossSegments;
    std::vector<CPoint> m_tracedPoints;
    Matrice m_matrix;
    std::vector<CPoint> m_crossPoints;
    std::vector<CPoint> m_points;
    std::vector<int> m_selPoints;
    std::vector<int> m_selNodes;
    int m_curPoint = 0;
    int m_curNode = 0;
    int m_orientation = 0;
    Matrice m_auxMatrix;
    int m_wantedOrientation = 0;
    std::vector<CPoint> m_previewPoints;
    std::vector<BYTE> m_previewTypes;
    int m_mark = 0;
    int m_contourCount = 0;

private:
    void StoreRecord(CArchive& ar);
    void LoadRecord(CArchive& ar);
    void LoadPlainLayout(CArchive& ar);
    void LoadOldLayout(CArchive& ar);
    void CopyStateTo(EPath* target, bool asClone) const;
    bool IsSingleLine() const;
};
