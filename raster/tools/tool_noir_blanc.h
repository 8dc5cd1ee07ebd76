// The black and white points tool: a first click on a picture samples its
// white point, a second its black point; then every colour channel of every
// pixel is stretched so that the white sample becomes 255 and the black 0.
#pragma once

#include "platform/types.h"
#include "tools/tool.h"

class EBitmap;

enum : UINT {
  kStrPickWhite = 2678,        // status prompt before the white point
  kStrPickBlack = 2679,        // status prompt before the black point
  kStrUndoBlackWhite = 2680,   // undo label
};

class STool_Noir_Blanc : public STool {
 public:
  STool_Noir_Blanc();
  const char* GetName() const override { return "STool_Noir_Blanc"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;

  // The average colour of the client pixel and of those of its eight
  // neighbours that lie on the target, read from the picture's own pixels.
  COLORREF Sample(SView* view, int x, int y) const;
  // Stretches every channel of every pixel between the two samples.
  static void Stretch(EBitmap* image, COLORREF black, COLORREF white);
  // One channel: at or below b gives 0, at or above w 255, linear between.
  static int StretchValue(int v, int b, int w);

  SElem* m_target = nullptr;
  int m_nextIsWhite = 1;
  COLORREF m_white = 0;
  COLORREF m_black = 0;
};

STool_Noir_Blanc& BlackWhiteTool();
