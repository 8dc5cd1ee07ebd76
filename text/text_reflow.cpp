// Line reflow: line metrics, line breaks, the height corrections of typing
// and deleting, and how characters enter the array.
#include <algorithm>
#include <cmath>

#include "color/pen_defaults.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "text/text_line.h"
#include "text/text_view.h"

namespace {

// Keeps line spacing and margins right as characters are typed, broken onto new lines or deleted.
// Lines are runs of m_chars ended by kCodeReturn, and the tallest character scales found in a line
// and its neighbours decide how far apart baselines stand. The Adjust methods and BreakLineAtCaret
// compare those scales before and after an edit, then translate the transforms and boxes of the
// characters that follow. Document y points up, so a negative dy lowers text. Most methods return
// the rectangle covering old and new positions for repainting, in document units unless a view
// converts it.
constexpr double R = kTextResolution;

// The vector of length `step` pointing down in the character's frame.
void DownVector(const CCaractere& c, double step, double& lx, double& ly) {
  // The second point lies far down the y axis so that rounding to whole units hardly disturbs the
  // direction.
  double ox = 0, oy = 0, px = 0, py = -10000;
  c.transform.TransformPoint(ox, oy);
  c.transform.TransformPoint(px, py);
  const CPoint A(static_cast<int>(ox), static_cast<int>(oy));
  CPoint B(static_cast<int>(px), static_cast<int>(py));
  const double dist = SCalcul::Distance(A.x, A.y, B.x, B.y);
  // B is pulled back or pushed out until it lies step away from A. With the origin at (500, 800),
  // an upright scale of 0.1 and step 300, B starts at (500, -200), 1000 away; extending by -700
  // gives (500, 500), so ly is -300.
  SCalcul::ExtendSegment(A.x, A.y, &B, step - dist);
  lx = B.x - ox;
  ly = B.y - oy;
}

// Offset that puts c where its baseline meets the left margin (the line
// through the first character's origin along its own y axis), moved by (lx, ly).
void MarginOffset(const CCaractere& first, const CCaractere& c, double lx, double ly, int& dx, int& dy) {
  const double fx = first.transform.m02, fy = first.transform.m12;
  // The point only gives the direction of the margin line, so either sign works. It must differ
  // from the origin, hence the fixed length when ly is 0.
  double mx = 0, my = ly != 0 ? -ly : -10000.0;
  first.transform.TransformPoint(mx, my);
  const double ox = c.transform.m02, oy = c.transform.m12;
  double bx = -10000, by = 0;
  c.transform.TransformPoint(bx, by);
  double X = ox, Y = oy;
  // Without a single crossing point, for instance when baseline and margin are parallel, the
  // character's own origin stands in and the offset is just (lx, ly).
  if (SCalcul::IntersectLinesThroughPoints(fx, fy, mx, my, ox, oy, bx, by, &X, &Y) != 1) {
    X = ox;
    Y = oy;
  }
  // The offset runs from c's present origin and loses its fraction. Upright, with the first origin
  // at (100, 1000), c at (400, 1000) and a step of (0, -300), the crossing is (100, 1000) and the
  // result (-300, -300).
  dx = static_cast<int>(X + lx - ox);
  dy = static_cast<int>(Y + ly - oy);
}

}  // namespace

// ---------------------------------------------------------------- line metrics

double ETextLine::LineTallestScale(int n, int* outIndex, int ignored, BOOL ignore) {
  // Line numbers count from 1 here, while LineOfIndex counts from 0, hence the + 1 in callers. For
  // a line that is not found, outIndex receives the negative index, which BreakLineAtCaret tests.
  const int i = LineStartIndex(n);
  if (outIndex) *outIndex = i;
  if (i < 0) return 0.0;
  // The first element counts even if it is the return or placeholder, so an empty line still has a
  // height. An ignored first element starts at -1.0, below any real scale.
  double best = (ignore && i == ignored) ? -1.0 : GetCharScale(Char(i));
  int j = i;
  const int count = GetCount();
  for (; j < count; ++j) {
    const CCaractere& c = m_chars[static_cast<std::size_t>(j)];
    if (c.code == kCodeReturn || c.code == kCodePlaceholder) break;
    if (ignore && j == ignored) continue;
    const double s = GetCharScale(c);
    // The strict comparison keeps the leftmost of equally tall characters.
    if (s > best) {
      best = s;
      if (outIndex) *outIndex = j;
    }
  }
  // Nothing but the ignored character stood before the terminator, so the terminator's own scale
  // gives the line its height.
  if (best == -1.0 && j < count) best = GetCharScale(m_chars[static_cast<std::size_t>(j)]);
  return best;
}

