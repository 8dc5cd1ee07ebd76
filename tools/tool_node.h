// Node tools acting on the path under a click.
#pragma once

#include "tools/tool.h"

enum : int { kToolMoveStart = 17 };

// Makes the segment clicked on the first segment of its closed path, as one
// undo step ("Move point"); a click on the first segment changes nothing.
class SMoveStart : public STool {
 public:
  SMoveStart() : STool(kToolMoveStart) {}
  const char* GetName() const override { return "SMoveStart"; }
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
};
