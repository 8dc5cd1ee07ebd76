/*
 * Turns mouse clicks into dimension elements of the document and previews them on the way. A
 * pointer position goes from client pixels to document units, may jump to a path node, and is
 * stored as P1, P2 or the vertex; A and B are then derived from these, and the finished set of
 * points goes into a new CLignesCotes handed to the document. The preview is drawn with a raster
 * operation that undoes itself on the second drawing, so the handlers draw it once with the old
 * state to erase it, change the state, and draw it again. The settings live in the tool, go into
 * new dimensions, and are read from and written to the profile under the same keys.
 */
#include "tools/effects/tool_marker_dim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "document/doc.h"
#include "document/fonts.h"
#include "platform/file.h"
#include "elements/shapes/dimension.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/profile.h"
#include "text/text_settings.h"
#include "view/view.h"

namespace {

constexpr const char* kSection = "LineCote";
// Snapping reach and the closeness below which an aligned dimension is
// written as a horizontal or vertical one: 0.1 inch.
constexpr int kNear = 1000;
constexpr int kArcPoints = 20;

// The cast drops the fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2.
CPoint Truncated(double x, double y) { return CPoint(static_cast<int>(x), static_cast<int>(y)); }

CRect BoundsOf(SElem* e) {
  CRect r;
  e->GetBounds(&r, TRUE);
  return r;
}

// The file name of a font path: what follows its last folder separator.
CString FileNamePart(const CString& name) {
  // ReverseFind gives -1 for a separator that does not occur, so the larger result is the last
  // separator of either sort. In "a\b/c" the results are 1 and 3, and Mid(4) leaves "c".
  const int cut = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
  return cut < 0 ? name : name.Mid(cut + 1);
}

// The IsDimensionLines test is what makes the static_cast valid, so it has to stay ahead of the
// call. f runs while the element list is being walked and must not add or remove elements.
template <class F>
void ForSelectedDimensions(SDoc* doc, F f) {
  if (!doc) return;
  for (SElem* e : doc->m_elements)
    if (!e->m_erased && e->IsSelected() && e->IsDimensionLines()) f(static_cast<CLignesCotes*>(e));
}

}  // namespace

SToolMarkerDim::SToolMarkerDim() : STool(kToolMarkerDim) { ResetFont(); }

SToolMarkerDim& MarkerDimTool() {
  // The lambda runs once, on the first call, so the overlay is registered a single time. It can
  // use t without a capture because t is static.
  static SToolMarkerDim& tool = []() -> SToolMarkerDim& {
    static SToolMarkerDim t;
    // The overlay uses the same operation as the mouse handlers: after a repaint the preview is on
    // screen once, and the next handler's first drawing erases it.
    SetToolOverlay(kToolMarkerDim, [](SView* view, CDC* dc) { t.DrawPreview(view, dc, R2_NOTXORPEN); });
    return t;
  }();
  return tool;
}

void SToolMarkerDim::ResetFont() {
  m_logFont = LOGFONTA{};
  m_logFont.lfHeight = 3000;
  m_logFont.lfWeight = 400;
  m_logFont.lfOutPrecision = 2;
  m_logFont.lfClipPrecision = 1;
  m_logFont.lfQuality = 2;
  m_logFont.lfPitchAndFamily = 18;
  std::strcpy(m_logFont.lfFaceName, "Arial");
}

// Sets the step to 0, after which DrawPreview draws nothing; a preview still on screen has to be
// erased before this call. The mode is left as it is.
void SToolMarkerDim::LoadSettings() {
  m_step = 0;
  m_a = m_b = m_p1 = m_p2 = m_v = CPoint(0, 0);
  // The decimals as the settings window offers them: a hand-edited or
  // damaged file's count is brought to the nearest, none below no decimals
  // and eight at most.
  m_precision = std::clamp(static_cast<int>(GetProfileInt(kSection, "Precision", 3)), 0, kMostDecimals);
  m_unit = static_cast<int>(GetProfileInt(kSection, "Unit", 1));
  m_writeUnit = static_cast<int>(GetProfileInt(kSection, "Add", 1));
  m_dynamic = static_cast<int>(GetProfileInt(kSection, "Dynamic", 1));
  // The profile holds whole ten-thousandths of an inch: 3000 gives 0.3. ChooseFont writes it with
  // the same factor.
  m_labelHeight = static_cast<int>(GetProfileInt(kSection, "Dimension", 3000)) / 10000.0;
  m_trueType = static_cast<int>(GetProfileInt(kSection, "TTpasSM", 1));
  const CString name = GetProfileString(kSection, "Name", "Arial");
  m_fontName = name;
  // Without this reset, the search below would start from the attributes of the font found by an
  // earlier load.
  ResetFont();
  if (m_trueType) {
    LOGFONTA wanted = m_logFont;
    std::memset(wanted.lfFaceName, 0, sizeof wanted.lfFaceName);
    // The cleared buffer and the limit of one less than its size keep the name terminated; a
    // longer name is cut.
    std::strncpy(wanted.lfFaceName, name.GetString(), sizeof wanted.lfFaceName - 1);
    ENUMLOGFONTEXA found{};
    bool known = FontServices().FindInstalledFont(wanted, &found) == 1;
    // The two searches report success differently, 1 for the first and 0 for the second. When both
    // fail, m_fontName keeps the profile's name while m_logFont stays at the defaults of
    // ResetFont.
    if (!known) known = FontServices().FindFontSubstitute(name, &found) == 0;
    if (known) {
      m_logFont = found.elfLogFont;
      m_fontName = CString(found.elfFullName);
    }
  } else {
    // The profile keeps a vector font's file name without its folder, as ChooseFont writes it, so
    // the folder is put back in front here.
    m_fontName = CDocFonts::VectorFontName(CDocFonts::VectorFontFolder() / PathFromCString(name));
  }
}