// Searches from the line start up to, but not including, i. When i is itself the line start, that
// element is the answer.
int ETextLine::TallestCharBefore(int i) {
  const int s = LineStartIndex(LineOfIndex(i) + 1);
  if (s < 0) return i;
  int result = s;
  double best = GetCharScale(Char(s));
  for (int j = s; j < i; ++j) {
    const double v = GetCharScale(Char(j));
    if (v > best) {
      best = v;
      result = j;
    }
  }
  return result;
}

// Here i is both input and output: it enters as the start of the search and leaves as the index of
// the tallest character. An index outside the array returns 0.0 and stays unchanged.
double ETextLine::TallestCharToLineEnd(int& i) {
  if (i > GetCount() - 1 || i < 0) return 0.0;
  double best = GetCharScale(Char(i));
  int idx = i;
  // The last array element is left out of the search; it counts only when i already points at it.
  for (int j = i; j < GetCount() - 1; ++j) {
    const CCaractere& c = m_chars[static_cast<std::size_t>(j)];
    if (c.code == kCodeReturn) break;
    const double v = GetCharScale(c);
    if (v > best) {
      best = v;
      idx = j;
    }
  }
  i = idx;
  return best;
}

// The fraction is dropped, so line steps built on this are whole document units.
int ETextLine::MeasureAlongCharY(const CCaractere& c, double d) {
  return static_cast<int>(CharDistance(c, 0, 0, 0, d));
}

// Measures the step in c's own frame, so its scale enlarges the spacing, then aims at the margin
// set by the first character. The array must not be empty, because Char(0) is read.
void ETextLine::NextLineOffset(const CCaractere& c, int& dx, int& dy) {
  const int step = MeasureAlongCharY(c, m_lineSpacing * R);
  double lx, ly;
  DownVector(c, step, lx, ly);
  MarginOffset(Char(0), c, lx, ly, dx, dy);
}

// ---------------------------------------------------------------- moving characters

CRect ETextLine::ShiftLine(int n, double dx, double dy) {
  // UnionRect ignores an empty rectangle, so starting from zero does not drag the document origin
  // into the damage.
  CRect damage(0, 0, 0, 0);
  if (dx == 0 && dy == 0) return damage;
  const int s = LineStartIndex(n);
  if (s < 0) return damage;
  Matrice t;
  t.SetTranslation(dx, dy);
  for (int k = s; k < GetCount(); ++k) {
    CCaractere& c = m_chars[static_cast<std::size_t>(k)];
    CRect old = c.box;
    old.NormalizeRect();
    damage.UnionRect(damage, old);
    // The translation is composed on the outside, so it acts in document units whatever the
    // character's rotation or scale.
    c.transform = ComposeMatrices(t, c.transform);
    c.box.OffsetRect(static_cast<int>(dx), static_cast<int>(dy));
    CRect b = c.box;
    b.NormalizeRect();
    damage.UnionRect(damage, b);
    // The return is moved before the loop ends, because it belongs to the line it closes.
    // ShiftChars with stopAtLineEnd leaves the return where it is.
    if (c.code == kCodeReturn) break;
  }
  return damage;
}

// Walks from i itself to the end of the array, or back to its start when forward is not set. With
// stopAtLineEnd off, returns are moved like other characters, which carries all following lines
// along.
CRect ETextLine::ShiftChars(int i, BOOL forward, BOOL stopAtLineEnd, double dx, double dy) {
  CRect damage(0, 0, 0, 0);
  Matrice t;
  t.SetTranslation(dx, dy);
  for (int k = i; k >= 0 && k < GetCount(); k += forward ? 1 : -1) {
    CCaractere& c = m_chars[static_cast<std::size_t>(k)];
    if (stopAtLineEnd && c.code == kCodeReturn) break;
    CRect old = c.box;
    old.NormalizeRect();
    damage.UnionRect(damage, old);
    c.transform = ComposeMatrices(t, c.transform);
    c.box.OffsetRect(static_cast<int>(dx), static_cast<int>(dy));
    CRect b = c.box;
    b.NormalizeRect();
    damage.UnionRect(damage, b);
  }
  return damage;
}

