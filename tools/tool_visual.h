// The visual transformation tool: the selection turned about a pivot by
// dragging round it, slanted by dragging the upper-right handle of its frame
// (at most 45 degrees either way), or squared up by a click on a path
// segment, which turns the selection so that the segment lies horizontal or
// vertical. The feedback is drawn in XOR over the view; each completed
// gesture is one undo step.
#pragma once

#include <functional>
#include <vector>

#include "tools/tool.h"
#include "view/dev_mapping.h"

class SToolVisualTrans : public STool {
 public:
  enum Mode : int { kRotation = 0, kSkew = 1, kOrthogonal = 2 };

  SToolVisualTrans();
  const char* GetName() const override { return "SToolVisualTrans"; }

  // Binds the tool to a view and shows the overlay of the mode; an empty
  // selection makes the selection tool current instead.
  void Begin(SView* view, CDC* dc, int mode);
  void DrawHandles(SView* view, CDC* dc);
  void DrawCentreMarker(SView* view, CDC* dc);
  void DrawMarkerAt(SView* view, CDC* dc, int x, int y);

  // The frame (and a pivot left at its centre) follows the selection's
  // bounds when something other than this tool changed them (Undo, Redo, a
  // command); nothing while a gesture is under way.
  void FollowSelection(SView* view);

  void Deactivate(SView* view, CDC* dc) override;
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  // Escape during a drag (a turn, a slant, the pivot) gives it up: the
  // selection and the pivot stay, and the release that follows does nothing.
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  // Before a scroll (the view scrolling under a drag near its edge) the
  // outlines go at the mapping they were drawn at; the next move draws them
  // at the new one.
  void BeforeHScroll(SView*, CDC* dc) override { HideOutlines(dc); }
  void BeforeVScroll(SView*, CDC* dc) override { HideOutlines(dc); }
  void AfterVScroll(SView*, CDC*) override {}

  // The pivot's typed position (a double-click in rotation mode): called
  // with the pivot in the display unit, answers true with the new values
  // on OK. The program sets it to its move-to-point dialog.
  using PointPrompt = std::function<bool(double& x, double& y)>;
  static void SetPointPrompt(PointPrompt prompt);

  // The angle the orthogonal rotation applies to a segment of direction
  // `angle` (radians, as the vector-angle helper gives it): the turn to the
  // nearest multiple of 90 degrees, 0 when none.
  static double OrthogonalTurn(double angle);
  // The step count of an arc flattened for the orthogonal rotation.
  static int ArcStepCount(int length, double radius, int resolution);

  int Mode() const { return m_mode; }
  SView* BoundView() const { return m_view; }
  CPoint Pivot() const { return m_pivot; }
  const CPoint* RotationFrame() const { return m_rotFrame; }
  const CPoint* SkewFrame() const { return m_skewFrame; }
  double SkewAngle() const { return m_skewAngle; }
  double RotationAngle() const { return m_rotAngle; }

 private:
  // The selection's outlines, a point per device pixel reached where the
  // view shows them now; with `gatheredUnder`, the points kept are those
  // that mapping reached (the outlines of a drag gathered at its press).
  void CollectOutlines(SView* view, const DevMapping* gatheredUnder = nullptr);
  void DrawOutlines(CDC* dc);
  // The outlines drawn (XOR) when not shown, and taken away when shown.
  void ShowOutlines(CDC* dc);
  void HideOutlines(CDC* dc);
  void PressOrthogonal(SView* view, UINT flags, int x, int y);
  bool InMarker(SView* view, CPoint doc, int x, int y) const;
  CPoint MarkerCentre(SView* view, CPoint doc) const;
  void ClearArrays();
  // The device box of a frame and of the marker at a point, for repainting.
  CRect FrameArea(SView* view, const CPoint* frame) const;
  CRect MarkerArea(SView* view, CPoint at) const;

  // The outlines' device points under m_sourceMapping, in blocks of a fixed
  // size that stay in place as the list grows: gathering them writes each
  // page once, with no copy.
  static constexpr size_t kSourceBlock = 4096;
  void KeepSource(const CPoint& dev);
  // Calls f(point) for each of the m_sourceCount device points, in order.
  template <class F>
  void ForEachSource(F&& f) const;
  // The outlines are gathered again, the same points, when the view's
  // mapping changed since (a scroll during the drag): they show where the
  // view now does.
  void FollowMapping(SView* view);

  std::vector<CPoint> m_preview;  // device pixels
  std::vector<std::vector<CPoint>> m_sourceBlocks;  // kept between gestures
  size_t m_sourceCount = 0;
  DevMapping m_sourceMapping;  // where the device points are
  DevMapping m_gatherMapping;  // under which the points were chosen
  std::vector<CPoint> m_flat;     // one path's flattened points, reused
  std::vector<CPoint> m_flatDev;  // where m_gatherMapping takes them
  std::vector<CPoint> m_flatNow;  // where the view shows them, when elsewhere
  std::vector<int> m_starts;      // where each of its contours starts in m_flat
  std::vector<DWORD> m_counts;
  SView* m_view = nullptr;
  CPoint m_rotFrame[5];
  CPoint m_pivot;
  int m_pivotDragging = 0;
  double m_rotAngle = 0.0;
  double m_startAngle = 0.0;
  CPoint m_skewFrame[5];
  CPoint m_skewHandle;
  int m_skewDragging = 0;
  double m_skewAngle = 0.0;
  double m_skewStartAngle = 0.0;
  int m_mode = kRotation;
  bool m_outlinesShown = false;  // the outlines are drawn on the view
  bool m_rotating = false;  // a rotation drag (not a pivot drag) is under way
};

SToolVisualTrans& VisualTransTool();
