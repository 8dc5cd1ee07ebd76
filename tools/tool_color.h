// The colour tools: the colour-gradient tool (41), which holds the program's
// current gradient and puts copies of it on elements (a click gives one to
// the element under the pointer, a dragged rectangle to every element wholly
// inside it), and the erase-by-colour tool (35), whose click erases every
// element drawn with the outline colour and pen style of the one clicked.
#pragma once

#include <functional>
#include <memory>

#include "color/gradient.h"
#include "platform/cstring.h"
#include "tools/tool.h"

enum : int { kToolColGradient = 41, kToolEraseColor = 35, kToolCol = 20 };

// The gradient editor: edits a copy of the gradient given (null: a new one)
// and answers 1 with the edited gradient on OK, 2 otherwise. The texture
// folder goes in and comes back. Installed by the colour windows.
using GradientEditor = std::function<int(SView* view, const SGradient* current, std::unique_ptr<SGradient>& edited,
                                         CString& textureFolder)>;
void SetGradientEditor(GradientEditor editor);

// Erases the parts of the elements inside a device rectangle, as the eraser
// does; installed with the eraser.
using RectEraser = std::function<void(SView* view, CDC* dc, const CRect& device)>;
void SetRectEraser(RectEraser eraser);

class SToolColGradient : public STool {
 public:
  SToolColGradient();
  ~SToolColGradient() override;
  const char* GetName() const override { return "SToolColGradient"; }
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;

  // Opens the editor on the current gradient; 1 when it was confirmed (the
  // gradient is then replaced), 2 otherwise.
  int EditGradient(SView* view);
  // Puts copies of the gradient on the selected elements (one undo step
  // each, label 2630), asking for a gradient first when there is none.
  void ApplyGradient(SView* view);

  SGradient* Gradient() const { return m_gradient.get(); }
  void SetGradient(std::unique_ptr<SGradient> g) { m_gradient = std::move(g); }
  const CString& TextureFolder() const { return m_textureFolder; }

 private:
  void DrawBand(SView* view, CDC* dc, CPoint deviceTo);
  std::unique_ptr<SGradient> m_gradient;
  CString m_textureFolder;
};

class SToolEraseColor : public STool {
 public:
  SToolEraseColor() : STool(kToolEraseColor) {}
  const char* GetName() const override { return "SToolEraseColor"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  // Escape before the release gives the rectangle up: nothing is erased.
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;

 private:
  bool m_pressed = false;  // a press not yet released nor given up
};

// The colouring tool (20): a click gives the current brush to the innermost
// element under it, which becomes the only selection (an open path is also
// closed), in one undo step; a picture under the click goes to the bitmap
// fill tool (21) when there is one.
class SToolCol : public STool {
 public:
  SToolCol() : STool(kToolCol) {}
  const char* GetName() const override { return "SToolCol"; }
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
};

// Erases, in one undo step (label 2406), the element under a device point
// and every live element with its outline colour and pen style; true when
// something was erased.
bool EraseSameColorAt(SView* view, int x, int y);

enum : UINT { IDS_UNDO_GRADIENT = 2630 };
