// The shadow tool: a drop shadow of the selected shapes, texts and groups,
// shown live behind them the moment the tool starts. The user drags it,
// nudges it with the arrow keys or sets it on the shadow page (offset,
// distance, angle, colour, type), then Enter inserts it behind the sources
// in one undo step and Escape drops it.
#pragma once

#include <functional>
#include <memory>

#include "path/path_booleans.h"
#include "tools/tool.h"

class SDoc;

// The shadow page as the tool writes its values into it.
class ShadowPageLink {
 public:
  virtual ~ShadowPageLink() = default;
  virtual void SetShadowColor(COLORREF colour) = 0;
  virtual void SetKindIndex(int index) = 0;
  virtual void SetOffsetX(double value) = 0;
  virtual void SetOffsetY(double value) = 0;
  virtual void SetDistance(double value) = 0;
  virtual void SetDialAngle(int degrees) = 0;
  virtual void SetOrientation(int flag) = 0;
  // Shows the values set above in the page's controls.
  virtual void WriteControls() = 0;
  // Hands the tool what the user typed in the page's fields and has not yet
  // reached it; false when a field holds no number (the page has said so).
  virtual bool TakeTypedValues() { return true; }
};

class SToolShadow : public STool {
 public:
  enum Kind { kPlain = 0, kDrop = 1, kDropAndBack = 2 };

  SToolShadow();
  ~SToolShadow() override;

  void Deactivate(SView* view, CDC* dc) override;
  const char* GetName() const override { return "SToolShadow"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  void OnKeyUp(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;

  // Builds the shadow of the view's selection (the flag plays no part).
  void BuildShadow(SView* view, CDC* dc, int flag);
  void Clear();
  void MoveShadow(int fromX, int fromY, int toX, int toY);
  // Inserts the shadow behind its sources (Enter).
  void Apply(SView* view, CDC* dc);
  // The shadow elements, drawn behind the sources.
  void DrawPreview(SView* view, CDC* dc);
  void DrawDragFrame(SView* view, CDC* dc);
  void UpdatePage();

  // Setters of the shadow page (values in the display unit, degrees).
  void SetShadowColor(COLORREF colour);
  void SetShadowKind(int index);
  void SetOrientationOption(int flag);
  void SetOffset(double x, double y);
  void SetDistance(double d);
  void SetAngle(double degrees);
  void StartFromActiveView();

  static bool IsShadowSource(SElem* e);

  // Program hooks: the shadow page (null while it does not exist), the
  // shadow command run on the active view, and the progress window of the
  // welds (null runs them without a window).
  std::function<ShadowPageLink*()> pageProvider;
  std::function<void()> startOnActiveView;
  std::function<std::unique_ptr<OperationProgress>()> progressFactory;

  COLORREF m_color = 0;
  int m_dragging = 0;
  int m_orientation = 0;
  CRect m_area;       // the shadow, document units, normalised
  CRect m_dragStart;
  CRect m_sourceArea;
  int m_dx = 5000, m_dy = 5000;
  ShadowPageLink* m_page = nullptr;  // the page of the shadow shown, none after it ends
  EPathList m_shadow, m_shadowHoles, m_sources, m_sourceHoles;  // A, B, C, D
  SView* m_view = nullptr;
  SElem* m_insertAt = nullptr;
  int m_kind = kDrop;

 private:
  void Replace(SView* view);
  void RepaintArea(SView* view, const CRect& area, int grow);
  void EndToSelection(SView* view, CDC* dc);
};

SToolShadow& ShadowTool();
