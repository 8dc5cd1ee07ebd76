/*
 * Lays out a staggered grid of wide diamonds, turns it if tall ones were asked for, and hands the
 * result to the document. Positions are worked out in floating point and cut to whole units. The
 * diamonds gather in a local list first, because the turn needs the extent of the whole grid.
 */
#include "fonts/diamond_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/doc.h"
#include "path/path.h"

namespace fonts {

namespace {

constexpr double kQuarterTurn = 3.14159265358979323846 / 2;

int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

int AddDiamondGrid(SDoc& doc, int columns, int rows, double w, double h, int gap) {
  if (columns < 1 || rows < 1 || !(w > 0) || !(h > 0)) return 0;
  const bool swapped = h > w;
  if (swapped) std::swap(w, h);
  // The vertical gap shrinks with the diamond's proportions: w 100, h 50 and gap 10 give 5, so
  // full rows stand 105 apart and the first staggered row starts at x 105, y 52.
  const double g = gap * (h / w);
  const int hw = Trunc(w), hh = Trunc(h);
  // A half size below one unit would be cut to zero, so nothing is added.
  if (hw < 1 || hh < 1) return 0;

  std::vector<EPath*> diamonds;
  auto diamond = [&](int x, int y) {
    auto* d = new EPath();
    d->SetDiamond(x, y, hw, hh);
    d->RecalcBounds(1);
    diamonds.push_back(d);
  };
  for (int j = 1; j <= rows; ++j) {
    int y = Trunc(2 * h * (j - 1) + (j - 1) * g);
    int x = 0;
    for (int c = 1; c <= columns; ++c) {
      diamond(x, y);
      x += Trunc(gap + 2 * w);
    }
    if (j < rows) {
      x = Trunc(Trunc(gap / 2.0) + w);
      y = Trunc(j * 2 * h - h + j * g - g / 2);
      for (int c = 1; c < columns; ++c) {
        diamond(x, y);
        x += Trunc(2 * w) + gap;
      }
    }
  }

  if (swapped) {
    // The grid was laid out wide: a quarter turn about its centre makes the
    // diamonds as tall as asked.
    int left = diamonds.front()->m_points[0].x, right = left;
    int bottom = diamonds.front()->m_points[0].y, top = bottom;
    for (const EPath* d : diamonds)
      for (const CPoint& p : d->m_points) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        bottom = std::min(bottom, p.y), top = std::max(top, p.y);
      }
    const int cx = (left + right) / 2, cy = (bottom + top) / 2;
    for (EPath* d : diamonds) {
      d->Rotate(cx, cy, kQuarterTurn);
      d->RecalcBounds(1);
    }
  }

  // One undo step takes the whole grid away.
  bool first = true;
  for (EPath* d : diamonds) {
    d->Select(TRUE);
    doc.AddElement(d, first);
    first = false;
  }
  // For example, 3 columns and 2 rows give 6 diamonds plus 2 staggered ones, 8 in all.
  return static_cast<int>(diamonds.size());
}

}  // namespace fonts
