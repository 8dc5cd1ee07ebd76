// Character colours and styles: the element style setters act on the text
// tool's selected characters while the tool edits the text, on every
// character otherwise; the colour queries of the palette and the cut.
#include <memory>

#include "elements/display_settings.h"
#include "path/path.h"
#include "platform/gfx/gdi.h"
#include "platform/message.h"
#include "text/text_line.h"

namespace {

constexpr UINT kIdsConvertBeforeCut = 2716;

// Both ends stay -1 while nothing is selected; editing may be true without a selection, and the
// setters then change only the current values kept for the line.
struct EditRange {
  bool editing = false;
  int first = -1, last = -1;
  bool HasSelection() const { return first != -1 && last != -1; }
};

// Puts the ends in ascending order, so a selection held as 5 and 2 gives 2 to 5. A half-set pair
// such as 3 and -1 becomes -1 and 3, which HasSelection still rejects.
EditRange RangeOf(const ETextLine& t) {
  EditRange r;
  r.editing = t.m_editing && g_currentToolId == kTextToolId;
  if (r.editing && TextTool()) {
    r.first = TextTool()->FirstSelected();
    r.last = TextTool()->LastSelected();
    if (r.first > r.last) std::swap(r.first, r.last);
  }
  return r;
}

}  // namespace

// A line without characters answers 1, as no character has a pen; HasNoFill follows the same rule.
BOOL ETextLine::HasNoPen() {
  for (const CCaractere& c : m_chars)
    if (c.penStyle != PS_NULL) return 0;
  return 1;
}

BOOL ETextLine::HasNoFill() {
  for (const CCaractere& c : m_chars)
    if (c.brushStyle != BS_NULL) return 0;
  return 1;
}

// The range includes both ends, and a first above last changes nothing. Characters are edited as
// copies and take effect through StoreCharAt.
void ETextLine::SetCharsPenColor(COLORREF color, int first, int last) {
  for (int i = first; i <= last; ++i) {
    CCaractere c = Char(i);
    for (int k = 0; k < c.outlinePaths.GetSize(); ++k) {
      EPath& p = c.outlinePaths[k];
      p.SetPenColor(p.GetPenColor(), 0);
    }
    // A null pen would hide the new colour, so it becomes solid; a dashed or dotted pen keeps its
    // style.
    if (c.penStyle == PS_NULL) c.penStyle = PS_SOLID;
    c.penColor = color;
    StoreCharAt(i, c);
  }
}

void ETextLine::SetCharsBrushColor(COLORREF color, int first, int last) {
  for (int i = first; i <= last; ++i) {
    CCaractere c = Char(i);
    for (int k = 0; k < c.outlinePaths.GetSize(); ++k) {
      EPath& p = c.outlinePaths[k];
      p.SetBrushColor(p.GetPenColor(), 0);
    }
    // Unlike the pen, a brush of another style is also made solid, so a hatched character loses
    // its hatch style here while brushHatch keeps its value.
    c.brushStyle = BS_SOLID;
    c.fillColor = color;
    StoreCharAt(i, c);
  }
}

void ETextLine::SetCharsBrushStyle(int s, int first, int last) {
  for (int i = first; i <= last; ++i) {
    CCaractere c = Char(i);
    c.brushStyle = s;
    StoreCharAt(i, c);
  }
}

void ETextLine::SetCharsBrushHatch(int h, int first, int last) {
  for (int i = first; i <= last; ++i) {
    CCaractere c = Char(i);
    c.brushHatch = h;
    StoreCharAt(i, c);
  }
}

// kPenStyleLimit is a special request: the characters keep their style, the outline paths still
// receive the value, and one message follows the whole loop. An empty range returns before the
// message. The work goes through m_current, which ends up holding the last character of the range.
void ETextLine::SetCharsPenStyle(int s, int first, int last) {
  if (last < first) return;
  for (int i = first; i <= last; ++i) {
    m_current = Char(i);
    if (s != kPenStyleLimit) m_current.penStyle = s;
    for (int k = 0; k < m_current.outlinePaths.GetSize(); ++k) m_current.outlinePaths[k].SetPenStyle(s, 0);
    StoreCharAt(i, m_current);
  }
  if (s == kPenStyleLimit) AfxMessageBox(kIdsConvertBeforeCut, MB_OK);
}

