// DoubleChemin: the working outline of the offset and path-pair engine.
//
// One contour of a path element flattened into double-precision vertices
// (document units, y up) that remember the arcs and Bezier curves they came
// from, so that results can be stored back as curves. Every pass of the
// engine reads and writes this type: loading, offsets, splitting at
// self-crossings, crossings with a cut line or another outline, result
// building and storing.
//
// Vertex ids: plain vertices take serial ids from 0, all vertices of one arc
// share an id from 10000 and those of one cubic Bezier an id from 20000. The
// kind of source travels beside the id (CSuperAray::idKind), so a plain
// vertex numbered past 10000 never passes for an arc vertex.
#pragma once

#include <memory>
#include <vector>

#include "platform/types.h"

class EPath;
class SElem;
class ElemView;
class CDC;

namespace offsetcore {
class SegmentBands;
}

// The caller's array of result paths (owned).
using EPathArray = std::vector<std::unique_ptr<EPath>>;

// Kinds of vertex ids.
enum : signed char { kIdPlain = 0, kIdArc = 1, kIdBezier = 2 };

// One vertex of an outline.
class CSuperAray {
 public:
  CSuperAray() = default;
  // Copies carry every field but the used flag.
  CSuperAray(const CSuperAray& o) { CopyFields(o); }
  CSuperAray& operator=(const CSuperAray& o) {
    if (this != &o) CopyFields(o);
    return *this;
  }
  CSuperAray(CSuperAray&&) noexcept = default;
  CSuperAray& operator=(CSuperAray&&) noexcept = default;

  double x = 0.0;
  double y = 0.0;
  CPoint curvePoints[4];  // Bezier: start, control 1, control 2, end; arc: start, centre, (direction, 0), end
  int id = -1;            // source id (see the kinds above)
  int previousId = -1;    // id of the vertex that was last when this one was appended
  signed char isCrossing = 0;  // inserted at a crossing; the two vertices of one crossing are twins
  signed char isUsed = 0;      // taken by a result walk
  signed char isReversal = 0;  // an offset corner kept where the offset turns back
  BYTE mark = 255;  // 255 not from a curve, 0 first after the curve's start, 1 inside, 2 the curve's end
  signed char idKind = kIdPlain;
  signed char previousKind = kIdPlain;
  // Set by the self-crossing split: how the other strand crosses this one
  // (sign of other direction x own direction), and what the vertex is
  // (0 a vertex of the outline, 1 a crossing, 2 a point between two crossings).
  signed char crossTurn = 0;
  signed char origin = 0;

  bool SameSource(const CSuperAray& o) const { return id == o.id && idKind == o.idKind; }
  bool IsArcVertex() const { return idKind == kIdArc; }
  bool IsBezierVertex() const { return idKind == kIdBezier; }
  bool IsPlainVertex() const { return idKind == kIdPlain; }
  bool Continues(const CSuperAray& before) const { return previousId == before.id && previousKind == before.idKind; }

 private:
  void CopyFields(const CSuperAray& o) {
    x = o.x;
    y = o.y;
    isCrossing = o.isCrossing;
    isReversal = o.isReversal;
    id = o.id;
    mark = o.mark;
    for (int k = 0; k < 4; ++k) curvePoints[k] = o.curvePoints[k];
    previousId = o.previousId;
    idKind = o.idKind;
    previousKind = o.previousKind;
    crossTurn = o.crossTurn;
    origin = o.origin;
  }
};

class DoubleChemin {
 public:
  // One loaded source node.
  struct SInfoStruct {
    int kind = 0;  // 0 first point, 1 line, 2 cubic Bezier, 3 arc
    int id = -1;
    signed char idKind = kIdPlain;
    int count = 0;
    CPoint points[4];
  };
  // One crossing of a path with a cut line.
  struct BigPos {
    int vertex = 0;  // index of the crossing vertex in vertices
    int node = 0;    // index in sourceKinds of the node that ends at the crossing
    double x = 0.0;
    double y = 0.0;
  };

  DoubleChemin();
  DoubleChemin(const DoubleChemin& o);
  DoubleChemin& operator=(const DoubleChemin& o);
  DoubleChemin(DoubleChemin&&) noexcept;
  DoubleChemin& operator=(DoubleChemin&&) noexcept;
  virtual ~DoubleChemin();

