#include "tools/effects/tool_espacement.h"

#include <algorithm>
#include <cmath>

#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/elem.h"
#include "elements/shapes/superpath.h"
#include "geometry/scalcul.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "text/text_line.h"
#include "tools/effects/tool_tex.h"
#include "view/view.h"

namespace {

constexpr UINT kStrAddPoint = 2638;  // the undo label of a spacing change
constexpr double U = kTextResolution;

double RoundedInches(double v) {
  double r = static_cast<float>(v);
  SCalcul::RoundDecimals(&r, GetViewSettings().precision);
  return r;
}

}  // namespace

SToolEspacement::SToolEspacement() : STool(kToolEspacement) {}

SToolEspacement& SpacingTool() {
  static SToolEspacement& tool = []() -> SToolEspacement& {
    static SToolEspacement t;
    SetToolOverlay(kToolEspacement, [](SView* view, CDC* dc) { t.DrawOverlay(view, dc, 1); });
    return t;
  }();
  return tool;
}

// ---------------------------------------------------------------- records

void SToolEspacement::TakeHandlePoints() {
  if (!m_text) return;
  CRect b;
  m_text->GetBounds(&b, FALSE);
  m_linePoint = CPoint(ElemLeft(b), ElemBottom(b));
  // A text along a path: the letter handle hangs below the corner of the
  // compound path, its path and shown text as they are now.
  if (m_compound) m_compound->GetTotalBounds(&b, 1, FALSE);
  m_letterPoint = CPoint(ElemRight(b), ElemBottom(b));
}

void SToolEspacement::StorePanelValues() {
  m_width = RoundedInches(GetSelectedWidth() / U);
  m_gap = HasSingleLineSelected() ? RoundedInches(GetSelectedGap()) : 0.0;
}

void SToolEspacement::BuildRecords(ETextLine* text, int rebuildLines, int keepPoints) {
  if (!text) return;
  m_text = text;
  StorePanelValues();
  m_chars.clear();
  if (rebuildLines) m_lines.clear();
  m_lineCount = text->GetLineCount();
  m_widestCount = text->GetLineLength(text->GetRightmostLine());
  if (!keepPoints) TakeHandlePoints();
  int line = 1, lineStart = 1;
  for (int i = 0; i < text->GetCount() && line <= m_lineCount; ++i) {
    const CCaractere& c = text->Char(i);
    CSpacing r;
    ETextLine::GetCharOrigin(c, r.anchorX, r.anchorY);
    r.handleX = std::trunc(r.anchorX);
    r.handleY = std::trunc(r.anchorY);
    r.drawable = text->IsDrawableChar(c);
    r.lineStart = lineStart;
    r.line = line;
    if (rebuildLines && lineStart) m_lines.push_back(r);
    if (c.code == kCodeReturn) {
      ++line;
      lineStart = 1;
    } else {
      lineStart = 0;
    }
    m_chars.push_back(r);
    if (c.code == kCodePlaceholder) break;
  }
  if (!rebuildLines) {
    // The kept line records (their selection) follow their lines.
    for (const CSpacing& r : m_chars) {
      if (!r.lineStart || r.line < 1 || r.line > static_cast<int>(m_lines.size())) continue;
      CSpacing& l = m_lines[static_cast<std::size_t>(r.line - 1)];
      const int selected = l.selected;
      l = r;
      l.selected = selected;
    }
  }
}

int SToolEspacement::GetSelectedWidth() {
  if (!m_text) return 0;
  int widest = 0;
  for (std::size_t n = 0; n < m_lines.size(); ++n) {
    if (!m_lines[n].selected) continue;
    const int start = m_text->LineStartIndex(static_cast<int>(n) + 1);
    if (start < 0) continue;
    CRect box = m_text->GetLineBox(start);
    box.NormalizeRect();
    widest = std::max(widest, static_cast<int>(box.Width()));
  }
  if (widest > 0) return widest;
  CRect b;
  m_text->GetBounds(&b, FALSE);
  b.NormalizeRect();
  return static_cast<int>(b.Width());
}

