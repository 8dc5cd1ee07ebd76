#pragma once
// Current outline and fill of the pen panel and palette window.  New shapes
// copy them; the panel and the palette window write them.

#include "platform/types.h"

inline LOGPEN CurrentPen{};
inline LOGBRUSH CurrentBrush{};

// End cap (0 round, 256 square, 512 flat), join (0 round, 4096 bevel,
// 8192 miter) and miter limit given to new elements.
inline int PenPanelCap = 0;
inline int PenPanelJoin = 0;
inline float PenPanelMiterLimit = 10.0f;

// When set, scaling a new element also scales its pen width.
inline int PenRescaleSetting = 1;