  // ---- the outline and its counters ----
  DoubleChemin* Clone() const;
  void Clear();
  void ComputeBounds();
  bool IsClosedLoop() const;
  bool CloseLoop();
  void CopySegmentInfo(const DoubleChemin& other);
  void CopyNodeRecordsFrom(const DoubleChemin& other) { CopySegmentInfo(other); }
  int FindSamePoint(int k) const;
  int FindFirstCrossing() const;
  int FindCrossingTwin(int k) const;
  int CountCrossingsBetween(int a, int b) const;
  int CountReversalsBetween(int a, int b) const;
  bool NextCrossingLink(int& pos, int& limit) const;
  int FindTopVertex() const;
  void RotateStartTo(int k);
  int Count() const { return static_cast<int>(vertices.size()); }
  // Draws a fresh plain id.
  int NewPlainId() { return nextId++; }

  // ---- loading and storing ----
  void LoadPath(EPath* path, double scale, int tagCurves, BYTE continueIds, BYTE scaledSteps);
  void RemoveNearDuplicates();
  void StoreToPath(EPath* path, int tangentFit) const;
  // The same for the vertices order picks (indices into vertices, in the
  // order given), without copying them out first.
  void StoreToPath(EPath* path, int tangentFit, const std::vector<int>& order) const;
  void FitBezierRun(std::vector<CPoint>& run, EPath* path, int firstIndex, int lastIndex, int tangentFit) const;
  static int FitArcThroughRun(const std::vector<CPoint>& points, CPoint* centre, int* direction);

  // ---- probes ----
  CRect GetBounds() const;
  double GetOutsideAngle(int* leftIsOutside) const;
  int ContainsPoint(int x, int y) const;
  int ContainsPointD(double x, double y) const;
  double DistanceToContour(int x, int y, double d) const;
  double DistanceToContourD(double x, double y, double d) const;
  int PointAlongSegment(int k, double s, double* x, double* y) const;
  void SplitLongSegments(double s);
  int FindInwardStart(double d, double theta, double* x, double* y);
  int FindOffsetStart(double d, double theta);

  // ---- offsets ----
  int OffsetOutline(DoubleChemin& source, double d, int outward, int dropReversals);
  int OffsetPolylinePath(EPath* path, double d, int outward, int dropReversals);
  int OffsetPolyline(EPath* path, double d, int outward, int dropReversals) {
    return OffsetPolylinePath(path, d, outward, dropReversals);
  }
  void OffsetBy(int side, DoubleChemin& out, int distance, int joinStyle, double miterAllowance, int bezierRound);

  // ---- corners and perturbation ----
  void TrimSharpCorners(double distance, int orient);
  void PerturbVertices();
  void ComputeOrientation();
  int ScaleAbout(int cx, int cy, double factor);
  void BevelSpikes();
  void ShortcutSharpCorners(int skipFlag);
  void PointAtRadiusAlong(double radius, int& index, double* px, double* py) const;
  void DropSmallArcs(double radius);

  // ---- self-crossings and result paths ----
  // Splits the outline at its self-crossings into out; consume hands this
  // outline's vertices over to out (and leaves it empty) instead of copying.
  int SplitAtSelfIntersections(DoubleChemin& out, bool consume = false);
  int MakeSimplePath(EPathArray& results);
  int MakeSimpleOutline(std::vector<DoubleChemin>& results);
  void TraceSimpleLoop(EPathArray& results);
  void TraceSimpleLoopOutline(std::vector<DoubleChemin>& results);
  int PrevIndex(int i) const;
  int NextIndex(int i) const;
  bool HasNoRepeatedVertex() const;
  // Splits the loaded outline at its self-crossings and appends the closed
  // loops as paths; 0 when it is empty or does not cross itself.
  int ResolveSelfCrossings(EPathArray& results);
  void BuildResultPaths(int mode, EPathArray& results, int distance, const DoubleChemin& source,
                        int outward, int nested);
  // The same, with only the signed area of the source's vertices at hand.
  void BuildResultPaths(int mode, EPathArray& results, int distance, double sourceArea, int outward, int nested);
  // Signed area of the vertex list (counter-clockwise positive), closed.
  double SignedVertexArea() const;
  void BuildNestedResultPaths(EPathArray& results, int i, int j, int distance, const DoubleChemin& source,
                              int outward);
  void TraceResultLoop(EPathArray& results, int i, int j, int distance, const DoubleChemin& source,
                       int outward);
  void AppendResultPath(EPathArray& results, int flag) const;
  // The loop of the vertices order picks (see StoreToPath) as a result path.
  void AppendResultPath(EPathArray& results, const std::vector<int>& order) const;
  void CollectCrossingPairs(int from, int to, std::vector<CPoint>& pairs) const;

