// The standard tool objects: one per class, created once, registered in this
// order.
#include "tools/tool.h"
#include "tools/tool_sel.h"
#include "tools/tool_seg.h"
#include "tools/tool_color.h"
#include "tools/tool_shape.h"
#include "tools/tool_bez.h"
#include "tools/tool_zoom.h"
#include "tools/tool_node.h"
#include "tools/tool_replace.h"
#include "tools/tool_man.h"
#include "tools/tool_visual.h"
#include "tools/tool_circle.h"
#include "tools/tool_round.h"
#include "tools/tool_erase.h"
#include "tools/tool_snap.h"
#include "tools/tool_just.h"
#include "tools/tool_copyrot.h"
#include "tools/tool_copyprop.h"

// Builds the program's tools as function-local statics, so the first call constructs them from top
// to bottom and a later call returns at once. Nothing here reads the variables: the constructors
// do the work, each of those shown handing its tool id to STool. Being static, the objects keep
// their addresses and state until the program ends.
void EnsureToolsRegistered() {
  static bool done = false;
  if (done) return;
  // Set before any construction, so a call made again from within a tool's constructor returns
  // instead of re-entering a static still being initialised, which C++ leaves undefined.
  done = true;
  // Statics are destroyed in reverse order of construction, hence this call before the first tool.
  Tools();  // the shared state outlives the tools
  static SToolSel sel;
  static SToolSeg seg;
  static SToolCiseauFerme lineCut;
  static SToolArc arc;
  static SToolSegFrom segFrom;
  static SToolArcFrom arcFrom;
  static SToolColGradient gradient;
  static SToolEraseColor eraseColor;
  static SToolCol colouring;
  static SToolEll ellipse;
  static SToolCir circle;
  static SToolRec rectangle;
  static SToolPol polygon;
  static SToolSta star;
  static SToolBez freehand;
  static SToolBezFrom freehandFrom;
  static SToolZoo zoomWindow;
  static SToolMea measure;
  static SMoveStart moveStart;
  static SToolMan pointEditing;
  static SToolBrise breakTool;
  static SToolTangente tangent;
  static S2Seg twoPointSegment;
  // One object serves all its gestures, so the stage and path kept between the first click and the
  // second live in it.
  static S3Arc threePointArc;
  static SToolVisualTrans visualTrans;
  static SToolPathToCircle pathToCircle;
  static SToolRoundCorner roundCorner;
  static SToolEra eraser;
  static SToolSiceau scissors;
  static SToolSnp join;
  static SToolUns separate;
  static SToolVtH verticalHorizontal;
  static SToolJust justify;
  static SToolNULL nullTool;
  static SToolCopyRotate circularCopy;
  static SToolCopyPropri copyProperties;
}