// ---------------------------------------------------------------- entering the array

void ETextLine::StoreCharAt(int index, CCaractere c) {
  // Returns and spaces get a small box at their origin, so they still add a non-empty rectangle to
  // the damage. c is a by-value copy, so the caller's record keeps its old box.
  if (c.code == kCodeReturn || c.code == kCodeSpace) {
    const int x = static_cast<int>(c.transform.m02), y = static_cast<int>(c.transform.m12);
    c.box = CRect(x, y, x + 2, y + 2);
  }
  BuildVlmGlyphPaths(&c);
  Char(index) = c;
}

void ETextLine::AppendChar(ElemView* view, CCaractere& c, CDC* dc, BOOL measure) {
  const bool box2 = c.code == kCodeReturn || c.code == kCodeSpace || c.code == kCodePlaceholder;
  if (!m_chars.empty()) {
    // Later characters take their pen colour, width, fill and letter spacing from the current last
    // one, so typing continues its look. Their lf is kept as the caller set it.
    const CCaractere& last = m_chars.back();
    c.storedIntA = m_reservedFlag;
    c.storedDouble = m_startHeightScale;
    c.flagWord = 0;
    c.storedInts[3] = 0;
    c.storedIntB = 0;
    c.penColor = last.penColor;
    c.penWidth = last.penWidth;
    c.rangeValue = last.rangeValue;
    c.fillColor = last.fillColor;
    c.letterSpacing = last.letterSpacing;
    c.sizeFactor = m_heightScale;
    c.storedD1 = c.originX;
    c.storedD2 = c.originY;
    if (box2) {
      const int x = static_cast<int>(c.transform.m02), y = static_cast<int>(c.transform.m12);
      c.box = CRect(x, y, x + 2, y + 2);
      c.box.NormalizeRect();
    }
    c.reservedScale = 1.0;
    c.previewPaths.RemoveAll();
    if (!c.trueType) BuildVlmGlyphPaths(&c);
    // The caller may skip measuring a TrueType character here; the first character of a text is
    // measured regardless.
    if (c.trueType && measure) {
      MeasureTrueTypeChar(view, dc, c, FALSE);
      ReleaseFont(dc);
    }
  } else {
    // With no neighbour to copy from, the style comes from the element's settings for new text,
    // and both anchors start at the insertion point.
    c.penColor = m_newPenColor;
    c.brushStyle = m_newBrushStyle;
    c.penWidth = m_newPenWidth;
    c.fillColor = m_newBrushColor;
    c.lf = m_lf;
    c.letterSpacing = TextSettings().letterSpacing;
    c.anchorX = c.secondX = m_insertion.x;
    c.anchorY = c.secondY = m_insertion.y;
    c.box = CRect(0, 0, 1, 1);
    c.reservedScale = 0.0;
    c.storedIntA = m_reservedFlag;
    c.storedDouble = m_startHeightScale;
    c.flagWord = 0;
    c.storedInts[3] = 0;
    c.storedIntB = 0;
    c.sizeFactor = m_heightScale;
    c.storedD1 = c.originX;
    c.storedD2 = c.originY;
    c.previewPaths.RemoveAll();
    if (!c.trueType) BuildVlmGlyphPaths(&c);
    if (c.trueType) {
      MeasureTrueTypeChar(view, dc, c, TRUE);
      ReleaseFont(dc);
    }
  }
  // This is a copy construction, so a pen style of 7 or more is stored as 0 while the caller's c
  // keeps it. Growth may also move the array, so references to its elements do not survive the
  // call.
  m_chars.push_back(c);
}

void ETextLine::CopyLastCharFont(CCaractere& c) {
  if (GetCount() <= 1) return;
  // Reads the element before the last one, so it expects the character being styled to be in the
  // array already.
  const CCaractere& prev = m_chars[m_chars.size() - 2];
  c.penColor = prev.penColor;
  c.lf = prev.lf;
}

