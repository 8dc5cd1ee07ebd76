#include "tools/effects/tool_rotation3d.h"

#include <algorithm>
#include <cmath>

#include "document/doc.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "view/view.h"

namespace {

constexpr UINT kUndoRotation3d = 2946;
constexpr double kFlatness = 1.0;  // flattening divisor of curves

bool Rotatable(SElem* e) {
  return !e->m_erased && e->IsSelected() && !e->IsBitmap() && !e->IsTemplate() && !e->IsDimensionLines() &&
         !e->IsRegistre();
}

}  // namespace

SToolRotation3d::SToolRotation3d() : STool(kToolRotation3d) {}

SToolRotation3d& Rotation3dTool() {
  static SToolRotation3d& tool = []() -> SToolRotation3d& {
    static SToolRotation3d t;
    SetToolOverlay(kToolRotation3d, [](SView* view, CDC* dc) { t.DrawOutline(view, dc); });
    return t;
  }();
  return tool;
}

SToolRotation3d::DPoint SToolRotation3d::Turn(double x, double y) const {
  const double e = x - m_centre.x, g = y - m_centre.y;
  const double ca = std::cos(m_alpha), sa = std::sin(m_alpha);
  const double cb = std::cos(m_beta), sb = std::sin(m_beta);
  const double cg = std::cos(m_gamma), sg = std::sin(m_gamma);
  const double X = (cg * e - sg * g) * cb;
  const double Y = e * (cg * sa * sb + sg * ca) + g * (cg * ca - sg * sb * sa);
  const double Z = e * (sg * sa - cg * sb * ca) + g * (sg * sb * ca + cg * sa);
  const double w = Z + m_distance;
  double px = e, py = g;
  if (w != 0) {
    px = m_distance * X / w;
    py = m_distance * Y / w;
  }
  return {m_centre.x + px, m_centre.y + py};
}

void SToolRotation3d::Start(SView* view) {
  EndPreview(view);
  m_view = view;
  m_alpha = m_beta = m_gamma = 0;
  m_bounds.SetRectEmpty();
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return;
  m_doc = doc;
  bool first = true;
  for (SElem* e : doc->m_elements) {
    if (!Rotatable(e)) continue;
    std::unique_ptr<EPath> outline(e->CloneOutline(0));
    if (!outline || outline->m_points.size() < 2) continue;
    Shape shape;
    for (const auto& contour : pathops::FlattenContours(*outline, kFlatness)) {
      std::vector<DPoint> pts;
      for (const CPoint& p : contour) pts.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
      if (pts.size() >= 2) shape.outlines.push_back(std::move(pts));
    }
    if (shape.outlines.empty()) continue;
    shape.pen = e->GetPenColor();
    shape.brush = e->GetBrushColor();
    shape.filled = e->m_closed != 0;
    m_shapes.push_back(std::move(shape));
    CRect b;
    e->GetBounds(&b, FALSE);
    b.NormalizeRect();
    if (first) m_bounds = b;
    else m_bounds.UnionRect(m_bounds, b);
    first = false;
    e->m_erased = 1;  // hidden while the preview lasts
    m_hidden.push_back(e);
  }
  m_centre = CPoint((m_bounds.left + m_bounds.right) / 2, (m_bounds.top + m_bounds.bottom) / 2);
  m_distance = -static_cast<double>(m_bounds.right - m_bounds.left);
  if (!m_hidden.empty()) view->InvalidateArea(nullptr, TRUE);
}

void SToolRotation3d::SetAngles(SView* view, double alpha, double beta, double gamma) {
  if (m_shapes.empty() && view) Start(view);
  m_alpha = alpha;
  m_beta = beta;
  m_gamma = gamma;
}

void SToolRotation3d::SetEyeDistance(SView* view, int d) {
  if (m_shapes.empty() && view) Start(view);
  m_distance = d;
}

