// The path element's boolean operations and welds (done by the engine that
// installed itself) and the split of a multi-contour path into paths.
#include "path/path_booleans.h"

#include <cmath>

#include "geometry/scalcul.h"
#include "path/path.h"

namespace {
// Forwards the path's welds, intersections, differences and shadows to one engine behind a shared
// pointer; until one is installed they return null or 0. SplitContours needs no engine: it walks
// nodes and points in step and passes each finished contour to a closure that closes, filters and
// styles it.
PathBooleanEngine* g_engine = nullptr;
}

// The pointer is stored and never deleted here, so the engine has to outlive its use.
void SetPathBooleanEngine(PathBooleanEngine* engine) { g_engine = engine; }
PathBooleanEngine* GetPathBooleanEngine() { return g_engine; }

EPath* EPath::WeldPath(EPath* other) {
  return (g_engine && other) ? g_engine->WeldPath(*this, *other) : nullptr;
}

EPath* EPath::IntersectPath(EPath* other) {
  return (g_engine && other) ? g_engine->IntersectPath(*this, *other) : nullptr;
}

EPath* EPath::SubtractPath(EPath* other) {
  return (g_engine && other) ? g_engine->SubtractPath(*this, *other) : nullptr;
}

int EPath::WeldElementList(OperationProgress* progress, EPathList& outer, EPathList& inner, EPathList& welded,
                           EPathList& holes) {
  return g_engine ? g_engine->WeldElementList(progress, outer, inner, welded, holes) : 0;
}

int EPath::WeldForPerspective(OperationProgress* progress, EPathList& input, EPathList& output) {
  return g_engine ? g_engine->WeldForPerspective(progress, input, output) : 0;
}

int EPath::ShadowPieces(void* /*document*/, int dx, int dy, EPathList& output, int mode) {
  return g_engine ? g_engine->ShadowPieces(*this, dx, dy, output, mode) : 0;
}

int EPath::AddDifferencePieces(DocView* view, EPath* other, EPathList& output, int mode) {
  return (g_engine && other) ? g_engine->AddDifferencePieces(*this, view, *other, output, mode) : 0;
}

void EPath::SplitContours(EPathList& output) {
  m_contourCount = 0;
  auto finish = [&](EPath* piece) {
    if (piece == nullptr) return;
    if (piece->m_kinds.size() < 2) {
      delete piece;
      return;
    }
    if (piece->EndsMeet()) {
      piece->m_closed = 1;
    } else {
      // Ends that do not meet are joined across a gap of up to 3 units, 3 included; a wider gap
      // leaves the piece open.
      const CPoint a = piece->m_points.front(), b = piece->m_points.back();
      if (SCalcul::Distance(b.x, b.y, a.x, a.y) <= 3.0) piece->CloseNodes();
    }
    piece->RecalcBounds(1);
    CRect r;
    piece->GetBounds(&r, 0);
    // Both sides must exceed 10 units: bounds of 500 by 10 get the piece deleted. A kept piece
    // belongs to the output list.
    if (std::abs(r.right - r.left) > 10 && std::abs(r.bottom - r.top) > 10) {
      piece->CopyStyleFrom(this);
      output.push_back(piece);
    } else {
      delete piece;
    }
  };
  EPath* piece = nullptr;
  const int count = static_cast<int>(m_points.size());
  int p = 0;
  for (int kind : m_kinds) {
    const int used = NodePointCount(kind);
    // A node of unknown size: the points after it cannot be read safely.
    if (used == 0 || p + used > count) break;
    if (kind == kNodeMove) {
      finish(piece);
      piece = new EPath();
      piece->m_closed = 0;
    }
    // Nodes ahead of the first move belong to no piece, yet p still advances past their points.
    if (piece) {
      piece->m_kinds.push_back(kind);
      piece->m_points.insert(piece->m_points.end(), m_points.begin() + p, m_points.begin() + p + used);
    }
    p += used;
  }
  // No move node follows the last contour, so it is finished here, also after an early break.
  finish(piece);
}
