#pragma once
// The live preview of the gradient editor: the gradient drawn as bands between
// consecutive stops, each band a series of lines (linear), outlines
// (rectangular) or filled rings (circular) stepping through a colour ramp
// between the band's two colours; the banding level q of Q spaces them out
// (q = Q: one line per band).  The image kind paints the texture stretched
// or tiled 4 x 4.  All draw into a device context and change nothing.

#include <vector>

#include "color/gradient.h"
#include "platform/types.h"

class CDC;
class RasterImage;

struct GradientPreviewInput {
    std::vector<SGradient::ColorDisplay> stops;
    int angle = 0;   // whole degrees
    int level = 0;   // the slider's position q
    int levelMax = 50;  // the slider's maximum Q
    int tile = 1;
    const RasterImage* image = nullptr;
};

// The ramp from one colour to another: trunc(RGB distance) + 1 colours (at
// least 2), the first and last equal to the two colours.
void BuildPreviewRamp(int r1, int g1, int b1, int r2, int g2, int b2, std::vector<COLORREF>& ramp);

void DrawLinearPreview(CDC* dc, const RECT* rect, const GradientPreviewInput& in);
void DrawRectangularPreview(CDC* dc, const RECT* rect, const GradientPreviewInput& in);
void DrawCircularPreview(CDC* dc, const RECT* rect, const GradientPreviewInput& in);
void DrawImagePreview(CDC* dc, const RECT* rect, const GradientPreviewInput& in);
// The bounds of the circular bands: the square centred on the rectangle whose
// half side is the rectangle's half diagonal.
CRect GetCircleBounds(const RECT& rect);
// Paints the preview of a kind (0 linear, 4 rectangular, 1 circular, 5 image).
void DrawGradientPreview(CDC* dc, const RECT* rect, int kind, const GradientPreviewInput& in);
