// The zoom window (a rectangle to fill the window, a click for one step in,
// Ctrl-click for one step out) and the measuring tool (the distance from
// the press shown in the status bar while dragging).
#pragma once

#include "platform/cstring.h"
#include "tools/tool.h"

enum : int { kToolMea = 13 };

// "Dist. -> <number> <unit>" for a distance in document units, with the
// "Precision" decimals. Without an active ruler scale (MagicRulerScale not
// positive: set by the dimension-line mode or a Scalora calibration) the
// distance is in the display unit; with one it is scale × document units
// ÷ 10000 in the ruler's unit (0 inch, 1 foot, 2 cm, 3 metre).
CString MeasureText(double distance, SView* view);

class SToolZoo : public STool {
 public:
  SToolZoo() : STool(kToolZoo) {}
  const char* GetName() const override { return "SToolZoo"; }
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void BeforeHScroll(SView* view, CDC* dc) override { DrawBand(view, dc); }
  void AfterHScroll(SView* view, CDC* dc, int) override { DrawBand(view, dc); }
  void BeforeVScroll(SView* view, CDC* dc) override { DrawBand(view, dc); }
  void AfterVScroll(SView* view, CDC* dc) override { DrawBand(view, dc); }

 private:
  void DrawBand(SView* view, CDC* dc);
};

class SToolMea : public STool {
 public:
  SToolMea() : STool(kToolMea) {}
  const char* GetName() const override { return "SToolMea"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  const CString& Text() const { return m_text; }

 private:
  void DrawLine(SView* view, CDC* dc, CPoint to);
  CString m_text;
  CPoint m_end;  // client pixels of the line's end
  bool m_line = false;
};