double SToolEspacement::GetSelectedGap() {
  const int line = LastSelectedLine();
  if (!m_text || line < 1) return 0.0;
  const double h = m_text->LineTallestScale(line);
  if (line >= m_lineCount) return h * (m_text->m_lineSpacing - 1);
  const double next = m_text->LineTallestScale(line + 1);
  const int a = m_text->LineStartIndex(line), b = m_text->LineStartIndex(line + 1);
  if (a < 0 || b < 0) return 0.0;
  return ETextLine::CharOriginDistance(m_text->Char(a), m_text->Char(b)) / U - next;
}

bool SToolEspacement::HasSingleLineSelected() const {
  int n = 0;
  for (const CSpacing& r : m_lines) n += r.selected ? 1 : 0;
  return n == 1;
}

int SToolEspacement::LastSelectedLine() const {
  for (int i = static_cast<int>(m_lines.size()) - 1; i >= 0; --i)
    if (m_lines[static_cast<std::size_t>(i)].selected) return i + 1;
  return 0;
}

bool SToolEspacement::AnyCharacterSelected() const {
  for (const CSpacing& r : m_chars)
    if (r.selected) return true;
  return false;
}

double SToolEspacement::GetCharSpan() const {
  if (m_chars.empty()) return 0.0;
  double lo = m_chars.front().handleX, hi = lo;
  for (const CSpacing& r : m_chars) {
    lo = std::min(lo, r.handleX);
    hi = std::max(hi, r.handleX);
  }
  return hi - lo;
}

double SToolEspacement::GetArcSpan(double cx, double cy) const {
  if (m_chars.size() < 2) return 0.0;
  auto angle = [&](const CSpacing& r) {
    double a = SCalcul::GetAngleInt(static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(r.handleX),
                                    static_cast<int>(r.handleY));
    if (a > M_PI) a = 2 * M_PI - a;
    return a;
  };
  double sum = 0, previous = angle(m_chars.front());
  for (std::size_t i = 1; i < m_chars.size(); ++i) {
    const double a = angle(m_chars[i]);
    sum += std::fabs(a - previous);
    previous = a;
  }
  return sum != 0 ? SCalcul::RadToDeg(sum) : 0.0;
}

