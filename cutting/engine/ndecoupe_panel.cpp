// Panels of a job larger than the material, clipping to the current panel,
// and the small commands: knife direction, tool selection, blade orientation.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/cut_geometry.h"
#include "cutting/engine/ndecoupe.h"
#include "geometry/scalcul.h"

using namespace cutting;

namespace {

// A length in steps cut toward zero, as the cast does; a damaged plotter
// record (a resolution or a width no int holds) is held at the end of the
// range, and one that is not a number is 0.
LONG HeldSteps(double v) {
  // std::clamp hands a NaN straight back, since comparisons with it are false, and casting a NaN
  // to an integer is undefined, so it has to be caught first.
  if (std::isnan(v)) return 0;
  return static_cast<LONG>(std::clamp(v, static_cast<double>(std::numeric_limits<LONG>::min()),
                                      static_cast<double>(std::numeric_limits<LONG>::max())));
}

}  // namespace

// A code below 1 gives the whole material and an origin of 0. Other codes give the size of one
// panel, itself starting at 0,0, and store the panel's place in the job in m_originX and
// m_originY, so a call changes state besides returning the rectangle.
RECT NDecoupe::PanelRect(int code) {
  double m;
  switch (m_unitMode) {
    case 0: m = 10; break;
    case 1: m = 25.4; break;
    case 2: m = 0.35277777777777775; break;
    case 3: m = 4.233333333333333; break;
    case 5: m = 1; break;
    default: m = 10; break;
  }
  // A resolution of 1016 leaves m as it is; 2032 doubles it, and the width L with it.
  if (m_isBrontel) m = m_brontelResolution / 1016.0 * m;
  const double L = m_resolutionX * m_materialWidth * m;
  RECT r{};
  if (code < 1) {
    // The media length in steps is m_mediaLength x 25.4 whatever the display
    // unit (the panels below use the same length).
    r = RECT{0, 0, SCalcul::Round(m_mediaLength * 25.4), HeldSteps(L)};
    m_originX = m_originY = 0;
  } else {
    // Code 101 is row 0, column 0. Code 203 gives row (203 - 101) / 100 = 1 and column 203 % 100 -
    // 1 = 2.
    const int row = (code - 101) / 100;
    const int column = code % 100 - 1;
    const double W = m_mediaLength * 25.4;
    if (!m_swapXY) {
      r = RECT{0, 0, SCalcul::Round(W), SCalcul::Round(L)};
      m_originX = column * W;
      m_originY = SCalcul::Round(row * L);
    } else {
      r = RECT{0, 0, SCalcul::Round(L), SCalcul::Round(W)};
      m_originX = row * L;
      m_originY = column * W;
    }
  }
  // The x range is mirrored, so 0..500 becomes -500..0. Taking min and max keeps left below right,
  // which Inside and the edge tests need.
  if (m_isMinicut) {
    const LONG l = -r.right, rr = -r.left;
    r.left = std::min(l, rr);
    r.right = std::max(l, rr);
  }
  return r;
}

