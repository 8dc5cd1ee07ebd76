// The picture tools: one object per class, created once.
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_col_bmp.h"
#include "raster/tools/tool_correct_visual.h"
#include "raster/tools/tool_fill_bmp.h"
#include "raster/tools/tool_flip_bmp.h"
#include "raster/tools/tool_noir_blanc.h"
#include "raster/tools/tool_scalora.h"
#include "tools/tool.h"

// The flag is set before anything is built, so a nested call returns at once. The tools are
// function statics: constructed once, in this order, after EnsureToolsRegistered, and alive until
// the program exits.
void EnsureRasterToolsRegistered() {
  static bool done = false;
  if (done) return;
  done = true;
  EnsureToolsRegistered();
  static SToolColBmp colorReplace;
  static SToolFillBmp paint;
  static SToolCorrectVisual retouch;
  static SToolFlipBmp flip;
  static STool_Noir_Blanc blackWhite;
  static SToolScalora scalora;
}