  // ---- a path cut by a line ----
  int IntersectWith(EPath* path, int x1, int y1, int x2, int y2);
  void BuildCutPieces(EPathArray& pieces, SElem* source, std::vector<CPoint>& cutPoints);
  void SplitAlongCrossings(EPathArray& pieces, SElem* source, std::vector<CPoint>& cutPoints) {
    BuildCutPieces(pieces, source, cutPoints);
  }
  int FindCutPartner(double x, double y) const;
  bool FindNextCutStart(int* vertex, int* node) const;
  static int CompareCrossingDistance(const BigPos& a, const BigPos& b, CPoint origin);
  void FindLineCrossingSegments(int x1, int y1, int x2, int y2);

  // ---- edge sweep ----
  void SweepEdge(int a, int dx, int dy, int& next);

  // ---- pictures and previews ----
  bool AppendDevicePoints(ElemView* view, std::vector<CPoint>& points) const;
  void DrawFilled(ElemView* view, CDC* dc, int clipLeft, int clipTop, int clipRight, int clipBottom) const;
  void ExtrudeSilhouette(std::vector<DoubleChemin>& target, int vx, int vy, double depth);
  void ExtrudeSilhouetteAtAngle(std::vector<DoubleChemin>& target, int, int, double, double angle);
  int ExtrudeHole(std::vector<DoubleChemin>& target, int vx, int vy, double depth);
  struct Point3d {
    double x = 0.0, y = 0.0, z = 0.0;
  };
  static int IsSideFaceVisible(const std::vector<Point3d>& face, double ex, double ey, double ez);
  void Rotate3d(std::vector<DoubleChemin>& target, double cx, double cy, double alpha, double beta, double gamma,
                double distance) const;
  static CRect GetRotatedRectBounds(int l, int t, int r, int b, double cx, double cy, double alpha, double beta,
                                    double gamma, double distance);

  // ---- outline pairs ----
  int InsertSegmentCrossings(int x1, int y1, int x2, int y2);
  void JoinAtFirstCrossings(DoubleChemin& out, DoubleChemin& other);
  int InsertMutualCrossings(DoubleChemin& other, int left, int top, int right, int bottom);
  int UniteWith(DoubleChemin& other, std::vector<DoubleChemin>& out, int keepInner);
  static bool ChainPieces(std::vector<DoubleChemin>& pieces, DoubleChemin& out);
  static bool JoinOpenPieces(DoubleChemin& first, DoubleChemin& second);
  void ReverseVertices();
  int ClipToRect(int left, int top, int right, int bottom, std::vector<DoubleChemin>& out, int closed);
  int ContainsPointByRay(double x, double y) const;

  // ---- fields, in their declared order ----
  double distance = 1.0;
  int loadEndId = 0;
  int extrusionFlag = 0;
  CRect bounds;
  int resultFlag = 0;
  int orientation = 0;
  int firstId = -1;
  int nextId = 0;
  int nextArcId = 10000;
  int nextBezierId = 20000;
  std::vector<int> sourceKinds;
  std::vector<BigPos> crossings;
  std::vector<CSuperAray> vertices;
  std::vector<CSuperAray> scratch;
  std::vector<SInfoStruct> segments;
  // Which node records LoadPath keeps in segments: every node's, only those
  // of arcs and curves (the only ones StoreToPath restores a node from), or
  // none (for callers that refit every curve).
  enum class NodeRecords : signed char { kAll, kCurves, kNone };
  NodeRecords nodeRecords = NodeRecords::kAll;

  // While set, the containment and distance probes use this index of the
  // outline's edges instead of looking at every edge (see ProbeScope).
  mutable const offsetcore::SegmentBands* probeIndex = nullptr;

 private:
  void ComputeOutwardStart(double distance, double* sx, double* sy);
  int JoinOffsetSegments(int idChange, int turn, bool emitStart, bool noJoin, int i, int miter, int distance,
                         double px, double py, double pS[2], double pE[2], double S[2], double E[2],
                         DoubleChemin& out, int bezierRound);
  void TrimConcaveCorner(int i, int startSkipped, const double pS[2], const double pE[2], const double S[2],
                         const double E[2], DoubleChemin& out);
  void JoinStartCorner(DoubleChemin& out, int distance, int round, int bezierRound, double miterAllowance);
};

// Copies the vertices of one list over another record by record: the
// destination's records keep their used flags, new records start unused.
void CopyVertexArray(std::vector<CSuperAray>& to, const std::vector<CSuperAray>& from);

// Builds a band index of an outline's edges and hands it to the outline's
// probes for the life of the scope.
class ProbeScope {
 public:
  explicit ProbeScope(const DoubleChemin& outline);
  ~ProbeScope();
  ProbeScope(const ProbeScope&) = delete;
  ProbeScope& operator=(const ProbeScope&) = delete;

 private:
  const DoubleChemin& outline_;
  std::unique_ptr<offsetcore::SegmentBands> index_;
  const offsetcore::SegmentBands* previous_;
};
