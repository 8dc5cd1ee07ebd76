#include "app/shell/rulers.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <algorithm>

#include "app/shell/units.h"

namespace pavrino::app {

int ViewMapping::DocToDevX(double x) const { return RoundHalfUp((x - originX) / scaleX); }
int ViewMapping::DocToDevY(double y) const {
  return clientHeight - RoundHalfUp((y - originY) / scaleY);
}
int ViewMapping::DevToDocX(int px) const { return RoundHalfUp(px * scaleX + originX); }
int ViewMapping::DevToDocY(int py) const { return RoundHalfUp((clientHeight - py) * scaleY + originY); }

namespace {

// One display unit in document units (0 for an unknown unit).
double UnitLength(int unit, double unitsPerInch) { return UnitToDevice(1.0, unitsPerInch, unit); }

}  // namespace

double RulerMajorStep(int unit, double unitsPerInch, double scale) {
  if (!(scale > 0) || !std::isfinite(scale) || !(unitsPerInch > 0)) return 0;
  // Powers of ten of the unit shown, so that the labels count 1, 2, 3 or
  // 10, 20, 30 of it; an unknown unit counts in inches.
  double unitLength = UnitLength(unit, unitsPerInch);
  if (!(unitLength > 0)) unitLength = unitsPerInch;
  double step = unitLength / 1000000.0;
  // Metric rulers get ten ticks a step, the others four.
  const int minSpacing = unit == kUnitCm || unit == kUnitMm ? 20 : 16;
  // Bounded: 40 decades cover every finite scale a view can have.
  for (int i = 0; i < 40 && RoundHalfUp(step / scale) < minSpacing; ++i) step *= 10;
  return step;
}

int RulerDecimals(double step, double s, int unit) {
  double unitLength = UnitLength(unit, s);
  if (!(unitLength > 0)) unitLength = s;
  if (!(step > 0) || !(unitLength > 0)) return 0;
  // A step of 10^-n of the unit shows n decimals.
  const int n = static_cast<int>(std::lround(-std::log10(step / unitLength)));
  return std::clamp(n, 0, 6);
}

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

void AddMinorTicks(RulerLayout& out, double b, double step, int unit, const std::function<int(double)>& toDev,
                   const std::function<bool(double)>& keep) {
  auto add = [&](double doc, int len) {
    if (keep(RoundHalfUp(doc))) out.ticks.push_back({toDev(doc), len});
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

RulerLayout LayoutVerticalRuler(const ViewMapping& view, int unit, double s) {
  RulerLayout out;
  out.step = RulerMajorStep(unit, s, view.scaleY);
  if (out.step <= 0) return out;
  out.decimals = RulerDecimals(out.step, s, unit);
  out.stepTooSmall = out.step < 0.01;
  out.stepPixels = out.step / view.scaleY;
  double b = view.DevToDocY(view.clientHeight);
  const double e = view.DevToDocY(0);
  b = FirstGraduation(b, out.step);
  auto toDev = [&](double y) { return view.DocToDevY(y); };
  auto always = [](double) { return true; };
  while (e > b) {
    // Where the view draws the graduation's place: zoomed in closely a unit
    // is more than a pixel, so the place is not rounded to one first.
    out.labels.push_back({toDev(b), b, RulerLabelText(b, unit, s, out.decimals), b < 0});
    out.ticks.push_back({toDev(b), 8});
    AddMinorTicks(out, b, out.step, unit, toDev, always);
    b += out.step;
  }
  return out;
}

RulerLayout LayoutHorizontalRuler(const ViewMapping& view, int unit, double s) {
  RulerLayout out;
  out.step = RulerMajorStep(unit, s, view.scaleY);
  if (out.step <= 0) return out;
  out.decimals = RulerDecimals(out.step, s, unit);
  out.stepTooSmall = out.step < 0.01;
  out.stepPixels = out.step / view.scaleX;
  double b = view.DevToDocX(0);
  const double e = view.DevToDocX(view.clientWidth);
  const double left = view.DevToDocX(0);
  b = FirstGraduation(b, out.step);
  auto toDev = [&](double x) { return view.DocToDevX(x); };
  auto inside = [&](double r) { return r > left; };
  while (e > b) {
    const int r = RoundHalfUp(b);
    if (r > left) {
      out.labels.push_back({toDev(b), b, RulerLabelText(b, unit, s, out.decimals), b < 0});
      out.ticks.push_back({toDev(b), 7});
    }
    AddMinorTicks(out, b, out.step, unit, toDev, inside);
    b += out.step;
  }
  return out;
}

int RulerLabelEvery(const RulerLayout& layout, int labelExtent) {
  if (!(layout.stepPixels > 0)) return 1;
  // A label and half a label of space, at least 6 pixels, before the next.
  const double needed = labelExtent + std::max(6, labelExtent / 2);
  for (long long decade = 1; decade < 1000000000LL; decade *= 10)
    for (long long m : {1, 2, 5})
      if (m * decade * layout.stepPixels >= needed) return static_cast<int>(m * decade);
  return 1000000000;
}

namespace {

// Whether the label of a graduation is among those written: every k-th
// graduation counted from 0, so the labels keep one step.
bool Labelled(const RulerLayout& layout, const RulerLabel& l, int every) {
  if (every <= 1 || !(layout.step > 0)) return true;
  const long long index = std::llround(l.position / layout.step);
  return index % every == 0;
}

}  // namespace

std::vector<PlacedText> PlaceHorizontalLabels(const RulerLayout& layout, int offsetX,
                                              int rulerHeight, const TextExtent& extent) {
  std::vector<PlacedText> out;
  int widest = 0;
  for (const auto& l : layout.labels) widest = std::max(widest, extent(l.text).first);
  const int every = RulerLabelEvery(layout, widest);
  for (std::size_t i = 0; i < layout.labels.size(); ++i) {
    const auto& l = layout.labels[i];
    if (!Labelled(layout, l, every)) continue;
    const int cx = extent(l.text).first;
    out.push_back({i, l.pos + offsetX - cx / 2, rulerHeight - 18, l.text});
  }
  return out;
}

std::vector<PlacedText> PlaceVerticalLabels(const RulerLayout& layout, int offsetY, int rulerWidth,
                                            const TextExtent& extent) {
  // Characters stacked one per line; a dot tucked beside the figure above.
  auto height = [&](const std::string& text) {
    int lines = 0;
    for (char c : text)
      if (c != '.') ++lines;
    return lines * (extent(text).second - 3);
  };
  std::vector<PlacedText> out;
  int tallest = 0;
  for (const auto& l : layout.labels) tallest = std::max(tallest, height(l.text));
  const int every = RulerLabelEvery(layout, tallest);
  for (std::size_t i = 0; i < layout.labels.size(); ++i) {
    const auto& l = layout.labels[i];
    if (!Labelled(layout, l, every)) continue;
    const int pitch = extent(l.text).second - 3;
    const int x = rulerWidth - 17;
    int y = l.pos + offsetY - height(l.text) / 2;
    if (y <= 0) continue;  // cut by the ruler's top
    for (char c : l.text) {
      if (c == '.') {
        out.push_back({i, x + 6, y - pitch, std::string(1, c)});
      } else {
        out.push_back({i, x, y, std::string(1, c)});
        y += pitch;
      }
    }
  }
  return out;
}

}  // namespace pavrino::app
