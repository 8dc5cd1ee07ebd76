/*
 * Turns the closed outlines of the selection into the side faces of an extrusion towards a
 * vanishing point, previews them and inserts them in the drawing. Engage flattens the selection
 * once into m_shapes; after that the mouse handlers and the setters change the vanishing point,
 * the depth, the block mode or the colour, not the shapes. Faces works the geometry out again at
 * each call, for DrawPreview and Apply alike, so both start from the same data. m_depthPoint and
 * m_depth hold the same setting as a point and as a factor: code that changes one of them, or
 * m_vanish, must bring the other in line. Disengage ends the session and drops the selection, the
 * view and the page.
 */
#include "tools/effects/tool_perspective.h"

#include <algorithm>
#include <cmath>

#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/shape.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/whole_parts.h"
#include "raster/picture.h"
#include "view/tool_underlay.h"
#include "view/view.h"

namespace {

constexpr double kFlatness = 1.0;
constexpr UINT kUndoInsertion = 2438;

// Cuts towards zero, not down: 2.7 gives 2 and -2.7 gives -2.
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }
// A length typed in the display unit, in whole document units with any
// finer part dropped (towards zero): 0.57 inch typed is 5700, not the 5699
// its scaled double (5699.999...) would give.
int TypedToDevice(double typed) {
  return WholePartsOf(SCalcul::UnitToDevice(typed, 10000.0, g_displayUnit));
}

// Even-odd point test against a closed polygon.
bool Inside(const std::vector<CPoint>& poly, double x, double y) {
  bool in = false;
  const size_t n = poly.size();
  // j trails i by one and starts on the last point, so the closing edge is tested without the
  // first point being repeated. An empty polygon never enters the loop, and the answer is false.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
    // Only an edge with its ends on different sides of y is counted, so a horizontal edge never
    // reaches the division by yj - yi. In the square (0,0)-(10,10) the point (5,5) has 5 < 10 on
    // the right edge and not 5 < 0 on the left one: one toggle, inside.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// The contour must hold at least one point, as front() is read; BuildShapes passes only contours
// of three or more. The first point is repeated at the end when needed, so that the closing edge
// is a real segment of the path.
DoubleChemin ToChemin(const std::vector<CPoint>& contour) {
  EPath p;
  for (size_t i = 0; i < contour.size(); ++i) {
    p.m_points.push_back(contour[i]);
    p.m_kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
  }
  if (contour.front() != contour.back()) {
    p.m_points.push_back(contour.front());
    p.m_kinds.push_back(kNodeLine);
  }
  p.m_closed = 1;
  p.RecalcBounds(1);
  DoubleChemin d;
  d.LoadPath(&p, 1.0, 0, 0, 0);
  d.ComputeBounds();
  return d;
}

// The outline paths an element gives (the caller owns them).
std::vector<EPath*> OutlinesOf(SElem* e, CDC* dc) {
  std::vector<EPath*> out;
  if (e->IsPicture()) {
    SElemList parts;
    static_cast<EPicture*>(e)->CollectOutlinePaths(parts);
    std::vector<EPath*> paths;
    // The collected parts belong to this function: paths are kept for the enclosure test below,
    // and the other parts are deleted here.
    for (SElem* p : parts)
      if (p->IsPath()) paths.push_back(static_cast<EPath*>(p));
      else delete p;
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
      if (paths[static_cast<size_t>(i)]->IsNotEnclosed(paths, i)) out.push_back(paths[static_cast<size_t>(i)]);
      else delete paths[static_cast<size_t>(i)];
    }
  } else if (e->IsTextLine()) {
    e->AppendWeldOutlines(dc, out);
  } else if (e->IsPath() || e->IsCircle() || e->IsEllipse()) {
    // The path is cloned because the caller deletes what it receives, and the element itself must
    // stay in the document. Other shapes give an outline made for the purpose; a null result adds
    // nothing.
    if (EPath* p = e->IsPath() ? static_cast<EPath*>(e->Clone()) : e->CloneOutline(100)) out.push_back(p);
  }
  return out;
}

}  // namespace

SToolPerspective::SToolPerspective() : STool(kToolPerspective) {}

SToolPerspective::~SToolPerspective() = default;

