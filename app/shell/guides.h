// Guide lines of a document window: vertical guides at an x, horizontal guides
// at a y, in document units (y grows upward). Hit-testing, dragging and the
// magnetic snapping of a rectangle live here; drawing is the window's.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace pavrino::app {

// One guide line, stored as the two 32-bit fields of the document block.
struct BaseLine {
  COLORREF colour = 0;
  std::int32_t position = 0;
};

class GuideLines {
 public:
  const std::vector<BaseLine>& Vertical() const { return vertical_; }
  const std::vector<BaseLine>& Horizontal() const { return horizontal_; }

  // Appends a guide, its position truncated toward zero.
  void Add(bool vertical, COLORREF colour, double position);
  void Clear();

  // (vertical index, horizontal index) of the guides within 2.5 pixels of the
  // point; the later guide wins when several match; -1 for none.
  std::pair<int, int> HitTest(int x, int y, double scaleX, double scaleY) const;
  // Positions of vertical guide i and horizontal guide j; -1 for a bad index.
  std::pair<int, int> GetPositions(int i, int j) const;
  // Moves vertical guide i to x and horizontal guide j to y; bad indexes skipped.
  void SetPositions(int i, int j, int x, int y);
  bool IsLeftOfGuide(int i, int x) const;
  bool IsAboveGuide(int j, int y) const;

  // Magnetic guides: moves the rectangle (document units, normalised) so that
  // an edge lies on a guide that is between a quarter and half its size away
  // from its centre.
  void SnapRect(CRect& rect) const;

 private:
  std::vector<BaseLine> vertical_;
  std::vector<BaseLine> horizontal_;
};

}  // namespace pavrino::app
