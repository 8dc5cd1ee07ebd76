// Numbers the user typed, kept in whole parts.
#pragma once

#include <cmath>

// A typed value already scaled to its parts (0.57 inch as 5699.999...
// ten-thousandths), in whole parts with any finer part dropped towards
// zero: 5700, not the 5699 truncating the scaled double would give.
inline int WholePartsOf(double scaled) {
  return static_cast<int>(std::trunc(scaled + (scaled < 0 ? -1e-6 : 1e-6)));
}