// An empty line returns before anything is recorded, the base shape's colour included. While
// editing without a selection, the current colour and the shape's colour change but existing
// characters do not.
void ETextLine::SetPenColor(COLORREF color, int) {
  if (m_chars.empty()) return;
  m_newPenColor = color;
  const EditRange r = RangeOf(*this);
  if (r.editing) {
    m_curPenColor = color;
    if (r.HasSelection()) SetCharsPenColor(color, r.first, r.last);
  } else {
    SetCharsPenColor(color, 0, GetCount() - 1);
  }
  EShape::SetPenColor(color, 0);
}

// The fill mode and the new brush colour are set before the empty test, so a line without
// characters takes them too.
void ETextLine::SetBrushColor(COLORREF color, int) {
  m_fillMode = 0;
  m_newBrushColor = color;
  if (m_chars.empty()) return;
  const EditRange r = RangeOf(*this);
  if (r.editing) {
    m_curFillColor = color;
    if (r.HasSelection()) SetCharsBrushColor(color, r.first, r.last);
  } else {
    SetCharsBrushColor(color, 0, GetCount() - 1);
  }
}

// With a selection the current style stays as it was, and without one only the current style
// changes; the colour setters update the current value in both cases. The base shape gets the
// style even when the line is empty. SetBrushHatch and SetPenStyle branch the same way.
void ETextLine::SetBrushStyle(int style, int) {
  const EditRange r = RangeOf(*this);
  if (r.editing) {
    if (r.HasSelection())
      SetCharsBrushStyle(style, r.first, r.last);
    else
      m_curBrushStyle = style;
  } else if (!m_chars.empty()) {
    SetCharsBrushStyle(style, 0, GetCount() - 1);
  }
  EShape::SetBrushStyle(style, 0);
}

void ETextLine::SetBrushHatch(int hatch, int) {
  const EditRange r = RangeOf(*this);
  if (r.editing) {
    if (r.HasSelection())
      SetCharsBrushHatch(hatch, r.first, r.last);
    else
      m_curBrushHatch = hatch;
  } else if (!m_chars.empty()) {
    SetCharsBrushHatch(hatch, 0, GetCount() - 1);
  }
  EShape::SetBrushHatch(hatch, 0);
}

void ETextLine::SetPenStyle(int style, int) {
  const EditRange r = RangeOf(*this);
  if (r.editing) {
    if (r.HasSelection())
      SetCharsPenStyle(style, r.first, r.last);
    else
      m_curPenStyle = style;
  } else if (!m_chars.empty()) {
    SetCharsPenStyle(style, 0, GetCount() - 1);
  }
  EShape::SetPenStyle(style, 0);
}

// While editing, only the current width and the shape's width change, with or without a selection.
// Otherwise the width goes to all characters and their outline paths.
void ETextLine::SetPenWidth(int width, int) {
  const EditRange r = RangeOf(*this);
  if (r.editing) {
    m_curPenWidth = width;
  } else {
    if (m_chars.empty()) return;
    for (int i = 0; i < GetCount(); ++i) {
      CCaractere c = Char(i);
      c.penWidth = width;
      for (int k = 0; k < c.outlinePaths.GetSize(); ++k) c.outlinePaths[k].SetPenWidth(width, 0);
      StoreCharAt(i, c);
    }
  }
  EShape::SetPenWidth(width, 0);
}

COLORREF ETextLine::GetCharPenColor(int i) { return Char(i).penColor; }
COLORREF ETextLine::GetCharFillColor(int i) { return Char(i).fillColor; }

// The last character is left out: four characters test indexes 0 to 2, and a line of one character
// answers 0. AreCharPathsUnflagged walks the same range.
BOOL ETextLine::HasCharOutlines() {
  for (int i = 0; i + 1 < GetCount(); ++i)
    if (!Char(i).outlinePaths.IsEmpty()) return 1;
  return 0;
}

