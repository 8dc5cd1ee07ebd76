// Selection entries of the text tool, underline and italic of ranges, the
// text as a string, and per-character questions.
#include <algorithm>
#include <cmath>

#include "path/path.h"
#include "platform/gfx/gdi.h"
#include "text/text_line.h"

void ETextLine::BuildSelectionList(std::vector<CTexteSelection>& list) {
  list.clear();
  int line = 1, h = 0;
  std::size_t lineStart = 0;
  for (const CCaractere& c : m_chars) {
    h = std::max(h, std::abs(static_cast<int>(c.box.top - c.box.bottom)));
    CTexteSelection s;
    s.left = c.box.left;
    s.top = c.box.top;
    s.right = c.box.right;
    s.bottom = c.box.bottom;
    s.line = line;
    s.code = c.code;
    s.cleared = 0;
    s.originX = static_cast<int>(c.transform.m02);
    s.originY = static_cast<int>(c.transform.m12);
    list.push_back(s);
    if (c.code == kCodeReturn) {
      // The height is that of the line's tallest box, known only once its last character is seen,
      // so the line's entries get it in a second pass from lineStart.
      for (std::size_t k = lineStart; k < list.size(); ++k) list[k].lineHeight = h;
      ++line;
      h = 0;
      lineStart = list.size();
    }
  }
  // A last line that no return closes gets its height here.
  for (std::size_t k = lineStart; k < list.size(); ++k) list[k].lineHeight = h;
}

CRect ETextLine::SetUnderlineRange(int first, int last, int on) {
  CRect R = Char(first).box;
  for (int i = first; i <= last; ++i) {
    CCaractere& c = Char(i);
    // The flag is on while the rectangle is measured, even when the underline is being taken away,
    // so the result covers the underlined look in both cases.
    c.lf.lfUnderline = 1;
    R.UnionRect(R, GetUnderlineRect(c));
    c.lf.lfUnderline = static_cast<BYTE>(on ? 1 : 0);
  }
  RecalcBounds(1);
  return R;
}

// TrueType characters without a pen only change their font flag; the others have their shape
// sheared. A sheared character adds its box from before and after the change to R.
CRect ETextLine::SetItalicRange(ElemView* view, int first, int last, int on) {
  const int n = GetCount();
  // A range ending one before the last character takes in the last one too: with 6 characters,
  // last 4 becomes 5.
  if (last == n - 2) last = n - 1;
  CRect R(0, 0, 0, 0);
  auto add = [&](const CRect& b) {
    if (R.IsRectEmpty())
      R = b;
    else
      R.UnionRect(R, b);
  };
  // The pivot is taken once, before the loop: shearing changes the bounds, and measuring again
  // would give each character another pivot.
  CRect bounds;
  GetBounds(&bounds, FALSE);
  const int x = ElemRight(bounds), y = ElemBottom(bounds);
  auto shear = [&](int i, double degrees, BOOL recalcFirst) {
    SkewCharRange(x, y, degrees * M_PI / 180.0, i, i, recalcFirst);
  };
  auto glyphBox = [&](int i) {
    CCaractere copy = Char(i);
    SetVectorCharBoxFromGlyph(view, &copy);
    return copy.box;
  };
  for (int i = first; i <= last; ++i) {
    CCaractere& c = Char(i);
    if (c.trueType && c.penStyle == PS_NULL) {
      add(c.box);
      c.lf.lfItalic = static_cast<BYTE>(on ? 1 : 0);
      c.rangeValue = 0;
      continue;
    }
    if (on == 1) {
      if (c.lf.lfItalic && c.rangeValue != 0) {
        add(c.box);
        shear(i, -Char(i).rangeValue, FALSE);
        add(glyphBox(i));
        Char(i).rangeValue = 0;
      } else if (c.lf.lfItalic) {
        // Already italic: nothing more.
      } else {
        add(c.box);
        // An upright character ends at 12 degrees whatever slant rangeValue holds: with 5 it is
        // sheared by 7 more. An italic one with 5 stands at 17 and was sheared back by 5 above.
        shear(i, 12 - Char(i).rangeValue, FALSE);
        add(glyphBox(i));
        Char(i).rangeValue = 0;
        Char(i).lf.lfItalic = 1;
      }
    } else {
      add(c.box);
      // Takes out the whole slant: with a rangeValue of 5, -17 for an italic character and -5 for
      // an upright one.
      const double degrees = c.lf.lfItalic ? -12 - c.rangeValue : -c.rangeValue;
      shear(i, degrees, i == first);
      Char(i).rangeValue = 0;
      Char(i).lf.lfItalic = 0;
      add(Char(i).box);
    }
  }
  RecalcBounds(1);
  return R;
}

