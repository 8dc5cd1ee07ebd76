/*
 * Turns texts by an angle about a centre and sets their character, word, line and tab spacing,
 * with values taken from modal dialogs. Both commands work on the list given by TargetTexts and
 * return how many texts they changed. Each text is saved for undo before it is touched, then
 * changed and its bounds recomputed. The union of its old and new boxes goes to Finish, which
 * repaints and marks the drawing modified. The rotation asks once for all texts, the spacing once
 * per text.
 */
#include "app/text_value_commands.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/child_frame.h"
#include "app/text_commands.h"
#include "app/text_value_dialogs.h"
#include "document/doc.h"
#include "geometry/scalcul.h"
#include "platform/profile.h"
#include "tools/tool.h"
#include "platform/gfx/gdi.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/tool_tex.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr UINT kUndoRotate = 2472;
constexpr UINT kUndoTextTransformation = 2702;

// Falls back on the screen's measuring context when the view gives none. Only the view's context
// is owned and freed here, so the holder must outlive each use of the pointer from get().
struct ViewDC {
  explicit ViewDC(SView& view) : owned(view.CreateClientDC()) {}
  CDC* get() const { return owned ? owned.get() : ScreenMeasureDC(); }
  std::unique_ptr<CDC> owned;
};

// Normalized because Union takes left and top as the smaller sides. The box without the pen serves
// for the centre, the one with it for repainting.
CRect BoundsOf(SElem* e, BOOL withPen) {
  CRect r;
  e->GetBounds(&r, withPen);
  r.NormalizeRect();
  return r;
}

CRect Union(const CRect& a, const CRect& b) {
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}

// A radius of 0 means the text is not on a circle; m_circleX and m_circleY then hold the pivot of
// its last turn.
bool OnCircle(const ETextLine& t) { return t.m_circleRadius != 0; }

// The centre a text turns about: its stored pivot once it has been turned,
// else the centre of its box. A text on a circle keeps its circle's centre
// in the same place, so it always proposes the centre of its box.
CPoint PivotOf(ETextLine& t) {
  if (t.m_circleRotation != 0 && !OnCircle(t))
    return CPoint(static_cast<int>(t.m_circleX), static_cast<int>(t.m_circleY));
  const CRect b = BoundsOf(&t, FALSE);
  return CPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
}

// Repaints the area with the caret hidden meanwhile, refreshes the
// selection marks and marks the drawing modified.
void Finish(SDoc& doc, SView& view, CDC* dc, CRect area) {
  area.NormalizeRect();
  // Kept in a variable so that hiding and showing the caret stay paired around the repaint.
  const bool typing = view.CurrentToolId() == kTextToolId;
  if (typing) DeleteTextCursor(&view, dc);
  view.RebuildTracker();
  view.InvalidateSelectionMarks();
  doc.InvalidateDocRect(&view, area.left, area.top, area.right, area.bottom);
  if (typing) ShowTextCursor(doc, &view, dc, false, true);
  doc.SetModified(TRUE);
}

}  // namespace

const std::vector<CommandId>& TextValueCommands() {
  static const std::vector<CommandId> ids = {cmd::kRotateText, cmd::kTextSpacing};
  return ids;
}

int RotateTexts(SView& view, QWidget* parent) {
  SDoc* docp = view.GetDocument();
  if (!docp) return 0;
  SDoc& doc = *docp;
  const std::vector<ETextLine*> texts = TargetTexts(view);
  if (texts.empty()) return 0;
  // The first text alone proposes the centre, but the centre accepted applies to all the texts, so
  // they turn together as one group.
  const CPoint pivot = PivotOf(*texts.front());
  DRotation dlg(parent);
  dlg.m_angle = texts.front()->m_circleRotation;
  dlg.m_centreX = view.ToDisplayUnit(pivot.x);
  dlg.m_centreY = view.ToDisplayUnit(pivot.y);
  if (dlg.exec() != QDialog::Accepted) return 0;
  if (dlg.m_angle == 0) return 0;  // nothing turns: no step
  // Rounded, not truncated: a centre of 2500 that comes back from the display unit as 2499.9999
  // must stay 2500.
  const int px = static_cast<int>(std::lround(view.FromDisplayUnit(dlg.m_centreX)));
  const int py = static_cast<int>(std::lround(view.FromDisplayUnit(dlg.m_centreY)));
  const double radians = dlg.m_angle * M_PI / 180.0;
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  CRect area;
  bool first = true;
  for (ETextLine* t : texts) {
    const CRect before = BoundsOf(t, TRUE);
    // Starts from the first box, since Union does not skip an empty rectangle and one at 0,0 would
    // stretch the area to the origin.
    area = first ? before : Union(area, before);
    // Every text of the command in one step.
    doc.SaveElementForUndo(t, false, kUndoRotate, first);
    first = false;
    if (OnCircle(*t)) {
      // Its circle turns with it.
      const double cx = t->m_circleX - px, cy = t->m_circleY - py;
      // Both offsets are taken before either coordinate is overwritten, as each line needs both. A
      // centre at 100,0 turned by 90 degrees about 0,0 goes to 0,100.
      t->m_circleX = px + cx * std::cos(radians) - cy * std::sin(radians);
      t->m_circleY = py + cx * std::sin(radians) + cy * std::cos(radians);
    }
    t->Rotate(px, py, radians);
    // Remembers the pivot for PivotOf to propose next time. A text on a circle is left out because
    // these fields hold its circle's centre.
    if (!OnCircle(*t)) {
      t->m_circleX = px;
      t->m_circleY = py;
    }
    t->RecalcBounds(TRUE);
    area = Union(area, BoundsOf(t, TRUE));
    t->UpdateCaret(&view, dc, TRUE);
  }
  Finish(doc, view, dc, area);
  return static_cast<int>(texts.size());
}