SToolPerspective& PerspectiveTool() {
  // The initialiser runs once, so the two drawing hooks are registered a single time. The underlay
  // draws the faces only, at the element m_insertAt, and gives null while the tool is inactive;
  // the overlay draws the guides only. The lambdas need no capture because t is static.
  static SToolPerspective& tool = []() -> SToolPerspective& {
    static SToolPerspective t;
    SetToolUnderlay(
        kToolPerspective, [] { return t.m_active ? t.m_insertAt : nullptr; },
        [](SView* view, CDC* dc) { t.DrawPreview(view, dc, 0, 1); });
    SetToolOverlay(kToolPerspective, [](SView* view, CDC* dc) { t.DrawPreview(view, dc, 1, 0); });
    return t;
  }();
  return tool;
}

// Block mode sets the vanishing point 20 times farther from the centre, and EffectiveDepth divides
// the factor by 20 to match. With an offset of 100 and a depth of 0.5, the centre is pulled 50
// units in both modes (100 * 0.5 and 2000 * 0.025), but the lines to the farther point run closer
// to parallel. The two methods must keep the same number.
CPoint SToolPerspective::EffectiveVanishingPoint() const {
  if (!m_block) return m_vanish;
  const CPoint c = Centre();
  return CPoint(20 * (m_vanish.x - c.x) + c.x, 20 * (m_vanish.y - c.y) + c.y);
}

double SToolPerspective::EffectiveDepth() const { return m_block ? m_depth / 20 : m_depth; }

void SToolPerspective::BuildShapes(SView* view, CDC* dc) {
  (void)view;
  m_shapes.clear();
  // An element without a usable closed contour adds no shape, though it stays in m_selected.
  for (SElem* e : m_selected) {
    std::vector<EPath*> paths = OutlinesOf(e, dc);
    std::vector<std::vector<CPoint>> contours;
    for (EPath* p : paths) {
      // Open paths give no contour, but they are deleted below like the others. Contours of fewer
      // than three points enclose no area and are dropped, which also makes the reads of points 0
      // and 1 further down valid.
      if (p->m_closed)
        for (auto& c : pathops::FlattenContours(*p, kFlatness))
          if (c.size() >= 3) contours.push_back(std::move(c));
      delete p;
    }
    if (contours.empty()) continue;
    // The anchor for the insertion is the first element that gives a contour, not simply the first
    // selected one. Engage must have set m_insertAt to null before, or the anchor of the last
    // session would stay.
    if (!m_insertAt) m_insertAt = e;
    Shape shape;
    for (size_t i = 0; i < contours.size(); ++i) {
      int enclosing = 0;
      const CPoint a = contours[i][0], b = contours[i][1];
      // The probe is the middle of the contour's first edge, moved by a quarter unit. Points have
      // whole coordinates, so a middle ends in .0 or .5 and the probe in .25 or .75: y values 10
      // and 13 give 11.75. It can therefore never be level with a vertex in the test made by
      // Inside.
      const double x = (a.x + b.x) / 2.0 + 0.25, y = (a.y + b.y) / 2.0 + 0.25;
      for (size_t j = 0; j < contours.size(); ++j)
        if (j != i && Inside(contours[j], x, y)) ++enclosing;
      shape.outlines.push_back(ToChemin(contours[i]));
      // Parity decides: a contour inside one other is a hole (1), and an island within that hole
      // is inside two and counts as solid again (0).
      shape.holes.push_back(static_cast<char>(enclosing % 2));
    }
    m_shapes.push_back(std::move(shape));
  }
}

std::vector<DoubleChemin> SToolPerspective::Faces() const {
  std::vector<DoubleChemin> faces;
  const CPoint v = EffectiveVanishingPoint();
  const double c = EffectiveDepth();
  for (const Shape& s : m_shapes)
    for (size_t i = 0; i < s.outlines.size(); ++i) {
      // The extrusion is called on a copy, so the outline in m_shapes stays as built for the next
      // call, whatever the extrusion does to its object.
      DoubleChemin d = s.outlines[i];
      if (s.holes[i]) d.ExtrudeHole(faces, v.x, v.y, c);
      else d.ExtrudeSilhouette(faces, v.x, v.y, c);
    }
  return faces;
}

// Reports the offset of m_vanish itself, not the one block mode works out, so the page shows the
// point where its handle stands.
void SToolPerspective::ReportOffset() {
  if (!m_page) return;
  const CPoint c = Centre();
  m_page->SetOffset(SCalcul::DeviceToUnit(m_vanish.x - c.x, 10000.0, g_displayUnit),
                    SCalcul::DeviceToUnit(m_vanish.y - c.y, 10000.0, g_displayUnit));
}

