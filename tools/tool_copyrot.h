// The circular copy tool: copies of the selection turned about a centre, one
// copy per press of Enter, each turned one angle step further. Three round
// handles show the centre, the reference point (the selection's lower-left
// corner) and the angle handle; the centre is dragged along the horizontal,
// the angle handle round the centre, and a double-click on either types the
// angle or the radius.
#pragma once

#include <functional>

#include "tools/tool.h"

enum : int { kToolCopyRotate = 43 };

class SToolCopyRotate : public STool {
 public:
  SToolCopyRotate();
  const char* GetName() const override { return "SToolCopyRotate"; }

  // Prepares the tool for a selection whose lower-left corner is `reference`
  // (document units): the centre 4 inches to its left, angle and step 45
  // degrees, the handles shown on `view`.
  void Start(SView* view, CPoint reference);
  // Draws the whole handle figure with the raster operation (10: NOTXOR;
  // drawn twice it is gone).
  void DrawHandles(SView* view, CDC* dc, int rop);
  // The handle squares (±0.1 inch, left and lower edges inside).
  bool HitCentre(int x, int y) const;
  bool HitAngleHandle(int x, int y) const;
  // Angle and step from degrees.
  void SetAngleDegrees(double degrees);
  CPoint AngleHandle() const;

  void Deactivate(SView* view, CDC* dc) override;
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;

  // The one-value prompt: caption string id and the value in and out; true
  // on OK. The program sets it to its prompt dialog.
  using ValuePrompt = std::function<bool(UINT caption, double& value)>;
  static void SetValuePrompt(ValuePrompt prompt);

  double Angle() const { return m_angle; }
  double AngleStep() const { return m_angleStep; }
  double Radius() const { return m_radius; }
  CPoint Centre() const { return m_centre; }
  CPoint Reference() const { return m_reference; }
  bool HandlesShown() const { return m_handlesShown != 0; }
  // The handles are left without the tool's own deactivation: drawn once
  // more to take them off the view, and no longer shown.
  void HideHandles(SView* view);

 private:
  void Redraw(SView* view, CDC* dc, const std::function<void()>& change);
  double m_angle = 1.0;
  double m_radius = 10000.0;
  double m_angleStep = 1.0;
  CPoint m_centre{0, 0};
  CPoint m_reference{0, 0};
  int m_draggingAngle = 0;
  int m_draggingCentre = 0;
  int m_handlesShown = 0;
  SView* m_view = nullptr;
};

enum : UINT { IDS_PROMPT_COPY_ANGLE = 2685, IDS_PROMPT_COPY_RADIUS = 2686 };
