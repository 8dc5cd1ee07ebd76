// Shapes for the engine's tests and the comparison with the Clipper library
// (the Debian peer): polygons as paths, paths as Clipper polygons, areas,
// symmetric differences and boundary gaps.
#pragma once

#include <polyclipping/clipper.hpp>

#include <memory>
#include <random>
#include <vector>

#include "path/path.h"

namespace peer {

using Poly = std::vector<CPoint>;

// A closed polygon path (the last point repeats the first), bounds computed.
std::unique_ptr<EPath> PolygonPath(const Poly& points);
// Rectangle, counter-clockwise from (x, y).
Poly Rect(int x, int y, int w, int h);
// Circle of n points.
Poly Circle(int cx, int cy, int r, int n);
// Star with `spikes` tips; tip angle `tipDegrees` at radius r, valleys at r / 3.
Poly Star(int cx, int cy, int r, int spikes, double tipDegrees);
// A comb: `teeth` teeth of the given width and gap on a base.
Poly Comb(int x, int y, int teeth, int toothWidth, int gap, int toothHeight, int baseHeight);
// A square spiral band of the given turns, width and gap.
Poly Spiral(int cx, int cy, int turns, int width, int gap);
// An outline with `lobes` bumps around a circle: radius r +/- amp.
Poly Lobes(int cx, int cy, int r, int amp, int lobes, int n);
// A random simple polygon (star-shaped around a centre).
Poly RandomPolygon(std::mt19937& rng, int cx, int cy, int rMin, int rMax, int n);

// A path's contours flattened into Clipper polygons.
ClipperLib::Paths ToClipper(const EPath& path);
ClipperLib::Paths ToClipper(const std::vector<std::unique_ptr<EPath>>& paths);
ClipperLib::Path ToClipper(const Poly& p);

double Area(const ClipperLib::Paths& p);
// The box of every point of the paths (left and top the smallest).
CRect BoundsOfPaths(const ClipperLib::Paths& paths);
// |A xor B| with both sides taken with the non-zero rule.
double XorArea(const ClipperLib::Paths& a, const ClipperLib::Paths& b);
// Largest distance from a point of either boundary (vertices and edge
// midpoints) to the other boundary, capped at 1000 units.
double BoundaryGap(const ClipperLib::Paths& a, const ClipperLib::Paths& b);
// Contours turning like the first argument's outer side (outer) and the other way (holes).
void CountContours(const ClipperLib::Paths& p, int* outer, int* holes, double minSize = 0.0);

// The peer's offset of a polygon.
ClipperLib::Paths PeerOffset(const Poly& p, double delta, ClipperLib::JoinType join, double miterLimit,
                             double arcTolerance);

}  // namespace peer