// Placeholders are left out, so a position in the string can differ from the character index.
CString ETextLine::GetString() const {
  CString s;
  for (const CCaractere& c : m_chars)
    if (c.code != kCodePlaceholder) s.AppendChar(static_cast<char>(c.code & 0xFF));
  return s;
}

CString ETextLine::GetTextCrLf() const {
  CString s;
  for (const CCaractere& c : m_chars) {
    if (c.code == kCodePlaceholder) continue;
    s.AppendChar(static_cast<char>(c.code & 0xFF));
    if (c.code == kCodeReturn) s.AppendChar('\n');
  }
  return s;
}

CString ETextLine::GetFontFileName(int index) const {
  if (index == -1) index = m_caret;
  if (index < 0 || index > GetCount() - 1) return CString();
  return Char(index).fontName;
}

// Unlike GetFontFileName, an index out of range falls back to the caret; 0 also comes back when
// the caret itself is out of range, as in an empty text.
int ETextLine::IsTrueTypeChar(int index) const {
  if (index == -1 || index < 0 || index > GetCount() - 1) index = m_caret;
  if (index < 0 || index > GetCount() - 1) return 0;
  return Char(index).trueType;
}

int ETextLine::IsBlank() const {
  for (const CCaractere& c : m_chars)
    if (c.code != kCodeReturn && c.code != kCodeSpace && c.code != kCodeTab && c.code != kCodePlaceholder) return 0;
  return 1;
}

CRect ETextLine::RemoveMarkedOutlines(CCaractere& c) {
  CRect R(0, 0, 0, 0);
  // Runs from the end, so a removal does not shift the paths still to be looked at.
  for (int k = c.outlinePaths.GetSize() - 1; k >= 0; --k) {
    EPath& p = c.outlinePaths[k];
    if (!p.m_mark) continue;
    p.m_kinds.clear();
    p.m_points.clear();
    c.outlinePaths.RemoveAt(k);
    R.UnionRect(R, c.box);
  }
  return R;
}

CRect ETextLine::RemoveAllMarkedOutlines() {
  CRect R(0, 0, 0, 0);
  for (CCaractere& c : m_chars) R.UnionRect(R, RemoveMarkedOutlines(c));
  if (!R.IsRectEmpty()) RecalcBounds(1);
  return R;
}

int ETextLine::HasMarkedOutlines() const {
  for (const CCaractere& c : m_chars)
    for (int k = 0; k < c.outlinePaths.GetSize(); ++k)
      if (c.outlinePaths[k].m_mark) return 1;
  return 0;
}

int ETextLine::RemoveOutlineGroup(int group, int index) {
  CCaractere& c = Char(index == -1 ? 0 : index);
  // k stays in place after a removal, because the next path has moved into that slot.
  for (int k = 0; k < c.outlinePaths.GetSize();) {
    if (c.outlinePaths[k].m_pathMark == group)
      c.outlinePaths.RemoveAt(k);
    else
      ++k;
  }
  return 10;
}

double ETextLine::CharOriginDistance(CCaractere a, CCaractere b) {
  return std::hypot(a.transform.m02 - b.transform.m02, a.transform.m12 - b.transform.m12);
}