void SToolMarkerDim::NextStep() {
  switch (m_step) {
    case 0: m_step = 2; break;
    case 2: m_step = 3; break;
    case 3: m_step = 1; break;
    default: m_step = 0; break;
  }
}

CPoint SToolMarkerDim::SnapToNode(SView* view, CPoint p) const {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return p;
  // The nearest node end within reach, not the first one found: zoomed in,
  // the reach takes in every corner of a small shape, and each click must
  // still measure from the corner it was made on.
  CPoint nearest = p;
  // Starting at the reach makes one comparison do both jobs: a node exactly 1000 units away is not
  // taken, and of two equally near nodes the first stays.
  double best = kNear;
  for (SElem* e : doc->m_elements) {
    if (e->m_erased || !e->IsPath()) continue;
    CRect b;
    e->GetBounds(&b, FALSE);
    b.NormalizeRect();
    // Skips a path whose box, widened by the reach, does not hold p, before its nodes are walked.
    // With a left edge at 2000, a point at x = 900 is out and one at 1000 is still in.
    if (p.x < b.left - kNear || p.x > b.right + kNear || p.y < b.top - kNear || p.y > b.bottom + kNear) continue;
    const auto* path = static_cast<const EPath*>(e);
    size_t at = 0;
    for (int kind : path->m_kinds) {
      const int count = NodePointCount(kind);
      // Kinds and points are separate lists walked together. A kind without points, or one that
      // needs more points than are left, ends the walk of this path, as the later positions could
      // not be trusted.
      if (count == 0 || at + static_cast<size_t>(count) > path->m_points.size()) break;
      const CPoint end = path->m_points[at + static_cast<size_t>(count) - 1];
      at += static_cast<size_t>(count);
      // This test comes after the advance of at; moved before it, the nodes that follow would read
      // the wrong points.
      if (kind == kNodeQuadratic) continue;
      const double d = SCalcul::Distance(end.x, end.y, p.x, p.y);
      if (d < best) {
        best = d;
        nearest = end;
      }
    }
  }
  return nearest;
}

// Works in client pixels, so P1 is converted first. The callers snap the result afterwards, so a
// node within reach can still pull the point off the level or plumb line.
CPoint SToolMarkerDim::Constrained(SView* view, UINT flags, int x, int y) const {
  if (!(flags & MK_SHIFT) || !view) return CPoint(x, y);
  const CPoint p1 = view->DocToDev(m_p1.x, m_p1.y);
  if (IsAngleNearVertical(p1.x, p1.y, x, y)) return CPoint(p1.x, y);
  return CPoint(x, p1.y);
}

