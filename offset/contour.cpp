#include "offset/contour.h"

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

void Finish(EPathArray& results, std::size_t from) {
  for (std::size_t k = from; k < results.size(); ++k) {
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
  // one that may yet be closed (or offset as an open polyline) is worked on
  // in a copy.
  EPath w;
  const bool closedAlready = path.m_closed != 0;
  if (!closedAlready) w.CopyFrom(&path);
  DoubleChemin v;
  // The results are built from the offset vertices alone: offset curves are
  // rebuilt about their recorded centres or refitted, never copied from a
  // node of the source.
  v.nodeRecords = DoubleChemin::NodeRecords::kNone;
  v.LoadPath(closedAlready ? &path : &w, 1.0, distance > 200 ? 1 : 0, 0, 0);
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
  Finish(results, from);
}
