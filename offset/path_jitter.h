// A hand-drawn looking copy of a path: some of its points, each pushed a
// little up and to the right, the loops this makes cut out and the result
// smoothed into curves.
#pragma once

class EPath;
class SDoc;

// Takes the points of the source cut into pieces of at most 1000 units (the
// source itself is left as it is), then adds the scribbled copy, closed back to its first point, to the
// document as one undo step. The random draws come from the program's
// shared generator (0 to 32767), which is not seeded here. Returns the
// added path, null when the source has no point.
EPath* JitterPath(EPath& source, SDoc& doc);

// The line nodes after a path's first point refitted as curves, as the
// freehand tools do after a stroke (fit tolerance 445 units). Paths of six
// points or fewer stay as they are.
void RefitAsCurves(EPath& path);