void SToolMarkerDim::PlaceThrough(CPoint c) {
  switch (m_mode) {
    case kHorizontal:
      m_a = CPoint(m_p1.x, c.y);
      m_b = CPoint(m_p2.x, c.y);
      break;
    case kVertical:
      m_a = CPoint(c.x, m_p1.y);
      m_b = CPoint(c.x, m_p2.y);
      break;
    default: {
      // The feet of the perpendiculars from P1 and P2 on the parallel to
      // P1P2 through c.
      double ps = 0, pi = 0, s = 0, i = 0;
      const int parallel = SCalcul::ParallelThroughInt(m_p1.x, m_p1.y, m_p2.x, m_p2.y, c.x, c.y, &ps, &pi);
      int k = SCalcul::PerpendicularThroughInt(m_p1.x, m_p1.y, m_p2.x, m_p2.y, m_p1.x, m_p1.y, &s, &i);
      CPoint a = m_p1, b = m_p2;
      // A result of 1 means the lines met in a point. For P1 (0,0), P2 (4000,0) and c (1000,500),
      // A becomes (0,500) and B (4000,500). If the first crossing fails, A and B fall back to P1
      // and P2 themselves.
      if (SCalcul::IntersectLinesInt(ps, pi, parallel, s, i, k, &a) == 1) {
        k = SCalcul::PerpendicularThroughInt(m_p1.x, m_p1.y, m_p2.x, m_p2.y, m_p2.x, m_p2.y, &s, &i);
        if (SCalcul::IntersectLinesInt(ps, pi, parallel, s, i, k, &b) != 1) b = m_p2;
      } else {
        a = m_p1;
      }
      m_a = a;
      m_b = b;
      break;
    }
  }
}

// P1 and P2 give only the directions; their own distances from the vertex play no part, so both
// arc ends lie on one radius. With the vertex at (0,0), P1 at (500,0) and r = 2000, A is (2000,0).
void SToolMarkerDim::PlaceOnSides(double r) {
  const double a = SCalcul::GetAngleInt(m_v.x, m_v.y, m_p1.x, m_p1.y);
  const double b = SCalcul::GetAngleInt(m_v.x, m_v.y, m_p2.x, m_p2.y);
  m_a = Truncated(m_v.x + r * std::cos(a), m_v.y + r * std::sin(a));
  m_b = Truncated(m_v.x + r * std::cos(b), m_v.y + r * std::sin(b));
}

// Takes over d: it is deleted when there is no document, otherwise it goes to the document.
void SToolMarkerDim::Add(SView* view, CLignesCotes* d) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) {
    delete d;
    return;
  }
  // The old selection is cleared before d joins the document, so that d arrives as the selected
  // element. Its bounds are computed first because the repaint rectangle below is read from them.
  d->Select(TRUE);
  d->RecalcBounds(1);
  doc->ClearSelection();
  doc->AddElement(d, true);
  const CRect b = BoundsOf(d);
  doc->InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
}

void SToolMarkerDim::CreateLinear(SView* view) {
  int kind = m_mode;
  CPoint a = m_a, b = m_b;
  if (kind == kAligned) {
    // Nearly plumb or level measured points give a vertical or horizontal
    // dimension through the line placed.
    if (std::abs(a.x - b.x) <= kNear) {
      // A (5000,2000) and B (5600,9000) differ by 600 in x, so both ends move to x = 5000 and take
      // the heights of P1 and P2. When both differences are within reach, this vertical case wins.
      // The changes stay in the local copies.
      kind = kVertical;
      b = CPoint(a.x, m_p2.y);
      a = CPoint(a.x, m_p1.y);
    } else if (std::abs(a.y - b.y) <= kNear) {
      kind = kHorizontal;
      b = CPoint(m_p2.x, a.y);
      a = CPoint(m_p1.x, a.y);
    }
  }
  auto* d = new CLignesCotes;
  d->m_kind = kind;
  d->SetLabelFont(m_trueType, m_fontName, &m_logFont);
  d->m_textHeight = m_labelHeight;
  // On each side the end of the dimension line comes before its measured point: A, P1, then B, P2.
  d->SetLinear(a.x, a.y, m_p1.x, m_p1.y, b.x, b.y, m_p2.x, m_p2.y, m_unit, m_writeUnit, m_precision, m_dynamic);
  Add(view, d);
}

void SToolMarkerDim::CreateAngular(SView* view) {
  auto* d = new CLignesCotes;
  d->SetLabelFont(m_trueType, m_fontName, &m_logFont);
  d->m_textHeight = m_labelHeight;
  d->SetAngular(m_v.x, m_v.y, m_a.x, m_a.y, m_p1.x, m_p1.y, m_b.x, m_b.y, m_p2.x, m_p2.y, m_unit, m_writeUnit,
                m_precision, m_dynamic, m_arcClockwise);
  Add(view, d);
}