void SToolRotation3d::DrawOutline(SView* view, CDC* dc) {
  if (!view || !dc || m_shapes.empty()) return;
  const int savedRop = dc->SetROP2(R2_NOTXORPEN);
  for (const Shape& s : m_shapes) {
    std::vector<POINT> pts;
    std::vector<INT> counts;
    for (const auto& outline : s.outlines) {
      for (const DPoint& p : outline) {
        const DPoint t = Turn(p.x, p.y);
        const CPoint d = view->DocToDev(static_cast<int>(t.x), static_cast<int>(t.y));
        pts.push_back({d.x, d.y});
      }
      counts.push_back(static_cast<INT>(outline.size()));
    }
    CPen pen(PS_SOLID, 1, s.pen);
    CPen* oldPen = dc->SelectObject(&pen);
    if (s.filled) {
      CBrush brush(s.brush);
      CBrush* oldBrush = dc->SelectObject(&brush);
      dc->SetPolyFillMode(WINDING);
      dc->PolyPolygon(pts.data(), counts.data(), static_cast<int>(counts.size()));
      dc->SelectObject(oldBrush);
    } else {
      size_t at = 0;
      for (INT n : counts) {
        dc->Polyline(pts.data() + at, n);
        at += static_cast<size_t>(n);
      }
    }
    dc->SelectObject(oldPen);
  }
  dc->SetROP2(savedRop);
}

CRect SToolRotation3d::TurnedBounds() const {
  CRect r = m_bounds;
  for (const Shape& s : m_shapes)
    for (const auto& outline : s.outlines)
      for (const DPoint& p : outline) {
        const DPoint t = Turn(p.x, p.y);
        r.left = std::min<LONG>(r.left, static_cast<LONG>(std::floor(t.x)));
        r.top = std::min<LONG>(r.top, static_cast<LONG>(std::floor(t.y)));
        r.right = std::max<LONG>(r.right, static_cast<LONG>(std::ceil(t.x)));
        r.bottom = std::max<LONG>(r.bottom, static_cast<LONG>(std::ceil(t.y)));
      }
  return r;
}

void SToolRotation3d::Apply(SView* view) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc || doc != m_doc || m_shapes.empty()) {
    EndPreview(view);
    return;
  }
  const CRect area = TurnedBounds();
  // The sources come back to be recorded and erased in the step.
  for (SElem* e : m_hidden) e->m_erased = 0;
  for (SElem* e : doc->m_elements)
    if (!e->m_erased && e->IsSelected() &&
        std::find(m_hidden.begin(), m_hidden.end(), e) == m_hidden.end())
      e->Select(FALSE);  // what was not turned leaves the selection
  doc->SaveSelectionForUndo(true, kUndoRotation3d, true);
  for (const Shape& s : m_shapes) {
    auto* path = new EPath();
    for (const auto& outline : s.outlines) {
      for (size_t i = 0; i < outline.size(); ++i) {
        const DPoint t = Turn(outline[i].x, outline[i].y);
        path->m_points.push_back(CPoint(static_cast<int>(std::lround(t.x)), static_cast<int>(std::lround(t.y))));
        path->m_kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
      }
    }
    path->m_closed = s.filled ? 1 : 0;
    path->SetPenColor(s.pen, 0);
    if (s.filled) path->SetBrushColor(s.brush, 0);
    path->RecalcBounds(1);
    path->Select(TRUE);
    doc->AddElement(path, false);
  }
  doc->RecomputeSelectionKinds(doc->m_elements);
  m_hidden.clear();
  m_shapes.clear();
  m_doc = nullptr;
  doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
  view->InvalidateArea(nullptr, TRUE);
}

void SToolRotation3d::EndPreview(SView* view) {
  const bool had = !m_shapes.empty() || !m_hidden.empty();
  const CRect area = had ? TurnedBounds() : CRect();
  for (SElem* e : m_hidden) e->m_erased = 0;
  m_hidden.clear();
  m_shapes.clear();
  SView* v = view && view->GetDocument() == m_doc ? view : m_view;
  m_doc = nullptr;
  m_view = nullptr;
  if (had && v) {
    if (SDoc* doc = v->GetDocument()) doc->InvalidateDocRect(v, area.left, area.top, area.right, area.bottom);
    v->InvalidateArea(nullptr, TRUE);
  }
}

void SToolRotation3d::ForgetDrawing(const SDoc* doc) {
  if (doc == nullptr || doc != m_doc) return;
  m_hidden.clear();
  m_shapes.clear();
  m_doc = nullptr;
  m_view = nullptr;
}

void SToolRotation3d::Deactivate(SView* view, CDC*) { EndPreview(view); }
