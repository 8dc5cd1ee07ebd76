// The arrow tool: a press where the tail goes and a drag towards the tip
// draw a block arrow of fixed proportions; eight handles on its corners
// reshape it symmetrically about its axis; Enter (or leaving the tool) adds
// it to the drawing as a closed path.
#pragma once

#include <array>

#include "tools/tool.h"

inline constexpr int kToolArrow = 45;

class EPath;

class SToolArrow : public STool {
 public:
  using Steps = std::array<CPoint, 8>;

  SToolArrow();

  void Deactivate(SView* view, CDC* dc) override;
  const char* GetName() const override { return "SToolArrow"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  void BeforeHScroll(SView* view, CDC* dc) override;
  void AfterHScroll(SView* view, CDC* dc, int dx) override;
  void BeforeVScroll(SView* view, CDC* dc) override;
  void AfterVScroll(SView* view, CDC* dc) override;

  // Back to the default shape; with the flag the arrow is hidden too.
  void ResetShape(int hide);
  void RestoreShape() { m_steps = m_saved; }
  // Vertex n − 1 (the sum of the first n steps).
  CPoint GetVertex(int n) const;
  void MoveTo(int fromX, int fromY, int toX, int toY);
  void ScaleToPoint(int x, int y);
  void RotateToPoint(int x, int y);
  bool HitHandle(SView* view, int x, int y);
  void DragHandle(int index, CPoint m);
  void DrawOverlay(SView* view, CDC* dc, int unused);
  // Adds the arrow to the drawing in its own undo step; a collapsed arrow
  // (all corners on one point) adds nothing.
  void Commit(SView* view);
  // The arrow as the closed path the drawing receives.
  EPath* BuildPath() const;

  static const Steps& DefaultShape();

  Steps m_steps;
  Steps m_saved;
  int m_grabbed = -1;
  int m_hidden = 1;
  int m_pending = 0;

 private:
  void SetVertex(int k, CPoint v);  // sets step k so that vertex k lands on v
  CPoint Mirror(CPoint p, CPoint v0, CPoint tip) const;
};

SToolArrow& ArrowTool();
