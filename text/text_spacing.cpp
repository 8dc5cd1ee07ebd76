// Letter spacing (the spacing tool's handles, spans of lines), line
// alignment, justification and line spacing.
#include <algorithm>
#include <cmath>

#include "geometry/scalcul.h"
#include "platform/gfx/ttfont.h"
#include "text/text_line.h"
#include "text/vlm_font.h"

namespace {
constexpr double U = kTextResolution;
}

// ---------------------------------------------------------------- measuring

int ETextLine::GetLongestLine() {
  int best = 1, bestLength = 0;
  const int lines = GetLineCount();
  for (int n = 1; n <= lines; ++n) {
    const int len = GetLineLength(n);
    if (len > bestLength) {
      bestLength = len;
      best = n;
    }
  }
  return best;
}

// The unit depends on the layout: document units between the outermost character origins for
// straight text, degrees summed from character to character for text on a circle. Glyph widths are
// not added, so the last character counts only by its origin.
double ETextLine::GetTextSpan() {
  if (GetCount() < 2) return 0.0;
  if (m_circleRadius == 0) {
    double lo = Char(0).transform.m02, hi = lo;
    for (const CCaractere& c : m_chars) {
      lo = std::min(lo, c.transform.m02);
      hi = std::max(hi, c.transform.m02);
    }
    return hi - lo;
  }
  const int cx = static_cast<int>(m_circleX), cy = static_cast<int>(m_circleY);
  auto angle = [&](const CCaractere& c) {
    return SCalcul::GetAngleInt(cx, cy, static_cast<int>(c.transform.m02), static_cast<int>(c.transform.m12));
  };
  double prev = angle(Char(0)), sum = 0;
  for (int i = 1; i < GetCount(); ++i) {
    double a = angle(Char(i));
    if (a > M_PI) a = 2 * M_PI - a;
    sum += std::fabs(a - prev);
    prev = a;
  }
  return sum != 0 ? SCalcul::RadToDeg(sum) : 0.0;
}

// Takes one letter spacing per unit of the longest line's length off the span. On a circle the
// spacing is first turned from arc length into degrees to match GetTextSpan: a length of 1000 on a
// radius of 10000 is about 5.73 degrees.
double ETextLine::GetSpanWithoutSpacing() {
  const double L = GetLineLength(GetLongestLine());
  double p;
  if (m_circleRadius != 0)
    p = m_letterSpacing * U * 360.0 / (2 * M_PI * m_circleRadius);
  else
    p = CharDistance(m_current, 0, 0, m_letterSpacing * U, 0);
  return GetTextSpan() - L * p;
}

// Adds up the gaps of each line and returns the largest sum; line -1 looks at all lines. An extra
// above 0 is added to each spacing first, which lets ScaleLetterSpacing measure a text whose
// spacing is zero. When no line is found, the large negative start value comes back.
double ETextLine::GetMaxLineSpacing(int line, double extra) {
  double best = -2147483647.0;
  const int first = line == -1 ? 1 : line;
  const int last = line == -1 ? GetLineCount() : line;
  for (int n = first; n <= last; ++n) {
    const int s = LineStartIndex(n);
    if (s < 0) continue;
    double total = 0, lastContribution = 0;
    for (int i = s; i < GetCount(); ++i) {
      const CCaractere& c = Char(i);
      const double sp = c.letterSpacing;
      double v = extra > 0 ? CharDistance(c, 0, 0, (sp + extra) * U, 0) : CharDistance(c, 0, 0, sp * U, 0);
      // The sign is put back on the measured length, so that negative spacings lower the total.
      if (sp < 0) v = -v;
      total += v;
      lastContribution = v;
      if (c.code == kCodeReturn || c.code == kCodePlaceholder) break;
    }
    // The last character of the line, often its return or placeholder, has no gap that counts:
    // three contributions of 100 give 200.
    const double value = total - lastContribution;
    if (value > best) best = value;
  }
  return best;
}

// ---------------------------------------------------------------- the spacing tool

