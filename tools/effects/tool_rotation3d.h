// The 3-D rotation tool: the selection's outlines turned about the X, Y and
// Z axes around the centre of the selection and seen in perspective from an
// eye at a distance. Driven by its panel (three angle sliders, the eye
// distance, Apply); while it previews, the sources are hidden and the turned
// outlines are drawn over the view.
#pragma once

#include <vector>

#include "raster/picture_double.h"
#include "tools/tool.h"

class SDoc;

class SToolRotation3d : public STool {
 public:
  struct DPoint {
    double x = 0, y = 0;
  };
  SToolRotation3d();

  void Deactivate(SView* view, CDC* dc) override;
  const char* GetName() const override { return "SToolRotation3d"; }
  // The panel drives the tool: the mouse and the keys do nothing.
  void OnLButtonDblClk(SView*, CDC*, UINT, int, int) override {}
  void OnLButtonDown(SView*, CDC*, UINT, int, int) override {}
  void OnLButtonUp(SView*, CDC*, UINT, int, int) override {}
  void OnMouseMove(SView*, CDC*, UINT, int, int) override {}
  void OnChar(SView*, CDC*, UINT, UINT, UINT) override {}
  void OnKeyDown(SView*, CDC*, UINT, UINT, UINT) override {}

  // Takes the selection's shapes (a text gives one per character, with its
  // colours; a group its members', so that a turned result turns again) and
  // hides their sources. What cannot be turned stays as it is, counted in
  // m_leftAsIs.
  void Start(SView* view);
  void SetAngles(SView* view, double alpha, double beta, double gamma);
  void SetEyeDistance(SView* view, int d);
  // The turned outlines, drawn in the inverting mode (twice erases).
  void DrawOutline(SView* view, CDC* dc);
  // Replaces the sources by one group holding a group of closed paths per
  // turned shape, selected, in one undo step.
  void Apply(SView* view);
  // Shows the sources again and forgets the preview.
  void EndPreview(SView* view);
  // The drawing of the preview is closing: the preview is forgotten without
  // touching its elements.
  void ForgetDrawing(const SDoc* doc);

  // One point turned and projected.
  DPoint Turn(double x, double y) const;
  bool Previewing() const { return !m_shapes.empty(); }
  // Whether the preview hides elements of the drawing.
  bool Hides(const SDoc* doc) const { return doc && doc == m_doc && Previewing(); }

  double m_alpha = 0, m_beta = 0, m_gamma = 0;
  double m_distance = 0;
  CRect m_bounds;
  CPoint m_centre;
  COLORREF m_fill = 0;
  // How many selected elements the last start left as they are.
  int m_leftAsIs = 0;
  std::vector<PictureDouble> m_shapes;

 private:
  CRect TurnedBounds() const;
  SView* m_view = nullptr;
  SDoc* m_doc = nullptr;  // the drawing of the hidden sources
};

SToolRotation3d& Rotation3dTool();
