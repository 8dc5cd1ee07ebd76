// The eraser (a click erases the element or path segment under it, a dragged
// rectangle erases what it covers; Escape before the release gives the
// rectangle up) and the scissors (a click cuts the path
// under it in two, or opens a closed one there).
#pragma once

#include "tools/tool.h"

enum : int { kToolEra = 14, kToolSiceau = 38 };

class SToolEra : public STool {
 public:
  SToolEra() : STool(kToolEra) {}
  const char* GetName() const override { return "SToolEra"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  // 0 erases; 1 erases and closes what remains of a closed outline.
  void SetCloseMode(int mode) { m_closeMode = mode; }
  int CloseMode() const { return m_closeMode; }

 private:
  void DrawBand(SView* view, CDC* dc);
  int m_closeMode = 0;
  bool m_band = false;
  bool m_pressed = false;  // a press not yet released nor given up
};

class SToolSiceau : public STool {
 public:
  SToolSiceau() : STool(kToolSiceau) {}
  const char* GetName() const override { return "SToolSiceau"; }
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
};