void SToolMarkerDim::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  if (!view) return;
  // Has to run before any point or the step changes: the lines and their drawing direction depend
  // on both, and other pixels would not cancel out.
  DrawPreview(view, dc, R2_NOTXORPEN);
  const CPoint pointer = view->DevToDoc(x, y);
  if (m_mode != kAngular) {
    // The linear modes advance first, so the cases below name the step being entered; the angular
    // branch advances after its switch, and its cases name the step being left.
    NextStep();
    switch (m_step) {
      case 2:
        m_p1 = SnapToNode(view, pointer);
        m_p2 = m_a = m_b = m_p1;
        break;
      case 3: {
        const CPoint c = Constrained(view, flags, x, y);
        m_p2 = SnapToNode(view, view->DevToDoc(c.x, c.y));
        break;
      }
      default:
        // Reached with step 1, on the third click. The step is then set to 0 by hand, since this
        // branch has no later NextStep.
        PlaceThrough(pointer);
        CreateLinear(view);
        m_step = 0;
        break;
    }
  } else {
    switch (m_step) {
      case 0:
        m_v = SnapToNode(view, pointer);
        m_p1 = m_p2 = m_a = m_b = m_v;
        break;
      case 2:
        m_p1 = SnapToNode(view, pointer);
        m_p2 = m_a = m_b = m_p1;
        break;
      case 3:
        m_p2 = SnapToNode(view, pointer);
        // Until the radius is chosen, the arc passes through the second side's point.
        PlaceOnSides(SCalcul::Distance(m_v.x, m_v.y, m_p2.x, m_p2.y));
        break;
      default:
        PlaceOnSides(SCalcul::Distance(m_v.x, m_v.y, pointer.x, pointer.y));
        // The turn from A through the pointer to B decides which of the two arcs is meant, so A
        // and B must already be placed for this pointer.
        m_arcClockwise = SCalcul::IsClockwiseTurnInt(m_a.x, m_a.y, pointer.x, pointer.y, m_b.x, m_b.y);
        CreateAngular(view);
        break;
    }
    NextStep();
  }
  DrawPreview(view, dc, R2_NOTXORPEN);
}

void SToolMarkerDim::OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDblClk(view, dc, flags, x, y);
  // Erases while the step still tells what was drawn; LoadSettings then ends the gesture.
  DrawPreview(view, dc, R2_NOTXORPEN);
  LoadSettings();
}

void SToolMarkerDim::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (!view) return;
  DrawPreview(view, dc, R2_NOTXORPEN);
  const CPoint pointer = view->DevToDoc(x, y);
  if (m_mode != kAngular) {
    if (m_step == 2) {
      const CPoint c = Constrained(view, flags, x, y);
      m_p2 = SnapToNode(view, view->DevToDoc(c.x, c.y));
      // Before the third click the dimension line runs through the middle of P1 and P2. For P1
      // (0,0) and P2 (4000,2000) in horizontal mode, A is (0,1000) and B (4000,1000).
      const CPoint m((m_p1.x + m_p2.x) / 2, (m_p1.y + m_p2.y) / 2);
      if (m_mode == kHorizontal) {
        m_a = CPoint(m_p1.x, m.y);
        m_b = CPoint(m_p2.x, m.y);
      } else if (m_mode == kVertical) {
        m_a = CPoint(m.x, m_p1.y);
        m_b = CPoint(m.x, m_p2.y);
      } else {
        m_a = m_p1;
        m_b = m_p2;
      }
    } else if (m_step == 3) {
      PlaceThrough(pointer);
    }
  } else if (m_step == 2) {
    m_p1 = SnapToNode(view, pointer);
    m_p2 = m_a = m_b = m_p1;
  } else if (m_step == 3) {
    m_p2 = SnapToNode(view, pointer);
    PlaceOnSides(SCalcul::Distance(m_v.x, m_v.y, m_p2.x, m_p2.y));
  } else if (m_step == 1) {
    PlaceOnSides(SCalcul::Distance(m_v.x, m_v.y, pointer.x, pointer.y));
    m_arcClockwise = SCalcul::IsClockwiseTurnInt(m_a.x, m_a.y, pointer.x, pointer.y, m_b.x, m_b.y);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
  DrawPreview(view, dc, R2_NOTXORPEN);
}

void SToolMarkerDim::Deactivate(SView* view, CDC* dc) { DrawPreview(view, dc, R2_NOTXORPEN); }