void SToolPerspective::Engage(SView* view, CDC* dc) {
  if (!view) return;
  m_insertAt = nullptr;
  m_block = 0;
  // Clears what an earlier session left before any early return, so that a failed start leaves the
  // tool inactive. The page and the view are set only after this call, because it empties both.
  Disengage(view);
  SDoc* doc = view->GetDocument();
  if (!doc) return;
  SElemList selected;
  doc->GetSelectedElements(selected);
  m_selected.assign(selected.begin(), selected.end());
  // With nothing selected there is nothing to extrude, so the program goes back to the selection
  // tool.
  if (m_selected.empty()) {
    SetCurrentTool(view, dc, kToolSel, TRUE);
    return;
  }
  m_page = pageProvider ? pageProvider() : nullptr;
  m_view = view;
  if (m_page) m_color = m_page->Colour();
  m_active = 1;
  m_drag = 0;
  m_depth = 0.5;
  m_bounds = doc->GetSelectionBounds(false, 0, false);
  m_bounds.NormalizeRect();
  // Starts the repaint area afresh; otherwise the first InvalidatePreview would also take in the
  // area of the previous session.
  m_previous = m_bounds;
  m_vanish = CPoint(m_bounds.right + 10000, m_bounds.top + 10000);
  ReportOffset();
  if (m_page) m_page->SetDepth(m_depth);  // the page shows the factor the faces use
  const CPoint c = Centre();
  // For bounds (0,0)-(4000,2000) the centre is (2000,1000) and the vanishing point (14000,10000),
  // so a depth of 0.5 gives the depth point (8000,5500).
  m_depthPoint = CPoint(Trunc(c.x + (m_vanish.x - c.x) * m_depth), Trunc(c.y + (m_vanish.y - c.y) * m_depth));
  m_facesShown = 1;
  BuildShapes(view, dc);
  SetPreviewColor(m_color);
  InvalidatePreview(view);
}

// Only resets state and repaints nothing, and it may run several times in a row. InvalidatePreview
// needs m_view, so a caller that wants the preview's area repainted must call that first.
// m_insertAt keeps its value until the next Engage.
void SToolPerspective::Disengage(SView*) {
  m_drag = 0;
  m_active = 0;
  m_facesShown = 0;
  m_selected.clear();
  m_view = nullptr;
  m_page = nullptr;  // taken again from the program when the tool engages
  m_shapes.clear();
}

// The depth factor stays, so the depth point slides along with the new vanishing point. Nothing is
// repainted here; ReloadSettings does that.
void SToolPerspective::SetVanishingOffset(double dx, double dy) {
  const CPoint c = Centre();
  m_vanish = CPoint(c.x + TypedToDevice(dx), c.y + TypedToDevice(dy));
  m_depthPoint = CPoint(Trunc(c.x + (m_vanish.x - c.x) * m_depth), Trunc(c.y + (m_vanish.y - c.y) * m_depth));
}

// The factor is stored as given: 0 puts the depth point on the centre and 1 on the vanishing
// point.
void SToolPerspective::SetDepth(double factor) {
  m_depth = factor;
  const CPoint c = Centre();
  m_depthPoint = CPoint(Trunc(c.x + factor * (m_vanish.x - c.x)), Trunc(c.y + factor * (m_vanish.y - c.y)));
}

void SToolPerspective::ReloadSettings() {
  if (!m_view || m_selected.empty()) return;
  InvalidatePreview(m_view);
}

void SToolPerspective::SetPreviewColor(COLORREF colour) { m_color = colour; }

// Takes effect the next time Faces runs; the stored vanishing point and factor are not touched.
void SToolPerspective::SetBlockMode(int flag) { m_block = flag; }

void SToolPerspective::InvalidatePreview(SView* view) {
  if (!m_view) return;
  if (!view) view = m_view;
  CRect area = m_bounds;
  // Joining the previous area makes the repaint cover the faces as last shown as well as the new
  // ones.
  area.left = std::min({area.left, m_previous.left, m_vanish.x});
  area.top = std::min({area.top, m_previous.top, m_vanish.y});
  area.right = std::max({area.right, m_previous.right, m_vanish.x});
  area.bottom = std::max({area.bottom, m_previous.bottom, m_vanish.y});
  area.NormalizeRect();
  // Kept before the margin is added; stored after it, the area would grow by another 10000 units
  // on each side at every call.
  m_previous = area;
  area.InflateRect(10000, 10000);
  if (SDoc* doc = view->GetDocument()) doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
}

