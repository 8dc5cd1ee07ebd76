#pragma once
// Display state the elements read; the view sets it.

// Wireframe display: shapes draw with 1-pixel pens and no fill, and the pen
// does not widen their bounds.
inline bool WireframeMode = false;

// Number of decimals shown in information lines.
inline int DisplayDecimals = 3;