int SToolEspacement::HitCharacter(SView* view, int x, int y) {
  if (!m_text || !view) return -1;
  int best = -1;
  double bestDistance = 10.0;
  for (std::size_t i = 0; i < m_chars.size(); ++i) {
    const CPoint p = view->DocToDev(static_cast<int>(m_chars[i].handleX), static_cast<int>(m_chars[i].handleY));
    const double d = SCalcul::Distance(x, y, p.x, p.y);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  if (best >= 0) m_chars[static_cast<std::size_t>(best)].selected ^= 1;
  return best;
}

int SToolEspacement::HitLine(SView* view, int x, int y) {
  if (!m_text || !view) return -1;
  int best = -1;
  double bestDistance = 10.0;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    const CPoint p = view->DocToDev(static_cast<int>(m_lines[i].handleX), static_cast<int>(m_lines[i].handleY));
    const double d = SCalcul::Distance(x, y, p.x - 10, p.y - 15);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  if (best >= 0) m_lines[static_cast<std::size_t>(best)].selected ^= 1;
  return best;
}

CRect SToolEspacement::LetterHandleHitBox(SView* view, CPoint point) {
  const CPoint p = view->DocToDev(point.x, point.y);
  return CRect(p.x - 3, p.y + 9, p.x + 16, p.y + 26);
}

CRect SToolEspacement::LineHandleHitBox(SView* view, CPoint point) {
  const CPoint p = view->DocToDev(point.x, point.y);
  return CRect(p.x - 3, p.y + 9, p.x + 10, p.y + 26);
}

// ---------------------------------------------------------------- drawing

void SToolEspacement::DrawLetterHandle(SView* view, CDC* dc, CPoint point) {
  const CPoint p = view->DocToDev(point.x, point.y);
  dc->Rectangle(p.x, p.y + 16, p.x + 4, p.y + 22);
  for (int x : {5, 7, 9}) {
    dc->MoveTo(p.x + x, p.y + 12);
    dc->LineTo(p.x + x, p.y + 26);
  }
  const POINT arrow[3] = {{p.x + 11, p.y + 14}, {p.x + 16, p.y + 19}, {p.x + 11, p.y + 24}};
  dc->Polygon(arrow, 3);
}

void SToolEspacement::DrawLineHandle(SView* view, CDC* dc, CPoint point) {
  const CPoint p = view->DocToDev(point.x, point.y);
  dc->MoveTo(p.x + 4, p.y + 11);
  dc->LineTo(p.x + 10, p.y + 11);
  dc->LineTo(p.x + 10, p.y + 14);
  dc->LineTo(p.x + 4, p.y + 14);
  dc->LineTo(p.x + 4, p.y + 11);
  for (int y : {15, 17, 19}) {
    dc->MoveTo(p.x - 2, p.y + y);
    dc->LineTo(p.x + 16, p.y + y);
  }
  const POINT arrow[3] = {{p.x, p.y + 21}, {p.x + 7, p.y + 26}, {p.x + 14, p.y + 21}};
  dc->Polygon(arrow, 3);
}

void SToolEspacement::DrawMarkers(SView* view, CDC* dc) {
  CBrush filled(RGB(0, 0, 0));
  CBrush empty(dc->GetBkColor());
  for (const CSpacing& r : m_chars) {
    if (!r.drawable) continue;
    const CPoint p = view->DocToDev(static_cast<int>(r.handleX), static_cast<int>(r.handleY));
    CBrush* old = dc->SelectObject(r.selected ? &filled : &empty);
    dc->Rectangle(p.x - 5, p.y, p.x, p.y + 5);
    dc->SelectObject(old);
  }
  if (m_compound) return;
  for (const CSpacing& r : m_lines) {
    const CPoint p = view->DocToDev(static_cast<int>(r.handleX), static_cast<int>(r.handleY));
    CBrush* old = dc->SelectObject(r.selected ? &filled : &empty);
    dc->Rectangle(p.x - 10, p.y - 20, p.x, p.y - 10);
    dc->SelectObject(old);
  }
}

bool SToolEspacement::KeepLiveText(SView* view) {
  if (!m_text || !view) return false;
  SDoc* doc = view->GetDocument();
  bool live = false;
  bool renewed = false;
  if (doc)
    for (SElem* e : doc->m_elements) {
      if (e->m_erased) continue;
      if (m_compound) {
        if (e != m_compound) continue;
        // Undo and redo give the compound path new parts: the text shown
        // along the path is the one spaced.
        ETextLine* shown = m_compound->m_fittedText ? m_compound->m_fittedText->GetTextLine() : nullptr;
        live = shown != nullptr;
        if (live && shown != m_text) {
          m_text = shown;
          renewed = true;
        }
      } else if (e == m_text) {
        live = true;
      }
    }
  if (!live) {
    // The text left the drawing (erased, undone): nothing is spaced.
    m_text = nullptr;
    if (m_compound) WireframeMode = m_savedWireframe;
    m_compound = nullptr;
    m_chars.clear();
    m_lines.clear();
    return false;
  }
  // The text changed under the tool (undo, redo): fresh records.
  bool stale = renewed || m_chars.size() != static_cast<std::size_t>(m_text->GetCount());
  for (std::size_t i = 0; !stale && i < m_chars.size(); ++i) {
    double x, y;
    ETextLine::GetCharOrigin(m_text->Char(static_cast<int>(i)), x, y);
    stale = x != m_chars[i].anchorX || y != m_chars[i].anchorY;
  }
  if (stale && !m_dragged) {
    // The lines chosen stay chosen while the text keeps its lines, and the
    // panel shows the text as it now is: what it showed belongs to the
    // change undone, and a width typed next is measured from the text.
    std::vector<int> chosen;
    for (const CSpacing& r : m_lines) chosen.push_back(r.selected);
    BuildRecords(m_text, 1, 0);
    if (chosen.size() == m_lines.size())
      for (std::size_t n = 0; n < chosen.size(); ++n) m_lines[n].selected = chosen[n];
    StorePanelValues();
    if (m_onValues) m_onValues();
  }
  return true;
}

void SToolEspacement::DrawOverlay(SView* view, CDC* dc, int) {
  m_keyBusy = 0;  // the repaint a key asked for has come
  if (!view || !dc || !KeepLiveText(view)) return;
  if (m_chars.empty()) BuildRecords(m_text, 1, 0);
  if (!m_letterGrabbed && !m_lineGrabbed) TakeHandlePoints();
  const int saved = dc->SaveDC();
  dc->SetROP2(R2_NOTXORPEN);
  dc->SelectStockObject(BLACK_PEN);
  dc->SelectStockObject(NULL_BRUSH);
  DrawLetterHandle(view, dc, m_letterPoint);
  // Along a path only the letter handle is offered; the letters' markers
  // show while it is dragged.
  if (!m_compound || m_dragged) DrawMarkers(view, dc);
  dc->SelectStockObject(NULL_BRUSH);
  if (!m_compound) DrawLineHandle(view, dc, m_linePoint);
  dc->RestoreDC(saved);
}

// ---------------------------------------------------------------- life cycle

void SToolEspacement::AttachText(SView*, CDC*, int clear, ETextLine* text) {
  if (!text) return;
  m_text = text;
  if (clear) {
    m_chars.clear();
    m_lines.clear();
  }
  BuildRecords(text, 1, 0);
  if (m_lines.size() == 1) {
    m_lines.front().selected = 1;
    StorePanelValues();
  }
  if (m_onValues) m_onValues();
}

void SToolEspacement::AttachCompound(SView* view, CSuperPath* compound) {
  ETextLine* shown = compound && compound->m_fittedText ? compound->m_fittedText->GetTextLine() : nullptr;
  if (!shown) return;
  if (!m_compound) m_savedWireframe = WireframeMode;
  m_compound = compound;
  WireframeMode = true;
  AttachText(view, nullptr, 1, shown);
  if (view) view->InvalidateArea(nullptr, TRUE);
}

// The characters of a line after its letter spacing changed: each moves
// along its baseline by the growth of the gaps before it.
static void LayOutLine(ETextLine& t, int line, const std::vector<double>& before) {
  const int s = t.LineStartIndex(line);
  if (s < 0) return;
  double shift = 0;
  for (int j = s + 1; j < t.GetCount(); ++j) {
    const CCaractere& prev = t.Char(j - 1);
    if (prev.code == kCodeReturn) break;
    const double delta = prev.letterSpacing - before[static_cast<std::size_t>(j - 1)];
    const double d = ETextLine::CharDistance(prev, 0, 0, std::fabs(delta) * U, 0);
    shift += delta < 0 ? -d : d;
    if (shift != 0) {
      ETextLine::SlideCharAlongBaseline(t.Char(j), shift);
      t.RecalcCharBounds(j);
    }
  }
}

CRect SToolEspacement::SetCharacterSpacing(SView* view, double oldWidth, double newWidth) {
  CRect damage(0, 0, 0, 0);
  if (!KeepLiveText(view)) return damage;
  auto addBounds = [&] {
    CRect b;
    m_text->GetBounds(&b, TRUE);
    b.NormalizeRect();
    damage.UnionRect(damage, b);
  };
  // The width of the whole text (no line chosen): its bounds.
  auto textWidth = [&] {
    CRect b;
    m_text->GetBounds(&b, FALSE);
    b.NormalizeRect();
    return static_cast<double>(b.Width());
  };
  // The ink width of a line.
  auto lineWidth = [&](int line) {
    const int start = m_text->LineStartIndex(line);
    CRect ink = start >= 0 ? m_text->GetLineBox(start) : CRect();
    ink.NormalizeRect();
    return static_cast<double>(ink.Width());
  };
  // A line respaced until its ink is as wide as asked or, with whole, until
  // the whole text is.
  auto fit = [&](int line, bool whole) {
    addBounds();
    auto measure = [&] { return whole ? textWidth() : lineWidth(line); };
    // The spacing scales with the measured ink, which the glyphs' own side
    // bearings do not follow: a few rounds bring the line onto the width.
    double miss = std::fabs(measure() - newWidth * U);
    for (int round = 0; round < 6 && miss > 2; ++round) {
      std::vector<double> before;
      for (const CCaractere& c : m_text->Chars()) before.push_back(c.letterSpacing);
      const std::vector<CCaractere> kept = m_text->Chars();
      const double keptSpacing = m_text->m_letterSpacing;
      // The line measures its own ink; for the whole text it is asked to
      // grow or shrink by what the text's bounds lack.
      const double target = whole ? lineWidth(line) + newWidth * U - textWidth() : newWidth * U;
      m_text->FitLineWidth(oldWidth, target / U, line);
      LayOutLine(*m_text, line, before);
      m_text->RecalcBounds(1);
      const double now = std::fabs(measure() - newWidth * U);
      if (now >= miss) {
        // Squeezed past the point where the letters cross, the line grows
        // again (or the spacing can go no further): the round that brings
        // it no nearer is taken back.
        m_text->Chars() = kept;
        m_text->m_letterSpacing = keptSpacing;
        m_text->RecalcBounds(1);
        break;
      }
      miss = now;
    }
    m_text->RecalcBounds(1);
    addBounds();
  };
  if (m_text->m_circleRadius != 0) {
    // Round a circle the letters go round it, not along their baselines:
    // spread them until the ink is as wide as asked (the chord does not
    // follow the arc exactly, a few rounds bring it there).
    addBounds();
    int letters = 0;
    for (const CCaractere& c : m_text->Chars()) letters += m_text->IsDrawableChar(c) ? 1 : 0;
    const int gaps = std::max(1, letters - 1);
    m_text->RecalcBounds(1);
    double miss = std::fabs(newWidth * U - GetSelectedWidth());
    for (int round = 0; round < 12; ++round) {
      const double diff = newWidth * U - GetSelectedWidth();
      const int perGap = static_cast<int>(diff / gaps);
      if (std::fabs(diff) <= 2 || perGap == 0) break;
      // Past half the circle the ink narrows as the letters spread: the
      // round that brings it no nearer is taken back.
      const std::vector<CCaractere> kept = m_text->Chars();
      const double keptSpacing = m_text->m_letterSpacing;
      BuildRecords(m_text, 0, 1);
      ApplyCircleDrag(perGap);
      m_text->ApplySpacingHandles(view, nullptr, m_chars, GetArcSpan(m_text->m_circleX, m_text->m_circleY));
      m_text->RecalcBounds(1);
      const double now = std::fabs(newWidth * U - GetSelectedWidth());
      if (now >= miss) {
        m_text->Chars() = kept;
        m_text->m_letterSpacing = keptSpacing;
        m_text->RecalcBounds(1);
        break;
      }
      miss = now;
    }
    addBounds();
    BuildRecords(m_text, 0, 0);
    return damage;
  }
  bool any = false;
  for (std::size_t n = 0; n < m_lines.size(); ++n) {
    if (!m_lines[n].selected) continue;
    any = true;
    fit(static_cast<int>(n) + 1, false);
  }
  if (!any) {
    // No line chosen: the panel shows the whole text's width. Its widest
    // line is respaced to make the text that wide; the others keep their
    // spacing.
    int widest = 1;
    for (int n = 2; n <= m_text->GetLineCount(); ++n)
      if (lineWidth(n) > lineWidth(widest)) widest = n;
    fit(widest, true);
  }
  BuildRecords(m_text, 0, 0);
  return damage;
}

CRect SToolEspacement::SetLineSpacing(SView* view, double oldGap, double newGap) {
  CRect damage(0, 0, 0, 0);
  if (!KeepLiveText(view)) return damage;
  const int last = LastSelectedLine();
  if (last < 1) return damage;
  m_text->GetBounds(&damage, TRUE);
  damage.NormalizeRect();
  for (int f = last + 1; f <= m_lineCount; ++f) {
    CRect moved = m_text->ShiftLine(f, 0, (oldGap - newGap) * U);
    moved.NormalizeRect();
    damage.UnionRect(damage, moved);
  }
  m_text->RecalcBounds(1);
  CRect b;
  m_text->GetBounds(&b, TRUE);
  b.NormalizeRect();
  damage.UnionRect(damage, b);
  BuildRecords(m_text, 0, 0);
  return damage;
}

void SToolEspacement::Detach(SView* view) {
  if (m_text && view && KeepLiveText(view)) m_text->MoveCaretTo(view, -1);
  m_chars.clear();
  m_lines.clear();
  m_text = nullptr;
  if (m_compound) WireframeMode = m_savedWireframe;  // the outline view as it was
  m_compound = nullptr;
  m_letterGrabbed = m_lineGrabbed = m_dragged = m_charsMoved = m_keyBusy = 0;
  m_stepRecorded = 0;
  if (m_onDetach) m_onDetach();
}

void SToolEspacement::Deactivate(SView* view, CDC* dc) {
  STool::Deactivate(view, dc);
  const bool had = m_text != nullptr;
  Detach(view);
  if (had && view) view->InvalidateArea(nullptr, TRUE);
}

// ---------------------------------------------------------------- mouse

void SToolEspacement::ApplyCharacterDrag(int delta) {
  if (m_widestCount == 0) return;
  const int step = delta / m_widestCount;
  int k = 0;
  int line = 0;
  for (CSpacing& r : m_chars) {
    if (r.lineStart) {
      line = r.line;
      k = 0;
      continue;
    }
    if (r.line != line) continue;
    ++k;
    r.handleX = k * step + r.anchorX;
    r.handleY = r.anchorY;
  }
}

void SToolEspacement::ApplyLineDrag(int delta) {
  if (m_lineCount <= 1) return;
  const int step = delta / (m_lineCount - 1);
  for (CSpacing& r : m_chars) {
    if (r.line <= 1) continue;
    r.selected = 0;
    r.handleY = step * (r.line - 1) + r.anchorY;
  }
}

void SToolEspacement::ApplyCircleDrag(int dx) {
  if (!m_text || m_text->m_circleRadius == 0) return;
  for (CSpacing& r : m_chars) {
    r.handleX = std::trunc(r.anchorX);
    r.handleY = std::trunc(r.anchorY);
  }
  // The turn's sense follows the radius's sign: a text written reversed
  // (inside, reading the other way round) spreads to the right as well.
  m_text->RotateSpacingHandles(nullptr, 0, 0, dx, m_chars);
}

bool SToolEspacement::RespacePathText(SView* view, int delta) {
  if (!m_compound || !view || delta == 0) return false;
  ETextLine* source = m_compound->m_sourceText ? m_compound->m_sourceText->GetTextLine() : nullptr;
  if (!source || source->GetCount() < 2) return false;
  // The gaps of the line (the closing character adds none).
  int gaps = 0;
  for (int i = 1; i < source->GetCount(); ++i)
    if (source->Char(i).code != kCodePlaceholder && source->Char(i).code != kCodeReturn) ++gaps;
  if (gaps == 0) return false;
  // One inch of spacing is this long on the page at the letters' size.
  const double inch = ETextLine::CharDistance(source->Char(1), 0, 0, U, 0);
  if (inch == 0) return false;
  const double extra = 2.0 * delta / gaps / inch;
  std::vector<double> before;
  for (const CCaractere& c : source->Chars()) before.push_back(c.letterSpacing);
  for (CCaractere& c : source->Chars()) c.letterSpacing += extra;
  source->m_letterSpacing += extra;
  for (int n = 1; n <= source->GetLineCount(); ++n) LayOutLine(*source, n, before);
  source->RecalcBounds(1);
  RelayTextOnPath(*view, *m_compound);
  m_text = m_compound->m_fittedText ? m_compound->m_fittedText->GetTextLine() : nullptr;
  return m_text != nullptr;
}

void SToolEspacement::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  if (!KeepLiveText(view) || !m_text->IsTextLine()) {
    m_text = nullptr;
    return;
  }
  SDoc* doc = view->GetDocument();
  m_stepRecorded = 0;
  if (doc) {
    // Along a path the compound path changes (its source and shown texts).
    doc->SaveElementForUndo(m_compound ? static_cast<SElem*>(m_compound) : m_text, false, kStrAddPoint, true);
    m_stepRecorded = doc->m_undoStep;
  }
  // Along a path no letter or line is chosen: the letter handle alone.
  const int c = m_compound ? -1 : HitCharacter(view, x, y);
  const int l = m_compound ? -1 : HitLine(view, x, y);
  StorePanelValues();
  m_letterGrabbed = m_lineGrabbed = m_dragged = m_charsMoved = 0;
  if (m_onValues) m_onValues();
  if (l >= 0 || c >= 0) {
    view->InvalidateArea(nullptr, FALSE);
    if (l >= 0) return;
  }
  TakeHandlePoints();
  m_letterGrabbed = LetterHandleHitBox(view, m_letterPoint).PtInRect(CPoint(x, y)) ? 1 : 0;
  m_lineGrabbed = !m_compound && LineHandleHitBox(view, m_linePoint).PtInRect(CPoint(x, y)) ? 1 : 0;
  m_lastPointer = CPoint(x, y);
  m_pressPoint = view->DevToDoc(x, y);
}

