// Ruler graduation of a document window: where the major and minor ticks and
// the labels go for the visible part of the drawing, in the view's pixels.
// The widgets only paint what these functions compute.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pavrino::app {

// How a view maps document units (y growing upward) to its client pixels.
struct ViewMapping {
  double originX = 0, originY = 0;  // document point at the bottom-left of the client area
  double scaleX = 100, scaleY = 100;  // document units per pixel
  int clientWidth = 0, clientHeight = 0;

  int DocToDevX(double x) const;
  int DocToDevY(double y) const;
  int DevToDocX(int px) const;
  int DevToDocY(int py) const;
};

struct RulerTick {
  int pos;     // view pixel along the ruler's axis
  int length;  // pixels into the ruler
};

struct RulerLabel {
  int pos;          // view pixel along the ruler's axis (anchor)
  double position;  // document units
  std::string text;
  bool negative;
};

struct RulerLayout {
  double step = 0;   // document units between graduations
  double stepPixels = 0;  // the same in the view's pixels
  int decimals = 0;
  bool stepTooSmall = false;  // step below 0.01 document units
  std::vector<RulerTick> ticks;
  std::vector<RulerLabel> labels;
};

// Smallest power of ten of the display unit (inches for an unknown unit),
// from a millionth upward, spanning at least 16 (cm and mm: 20) pixels at
// the given scale. 0 when the scale is not a positive number.
double RulerMajorStep(int unit, double unitsPerInch, double scale);
// The decimals a step of the unit shows: n for 10^-n of the unit, 0 from one
// unit up.
int RulerDecimals(double step, double unitsPerInch, int unit);
// The label of a position: |position| in the display unit with the decimals.
std::string RulerLabelText(double position, int unit, double unitsPerInch, int decimals);

RulerLayout LayoutVerticalRuler(const ViewMapping& view, int unit, double unitsPerInch);
RulerLayout LayoutHorizontalRuler(const ViewMapping& view, int unit, double unitsPerInch);

using TextExtent = std::function<std::pair<int, int>(const std::string&)>;

struct PlacedText {
  std::size_t label;  // index into RulerLayout::labels
  int x, y;           // ruler pixels
  std::string text;
};

// Graduations that carry a label: every k-th one counted from 0, k being the
// smallest of 1, 2, 5, 10, 20, 50... that leaves a label's extent along the
// ruler and half of it (at least 6 pixels) free between two labels.
int RulerLabelEvery(const RulerLayout& layout, int labelExtent);

// Horizontal ruler: labels centred on their tick, 18 pixels above the ruler's
// bottom edge, on the graduations RulerLabelEvery keeps for the widest label.
// offsetX maps view x to ruler x; rulerHeight is the anchor y.
std::vector<PlacedText> PlaceHorizontalLabels(const RulerLayout& layout, int offsetX,
                                              int rulerHeight, const TextExtent& extent);
// Vertical ruler: characters stacked one per line, 17 pixels left of the
// ruler's right edge, on the graduations RulerLabelEvery keeps for the
// tallest label; none cut by the ruler's top. offsetY maps view y to ruler
// y; rulerWidth is the anchor x.
std::vector<PlacedText> PlaceVerticalLabels(const RulerLayout& layout, int offsetY, int rulerWidth,
                                            const TextExtent& extent);

}  // namespace pavrino::app
