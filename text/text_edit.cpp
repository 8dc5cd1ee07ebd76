// Text editing: the caret, the current attributes, the editing keys, clicks,
// typing and deleting, and the characters of a text laid on a circle.
#include <algorithm>
#include <climits>
#include <cmath>

#include "color/pen_defaults.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/gdi.h"
#include "text/text_line.h"
#include "text/text_view.h"

namespace {

constexpr double R = kTextResolution;
constexpr int kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
              kVkDelete = 0x2E;

// Matrice::SetRotation is given degrees in these routines while cos, sin and atan2 work in
// radians, so angles are held in degrees and converted at the calls to the math library.
double Deg(double r) { return r * 180.0 / M_PI; }
double Rad(double d) { return d * M_PI / 180.0; }

// The caret is the segment from (0, 0) to (0, h) in the character's own units, carried through its
// transform, so it leans, turns and grows with the letter. The results are truncated to whole
// document units.
void CaretPoints(const Matrice& m, bool trueType, CPoint& base, CPoint& top) {
  const double h = trueType ? 8000.0 : 10000.0;
  double bx = 0, by = 0, tx = 0, ty = h;
  m.TransformPoint(bx, by);
  m.TransformPoint(tx, ty);
  base = CPoint(static_cast<int>(bx), static_cast<int>(by));
  top = CPoint(static_cast<int>(tx), static_cast<int>(ty));
}

// Takes the four direction and scale entries and leaves m02 and m12 alone, so a character can
// borrow its neighbour's look without leaving its own place.
void CopyDirection(Matrice& to, const Matrice& from) {
  to.m00 = from.m00;
  to.m01 = from.m01;
  to.m10 = from.m10;
  to.m11 = from.m11;
}

}  // namespace

// ---------------------------------------------------------------- caret

int ETextLine::UpdateCaret(ElemView* view, CDC* dc, int show) {
  // With show 0 the caret is handled at its place before a change, with show 1 at its place after
  // it, which is why callers put the change between the two calls. The return value is 1 when the
  // view was scrolled and 0 otherwise, also when there is no caret or its index is out of range.
  if (!m_hasCaret || !IsValidIndex(m_caret)) return 0;
  CCaractere copy = Char(m_caret);
  if (m_caret > 0) {
    const CCaractere& prev = Char(m_caret - 1);
    // The caret normally takes the direction of the character before it, the one that typing
    // continues. It keeps its own on the first character after a line break, unless that is the
    // closing one of the text, and on a character with a script state.
    const bool keepOwn = (prev.code == kCodeReturn && m_caret != GetCount() - 1) || copy.scriptState != 0;
    if (!keepOwn) CopyDirection(copy.transform, prev.transform);
  }
  // For show 0 the direction comes from the current attributes, not from the neighbour; the origin
  // is still that of the character at the caret.
  if (show == 0) CopyDirection(copy.transform, m_currentTransform);
  // These settings are shared between texts: PrepareNewText reads them back, so a text started
  // next takes on the transform, scales and spacings found at this caret.
  CurrentTextSettings& s = TextSettings();
  s.transform = copy.transform;
  s.xScale = m_xScale;
  s.yScale = m_yScale;
  s.lineSpacing = m_lineSpacing;
  s.letterSpacing = copy.letterSpacing;
  s.heightScale = GetCharScale(copy);
  s.slant = m_slantAngle;
  CPoint base, top;
  CaretPoints(copy.transform, copy.trueType != 0, base, top);
  // m_classPoints holds the caret's base in entry 0 and its top in entry 1, in document units.
  // StoreCurrentStyle builds its rectangle from the same two points.
  auto store = [&] {
    m_classPoints[0].x = base.x;
    m_classPoints[0].y = base.y;
    m_classPoints[1].x = top.x;
    m_classPoints[1].y = top.y;
  };
  store();
  int scrolled = 0;
  if (show == 1 && view) {
    const CSize client = view->ClientSize();
    const CPoint dTop = view->DocToDev(top.x, top.y), dBase = view->DocToDev(base.x, base.y);
    // The cursor is moved before the view scrolls, and scrolled then keeps the call at the end of
    // the method from being made as well.
    auto scroll = [&](int dx, int dy) {
      MoveTextCursor(view, dc, base.x, base.y, top.x, top.y);
      textview::AutoScroll(view, dx, dy);
      scrolled = 1;
    };
    if (client.cx > 0 && client.cy > 0) {
      // A margin of 20 device units is kept around the caret. In a client area 800 wide, a caret
      // top at x = 790 scrolls by 790 - 800 + 20 = 10, and one at x = 5 scrolls by 5 - 20 = -15.
      // An empty client area scrolls nothing.
      if (dTop.x + 20 > client.cx)
        scroll(dTop.x - client.cx + 20, 0);
      else if (dTop.x - 20 < 0)
        scroll(dTop.x - 20, 0);
      if (dBase.y + 20 > client.cy)
        scroll(0, dBase.y - client.cy + 20);
      else if (dTop.y - 20 < 0)
        scroll(0, dTop.y - 20);
    }
  }
  CaretPoints(copy.transform, copy.trueType != 0, base, top);
  store();
  if (!scrolled) MoveTextCursor(view, dc, base.x, base.y, top.x, top.y);
  return scrolled;
}

void ETextLine::MoveCaretTo(ElemView* /*view*/, int index) {
  if (GetCount() < 2) return;
  if (index > 0) m_caret = std::min(index, GetCount() - 1);
  PlaceCaretAtChar(Char(m_caret));
}

// Computes the two caret points from the current attributes, where UpdateCaret takes them from the
// stored character; nothing is drawn or scrolled here.
void ETextLine::UpdateAnchorRect() {
  CPoint base, top;
  CaretPoints(m_currentTransform, m_curTrueType != 0, base, top);
  m_classPoints[0].x = base.x;
  m_classPoints[0].y = base.y;
  m_classPoints[1].x = top.x;
  m_classPoints[1].y = top.y;
}

