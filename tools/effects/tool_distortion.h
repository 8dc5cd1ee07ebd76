// The envelope distortion tool: one box, or four linked boxes, each a grid
// of 4 × 4 Bézier control points laid over a rectangle of the undistorted
// drawing.  The selected elements follow the envelope through the warp of
// FindBox and WarpPoint, which the path, ellipse and circle elements call
// once per point.
//
// Coordinates are document units; a box's source rectangle keeps
// left <= right and top <= bottom as numbers, so `top` is the side of
// smaller y.  Grid row 0 lies on the top side, column 0 on the left side.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "elements/services.h"
#include "platform/types.h"
#include "tools/tool.h"

class CDC;
class ElemView;

// The distortion panel as the tool sees it; the main window makes it.
class DistortionPanelPort {
 public:
  virtual ~DistortionPanelPort() = default;
  virtual void SetView(SView* view) = 0;
  // Shows the tool's rest choices again.
  virtual void ResetPanel() = 0;
};

// What the main window does around an envelope edit.
struct DistortionFrame {
  // Makes the panel (once per edit).
  std::function<DistortionPanelPort*(SView* view)> openPanel;
  // Closes the panel: at once (Apply) or once the current event is handled
  // (cancel, so that a panel handler returns before its panel goes).
  std::function<void(bool now)> closePanel;
  // Greys or enables the menus and bars that must not be used mid-edit.
  std::function<void(bool enable)> enableFrame;
};
void SetDistortionFrame(DistortionFrame frame);

inline constexpr int kToolDistortion = 33;

// Ring offsets of a preset: one (x divisor, y divisor) pair per ring
// position; a divisor of 0 leaves that axis alone.
struct DistortionOffsets {
  std::pair<int, int> pairs[24]{};
};

// A grid position (row, column); (-1, -1) when nothing was hit.
struct DistortionGridPos {
  int row = -1;
  int col = -1;
  bool operator==(const DistortionGridPos&) const = default;
};

// The fourteen preset envelopes of the distortion panel: writes the offset
// record of preset `index` and returns (curved edges 0 or 1, point count 4
// or 8).  An index outside 0 to 13 leaves the record alone and returns (0, 0).
std::pair<int, int> LoadPresetOffsets(int index, DistortionOffsets* record);
inline constexpr int kDistortionPresetCount = 14;

class SToolDistortion : public STool, public ElemDistortionGrid {
 public:
  struct DBox {
    CPoint points[16];  // G[r][c] at 4r + c
    int left = 0, top = 0, right = 0, bottom = 0;

    CPoint& G(int r, int c) { return points[4 * r + c]; }
    const CPoint& G(int r, int c) const { return points[4 * r + c]; }
  };

  SToolDistortion();

  const char* GetName() const override { return "SToolDistortion"; }

  // ---- the edit ----
  // Starts an edit over the selection of the view's document (one undo step).
  void StartFromSelection(SView* view);
  // Keeps the bent shapes and ends the edit; the selection tool is current.
  void Apply(SView* view, CDC* dc);
  // Gives the elements back their shapes, withdraws the edit's undo step
  // and ends the edit.
  void EndEdit(SView* view);
  // One box at rest with curved edges and lines made curves.
  void ResetFreeHand(SView* view);
  // Rebuilds the paths' warp sources after the lines-to-curves choice.
  void RebuildSources(SView* view);

  // ---- drawing ----
  // The envelope outline and handles; xorOnly 0 also draws the bent copies
  // of elements that do not show their own (ellipses, circles, texts).
  void DrawEnvelope(SView* view, CDC* dc, int xorOnly);
  void DrawAnchors(SView* view, CDC* dc);

  // ---- mouse ----
  void Deactivate(SView* view, CDC* dc) override;
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;

  // ---- grid rules ----
  // Puts the edge control points of the outer edges on the straight lines
  // between their anchors (not with curved edges), then RecomputeInterior.
  void StraightenEdges();
  // Places the interior points from the edges.
  void RecomputeInterior();

  // ---- rest layouts ----
  // Four boxes, all zero, and box 0 at rest over (l, t, r, b) in integer
  // thirds: the layout an edit starts from.
  void LayStartBoxes(int l, int t, int r, int b);
  // One box at rest over its own source rectangle, in rounded thirds.
  static void LayRoundedGrid(DBox& box);
  // The four boxes at rest over (l, t, r, b) in rounded sixths, each over
  // its quarter.
  void LayRestLattice(int l, int t, int r, int b);

  // ---- the 7 × 7 lattice of four linked boxes ----
  CPoint Lattice(int row, int col) const;
  // Writes every stored copy of the lattice point.
  void SetLattice(int row, int col, CPoint p);

  // ---- warp ----
  int FindBox(int x, int y) const override;
  void WarpPoint(int box, int x, int y, CPoint* out) const override;

  // ---- handles ----
  // The grid position of the handle under the client pixel (x, y); records
  // the selected box index and the anchor flag.
  DistortionGridPos HitHandle(DistortionGridPos* out, const ElemView* view, int x, int y);
  // A when (x, y) is at least as near to A as to B, else B.
  static CPoint NearerPoint(CPoint* out, int x, int y, int ax, int ay, int bx, int by);

  // ---- presets, point count, applying ----
  void SetEightPoints(int eight);
  void ApplyPreset(SView* view, const DistortionOffsets& record);
  // Re-warps the selected paths, ellipses, circles, groups and texts of the
  // view's document and invalidates the view once: where the paths were and
  // are now and where the envelope was shown and is now (the whole view when
  // other elements bend or start numbers are shown).
  void ApplyToSelection(SView* view);
  // The rectangle of every grid point, document units.
  CRect GridHull() const;

  // Ring position → grid position of the one-box ring (0 to 11) or of the
  // lattice ring (0 to 23).
  static DistortionGridPos RingPosition(int ring, bool eight);

  // ---- state; the edit, drawing, mouse and panel read and write it ----
  DistortionPanelPort* m_panel = nullptr;  // the distortion panel while an edit runs
  int m_undoStep = 0;  // the document's step the edit opened; 0 once kept
  std::vector<DBox> m_boxes;
  int m_selectedBox = -1;
  int m_suspended = 1;
  int m_dragging = 0;
  int m_anchor = 0;
  DistortionGridPos m_hitPos;
  CPoint m_dragOrigin;
  int m_shapes = 0;
  int m_curvedEdges = 1;
  int m_linesToCurves = 1;
  int m_eightPoints = 0;
  // The grid rectangle of the envelope drawn last (empty when none shows).
  CRect m_shownEnvelope;

 private:
  DBox& Box(int i);
  const DBox& Box(int i) const;
  void WholeSource(int* l, int* t, int* r, int* b) const;
  CPoint DraggedPoint(SView* view, UINT flags, int x, int y) const;
  void WriteDragged(CPoint p);
};

// The program's one distortion tool (registered under id 33 on first use).
SToolDistortion& DistortionTool();
