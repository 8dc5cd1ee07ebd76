// Replacing a run of a path's points by one arc node.
#pragma once

class EPath;

// Takes the points first..last out of the path (and as many node kinds from
// the kind at first), puts an arc node at kind index nodeIndex and, at point
// index insertIndex, the arc's three slots: the run's first point, the turn
// direction (as x, 0 as y) and the run's last point. Nothing changes when
// first is not before last or an index lies outside the path.
void ReplaceRangeByArc(EPath& path, int first, int last, int direction, int nodeIndex, int insertIndex);
