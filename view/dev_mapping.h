// The mapping a view applies from document units to device pixels, kept to
// map points as the view did at some moment.
#pragma once

#include <cstddef>

#include "platform/types.h"

struct DevMapping {
  double sx = 1.0, sy = 1.0;  // document units per pixel
  double ox = 0, oy = 0;      // the document point at the device origin
  int flipH = 1;              // device y of document oy
  bool operator==(const DevMapping&) const = default;
};

// The device pixels of n document points under a mapping, as the view's
// DocToDev gives them (out may be in).
void DocToDevPoints(const DevMapping& m, const CPoint* in, std::size_t n, CPoint* out);
