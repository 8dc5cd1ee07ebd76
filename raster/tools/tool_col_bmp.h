// The colour replacement tool: a click on a picture paints the clicked colour
// over with the current fill colour, everywhere within a tolerance (mode 0)
// or over the touching area of exactly that colour (mode 1).
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"
#include "tools/tool.h"

class EBitmap;

enum : UINT { kStrModeAll = 2416 };  // "Tout": the mode name of replacing everywhere

class SToolColBmp : public STool {
 public:
  SToolColBmp();
  const char* GetName() const override { return "SToolColBmp"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;

  // Mode 0 when name equals the upper-cased "Tout" text (case counts), else 1.
  void SetMode(const CString& name, double tolerance);
  int Mode() const { return m_mode; }
  double Tolerance() const { return m_tolerance; }

  // The replacement on a picture, without finding it: every pixel within the
  // tolerance of the colour at (column, row), or the touching area of exactly
  // that colour, takes the new colour.  True when pixels changed.
  bool ReplaceAt(SView* view, EBitmap* image, CPoint pixel);

 private:
  double m_tolerance = 1.0;
  int m_mode = 1;  // 0 everywhere, 1 the touching area
};

SToolColBmp& ColorReplaceTool();