// Shares the caret character's style through the text settings, as UpdateCaret does, and returns
// the rectangle around the caret: in device units with a view, in document units without one, and
// empty when the caret index is not valid.
CRect ETextLine::StoreCurrentStyle(ElemView* view, CDC* /*dc*/) {
  if (!IsValidIndex(m_caret)) return CRect(0, 0, 0, 0);
  const CCaractere& c = Char(m_caret);
  CurrentTextSettings& s = TextSettings();
  s.transform = c.transform;
  s.lineSpacing = m_lineSpacing;
  s.letterSpacing = c.letterSpacing;
  s.heightScale = GetCharScale(c);
  PlaceCaretAtChar(c);
  CPoint b(m_classPoints[0].x, m_classPoints[0].y), t(m_classPoints[1].x, m_classPoints[1].y);
  if (view) {
    b = view->DocToDev(b.x, b.y);
    t = view->DocToDev(t.x, t.y);
  }
  // A leaning or turned caret can have its top on either side of its base, so the corners are put
  // in order before the rectangle is returned.
  CRect r(b.x - 2, b.y + 2, t.x + 2, t.y - 2);
  r.NormalizeRect();
  return r;
}

// ---------------------------------------------------------------- current attributes

void ETextLine::SelectChar(int index) {
  if (index < 0 || index > GetCount() || !IsValidIndex(index)) return;
  const CCaractere& c = Char(index);
  m_currentTransform = c.transform;
  m_curAttributesIndex = index;
  // The sync must come before the attributes are read: a line break or placeholder at this index,
  // or just before it, first takes its font and direction from the letter it follows.
  SyncControlChars();
  const CCaractere& at = Char(index);
  // Typing continues the style of the character before the caret. The character at the index
  // supplies the style itself when it follows a line break, when its script state is 1, or when it
  // is the first of the text.
  const bool own = (index > 0 && Char(index - 1).code == kCodeReturn) || at.scriptState == 1;
  const CCaractere& src = own ? at : Char(index > 0 ? index - 1 : 0);
  m_curTrueType = src.trueType;
  m_curLf = src.lf;
  m_curFontName = src.fontName;
  m_curPenColor = src.penColor;
  m_curFillColor = src.fillColor;
  m_curBrushStyle = src.brushStyle;
  m_curBrushHatch = src.brushHatch;
  m_curPenStyle = src.penStyle;
  m_curPenWidth = src.penWidth;
  // The direction follows the style source, but the origin must stay that of the character at the
  // index, since that is where the next letter goes.
  CopyDirection(m_currentTransform, src.transform);
  m_currentTransform.m02 = at.transform.m02;
  m_currentTransform.m12 = at.transform.m12;
  // Script state, italic and underline are read from the character at the index even when the rest
  // comes from the one before. FollowCharAttributes takes these three from the one before, so the
  // two methods are not interchangeable.
  m_curScriptState = at.scriptState;
  m_curItalic = at.lf.lfItalic ? 1 : 0;
  m_curUnderline = at.lf.lfUnderline;
}

// Loads the current attributes for typing at index from the character before it. At index 0 there
// is none, so just the transform is taken and the other attributes stay as they were;
// TypeStyledChar makes up for that itself.
void ETextLine::FollowCharAttributes(int index) {
  if (!IsValidIndex(index)) return;
  const CCaractere& at = Char(index);
  if (index == 0) {
    m_currentTransform = at.transform;
    return;
  }
  const CCaractere& prev = Char(index - 1);
  m_currentTransform = prev.transform;
  m_currentTransform.m12 = at.transform.m12;
  // After a character of script state 1 the state is carried on to the next letter, so its level
  // has to be as well. The offset is 0.6 of 10000 units at the scale of the character at the
  // index: with a scale of 0.05 it is 0.6 * 10000 * 0.05 = 300 document units.
  if (prev.scriptState == 1 && at.scriptState != 1)
    m_currentTransform.m12 = at.transform.m12 + 0.6 * 10000.0 * GetCharScale(at);
  m_currentTransform.m02 = at.transform.m02;
  m_curAttributesIndex = index;
  m_curItalic = prev.lf.lfItalic ? 1 : 0;
  m_curUnderline = prev.lf.lfUnderline;
  m_curTrueType = prev.trueType;
  m_curLf = prev.lf;
  m_curPenColor = prev.penColor;
  m_curFillColor = prev.fillColor;
  m_curBrushStyle = prev.brushStyle;
  m_curBrushHatch = prev.brushHatch;
  m_curPenStyle = prev.penStyle;
  m_curPenWidth = prev.penWidth;
  m_curScriptState = prev.scriptState;
  m_curFontName = prev.fontName;
}

// Puts the current attributes on c, and with measure set also lets the lines adjust to the
// character, returning the area that touched. With useCurrent 0, c is left alone and the rectangle
// is empty.
CRect ETextLine::ApplyCurrentAttributes(ElemView* view, CDC* dc, int useCurrent, CCaractere& c, int index,
                                        int measure, short /*insert*/) {
  CRect r(0, 0, 0, 0);
  if (!useCurrent) return r;
  c.transform = m_currentTransform;
  c.lf = m_curLf;
  c.trueType = m_curTrueType;
  c.fontName = m_curFontName;
  c.penColor = m_curPenColor;
  c.fillColor = m_curFillColor;
  c.brushStyle = m_curBrushStyle;
  c.brushHatch = m_curBrushHatch;
  c.penWidth = m_curPenWidth;
  c.penStyle = m_curPenStyle;
  // Italic and underline are kept apart from the font record, so they must be written after
  // m_curLf is copied or the copy would overwrite them.
  c.lf.lfItalic = static_cast<BYTE>(m_curItalic);
  c.lf.lfUnderline = static_cast<BYTE>(m_curUnderline);
  c.scriptState = m_curScriptState;
  c.letterSpacing = TextSettings().letterSpacing;
  if (measure) r = AdjustLinesForTypedChar(view, dc, index, c);
  // Set again after the line adjustment, so that c goes back to the caller with the current
  // transform whatever happened to it in between.
  c.transform = m_currentTransform;
  return r;
}

// Line breaks and placeholders have no style of their own and inherit it. The pass runs forward so
// that a font travels through a run of breaks: after a letter and two breaks, the first break
// takes the letter's font and the second takes it from the first. The direction is passed on from
// a letter or placeholder but not from a break.
void ETextLine::SyncControlChars() {
  for (int i = 1; i < GetCount(); ++i) {
    CCaractere& c = m_chars[static_cast<std::size_t>(i)];
    if (c.code != kCodeReturn && c.code != kCodePlaceholder) continue;
    const CCaractere& prev = m_chars[static_cast<std::size_t>(i) - 1];
    c.lf = prev.lf;
    if (prev.code != kCodeReturn) {
      // The placement follows the character before; the origin stays.
      const double x = c.transform.m02, y = c.transform.m12;
      c.transform = prev.transform;
      c.transform.m02 = x;
      c.transform.m12 = y;
    }
  }
}

