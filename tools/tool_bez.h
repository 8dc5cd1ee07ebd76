// The freehand tools: a closed freehand path fitted with Bezier curves, and
// freehand stretches or single Bezier segments (Shift) continuing the
// selected path. The fitting follows the program's Bezier resolution.
#pragma once

#include "tools/tool.h"
#include "tools/tool_replace.h"

class EPath;

enum : int { kToolBez = 6, kToolBezFrom = 29 };

class SToolBez : public STool {
 public:
  SToolBez() : STool(kToolBez) {}
  const char* GetName() const override { return "SToolBez"; }
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override {
    STool::OnLButtonDown(view, dc, flags, x, y);
  }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  // Escape during the drag takes the trace back.
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  EPath* Pending() const;
};

class SToolBezFrom : public STool {
 public:
  SToolBezFrom() : STool(kToolBezFrom) {}
  const char* GetName() const override { return "SToolBezFrom"; }
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override {
    STool::OnLButtonDown(view, dc, flags, x, y);
  }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyUp(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  int Stage() const { return m_stage; }
  EPath* Pending() const;
  // The path whose new curve's end follows the pointer, as it was before
  // the press that began that curve (path null when no curve is dragged).
  PathShape BeforeUnfinishedGesture() const;

 private:
  void Forget(SView* view);
  int m_shiftMode = 1;
  int m_stage = 0;   // 0 before a curve's first Shift-press, 1 after it, 2 while its end follows the pointer
  int m_newPath = 0; // the gesture's path was made by the tool
  bool m_owns = false;  // the path is the tool's, not yet handed to the document
  int m_fitNode = 0, m_fitPoint = 0;
  PathShape m_beforeCurve;  // the path before the curve being dragged
  bool m_curveBegun = false;  // the latest press began the curve dragged now
  bool m_curveStep = false;   // and began the step that holds it
};
