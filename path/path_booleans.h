// Boolean operations on closed paths and the welds built on them. The path
// element declares them; the offset engine, which sits above the path
// library, does the work and installs itself here at start-up.
#pragma once

#include <list>

class EPath;
class DocView;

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
  virtual int WeldElementList(OperationProgress* progress, EPathList& outer, EPathList& inner, EPathList& welded,
                              EPathList& holes) = 0;
  virtual int WeldForPerspective(OperationProgress* progress, EPathList& input, EPathList& output) = 0;
  virtual int ShadowPieces(EPath& a, int dx, int dy, EPathList& output, int mode) = 0;
  virtual int AddDifferencePieces(EPath& a, DocView* view, EPath& other, EPathList& output, int mode) = 0;
};

// The engine the path element's operations use (null until installed: the
// operations then give no result).
void SetPathBooleanEngine(PathBooleanEngine* engine);
PathBooleanEngine* GetPathBooleanEngine();

// String ids of the progress captions.
enum : unsigned { IDS_PROGRESS_PROCESSING = 2526, IDS_PROGRESS_INITIALISING = 2527 };