// With R2_NOTXORPEN a second call with unchanged state, view and scale restores the pixels of the
// first. The pens, brush and operation of the dc are put back before the local pens are destroyed.
void SToolMarkerDim::DrawPreview(SView* view, CDC* dc, int rop) {
  if (m_step == 0 || !view || !dc) return;
  const int savedRop = dc->SetROP2(rop);
  CGdiObject* savedBrush = dc->SelectStockObject(NULL_BRUSH);
  CPen dashed(PS_DASH, 1, RGB(0, 0, 128));
  CPen* savedPen = dc->SelectObject(&dashed);
  auto line = [&](std::initializer_list<CPoint> points) {
    bool first = true;
    for (const CPoint& p : points) {
      const CPoint d = view->DocToDev(p.x, p.y);
      if (first)
        dc->MoveTo(d.x, d.y);
      else
        dc->LineTo(d.x, d.y);
      first = false;
    }
  };
  // The lines that reach the pointer start there, so that their dashes
  // start under it: the second point while it is being placed (the end of
  // the measured line and of its extension line, or of an angle's side);
  // the dimension line, once placed through the pointer, sends the
  // extension lines from there.
  if (m_mode != kAngular && m_step == 2) {
    line({m_b, m_a});
    line({m_p2, m_b});
    line({m_a, m_p1});
  } else if (m_mode != kAngular) {
    line({m_a, m_b});
    line({m_b, m_p2});
    line({m_a, m_p1});
  } else if (m_step == 2) {
    line({m_p1, m_v});
  } else {
    line({m_v, m_p1, m_a});
    if (m_step == 3)
      line({m_b, m_p2, m_v});
    else
      line({m_v, m_p2, m_b});
    CPointArray arc;
    SCalcul::FlattenArcByCount(m_v.x, m_v.y, m_a.x, m_a.y, m_b.x, m_b.y, m_arcClockwise, arc, kArcPoints);
    if (!arc.empty()) {
      CPen solid(PS_SOLID, 1, RGB(128, 0, 0));
      dc->SelectObject(&solid);
      std::vector<POINT> device;
      device.reserve(arc.size());
      for (const CPoint& p : arc) {
        const CPoint d = view->DocToDev(p.x, p.y);
        device.push_back({d.x, d.y});
      }
      dc->Polyline(device.data(), static_cast<int>(device.size()));
      // The solid pen must leave the dc before its scope ends, since a GDI pen should not be
      // deleted while selected.
      dc->SelectObject(&dashed);
    }
  }
  dc->SelectObject(savedPen);
  if (savedBrush) dc->SelectObject(savedBrush);
  dc->SetROP2(savedRop);
}

bool SToolMarkerDim::EditSettings(SView* view) {
  Settings s{m_precision, m_unit, m_writeUnit, m_dynamic};
  // The dialog edits a copy, so a cancel changes nothing. The first test matters because calling
  // an empty std::function throws.
  if (!m_settingsDialog || !m_settingsDialog(s)) return false;
  m_precision = s.precision;
  m_unit = s.unit;
  m_writeUnit = s.writeUnit;
  m_dynamic = s.dynamic;
  if (view) {
    ForSelectedDimensions(view->GetDocument(), [&](CLignesCotes* d) {
      d->m_decimals = m_precision;
      d->m_dynamicMeasure = m_dynamic;
      d->m_includeUnit = m_writeUnit;
      d->m_unit = m_unit;
      d->RecalcBounds(1);
    });
  }
  WriteProfileInt(kSection, "Precision", m_precision);
  WriteProfileInt(kSection, "Unit", m_unit);
  WriteProfileInt(kSection, "Add", m_writeUnit);
  WriteProfileInt(kSection, "Dynamic", m_dynamic);
  return true;
}

bool SToolMarkerDim::ChooseFont(SView* view) {
  // The unit is passed for display and is not read back.
  FontChoice f{m_labelHeight, m_trueType, m_fontName, m_logFont, m_unit};
  if (!m_fontDialog || !m_fontDialog(f)) return false;
  m_labelHeight = f.height;
  m_trueType = f.trueType;
  m_fontName = f.name;
  m_logFont = f.logFont;
  if (view) {
    SDoc* doc = view->GetDocument();
    const bool tracker = GetCurrentToolId() == kToolSel;
    // The tracker is taken down before the bounds of selected elements change and rebuilt from the
    // new ones.
    if (tracker) view->RemoveTracker();
    ForSelectedDimensions(doc, [&](CLignesCotes* d) {
      CRect b = BoundsOf(d);
      // Both the old and the new bounds are invalidated, because a smaller label would otherwise
      // leave remains of the larger one.
      doc->InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
      d->SetLabelFont(m_trueType, m_fontName, &m_logFont);
      d->m_textHeight = m_labelHeight;
      d->RecalcBounds(1);
      b = BoundsOf(d);
      doc->InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
    });
    if (tracker) view->RebuildTracker();
  }
  // The fraction is cut off: 0.12345 is stored as 1234.
  WriteProfileInt(kSection, "Dimension", static_cast<int>(m_labelHeight * 10000.0));
  WriteProfileInt(kSection, "TTpasSM", m_trueType);
  WriteProfileString(kSection, "Name", (m_trueType ? m_fontName : FileNamePart(m_fontName)).GetString());
  return true;
}
