// The justification tool: a click on a guide line moves every selected
// element so that its right side lies on the vertical guide clicked and its
// lower side on the horizontal one, in one undo step, then gives the
// selection tool back. And the null tool, current while a modal window of
// the program borrows the view: its clicks change nothing.
#pragma once

#include "tools/tool.h"

class SToolJust : public STool {
 public:
  SToolJust() : STool(kToolJust) {}
  const char* GetName() const override { return "SToolJust"; }
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  // The view's document units per pixel when the tool is chosen: the width
  // of the guides' catch zone (2.5 pixels) at that zoom.
  void SetScales(double sx, double sy) {
    m_scaleX = sx;
    m_scaleY = sy;
  }
  double ScaleX() const { return m_scaleX; }
  double ScaleY() const { return m_scaleY; }

 private:
  double m_scaleX = 1.0;
  double m_scaleY = 1.0;
};

class SToolNULL : public STool {
 public:
  SToolNULL() : STool(kToolNull) {}
  const char* GetName() const override { return "SToolNULL"; }
};

enum : UINT { IDS_UNDO_ALIGN = 2437 };
