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

#include <list>
#include <memory>
#include <vector>

#include "elements/shape.h"
#include "geometry/matrice.h"
#include "path/path_booleans.h"
#include "platform/types.h"

class CFile;
class ElemDocument;
class ElemView;
class ElemDistortionGrid;
struct PathScreenCache;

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
    void BeginDistortion(int linesToCurves, int a, int b) override;
    void RestoreDistortionSource(int a) override;
    void ApplyDistortion(ElemDistortionGrid* grid, int a) override;
    void CancelDistortion(ElemView* view, int linesToCurves) override;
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
    void MakeDistortionSource(int linesToCurves);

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
    // The same conversion without the polyline step (the last step of a
    // colour-pick tracing).
    void TraceColourPick();
    // Refits as cubics the nodes drawn after the current node (a freehand
    // stroke), then draws the path in XOR and closes it when its ends meet.
    void DrawBezierRubberBand(ElemView* view, CDC* dc);
    // Removes points equal to the point before them (move nodes are kept).
    void RemoveDuplicatePoints();
    void MarkColourPickOutline();
    int GetSegmentHitTolerance(ElemView* view);
    // The whole outline in document units (moves start new contours).
    void FlattenAll(std::vector<CPoint>& out, std::vector<int>* contourStarts,
                    double divisor) const;

    // ---- running direction, joining and polylines ----
    // Every operation works contour by contour: a move node starts a contour,
    // and only Join, JoinAtEnds and AppendPath link one contour to another.
    // Reverses the running direction (contours in reverse order, each
    // reversed; Bezier controls swapped, arc direction flags inverted) and
    // toggles the orientation flag.
    void Reverse();
    // Appends other through a line from this path's end to other's start and
    // empties other.  Bounds and closed flag are left to the caller.
    void AppendPath(EPath* other);
    // other == this: closes the path (a final arc is re-fitted).  Otherwise
    // appends other's nodes after this path's end (other loses its first
    // node).  1 when joined, 0 when other has fewer than two nodes.
    int Join(EPath* other);
    // Joins by the ends that meet: end codes 1 first point, 2 last point.
    int JoinAtEnds(EPath* other, int thisEnd, int otherEnd);
    // End codes of the first pair of exactly equal ends (0, 0 when none).
    void FindMeetingEnds(EPath* other, int* thisEnd, int* otherEnd);
    int JoinIfEndsMeet(EPath* other);
    int HasArc() const;
    // Polyline only: drops points whose step |dx| + |dy| from the point kept
    // before them is below minStep; contour starts stay.
    void RemoveShortSteps(int minStep);
    // Flattens the path and cuts every segment longer than maxLength into
    // pieces of maxLength from its start (nothing is cut below one unit).
    void SplitLongSegments(double maxLength);
    // The same with 1/75 inch, skipping a cut point equal to the last one.
    void SplitLongSegmentsByUnit();
    // Three-point smoothing of the flattened outline.
    void SmoothPolyline();
    // direction 1: clockwise (closed) or left to right (open); 0 the other
    // way.  Reverses the path when needed and records the request.
    void SetDirection(int direction);
    // The index of the point of greatest y, least x among equals, first among
    // equal points; 0 when empty.
    int FindMaxYPoint() const;
    // The node whose end point lies farthest left, the first among equals
    // (0 when the first point is the leftmost or the path is empty).
    int FindLeftmostNode() const;
    // Closed path: makes node (1 .. node count - 1) the first segment of its
    // contour.  Nothing for open paths or other indices.
    void MoveStartToNode(int node);
    // Closed single-contour path: starts it on the node whose direction of
    // travel (degrees counter-clockwise from +x) is nearest the angle, on a
    // line 200 units (half a line of 400 or less) before the line's end; with
    // mayReverse the path is first reversed when the opposite direction fits
    // at least as well. Lines of 50 units or less do not take part. Returns
    // the chosen node (0 when none), -1 when the ends do not meet.
    int SetStartByAngle(double angleDegrees, bool mayReverse);
    // The flattened outline as two open halves that both run from its
    // rightmost point to its leftmost one; the path's own direction becomes 0.
    void SplitInHalves(EPath& backward, EPath& forward);

    // ---- assignment and cut output ----
    // Takes the source's geometry and drawing attributes; the target keeps
    // its place in the document (history, colour index, lock, distortion
    // state, matrices, requested direction, node selection, contour count)
    // and is deselected.  The target gets its own copy of the gradient.
    EPath& operator=(const EPath& source);
    // Hands the path to the cut job when the layer takes its pen colour:
    // once, or once per engraving pass at a growing depth.  Every pass cuts
    // a fresh copy, so the job's preparation never reaches the drawing.
    void SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job) override;

    // ---- arc fitting and segment merging ----
    // Runs of points lying on a common circle within the tolerance become
    // arc nodes, the other steps lines; contour by contour, bounds
    // recomputed.  Paths of two nodes or fewer are left as they are.
    void ConvertToArcs(int tolerance);
    // Runs of points that stay within the tolerance of a straight line
    // become one segment, contour by contour.  With autoTolerance the
    // tolerance is derived from the first step and the "TolSeg" preference
    // and written back; with convertFirst curves are flattened first.
    void MergeShortSegments(int* tolerance, int autoTolerance, int convertFirst);
    // Largest distance of the run's points from the line through its first
    // point and (centroidX, centroidY), sampled from the end backwards and
    // sparser for long runs; stops as soon as it exceeds limit.
    static double RunDeviation(const std::vector<CPoint>& run, int centroidX, int centroidY, int limit);

    // ---- measuring ----
    // The enclosed area in square display units (g_displayUnit); the
    // perimeter in document units is added to *perimeter.  Contour by
    // contour: each contour is closed back to its own start, and the area is
    // the absolute sum of their signed areas (a counter running against its
    // outline is taken out of it).
    double MeasureArea(double* perimeter);
    // The path's lines of the properties list: open or closed, the shape's
    // lines (selection, bounds, pen, brush), the number of nodes and the
    // direction it runs (an open path counts as clockwise).
    void Describe(ElemView* view, std::vector<CString>* lines) override;

    // ---- affine transform and small utilities ----
    // x' = a x + b y + c, y' = d x + e y + f with the matrix's first two rows,
    // truncated toward zero; with allSlots the arcs' direction slots move
    // too.  Bounds recomputed.
    void ApplyMatrix(const Matrice& m, BOOL allSlots);
    // Adds one to arcs per arc node, to beziers per cubic node and to lines
    // per line node; the other counters belong to other elements.
    void CountSegments(int* arcs, int* beziers, int* bitmaps, int* lines, int* circles, int* ellipses,
                       int* other) override;
    // Every y times cos(degrees), truncated toward zero.
    void TiltY(int degrees);
    // A closed diamond from its top point (x, y) down.
    void SetDiamond(int x, int y, int halfWidth, int halfHeight);
    // The line node whose end lies furthest left of its contour's start,
    // in the last contour that has one; 0 when none.
    int FindLeftmostLineNode() const;
    // The first line node longer than length; -1 when none.
    int FindLongSegment(int length) const;

    // ---- clipping to a rectangle ----
    // Appends to pieces (owned by the caller) the parts of this polyline that
    // lie inside the rectangle, borders included, as open paths in the order
    // the path runs through it; contour by contour.  The path is unchanged;
    // nothing for a path with curves.
    void ClipPolylineToRect(CRect rect, SElemList& pieces);

    // ---- traced outline clean-up ----
    // Merges runs of short segments (when merge is set) and fits arcs, with
    // the "TolSeg" and "TolArc" preferences scaled down for outlines under
    // one inch.  A path left with fewer than 3 points or nodes is marked
    // erased with bounds (0, 0, 3, 3).
    void MergeSegmentsAndFitArcs(int unused, bool keepTolerance, bool merge, int mergeOption);
    // Corner sharpening of a traced polyline: finds its corners (over 50
    // degrees between the means of the 5 points on either side) and, with
    // remove set, takes away the points that blunt them.  Outlines under
    // 2500 units high or wide have their pixel staircases smoothed instead.
    void RemoveSuperfluousPoints(int passes, bool remove);
    // The corners the last RemoveSuperfluousPoints found, in index order:
    // point index, angle in whole degrees, point.
    struct TracedCorner {
        int index;
        int degrees;
        CPoint point;
    };
    std::vector<TracedCorner> m_tracedCorners;
    // Sums of x and y of the n points before and the n points after point i.
    void SumNeighbours(int i, int n, int* beforeX, int* beforeY, int* afterX, int* afterY) const;
    // Removes the count points just before index end (wrapping over the start
    // of a closed path); 0 when count exceeds the last index.
    int RemovePointRange(int count, int end);
    // The staircase smoothing of small traced outlines: the stretches between
    // vertical or horizontal runs of more than five steps are smoothed.
    void SmoothStaircaseRuns();
    // Smooths the points from..to with the means of the 3 points on either side.
    void SmoothPointRange(int from, int to);
    // How many points from i on share the x (the y) of the point before them.
    int CountEqualXRun(int i) const;
    int CountEqualYRun(int i) const;
    // A smoothed copy of the path added to the document (one undo step).
    void AddSmoothedCopy(ElemView* view);
    // With exactly two points selected, smooths the points between them.
    void SmoothBetweenSelectedNodes();
    // The segment tolerance and the arc fitting tolerance the clean-up uses
    // for an outline of the given size.
    static void CleanUpTolerances(int width, int height, int tolSeg, int tolArc, bool keepTolerance,
                                  int* segmentTolerance, int* arcTolerance);

    // ---- outside side and offset polyline (polylines) ----
    // pi/2 when the outside lies on the left of travel, 3 pi/2 on the right.
    double GetOutsideAngle();
    // Appends to the empty path out a polyline at the distance from this one,
    // outside (1) or inside (0); with dropReversals a corner point that folds
    // back is dropped.  Nothing for paths of two points or fewer.
    void BuildOffsetPolyline(double distance, int outside, int dropReversals, EPath* out);
    // Closes the path when its last point lies within 4 units of its first.
    void SnapEndToStart();
    // Splits long segments and returns the index of a clean start for an
    // inside offset (the point count - 2 when none).
    int FindInsideOffsetStart(double distance, double sideAngle);
    int FindOffsetStart(double distance, double sideAngle) { return FindInsideOffsetStart(distance, sideAngle); }
    // Adds a point distance / 20 before and after every sharp corner.
    void InsertCornerPoints(double distance);

    // ---- containment and distance (document units) ----
    // Inside test of the outline (even-odd, horizontal ray).
    BOOL IsNearPoint(int x, int y) override;
    int ContainsDocPoint(int x, int y) { return IsNearPoint(x, y); }
    // 1 when this path's first point lies inside other.
    BOOL ConnectsTo(SElem* other) override;
    int LiesInside(SElem* other) { return ConnectsTo(other); }
    int IsInside(SElem* other) { return ConnectsTo(other); }
    // 1 when an even number of the other paths contain this one.
    int IsOuterContour(const std::vector<EPath*>& paths, int self);
    // 1 when none of the other paths contains this one.
    int IsNotEnclosed(const std::vector<EPath*>& paths, int self);
    // Inside test with a vertical ray on a flattened copy.
    int ContainsPointByRay(int x, int y);
    // Inside test against an outline x0, y0, x1, y1, ... lying within this
    // path's bounds.
    int ContainsPointInOutline(double x, double y, const std::vector<double>& outline);
    int FindIntersections(double x, double y, const std::vector<double>& outline)
    {
        return ContainsPointInOutline(x, y, outline);
    }
    // Least distance from the point to the polyline's segments, with an early
    // answer below 0.75 tolerance; 2147483647.0 when no segment is measured.
    double DistanceToPolyline(int x, int y, double tolerance) const;
    double DistanceToOutline(int x, int y, double tolerance) const { return DistanceToPolyline(x, y, tolerance); }
    // A new polyline of the flattened outline (the arguments are not used).
    EPath* CloneAsPolyline(int a, int b) { return CloneTransformed(a, b); }

    // ---- booleans and welds (done by the offset engine) ----
    // Union of two closed outlines; null when they do not overlap.
    EPath* WeldPath(EPath* other);
    // The region common to both; null when there is none.
    EPath* IntersectPath(EPath* other);
    // This outline minus the other; a copy of this one when the bounds do not
    // meet; null when the outlines do not cross.
    EPath* SubtractPath(EPath* other);
    // Welds overlapping outer contours and treats the holes against them;
    // 1 when done, 0 when both input lists are empty or on cancel.
    int WeldElementList(OperationProgress* progress, EPathList& outer, EPathList& inner, EPathList& welded,
                        EPathList& holes);
    int WeldForPerspective(OperationProgress* progress, EPathList& input, EPathList& output);
    // The open pieces of this outline and its copy moved by (dx, dy).
    int ShadowPieces(void* document, int dx, int dy, EPathList& output, int mode);
    int AddDifferencePieces(DocView* view, EPath* other, EPathList& output, int mode);
    // One path per contour (closed when its ends meet, kept when larger than
    // 10 by 10 units, with this path's style) appended to output.
    void SplitContours(EPathList& output);

    // ---- shape measures ----
    // Central moment of order (p, q) over every stored point slot.
    double CentralMoment(int p, int q) const;
    // Smaller over larger principal second moment: 1 for a round or square
    // spread of points, near 0 for a thin line.
    double GetElongation() const;
    // The convex hull of the flattened path: 1 with its area (and its
    // vertices, when asked) given, and a copy added to the document when
    // asked; 0 for an empty path; -1 above kHullCapacity points.
    static constexpr int kHullCapacity = 5000;
    int ConvexHull(ElemDocument* document, double* area, bool addToDocument, std::vector<CPoint>* hull = nullptr);
    // Area and perimeter of the flattened path, each contour taken closed.
    void MeasureArea(double& area, double& perimeter) const;
    // Area over hull area (-1 when the hull has none); the path is left as it is.
    double GetFillRatio() const;
    // Area over perimeter, -1 when the perimeter is 0.
    double GetAreaPerimeterRatio() const;

    // ---- segment hit, drop and end points ----
    // A segment is named by its node and the index of the node's first point.
    // Hit test of the segments at a device point: on a hit the segment
    // becomes the current node (m_curNode, m_curPoint) and is drawn in XOR.
    BOOL HitNodeOrSegment(ElemView* view, CDC* dc, int x, int y) override;
    // Document rectangle covered by one segment, (0, 0, 1, 1) for a move or a
    // node out of range; widened by the pen width when asked.
    CRect GetNodeSegmentBounds(int node, int point, int withPen) const;
    // Ends a segment drag from device (x1, y1) to (x2, y2) and repaints the
    // touched area.
    void DropNode(ElemView* view, int x1, int y1, int x2, int y2) override;
    // (x, y) a document point: within 10 pixels in x and y of the first or
    // last point on screen.
    BOOL IsNearStartPoint(ElemView* view, int x, int y) override;
    BOOL IsNearEndPoint(ElemView* view, int x, int y) override;
    // rect in device pixels, normalised first; right and bottom edges outside.
    BOOL StartPointInRect(ElemView* view, CRect rect) override;
    BOOL EndPointInRect(ElemView* view, CRect rect) override;

    // ---- node and segment dragging ----
    // Steps (node, point) to the next node; past the last node it wraps to
    // (1, 1) and answers 0 on an open path.
    int GetNodePointRange(int& node, int& point) const;
    // Steps (node, point) to the previous node; before node 1 it wraps to the
    // last node and answers 0 on an open path.
    int GetPreviousNode(int& node, int& point) const;
    // Moves the current node's end point to the document point of (x, y);
    // arcs touching it are refitted.
    void MoveCurrentNode(ElemView* view, int x, int y);
    void DragNodePreview(ElemView* view, CDC* dc, int x, int y) override;
    void DragNode(ElemView* view, int x, int y) override;
    // Drags the current segment by the document offset of the two device
    // points: a line moves parallel, a curve moves its nearer control point,
    // an arc is refitted through the end point of the drag.
    void DragCurrentSegment(ElemView* view, int x1, int y1, int x2, int y2);
    void DrawNodeDrag(ElemView* view, CDC* dc, int x1, int y1, int x2, int y2) override;
    void DrawCurrentNodeSegments(ElemView* view, CDC* dc, int rop);
    // fromEnd: the stroke runs from the node's end back to its start, so
    // that a dashed pen's pattern starts at the end (the pointer's place
    // while the segment is drawn) rather than stopping short of it.
    void DrawNodeSegment(ElemView* view, CDC* dc, int node, int point, int rop, int marker, bool fromEnd = false);

    // ---- segment editing ----
    // Inserts a node into the current segment at the document point (x, y)
    // (brought onto the line, or onto the arc's circle).
    void SplitAtPoint(ElemView* view, CDC* dc, int x, int y);
    // Inserts a node at the middle of the current line or arc; on a curve the
    // same as SplitAtPoint.
    void InsertMidNode(ElemView* view, CDC* dc, int x, int y);
    // The two open pieces of a closed path between the ends of nodes n and a:
    // the one bulging further from the chord is returned (owned by the
    // caller), the other is copied into other.  Null for an open path.
    EPath* SplitClosedAtNodes(int n, int a, EPath* other);
    EPath* SplitClosedAtNodesByArc(int n, int a, int tx, int ty, EPath* other);
    // The stretch between the nodes at two device points replaced by a line
    // (or an arc through the middle device point); other gets the other piece
    // or an unchanged copy.  Null when a node is missed or both are the same.
    EPath* ReplaceByLine(ElemView* view, int x1, int y1, int x2, int y2, EPath* other);
    EPath* ReplaceByArc(ElemView* view, int x1, int y1, int x2, int y2, int x3, int y3, EPath* other);

    // ---- erasing a segment and trimming nodes ----
    void TruncateToNode(int node);
    void DropLeadingNodes(int count);
    void DropLastNode();
    void DropFirstSegment();
    // Closed path: removes the segment of node and starts at its end point.
    void OpenAtSegment(int node);
    // Removes the current segment; 1 (nothing changed) when it is an inner
    // segment of an open path, which the caller must split.
    int EraseCurrentSegment();
    // The eraser at device point (x, y).  closeGap: the path stays one piece
    // (and closed when it was).  Otherwise an open path split in two keeps
    // the piece after the segment; the piece before goes into rest.  Returns
    // the bounds before the change.
    CRect EraseSegmentAt(ElemView* view, int x, int y, CDC* dc, int closeGap, EPath* rest);

    // ---- deleting nodes and erasing inside a rectangle ----
    // Deletes the selected nodes and joins across them in the shape of the
    // first deleted node of each run; selection emptied, bounds recomputed.
    void DeleteSelectedNodes(ElemView* view);
    // 1 when a node point lies in rect (document units, left <= x < right,
    // top <= y < bottom); list then gets every segment with both ends outside
    // as a new open path.  0 and an empty list otherwise.
    int EraseSegmentsInRect(SElemList& list, CRect rect);

    // ---- segment working list ----
    struct PathPoint3 {
        double x = 0.0, y = 0.0, z = 0.0;
    };
    // One self-contained segment in double precision: a line (2 points), a
    // cubic (start, two controls, end) or an arc (start, centre, direction
    // slot, end).  m_newContour marks the first segment of a contour.
    struct PathElem {
        virtual ~PathElem() = default;
        int m_pointCount = 0;
        std::vector<PathPoint3> m_coords;
        unsigned char m_dropped = 0;
        double m_length = 0.0;
        unsigned char m_kind = 0;
        bool m_newContour = false;
    };
    using PathElemList = std::list<std::unique_ptr<PathElem>>;
    // One record per drawn segment (quadratics raised to cubics, zero-length
    // lines left out); returns 1.
    int BuildSegmentList(PathElemList& list) const;
    void RemoveDroppedSegments(PathElemList& list);
    // The nodes of the records not dropped, one move per contour; closed
    // flag fixed and bounds recomputed.
    void RebuildFromSegmentList(PathElemList& list);
    void FreeSegmentList(PathElemList& list);

    // ---- corner cutting and fillets on the segment list ----
    // Positions are list iterators; list.end() stands for none.
    using PathElemPos = PathElemList::iterator;
    // Clears the circle of radius d about the corner that starts the record
    // at: records inside are dropped and a line runs from the corner to where
    // the path leaves the circle.  out: where the caller goes on.
    static void CutAfterCorner(PathElemList& list, double d, PathElemPos at, PathElemPos* out);
    // The same backwards from the record that ends at the corner.
    static void CutBeforeCorner(PathElemList& list, double d, PathElemPos at, PathElemPos* out);
    // Cuts every corner turning by more than angle (radians) back by d on
    // both sides and joins the cuts by a tangent arc; with at (not end())
    // only the corner before that record.  A straight side shorter than d
    // keeps its corner sharp, or with heldBySides shortens the cut to what it
    // holds: all of it, or half when the corner at its other end is rounded
    // too.
    static int FilletCorners(PathElemList& list, double d, PathElemPos at, double angle, int threshold,
                             bool heldBySides = false);

    // ---- cut copy, corner loops and overcut ----
    // A copy of the geometry in which cubic curves (and quadratics) become
    // arcs and lines; the caller owns it.
    EPath* BuildCutCopy() const;
    // Loops round the sharp corners and an overcut past the start of a closed
    // outline (or an extended end of an open one); in place, returns 0.
    int AddOvercut(double distance, unsigned char* flag, double* result);
    // Whether the path turns sharply at the end of node (first point point);
    // the directions arriving and leaving and the turn angle are given back.
    bool IsSharpCorner(int node, int point, CPoint* before, CPoint* corner, CPoint* after, double* angle) const;

    // ---- PostScript and Illustrator output ----
    // Illustrator form: the outline with arcs as cubic curves, then the
    // paint operator of the path's style (b/B, s/S or f/F).
    void WriteAI(ElemTextOutput* out, void* window) override;
    // EPS form: the outline through the writer's primitives, "cp" when
    // closed; with mode > 0 it is painted (1 non-zero fill, above 1 even-odd).
    void WriteEPS(ElemTextOutput* out, int mode) override;
    void WritePostScript(ElemTextOutput* out, void* window) { WriteAI(out, window); }
    void WritePostScriptPaint(ElemTextOutput* out, int mode) { WriteEPS(out, mode); }

    // ---- drill points, self-crossings, small helpers, jigsaw lines ----
    // Drill points every spacing along the path (the run must pass the
    // spacing), appended to list with the passes and depth, then one more at
    // the first point with one pass and depth 0; the path is unchanged.
    void MakeDrillPoints(ElemDocument* document, double spacing, int passes, double depth, SElemList& list);
    // Cuts out the loops the path forms where it crosses itself; a path that
    // does not cross itself is left exactly as it was.  1 when changed.
    int EraseIntersectingSections();
    // 1 when this path lies inside other (outlines not crossing, first point inside).
    bool IsInsidePath(EPath* other);
    // The crossing point of two segments rounded to the nearest unit; 0 when
    // they miss or are parallel.
    static int SegmentCrossingPoint(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, CPoint* out);
    // Direction of the last straight segment in [0, 2 pi); 0 when the path
    // does not end on a line or has fewer than three points.
    double GetLastSegmentAngle() const;
    void ConvertQuadraticsToCubics();
    // Ends the arc at point p (or p + 1) length before its end and runs on
    // with a line node inserted after node n.
    int SplitArcBeforeEnd(int n, int p, double length);
    // The cutting lines of a jigsaw template of across x down pieces (odd
    // counts as the even count below), stretched to the target rectangle:
    // row lines, column lines and the frame, appended to lines (owned by the
    // caller).  This path is left holding the tab line.
    void BuildJigsawLines(int across, int down, CRect target, std::vector<EPath*>& lines);

    // ---- decorative scissor edges and circles along the path ----
    // The scissor edge of the parameters (value: size, text1 step digits,
    // text2 sides, text3 shapes) as a new path owned by the caller; null when
    // the three patterns differ in length or are empty.
    EPath* BuildScissorEdge(const SElemParameters& parameters) const;
    // Adds the scissor edge to the active document and erases this path.
    void SetParameters(SElemParameters parameters) override;
    // The first point index from start whose distance from the start point
    // exceeds length; -1 when none.
    int FindPointBeyond(int start, double length) const;
    // Circles of the radius along the path, at least 2 radius + gap apart
    // from the last one and from the first, appended to out (owned by the
    // caller); with randomColours each gets a random fill colour.
    void ScatterCircles(double radius, double gap, bool randomColours, SElemList& out) const;

    // ---- cutting along a line, transform preview, selection ----
    // Cuts the closed outline along the segment (x1, y1)-(x2, y2) into closed
    // pieces that keep the path's style, contour by contour: a contour the
    // line does not cross (or crosses an odd number of times) is handed on as
    // its own piece.  1 when some contour was cut; pieces (owned by the
    // caller) and crossing points (nearest the line's first end first) are
    // appended to, never emptied.  0 and nothing appended otherwise.
    int SplitAlongSegment(int x1, int y1, int x2, int y2, std::vector<EPath*>* pathsOut,
                          std::vector<CPoint>* pointsOut) override;
    // Paths of this many nodes or more preview as their bounds rectangle.
    static constexpr int kPreviewNodeLimit = 500;
    // Prepares the outline shown while a transformation is dragged: commands
    // 6 move, 2 line, 4 cubic (three points), arcs as lines every 0.2 radian.
    // With *rectangleOnly set the lists are only emptied.
    void PrepareTransformPreview(ElemView* view, BOOL* rectangleOnly, CDC* dc) override;
    void PrepareTransformPreviewLists(int rectangleOnly);
    // Plays the prepared outline through the matrix (rectangleOnly: the fifth
    // argument) with the caller's pen; the mapped bounds rectangle when asked
    // or when the preview would pass the view's coordinate limit.
    void DrawTransformPreview(CDC* dc, const Matrice* matrix, int a, int b, int rectangleOnly, int d) override;
    // force (or a filled path drawn filled): a click inside selects; then a
    // click within 3 pixels of the outline.  A miss leaves the selection.
    BOOL SelectIfHit(ElemView* view, int x, int y, int force) override;
    // Selected when both device corners of the bounds lie in rect (right and
    // bottom edges outside).
    BOOL SelectIfInside(ElemView* view, CRect rect) override;

    // ---- smoothing small angles ----
    // Rounds every corner turning by more than angleDegrees with an arc (the
    // radius raised to at least 200 units), or only the corner at the first
    // selected node when nodes are selected.  Contour starts stay; the corner
    // where a contour closes is rounded only when the contour is closed.
    void SmoothSmallAngles(double radius, double angleDegrees, int flag);
    // The corner-cutting pass: clears the circle of radius d about every
    // joint turning by more than angle (radians), or only the joint before
    // at when at is not list.end().  0 for fewer than two records.
    static int CutSharpJoints(PathElemList& list, double d, double angle, PathElemPos at);
    // The record that starts at (x, y); false when none.
    static bool FindSegmentAt(PathElemList& list, PathElemPos* out, int x, int y);

    // ---- length and text-on-path measures ----
    // Sum of the lengths of every contour (a cubic as 139 chords; a
    // quadratic as its cubic); the jumps between contours are not counted.
    double GetLength() const;
    // Distance along the path to where a probe through the bounds' centre
    // crosses it: 0 top, 1 bottom, 2 left, 3 right; 0 when not crossed.
    double GetAnchorDistance(int position) const;
    // Point and direction of travel at the distance along the path (a
    // negative distance wraps once by totalLength; beyond the end the walk
    // starts again at the start).  False, and nothing written, when no point.
    bool PointAtDistance(double distance, double* angle, CPoint* point, double totalLength) const;
    // Copies at the distance (text set off the path): a closed outline on the
    // outward (side 1) or inward (0) side, an open path as a polyline.
    void BuildTextPathOffsets(double distance, std::vector<EPath*>* paths, int side) const;
    // Polyline: the index reached from fromIndex after |length| along it
    // (backwards for length <= 0), wrapping at the ends.  0 for other paths.
    int StepAlongPolyline(int length, int fromIndex, int* toIndex) const;
    // Polyline: gives the path the direction and starts it distance before
    // where the probe of the position crosses it.
    void MoveStartToPosition(int position, int direction, double distance);
    // Closed outline: the outward contours at the distance of a simplified
    // copy (a polyline without steps under 55 units, with points added at
    // its sharp corners), self-crossings removed, appended to paths (owned by
    // the caller).  An open path, or an outline the engine cannot offset,
    // appends nothing.
    void BuildSimplifiedOffsets(double distance, std::vector<EPath*>* paths) const;

    // ---- tangent arcs ----
    // Closed polyline: corners turning by more than minAngle become arcs of
    // the radius (half the shorter side at most), notches for radius <= 0.
    void RoundCorners(double minAngle, int radius);
    // Opens the path at the end of node (first point firstPoint) with a
    // quarter-circle lead-in and lead-out of the radius.
    void TangentToolCommand(int radius, int firstPoint, int node);
    // 1 when the closed outline turns clockwise (and for what cannot be
    // measured), 0 counter-clockwise.
    int IsClockwise() const;
    // Puts nearly continuous handles of joined cubics on one line; returns
    // the node count.
    int SmoothBezierJoins();
    // The offset engine cuts back the outline's sharp corners, turning the
    // way of the requested direction; the path takes the result in place.
    void TrimSharpCorners();
    // A path whose first four points are a cubic's start, controls and end:
    // a copy of that cubic 500 units off on its outside, added to the view's
    // document as its own undo step.  Nothing for any other path.
    void AddParallelBezier(ElemView* view);

    // ---- node-tool segment edits at a device point ----
    // Snaps to a node end within 10 pixels (out: its device point), or splits
    // this path where (x, y) falls on it when it is the topmost element hit
    // (topmostHit), out = (x, y).  0 when the point is 50 pixels off the path.
    int HitSegmentAndSplit(ElemView* view, int x, int y, CPoint* out, bool topmostHit);
    // The line segment under the point becomes the arc through the point.
    int MakeArcAtNode(ElemView* view, int x, int y);
    // The arc or line under the point becomes a cubic curve.
    int CurveToBezierAt(ElemView* view, int x, int y);
    // The cubic or arc under the point becomes a line.
    int CurveToLineAt(ElemView* view, int x, int y);
    // The arc under the point becomes a line.
    int ArcToLineAt(ElemView* view, int x, int y);
    // The line under the point becomes a cubic curve (controls 100 units in
    // from its ends); the cubic under the point becomes a line; the arc under
    // the point becomes the cubic fitted to it.  1 when changed.
    int LineToBezierAt(ElemView* view, int x, int y);
    int BezierToLineAt(ElemView* view, int x, int y);
    int ArcToBezierAt(ElemView* view, int x, int y);
    // Moves the selected nodes by the device offset and redraws the segments
    // touching them in XOR (drawn once before the move to erase them; with
    // eraseOnly nothing moves).  A cubic or arc whose two ends are selected
    // travels whole; an arc with one moved end is refitted.
    void DrawNodeEdit(ElemView* view, int devDx, int devDy, CDC* dc, BOOL eraseOnly) override;
    // Entry k of the node selection ends a segment that starts at the entry
    // before it (the last entry before the first on a closed path).
    int IsSelectedSegmentBefore(int k) const;
    // Entries k and k + 1 of the node selection are the two ends of one segment.
    int IsSelectedSegmentAfter(int k) const;
    // Normalised document bounds of one node's segment (first point p).
    void GetNodeBounds(CRect* out, int node, int p) const;

    // ---- direction and end marks ----
    // With the direction display on (ShowDirections): a small circle at the
    // first point and an arrow on the first segment, nothing when the first
    // point is off the view.
    void DrawDirectionMarks(ElemView* view, CDC* dc) override;
    // An arrow head at the middle of the segment (document units) pointing
    // towards (x2, y2), 5 pixels deep.
    static void DrawDirectionMark(ElemView* view, CDC* dc, int x1, int y1, int x2, int y2);
    // Circles the two ends of an open path: 5 pixels at its start, 3 at its
    // end (when it differs); nothing when both are off the view.
    int DrawOpenEnds(ElemView* view, CDC* dc);

    // ---- crossing splits ----
    // This polyline with every crossing with the closed polyline clip
    // inserted, into the empty output (one move, lines, this path's style);
    // breaks gets the output indexes of the crossings (and of ends lying on
    // the clip).  mode 1 also reports the ends of a stretch along an edge.
    // 1 when a break was recorded; 0 and nothing touched when either path has
    // curves.
    int ClipWithPath(EPath* clip, EPath* output, std::vector<int>& breaks, int mode) const;
    // The same against the polygon (xs[k], ys[k]), taken as it is given.
    int ClipWithPolygon(int count, const double* xs, const double* ys, EPath* output, std::vector<int>& breaks,
                        int mode) const;

    // ---- extrusion outline ----
    using Point3d = PathPoint3;
    // The silhouette of the outline extruded toward the vanishing point
    // (vx, vy) by the depth fraction f (clamped to 0..1): closed paths, one
    // per loop where it crosses itself, appended to list (owned by the
    // caller).  The two plain int arguments are not read.
    void BuildExtrusionOutline(SElemList& list, int vx, int vy, int unused1, double f, int unused2);
    // 1 when the face (points in space) turns toward the eye or is
    // degenerate, 0 when it turns away.
    static int IsFaceTowardEye(const std::vector<Point3d>& q, double ex, double ey, double ez);

    // ---- further utilities ----
    // Joins the open pieces of the two lists whose ends lie closer than the
    // tolerance into contours; closed results and pieces left over go into
    // output.  Pieces whose points moved into another stay in their lists,
    // empty; the caller owns every path.
    static void ChainOpenPaths(EPathList& first, EPathList& second, EPathList& output, double tolerance);
    // Polyline: the point reached length along it from distance start, and
    // the angle (radians) of the segment leaving it (0 at the last point).
    void PointAtPathDistance(double start, double length, double* angle, CPoint* point) const;
    // The region common to this outline and its copy pulled toward (vx, vy)
    // by f (clamped to 0..1), added to output (owned by the caller).
    void IntersectWithShrunkCopy(SElemList& output, int vx, int vy, double f);
    // How far the ten points on each side of point i leave the chords from
    // it to the points ten away; 0 within ten points of either end.
    double CornerDeviationAt(int i) const;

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
    // The outline in device pixels at the last screen drawing, kept with a
    // digest of the nodes and the view's mapping it was made from: any change
    // of a node, a point or the mapping makes it be built again.
    std::shared_ptr<PathScreenCache> m_screenCache;

private:
    void StoreRecord(CArchive& ar);
    void LoadRecord(CArchive& ar);
    void LoadPlainLayout(CArchive& ar);
    void LoadOldLayout(CArchive& ar);
    void CopyStateTo(EPath* target, bool asClone) const;
    bool IsSingleLine() const;
};