// Copies the caret character's look into the shared current pen, brush and text settings. An
// invalid caret index leaves them untouched.
void ETextLine::StoreCaretCharStyle() {
  if (!IsValidIndex(m_caret)) return;
  const CCaractere& c = Char(m_caret);
  CurrentTextSettings& s = TextSettings();
  CurrentBrush.lbColor = c.fillColor;
  CurrentPen.lopnWidth.x = c.penWidth;
  CurrentPen.lopnColor = c.penColor;
  CurrentPen.lopnStyle = static_cast<UINT>(c.penStyle);
  CurrentBrush.lbStyle = static_cast<UINT>(c.brushStyle);
  CurrentBrush.lbHatch = static_cast<std::uint32_t>(c.brushHatch);
  s.heightScale = GetCharScale(c);
  s.transform = c.transform;
  s.fontName = c.fontName;
  s.fontKind = c.trueType ? 1 : 0;
  s.trueTypeFont = c.lf;
  s.wordSpacing = m_wordSpacing;
  s.slant = c.lf.lfItalic;
  m_curScriptState = c.scriptState;
}

void ETextLine::ApplyItalicShear(int oldItalic, const LOGFONTA& requested, int newItalic, LOGFONTA& current) {
  if (!requested.lfItalic) return;
  double k = 0;
  if (!oldItalic && newItalic)
    k = -0.2094;
  else if (oldItalic && !newItalic)
    k = 0.2094;
  else
    return;
  // Moving the origin to zero before the shear and back afterwards slants the glyph without
  // displacing it. The two angles are opposite, so one change undoes the other.
  const double x = m_currentTransform.m02, y = m_currentTransform.m12;
  Matrice to, shear, back;
  to.SetTranslation(-x, -y);
  shear.SetSkewX(k);
  back.SetTranslation(x, y);
  m_currentTransform = ComposeMatrices(back, ComposeMatrices(shear, ComposeMatrices(to, m_currentTransform)));
  current.lfItalic = 1;
}

// ---------------------------------------------------------------- line breaks

CRect ETextLine::BreakLineAtCaret(ElemView* view, CDC* dc, CCaractere& c) {
  SyncInsertionPoint();
  int& k = m_caret;
  // At the end of the text, the caret's element becomes the return and a new placeholder is
  // appended one line below. No existing line has to move, so the damage is empty.
  if (k == GetCount() - 1) {
    c.code = kCodeReturn;
    c.storedD1 = c.transform.m02;
    c.storedD2 = c.transform.m12;
    const int x = static_cast<int>(c.transform.m02), y = static_cast<int>(c.transform.m12);
    c.box = CRect(x, y, x + 1, y + 1);
    StoreCharAt(k, c);
    if (c.scriptState == 1 || c.scriptState == 2) {
      // A superscript or subscript should not set the baseline or size of the new line, so the
      // search goes back for a character in the normal state.
      for (int j = k; j >= 1; --j) {
        c = Char(j);
        if (c.scriptState == 0) break;
      }
    }
    int t = k;
    LineTallestScale(LineOfIndex(k) + 1, &t);
    if (t < 0) t = k;
    // The step is that of the line's tallest character; the place is the
    // left margin on the new placeholder's own baseline, one step lower.
    const int step = MeasureAlongCharY(Char(t), m_lineSpacing * kTextResolution);
    double lx, ly;
    DownVector(Char(t), step, lx, ly);
    int dx = 0, dy = 0;
    MarginOffset(Char(0), c, lx, ly, dx, dy);
    c.transform.m02 += dx;
    c.transform.m12 += dy;
    c.code = kCodePlaceholder;
    AppendChar(view, c, dc, TRUE);
    k = k + 1;
    return CRect(0, 0, 0, 0);
  }
  CRect damage(0, 0, 0, 0);
  c = Char(k);
  // b counts from 0, so b + 1 is this line for LineTallestScale, b + 2 the next and b the
  // previous. These heights must be read before InsertCharAt, which splits the line and renumbers
  // those below.
  const int b = LineOfIndex(k);
  const int lines = GetLineCount();
  const double big = LineTallestScale(b + 1);
  const double next = lines > b + 1 ? LineTallestScale(b + 2) : 0.0;
  const double prev = b >= 1 ? LineTallestScale(b) : 0.0;
  c.code = kCodeReturn;
  const int x = static_cast<int>(c.storedD1), y = static_cast<int>(c.storedD2);
  c.box = CRect(x, y, x + 1, y + 1);
  InsertCharAt(k, c);
  // The caret now stands on the character that opens the new line; the inserted return is at k -
  // 1.
  k = k + 1;
  const double left = GetCharScale(Char(TallestCharBefore(k - 1)));
  int r = k;
  const double right = TallestCharToLineEnd(r);
  if (big > left && b >= 1) {
    const double shift = big - std::max(left, prev);
    const int s = LineStartIndex(b + 1);
    if (s >= 0) damage.UnionRect(damage, ShiftChars(s, TRUE, FALSE, 0, shift * m_lineSpacing * R));
  }
  const double L = big * m_lineSpacing * R;
  double lx, ly;
  DownVector(Char(k), L, lx, ly);
  int dx = 0, dy = 0;
  MarginOffset(Char(0), Char(k), lx, ly, dx, dy);
  // Only the rest of the broken line takes the margin offset (dx, dy). Later lines already start
  // at the margin and move by the plain step further down.
  int end = k;
  while (end < GetCount() - 1 && Char(end).code != kCodeReturn) ++end;
  {
    Matrice t;
    t.SetTranslation(dx, dy);
    for (int j = k; j <= end; ++j) {
      CCaractere& ch = Char(j);
      CRect old = ch.box;
      old.NormalizeRect();
      damage.UnionRect(damage, old);
      ch.transform = ComposeMatrices(t, ch.transform);
      ch.box.OffsetRect(dx, dy);
      CRect nb = ch.box;
      nb.NormalizeRect();
      damage.UnionRect(damage, nb);
    }
  }
  // Later lines were spaced for the tall character if it exceeded the next line; that gap now
  // depends on the right part. With big 2, next 1 and right 1, the part after the break drops 2
  // line units but the lines below only 1.
  if (big > next) ly += (big - std::max(next, right)) * m_lineSpacing * R;
  if (end + 1 < GetCount()) damage.UnionRect(damage, ShiftChars(end + 1, TRUE, FALSE, lx, ly));
  damage.NormalizeRect();
  // Without a view the damage stays in document units; with one it becomes a device rectangle
  // widened by 10 on each side.
  if (!view) return damage;
  CRect dev = textview::DocToDevRectN(view, damage);
  dev.InflateRect(10, 10);
  return dev;
}

