#include "offset/contour.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "path/path.h"

namespace {

// Vertex i of an n-vertex outline moves by (n + 4 - i) steps in x and y; the
// step shrinks with the count so that no vertex moves by more than 0.05.
void PerturbForOffset(DoubleChemin& v) {
  const int n = v.Count();
  const double step = std::min(0.001, 0.05 / (n + 4));
  for (int i = 0; i < n; ++i) {
    v.vertices[i].x += (n + 4 - i) * step;
    v.vertices[i].y += (n + 4 - i) * step;
  }
}

// The points of a path's nodes moved by whole units (an arc's direction
// slot stays).
void ShiftPoints(EPath& p, int dx, int dy) {
  std::size_t at = 0;
  for (int kind : p.m_kinds) {
    const std::size_t used = static_cast<std::size_t>(NodePointCount(kind));
    if (at + used > p.m_points.size()) break;
    for (std::size_t j = 0; j < used; ++j)
      if (!(kind == kNodeArc && j == 1)) p.m_points[at + j].Offset(dx, dy);
    at += used;
  }
}

// The engine truncates toward zero where it takes whole units (the seed of
// the first corner, the centres and ends of round joins, the stored points),
// so that below zero it keeps one unit nearer zero what it keeps on its unit
// above zero: a contour reaching below zero came out a unit short there.
// A source whose contours may reach below zero is contoured moved up and
// right by whole units, beyond the farthest they reach, and its contours are
// moved back: an outline gets the same contours wherever it lies in the
// drawing, those it gets well above zero, which stay as they were.
CPoint ShiftAboveZero(const EPath& path, double distance, const ContourOptions& options) {
  const double miter = options.miterAllowance < 0 ? 2.0 * distance : options.miterAllowance;
  const double reach = 3 * distance + miter + 1000;
  // The lowest x and y of the source: its points, and the circles of its
  // arcs (a Bezier keeps within its control points).
  double left = INT_MAX, bottom = INT_MAX;
  std::size_t at = 0;
  for (int kind : path.m_kinds) {
    const std::size_t used = static_cast<std::size_t>(NodePointCount(kind));
    if (at + used > path.m_points.size()) break;
    if (kind == kNodeArc) {
      const CPoint c = path.m_points[at], e = path.m_points[at + 2];
      const double r = std::hypot(double(e.x) - c.x, double(e.y) - c.y);
      left = std::min(left, c.x - r);
      bottom = std::min(bottom, c.y - r);
    } else {
      for (std::size_t j = 0; j < used; ++j) {
        left = std::min(left, double(path.m_points[at + j].x));
        bottom = std::min(bottom, double(path.m_points[at + j].y));
      }
    }
    at += used;
  }
  auto shift = [reach](double low) { return low < reach ? static_cast<int>(std::ceil(reach - low)) : 0; };
  return CPoint(shift(left), shift(bottom));
}

void Finish(EPathArray& results, std::size_t from, CPoint shifted) {
  for (std::size_t k = from; k < results.size(); ++k) {
    if (shifted.x || shifted.y) ShiftPoints(*results[k], -shifted.x, -shifted.y);
    results[k]->RecalcBounds(1);
    results[k]->Select(0);
  }
}

}  // namespace

void OffsetLoadedOutline(DoubleChemin& source, int side, int distance, const ContourOptions& options,
                         EPathArray& results, bool lastUse) {
  const double miter = options.miterAllowance < 0 ? 2.0 * distance : options.miterAllowance;
  DoubleChemin q;
  q.orientation = source.orientation;
  if (side == 0) {
    source.RotateStartTo(source.FindTopVertex());
  } else if (options.trimCorners) {
    source.TrimSharpCorners(distance, source.orientation);
  }
  source.OffsetBy(side, q, distance, options.joinStyle, miter, options.bezierRound);
  // The results need no more of the source than the sense it turns in.
  const double sourceArea = source.SignedVertexArea();
  if (lastUse) std::vector<CSuperAray>().swap(source.vertices);
  q.nextId = source.nextId + 1;
  if (side == 0) {
    q.PerturbVertices();
    q.RotateStartTo(q.FindTopVertex());
  }
  if (q.Count() <= 2) return;
  // The split outline carries no records of the source's curves: an offset
  // curve is rebuilt about its recorded centre or refitted, never taken for
  // the source curve itself.
  DoubleChemin split;
  split.orientation = q.orientation;
  q.SplitAtSelfIntersections(split, true);
  split.nextId = q.nextId;
  split.BuildResultPaths(options.mode, results, distance, sourceArea, side == 0 ? 1 : 0, 1);
}

void BuildPathContours(EPath& path, double distance, bool outer, bool inner, const ContourOptions& options,
                       EPathArray& results) {
  const std::size_t from = results.size();
  if (path.m_kinds.size() < 3 || distance < 0.001) return;
  // Loading only reads the path: a closed one is loaded as it is, and only
  // one that may yet be closed (or offset as an open polyline), or that is
  // contoured moved above zero, is worked on in a copy.
  EPath w;
  const bool closedAlready = path.m_closed != 0;
  const CPoint shifted = ShiftAboveZero(path, distance, options);
  const bool copied = !closedAlready || shifted.x || shifted.y;
  if (copied) {
    w.CopyFrom(&path);
    if (shifted.x || shifted.y) w.Move(0, 0, shifted.x, shifted.y);
  }
  DoubleChemin v;
  // The results are built from the offset vertices alone: offset curves are
  // rebuilt about their recorded centres or refitted, never copied from a
  // node of the source.
  v.nodeRecords = DoubleChemin::NodeRecords::kNone;
  v.LoadPath(copied ? &w : &path, 1.0, distance > 200 ? 1 : 0, 0, 0);
  PerturbForOffset(v);
  bool closed = closedAlready;
  if (!closed) {
    w.SnapEndToStart();
    closed = w.m_closed || w.EndsMeet();
  }
  const int d = static_cast<int>(distance);
  if (closed) {
    v.RotateStartTo(v.FindTopVertex());
    // Each side works on its own copy of the loaded outline (the passes move
    // its start and cut its corners); the last one takes the outline itself.
    v.orientation = path.m_orientation;
    if (outer) {
      if (inner) {
        DoubleChemin source = v;
        source.segments = v.segments;
        OffsetLoadedOutline(source, 0, d, options, results, true);
      } else {
        OffsetLoadedOutline(v, 0, d, options, results, true);
      }
    }
    if (inner) OffsetLoadedOutline(v, 1, d, options, results, true);
  } else {
    w.ConvertToPolyline(1.0);
    for (int side : {1, 0}) {
      auto out = std::make_unique<EPath>();
      w.BuildOffsetPolyline(distance, side, 0, out.get());
      if (out->m_points.size() > 1) results.push_back(std::move(out));
    }
  }
  Finish(results, from, shifted);
}
