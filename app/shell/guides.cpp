/*
 * Keeps two independent lists of guides, one per direction, and answers hits, moves and side tests
 * by index into them. Add only appends, so indexes stay good until Clear; a pair from HitTest can
 * go straight to GetPositions or SetPositions, where -1 leaves that direction out.
 */
#include "app/shell/guides.h"

#include <cmath>
#include <cstdlib>

namespace pavrino::app {

namespace {
std::int32_t TruncPosition(double p) {
  // The negated test also catches NaN, which becomes INT32_MIN; casting NaN or an out-of-range
  // double would be undefined. In range, -3.7 gives -3.
  if (!(p > -2147483648.0)) return INT32_MIN;
  if (!(p < 2147483647.0)) return INT32_MAX;
  return static_cast<std::int32_t>(std::trunc(p));
}

int HitList(const std::vector<BaseLine>& list, int v, double scale) {
  // Truncated to whole units and compared strictly: scale 1 gives 2, so only positions within 1 of
  // v match, and a scale below 0.4 matches nothing.
  const auto tol = static_cast<std::int64_t>(std::trunc(scale / 100 * 250));
  int found = -1;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const std::int64_t p = list[k].position;
    if (v - tol < p && p < v + tol) found = static_cast<int>(k);
  }
  return found;
}

bool ValidIndex(const std::vector<BaseLine>& list, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < list.size();
}
}  // namespace

void GuideLines::Add(bool vertical, COLORREF colour, double position) {
  (vertical ? vertical_ : horizontal_).push_back({colour, TruncPosition(position)});
}

void GuideLines::Clear() {
  vertical_.clear();
  horizontal_.clear();
}

std::pair<int, int> GuideLines::HitTest(int x, int y, double scaleX, double scaleY) const {
  return {HitList(vertical_, x, scaleX), HitList(horizontal_, y, scaleY)};
}

std::pair<int, int> GuideLines::GetPositions(int i, int j) const {
  return {ValidIndex(vertical_, i) ? vertical_[static_cast<std::size_t>(i)].position : -1,
          ValidIndex(horizontal_, j) ? horizontal_[static_cast<std::size_t>(j)].position : -1};
}

void GuideLines::SetPositions(int i, int j, int x, int y) {
  if (ValidIndex(vertical_, i)) vertical_[static_cast<std::size_t>(i)].position = x;
  if (ValidIndex(horizontal_, j)) horizontal_[static_cast<std::size_t>(j)].position = y;
}

bool GuideLines::IsLeftOfGuide(int i, int x) const {
  return ValidIndex(vertical_, i) && x < vertical_[static_cast<std::size_t>(i)].position;
}

bool GuideLines::IsAboveGuide(int j, int y) const {
  return ValidIndex(horizontal_, j) && horizontal_[static_cast<std::size_t>(j)].position < y;
}

void GuideLines::SnapRect(CRect& r) const {
  // Centre and size are taken once, so every guide is tested against the starting rectangle even
  // after a move.
  const std::int64_t cx = (static_cast<std::int64_t>(r.left) + r.right) / 2;
  const std::int64_t cy = (static_cast<std::int64_t>(r.top) + r.bottom) / 2;
  const double w = r.right - r.left == 0 ? 1000.0 : static_cast<double>(r.right - r.left);
  const double h = r.bottom - r.top == 0 ? 1000.0 : static_cast<double>(r.bottom - r.top);
  for (const BaseLine& g : vertical_) {
    const double d = static_cast<double>(g.position - cx);
    const double ad = std::fabs(d);
    if (w / 4 < ad && ad < w / 2) {
      // For left 0 and right 100, a guide at 90 is 40 from the centre, between 25 and 50, so the
      // shift is -10. The edges are the current ones, so the last matching guide decides.
      const LONG shift = d > 0 ? g.position - r.right : g.position - r.left;
      r.OffsetRect(shift, 0);
    }
  }
  for (const BaseLine& g : horizontal_) {
    const double d = static_cast<double>(g.position - cy);
    const double ad = std::fabs(d);
    if (h / 4 < ad && ad < h / 2) {
      const LONG shift = d > 0 ? g.position - r.bottom : g.position - r.top;
      r.OffsetRect(0, shift);
    }
  }
}

}  // namespace pavrino::app
