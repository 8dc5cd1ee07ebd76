#pragma once
// ECircle: the circle inscribed in the element's bounds.  With equal start
// and end points it is the full circle; otherwise the pie (sector) between
// the radii through them, in the element's direction.

#include <vector>

#include "elements/measure_info.h"
#include "elements/shape.h"

class EPath;
class ElemDocument;


// What a pie chart is made of.
struct PieChartData {
    std::vector<double> values;
    std::vector<COLORREF> colours;
    std::vector<CString> legends;
    BOOL closed = 1;
    BOOL includeValues = 0;
    BOOL percent = 0;
    BOOL includeLegend = 0;
    BOOL frame = 0;
    CString title;
};

class ECircle : public EShape {
    DECLARE_SERIAL(ECircle)

public:
    ECircle();
    ECircle(int left, int bottom, int right, int top);
    ~ECircle() override;

    bool IsWhole() const { return m_startPoint == m_endPoint; }

    // The full circle through three device points of the view; left as it
    // is for points on one line.
    void ArcThroughPoints(ElemView* view, int x1, int y1, int x2, int y2, int x3, int y3);
    void AddMeasureInfo(int ignored, std::vector<CMesureInfo>* out, BOOL flag);
    void SetRadiusThroughPoint(ElemView* view, int x, int y);
    // Cuts the circle into n arcs separated by gaps of the spacing (document
    // units); 1 when the pieces were made (and added to the document after
    // the circle), 0 when the gaps do not fit or n is not positive.
    int BreakCircle(ElemDocument* doc, ElemView* view, int n, double spacing, BOOL closed);
    // The pie chart of the values on this circle; 1 when made, 0 when the
    // values add up to 0 or there is no document.  Every created element is
    // selected and added to the document; the first one opens an undo step.
    int MakePieChart(ElemDocument* doc, ElemView* view, const PieChartData& data);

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
    BOOL IsCircle() override { return 1; }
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
    void Rotate(int cx, int cy, double angle) override;
    void DrawTransformPreview(CDC* dc, const Matrice* matrix, int a, int b, int c, int d) override;
    void SetParameters(SElemParameters parameters) override;

    // ---- fields ----
    int m_direction = 1;
    CPoint m_startPoint;
    CPoint m_endPoint;

private:
    // The outline between the two points in the element's direction.  The
    // direction is that of the screen, where y runs down; in page space
    // (document, printer and export units, y up) the same turn is the
    // opposite one.
    void Flatten(const CRect& r, CPoint p1, CPoint p2, double resolution, std::vector<CPoint>& out,
                 bool pageSpace = false) const;
};

// A full circle of four cubic quarters over a shape's bounds, clockwise from
// the top point.
EPath* BuildBezierCircle(EShape* shape);