// ---------------------------------------------------------------- keys and clicks

void ETextLine::HandleEditKey(ElemView* view, CDC* dc, int key, bool ctrl) {
  if (GetCount() == 0) return;
  // In R2_NOTXORPEN mode, drawing the same line twice restores the pixels beneath it. The former
  // mode is put back at the end, so the cases must leave by break and not by return.
  const int rop = dc ? dc->SetROP2(R2_NOTXORPEN) : 0;
  const int n = GetCount();
  // A reference to m_caret itself: UpdateCaret and DeleteChars work on the member, so a change to
  // c is what they see in the next call.
  int& c = m_caret;
  switch (key) {
    case kVkEnd:
      UpdateCaret(view, dc, 0);
      if (ctrl) {
        // The last index belongs to the placeholder that closes the text, so the caret there
        // stands after the last letter. Without Ctrl, End stops on the line break of the caret's
        // line.
        c = n - 1;
      } else {
        while (c < n - 1 && Char(c).code != kCodeReturn) ++c;
      }
      UpdateCaret(view, dc, 1);
      SelectChar(c);
      break;
    case kVkHome:
      UpdateCaret(view, dc, 0);
      if (ctrl) {
        c = 0;
      } else if (c > 0) {
        // Steps back before looking for a break, so that a caret resting on a break goes to the
        // start of the line that break ends. In "ab", break, "cd", Home from the break at 2 goes
        // to 0, and from the d at 4 it stops at the break and steps forward to 3.
        --c;
        while (Char(c).code != kCodeReturn && c > 0) --c;
        if (Char(c).code == kCodeReturn) ++c;
      }
      UpdateCaret(view, dc, 1);
      SelectChar(c);
      break;
    case kVkLeft:
      if (c > 0) {
        UpdateCaret(view, dc, 0);
        --c;
        UpdateCaret(view, dc, 1);
      }
      SelectChar(c);
      break;
    case kVkRight:
      if (c < n - 1) {
        UpdateCaret(view, dc, 0);
        ++c;
        UpdateCaret(view, dc, 1);
      }
      SelectChar(c);
      break;
    case kVkUp: {
      UpdateCaret(view, dc, 0);
      // The line methods change their argument, so they are given a copy and m_caret is set once
      // from the result.
      int k = c;
      CaretLineUp(k);
      c = k;
      UpdateCaret(view, dc, 1);
      SelectChar(c);
      break;
    }
    case kVkDown: {
      UpdateCaret(view, dc, 0);
      int k = c;
      CaretLineDown(k);
      c = k;
      UpdateCaret(view, dc, 1);
      SelectChar(c);
      break;
    }
    case kVkDelete:
      UpdateCaret(view, dc, 0);
      // The selection is a pair of inclusive indexes in either order, with -1 for none, hence the
      // min and max. Without one, the character at the caret is deleted. DeleteChars works
      // downwards and leaves m_caret on the first index of the range.
      if (m_selFirst != -1 && m_selLast != -1) {
        DeleteChars(view, dc, std::min(m_selFirst, m_selLast), std::max(m_selFirst, m_selLast));
        m_selFirst = m_selLast = -1;
      } else {
        DeleteChars(view, dc, c, c);
      }
      SyncControlChars();
      UpdateCaret(view, dc, 1);
      SelectChar(c);
      break;
    default:
      break;
  }
  if (dc) dc->SetROP2(rop);
}

// Finds the break that ends the line above, then picks the character of that line whose origin is
// nearest the caret's. On the first line the caret goes to the start of the text. Returns 1 when
// the caret changed.
int ETextLine::CaretLineUp(int& caret) {
  StoreCharOrigins();
  if (!IsValidIndex(caret)) return 0;
  const CCaractere& ref = Char(caret);
  const int rx = SCalcul::Round(ref.originX), ry = SCalcul::Round(ref.originY);
  int i = caret - 1;
  while (i > 0 && Char(i).code != kCodeReturn) --i;
  if (i <= 0) {
    if (caret != 0) {
      caret = 0;
      return 1;
    }
    return 0;
  }
  // i is the line break that ends the previous line.
  int best = -1, bestDist = INT_MAX;
  // The break itself is a candidate, and the scan stops at the break before it. In "ab", break,
  // "cde" with even letter widths, going up from d at index 4 compares 2, 1 and 0 and lands on b
  // at 1.
  for (int j = i; j >= 0; --j) {
    if (j != i && Char(j).code == kCodeReturn) break;
    const CCaractere& c = Char(j);
    const int d = static_cast<int>(SCalcul::Distance(SCalcul::Round(c.originX), SCalcul::Round(c.originY), rx, ry));
    // A strict comparison: on equal distances the first one met wins, which is the later index
    // here and the earlier one in CaretLineDown.
    if (d < bestDist) {
      bestDist = d;
      best = j;
    }
  }
  if (best >= 0 && best != caret) {
    caret = best;
    return 1;
  }
  return 0;
}

// The mirror of CaretLineUp. A caret already on a break uses that break as the end of its line; on
// the last line there is nowhere to go, and the caret stays with a result of 0.
int ETextLine::CaretLineDown(int& caret) {
  StoreCharOrigins();
  if (!IsValidIndex(caret)) return 0;
  const CCaractere& ref = Char(caret);
  const int rx = SCalcul::Round(ref.originX), ry = SCalcul::Round(ref.originY);
  int i = caret;
  while (i < GetCount() - 1 && Char(i).code != kCodeReturn) ++i;
  if (Char(i).code != kCodeReturn) return 0;  // the last line
  int best = -1, bestDist = INT_MAX;
  for (int j = i + 1; j < GetCount(); ++j) {
    const CCaractere& c = Char(j);
    const int d = static_cast<int>(SCalcul::Distance(SCalcul::Round(c.originX), SCalcul::Round(c.originY), rx, ry));
    if (d < bestDist) {
      bestDist = d;
      best = j;
    }
    // The break that ends the line below has been compared by now, so the caret can land on it,
    // which is the end of that line.
    if (c.code == kCodeReturn) break;
  }
  if (best >= 0 && best != caret) {
    caret = best;
    return 1;
  }
  return 0;
}

