// Setting whole texts, changing their font, laying them out again and
// breaking their lines; line rectangles and boxes.
#include <algorithm>
#include <cmath>

#include "path/path.h"
#include "text/text_line.h"

namespace {
constexpr double R = kTextResolution;
}

void ETextLine::InitText(const CString& text, double height, int x, int y, CDC* dc, ElemView* view,
                         const CString& fontName, int trueType, const LOGFONTA* lf, bool scaleToMetrics) {
  // Letters are measured even when no context is given (labels made by
  // other elements): unmeasured letters have no box, and a reopened file
  // would measure them.
  if (!dc) dc = ScreenMeasureDC();
  m_insertion = CPoint(0, 0);
  CCaractere c;
  PrepareNewText(view, x, y, c);
  // The text starts at the document point itself.
  m_insertion = CPoint(x, y);
  c.anchorX = c.secondX = x;
  c.anchorY = c.secondY = y;
  m_fontName = fontName;
  m_fontKind = trueType ? 1 : 0;
  c.fontName = m_fontName;
  if (lf) c.lf = *lf;
  m_lf = c.lf;
  c.transform.m00 = c.transform.m11 = height;
  c.transform.m01 = c.transform.m10 = 0;
  c.transform.m02 = x;
  c.transform.m12 = y;
  if (trueType && scaleToMetrics && dc) {
    SelectMetricsFont(dc, c, TRUE);
    double f = 1.0;
    ReadFontMetrics(dc, c, f, TRUE);
    if (f == 0) f = 1.0;
    Matrice s;
    s.SetScaleAbout(x, y, 1.0 / f, 1.0 / f);
    c.transform = ComposeMatrices(s, c.transform);
  }
  c.trueType = trueType ? 1 : 0;
  if (m_chars.empty()) {
    CCaractere placeholder = c;
    placeholder.code = kCodePlaceholder;
    AppendChar(view, placeholder, dc, TRUE);
  }
  m_caret = GetCount() - 1;
  for (int i = 0; i < text.GetLength(); ++i) {
    const int code = static_cast<unsigned char>(text.GetAt(i));
    if (code == kCodeLineFeed) continue;
    TypeChar(0, view, dc, code, m_caret, InsertModeOn ? 1 : 0, 0, 0);
  }
  RecalcBounds(TRUE);
  SyncControlChars();
  if (m_fontSelected) ReleaseFont(dc);
}

void ETextLine::SetString(const CString& text, CDC* dc, ElemView* view, int caretFlag) {
  CCaractere c = Char(0);
  c.code = kCodePlaceholder;
  m_chars.clear();
  m_chars.push_back(c);
  for (int i = 0; i < text.GetLength(); ++i) {
    const int ch = static_cast<unsigned char>(text.GetAt(i));
    m_caret = i;
    if (m_circleRadius == 0) {
      if (ch == kCodeReturn) {
        CCaractere tmpl = Char(m_caret);
        BreakLineAtCaret(view, dc, tmpl);
        m_caret = i;
        continue;
      }
      c = Char(m_caret);
      if (i == 0) {
        CCaractere probe = c;
        probe.code = ch;
        MeasureTrueTypeChar(view, dc, probe, TRUE);
        c.outlineAscent = probe.outlineAscent;
        c.outlineDescent = probe.outlineDescent;
        c.textAscent = probe.textAscent;
        c.textDescent = probe.textDescent;
      }
      const double a = GetCharAdvance(ch, dc, c);
      ApplyKerning(1, m_caret, ch, dc);
      c = Char(m_caret);
      c.code = ch;
      ClearOutlinesOfChar(c);
      MeasureTrueTypeChar(view, dc, c, TRUE);
      StoreCharAt(m_caret, c);
      OffsetCharLocal(c, a, 0);
      c.code = kCodePlaceholder;
      AppendChar(view, c, dc, FALSE);
    } else {
      c = Char(m_caret);
      c.code = ch;
      ClearOutlinesOfChar(c);
      MeasureTrueTypeChar(view, dc, c, TRUE);
      StoreCharAt(m_caret, c);
      c.code = kCodePlaceholder;
      const double w0 = GetPairKerning(Char(m_caret), c, dc);
      CCaractere& placed = Char(m_caret);
      const double a = GetCharAdvance(placed.code, dc, placed);
      const double theta = (a - w0) * 360.0 / (2 * M_PI * m_circleRadius);
      Matrice to, rot, back;
      to.SetTranslation(-m_circleX, -m_circleY);
      rot.SetRotation(-theta);
      back.SetTranslation(m_circleX, m_circleY);
      c.transform = ComposeMatrices(back, ComposeMatrices(rot, ComposeMatrices(to, c.transform)));
      c.secondX = m_circleX;
      c.secondY = m_circleY;
      AppendChar(view, c, dc, FALSE);
    }
  }
  ReleaseFont(dc);
  m_caret = std::min(text.GetLength(), GetCount() - 1);
  FollowCharAttributes(m_caret);
  RecalcBounds(TRUE);
  UpdateCaret(view, dc, caretFlag);
  if (m_fontSelected) ReleaseFont(dc);
}