void SToolEspacement::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnMouseMove(view, dc, flags, x, y);
  if (!m_text || !view || !(flags & MK_LBUTTON)) return;
  if (flags != MK_LBUTTON || (!m_letterGrabbed && !m_lineGrabbed)) {
    if (m_compound) return;  // no letter of a path text is dragged alone
    // A character marker under the pointer: the selected characters follow
    // it sideways (the look-up leaves the marker's state as it was).
    const int c = HitCharacter(view, x, y);
    if (c < 0) return;
    m_chars[static_cast<std::size_t>(c)].selected ^= 1;
    const int dx = view->DevToDoc(x, y).x - view->DevToDoc(m_lastPointer.x, m_lastPointer.y).x;
    m_lastPointer = CPoint(x, y);
    if (dx != 0) MoveSelectedCharacters(view, dx, 0, flags);
    return;
  }
  if (m_letterGrabbed) {
    const CPoint m = view->DevToDoc(x, y);
    m_letterPoint.x = m.x;
    if (m_compound) {
      // The letters are laid along the path again at the release.
    } else if (m_text->m_circleRadius != 0) {
      ApplyCircleDrag(m.x - m_pressPoint.x);
    } else {
      ApplyCharacterDrag(m.x - m_pressPoint.x);
    }
    m_lastPointer = CPoint(x, y);
    m_dragged = 1;
    view->InvalidateArea(nullptr, FALSE);
  } else if (m_lineGrabbed) {
    const CPoint m = view->DevToDoc(x, y);
    m_linePoint.y = m.y;
    m_lineOffset = view->DocToDev(m_pressPoint.x, m_pressPoint.y).y - y;
    m_lastPointer = CPoint(x, y);
    m_dragged = 1;
    ApplyLineDrag(m.y - m_pressPoint.y);
    view->InvalidateArea(nullptr, FALSE);
  }
}

