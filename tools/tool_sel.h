// The selection tool: click and rubber-band selection, Shift to add, the
// tracker drag that moves or scales the selection (Ctrl leaves a copy),
// arrow-key nudges, Delete, Tab stepping and the zoom keys.
#pragma once

#include <functional>

#include "tools/tool.h"

// Opens (or brings back) the transformation panel in a mode and puts the
// focus on a field: 1 position (xFirst: the X field, else Y), 2 width,
// 3 height, 4 condense, 5 italic, 6 rotation, 7 mirror.  Installed by the shell; unset, the
// letter keys do nothing. Only a letter typed alone opens it (no Ctrl, Alt or Shift).
inline std::function<void(SView*, int mode, bool xFirst)> g_openTransformPanel;

// Called after the selection tool changed the selection (the palette window
// shows the colours and the pen width of a lone selected element).
void SetSelectionChangedHook(std::function<void(SView*)> hook);
void SelectionChanged(SView* view);

class SToolSel : public STool {
 public:
  SToolSel();
  const char* GetName() const override { return "SToolSel"; }
  void Deactivate(SView* view, CDC* dc) override;
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  void Reset(SView*) override {}
  void BeforeHScroll(SView* view, CDC* dc) override { HideBand(view, dc); }
  void AfterHScroll(SView* view, CDC* dc, int) override { ShowBand(view, dc); }
  void BeforeVScroll(SView* view, CDC* dc) override { HideBand(view, dc); }
  void AfterVScroll(SView* view, CDC* dc) override { ShowBand(view, dc); }

  void SetSelectByColor(int on) { m_selectByColor = on; }
  int SelectByColor() const { return m_selectByColor; }
  int DragMode() const { return m_dragMode; }

 private:
  void Pick(SView* view, CDC* dc, UINT flags, int x, int y, bool afterTrackerClick);
  void DrawBand(SView* view, CDC* dc, CPoint to) const;
  void HideBand(SView* view, CDC* dc);
  void ShowBand(SView* view, CDC* dc);
  void Nudge(SView* view, UINT key);
  void FrameSelection(SView* view) const;

  int m_selectByColor = 0;
  int m_dragMode = 0;
  bool m_pressed = false;  // from the button's press to its release
  // The press made a copy of the selection to drag (Ctrl held): the step
  // that made it, taken back if the drag is dropped.
  int m_copyStep = 0;
  bool m_modifiedBeforeCopy = false;
};