void ETextLine::SetFont(ElemView* view, CDC* dc, int trueType, const CString& fontName, int caretFlag) {
  if (m_chars.empty()) Char(0);  // raises the invalid-argument exception
  m_letterSpacing = TextSettings().letterSpacing;
  CString name = fontName;
  if (!trueType) {
    OpenVlmFont(name, TRUE);
  } else {
    m_lf = TextSettings().trueTypeFont;
    m_curLf = m_lf;
    ApplyCurrentFont(dc, Char(0));
  }
  Matrice M0 = Char(0).transform;
  const double x0 = M0.m02, y0 = M0.m12;
  int k = 1;
  double a = 0, w = 0;
  const bool straight = m_circleRadius == 0;
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere c = Char(i);
    c.fontName = name;
    // A font chosen is the letter's own, even the replacement of a missing one.
    c.replacedFontName.Empty();
    c.replacementName.Empty();
    c.outlinePaths.RemoveAll();
    c.trueType = trueType ? 1 : 0;
    if (straight) c.transform = M0;
    if (trueType) {
      c.lf = TextSettings().trueTypeFont;
      MeasureTrueTypeChar(view, dc, c, TRUE);
      m_chars[static_cast<std::size_t>(i)] = c;
    }
    if (i > 0) {
      if (straight) OffsetCharLocal(c, a - w, 0);
      BuildVlmGlyphPaths(&Char(i - 1));
      if (Char(i - 1).code == kCodeReturn && straight) {
        SetCharOrigin(c, x0, y0);
        OffsetCharLocal(c, 0, -m_lineSpacing * R * k);
        ++k;
      }
      if (straight) M0 = c.transform;
    }
    BuildVlmGlyphPaths(&c);
    c.trueType = trueType ? 1 : 0;
    m_chars[static_cast<std::size_t>(i)] = c;
    a = GetCharAdvance(c.code, dc, Char(i));
    w = i < GetCount() - 1 ? GetPairKerning(Char(i), Char(i + 1), dc) : 0;
  }
  m_fontName = name;
  m_fontKind = trueType ? 1 : 0;
  UpdateCaret(view, dc, caretFlag);
  SelectChar(m_caret);
  ReleaseFont(dc);
}