void SToolEspacement::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  bool changed = m_text && view && m_charsMoved;
  if (m_text && view && (m_dragged || m_charsMoved)) {
    const int delta = view->DevToDoc(x, y).x - m_pressPoint.x;
    if (m_letterGrabbed && m_compound) {
      changed = RespacePathText(view, delta) || changed;
    } else if (m_letterGrabbed && m_text->m_circleRadius != 0) {
      // Round the circle: the markers where the release leaves them.
      ApplyCircleDrag(delta);
      if (delta != 0) {
        m_text->ApplySpacingHandles(view, dc, m_chars, GetArcSpan(m_text->m_circleX, m_text->m_circleY));
        changed = true;
      }
    } else if (m_letterGrabbed) {
      bool moved = false;
      for (const CSpacing& r : m_chars)
        if (!r.lineStart && r.handleX != r.anchorX) moved = true;
      if (moved) {
        m_text->ApplySpacingHandles(view, dc, m_chars, GetCharSpan());
        changed = true;
      }
    }
    if (m_lineGrabbed) {
      const CPoint m = view->DevToDoc(x, y);
      const int d = m.y - m_pressPoint.y;
      if (d != 0 && m_lineCount > 1) {
        m_text->SetLineSpacing(d, true);
        m_text->RecalcBounds(1);
        changed = true;
      }
    }
    BuildRecords(m_text, m_lines.size() > 1 ? 1 : 0, 0);
    StorePanelValues();
    m_text->SelectChar(m_text->m_caret);
    if (m_onValues) m_onValues();
  }
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc && m_stepRecorded) {
    // A press that changed nothing leaves no step behind.
    if (!changed && doc->m_undoStep == m_stepRecorded) {
      doc->RevertLastStep(view);
      // Put back, a compound path has new parts: take its shown text again.
      KeepLiveText(view);
    } else if (changed) {
      doc->SetModifiedFlag(TRUE);
    }
  }
  m_stepRecorded = 0;
  m_dragged = m_letterGrabbed = m_lineGrabbed = m_charsMoved = 0;
  if (view) view->InvalidateArea(nullptr, TRUE);
  STool::OnLButtonUp(view, dc, flags, x, y);
}