// Measures to the characters' origins, not to their boxes, so a click on the far side of a wide
// letter can pick the next one. The closing placeholder takes part, which lets a click past the
// end put the caret there.
int ETextLine::FindNearestChar(CPoint point, int& outIndex, int tolerance) {
  StoreCharOrigins();
  outIndex = -1;
  // Starting from the tolerance means a character must be strictly nearer than it to be found;
  // otherwise outIndex stays -1 and the result is 0.
  int best = tolerance;
  for (int i = 0; i < GetCount(); ++i) {
    const CCaractere& c = Char(i);
    const int d = static_cast<int>(
        SCalcul::Distance(SCalcul::Round(c.originX), SCalcul::Round(c.originY), point.x, point.y));
    if (d < best) {
      best = d;
      outIndex = i;
    }
  }
  return outIndex >= 0 && best < tolerance ? 1 : 0;
}

void ETextLine::ClickAt(int x, int y, CDC* dc, ElemView* view) {
  // The first click creates the text at that point. PrepareNewText clears m_unstarted, so later
  // clicks just place the caret.
  if (m_unstarted) {
    m_lf = TextSettings().trueTypeFont;
    StartText(view, dc, x, y);
  }
  UpdateCaret(view, dc, 0);
  const CPoint p = textview::DevToDoc(view, x, y);
  int found = -1;
  const int ok = FindNearestChar(p, found, 30000);
  if (ok && GetCount() >= 2) {
    m_caret = found;
    StoreCaretCharStyle();
    UpdateCaret(view, dc, 1);
  }
  // The clicked character becomes a selection of one, both ends being the same index, and a click
  // that finds nothing clears the selection.
  m_selFirst = m_selLast = ok ? found : -1;
  SelectChar(m_caret);
}

void ETextLine::TypeAtCaret(ElemView* view, CDC* dc, int code) {
  CRect r = TypeChar(1, view, dc, code, m_caret, InsertModeOn ? 1 : 0, 1, 1);
  if (r.Height() > 1 || r.Height() < -1) {
    r.NormalizeRect();
    if (r.Width() > 15 && view) view->InvalidateArea(&r, TRUE);
  }
  // The sync goes first: after a typed line break the character before the caret is that break,
  // and it must have its letter's font before FollowCharAttributes copies it.
  SyncControlChars();
  FollowCharAttributes(m_caret);
}

void ETextLine::TypeStyledChar(ElemView* view, CDC* dc, int code, const LOGFONTA& lf, const CString& fontName,
                               COLORREF color, double heightInches) {
  if (!IsValidIndex(m_caret)) return;
  // Loads the neighbour's attributes first; the font, colours and height given by the caller then
  // replace their part of them. TypeAtCaret applies the result to the new character because it
  // types with useCurrent set.
  FollowCharAttributes(m_caret);
  if (m_caret == 0) {
    // The first character of a text: the rest of its style from the caret's.
    const CCaractere& at = Char(0);
    m_curPenStyle = at.penStyle;
    m_curPenWidth = at.penWidth;
    m_curBrushStyle = at.brushStyle;
    m_curBrushHatch = at.brushHatch;
    m_curScriptState = at.scriptState;
  }
  m_curLf = lf;
  m_curFontName = fontName;
  m_curTrueType = 1;
  m_curItalic = lf.lfItalic ? 1 : 0;
  m_curUnderline = lf.lfUnderline;
  m_curFillColor = color;
  m_curPenColor = color;
  // The height: the transform scaled about the character's origin.
  Matrice& t = m_currentTransform;
  // v is the document length of one unit of the letter's height. With v = 0.02 and a wanted 0.05,
  // f is 2.5 and the four entries grow by it, so width and height keep their ratio. A height of
  // zero or less keeps the present size.
  const double v = std::hypot(t.m01, t.m11);
  if (heightInches > 0 && v > 0) {
    const double f = heightInches / v;
    t.m00 *= f;
    t.m01 *= f;
    t.m10 *= f;
    t.m11 *= f;
  }
  TypeAtCaret(view, dc, code);
}

// ---------------------------------------------------------------- typing