int SetTextSpacing(SView& view, QWidget* parent) {
  SDoc* docp = view.GetDocument();
  if (!docp) return 0;
  SDoc& doc = *docp;
  const std::vector<ETextLine*> texts = TargetTexts(view);
  if (texts.empty()) return 0;
  const bool selecting = view.CurrentToolId() == kToolSel;
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  // The profile keeps the tab width in drawing units, the dialog shows it in the display unit. It
  // is one setting for the program, so the value accepted for one text is proposed for the next.
  double tab = view.ToDisplayUnit(GetProfileInt("Preference", "TABULATEUR", 5000));
  bool firstStep = true;
  int changed = 0;
  for (ETextLine* t : texts) {
    // A caret behind the last character takes that character: with 5 characters, 5 becomes 4. The
    // inner max keeps the upper limit at 0 for an empty text, as std::clamp needs limits in order.
    const int current = std::clamp(t->m_caret, 0, std::max(0, t->GetCount() - 1));
    const double letter = t->GetCount() > 0 ? t->Char(current).letterSpacing : 1.0;
    DTextEspacement dlg(parent);
    dlg.m_characters = SCalcul::Round(letter * 100);
    dlg.m_words = SCalcul::Round(t->m_wordSpacing * 100);
    dlg.m_lines = SCalcul::Round(t->m_lineSpacing * 100);
    dlg.m_tab = static_cast<float>(tab);
    const int shownCharacters = dlg.m_characters;
    if (dlg.exec() != QDialog::Accepted) break;  // the texts done keep their spacing
    const int newTab = static_cast<int>(view.FromDisplayUnit(dlg.m_tab));
    // Stored before the test for changes, so a new tab width is kept even when the text itself
    // stays as it was.
    WriteProfileInt("Preference", "TABULATEUR", newTab);
    tab = dlg.m_tab;
    const double lines = dlg.m_lines / 100.0, words = dlg.m_words / 100.0;
    const bool linesChange = lines != t->m_lineSpacing;
    // Compared as the whole percentage shown: a letter spacing of 1.234 appears as 123 and counts
    // as unchanged if 123 comes back.
    const bool charactersChange = dlg.m_characters != shownCharacters;
    const bool wordsChange = words != t->m_wordSpacing;
    if (!linesChange && !charactersChange && !wordsChange) continue;  // nothing to record
    CRect area = BoundsOf(t, TRUE);
    // Every text of the command in one step.
    doc.SaveElementForUndo(t, false, kUndoTextTransformation, firstStep);
    // Cleared only once a text is really saved, so texts skipped as unchanged do not use up the
    // start of the undo step.
    firstStep = false;
    const int last = t->GetCount() - 1;
    if (linesChange) {
      // Takes old minus new, so wider lines give a negative value: from 1.0 to 1.2 it is about
      // -2000. The call must come before m_lineSpacing is overwritten.
      t->SetLineSpacing(10000.0 * (t->m_lineSpacing - lines), false);
      t->m_lineSpacing = lines;
      t->SelectChar(last);
    }
    if (charactersChange) {
      // While the text is being typed, only the character at the caret takes the new spacing.
      if (t->m_editing && !selecting) {
        if (t->GetCount() > 0) t->Char(current).letterSpacing = dlg.m_characters / 100.0;
      } else {
        t->SetLineLetterSpacing(dlg.m_characters / 100.0, -1);
      }
    }
    if (wordsChange) {
      // Here the difference is new minus old, the opposite of the line spacing: from 1.0 to 1.5
      // passes 0.5.
      t->WidenSpaces(words - t->m_wordSpacing, dc);
      t->m_wordSpacing = words;
    }
    t->RecalcBounds(TRUE);
    area = Union(area, BoundsOf(t, TRUE));
    t->m_caret = last;
    t->UpdateCaret(&view, dc, TRUE);
    // Done for each text, so this one is complete on screen before the next dialog opens or is
    // cancelled.
    Finish(doc, view, dc, area);
    ++changed;
  }
  return changed;
}

void InstallTextValueCommands(CChildFrame* child) {
  if (!child || !child->DrawingView()) return;
  // Looks the view up at each call instead of keeping a pointer, so a command does nothing once
  // the frame has no drawing view.
  auto view = [child]() -> SView* { return child->DrawingView() ? &child->DrawingView()->View() : nullptr; };
  child->OnCommand(cmd::kRotateText, [child, view] {
    if (SView* v = view()) RotateTexts(*v, child);
  });
  child->OnCommand(cmd::kTextSpacing, [child, view] {
    if (SView* v = view()) SetTextSpacing(*v, child);
  });
  for (const CommandId id : {cmd::kRotateText, cmd::kTextSpacing})
    child->OnUpdate(id, [view](CmdUI& ui) {
      // The same condition on which both commands return 0 at once.
      SView* v = view();
      ui.Enable(v && !TargetTexts(*v).empty());
    });
}

}  // namespace pavrino::app
