/*
 * Maps document positions to window pixels and back, and lays out the horizontal and vertical
 * rulers of a view. A step is chosen from the zoom, graduations are walked in document units from
 * just outside the visible range, and the resulting ticks and labels carry pixel positions. A
 * second pass takes that layout and the measured text sizes and keeps the labels that have room.
 * Nothing is stored between calls.
 */
#include "app/rulers.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "app/units.h"

namespace pavrino::app {

int ViewMapping::DocToDevX(double x) const { return RoundHalfUp((x - originX) / scaleX); }
// Document y grows upwards and pixels downwards, hence the flip: with a height of 600, origin 0
// and 10 units to the pixel, y 1000 lands on pixel 500.
int ViewMapping::DocToDevY(double y) const {
  return clientHeight - RoundHalfUp((y - originY) / scaleY);
}
int ViewMapping::DevToDocX(int px) const { return RoundHalfUp(px * scaleX) + static_cast<int>(originX); }
int ViewMapping::DevToDocY(int py) const {
  return RoundHalfUp((clientHeight - py) * scaleY) + static_cast<int>(originY);
}

// Multiplies by ten until a step spans the minimum pixels. At 10000 units per inch and scale 10,
// an inch step of 100 units gives 10 pixels, too few, so 1000 is taken. A result of 0 makes the
// layouts come back empty.
double RulerMajorStep(int unit, double unitsPerInch, double scale) {
  if (!(scale > 0) || !std::isfinite(scale) || !(unitsPerInch > 0)) return 0;
  double step = unitsPerInch / 1000000.0;
  int minSpacing = 16;
  if (unit == kUnitCm) {
    step /= 2.54;
    minSpacing = 20;
  }
  // Bounded: 40 decades cover every finite scale a view can have.
  for (int i = 0; i < 40 && RoundHalfUp(step / scale) < minSpacing; ++i) step *= 10;
  return step;
}

// The limits are fractions of an inch for centimetres too: a 0.1 cm step of 393.7 units out of
// 10000 gets 2 decimals.
int RulerDecimals(double step, double s) {
  if (step >= s) return 0;
  if (step >= s / 10) return 1;
  if (step >= s / 100) return 2;
  if (step >= s / 1000) return 3;
  if (step >= s / 10000) return 4;
  if (step >= s / 100000) return 5;
  if (step >= s / 1000000) return 6;
  return 0;
}

// Gives the magnitude only; the layouts record the sign beside the text as b < 0.
std::string RulerLabelText(double position, int unit, double unitsPerInch, int decimals) {
  double v = std::fabs(DeviceToUnit(position, unitsPerInch, unit));
  v = RoundDecimals(v, decimals);
  return FormatDecimals(v, decimals);
}

namespace {

// First graduation below the visible range: a multiple of the step, one step
// before the start. Uses the exact step so that graduations stay on multiples
// of it for every unit.
double FirstGraduation(double from, double step) { return step * std::trunc(from / step) - step; }

// Rounds to whole document units before testing and converting. Inches get quarters with a longer
// middle tick, centimetres get tenths.
void AddMinorTicks(RulerLayout& out, double b, double step, int unit, const std::function<int(double)>& toDev,
                   const std::function<bool(double)>& keep) {
  auto add = [&](double doc, int len) {
    const int r = RoundHalfUp(doc);
    if (keep(r)) out.ticks.push_back({toDev(r), len});
  };
  if (unit != kUnitCm) {
    add(b + step / 4, 4);
    add(b + 2 * step / 4, 5);
    add(b + 3 * step / 4, 4);
  } else {
    for (int k = 1; k <= 9; ++k) add(b + k * step / 10, 4);
  }
}

}  // namespace

// Walks from the bottom of the view up, so label pixels decrease; PlaceVerticalLabels relies on
// that order.
RulerLayout LayoutVerticalRuler(const ViewMapping& view, int unit, double s) {
  RulerLayout out;
  out.step = RulerMajorStep(unit, s, view.scaleY);
  if (out.step <= 0) return out;
  out.decimals = RulerDecimals(out.step, s);
  out.stepTooSmall = out.step < 0.01;
  double b = view.DevToDocY(view.clientHeight);
  const double e = view.DevToDocY(0);
  b = FirstGraduation(b, out.step);
  auto toDev = [&](double y) { return view.DocToDevY(y); };
  auto always = [](double) { return true; };
  while (e > b) {
    const double t = std::trunc(b);
    out.labels.push_back({toDev(t), b, RulerLabelText(b, unit, s, out.decimals), b < 0});
    out.ticks.push_back({toDev(t), 8});
    AddMinorTicks(out, b, out.step, unit, toDev, always);
    b += out.step;
  }
  return out;
}

RulerLayout LayoutHorizontalRuler(const ViewMapping& view, int unit, double s) {
  RulerLayout out;
  out.step = RulerMajorStep(unit, s, view.scaleY);
  if (out.step <= 0) return out;
  out.decimals = RulerDecimals(out.step, s);
  out.stepTooSmall = out.step < 0.01;
  double b = view.DevToDocX(0);
  const double e = view.DevToDocX(view.clientWidth);
  const double left = view.DevToDocX(0);
  b = FirstGraduation(b, out.step);
  auto toDev = [&](double x) { return view.DocToDevX(x); };
  auto inside = [&](double r) { return r > left; };
  while (e > b) {
    // A graduation at or left of the edge is dropped, but its minor ticks may still fall inside,
    // so it has to be visited.
    const int r = RoundHalfUp(b);
    if (r > left) {
      out.labels.push_back({toDev(std::trunc(b)), b, RulerLabelText(b, unit, s, out.decimals), b < 0});
      out.ticks.push_back({toDev(r), 7});
    }
    AddMinorTicks(out, b, out.step, unit, toDev, inside);
    b += out.step;
  }
  return out;
}

std::vector<PlacedText> PlaceHorizontalLabels(const RulerLayout& layout, int offsetX,
                                              int rulerHeight, const TextExtent& extent) {
  std::vector<PlacedText> out;
  std::int64_t last = INT_MIN;
  for (std::size_t i = 0; i < layout.labels.size(); ++i) {
    const auto& l = layout.labels[i];
    const auto [cx, cy] = extent(l.text);
    (void)cy;
    const int x = l.pos + offsetX - cx / 2;
    // The gap depends on this label's own width: 20 pixels wide, it must start more than 60 after
    // the last one placed.
    if (x > last + 3 * static_cast<std::int64_t>(cx)) {
      out.push_back({i, x, rulerHeight - 18, l.text});
      last = x;
    }
  }
  return out;
}

std::vector<PlacedText> PlaceVerticalLabels(const RulerLayout& layout, int offsetY, int rulerWidth,
                                            const TextExtent& extent) {
  std::vector<PlacedText> out;
  std::int64_t last = INT_MAX;
  for (std::size_t i = 0; i < layout.labels.size(); ++i) {
    const auto& l = layout.labels[i];
    const auto [cx, cy] = extent(l.text);
    (void)cx;
    const int pitch = cy - 3;
    int lines = 0;
    for (char c : l.text)
      if (c != '.') ++lines;
    const int height = lines * pitch;
    const int x = rulerWidth - 17;
    int y = l.pos + offsetY - height / 2;
    if (!(y > 0 && y < last - 3 * static_cast<std::int64_t>(height))) continue;
    for (char c : l.text) {
      // The point takes no line of its own but sits beside the digit just written. With cy 13 the
      // pitch is 10, so "0.5" centred on 100 has its digits at 90 and 100 and the point at 90.
      if (c == '.') {
        out.push_back({i, x + 6, y - pitch, std::string(1, c)});
      } else {
        out.push_back({i, x, y, std::string(1, c)});
        y += pitch;
      }
    }
    // Now the bottom of the label, from which the next one up keeps its distance.
    last = y;
  }
  return out;
}

}  // namespace pavrino::app