void ETextLine::RotateSpacingHandles(ElemView* /*view*/, int x, int /*y*/, double dx, std::vector<CSpacing>& handles) {
  const int d = std::abs(static_cast<int>(x + dx) - x);
  // Stops before the division by the radius below. A move of less than one whole unit changes
  // nothing either.
  if (d == 0 || m_circleRadius == 0) return;
  double step = SCalcul::DegToRad(d * 360.0 / (2 * M_PI * m_circleRadius));
  if (dx > 0) step = -step;
  double angle = 0;
  const int cx = static_cast<int>(m_circleX), cy = static_cast<int>(m_circleY);
  for (std::size_t i = 1; i < handles.size() && static_cast<int>(i) < GetCount(); ++i) {
    // The angle grows with each character, so all gaps open equally and the first character stays
    // put: a dx of 100 on a radius of 10000 gives steps of -0.01 radians, and the third character
    // turns by -0.02. Only the handles move here; the characters follow in ApplySpacingHandles.
    angle += step;
    const CCaractere& c = Char(static_cast<int>(i));
    CPoint p;
    SCalcul::RotatePoint(&p, cx, cy, static_cast<int>(c.transform.m02), static_cast<int>(c.transform.m12), angle);
    handles[i].handleX = p.x;
    handles[i].handleY = p.y;
  }
}

// Straight text derives a spacing for each character from its handle; text on a circle gets one
// spacing for all from span, and each character is turned to its handle.
void ETextLine::ApplySpacingHandles(ElemView* view, CDC* /*dc*/, std::vector<CSpacing>& handles, double span) {
  if (m_circleRadius == 0) {
    bool lineStart = true;
    int k = 1;
    for (int i = 0; i < GetCount() && i < static_cast<int>(handles.size()); ++i) {
      CCaractere& c = Char(i);
      if (lineStart) {
        lineStart = false;
        k = 1;
      } else {
        const double sp = c.letterSpacing;
        const double cur = CharDistance(c, 0, 0, sp * U, 0);
        // A handle's offset holds the changes of all gaps before it, so dividing by its place in
        // the line gives the change of one gap: offsets of 10, 20 and 30 each give 10.
        const double delta = (handles[static_cast<std::size_t>(i)].handleX - handles[static_cast<std::size_t>(i)].anchorX) / k;
        if (delta != 0) {
          double ns;
          if (cur != 0) {
            // Scales the spacing by the change in measured length: a gap of 100 at 0.12 that grows
            // by 10 becomes 0.132.
            ns = (cur + delta) * sp / cur;
          } else {
            // A gap of zero length gives no ratio, so the length that a spacing of 0.12 would have
            // serves as the measure.
            const double ref = CharDistance(c, 0, 0, 0.12 * U, 0);
            ns = ref != 0 ? delta * 0.12 / ref : sp;
          }
          c.letterSpacing = ns;
          if (i == 1) Char(0).letterSpacing = ns;
          c.transform.m02 = handles[static_cast<std::size_t>(i)].handleX;
          c.transform.m12 = handles[static_cast<std::size_t>(i)].handleY;
          ++k;
        }
      }
      if (c.code == kCodeReturn) lineStart = true;
    }
    // The loop passes over line heads, so they take their spacing from a neighbour here, before
    // the bounds are worked out again.
    CopyLineStartSpacing();
    RecalcBounds(1);
    MoveCaretTo(view, -1);
    return;
  }
  const double base = GetSpanWithoutSpacing();
  int n = GetLineLength(GetLongestLine());
  if (n == 0) n = 1;
  const double perGap = (span - base) / n;
  double unit = CharDistance(Char(0), 0, 0, 10000, 0);
  if (unit == 0) unit = 1;
  // Turns the degrees per gap into arc length, then into a spacing through the measured length of
  // 10000 units: 0.573 degrees on a radius of 10000 is an arc of about 100, and with a unit of
  // 10000 the spacing is 0.01.
  const double ns = (std::fabs(m_circleRadius) * 2 * M_PI * perGap / 360.0) / unit;
  const int cx = static_cast<int>(m_circleX), cy = static_cast<int>(m_circleY);
  for (int i = 1; i < GetCount() && i < static_cast<int>(handles.size()); ++i) {
    CCaractere& c = Char(i);
    // Both angles must be read before the transform changes below, since a0 comes from the
    // character's old origin.
    const double a0 = SCalcul::GetAngleInt(cx, cy, static_cast<int>(c.transform.m02), static_cast<int>(c.transform.m12));
    const double a1 = SCalcul::GetAngleInt(cx, cy, static_cast<int>(handles[static_cast<std::size_t>(i)].handleX),
                                           static_cast<int>(handles[static_cast<std::size_t>(i)].handleY));
    const double r = SCalcul::RadToDeg(a1 - a0);
    c.letterSpacing = ns;
    c.circleValue = r;
    c.anchorX = m_circleX;
    c.anchorY = m_circleY;
    Matrice to, rot, back;
    to.SetTranslation(-m_circleX, -m_circleY);
    rot.SetRotation(r);
    back.SetTranslation(m_circleX, m_circleY);
    // Applied from the inside out: the circle's centre goes to the origin, the character turns,
    // and the centre goes back.
    c.transform = ComposeMatrices(back, ComposeMatrices(rot, ComposeMatrices(to, c.transform)));
  }
  m_letterSpacing = ns;
  RecalcBounds(1);
  MoveCaretTo(view, -1);
}

