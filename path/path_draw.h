#pragma once
// Drawing helpers of the path element that are not element operations:
// the GDI+ path of the nodes, the rubber band, the node markers and the cut
// animation.

#include "platform/types.h"

class CDC;
class EPath;
class ElemView;
namespace gdiplus {
class GraphicsPath;
}

// Adds the nodes (document units) to a GDI+ path: lines, cubic curves
// (quadratics raised to cubics) and arcs as circle arcs; every contour
// becomes a figure, closed when closeFigures is set.
// With affine (x' = a[0] x + a[2] y + a[4], y' = a[1] x + a[3] y + a[5])
// the points are mapped first.
void BuildGdiplusPath(const EPath& path, gdiplus::GraphicsPath* out, bool closeFigures,
                      const double* affine = nullptr);

// Builds now the device outline the next repaint in the view draws the path
// from (what the repaint would build, kept with the path): paths changed by
// the thousand get theirs on the drawing threads. Different paths may be
// prepared on different threads at once.
void PrepareScreenOutline(EPath& path, ElemView* view);

// A repaint walking thousands of paths asks the memory for what it will read
// of a path a few paths ahead, in two steps, as the walk would otherwise
// wait for each read in turn (the paths were just changed on other threads).
// First the path's own fields; a path or so later, what they point at: its
// nodes and its kept device outline.
void PrefetchPathFields(const EPath& path);
void PrefetchPathOutline(const EPath& path);

// The same for a warp over thousands of paths, in three steps taken a few
// paths apart (1 furthest ahead, 3 just before the path is warped; the
// element itself and its warp lists come in before): the path's fields and
// the first entries of its warp lists, the pair of paths they hold, then the
// nodes of those and the path's kept device outline.
void PrefetchDistortion(const EPath& path, int step);

// Outline feedback of the shape tools: the given raster operation is set and
// left set; nothing is drawn when a point lies beyond the coordinate limit.
void DrawRubberBand(EPath& path, ElemView* view, CDC* dc, const CRect& clip, int rop);

// One node marker (node index i, index p of the node's first point).
void DrawNodeMarker(EPath& path, ElemView* view, CDC* dc, int node, int point);

// The cut animation of one path; wait is called with the milliseconds to
// wait (null: no waiting).
void AnimateCut(EPath& path, ElemView* view, CDC* dc, void (*wait)(int milliseconds));
