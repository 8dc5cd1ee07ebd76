// The registration-mark tool: a click places one mark of print and cut
// centred on the pointer; a double-click or the key S places five marks on
// the corners and the centre of the selection. Tab steps through the five
// mark styles; the right button asks for one. The style is kept in the
// profile ("Cut", "Reg").
#pragma once

#include <functional>

#include "tools/tool.h"

inline constexpr int kToolRegistre = 54;

class CRegistre;
class SElem;

class SToolRegistre : public STool {
 public:
  SToolRegistre();

  void Deactivate(SView* view, CDC* dc) override;
  const char* GetName() const override { return "SToolRegistre"; }
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  void OnRButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;

  // Styles run from 1 to 5; anything else gives 1.
  void SetMarkKind(int style);
  int MarkKind() const { return m_style; }

  // Places the five marks around the selection, in one undo step; nothing
  // when the selection is empty. The excluded element does not count in the
  // selection.
  void PlaceFrame(SView* view, const SElem* exclude = nullptr);
  // A mark of the current style centred on a document point.
  CRegistre* MakeMark(CPoint centre) const;

  // Asks the user for a style (the current one shown); 0 when cancelled.
  using StyleChooser = std::function<int(int current)>;
  void SetStyleChooser(StyleChooser chooser) { m_chooser = std::move(chooser); }

  // The outline of the mark being placed (document units); empty when none.
  CRect m_rubber;
  int m_dblClickGuard = 0;

 private:
  void DrawRubber(SView* view, CDC* dc, CPoint centre);
  void StoreStyle();
  int m_style = 1;
  // The mark the last click placed (compared, never followed): the first
  // click of a double-click is not part of the selection it frames.
  const SElem* m_lastMark = nullptr;
  StyleChooser m_chooser;
};

SToolRegistre& RegistreTool();
