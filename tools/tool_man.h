// The point editing tool: a click on a node takes it and a drag moves it;
// a drag from a segment between nodes moves the segment;
// a rubber band selects the nodes inside it (Ctrl adds); a drag from a
// selected node moves all selected nodes, the segments touching them
// following the pointer in XOR; the arrow keys move them by two pixels,
// Delete deletes them (a path left with fewer than two nodes goes whole)
// and Tab puts a node on the segment under the pointer.
// Escape during a drag takes it back: the dragged nodes, segment, outline
// or handle stay as they were, the band selects nothing, no undo step is
// left and the rest of the drag does nothing until the button comes up.
// Shift keeps a drag horizontal or vertical. Every move is one undo
// step ("Move point"); dropped nodes snap to the grid drawn when snapping
// is on and the grid is shown. Ctrl+click turns the segment under the point
// from a line into an arc or back; a double-click straightens the curve or
// arc under the point. An ellipse's start and end handles are dragged round
// its outline (a pie, or whole again when they meet); a drag from an
// ellipse's or a circle's outline resizes it about its centre. A node of
// the path a text is laid on is dragged too, the text following.
#pragma once

#include <vector>

#include "tools/tool.h"

class EEllipse;
class EPath;

class SToolMan : public STool {
 public:
  SToolMan() : STool(kToolMan) {}
  const char* GetName() const override { return "SToolMan"; }
  void Deactivate(SView* view, CDC* dc) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  void OnKeyUp(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  void Reset(SView*) override {}
  void BeforeHScroll(SView* view, CDC* dc) override { DrawFeedback(view, dc); }
  void AfterHScroll(SView* view, CDC* dc, int) override { DrawFeedback(view, dc); }
  void BeforeVScroll(SView* view, CDC* dc) override { DrawFeedback(view, dc); }
  void AfterVScroll(SView* view, CDC* dc) override { DrawFeedback(view, dc); }

 private:
  CPoint Constrain(SView* view, UINT flags, int x, int y) const;
  // Tab: a node put on the segment under the pointer by the break tool.
  void InsertNodeAtPointer(SView* view, CDC* dc, UINT flags);
  void DrawFeedback(SView* view, CDC* dc);
  // Moves the selected nodes of every path by the offset (document units),
  // the segments touching them drawn in XOR on dc (when given) as they go;
  // unsettled while a drag goes on (see MoveSelectedNodesBy).
  void MoveSelectedNodes(SView* view, CDC* dc, CPoint delta, bool settled = true);
  // The selected nodes follow the pointer to c (device pixels); the paths
  // are kept as they were at the first move of the drag.
  void DragSelectedNodesTo(SView* view, CDC* dc, CPoint c);
  // The dragged paths' points and bounds traded with those kept.
  void SwapKeptNodes();
  // Escape during a drag: its feedback goes, the drawing stays as it was
  // and no undo step is left; the moves and the release that follow do
  // nothing. False when nothing is dragged.
  bool CancelDrag(SView* view, CDC* dc);

  EPath* m_handle = nullptr;  // the path whose node is dragged
  SElem* m_picked = nullptr;  // the path whose segment is dragged, or the
                              // ellipse or circle whose outline is
  EEllipse* m_ellipse = nullptr;  // the ellipse whose handle is dragged
  SElem* m_nodeElement = nullptr;  // the compound path whose node is dragged
  int m_ellipseHandle = 0;        // 1 its start, 2 its end
  CPoint m_ellipseWas[2];         // its start and end before the press
  int m_handlePoint = -1;
  bool m_dragSelected = false;
  bool m_band = false;
  bool m_moved = false;
  CPoint m_end;  // client pixels of the feedback's far end
  bool m_shown = false;
  CPoint m_dragAt;    // client pixels the selected nodes were last moved to
  CPoint m_dragFrom;  // client pixels of the press
  CPoint m_dragMoved;  // document offset the selected nodes have moved by
  // A path whose selected nodes are dragged, as it was before the drag.
  struct KeptPath {
    EPath* path;
    std::vector<CPoint> points;
    CRect bounds;
  };
  std::vector<KeptPath> m_nodesWere;
  bool m_nodesKept = false;  // the dragged paths are kept in m_nodesWere
  bool m_pressed = false;     // the left button is down
  bool m_cancelled = false;  // Escape took this press's drag back
};

// A view going away: the presses on nothing made in it count for no view
// made later.
void ForgetPointEditingMisses(const SView* view);

// Moves point i of the path to p: the point closing a closed contour moves
// with the one it repeats, and the control points next to a curve's end
// point follow it.
void MovePathPoint(EPath& path, int i, CPoint p);