void ETextLine::CopyLineStartSpacing() {
  const int lines = GetLineCount();
  for (int n = 1; n <= lines; ++n) {
    const int s = LineStartIndex(n);
    if (s < 0) continue;
    // A head takes the spacing of the character after it. A line of one character has none, so it
    // takes that of the character before it, at the end of the previous line.
    if (GetLineLength(n) > 1 && s + 1 < GetCount())
      Char(s).letterSpacing = Char(s + 1).letterSpacing;
    else if (s > 1)
      Char(s).letterSpacing = Char(s - 1).letterSpacing;
  }
}

// ---------------------------------------------------------------- alignment

void ETextLine::AlignCenterX(int x) {
  // The whole text moves as one block, while AlignCentre centres each line on x by itself.
  CRect b;
  GetBounds(&b, FALSE);
  const int cx = (ElemLeft(b) + ElemRight(b)) / 2;
  Move(0, 0, x - cx, 0);
}

void ETextLine::AlignCenterY(int y) {
  CRect b;
  GetBounds(&b, FALSE);
  const int cy = (ElemTop(b) + ElemBottom(b)) / 2;
  Move(0, 0, 0, y - cy);
}

void ETextLine::AlignLeft(int x, bool caretLineOnly) {
  // LineOfIndex counts lines from 0, GetLineRect and ShiftLine from 1, hence the + 1.
  const int first = caretLineOnly ? LineOfIndex(m_caret) + 1 : 1;
  const int last = caretLineOnly ? first : GetLineCount();
  for (int n = first; n <= last; ++n) {
    const CRect r = GetLineRect(n);
    ShiftLine(n, x - r.left, 0);
  }
}

void ETextLine::AlignRight(int x, bool caretLineOnly) {
  const int first = caretLineOnly ? LineOfIndex(m_caret) + 1 : 1;
  const int last = caretLineOnly ? first : GetLineCount();
  for (int n = first; n <= last; ++n) {
    const CRect r = GetLineRect(n);
    ShiftLine(n, x - r.right, 0);
  }
}

void ETextLine::AlignCentre(int x, bool caretLineOnly) {
  const int first = caretLineOnly ? LineOfIndex(m_caret) + 1 : 1;
  const int last = caretLineOnly ? first : GetLineCount();
  for (int n = first; n <= last; ++n) {
    const CRect r = GetLineRect(n);
    ShiftLine(n, x - (r.left + r.right) / 2, 0);
  }
}

