#pragma once
// The background preview of the logo window's background sheet: the chosen
// style painted over a rectangle (solid, hatched lines, or a gradient between
// the base and the second colour in "steps" bands).  Effects are shown in
// their end state, that is as the plain painting.

#include "platform/gfx/gdi.h"
#include "platform/types.h"

class CDC;

struct BackgroundParams {
    int pattern = 1002;
    COLORREF baseColor = RGB(255, 255, 255);
    COLORREF secondColor = RGB(0, 0, 0);
    int steps = 256;
    int effect = 8003;
    int grain = 150;
    int effectParam = 10;
    int pass = 1;
    int passes = 1;
    int keyFlag = 0;
    COLORREF keyColor = RGB(255, 255, 255);
    int wandWidth = 1;
    COLORREF wandColor = 128;
    DWORD rop = SRCCOPY;
};

// Whether a pattern code is one the painter knows (else it paints solid).
bool IsKnownBackgroundPattern(int pattern);
// The colour of a point of the rectangle (x, y relative to its top-left).
COLORREF BackgroundColorAt(const BackgroundParams& p, int width, int height, int x, int y);
void PaintBackground(CDC* dc, const CRect& rect, const BackgroundParams& p);
