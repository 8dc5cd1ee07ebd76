// The shape tools: one press-drag-release draws a circle, an ellipse, a
// rectangle, a regular polygon or a star. The new shape takes the program's
// current pen and brush, becomes the only selected element and is one undo
// step; a click without movement creates nothing.
#pragma once

#include "tools/tool.h"

class EPath;

enum : int {
  kToolEll = 7,
  kToolCir = 8,
  kToolRec = 9,
  kToolPol = 10,
  kToolSta = 11,
};

// The press point snapped to the grid when snapping applies, in pixels.
CPoint SnapDevicePoint(SView* view, int x, int y);

// Circle: centre at the press, radius to the pointer.
class SToolCir : public STool {
 public:
  SToolCir() : STool(kToolCir) {}
  const char* GetName() const override { return "SToolCir"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void BeforeHScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterHScroll(SView* view, CDC* dc, int) override { RedrawBand(view, dc); }
  void BeforeVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  SElem* Pending() const { return m_element; }
  SElem* ShapeBeingDrawn() const override { return m_element; }
  // Escape during the drag takes the shape back.
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;

 private:
  void RedrawBand(SView* view, CDC* dc);
};

// Ellipse in the box between press and pointer; Shift: circle centred on
// the press; Ctrl (which wins): ellipse centred on the press.
class SToolEll : public STool {
 public:
  SToolEll() : STool(kToolEll) {}
  const char* GetName() const override { return "SToolEll"; }
  // Leaving the ellipse tool leaves the construction marks alone.
  void Deactivate(SView*, CDC*) override {}
  void OnKeyUp(SView*, CDC*, UINT, UINT, UINT) override {}
  void Reset(SView*) override {}
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void BeforeHScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterHScroll(SView* view, CDC* dc, int) override { RedrawBand(view, dc); }
  void BeforeVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  SElem* Pending() const { return m_element; }
  SElem* ShapeBeingDrawn() const override { return m_element; }
  // Escape during the drag takes the shape back.
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;

 private:
  void RedrawBand(SView* view, CDC* dc);
};

// The polygon-like tools share the path preview and the commit.
class SToolPathShape : public STool {
 public:
  explicit SToolPathShape(int id) : STool(id) {}
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void BeforeHScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterHScroll(SView* view, CDC* dc, int) override { RedrawBand(view, dc); }
  void BeforeVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  void AfterVScroll(SView* view, CDC* dc) override { RedrawBand(view, dc); }
  EPath* Pending() const;
  SElem* ShapeBeingDrawn() const override { return m_element; }
  // Escape during the drag takes the shape back.
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;

 protected:
  void StartPath(SView* view, CDC* dc, UINT flags, int x, int y);
  // Erases the previous outline, sets the new geometry and draws it.
  void Reshape(SView* view, CDC* dc, const std::vector<int>& kinds, const std::vector<CPoint>& points);
  void RedrawBand(SView* view, CDC* dc);
  // A closed outline through the vertices: move, lines, a closing line.
  void ReshapeThrough(SView* view, CDC* dc, const std::vector<CPoint>& vertices);
};

// Rectangle between press and pointer; Shift: square.
class SToolRec : public SToolPathShape {
 public:
  SToolRec() : SToolPathShape(kToolRec) {}
  const char* GetName() const override { return "SToolRec"; }
  void OnKeyUp(SView*, CDC*, UINT, UINT, UINT) override {}
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
};

// Regular polygon centred on the press with a vertex at the pointer.
class SToolPol : public SToolPathShape {
 public:
  SToolPol() : SToolPathShape(kToolPol) {}
  const char* GetName() const override { return "SToolPol"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  // Number of sides; the commands keep it at 3 or more.
  int m_sides = 3;
};

// Star centred on the press through the pointer.
class SToolSta : public SToolPathShape {
 public:
  SToolSta() : SToolPathShape(kToolSta) {}
  const char* GetName() const override { return "SToolSta"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  // Number of vertices: twice the number of points.
  int m_vertices = 10;
};

// What the star and polygon commands store for the number the user typed
// (truncated toward zero): fewer than four points give four; fewer than
// three sides give three.
int StarVerticesFor(double pointsEntered);
int PolygonSidesFor(double sidesEntered);