namespace {
// Half open: a point on the left or top edge is inside, one on the right or bottom edge is
// outside.
bool Inside(const RECT& r, const POINT& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
struct Edge {
  LONG x1, y1, x2, y2;
};
void Edges(const RECT& r, Edge e[4]) {
  e[0] = {r.left, r.top, r.right, r.top};        // top
  e[1] = {r.right, r.top, r.right, r.bottom};    // right
  e[2] = {r.left, r.bottom, r.right, r.bottom};  // bottom
  e[3] = {r.left, r.top, r.left, r.bottom};      // left
}
bool FirstCrossing(const RECT& r, POINT p, POINT q, POINT* out) {
  Edge e[4];
  Edges(r, e);
  for (const Edge& g : e)
    if (geo::IntersectSegmentsInt(g.x1, g.y1, g.x2, g.y2, p.x, p.y, q.x, q.y, out) == 1) return true;
  return false;
}
}  // namespace

// Returns the number of pieces the segment falls into: 1 when it lies inside, 2 when one end does,
// 3 when it passes through, 0 when nothing is to be cut. inA to inB is the inside piece in the
// direction of travel; on 0 the output points are left unwritten.
int NDecoupe::ClipSegmentToRect(const RECT* r, POINT p, POINT q, POINT* inA, POINT* inB,
                                POINT* outA, POINT* outB, POINT* outC, POINT* outD) {
  const bool pin = Inside(*r, p), qin = Inside(*r, q);
  if (pin && qin) {
    *inA = p;
    *inB = q;
    return 1;
  }
  POINT I{};
  if (!pin && qin) {
    if (!FirstCrossing(*r, p, q, &I)) return 0;
    *inA = I;
    *inB = q;
    *outA = p;
    *outB = I;
    return 2;
  }
  if (pin && !qin) {
    if (!FirstCrossing(*r, p, q, &I)) return 0;
    *inA = p;
    *inB = I;
    *outA = I;
    *outB = q;
    return 2;
  }
  // Both ends beyond the same side cannot touch the rectangle. A segment that passes a corner
  // diagonally gets through this test and is settled by the edge count below.
  if ((p.x < r->left && q.x < r->left) || (p.x > r->right && q.x > r->right) ||
      (p.y > r->bottom && q.y > r->bottom) || (p.y < r->top && q.y < r->top))
    return 0;
  Edge e[4];
  Edges(*r, e);
  POINT A{}, B{};
  int found = 0;
  for (const Edge& g : e) {
    POINT c;
    if (geo::IntersectSegmentsInt(g.x1, g.y1, g.x2, g.y2, p.x, p.y, q.x, q.y, &c) == 1) {
      if (found == 0) A = c;
      else if (found == 1) B = c;
      ++found;
    }
  }
  if (found < 2) return 0;
  POINT entry = A, exit = B;
  // Crossings arrive in edge order, not travel order. For x from -100 to 700 across 0..500, the
  // right edge gives A = 500 and the left B = 0, so they are swapped and the cut enters at 0.
  if (A.x != B.x) {
    const bool aSmaller = A.x < B.x;
    const bool entryIsA = p.x <= q.x ? aSmaller : !aSmaller;
    if (!entryIsA) {
      entry = B;
      exit = A;
    }
  }
  *inA = entry;
  *inB = exit;
  *outA = p;
  *outB = entry;
  *outC = exit;
  *outD = q;
  return 3;
}

// m_lastPoint is the last point really sent, while m_current follows the requested path even
// outside the panel. Their difference tells the next call that it must travel to its entry first.
int NDecoupe::ClippedLineTo(const POINT* fromIn, const POINT* toIn) {
  const POINT from = *fromIn, to = *toIn;
  POINT inA{}, inB{}, oA{}, oB{}, oC{}, oD{};
  const int res = ClipSegmentToRect(&m_panelRect, from, to, &inA, &inB, &oA, &oB, &oC, &oD);
  auto send = [&](bool draw, POINT P) {
    m_current = m_lastPoint;
    const int x = m_relativeMoves ? P.x - m_lastPoint.x : P.x;
    const int y = m_relativeMoves ? P.y - m_lastPoint.y : P.y;
    // A router goes into the work where the cut enters the panel and out
    // of it before it travels to the next entry.
    if (draw) {
      PlungeTool();
      SendDraw(x, y);
    } else {
      LiftTool();
      m_lineState = 0;
      SendMove(x, y);
    }
  };
  auto extent = [&](POINT a, POINT b) {
    if (a.x > m_maxX) m_maxX = a.x;
    if (b.x > m_maxX) m_maxX = b.x;
  };
  if (res == 0) {
    m_current = CPoint(to.x, to.y);
    return 1;
  }
  if (res == 1) {
    const bool atTool = from.x == m_lastPoint.x && from.y == m_lastPoint.y;
    if (!atTool) {
      send(false, from);
    } else if (!m_relativeMoves) {
      // In absolute mode the start is sent again as a draw; in relative mode that would be a step
      // of 0,0, so it is left out.
      send(true, from);
    }
    m_lastPoint = m_current = CPoint(from.x, from.y);
    send(true, to);
    m_current = m_lastPoint = CPoint(to.x, to.y);
    extent(from, to);
    return 1;
  }
  const POINT A = inA, B = inB;
  if (A.x != m_lastPoint.x || A.y != m_lastPoint.y) {
    send(false, A);
  } else {
    send(true, A);
  }
  // Relative coordinates count from m_lastPoint, so it must stand on the entry before B is sent.
  m_lastPoint = CPoint(A.x, A.y);
  m_current = CPoint(to.x, to.y);
  m_lastCurvePoint = 1;
  if (res == 2 && m_curveMode && to.x > m_panelRect.left && to.x < m_panelRect.right &&
      to.y > m_panelRect.top && to.y < m_panelRect.bottom)
    m_lastCurvePoint = 0;
  send(true, B);
  m_lastPoint = CPoint(B.x, B.y);
  m_current = CPoint(to.x, to.y);
  extent(A, B);
  return 1;
}

void NDecoupe::SendKnifeAngle(int, int, int dx, int dy) {
  double A;
  if (dy == 0) {
    A = dx > 0 ? 90 : dx == 0 ? 0 : -90;
  } else if (dx == 0) {
    A = dy > 0 ? 0 : 180;
  } else {
    // The angle runs from +y towards +x, between -180 and 180. For dx = 100, dy = -100 the
    // arctangent is -45, then 315, then 135; for -100, -100 it is 45, then -135.
    A = SCalcul::RadToDeg(std::atan(static_cast<double>(dx) / dy));
    if (A < 0) A += 360;
    if (dx > 0 && dy < 0) A -= 180;
    if (dx < 0 && dy > 0) A -= 360;
    if (dx < 0 && dy < 0) A -= 180;
  }
  m_lineState = 0;
  WriteData(" N" + std::to_string(static_cast<int>(A)), 1);
}

void NDecoupe::SelectTool(const CCutInfo* info) {
  m_lineState = 0;
  if (m_model == "ZEPHRA") {
    const char b = static_cast<char>(0xFB);
    WriteBytes(1, &b);
    m_relativeMoves = 0;
    return;
  }
  WriteData(m_initString, 1);
  // A missing info counts as option -1, so just the initialisation string goes out.
  const int option = info ? info->m_option : -1;
  if (option >= 0 && option <= 8) WriteData(m_speedOptions[option], 1);
}

// Draws a short line from the origin and returns, with the y origin and roll mode put aside
// meanwhile. With a panel selected it draws nothing and leaves roll mode off.
void NDecoupe::OrientKnife() {
  if (m_panel != -1) {
    m_rollMode = 0;
    return;
  }
  const BYTE savedRoll = m_rollMode;
  m_rollMode = 0;
  const int savedOriginY = HeldSteps(m_originY);
  m_originY = 0;
  MoveTo(0, 0);
  if (m_isMinicut) {
    const BYTE savedRepeat = m_repeatMode;
    m_repeatMode = 0;
    MoveTo(-50, 0);
    MoveTo(-50, 50);
    MoveTo(0, 0);
    m_lastPointOfPath = 1;
    LineTo(-50, 1);
    MoveTo(0, 1);
    m_repeatMode = savedRepeat;
  } else {
    m_lastPointOfPath = 1;
    LineTo(1000, 0);
    MoveTo(0, 0);
  }
  m_lastPoint = CPoint(0, 0);
  m_rollMode = savedRoll;
  m_originY = savedOriginY;
}

// The draw templates are overwritten without being saved, so from here on draws are written with
// the move's prefix and suffix.
void NDecoupe::UseMoveTemplatesForDraws() {
  m_drawPrefix = m_movePrefix;
  m_drawSuffix = m_moveSuffix;
}