// The half-width m_handle is counted in device units, after the conversion, so a handle keeps its
// size on screen at any zoom: 8 gives a square 16 wide.
CRect SToolPerspective::HandleSquare(SView* view, CPoint p) const {
  const CPoint d = view->DocToDev(p.x, p.y);
  CRect r(d.x - m_handle, d.y - m_handle, d.x + m_handle, d.y + m_handle);
  r.NormalizeRect();
  return r;
}

void SToolPerspective::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  if (!m_active || !view || view != m_view) return;
  // The depth handle is tested first, so it wins where the two overlap, as they do at a depth of
  // 1. Hiding the faces keeps them out of repaints during the drag; releasing the button shows
  // them again.
  if (HandleSquare(view, m_depthPoint).PtInRect(CPoint(x, y))) {
    m_facesShown = 0;
    m_drag = 2;
  } else if (HandleSquare(view, m_vanish).PtInRect(CPoint(x, y))) {
    m_facesShown = 0;
    m_drag = 1;
  }
}

CPoint SToolPerspective::ConstrainDepthPoint(CPoint d) const {
  const CPoint c = Centre(), v = m_vanish;
  CRect r(c.x, c.y, v.x, v.y);
  r.NormalizeRect();
  auto clampX = [&](int x) { return std::clamp<int>(x, r.left, r.right); };
  auto clampY = [&](int y) { return std::clamp<int>(y, r.top, r.bottom); };
  // The three special cases come before the slope: an upright line would divide by zero in a, and
  // a level one would make a zero, which the steps below divide by.
  if (c == v) return c;
  if (c.x == v.x) return CPoint(v.x, clampY(d.y));
  if (c.y == v.y) return CPoint(clampX(d.x), v.y);
  const double a = static_cast<double>(c.y - v.y) / (c.x - v.x), b = c.y - c.x * a;
  // The line meets the edges of the rectangle only at C and V: a point held
  // on an edge is that end itself, not a value worked back through the slope
  // (which can fall one unit short of it). The coordinate that leads the
  // projection tells at once when the point lies at or past an end.
  auto onEdgeX = [&](int x) { return x == v.x ? v : c; };
  auto onEdgeY = [&](int y) { return y == v.y ? v : c; };
  // The coordinate in which the pointer is farther from V leads, and the other is worked out from
  // the line. With C (0,0) and V (100,50), the pointer (41,90) is 59 away in x and 40 in y, so x
  // leads.
  if (std::abs(d.x - v.x) < std::abs(d.y - v.y)) {
    if (d.y <= r.top || d.y >= r.bottom) return onEdgeY(d.y <= r.top ? r.top : r.bottom);
    d.x = Trunc((d.y - b) / a);
    d.y = Trunc(d.x * a + b);
    if (d.x < r.left || d.x > r.right) {
      d = onEdgeX(d.x < r.left ? r.left : r.right);
    } else if (d.y < r.top || d.y > r.bottom) {
      d = onEdgeY(d.y < r.top ? r.top : r.bottom);
    }
  } else {
    if (d.x <= r.left || d.x >= r.right) return onEdgeX(d.x <= r.left ? r.left : r.right);
    d.y = Trunc(b + a * d.x);
    // The leading coordinate is worked back from the truncated one so that the pair stays on the
    // line. In the same example x 41 gives y 20.5, cut to 20, and then x becomes 40: the result is
    // (40,20).
    d.x = Trunc((d.y - b) / a);
    if (d.y < r.top || d.y > r.bottom) {
      d = onEdgeY(d.y < r.top ? r.top : r.bottom);
    } else if (d.x < r.left || d.x > r.right) {
      d = onEdgeX(d.x < r.left ? r.left : r.right);
    }
  }
  return d;
}

// The factor is the share of the way from the centre to the vanishing point: (40,20) on the way
// from (0,0) to (100,50) gives 0.4. The point is constrained first, which keeps a dragged factor
// between 0 and 1.
void SToolPerspective::DepthFromPoint(CPoint d) {
  m_depthPoint = ConstrainDepthPoint(d);
  const CPoint c = Centre();
  const double whole = SCalcul::Distance(c.x, c.y, m_vanish.x, m_vanish.y);
  // With the vanishing point on the centre there is no segment to measure
  // along: the factor stays as it was.
  if (whole > 0) m_depth = SCalcul::Distance(c.x, c.y, m_depthPoint.x, m_depthPoint.y) / whole;
}