// ---------------------------------------------------------------- moving characters

void SToolEspacement::FollowChar(std::size_t i) {
  CSpacing& r = m_chars[i];
  ETextLine::GetCharOrigin(m_text->Char(static_cast<int>(i)), r.anchorX, r.anchorY);
  r.handleX = std::trunc(r.anchorX);
  r.handleY = std::trunc(r.anchorY);
}

void SToolEspacement::MoveSelectedCharacters(SView* view, int dx, int dy, UINT flags) {
  if (!m_text || !view) return;
  m_charsMoved = 1;
  const bool alone = (flags & MK_SHIFT) != 0;
  std::vector<bool> take(m_chars.size(), false);
  for (std::size_t i = 0; i < m_chars.size(); ++i) {
    if (!m_chars[i].selected || m_chars[i].lineStart) continue;
    take[i] = true;
    if (alone) continue;
    for (std::size_t j = i + 1; j < m_chars.size() && !m_chars[j].lineStart; ++j) take[j] = true;
  }
  for (std::size_t i = 0; i < m_chars.size(); ++i) {
    if (!take[i]) continue;
    m_text->TranslateChar(dx, dy, static_cast<int>(i));
    FollowChar(i);
  }
  m_text->RecalcBounds(1);
  TakeHandlePoints();
  view->InvalidateArea(nullptr, TRUE);
}

