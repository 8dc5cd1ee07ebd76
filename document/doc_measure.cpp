// The measurements of the selected paths and circles: length, surface and
// angle, numbered on screen, shown in a list and optionally added to the
// drawing as a table.

#include <cmath>
#include <cstdio>

#include "document/doc.h"
#include "document/doc_util.h"
#include "elements/display_settings.h"
#include "elements/shapes/circle.h"
#include "path/path.h"
#include "path/path_measurement.h"
#include "platform/gfx/dc.h"
#include "platform/strings.h"

using docutil::BoundsOf;
using docutil::IsLive;
using docutil::UniteSkipNull;

std::function<bool(DocView*, const std::vector<CMesureInfo>&)> SDoc::s_measurementDialog;
std::function<void(DocView*, const CString&)> SDoc::s_addTableText;

std::vector<CMesureInfo> SDoc::CollectMeasurements(CRect* bounds) {
  std::vector<CMesureInfo> records;
  m_workPoints.clear();
  CRect area;
  for (SElem* e : m_elements) {
    if (!IsLive(e) || !e->IsSelected()) continue;
    if (e->IsPath()) {
      AddMeasurement(*static_cast<EPath*>(e), records);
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
  // The column titles in the program's language ("Numéro", "Longueur",
  // "Surface", "Angle" in French), each from the column where the French
  // title stands, at least a blank apart.
  static constexpr UINT kTitles[] = {2302001, 2302002, 2302003, 2302004};
  static constexpr int kStarts[] = {0, 16, 35, 51};
  static constexpr const char* kFrench[] = {"Num\xE9ro", "Longueur", "Surface", "Angle"};
  CString text;
  for (int i = 0; i < 4; ++i) {
    CString title = LoadStringId(kTitles[i]);
    if (title.IsEmpty()) title = kFrench[i];
    if (i > 0) text += " ";
    while (text.GetLength() < kStarts[i]) text += " ";
    text += title;
  }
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
