// The segment and arc construction tools: a straight segment as a new path,
// segments continuing the selected path, an arc through three clicks, arcs
// continuing the selected path.
#pragma once

#include <functional>

#include "tools/tool.h"

class EPath;

// Asks for the angle of the next continuation segment (degrees); false on
// Cancel.  Installed by the shell; without it the 'A' key does nothing.
inline std::function<bool(double& angle)> g_askSegmentAngle;

// Grid snapping of the drawing tools: on when "Snap Grid" is set and the view
// shows its grid; snaps to the grid drawn (its step is in the display unit).
bool GridSnapApplies(SView* view);
CPoint SnapPoint(SView* view, CPoint p);
// "Snap mode": a dropped path end joins the end of another path that lies
// within "Snap Tol" pixels of the release point (x, y). Compound paths,
// shadows and closed paths never join. SnapDroppedEnd says whether the element changed.
bool SnapModeApplies(SElem* element);
bool SnapDroppedEnd(SView* view, SElem* element, int x, int y);
// Repaints the area of an element: its bounds with the pen, and a margin for
// the marks drawn around it.
void InvalidateElement(SView* view, SElem* e);
// Draws (or, drawn twice, erases) the last node of a path in the raster mode.
void DrawLastSegment(SView* view, CDC* dc, EPath* path, int rop);

class SToolSeg : public STool {
 public:
  SToolSeg() : STool(kToolSeg) {}
  const char* GetName() const override { return "SToolSeg"; }
  void Reset(SView*) override {}
  void OnLButtonDblClk(SView*, CDC*, UINT, int, int) override {}
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyUp(SView*, CDC*, UINT, UINT, UINT) override {}
  void BeforeHScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterHScroll(SView* view, CDC* dc, int) override { RedrawBand(view, dc); }
  void BeforeVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  EPath* Pending() const;

 private:
  void RedrawBand(SView* view, CDC* dc);
};

class SToolSegFrom : public STool {
 public:
  SToolSegFrom() : STool(kToolSegFrom) {}
  const char* GetName() const override { return "SToolSegFrom"; }
  void Reset(SView*) override {}
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyUp(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  void BeforeHScroll(SView* view, CDC* dc) override { BeforeScroll(view, dc); }
  void AfterHScroll(SView* view, CDC* dc, int) override { AfterScroll(view, dc); }
  void BeforeVScroll(SView* view, CDC* dc) override { BeforeScroll(view, dc); }
  void AfterVScroll(SView* view, CDC* dc) override { AfterScroll(view, dc); }

  double m_angle = 0.0;

 private:
  void DrawPreview(SView* view, CDC* dc);
  CPoint ApplyAngle(CPoint end) const;
  void BeforeScroll(SView* view, CDC* dc);
  void AfterScroll(SView* view, CDC* dc);

  int m_newPath = 0;
  int m_scrolling = 0;
  CPoint m_start, m_end;
  CPoint m_before;  // second-to-last point of the continued path
};

class SToolArc : public STool {
 public:
  SToolArc() : STool(kToolArc) {}
  const char* GetName() const override { return "SToolArc"; }
  void OnLButtonDblClk(SView*, CDC*, UINT, int, int) override {}
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void BeforeHScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterHScroll(SView* view, CDC* dc, int) override { RedrawBand(view, dc); }
  void BeforeVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  int Phase() const { return m_phase; }

 private:
  void RedrawBand(SView* view, CDC* dc);
  int m_phase = 0;
  CPoint m_first, m_second;  // client pixels
};

class SToolArcFrom : public STool {
 public:
  SToolArcFrom() : STool(kToolArcFrom) {}
  const char* GetName() const override { return "SToolArcFrom"; }
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyUp(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  void BeforeHScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterHScroll(SView* view, CDC* dc, int) override { RedrawBand(view, dc); }
  void BeforeVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  int Phase() const { return m_phase; }

 private:
  void RedrawBand(SView* view, CDC* dc);
  int m_newPath = 0;
  CPoint m_a, m_b;
  SElem* m_remembered = nullptr;
  int m_phase = 0;
  CPoint m_first, m_second;
};

// The document operations of the line-cutting tool; the document installs
// them (each answers whether it changed something).  Unset, the line only
// disappears.
struct LineCutOperations {
  std::function<bool(SView*, CDC*, CPoint, CPoint, int keep)> cutAlongLine;
  std::function<bool(SView*, CDC*, CPoint, CPoint)> superWeed;
  std::function<bool(SView*, CDC*, CPoint, CPoint, int flag)> cutBridge;
  // The tool stops being current (the bridge width window goes away).
  std::function<void()> deactivated;
};
LineCutOperations& GetLineCutOperations();

// A cutting line handed to the document: plain cut, weeding (always
// horizontal or vertical) or stencil bridge; the line itself is never kept.
class SToolCiseauFerme : public STool {
 public:
  SToolCiseauFerme() : STool(kToolCiseauFerme) {}
  const char* GetName() const override { return "SToolCiseauFerme"; }
  void Deactivate(SView*, CDC*) override;
  void OnLButtonDblClk(SView*, CDC*, UINT, int, int) override {}
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyUp(SView*, CDC*, UINT, UINT, UINT) override {}
  void BeforeHScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterHScroll(SView* view, CDC* dc, int) override { RedrawBand(view, dc); }
  void BeforeVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }

  // The view's commands choose the mode: plain cut clears both flags.
  int m_superWeed = 1;
  int m_bridge = 0;
  EPath* Pending() const;

 private:
  void RedrawBand(SView* view, CDC* dc);
};
