// Replacing the stretch of a path between two of its nodes by a straight
// segment (F2) or by an arc through a third point (F3).
#pragma once

#include <vector>

#include "tools/tool.h"

class EPath;
class SDoc;

enum : int { kToolTwoPointSegment = 30, kToolThreePointArc = 31 };

// Among the live unlocked paths within 50 pixels of the client point, the one
// with a node end nearest to it; the topmost path under the point gets a
// node there when none of its nodes lies within 10 pixels (so that node is
// the nearest). Null when no path is near.
EPath* FindNearestNode(SView* view, int x, int y);

// The geometry of a path, kept while a gesture may add nodes to it.
struct PathShape {
  EPath* path = nullptr;
  std::vector<int> kinds;
  std::vector<CPoint> points;
  int closed = 0;
  void Take(EPath* p);
  void PutBack() const;
};

// Base of the two tools: finding the path and its nodes, and the change as
// two undo steps: the first Undo gives the other side of the path (the
// stretch that was cut off, closed the same way), the second the path as it
// was before the gesture.
class SReplaceSection : public STool {
 public:
  explicit SReplaceSection(int id) : STool(id) {}
  // The path of the drawing given a node by a gesture not finished yet, as
  // it was before that node (path null when no gesture waits, when the path
  // is no longer in the drawing, or when something else has changed it
  // since).
  PathShape BeforeUnfinishedGesture(SDoc* doc) const;

 protected:
  // The path and its node nearest to the client point (x, y): the node's
  // client position, or false.
  bool PickNode(SView* view, int x, int y, CPoint& node);
  bool NodeOfPath(SView* view, int x, int y, CPoint& node);
  // Applies the replacement made by `make` (null: none) and repaints.
  template <class Make>
  void Replace(SView* view, UINT label, Make make);
  void Forget();

  EPath* m_path = nullptr;
  PathShape m_before;  // the path under the press as it was, before any node was added
  PathShape m_placed;  // the same path with the node the press put in
};

// While it lives, the path of `doc` that the current tool (F2 with its
// button held, F3 waiting for its second click) gave a node for its
// unfinished gesture is as the user drew it; the node is put back after.
// So is the path whose Bezier curve (Shift with the freehand tool) is
// being dragged, without that curve. What writes the drawing out
// meanwhile writes it as the user drew it.
class UnfinishedNodeSetAside {
 public:
  explicit UnfinishedNodeSetAside(SDoc& doc);
  ~UnfinishedNodeSetAside();
  UnfinishedNodeSetAside(const UnfinishedNodeSetAside&) = delete;
  UnfinishedNodeSetAside& operator=(const UnfinishedNodeSetAside&) = delete;
  // A node was set aside: the drawing shown may need painting again after.
  bool Any() const { return m_shown.path != nullptr; }

 private:
  PathShape m_shown;
};

// "Remplace par un segment" (F2): press on a node (or on the outline, which
// gets one), drag to another node of the same path, release: the stretch
// between them becomes one straight segment.
class S2Seg : public SReplaceSection {
 public:
  S2Seg() : SReplaceSection(kToolTwoPointSegment) {}
  const char* GetName() const override { return "S2Seg"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;

 private:
  void DrawLine(SView* view, CDC* dc);
  bool m_shown = false;
};

// "Remplacer par un arc" (F3): a click on the first node, then a press on
// the point the arc passes through, a drag to the last node and a release:
// the stretch becomes the arc through the three points. Escape after the
// first click gives the arc up; Z takes the zoom.
class S3Arc : public SReplaceSection {
 public:
  S3Arc() : SReplaceSection(kToolThreePointArc) {}
  const char* GetName() const override { return "S3Arc"; }
  void Deactivate(SView* view, CDC* dc) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  void OnKeyUp(SView*, CDC*, UINT, UINT, UINT) override {}
  void BeforeHistoryStep(SView* view) override;
  void BeforeCommand(SView* view) override;
  void BeforeHScroll(SView* view, CDC* dc) override { DrawArc(view, dc); }
  void AfterHScroll(SView* view, CDC* dc, int) override { DrawArc(view, dc); }
  void BeforeVScroll(SView* view, CDC* dc) override { DrawArc(view, dc); }
  void AfterVScroll(SView* view, CDC* dc) override { DrawArc(view, dc); }
  int Stage() const { return m_stage; }

 private:
  void DrawArc(SView* view, CDC* dc);
  // The arc begun is given up: the path as before the first click.
  void GiveUp(SView* view, CDC* dc);
  void Reset();
  CPoint m_first;  // document units
  int m_stage = 0;
  bool m_moving = false;
  bool m_shown = false;
};