// ---------------------------------------------------------------- height corrections

namespace {
double Hi(double a, double b) { return std::max(a, b); }
// Gives the change in max(own, M), the gap to a neighbour of scale M, when a line goes from oldS
// to newS. From 1 to 3 beside 2 the gap grows by 1; from 3 to 1 it shrinks by 1; from 1 to 2
// beside 3 it stays the same.
double NeighbourDelta(double oldS, double newS, double M) {
  if (oldS < newS && Hi(M, oldS) < newS) return newS - Hi(M, oldS);
  if (oldS > newS) return Hi(newS, M) - Hi(oldS, M);
  return 0.0;
}
}  // namespace

CRect ETextLine::AdjustLinesForTypedChar(ElemView* /*view*/, CDC* /*dc*/, int index, CCaractere& c) {
  CRect damage(0, 0, 0, 0);
  const int n = LineOfIndex(index) + 1;
  const int lines = GetLineCount();
  const double oldS = LineTallestScale(n);
  // The element at index is left out and c's scale is put in its place, giving the height the line
  // will have with c in it.
  double newS = LineTallestScale(n, nullptr, index, TRUE);
  newS = std::max(newS, GetCharScale(c));
  if (oldS == newS) return damage;
  const double dprev0 = n > 1 ? NeighbourDelta(oldS, newS, LineTallestScale(n - 1)) : 0.0;
  double dnext = n < lines ? NeighbourDelta(oldS, newS, LineTallestScale(n + 1)) : 0.0;
  if (std::fabs(dprev0) + std::fabs(dnext) <= 0) return damage;
  double shift = dprev0 * m_lineSpacing * R;
  int startLine = n;
  if (n != 1) {
    // c is a separate record that the loop below does not reach, so it gets its shift through
    // m_currentTransform, which must stay level with the line.
    m_currentTransform.m12 -= shift;
    c.transform = m_currentTransform;
  } else if (lines > 1) {
    startLine = 2;
    shift = dnext * m_lineSpacing * R;
    dnext = 0;
  }
  const int s = LineStartIndex(startLine);
  if (s < 0) return damage;
  bool passedReturn = false;
  for (int j = s; j < GetCount(); ++j) {
    CCaractere& ch = Char(j);
    CRect old = ch.box;
    old.NormalizeRect();
    damage.UnionRect(damage, old);
    Matrice t;
    t.SetTranslation(0, -shift);
    ch.transform = ComposeMatrices(t, ch.transform);
    ch.box.OffsetRect(0, -static_cast<int>(shift));
    CRect nb = ch.box;
    nb.NormalizeRect();
    damage.UnionRect(damage, nb);
    if (!passedReturn && ch.code == kCodeReturn) {
      passedReturn = true;
      shift += dnext * m_lineSpacing * R;
    }
  }
  return damage;
}

