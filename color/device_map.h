#pragma once
// The one view service that gradient drawing needs: document rectangles to
// device rectangles.  The element view implements it.

#include "platform/types.h"

class DeviceMap {
public:
    virtual ~DeviceMap() = default;
    // Converted corner by corner, not reordered: callers normalise.
    virtual CRect DocToDevRect(int left, int bottom, int right, int top) const = 0;
};

// Set by the view's print routine for the duration of a print-preview page:
// a printing context then draws gradients as the screen does.
inline bool PrintPreviewInProgress = false;
