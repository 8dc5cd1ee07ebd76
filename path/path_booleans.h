// Boolean operations on closed paths and the welds built on them. The path
// element declares them; the offset engine, which sits above the path
// library, does the work and installs itself here at start-up.
#pragma once

#include <list>
#include <vector>

class EPath;
class DocView;
class CPoint;

// Lists of paths handed to and filled by the welds; the list that holds a
// path owns it.
using EPathList = std::list<EPath*>;

// The progress window of a long operation, as the welds use it. Without one
// an operation runs without a window and cannot be cancelled.
class OperationProgress {
 public:
  virtual ~OperationProgress() = default;
  // Shows the window with the caption of the string id over the range;
  // false when it cannot be shown (the operation then runs without it).
  virtual bool Open(unsigned captionId, int lower, int upper) = 0;
  virtual void SetPos(int pos) = 0;
  // Advances by one step and lets the program answer meanwhile.
  virtual void Step() = 0;
  // True once after the user asked to cancel.
  virtual bool PollCancel() = 0;
  virtual void Close() = 0;
};

class PathBooleanEngine {
 public:
  virtual ~PathBooleanEngine() = default;
  virtual EPath* WeldPath(EPath& a, EPath& b) = 0;
  virtual EPath* IntersectPath(EPath& a, EPath& b) = 0;
  virtual EPath* SubtractPath(EPath& a, EPath& b) = 0;
  // Union (1), intersection (2) or difference (4) of two paths of any number
  // of contours, each taken by the even-odd rule: a new path (owned by the
  // caller) with one contour per loop, or null when nothing is left.
  virtual EPath* CombineEvenOdd(EPath& a, EPath& b, int operation) {
    (void)a, (void)b, (void)operation;
    return nullptr;
  }
  // The same, each operand taken by its own rule: even-odd, or nonzero
  // winding when its flag is set.
  virtual EPath* CombineByRules(EPath& a, bool aNonzero, EPath& b, bool bNonzero, int operation) {
    return aNonzero || bNonzero ? nullptr : CombineEvenOdd(a, b, operation);
  }
  virtual int WeldElementList(OperationProgress* progress, EPathList& outer, EPathList& inner, EPathList& welded,
                              EPathList& holes) = 0;
  virtual int WeldForPerspective(OperationProgress* progress, EPathList& input, EPathList& output) = 0;
  virtual int ShadowPieces(EPath& a, int dx, int dy, EPathList& output, int mode) = 0;
  virtual int AddDifferencePieces(EPath& a, DocView* view, EPath& other, EPathList& output, int mode) = 0;
  // Cuts one closed contour along the segment into closed pieces with the
  // path's style (owned by the caller) and appends the crossings, nearest
  // (x1, y1) first. 1 when cut (an even, non-zero number of crossings).
  virtual int SplitAlongLine(EPath& contour, int x1, int y1, int x2, int y2, std::vector<EPath*>& pieces,
                             std::vector<CPoint>& crossings) {
    (void)contour, (void)x1, (void)y1, (void)x2, (void)y2, (void)pieces, (void)crossings;
    return 0;
  }
  // The contours at the distance from a closed outline (side 1 outward, 0
  // inward), self-crossings removed; the outline is first made to start at
  // its top. 1 with paths appended (owned by the caller), 0 when none.
  virtual int OffsetContours(EPath& outline, double scale, double distance, int side, std::vector<EPath*>& out) {
    (void)outline, (void)scale, (void)distance, (void)side, (void)out;
    return 0;
  }
  // The closed loops of an outline that crosses itself (the outline first
  // made to start at its top vertex). 1 with loops appended (owned by the
  // caller), 0 when it does not cross itself.
  virtual int SplitSelfCrossingLoops(EPath& outline, std::vector<EPath*>& loops) {
    (void)outline, (void)loops;
    return 0;
  }
  // The outline (loaded at scale 1) with its sharp corners cut back, those
  // turning the way of orient (1 clockwise) among them, written back into
  // it. 0 when the engine left it alone.
  virtual int TrimSharpCorners(EPath& outline, int orient) {
    (void)outline, (void)orient;
    return 0;
  }
  // The outward contours at the distance of a closed polyline, built from
  // the polyline itself, started at their top and split at their
  // self-crossings. 1 with paths appended (owned by the caller), 0 when none.
  virtual int OffsetPolylineContours(EPath& polyline, double distance, std::vector<EPath*>& out) {
    (void)polyline, (void)distance, (void)out;
    return 0;
  }
};

// The engine the path element's operations use (null until installed: the
// operations then give no result).
void SetPathBooleanEngine(PathBooleanEngine* engine);
PathBooleanEngine* GetPathBooleanEngine();

// String ids of the progress captions.
enum : unsigned { IDS_PROGRESS_PROCESSING = 2526, IDS_PROGRESS_INITIALISING = 2527 };
