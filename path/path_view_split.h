// Cutting a path into short pieces at the scale of a view: the outline is
// flattened in document units with as many steps as the view's scale asks
// for (a curve drawn small gets few), then every segment longer than the
// given length is cut.
#pragma once

#include <vector>

#include "platform/types.h"

class EPath;
class ElemView;

// One node of the path in document units, with the step count the view's
// scale gives; idx is the running point index (start at 0, call once per
// node in order).
void FlattenNodeForView(const EPath& path, ElemView* view, int kind, int& idx, std::vector<CPoint>& out);

// Replaces the path by its outline flattened for the view, each segment cut
// into pieces of maxLength from its start (each cut point computed in
// doubles, then rounded; one equal to the last cut point is skipped) and the
// remainder.  Contour by contour; nothing is cut below one unit.
void SplitLongSegmentsInView(EPath& path, ElemView* view, double maxLength);