void ETextLine::ResetLayout(CDC* dc, ElemView* /*view*/) {
  if (m_chars.empty()) return;
  CRect b;
  GetBounds(&b, FALSE);
  int x0 = ElemLeft(b), y0 = ElemTop(b);
  SetPenWidth(3, 0);
  if (GetCount() == 1) {
    x0 = static_cast<int>(Char(0).transform.m02);
    y0 = static_cast<int>(Char(0).transform.m12 + 10000);
  }
  m_lineSpacing = TextSettings().capitalHeight ? 1.4 : 1.2;
  Matrice P;
  P.SetIdentity();
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere c = Char(i);
    c.lf.lfItalic = 0;
    Char(i).lf.lfItalic = 0;
    if (i == 0) {
      m_letterSpacing = 0.12;
      c.transform.SetIdentity();
      c.letterSpacing = 0.12;
      c.anchorX = c.secondX = 0;
      c.anchorY = c.secondY = 0;
      c.circleValue = 0;
      c.arcAngle = 0;
      Char(0) = c;
      const double a = GetCharAdvance(c.code, dc, Char(0));
      P = Char(0).transform;
      OffsetCharLocal(Char(0), 0, 0);
      CCaractere tmp = Char(0);
      OffsetCharLocal(tmp, a, 0);
      P = tmp.transform;
    } else {
      c.transform = P;
      c.anchorX = c.secondX = P.m02;
      c.anchorY = c.secondY = P.m12;
      c.arcAngle = 0;
      c.letterSpacing = 0.12;
      Char(i) = c;
      ApplyKerning(1, i, c.code, dc);
      c = Char(i);
      const double a = GetCharAdvance(c.code, dc, c);
      if (c.code == kCodeReturn) {
        OffsetCharLocal(c, 0, -m_lineSpacing * R);
        c.transform.m02 = 0;
      } else {
        OffsetCharLocal(c, a, 0);
      }
      P = c.transform;
    }
  }
  m_circleRadius = 0;
  m_circleRotation = 0;
  if (GetCount() == 1) {
    TranslateChars(x0, y0 - 10000);
  } else {
    // The first line's top and the text's left edge go back where they
    // were. They are the ink of the letters, not their origins: a letter
    // whose ink starts right of its origin or stops below the line's full
    // height would otherwise take the whole text a little further left and
    // lower at every new layout of a text already laid out. The boxes are
    // whole units, so what is left after the first move is made up once.
    CRect laid;
    RecalcBounds(TRUE);
    GetBounds(&laid, FALSE);
    double dx = x0 - ElemLeft(laid), dy = y0 - ElemTop(laid);
    TranslateChars(dx, dy);
    RecalcBounds(TRUE);
    GetBounds(&laid, FALSE);
    if (ElemLeft(laid) != x0 || ElemTop(laid) != y0)
      TranslateChars(x0 - ElemLeft(laid), y0 - ElemTop(laid));
  }
  m_xScale = m_yScale = 1.0;
  TextSettings().xScale = TextSettings().yScale = 1.0;
  TextSettings().transform.SetIdentity();
  ResetCurrentStyle();
  if (m_fontSelected) ReleaseFont(dc);
  RecalcBounds(TRUE);
}

void ETextLine::WrapLines(ElemView* view, int x, CDC* dc) {
  for (int i = 0; i < GetCount() - 1; ++i) {
    m_caret = i;
    // A character that already starts a line (or a line break) is never
    // preceded by a break: a limit left of a line's start would otherwise
    // break without end.
    const bool startsLine = i == 0 || Char(i - 1).code == kCodeReturn;
    if (!startsLine && Char(i).code != kCodeReturn && static_cast<int>(Char(i).transform.m02) > x)
      TypeChar(1, view, dc, kCodeReturn, i, InsertModeOn ? 1 : 0, 1, 1);
  }
}

CRect ETextLine::GetLineRect(int n) {
  CRect r(0, 0, 0, 0);
  const int s = LineStartIndex(n);
  if (s < 0) return r;
  for (int i = s; i < GetCount(); ++i) {
    CCaractere& c = Char(i);
    if (c.code == kCodeReturn) break;
    if (!IsDrawableChar(c)) continue;
    CRect b = c.trueType ? GetTrueTypeCharBox(c.code, c) : GetVectorCharBox(c.code, c, nullptr, nullptr);
    b.NormalizeRect();
    r.UnionRect(r, b);
  }
  r.NormalizeRect();
  return r;
}

int ETextLine::GetRightmostLine() {
  int best = 0, result = 1;
  const int lines = GetLineCount();
  for (int n = 1; n <= lines; ++n) {
    const CRect r = GetLineRect(n);
    if (r.right > best) {
      best = r.right;
      result = n;
    }
  }
  return result;
}

void ETextLine::RebuildLineBoxes() {
  m_lineBoxes.clear();
  const int lines = GetLineCount();
  for (int n = 1; n <= lines; ++n) {
    if (LineStartIndex(n) < 0) break;
    m_lineBoxes.push_back(GetLineRect(n));
  }
}
