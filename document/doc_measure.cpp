// The measurements of the selected paths and circles: length, surface and
// angle, numbered on screen, shown in a list and optionally added to the
// drawing as a table.

#include <cmath>
#include <cstdio>
#include <memory>

#include "document/doc.h"
#include "document/doc_util.h"
#include "elements/display_settings.h"
#include "elements/shapes/circle.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/dc.h"

using docutil::BoundsOf;
using docutil::IsLive;
using docutil::UniteSkipNull;

std::function<bool(DocView*, const std::vector<CMesureInfo>&)> SDoc::s_measurementDialog;
std::function<void(DocView*, const CString&)> SDoc::s_addTableText;

CMesureInfo SDoc::MeasurePath(EPath& path) {
  CMesureInfo m;
  std::unique_ptr<SElem> copy(path.Clone());
  auto* p = dynamic_cast<EPath*>(copy.get());
  if (!p) return m;
  p->ConvertToPolyline(1.0);
  const std::vector<CPoint>& pts = p->m_points;
  auto unit = [](double v) { return SCalcul::DeviceToUnit(v, 10000.0, g_displayUnit); };
  double length = 0.0, s = 0.0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    length += std::hypot(double(pts[i + 1].x - pts[i].x), double(pts[i + 1].y - pts[i].y));
    if (path.m_closed)
      s += unit(pts[i].x) * unit(pts[i + 1].y) - unit(pts[i + 1].x) * unit(pts[i].y);
  }
  m.length = unit(length);
  m.surface = std::abs(s / 2.0);
  if (pts.size() == 3) {
    // The inner angle at the middle point, in degrees.
    const double a1 = std::atan2(double(pts[0].y - pts[1].y), double(pts[0].x - pts[1].x));
    const double a2 = std::atan2(double(pts[2].y - pts[1].y), double(pts[2].x - pts[1].x));
    double d = std::abs(a1 - a2);
    if (d > M_PI) d = 2.0 * M_PI - d;
    m.angle = d * 180.0 / M_PI;
  }
  return m;
}

std::vector<CMesureInfo> SDoc::CollectMeasurements(CRect* bounds) {
  std::vector<CMesureInfo> records;
  m_workPoints.clear();
  CRect area;
  for (SElem* e : m_elements) {
    if (!IsLive(e) || !e->IsSelected()) continue;
    if (e->IsPath()) {
      records.push_back(MeasurePath(*static_cast<EPath*>(e)));
    } else if (e->IsCircle()) {
      auto* c = dynamic_cast<ECircle*>(e);
      if (!c) continue;
      c->AddMeasureInfo(0, &records, FALSE);
    } else {
      continue;
    }
    area = UniteSkipNull(area, BoundsOf(e, false));
    m_workPoints.push_back(e->GetStartPoint());
  }
  // The ruler's scale turns drawing lengths into real ones.
  if (MagicRulerScale > 0.0)
    for (CMesureInfo& m : records) {
      m.length *= MagicRulerScale;
      m.surface *= MagicRulerScale * MagicRulerScale;
    }
  if (bounds) *bounds = area;
  return records;
}

CString SDoc::MeasurementTable(const std::vector<CMesureInfo>& records) {
  CString text = CString::FromUtf8("Numéro          Longueur           Surface         Angle");
  text += "\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "%3.2d  %23.3f  %18.3f  %16.3f\n ", static_cast<int>(i + 1), records[i].length,
                  records[i].surface, records[i].angle);
    text += line;
  }
  return text;
}

void SDoc::ShowMeasurements(DocView* view, CDC* dc) {
  CRect bounds;
  const std::vector<CMesureInfo> records = CollectMeasurements(&bounds);
  auto number = [&] {
    if (!dc || !view) return;
    for (std::size_t i = 0; i < m_workPoints.size(); ++i) {
      const CPoint d = view->DocToDev(m_workPoints[i].x, m_workPoints[i].y);
      char n[16];
      const int len = std::snprintf(n, sizeof n, "%d", static_cast<int>(i + 1));
      dc->TextOut(d.x, d.y, n, len);
    }
  };
  number();
  const bool add = s_measurementDialog && s_measurementDialog(view, records);
  if (add && s_addTableText) {
    s_addTableText(view, MeasurementTable(records));
    if (view) view->InvalidateArea(nullptr, TRUE);
  } else if (view && !bounds.IsRectNull()) {
    bounds.NormalizeRect();
    bounds.InflateRect(12, 12);
    CRect d = view->DocToDevRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    d.NormalizeRect();
    view->InvalidateArea(&d, TRUE);
  }
  m_workPoints.clear();
}