CRect ETextLine::TypeChar(int measure, ElemView* view, CDC* dc, int code, int index, short insert, int useCurrent,
                          int redraw) {
  CRect R(0, 0, 0, 0);
  // BreakLineAtCaret's rectangle is treated as being in device units already, while the other
  // branches gather document units. The flag keeps the first from being converted again at the
  // end.
  bool deviceRect = false;
  const int n = GetCount();
  if (n == 0 || !IsValidIndex(index)) return R;
  if (redraw && index > 0 && code != kCodeReturn)
    DrawUnderlines(CRect(0, 0, 0, 0), dc, view, LineStartIndex(LineOfIndex(index) + 1), TRUE, FALSE, nullptr);
  // Stays 0 while the characters are being changed and goes back to 1 near the end; the one early
  // return lies before this point.
  m_typingComplete = 0;
  // Code 8 is backspace: it deletes the character before the caret, and DeleteChars leaves the
  // caret on the index it removed. At the start of the text nothing happens.
  if (code == 8) {
    if (m_caret > 0) {
      UpdateCaret(view, dc, 0);
      DeleteChars(view, dc, m_caret - 1, m_caret - 1);
      UpdateCaret(view, dc, 1);
    }
  } else if (code == kCodeReturn) {
    CCaractere L = Char(m_caret);
    GetCharAdvance(kCodeReturn, dc, L);
    if (redraw) UpdateCaret(view, dc, 0);
    // A text on a circle stays one line: a return typed there breaks nothing.
    if (m_circleRadius == 0) {
      R = BreakLineAtCaret(view, dc, L);
      deviceRect = true;
    }
    if (redraw) {
      if (view && !R.IsRectEmpty()) view->InvalidateArea(&R, TRUE);
      UpdateCaret(view, dc, 1);
    }
  } else if (IsRightToLeftFont()) {
    TypeCharRightToLeft(view, dc, code, index);
  } else {
    if (redraw) UpdateCaret(view, dc, 0);
    // L is a working copy that becomes the new character. The text itself is changed further down,
    // once the advance and widths are known.
    CCaractere L = Char(index);
    const int oldCode = L.code;
    L.code = code;
    R = ApplyCurrentAttributes(view, dc, useCurrent, L, index, measure, insert);
    MeasureTrueTypeChar(view, dc, L, TRUE);
    L.code = oldCode;
    const double a = GetAdvanceWithTabs(code, dc, L, TRUE, FALSE);
    // Keeps the three widths as measured for the typed character; the overtyping and appending
    // branches write them back into L just before it is stored.
    const int M[3] = {L.abcA, L.abcB, L.abcC};
    if (n - 1 > 1 && index == n - 1) m_letterSpacing = TextSettings().letterSpacing;
    // Before the last index the character goes in among others, by inserting or by overtyping. At
    // the last index it takes the place of the closing placeholder, and a new placeholder is
    // appended after it.
    if (index < n - 1) {
      bool atLineEnd = false;
      if (Char(index).code != kCodeReturn)
        R.UnionRect(R, GetCharsDamageRect(view, dc, index, index + 1, TRUE));
      else
        atLineEnd = true;
      // On a line break the character is inserted even in overtype mode; overtyping would replace
      // the break and join the lines.
      if (insert != 0 || Char(index).code == kCodeReturn) {
        L.code = code;
        ApplyCurrentAttributes(view, dc, useCurrent, L, index, 0, insert);
        // On a circle the current transform turns the way the letter before
        // the caret turns; the new letter takes the place, and so the turn,
        // of the letter it pushes on (the turn its arc angle holds).
        if (m_circleRadius != 0 && useCurrent) TurnLikeChar(L, Char(index));
        L.measured = 0;
        BuildVlmGlyphPaths(&L);
        InsertCharAt(m_caret, L);
        R.UnionRect(R, ApplyKerning(2, m_caret, code, dc));
        // The rest of the line makes room by the new letter's advance. The break that ends the
        // line moves too, since it stands after the last letter; the lines below stay where they
        // are.
        for (int j = m_caret + 1; j < GetCount(); ++j) {
          CCaractere c = Char(j);
          if (m_circleRadius == 0)
            ShiftCharAlongBaseline(static_cast<int>(a), c);
          else
            MoveCharOnCircle(a, c);
          ClearOutlinesOfChar(c);
          StoreCharAt(j, c);
          if (c.code == kCodeReturn) break;
        }
        L = Char(index);
      } else {
        CCaractere stored = Char(index);
        // The old character's advance is taken before it is replaced. The rest of the line then
        // shifts by the difference: an old advance of 600 and a new one of 450 pull it back by
        // 150.
        const double a0 = GetAdvanceWithTabs(oldCode, dc, stored, TRUE, TRUE);
        R.UnionRect(R, ApplyKerning(3, index, code, dc));
        L.code = code;
        if (m_circleRadius != 0 && useCurrent) TurnLikeChar(L, stored);
        ClearOutlinesOfChar(L);
        L.abcA = M[0];
        L.abcB = M[1];
        L.abcC = M[2];
        StoreCharAt(index, L);
        MeasureTrueTypeChar(view, dc, L, FALSE);
        R.UnionRect(R, L.box);
        const double a1 = GetAdvanceWithTabs(code, dc, L, TRUE, TRUE);
        ShiftLineFrom(a1 - a0, index + 1);
      }
      // In the middle of a line the letters after the caret have moved, so their area joins the
      // damage. At the end of a line no letter follows, and drawing the new one is enough.
      if (!atLineEnd) {
        MeasureTrueTypeChar(view, dc, L, FALSE);
        R.UnionRect(R, GetCharsDamageRect(view, dc, m_caret, std::min(n - 1, GetCount() - 1), TRUE));
      } else if (redraw) {
        int cd = code;
        DrawTypedChar(&cd, view, dc, &L, index);
      } else {
        MeasureTrueTypeChar(view, dc, L, FALSE);
      }
      ++m_caret;
    } else {
      if (index > 0 && Char(index - 1).fontName == L.fontName && !useCurrent) {
        ApplyKerning(1, index, code, dc);
        L.transform = Char(index).transform;
      }
      L.code = code;
      if (useCurrent) {
        L.transform = m_currentTransform;
        if (index > 0) {
          const short k = GetPairKerning(Char(index - 1), L, dc);
          // A positive kerning pulls the new letter back towards the one before: 40 moves it 40 of
          // its own units to the left.
          if (k != 0) OffsetCharLocal(L, -k, 0);
        }
        L.lf = m_curLf;
        L.trueType = m_curTrueType;
        L.fontName = m_curFontName;
        L.penColor = m_curPenColor;
        L.brushStyle = m_curBrushStyle;
        L.brushHatch = m_curBrushHatch;
        L.penStyle = m_curPenStyle;
        L.penWidth = m_curPenWidth;
        L.lf.lfItalic = static_cast<BYTE>(m_curItalic);
        L.lf.lfUnderline = static_cast<BYTE>(m_curUnderline);
        L.scriptState = m_curScriptState;
      }
      if (std::fabs(m_circleRadius) > 1e-6 && index > 0) {
        CCaractere& p = Char(index - 1);
        double x, y, r;
        const double adv = GetCharAdvance(p.code, dc, p) - GetPairKerning(p, L, dc);
        PlaceNextOnCircle(GetRawCharWidth(L, dc), adv, p, m_storedFlagA, x, y, r);
        SetCharOrigin(L, x, y);
        Matrice to, rot, back;
        to.SetTranslation(-x, -y);
        // The transform already holds the turn of the letter before, so the rotation adds just the
        // difference between the two arc angles. It is done about the letter's new origin, which
        // is moved to (0, 0) and back, so that the place does not change.
        rot.SetRotation(r - p.arcAngle);
        back.SetTranslation(x, y);
        L.transform = ComposeMatrices(back, ComposeMatrices(rot, ComposeMatrices(to, L.transform)));
        // PlaceNextOnCircle finds the next letter from this stored place, and the next rotation is
        // taken relative to this arc angle, so they must match the transform.
        L.secondX = x;
        L.secondY = y;
        L.arcAngle = r;
      }
      L.abcA = M[0];
      L.abcB = M[1];
      L.abcC = M[2];
      if (redraw && L.trueType) {
        int cd = code;
        DrawTypedChar(&cd, view, dc, &L, index);
      }
      ClearOutlinesOfChar(L);
      StoreCharAt(index, L);
      // Vector letters are drawn after being stored, from a copy; the box found while drawing is
      // what goes back into the stored character.
      if (redraw && !L.trueType) {
        CCaractere drawn = Char(index);
        DrawVectorGlyph(view, dc, &drawn, 0, FALSE);
        Char(index).box = drawn.box;
      }
      ++m_caret;
      // The new letter has overwritten the placeholder, so the next one is made from the letter
      // itself, moved on by its advance. It keeps the rule that a text ends with a placeholder for
      // the caret to stand on.
      CCaractere next = Char(index);
      if (m_circleRadius == 0) {
        ShiftCharAlongBaseline(static_cast<int>(a), next);
      } else {
        // The next place on the circle, after the new character.
        double x, y, r;
        CCaractere& placed = Char(index);
        // A width of 0 takes the half-width terms out of the calculation, so the placeholder lands
        // right on the circle, one advance further on.
        PlaceNextOnCircle(0, GetCharAdvance(placed.code, dc, placed), placed, m_storedFlagA, x, y, r);
        SetCharOrigin(next, x, y);
        next.secondX = next.originX = x;
        next.secondY = next.originY = y;
      }
      next.code = kCodePlaceholder;
      AppendChar(view, next, dc, FALSE);
    }
    if (redraw) {
      UpdateCaret(view, dc, 1);
      RecalcCharBounds(index);
    }
  }
  if (redraw && index > 0)
    DrawUnderlines(CRect(0, 0, 0, 0), dc, view, LineStartIndex(LineOfIndex(std::min(m_caret, GetCount() - 1)) + 1),
                   TRUE, FALSE, nullptr);
  m_typingComplete = 1;
  FollowCharAttributes(std::min(m_caret, GetCount() - 1));
  R.NormalizeRect();
  // A rectangle under 2 units either way is handed back as it is, without conversion or margin;
  // TypeAtCaret repaints nothing for one so small.
  if (R.Width() < 2 || R.Height() < 2) return R;
  if (!deviceRect && view) {
    R = textview::DocToDevRectN(view, R);
  }
  R.InflateRect(15, 15);
  return R;
}

