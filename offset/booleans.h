// Booleans of closed outlines and the welds built on them, done on the
// engine's outlines: both operands loaded, nudged apart by tiny growing
// offsets (and walked again grown over each other where the nudges parted
// outlines that butt against each other), cut at every crossing, the pieces
// on the wanted side kept and chained, and each loop stored back as path
// nodes, curves restored.
#pragma once

#include "offset/double_chemin.h"
#include "path/path_booleans.h"

class CRect;

// The engine the path element's boolean operations go through.
class OffsetBooleanEngine : public PathBooleanEngine {
 public:
  EPath* WeldPath(EPath& a, EPath& b) override;
  EPath* IntersectPath(EPath& a, EPath& b) override;
  EPath* SubtractPath(EPath& a, EPath& b) override;
  EPath* CombineEvenOdd(EPath& a, EPath& b, int operation) override;
  EPath* CombineByRules(EPath& a, bool aNonzero, EPath& b, bool bNonzero, int operation) override;
  int WeldElementList(OperationProgress* progress, EPathList& outer, EPathList& inner, EPathList& welded,
                      EPathList& holes) override;
  int WeldForPerspective(OperationProgress* progress, EPathList& input, EPathList& output) override;
  int ShadowPieces(EPath& a, int dx, int dy, EPathList& output, int mode) override;
  int AddDifferencePieces(EPath& a, DocView* view, EPath& other, EPathList& output, int mode) override;
  int SplitAlongLine(EPath& contour, int x1, int y1, int x2, int y2, std::vector<EPath*>& pieces,
                     std::vector<CPoint>& crossings) override;
  int OffsetContours(EPath& outline, double scale, double distance, int side, std::vector<EPath*>& out) override;
  int SplitSelfCrossingLoops(EPath& outline, std::vector<EPath*>& loops) override;
  int TrimSharpCorners(EPath& outline, int orient) override;
  int OffsetPolylineContours(EPath& polyline, double distance, std::vector<EPath*>& out) override;
};

// Union (1), intersection (2) or difference (4) of two paths of any number
// of contours, each taken by the even-odd rule (a contour inside another is
// a hole); the result has one contour per loop, A's style, or is null when
// the operation leaves nothing.
EPath* CombineEvenOdd(EPath& a, EPath& b, int operation);
// The same, each operand taken by its own rule: even-odd, or nonzero winding
// when its flag is set (a contour then counts by the way it turns, so
// overlapping contours that turn alike cover their overlap once).
EPath* CombineByRules(EPath& a, bool aNonzero, EPath& b, bool bNonzero, int operation);

// The region the closed outlines cover, each turned to run counter-clockwise
// and counted by its winding (an outline may cross itself): the outer
// contours of the region to welded (clockwise), its holes to holes
// (counter-clockwise). The outlines are deleted on success. 0 when nothing
// could be built.
int UniteByWinding(EPathList& outlines, EPathList& welded, EPathList& holes);

// Chains the open paths of the list whose ends lie within the tolerance
// (on both axes); a path whose ends meet is closed. Absorbed paths are deleted.
void JoinOpenEnds(EPathList& list, int tolerance);

// Installs the engine for the path element (once, at start-up; tests too).
void InstallOffsetEngine();

// Inserts every crossing of the two vertex lists into both, as crossing
// vertices (copies of the vertex that follows them in their own list, with
// the crossing's point); segments of the first list that miss the window
// (left, bottom, right, top) are not looked at. 1 when the second list got
// a crossing.
int InsertCrossings(DoubleChemin& first, DoubleChemin& second, const CRect& window);
