// The join tool (two path ends in a dragged rectangle become one node), the
// separate tool (a path end or node in the rectangle is opened or cut) and
// the vertical-horizontal tool (the line segment under the click is
// straightened). Chosen from a context menu for one use, each goes back to
// point editing after its gesture.
#pragma once

#include "tools/tool.h"

enum : int { kToolSnp = 15, kToolUns = 16, kToolVtH = 19 };

// The rubber rectangle shared by the join and separate tools.
class SToolEndsInRect : public STool {
 public:
  using STool::STool;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  // Escape while the rectangle is dragged gives it up: the release that
  // follows changes nothing.
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  // Once the next gesture is done, point editing becomes current again.
  void SetOneShot(bool on) { m_oneShot = on; }
  bool OneShot() const { return m_oneShot; }

 protected:
  // The document's work on the client rectangle; its answer.
  virtual int Apply(SView* view, const CRect& deviceRect) = 0;

 private:
  void DrawBand(SView* view, CDC* dc);
  bool m_band = false;
  bool m_pressed = false;  // a press not yet released nor given up
  CPoint m_end;
  bool m_oneShot = false;
};

class SToolSnp : public SToolEndsInRect {
 public:
  SToolSnp() : SToolEndsInRect(kToolSnp) {}
  const char* GetName() const override { return "SToolSnp"; }

 protected:
  int Apply(SView* view, const CRect& deviceRect) override;
};

class SToolUns : public SToolEndsInRect {
 public:
  SToolUns() : SToolEndsInRect(kToolUns) {}
  const char* GetName() const override { return "SToolUns"; }

 protected:
  int Apply(SView* view, const CRect& deviceRect) override;
};

class SToolVtH : public STool {
 public:
  SToolVtH() : STool(kToolVtH) {}
  const char* GetName() const override { return "SToolVtH"; }
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void SetOneShot(bool on) { m_oneShot = on; }
  bool OneShot() const { return m_oneShot; }

 private:
  bool m_oneShot = false;
};