// ---------------------------------------------------------------- deleting

void ETextLine::DeleteChars(ElemView* view, CDC* dc, int first, int last) {
  if (GetCount() == 0) return;
  CRect D(0, 0, 0, 0);
  auto toDev = [&](CRect r) {
    r.NormalizeRect();
    return view ? textview::DocToDevRectN(view, r) : r;
  };
  // Runs from the last index to the first, so that a removal does not renumber the characters
  // still to be deleted.
  for (int i = last; i >= first; --i) {
    if (!IsValidIndex(i)) continue;
    m_caret = i;
    SyncInsertionPoint();
    const int n = GetCount();
    // The closing placeholder is skipped, so a range that reaches the end of the text still leaves
    // a place for the caret.
    if (i == n - 1) continue;
    const CCaractere C = Char(i);
    CRect G(0, 0, 0, 0);
    // The character belongs to two kerned pairs, with the one before and the one after. Both
    // kernings are taken out before the gap is measured, so that the gap is the plain distance to
    // close.
    if (i > 0) G.UnionRect(G, AdvanceLineFrom(i, GetKerningAfter(i - 1, dc)));
    G.UnionRect(G, AdvanceLineFrom(i + 1, GetKerningAfter(i, dc)));
    const double g = GapToNext(i);
    // On a circle: the length along the circle from this letter's origin to
    // the next one's, in the next letter's own units, which is what typing
    // the letter moved the next one round by (so that deleting it moves the
    // rest back exactly, however the advance is measured).
    double arcGap = 0;
    if (m_circleRadius != 0 && i + 1 < n) {
      const Matrice& a = Char(i).transform;
      const Matrice& b = Char(i + 1).transform;
      const double ta = std::atan2(a.m12 - m_circleY, a.m02 - m_circleX);
      const double tb = std::atan2(b.m12 - m_circleY, b.m02 - m_circleX);
      // The difference is brought into one half turn either way, for letters on both sides of the
      // place where atan2 jumps. With ta = -3.1 and tb = 3.1, the -6.2 becomes about 0.083.
      double turn = m_circleRadius > 0 ? ta - tb : tb - ta;
      while (turn > M_PI) turn -= 2 * M_PI;
      while (turn <= -M_PI) turn += 2 * M_PI;
      const double scale = std::hypot(b.m00, b.m10);
      // Angle times radius is a document length, and dividing by the scale gives letter units,
      // which MoveCharOnCircle expects. A turn of 0.1 on a radius of 1000 at scale 0.5 gives 200.
      if (scale > 0) arcGap = turn * std::fabs(m_circleRadius) / scale;
    }
    if (C.code == kCodeReturn) {
      G.UnionRect(G, GetCharsBounds(m_caret + 1, FALSE, TRUE));
      const int lineNext = LineOfIndex(i + 1);  // 0-based line of the character after the break
      double s = 0;
      if (lineNext + 2 <= GetLineCount()) s = LineTallestScale(lineNext + 2);
      if (lineNext == 1 && m_caret == 0) s = LineTallestScale(1);
      double unused = 0;
      G.UnionRect(G, AdjustLinesForDeletedBreak(view, dc, i + 1, &unused));
      double ox, oy, tx, ty;
      // Both origins are read before the removal, while i is still the break and i + 1 the
      // character after it.
      GetCharOrigin(Char(i), ox, oy);
      GetCharOrigin(Char(i + 1), tx, ty);
      if (Char(i + 1).code == kCodeReturn) {
        RemoveCharAt(i + 1);
      } else {
        RemoveCharAt(i);
        bool passed = false;
        for (int j = i; j < GetCount(); ++j) {
          CCaractere c = Char(j);
          // The line that followed the break moves so that its first character takes the break's
          // place. With the break at (300, 500) and that character at (0, 380), it moves by (300,
          // 120). The lines after it move along y alone, by one line height.
          const double dx = passed ? 0.0 : ox - tx;
          const double dy = passed ? s * m_lineSpacing * R : oy - ty;
          CRect old = c.box;
          old.NormalizeRect();
          G.UnionRect(G, old);
          Matrice t;
          t.SetTranslation(dx, dy);
          c.transform = ComposeMatrices(t, c.transform);
          c.box.OffsetRect(static_cast<int>(dx), static_cast<int>(dy));
          CRect nb = c.box;
          nb.NormalizeRect();
          G.UnionRect(G, nb);
          StoreCharAt(j, c);
          // Set after the break has been moved, so that the break travels with the line it ends.
          if (!passed && c.code == kCodeReturn) passed = true;
        }
      }
      G.UnionRect(G, GetCharsBounds(m_caret > 0 ? m_caret - 1 : m_caret, FALSE, TRUE));
      CRect dev = toDev(G);
      dev.InflateRect(5, 5);
      if (view) view->InvalidateArea(&dev, TRUE);
    } else {
      CCaractere c0 = C;
      D.UnionRect(D, toDev(AdjustLinesForDeletedChar(view, dc, i, c0)));
      RemoveCharAt(i);
      // The pair the deletion brings together takes its kerning as typing
      // gives it: a negative kerning keeps the letters further apart.
      const short kerning = i > 0 ? GetKerningAfter(i - 1, dc) : 0;
      double v = g;
      if (m_circleRadius != 0) {
        // On a circle the letters after it go back round the circle, not
        // by the straight gap to the next one.
        v = arcGap;
      } else {
        v += ScaledKerning(kerning, C);
      }
      CRect second = C.box;
      int lastPen = C.penWidth;
      // Closes the gap by moving the rest of the line back by v, up to and including its break;
      // other lines are not touched here.
      for (int j = i; j < GetCount(); ++j) {
        CCaractere c = Char(j);
        if (c.code != kCodeReturn && c.code != kCodePlaceholder) second.UnionRect(second, c.GetBox(true));
        if (m_circleRadius == 0)
          SlideCharAlongBaseline(c, -v);
        else
          MoveCharOnCircle(-v, c);
        c.box.OffsetRect(-static_cast<int>(v), 0);
        ClearOutlinesOfChar(c);
        StoreCharAt(j, c);
        lastPen = c.penWidth;
        if (c.code == kCodeReturn) break;
      }
      // And the kerning of the pair it brings together, along the circle as
      // typing gave it.
      if (m_circleRadius != 0 && kerning != 0) second.UnionRect(second, AdvanceLineFrom(i, -kerning));
      second.NormalizeRect();
      second.InflateRect(lastPen, lastPen);
      D.UnionRect(D, toDev(second));
    }
    SyncControlChars();
  }
  D.NormalizeRect();
  D.InflateRect(6, 6);
  if (view) view->InvalidateArea(&D, TRUE);
  SetBounds(GetCharsBounds(0, FALSE, FALSE));
  if (m_fontSelected) ReleaseFont(dc);
}