int ETextLine::CountSpaces(int i) {
  int n = 0;
  for (int k = i; k < GetCount(); ++k) {
    const int code = Char(k).code;
    if (code == kCodeSpace) ++n;
    if (code == kCodeReturn) break;
  }
  return n;
}

void ETextLine::SpreadLine(int i, double extra) {
  for (int k = i; k < GetCount(); ++k) {
    const int code = Char(k).code;
    if (code == kCodeReturn) break;
    // One shift per space: k spaces take up k * extra, which is what JustifyLines reckons with.
    // Both this loop and CountSpaces stop at the return, so they see the same spaces.
    if (code == kCodeSpace) ShiftChars(k, TRUE, TRUE, extra, 0);
  }
}

void ETextLine::JustifyLines() {
  const int lines = GetLineCount();
  if (lines <= 1) return;
  CRect b;
  GetBounds(&b, FALSE);
  // The target width is taken once, before any line is spread, so all lines are fitted to the same
  // measure.
  const int W = ElemRight(b) - ElemLeft(b);
  for (int n = 1; n <= lines; ++n) {
    const int s = LineStartIndex(n);
    if (s < 0) continue;
    const int k = CountSpaces(s);
    if (k == 0) continue;
    const CRect box = GetLineBox(s);
    // The missing width is shared among the spaces: a line of 700 in a text of 1000 with 3 spaces
    // gets 100 at each. Lines without spaces, or already wide enough, stay as they are.
    const double e = static_cast<double>(W - (box.right - box.left)) / k;
    if (e > 0.001) SpreadLine(s, e);
  }
}

// The text moves as one block: its lines keep their places relative to one
// another, and only the vertical axis changes.
void ETextLine::AlignLinesTop(int y) {
  CRect b;
  GetBounds(&b, FALSE);
  Move(0, 0, 0, y - ElemTop(b));
}

void ETextLine::AlignLinesBottom(int y) {
  CRect b;
  GetBounds(&b, FALSE);
  Move(0, 0, 0, y - ElemBottom(b));
}

void ETextLine::SetLineSpacing(double value, bool spread) {
  if (m_chars.empty()) return;
  const Matrice& L = Char(0).transform;
  const int n = GetLineCount();
  double d;
  if (!spread) {
    d = L.m11 * value;
    m_lineSpacing -= d / U;
  } else {
    // With spread, value is the whole distance the last line moves: 300 over 4 lines gives a step
    // of 100. The max keeps a single line from dividing by zero.
    d = value / std::max(1, n - 1);
    if (L.m01 + L.m11 != 0)
      m_lineSpacing = (L.m11 * (m_lineSpacing * U - U) - d) / ((L.m01 + L.m11) * U) + 1;
    else
      m_lineSpacing = d;
  }
  // The first line stays and each later one moves a step further: 100, 200 and 300 in that
  // example.
  for (int k = 2; k <= n; ++k) ShiftLine(k, 0, (k - 1) * d);
}

void ETextLine::SetLineLetterSpacing(double spacing, int line) {
  const int first = line == -1 ? 1 : line;
  const int last = line == -1 ? GetLineCount() : line;
  for (int n = first; n <= last; ++n) {
    const int s = LineStartIndex(n);
    if (s < 0) continue;
    CCaractere& head = Char(s);
    head.letterSpacing = spacing;
    if (head.code == kCodePlaceholder) continue;
    if (head.code == kCodeReturn) {
      // An empty line has no gaps to move; its spacing is also handed to a placeholder right after
      // the return.
      if (s + 1 < GetCount() && Char(s + 1).code == kCodePlaceholder) Char(s + 1).letterSpacing = spacing;
      continue;
    }
    double acc = 0;
    for (int j = s + 1; j < GetCount(); ++j) {
      CCaractere& c = Char(j);
      // Each gap as a signed length: a negative spacing draws the letters
      // together.
      const auto gap = [&](double sp) { return std::copysign(CharDistance(c, 0, 0, std::fabs(sp) * U, 0), sp); };
      // Has to be worked out before c.letterSpacing is overwritten below, as it needs the old gap.
      const double delta = gap(spacing) - gap(c.letterSpacing);
      Matrice t;
      // Each letter moves by its own change plus those of all gaps before it: if every gap grows
      // by 50, the letters after the head move by 50, 100 and 150.
      t.SetTranslation(acc + delta, 0);
      c.transform = ComposeMatrices(t, c.transform);
      acc += delta;
      c.letterSpacing = spacing;
      if (c.code == kCodeReturn || c.code == kCodePlaceholder) break;
    }
  }
}