BOOL ETextLine::AreCharPathsUnflagged() {
  for (int i = 0; i + 1 < GetCount(); ++i) {
    const CCaractere& c = Char(i);
    for (int k = 0; k < c.outlinePaths.GetSize(); ++k)
      if (c.outlinePaths[k].m_classWord != 0) return 0;
  }
  return 1;
}

// A character adds its pen colour, or its fill colour when it has no pen. Duplicates are kept, and
// outline paths are read from the first character only.
void ETextLine::CollectColors(std::vector<COLORREF>& colors) {
  for (const CCaractere& c : m_chars) colors.push_back(c.penStyle == PS_NULL ? c.fillColor : c.penColor);
  if (GetCount() >= 2) {
    const CCaractere& c = Char(0);
    for (int k = 0; k < c.outlinePaths.GetSize(); ++k) {
      EPath& p = c.outlinePaths[k];
      colors.push_back(p.HasNoPen() ? p.GetBrushColor() : p.GetPenColor());
    }
  }
}

void ETextLine::SolidifyNullPens() {
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere c = Char(i);
    if (c.penStyle == PS_NULL) {
      c.penColor = c.fillColor;
      c.penStyle = PS_SOLID;
    }
    // The first character settles this: once the line's pen is solid, later characters no longer
    // pass the test, so its colour is the first character's fill.
    if (m_pen.lopnStyle == PS_NULL) {
      m_pen.lopnColor = c.fillColor;
      m_pen.lopnStyle = PS_SOLID;
    }
    for (int k = 0; k < c.outlinePaths.GetSize(); ++k) {
      EPath& p = c.outlinePaths[k];
      if (p.HasNoPen()) {
        p.SetPenStyle(PS_SOLID, 0);
        p.SetPenColor(p.GetBrushColor(), 0);
        p.SetPenWidth(1, 0);
      }
    }
    // The fills go only after the loop above has read the brush colours it needs for the pens.
    for (int k = 0; k < c.outlinePaths.GetSize(); ++k) c.outlinePaths[k].SetBrushStyle(BS_NULL, 0);
    m_chars[static_cast<std::size_t>(i)] = c;
  }
}

// Works on a clone, so this line keeps its characters and outlines. Matching outline paths join
// the list as separate copies, followed by the clone itself as text if its first character
// matches. The list's receiver takes over these raw pointers.
void ETextLine::ExtractPathsOfColor(SElemList& list, COLORREF color) {
  std::unique_ptr<ETextLine> clone(static_cast<ETextLine*>(Clone()));
  for (int i = 0; i + 1 < clone->GetCount(); ++i) {
    if (!clone->IsDrawableChar(clone->Char(i))) continue;
    CCaractere copy = clone->Char(i);
    for (int k = 0; k < copy.outlinePaths.GetSize(); ++k) {
      EPath& p = copy.outlinePaths[k];
      // A path without a pen is matched by its fill colour, the rule CollectColors uses when it
      // gathers the colours.
      if (p.GetPenStyle() == PS_NULL) {
        p.SetPenStyle(PS_SOLID, 0);
        p.SetPenColor(p.GetBrushColor(), 0);
      }
      if (p.GetPenColor() == color) {
        auto* out = static_cast<EPath*>(p.Clone());
        clone->PlacePathNodes(*out, copy);
        out->m_closed = 1;
        out->RecalcBounds(0);
        out->m_stepNumber = 0;
        list.push_back(out);
      }
    }
    clone->ClearOutlinesOfChar(clone->Char(i));
    CCaractere values = copy;
    values.outlinePaths.RemoveAll();
    clone->Char(i) = values;
  }
  clone->m_stepNumber = 0;
  // Must precede the colour test below, so that text with a fill and no pen is matched by its fill
  // colour.
  clone->SolidifyNullPens();
  clone->ClearCharOutlines();
  // Ownership leaves the unique_ptr only on a match; otherwise the clone is deleted on return.
  if (clone->GetCount() > 0 && clone->Char(0).penColor == color) list.push_back(clone.release());
}
