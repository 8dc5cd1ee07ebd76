/*
 * Hands the drawing's shapes to the running cut job and derives the layer they are cut with from
 * the cut settings. The cutting calls do nothing without a job. The class holds no state, so one
 * shared instance serves all elements.
 */
#include "cutting/engine/element_cut.h"

#include "cutting/engine/cut_env.h"
#include "cutting/engine/ndecoupe.h"
#include "path/path.h"
#include "path/path_settings.h"

namespace cutting {

ElemCutLayer ElementCut::Layer(CCutInfo* info) const {
  ElemCutLayer layer;
  layer.arcQuality = CutResolution;
  if (!info) return layer;
  // The all-colours setting wins over the single chosen colour.
  layer.color = info->m_allColours ? kEveryColour : static_cast<COLORREF>(info->m_colour);
  layer.engraver = info->m_engraving != 0;
  layer.overrideDepth = info->m_noDepthObject != 0;
  layer.passes = info->m_passes;
  layer.depth = info->m_depth;
  return layer;
}

void ElementCut::CutEllipse(NDecoupe* job, SElem* ellipse, int x1, int y1, int x2, int y2) {
  if (job) job->CutEllipse(ellipse, x1, y1, x2, y2);
}

void ElementCut::CutCircle(NDecoupe* job, SElem* circle, int x1, int y1, int x2, int y2) {
  if (job) job->CutCircle(circle, x1, y1, x2, y2);
}

void ElementCut::CutPath(NDecoupe* job, EPath* path) {
  if (job) job->CutPath(path);
}

// A drill point keeps its depth in inches; the job plunges to depths in its
// display unit.
void ElementCut::DrillPoint(NDecoupe* job, int x, int y, SEngraveDepth depth) {
  if (job) job->CutDrillPoint(x, y, job->DepthFromInches(depth.depth), CutEnv().routerLift, 0);
}

void InstallElementCut() {
  // Static because the service is registered by pointer and must outlive this call.
  static ElementCut cut;
  SetElemCutService(&cut);
}

}  // namespace cutting