void SToolEspacement::NudgeSelectedCharacters(SView* view, int dx, int dy) {
  MoveSelectedCharacters(view, dx, dy, MK_SHIFT);
}

void SToolEspacement::RotateSelectedCharacters(SView* view, double degrees) {
  if (!m_text || !view) return;
  for (std::size_t i = 0; i < m_chars.size(); ++i) {
    if (!m_chars[i].selected || !m_chars[i].drawable) continue;
    CRect b = m_text->Char(static_cast<int>(i)).box;
    b.NormalizeRect();
    m_text->RotateCharAbout(static_cast<int>(i), degrees, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
    m_text->RecalcCharBounds(static_cast<int>(i));
    FollowChar(i);
  }
  m_text->RecalcBounds(1);
  TakeHandlePoints();
  view->InvalidateArea(nullptr, TRUE);
}

void SToolEspacement::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (m_keyBusy) return;  // one move per repaint
  STool::OnKeyDown(view, dc, key, repeat, flags);
  if (!view || !KeepLiveText(view) || !AnyCharacterSelected()) return;
  if (key < VK_LEFT || key > VK_DOWN) return;
  const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
  if (g_shiftDown && !horizontal) return;
  SDoc* doc = view->GetDocument();
  // Every key's change is a step of its own, and the drawing is changed.
  if (doc) doc->SaveElementForUndo(m_text, false, kStrAddPoint, true);
  const int n = static_cast<int>(std::max<UINT>(repeat, 1));
  if (g_shiftDown) {
    RotateSelectedCharacters(view, key == VK_LEFT ? -2.0 : 2.0);
  } else {
    m_keyBusy = 1;
    const int pixels = key == VK_LEFT || key == VK_UP ? -n : n;
    const CPoint o = view->DevToDoc(0, 0);
    const CPoint p = horizontal ? view->DevToDoc(pixels, 0) : view->DevToDoc(0, pixels);
    NudgeSelectedCharacters(view, horizontal ? p.x - o.x : 0, horizontal ? 0 : p.y - o.y);
  }
  if (doc) doc->SetModifiedFlag(TRUE);
  StorePanelValues();
  if (m_onValues) m_onValues();
}
