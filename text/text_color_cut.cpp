/*
 * Turns the text into separate paths for cutting one colour at a time. Glyph outlines go straight
 * into the result as they are traced, while the contours kept by the characters wait in a second
 * list and are appended after them. Both kinds are given the same pen and state before they are
 * handed over, and the caller then holds the pointers.
 */
#include "text/text_color_cut.h"

#include <memory>
#include <vector>

#include "path/path.h"
#include "platform/gfx/gdi.h"
#include "text/text_line.h"

namespace {

COLORREF CutColour(const EPath& p) {
  auto& q = const_cast<EPath&>(p);
  return q.HasNoPen() ? q.GetBrushColor() : q.GetPenColor();
}

void Prepare(EPath& p, COLORREF cut) {
  p.SetPenColor(cut, 0);
  p.SetPenStyle(PS_SOLID, 0);
  p.m_closed = p.EndsMeet();
  p.m_stepNumber = 0;
  p.Select(FALSE);
  p.RecalcBounds(0);
}

}  // namespace

int CollectTextPathsOfColor(ETextLine& text, CDC* dc, SElemList& out, COLORREF colour, bool allColours) {
  // A working copy: measuring the glyphs selects fonts on the character.
  std::unique_ptr<ETextLine> work(static_cast<ETextLine*>(text.Clone()));
  int added = 0;
  std::vector<EPath*> kept;
  for (int i = 0; i < work->GetCount(); ++i) {
    CCaractere& ch = work->Char(i);
    if (!work->IsDrawableChar(ch)) continue;
    const COLORREF cut = ch.penStyle == PS_NULL ? ch.fillColor : ch.penColor;
    if (allColours || cut == colour) {
      std::vector<EPath*> glyph;
      work->CharToPaths(dc, glyph, TRUE, ch, 1, TRUE);
      for (EPath* p : glyph) {
        // Fewer than two nodes cannot make a line to cut, so the path is deleted here instead of
        // being handed on.
        if (p->m_kinds.size() < 2) {
          delete p;
          continue;
        }
        Prepare(*p, cut);
        out.push_back(p);
        ++added;
      }
    }
    // The contours the character keeps, each in its own colour.
    for (int k = 0; k < ch.outlinePaths.GetSize(); ++k) {
      const COLORREF own = CutColour(ch.outlinePaths[k]);
      if (!allColours && own != colour) continue;
      auto* p = static_cast<EPath*>(ch.outlinePaths[k].Clone());
      // The clone still has the character's own coordinates; this moves its nodes into place
      // before the bounds are computed in Prepare.
      work->PlacePathNodes(*p, ch);
      if (p->m_kinds.size() < 2) {
        delete p;
        continue;
      }
      Prepare(*p, own);
      kept.push_back(p);
    }
  }
  for (EPath* p : kept) {
    out.push_back(p);
    ++added;
  }
  return added;
}
