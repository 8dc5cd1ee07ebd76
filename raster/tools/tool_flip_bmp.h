// The turning tool: a click on a picture turns it by a quarter, a half or
// three quarters of a turn, by an angle typed in, mirrors it top to bottom or
// left to right, or slants it.  The command that picks the tool sets the mode.
#pragma once

#include "platform/types.h"
#include "tools/tool.h"

class EBitmap;

enum : UINT { kStrAngleWanted = 2552 };  // the prompt of modes 3 and 6

class SToolFlipBmp : public STool {
 public:
  enum Mode : int {
    kRotate90 = 0,
    kRotate180 = 1,
    kRotate270 = 2,
    kRotateAngle = 3,
    kMirrorTopBottom = 4,
    kMirrorLeftRight = 5,
    kSlant = 6,
  };

  SToolFlipBmp();
  const char* GetName() const override { return "SToolFlipBmp"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;

  // The work of one click on the picture, the angle of modes 3 and 6 given
  // in degrees.  False when nothing changed.
  bool Apply(SView* view, EBitmap* image, double degrees);

  int m_mode = 0;
};

SToolFlipBmp& FlipTool();
