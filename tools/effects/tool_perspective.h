// The perspective extrusion tool: every outline of the selection joined by
// side faces to a copy of itself pulled towards a vanishing point by a depth
// factor. Two handles in the view move the vanishing point and the depth
// point; the faces are shown behind the selection in the fill colour; Enter
// adds their silhouette as filled paths behind the first selected element
// in one undo step, Escape leaves everything as it was.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "offset/double_chemin.h"
#include "path/path_booleans.h"
#include "tools/tool.h"

// The perspective page as the tool reports to it.
class PerspectivePageLink {
 public:
  virtual ~PerspectivePageLink() = default;
  // The vanishing point's offset from the selection's centre, display unit.
  virtual void SetOffset(double x, double y) = 0;
  virtual void SetDepth(double factor) = 0;
  virtual COLORREF Colour() const = 0;
  // Hands the tool what the user typed in the page's fields and has not yet
  // reached it; false when a field holds no valid value (the page has said
  // so).
  virtual bool TakeTypedValues() { return true; }
};

class SToolPerspective : public STool {
 public:
  // One source element's flattened contours; holes are the contours that
  // an odd number of the element's other contours enclose.
  struct Shape {
    std::vector<DoubleChemin> outlines;
    std::vector<char> holes;
  };

  SToolPerspective();
  ~SToolPerspective() override;

  void Deactivate(SView* view, CDC* dc) override;
  const char* GetName() const override { return "SToolPerspective"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;

  void Engage(SView* view, CDC* dc);
  void Disengage(SView* view);
  void SetVanishingOffset(double dx, double dy);
  void SetDepth(double factor);
  void ReloadSettings();
  void InvalidatePreview(SView* view);
  void DrawPreview(SView* view, CDC* dc, int guides, int faces);
  void SetPreviewColor(COLORREF colour);
  void SetBlockMode(int flag);

  CPoint Centre() const { return CPoint((m_bounds.left + m_bounds.right) / 2, (m_bounds.top + m_bounds.bottom) / 2); }
  // The vanishing point and factor the faces are built with (block mode
  // applied).
  CPoint EffectiveVanishingPoint() const;
  double EffectiveDepth() const;
  // The faces of every shape: extrusion faces (extrusionFlag 1) and the
  // visible far openings of holes (0).
  std::vector<DoubleChemin> Faces() const;
  // The depth point dragged to (x, y), kept on the segment from the centre
  // to the vanishing point.
  CPoint ConstrainDepthPoint(CPoint d) const;
  bool Engaged() const { return m_active != 0; }

  std::function<PerspectivePageLink*()> pageProvider;
  std::function<std::unique_ptr<OperationProgress>()> progressFactory;

  int m_handle = 8;
  int m_active = 0;
  int m_facesShown = 0;
  CPoint m_vanish;
  CPoint m_depthPoint;
  CRect m_bounds;
  std::vector<SElem*> m_selected;
  std::vector<Shape> m_shapes;
  CRect m_previous;
  int m_drag = 0;
  double m_depth = 0.5;
  int m_block = 0;
  COLORREF m_color = 0;
  SElem* m_insertAt = nullptr;
  SView* m_view = nullptr;
  PerspectivePageLink* m_page = nullptr;  // the page while the tool is engaged

 private:
  void BuildShapes(SView* view, CDC* dc);
  void ReportOffset();
  void Apply(SView* view, CDC* dc);
  CRect HandleSquare(SView* view, CPoint p) const;
  void DepthFromPoint(CPoint d);
};

SToolPerspective& PerspectiveTool();