// ---------------------------------------------------------------- helpers

int ETextLine::BaselineFoot(const CCaractere& c, const CCaractere& next, CPoint& out) {
  double ax = 0, ay = 0, bx = 1000, by = 0;
  c.transform.TransformPoint(ax, ay);
  c.transform.TransformPoint(bx, by);
  double s1, i1, s2, i2;
  const int k1 = SCalcul::LineFromPoints(ax, ay, bx, by, &s1, &i1);
  const int k2 = SCalcul::PerpendicularThrough(ax, ay, bx, by, next.transform.m02, next.transform.m12, &s2, &i2);
  return SCalcul::IntersectLinesInt(s1, i1, k1, s2, i2, k2, &out) == 1 ? 1 : 0;
}

// Measures along the character's baseline, so a raised or lowered neighbour does not lengthen the
// gap. From (0, 0) on a level baseline to a next origin at (300, 40) the gap is 300, not 302.7.
// The direct distance is the fallback, and the last character has a gap of 0.
double ETextLine::GapToNext(int index) {
  if (index + 1 > GetCount() - 1) return 0.0;
  const CCaractere& c = Char(index);
  const CCaractere& n = Char(index + 1);
  CPoint foot;
  if (BaselineFoot(c, n, foot)) return SCalcul::DistanceD(c.transform.m02, c.transform.m12, foot.x, foot.y);
  return SCalcul::DistanceD(c.transform.m02, c.transform.m12, n.transform.m02, n.transform.m12);
}

// The distance is in document units, whatever the size of the letter, because the baseline
// direction is reduced to length 1. Along the direction (3, 4), a distance of 10 adds 6 and 8. A
// transform that flattens the baseline to a point gives no direction, and the letter stays.
void ETextLine::SlideCharAlongBaseline(CCaractere& c, double distance) {
  double ox = 0, oy = 0, px = 1, py = 0;
  c.transform.TransformPoint(ox, oy);
  c.transform.TransformPoint(px, py);
  const double L = std::hypot(px - ox, py - oy);
  if (L == 0) return;
  c.transform.m02 += distance * (px - ox) / L;
  c.transform.m12 += distance * (py - oy) / L;
}

// Degrees from 0 to 360: (1, -1) gives 315 and (-1, -1) gives 225. With x = 0 the quotient is
// infinite and atan gives 90, so the result is 90 or 270. The zero vector gives 0.
double ETextLine::AngleOfVector(double x, double y) {
  if (y == 0) return x >= 0 ? 0.0 : 180.0;
  double t = Deg(std::atan(std::fabs(y) / std::fabs(x)));
  if (x < 0 && y < 0) return t + 180.0;
  if (x <= 0 && y > 0) return 180.0 - t;
  if (x >= 0 && y < 0) return 360.0 - t;
  return t;
}

// The rotation makes a letter stand square to the circle: at 90 degrees it is 0, at 45 it is -45.
// The sign of the radius is ignored here.
void ETextLine::PointOnCircle(double angle, double radius, double cx, double cy, double& x, double& y,
                              double& rotation) {
  x = cx + std::fabs(radius) * std::cos(Rad(angle));
  y = cy + std::fabs(radius) * std::sin(Rad(angle));
  rotation = angle - 90.0;
}

void ETextLine::PlaceNextOnCircle(double width, double advance, const CCaractere& previous, int side, double& x,
                                  double& y, double& rotation) {
  const double R0 = std::fabs(m_circleRadius);
  auto angleOf = [&](double length) { return R0 > 0 ? length * 360.0 / (2 * M_PI * R0) : 0.0; };
  // The letter is placed by its middle. On a radius of 1000, an advance of 628.3 is 36 degrees and
  // a width of 314.2 is 18, so from 90 degrees with side 0 the middle goes to 90 - 36 - 9 = 45.
  // The previous letter's scale is used for both lengths.
  const double w = ScaledLength(width, previous);
  const double W = angleOf(w);
  const double A = angleOf(ScaledLength(advance, previous));
  double phi = AngleOfVector(previous.secondX - m_circleX, previous.secondY - m_circleY);
  if (side == 0) {
    phi = phi - A - W / 2;
    if (phi < 0) phi += 360.0;
  } else {
    phi = phi + A + W / 2;
  }
  double px, py;
  PointOnCircle(phi, m_circleRadius, m_circleX, m_circleY, px, py, rotation);
  if (side != 0) rotation += 180.0;
  phi = side == 0 ? phi + W / 2 : phi - W / 2;
  double unused;
  // The baseline touches the circle at the letter's middle, so its origin lies half a width along
  // the tangent, slightly outside. In the same example it is at 54 degrees and a distance of
  // sqrt(1000² + 157.1²), about 1012.
  PointOnCircle(phi, std::sqrt(m_circleRadius * m_circleRadius + w * w / 4), m_circleX, m_circleY, x, y, unused);
}