void SToolPerspective::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnMouseMove(view, dc, flags, x, y);
  if (!m_active || !view || view != m_view || !m_drag) return;
  DrawPreview(view, dc, 1, 0);  // the guides rubbed out
  const CPoint p = view->DevToDoc(x, y);
  if (m_drag == 1) {
    // Only the guides follow the pointer; the page gets the new offset or depth when the button is
    // released.
    m_vanish = p;
    const CPoint c = Centre();
    m_depthPoint = CPoint(Trunc(c.x + (m_vanish.x - c.x) * m_depth), Trunc(c.y + (m_vanish.y - c.y) * m_depth));
  } else {
    DepthFromPoint(p);
  }
  DrawPreview(view, dc, 1, 0);
}

void SToolPerspective::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonUp(view, dc, flags, x, y);
  if (!m_active || !view || view != m_view) {
    // The drag is dropped here too, so a release in another view cannot leave it pending.
    m_drag = 0;
    return;
  }
  const CPoint p = view->DevToDoc(x, y);
  if (m_drag == 1) {
    // The release position is used in its own right, as it may differ from that of the last move.
    m_vanish = p;
    m_facesShown = 1;
    InvalidatePreview(view);
    const CPoint c = Centre();
    m_depthPoint = CPoint(Trunc(c.x + (m_vanish.x - c.x) * m_depth), Trunc(c.y + (m_vanish.y - c.y) * m_depth));
    ReportOffset();
  } else if (m_drag == 2) {
    InvalidatePreview(view);
    DepthFromPoint(p);
    if (m_page) m_page->SetDepth(m_depth);
    m_facesShown = 1;
  }
  m_drag = 0;
}

void SToolPerspective::DrawPreview(SView* view, CDC* dc, int guides, int faces) {
  if (!view || !dc || view != m_view || !m_active) return;
  SDoc* doc = view->GetDocument();
  // A document without elements leaves nothing to extrude, so drawing itself ends the tool.
  if (!doc || doc->m_elements.empty()) {
    Disengage(view);
    SetCurrentTool(view, dc, kToolSel, TRUE);
    return;
  }
  CPen navy(PS_SOLID, 1, RGB(0, 0, 128)), maroon(PS_SOLID, 1, RGB(128, 0, 0));
  CPen* oldPen = dc->SelectObject(&maroon);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  CRect sel = view->DocToDevRect(m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.bottom);
  sel.NormalizeRect();
  const CRect depthSquare = HandleSquare(view, m_depthPoint), vanishSquare = HandleSquare(view, m_vanish);
  if (guides) {
    const CPoint v = view->DocToDev(m_vanish.x, m_vanish.y);
    dc->MoveTo(sel.CenterPoint().x, sel.CenterPoint().y);
    dc->LineTo(v.x, v.y);
    dc->SelectObject(&navy);
    dc->Ellipse(depthSquare.left, depthSquare.top, depthSquare.right, depthSquare.bottom);
    dc->Rectangle(vanishSquare.left, vanishSquare.top, vanishSquare.right, vanishSquare.bottom);
  }
  if (faces && m_facesShown && GetCurrentToolId() == kToolPerspective) {
    std::vector<POINT> pts;
    std::vector<INT> counts;
    for (const DoubleChemin& f : Faces()) {
      std::vector<CPoint> dev;
      f.AppendDevicePoints(view, dev);
      // Fewer than three points enclose no area. Skipping the face here keeps counts in step with
      // pts, as PolyPolygon reads the points by those counts.
      if (dev.size() < 3) continue;
      pts.insert(pts.end(), dev.begin(), dev.end());
      counts.push_back(static_cast<INT>(dev.size()));
    }
    if (!counts.empty()) {
      CBrush brush(m_color);
      CPen none(PS_NULL, 0, RGB(0, 0, 0));
      dc->SelectObject(&none);
      CBrush* ob = dc->SelectObject(&brush);
      const int rop = dc->SetROP2(R2_COPYPEN);
      // All faces go into one call. Under WINDING, overlapping faces that turn the same way fill
      // as one area, whereas alternate filling would leave the doubly covered parts empty.
      dc->SetPolyFillMode(WINDING);
      dc->PolyPolygon(pts.data(), counts.data(), static_cast<int>(counts.size()));
      dc->SetROP2(rop);
      dc->SelectObject(ob);
    }
  }
  dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);
}

