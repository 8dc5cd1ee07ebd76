// Node tools acting on the path under a click.
#pragma once

#include "tools/tool.h"

class EPath;

enum : int { kToolMoveStart = 17, kToolTangente = 51 };

// Makes the segment clicked on the first segment of its closed path, as one
// undo step ("Move point"); a click on the first segment changes nothing.
class SMoveStart : public STool {
 public:
  SMoveStart() : STool(kToolMoveStart) {}
  const char* GetName() const override { return "SMoveStart"; }
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
};


// Splits the segment that ends at node `node` (a line or a cubic Bezier) at
// the point of it nearest to p (document units); gives the index of the new
// node's end point, or -1 when the node is of another kind.
int SplitSegmentAt(EPath& path, int node, CPoint p);

// The break tool: a press on a segment inserts a node there (mode 0) or at
// the segment's middle (mode 1), and the drag that follows moves the new
// node; one undo step ("Add point"). A circle or an ellipse pressed on
// becomes a path of its style first, in the same step. Chosen for one use,
// point editing comes back after the release. Escape during the drag takes
// the new node and its step back; the release then changes nothing. A
// double-click turns the arc under the point into a line.
class SToolBrise : public STool {
 public:
  SToolBrise() : STool(kToolBrise) {}
  const char* GetName() const override { return "SToolBrise"; }
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  int m_mode = 0;
  void SetOneShot(bool on) { m_oneShot = on; }
  bool OneShot() const { return m_oneShot; }

 private:
  void DrawLine(SView* view, CDC* dc);
  bool m_oneShot = false;
  EPath* m_path = nullptr;
  int m_point = -1;
  int m_step = 0;  // the undo step the press began
  CPoint m_end;
  bool m_shown = false;
};

// The tangent tool: a press on a path (a circle or an ellipse becomes a path
// of its style first) puts a node there and, on a closed path, opens it at
// that node with a quarter-circle lead-in and lead-out for the router; one
// undo step ("Add point").
class SToolTangente : public STool {
 public:
  SToolTangente() : STool(kToolTangente) {}
  const char* GetName() const override { return "SToolTangente"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView*, CDC*, UINT, int, int) override {}
};