void ETextLine::MoveCharOnCircle(double d, CCaractere& c) {
  const double R0 = std::fabs(m_circleRadius);
  if (R0 == 0) return;
  double s = ScaledLength(d, c);
  if (d < 0) s = -s;
  // The length becomes degrees of arc: 100 on a radius of 1000 is about 5.73. A radius of 0 has
  // returned earlier, so the division is sound.
  const double delta = s * 360.0 / (2 * M_PI * R0);
  const double dx = c.transform.m02 - m_circleX, dy = c.transform.m12 - m_circleY;
  if (dx == 0 && dy == 0) return;
  // The letter turns about the centre, clockwise for a positive radius: it
  // keeps its distance from the centre, so that a move and the same move
  // back leave it where it stood, and it turns its own way as much as it
  // goes round, so that it still stands square to the circle where it
  // arrives (and its arc angle, which taking the text off the circle undoes,
  // stays the turn its transform has).
  const double turn = m_circleRadius > 0 ? -delta : delta;
  if (turn == 0) return;
  const double Rp = std::hypot(dx, dy);
  const double A = std::atan2(dy, dx) + Rad(turn);
  const double nx = m_circleX + Rp * std::cos(A), ny = m_circleY + Rp * std::sin(A);
  Matrice to, rot, back;
  to.SetTranslation(-c.transform.m02, -c.transform.m12);
  rot.SetRotation(turn);
  back.SetTranslation(nx, ny);
  c.transform = ComposeMatrices(back, ComposeMatrices(rot, ComposeMatrices(to, c.transform)));
  c.secondX = nx;
  c.secondY = ny;
  c.arcAngle += turn;
}

// Turns c about its own origin until its baseline runs parallel to that of the other letter: from
// 10 degrees to 30 it turns by 20. The arc angle is copied and not added to, because it then
// describes the same turn.
void ETextLine::TurnLikeChar(CCaractere& c, const CCaractere& like) {
  const double turn =
      Deg(std::atan2(like.transform.m10, like.transform.m00) - std::atan2(c.transform.m10, c.transform.m00));
  if (turn != 0) {
    const double x = c.transform.m02, y = c.transform.m12;
    Matrice to, rot, back;
    to.SetTranslation(-x, -y);
    rot.SetRotation(turn);
    back.SetTranslation(x, y);
    c.transform = ComposeMatrices(back, ComposeMatrices(rot, ComposeMatrices(to, c.transform)));
  }
  c.arcAngle = like.arcAngle;
}

void ETextLine::TypeCharRightToLeft(ElemView*, CDC*, int, int) {}

// ---------------------------------------------------------------- starting a text

void ETextLine::PrepareNewText(ElemView* view, int x, int y, CCaractere& c) {
  // The settings come from the shared store that UpdateCaret fills, so a new text goes on with the
  // style last seen at a caret.
  const CurrentTextSettings& s = TextSettings();
  m_wordSpacing = s.wordSpacing;
  c.heightScale = s.heightScale;
  m_slantAngle = s.slant;
  m_heightScale = c.heightScale;
  m_classPoints[0].x = m_classPoints[0].y = m_classPoints[1].x = m_classPoints[1].y = -10000;
  m_fontKind = s.fontKind;
  m_curScriptState = 0;
  c.trueType = s.fontKind;
  m_fontName = s.fontName;
  c.fontName = m_fontName;
  m_capitalHeight = s.capitalHeight;
  m_startHeightScale = m_heightScale;
  m_insertion = textview::DevToDoc(view, x, y);
  c.rangeValue = 0;
  c.xScale = s.xScale;
  c.yScale = s.yScale;
  m_xScale = s.xScale;
  m_yScale = s.yScale;
  c.storedD1 = c.storedD2 = 0;
  c.contourDist1 = c.contourDist2 = 0;
  c.letterSpacing = s.letterSpacing;
  c.reservedScale1 = c.reservedScale2 = 1.0;
  std::fill(std::begin(c.storedInts), std::end(c.storedInts), 0);
  c.originX = c.originY = 0;
  c.code = kCodePlaceholder;
  c.sizeFactor = m_heightScale;
  c.fillColor = CurrentBrush.lbColor;
  c.penColor = CurrentPen.lopnColor;
  c.penStyle = static_cast<int>(CurrentPen.lopnStyle);
  c.brushStyle = static_cast<int>(CurrentBrush.lbStyle);
  c.anchorX = c.secondX = m_insertion.x;
  c.anchorY = c.secondY = m_insertion.y;
  c.arcAngle = c.circleValue = 0;
  c.flagWord = 0;
  c.box = CRect(0, 0, 2, 2);
  c.scriptState = 0;
  c.reserved = c.storedWord = c.measured = 0;
  c.outlineDescent = c.outlineAscent = c.clearedWord = c.textAscent = c.textDescent = 0;
  c.lf = s.trueTypeFont;
  // The shared transform can still carry the position of another text's character. Its origin is
  // cleared so that the translation to the clicked point is the whole of the new position.
  Matrice start = s.transform;
  start.m02 = 0;
  start.m12 = 0;
  Matrice t;
  t.SetTranslation(m_insertion.x, m_insertion.y);
  c.transform = ComposeMatrices(t, start);
  m_currentTransform = s.transform;
  m_lineSpacing = s.lineSpacing;
  m_letterSpacing = s.letterSpacing;
  m_newPenWidth = CurrentPen.lopnWidth.x;
  m_newBrushStyle = static_cast<int>(CurrentBrush.lbStyle);
  m_newPenColor = CurrentPen.lopnColor;
  m_newBrushColor = CurrentBrush.lbColor;
  c.penWidth = m_newPenWidth;
  const int ox = static_cast<int>(c.originX), oy = static_cast<int>(c.originY);
  SetBounds(ElemRect(ox, oy - 3, ox + 3, oy + 3));
  m_insertionViewY = y;
  m_unstarted = 0;
}

// Clears the characters, sets up m_current from the settings and appends a copy of it as the
// placeholder. The text thus starts with one character for the caret at index 0, which TypeChar
// needs, since it does nothing on an empty text.
void ETextLine::StartText(ElemView* view, CDC* dc, int x, int y) {
  m_chars.clear();
  PrepareNewText(view, x, y, m_current);
  if (m_current.trueType) ApplyCurrentFont(dc, m_current);
  CCaractere placeholder = m_current;
  AppendChar(view, placeholder, dc, TRUE);
  m_caret = 0;
}