void SToolPerspective::Apply(SView* view, CDC* dc) {
  SDoc* doc = view->GetDocument();
  if (!doc) return;
  EPathList weld, kept;
  bool seeThrough = false;
  for (const DoubleChemin& f : Faces()) {
    auto* p = new EPath();
    f.StoreToPath(p, 0);
    p->m_closed = 1;
    p->RecalcBounds(1);
    if (p->m_points.size() < 3) {
      delete p;
      continue;
    }
    // Faces flagged as extrusion are merged into a silhouette; the far openings of holes stay
    // apart and are added as they are.
    if (f.extrusionFlag) {
      p->m_orientation = 0;
      weld.push_back(p);
    } else {
      p->m_orientation = 1;
      kept.push_back(p);
      seeThrough = true;
    }
  }
  if (m_selected.empty()) {
    for (EPath* p : weld) delete p;
    for (EPath* p : kept) delete p;
    return;
  }
  EPathList result;
  std::unique_ptr<OperationProgress> progress = progressFactory ? progressFactory() : nullptr;
  EPath scratch;
  // The weld leaves its input paths to the caller: they are deleted here on both ways out. On a
  // cancel, whatever already stands in result is deleted too.
  if (!weld.empty() && !scratch.WeldForPerspective(progress.get(), weld, result)) {
    // Cancelled: nothing is added.
    for (EPath* p : weld) delete p;
    for (EPath* p : kept) delete p;
    for (EPath* p : result) delete p;
    return;
  }
  progress.reset();
  for (EPath* p : weld) delete p;
  // Moves the openings in front of the welded paths; kept is empty afterwards, and result alone
  // holds the paths.
  result.splice(result.begin(), kept);

  // The step records the selection as it was, so that Undo also selects
  // the sources again; the insertions join it.
  const int steps = doc->m_undoStep;
  if (!result.empty()) doc->SaveSelectionForUndo(false, kUndoInsertion, true);
  // True only when no step was opened above; the first insertion then has to open it. If the save
  // took the step from 4 to 5, first is false and the insertions join step 5.
  bool first = doc->m_undoStep == steps;
  doc->ClearSelection();
  view->RemoveTracker();
  // Looked up again for each insertion. The anchor is only compared with the list, never followed,
  // and when it is gone the list's start is used. Paths inserted one by one before the same anchor
  // keep their order.
  auto position = [&] {
    auto at = std::find(doc->m_elements.begin(), doc->m_elements.end(), m_insertAt);
    return at == doc->m_elements.end() ? doc->m_elements.begin() : at;
  };
  if (seeThrough && !result.empty()) {
    auto* group = new EPicture(1);
    for (EPath* p : result) {
      p->Select(TRUE);
      group->AddElement(p, view);
      delete p;  // the group keeps a copy
    }
    group->RecalcBounds(1);
    group->SetBrushColor(m_color, 0);
    group->SetPenColor(m_color, 0);
    group->Select(TRUE);
    doc->InsertElementBefore(position(), group, first);
  } else {
    for (EPath* p : result) {
      p->Select(TRUE);
      p->SetBrushColor(m_color, 0);
      p->SetBrushStyle(BS_SOLID, 0);
      p->SetPenColor(m_color, 0);
      doc->InsertElementBefore(position(), p, first);
      first = false;
    }
  }
  doc->RecomputeSelectionKinds(doc->m_elements);
  doc->InvalidateSelectionBounds(view);
  SetCurrentTool(view, dc, kToolSel, TRUE);
  Disengage(view);
  view->InvalidateArea(nullptr, TRUE);
}

void SToolPerspective::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  STool::OnKeyDown(view, dc, key, repeat, flags);
  if (!view || view != m_view) return;
  if (key == VK_RETURN) {
    // The extrusion made is the one the page shows, even typed a moment ago.
    if (m_page && !m_page->TakeTypedValues()) return;
    // The view is compared again because the page's code has just run: had it ended the session,
    // m_view would be null and Apply must not start.
    if (view == m_view) Apply(view, dc);
  } else if (key == VK_ESCAPE) {
    // The document has not been touched before Apply, so leaving only takes a repaint.
    SetCurrentTool(view, dc, kToolSel, TRUE);
    Disengage(view);
    view->InvalidateArea(nullptr, TRUE);
  }
}

void SToolPerspective::Deactivate(SView*, CDC*) {
  // Another tool taken, from whichever drawing: the perspective ends on the
  // drawing it was shown on, as Escape ends it.
  InvalidatePreview(nullptr);
  Disengage(nullptr);
}