void ETextLine::ScaleLetterSpacing(double oldTotal, double newTotal, int line) {
  double f;
  if (oldTotal == 0) {
    // With no old total there is no ratio, so f becomes a spacing instead: if 0.12 everywhere
    // gives a total of 240, a new total of 480 needs 0.24. The loop assigns it where the old
    // spacing is zero.
    const double s = GetMaxLineSpacing(line, 0.12);
    f = s != 0 ? newTotal * 0.12 / s : 1.0;
  } else {
    f = newTotal / oldTotal;
  }
  const int s = line < 0 ? 0 : std::max(0, LineStartIndex(line));
  if (m_circleRadius == 0) {
    for (int j = s + 1; j < GetCount(); ++j) {
      CCaractere& prev = Char(j - 1);
      // Kept because prev is overwritten on the next line, while the return that closes the line
      // takes this unscaled value.
      const double before = prev.letterSpacing;
      if (prev.code != kCodeReturn) prev.letterSpacing = before == 0 ? f : before * f;
      CCaractere& c = Char(j);
      if (c.code == kCodeReturn) {
        c.letterSpacing = before;
        break;
      }
      if (c.code == kCodePlaceholder) c.letterSpacing = prev.letterSpacing;
    }
  } else {
    RecalcBounds(1);
  }
  CopyLineStartSpacing();
  SelectChar(m_caret);
}

void ETextLine::FitLineWidth(double currentWidth, double targetWidth, int line) {
  currentWidth *= 10000.0;
  targetWidth *= 10000.0;
  double s;
  if (line >= 0) {
    s = GetMaxLineSpacing(line, 0);
    const int start = LineStartIndex(line);
    if (start >= 0) {
      const CRect box = GetLineBox(start);
      // For a line that is found, the measured box replaces the width the caller gave.
      currentWidth = box.right - box.left;
    }
  } else {
    s = GetMaxLineSpacing(GetLongestLine(), 0);
  }
  // The glyphs keep their widths, so the gaps take up the whole difference: gaps of 200 in a width
  // of 1000 that must become 1150 grow to 350, a factor of 1.75.
  ScaleLetterSpacing(s, targetWidth - currentWidth + s, line);
}

// Moves the rest of the line after each space by factor times the space's advance: an advance of
// 1000 and a factor of 0.5 add 500. When a vector font does not open, or a TrueType space comes
// without a context, the work stops there and spaces already handled stay widened.
void ETextLine::WidenSpaces(double factor, CDC* dc) {
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere& c = Char(i);
    if (c.code != kCodeSpace) continue;
    double a;
    if (!c.trueType) {
      if (!OpenVlmFont(c.fontName, TRUE)) return;
      const vlm::OpenFont& f = vlm::Font();
      const int idx = kCodeSpace - f.firstCode;
      // A space outside the font's width table counts as width 0, leaving only the letter spacing.
      const int w = (idx >= 0 && idx < static_cast<int>(f.widths.size())) ? f.widths[static_cast<std::size_t>(idx)] : 0;
      a = w / m_vlmDivisor + m_letterSpacing * 10000.0;
    } else {
      if (!dc) return;
      SelectMetricsFont(dc, c, FALSE);
      int w = 0;
      GetCharWidthA(dc, kCodeSpace, kCodeSpace, &w);
      ReleaseFont(dc);
      a = w;
    }
    AdvanceLineFrom(i, a * factor);
  }
}