CRect ETextLine::AdjustLinesForDeletedChar(ElemView* /*view*/, CDC* /*dc*/, int index, CCaractere& c) {
  CRect damage(0, 0, 0, 0);
  const int n = LineOfIndex(index) + 1;
  const int lines = GetLineCount();
  const double oldS = LineTallestScale(n);
  // Call this while the character is still in the array: oldS includes it and newS skips it. A
  // shorter line makes the differences negative, so the text below rises.
  const double newS = LineTallestScale(n, nullptr, index, TRUE);
  const double dprev = n > 1 ? NeighbourDelta(oldS, newS, LineTallestScale(n - 1)) : 0.0;
  const double dnext = n < lines ? NeighbourDelta(oldS, newS, LineTallestScale(n + 1)) : 0.0;
  if (std::fabs(dprev) + std::fabs(dnext) <= 0) return damage;
  double shift = dprev * m_lineSpacing * R;
  if (n != 1) {
    m_currentTransform.m12 -= shift;
    c.transform = m_currentTransform;
  }
  const int s = LineStartIndex(n);
  if (s < 0) return damage;
  bool passedReturn = false;
  // On the first line the shift is 0 until its return is passed, so its characters stay in place
  // and only the following lines move.
  for (int j = s; j < GetCount(); ++j) {
    CCaractere& ch = Char(j);
    CRect old = ch.box;
    old.NormalizeRect();
    damage.UnionRect(damage, old);
    Matrice t;
    t.SetTranslation(0, -shift);
    ch.transform = ComposeMatrices(t, ch.transform);
    ch.box.OffsetRect(0, -SCalcul::Round(shift));
    CRect nb = ch.box;
    nb.NormalizeRect();
    damage.UnionRect(damage, nb);
    if (!passedReturn && ch.code == kCodeReturn) {
      passedReturn = true;
      shift += dnext * m_lineSpacing * R;
    }
  }
  return damage;
}

CRect ETextLine::AdjustLinesForDeletedBreak(ElemView* /*view*/, CDC* /*dc*/, int k, double* outShift) {
  CRect damage(0, 0, 0, 0);
  double applied = 0;
  const int n = LineOfIndex(k) + 1;
  const int lines = GetLineCount();
  const double own = LineTallestScale(n, nullptr, k - 1, TRUE);
  const double prevx = n > 1 ? LineTallestScale(n - 1) : 0.0;
  const double nextx = n < lines ? LineTallestScale(n + 1) : 0.0;
  if (GetLineLength(n) > 0) {
    const double p = n > 1 ? LineTallestScale(n - 1) : LineTallestScale(n);
    const double q = LineTallestScale(n);
    const double e = std::max(p, q);
    // When the line holding k is taller than the one above, text from the line of k - 1 onward is
    // lowered by the difference. With scales 1 above and 3 here, that is 2 line units.
    if (p < e) {
      applied = -(e - p) * m_lineSpacing * R;
      const int s = LineStartIndex(LineOfIndex(k - 1) + 1);
      if (s >= 0) damage = ShiftChars(s, TRUE, FALSE, 0, applied);
    }
  } else {
    double d = std::max(prevx, own);
    if (d >= nextx) d = 2 * d - nextx;
    const int s = LineStartIndex(n);
    if (s >= 0) {
      // The positive value raises line n and everything after it, closing the space of the empty
      // line.
      applied = d * m_lineSpacing * R;
      damage = ShiftChars(s, TRUE, FALSE, 0, applied);
    }
  }
  // Reports the signed y shift, negative for down, or 0 when nothing moved, so the caller can
  // apply the same move elsewhere.
  if (outShift) *outShift = applied;
  return damage;
}
