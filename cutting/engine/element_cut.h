// The cut job as the drawing's shape elements reach it: the layer read from
// the cut settings, and their ellipses, circles, paths and drill points
// handed to the job.
#pragma once

#include "elements/services.h"

namespace cutting {

class ElementCut : public ElemCutService {
 public:
  ElemCutLayer Layer(CCutInfo* info) const override;
  void CutEllipse(NDecoupe* job, SElem* ellipse, int x1, int y1, int x2, int y2) override;
  void CutCircle(NDecoupe* job, SElem* circle, int x1, int y1, int x2, int y2) override;
  void CutPath(NDecoupe* job, EPath* path) override;
  void DrillPoint(NDecoupe* job, int x, int y, SEngraveDepth depth) override;
};

// Installs the program's one instance as the elements' cut service.
void InstallElementCut();

}  // namespace cutting
