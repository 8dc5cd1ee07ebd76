// The picture tools: one object per class, created once.
#include "raster/tools/raster_tool.h"
#include "tools/tool.h"

void EnsureRasterToolsRegistered() {
  static bool done = false;
  if (done) return;
  done = true;
  EnsureToolsRegistered();
}
