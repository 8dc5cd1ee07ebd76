/*
 * Rotates texts and changes their spacing and measures with values asked for in dialogs, and hooks
 * the three commands to a child frame. A command collects its target texts, fills a dialog with
 * lengths in display units and, after OK, converts them back to document units. For each text it
 * changes, it records undo first, alters the text, and joins the bounds before and after into the
 * area that Finish repaints. For a text along a path, the text edited can differ from the one
 * found in the drawing, so values are copied across and LayAgain runs before the new bounds are
 * taken.
 */
#include "app/text/text_value_commands.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/shell/child_frame.h"
#include "app/text/text_commands.h"
#include "app/shell/texts.h"
#include "app/text/text_value_dialogs.h"
#include "document/doc.h"
#include "geometry/scalcul.h"
#include "platform/profile.h"
#include "tools/tool.h"
#include "platform/gfx/gdi.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/tool_tex.h"
#include "view/view.h"
#include "view/view_dc.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr UINT kUndoRotate = 2472;
constexpr UINT kUndoTextTransformation = 2702;

// The corners are put in order here because Union, PivotOf and the width reads take left and top
// as the smaller values.
CRect BoundsOf(SElem* e, BOOL withPen) {
  CRect r;
  e->GetBounds(&r, withPen);
  r.NormalizeRect();
  return r;
}

// Relies on ordered corners: (0,0,10,10) with (5,-5,20,8) gives (0,-5,20,10). A zero rectangle is
// not skipped and would stretch the result to the origin.
CRect Union(const CRect& a, const CRect& b) {
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}

bool OnCircle(const ETextLine& t) { return t.m_circleRadius != 0; }

// The centre a text turns about: its stored pivot once it has been turned,
// else the centre of its box. A text on a circle keeps its circle's centre
// in the same place, so it always proposes the centre of its box.
CPoint PivotOf(ETextLine& t) {
  if (t.m_circleRotation != 0 && !OnCircle(t))
    return CPoint(static_cast<int>(t.m_circleX), static_cast<int>(t.m_circleY));
  const CRect b = BoundsOf(&t, FALSE);
  // Integer division drops the half: edges 10 and 15 give 12.
  return CPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
}

// Repaints the area with the caret hidden meanwhile, refreshes the
// selection marks and marks the drawing modified.
void Finish(SDoc& doc, SView& view, CDC* dc, CRect area) {
  // The order matters: the caret is taken off before the area is invalidated and put back
  // afterwards, and only while the text tool is current. The dc is the one the caller drew with,
  // so its ViewDC must still be alive here.
  area.NormalizeRect();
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
  // Built on the first call and kept until the program ends, so the reference returned stays
  // valid.
  static const std::vector<CommandId> ids = {cmd::kRotateText, cmd::kTextSpacing, cmd::kTextSpecification};
  return ids;
}

int RotateTexts(SView& view, QWidget* parent) {
  SDoc* docp = view.GetDocument();
  if (!docp) return 0;
  SDoc& doc = *docp;
  const std::vector<ETextLine*> texts = TargetTexts(view);
  if (texts.empty()) return 0;
  // One pivot serves the whole command: the texts turn together about the first one's pivot, not
  // each about its own. The empty test above is what makes front() valid.
  const CPoint pivot = PivotOf(*texts.front());
  DRotation dlg(parent);
  dlg.m_angle = texts.front()->m_circleRotation;
  dlg.m_centreX = view.ToDisplayUnit(pivot.x);
  dlg.m_centreY = view.ToDisplayUnit(pivot.y);
  if (dlg.exec() != QDialog::Accepted) return 0;
  if (dlg.m_angle == 0) return 0;  // nothing turns: no step
  // Rounded to the nearest document unit rather than cut, so that converting to display units and
  // back does not pull the centre toward zero.
  const int px = static_cast<int>(std::lround(view.FromDisplayUnit(dlg.m_centreX)));
  const int py = static_cast<int>(std::lround(view.FromDisplayUnit(dlg.m_centreY)));
  const double radians = dlg.m_angle * M_PI / 180.0;
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  CRect area;
  bool first = true;
  for (ETextLine* t : texts) {
    const CRect before = BoundsOf(t, TRUE);
    // The first text starts the area. Joining it to the still empty rectangle would make the
    // repaint reach to the origin.
    area = first ? before : Union(area, before);
    // Every text of the command in one step.
    doc.SaveElementForUndo(t, false, kUndoRotate, first);
    first = false;
    if (OnCircle(*t)) {
      // Its circle turns with it.
      const double cx = t->m_circleX - px, cy = t->m_circleY - py;
      // Both offsets were taken before either field is written, so the second line does not see
      // the turned x. Example: a circle centre 100 to the right of the pivot, turned by 90
      // degrees, lands at offset (0, 100).
      t->m_circleX = px + cx * std::cos(radians) - cy * std::sin(radians);
      t->m_circleY = py + cx * std::sin(radians) + cy * std::cos(radians);
    }
    t->Rotate(px, py, radians);
    // A text off a circle remembers the pivot in these fields, and PivotOf reads it back for the
    // next rotation. On a circle the same fields hold the circle's centre, turned above, and must
    // not be overwritten.
    if (!OnCircle(*t)) {
      t->m_circleX = px;
      t->m_circleY = py;
    }
    t->RecalcBounds(TRUE);
    // Joined with the old bounds, so that both the place left and the place taken are repainted.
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
  const std::vector<TextTarget> targets = TargetTextsAlongPaths(view);
  if (targets.empty()) return 0;
  const bool selecting = view.CurrentToolId() == kToolSel;
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  // The tab width belongs to the profile, not to a text; it is stored in document units and shown
  // in display units.
  double tab = view.ToDisplayUnit(GetProfileInt("Preference", "TABULATEUR", 5000));
  bool firstStep = true;
  int changed = 0;
  // In a target, `text` receives the new values, `found` supplies the caret and editing state, and
  // `owner` is the element saved for undo and measured for the repaint.
  for (const TextTarget& target : targets) {
    ETextLine* t = target.text;
    // The inner max keeps the upper limit at 0 for an empty text; std::clamp is undefined when the
    // upper limit is below the lower one.
    const int current = std::clamp(target.found->m_caret, 0, std::max(0, t->GetCount() - 1));
    const double letter = t->GetCount() > 0 ? t->Char(current).letterSpacing : 1.0;
    DTextEspacement dlg(parent);
    dlg.m_characters = SCalcul::Round(letter * 100);
    dlg.m_words = SCalcul::Round(t->m_wordSpacing * 100);
    dlg.m_lines = SCalcul::Round(t->m_lineSpacing * 100);
    dlg.m_tab = static_cast<float>(tab);
    const int shownCharacters = dlg.m_characters;
    if (dlg.exec() != QDialog::Accepted) break;  // the texts done keep their spacing
    const int newTab = static_cast<int>(view.FromDisplayUnit(dlg.m_tab));
    // Stored as soon as the dialog is accepted, before the test for spacing changes, so a new tab
    // width is kept even when the text itself stays as it was.
    WriteProfileInt("Preference", "TABULATEUR", newTab);
    tab = dlg.m_tab;
    const double lines = dlg.m_lines / 100.0, words = dlg.m_words / 100.0;
    const bool linesChange = lines != t->m_lineSpacing;
    // Compared with the rounded figure the dialog showed, not with the letter's own value: a
    // spacing of 1.234 shows as 123, and accepting 123 leaves it at 1.234.
    const bool charactersChange = dlg.m_characters != shownCharacters;
    const bool wordsChange = words != t->m_wordSpacing;
    if (!linesChange && !charactersChange && !wordsChange) continue;  // nothing to record
    CRect area = BoundsOf(target.owner, TRUE);
    // Every text of the command in one step.
    doc.SaveElementForUndo(target.owner, false, kUndoTextTransformation, firstStep);
    firstStep = false;
    const int last = t->GetCount() - 1;
    if (linesChange) {
      // SetLineSpacing gets old minus new in ten-thousandths: going from 1.0 to 1.5 passes -5000.
      // The field must therefore be updated after the call, not before.
      t->SetLineSpacing(10000.0 * (t->m_lineSpacing - lines), false);
      t->m_lineSpacing = lines;
      t->SelectChar(last);
    }
    if (charactersChange) {
      // While the text is being edited with a tool other than selection, the change touches just
      // the letter at the caret; otherwise it goes through SetLineLetterSpacing.
      if (target.found->m_editing && !selecting) {
        if (t->GetCount() > 0) t->Char(current).letterSpacing = dlg.m_characters / 100.0;
      } else {
        t->SetLineLetterSpacing(dlg.m_characters / 100.0, -1);
      }
    }
    if (wordsChange) {
      // Here the difference is new minus old, so 1.0 to 1.2 passes 0.2; again the stored value has
      // to change last.
      t->WidenSpaces(words - t->m_wordSpacing, dc);
      t->m_wordSpacing = words;
    }
    t->m_caret = last;
    // The text found keeps its own copy of the spacings, so they are brought into line with the
    // edited text before it is laid again.
    if (target.found != t) {
      target.found->m_lineSpacing = t->m_lineSpacing;
      target.found->m_wordSpacing = t->m_wordSpacing;
    }
    LayAgain(view, target);
    area = Union(area, BoundsOf(target.owner, TRUE));
    target.found->m_caret = last;
    target.found->UpdateCaret(&view, dc, TRUE);
    Finish(doc, view, dc, area);
    ++changed;
  }
  return changed;
}

namespace {

// What the "Spécification sur le texte" dialog shows of a text.
struct Shown {
  // Values after RoundToPrecision, kept to be compared with what the dialog returns.
  double horizontal, vertical, letter, height, italic, length, percent;
};

Shown Describe(ETextLine& t, SView& view, CDC* dc, CDLineSpecification& dlg) {
  Shown s{};
  // Callers must pass a text with at least one letter, since Char(0) is read even when the count
  // is zero.
  const int current = std::clamp(t.m_caret, 0, std::max(0, t.GetCount() - 1));
  CCaractere& c = t.Char(current);
  s.italic = RoundToPrecision(t.m_slantAngle);
  s.horizontal = RoundToPrecision(t.m_xScale * 100.0);
  s.vertical = RoundToPrecision(t.m_yScale * 100.0);
  // The letter's height as it is, to the display's decimals: cut to whole
  // document units first, 57 mm (22440.94 units) would show as 56.998.
  const double height = t.HeightToFontSize(&view, dc, c, view.ToDisplayUnit(ETextLine::GetCharScale(c) * 10000.0));
  s.height = RoundToPrecision(height);
  s.letter = RoundToPrecision(t.m_letterSpacing);
  s.length = RoundToPrecision(view.ToDisplayUnit(BoundsOf(&t, FALSE).Width()));
  // The percentage is the part beyond single spacing: a factor of 1.2 shows as 20.
  s.percent = RoundToPrecision((t.m_lineSpacing - 1.0) * 100.0);
  dlg.m_italic = s.italic;
  dlg.m_horizontal = s.horizontal;
  dlg.m_vertical = s.vertical;
  dlg.m_height = s.height;
  // The same excess as a length: factor 1.2 with a height of 10 gives 2. It uses the unrounded
  // height.
  dlg.m_lineSpacing = RoundToPrecision((t.m_lineSpacing - 1.0) * height);
  dlg.m_lineSpacingPercent = s.percent;
  dlg.m_letterSpacing = s.letter;
  dlg.m_length = s.length;
  CString font = t.m_fontName.IsEmpty() ? c.fontName : t.m_fontName;
  // Keeps what follows the last slash of either kind. Both searches give -1 when there is none,
  // and the name then stays whole.
  const int slash = std::max(font.ReverseFind('\\'), font.ReverseFind('/'));
  if (slash >= 0) font = font.Mid(slash + 1);
  dlg.m_font = font;
  dlg.m_fontKind = CString::FromUtf8(AppText(t.Char(0).trueType ? 2480 : 2481));
  return s;
}

}  // namespace

int SetTextSpecification(SView& view, QWidget* parent) {
  SDoc* docp = view.GetDocument();
  if (!docp) return 0;
  SDoc& doc = *docp;
  std::vector<TextTarget> targets;
  // Texts without letters are left out because the code below reads the letter at the caret and
  // clamps to the count minus one.
  for (const TextTarget& t : TargetTextsAlongPaths(view))
    if (t.text->GetCount() > 0) targets.push_back(t);
  if (targets.empty()) return 0;
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  CDLineSpecification dlg(parent);
  Shown shown{};
  for (const TextTarget& t : targets) shown = Describe(*t.text, view, dc, dlg);  // the last one's values remain
  if (dlg.exec() != QDialog::Accepted) return 0;
  // A field is applied only when the user changed what it showed.
  const bool condensation = dlg.m_horizontal != shown.horizontal || dlg.m_vertical != shown.vertical;
  const bool letter = dlg.m_letterSpacing != shown.letter;
  const bool height = dlg.m_height != shown.height;
  const bool length = dlg.m_length != shown.length;
  const bool italic = dlg.m_italic != shown.italic;
  // The line spacing length needs no test of its own: the dialog turns an edit of it into a
  // percentage.
  const bool lines = dlg.m_lineSpacingPercent != shown.percent;
  if (!condensation && !letter && !height && !length && !italic && !lines) return 0;
  CRect area;
  bool first = true;
  for (const TextTarget& target : targets) {
    ETextLine* t = target.text;
    const CRect before = BoundsOf(target.owner, TRUE);
    area = first ? before : Union(area, before);
    doc.SaveElementForUndo(target.owner, false, kUndoTextTransformation, first);
    first = false;
    // ScaleChars takes factors relative to the present scale: 150 asked of a text at 1.2 gives 150
    // / 120 = 1.25. A change on either axis sends both to the dialog's values; a zero scale is
    // skipped because it would be divided by.
    if (condensation && t->m_xScale != 0 && t->m_yScale != 0)
      t->ScaleChars(dlg.m_horizontal / (t->m_xScale * 100.0), dlg.m_vertical / (t->m_yScale * 100.0));
    if (letter) {
      t->SetLineLetterSpacing(dlg.m_letterSpacing, -1);
      t->m_letterSpacing = dlg.m_letterSpacing;
    }
    const int current = std::clamp(t->m_caret, 0, t->GetCount() - 1);
    CCaractere& c = t->Char(current);
    // Read after the condensation step, which may already have altered the letter's scale.
    const double scale = ETextLine::GetCharScale(c);
    CRect b = BoundsOf(t, FALSE);
    // The height asked becomes a letter scale, and its ratio to the present one enlarges both
    // axes: 0.5 to 0.75 gives 1.5. Once this branch runs, a changed length is not applied. The
    // limit of 0.01 keeps the division away from zero.
    if (height && std::fabs(scale) > 0.01) {
      const double wanted = t->FontSizeToHeight(c, view.FromDisplayUnit(dlg.m_height) / 10000.0);
      const double f = wanted / scale;
      t->SetScaledBounds(b.left, b.top, b.right, b.bottom, f, f, TRUE);
    } else if (length && b.Width() > 0) {
      // Stretched along the lines to the length asked.
      const double f = view.FromDisplayUnit(dlg.m_length) / b.Width();
      t->SetScaledBounds(b.left, b.top, b.right, b.bottom, f, 1.0, TRUE);
    }
    if (italic) {
      // The scaling above can have moved the box, so the bounds are taken afresh before its corner
      // anchors the slant. Just the difference is skewed: 10 to 15 degrees slants by 5.
      t->RecalcBounds(TRUE);
      b = BoundsOf(t, FALSE);
      t->SkewCharRange(b.right, b.top, (dlg.m_italic - t->m_slantAngle) * M_PI / 180.0, -1, -1, FALSE);
      t->m_slantAngle = dlg.m_italic;
    }
    if (lines) {
      const double factor = 1.0 + dlg.m_lineSpacingPercent / 100.0;
      // Example: 20 percent makes the factor 1.2; from 1.0 this passes -2000. The old factor is
      // needed here, so it is replaced on the next line.
      t->SetLineSpacing(10000.0 * (t->m_lineSpacing - factor), false);
      t->m_lineSpacing = factor;
    }
    t->SelectChar(t->GetCount() - 1);
    if (target.found != t) {
      // The values the dialog shows next time are the carried text's; the
      // letters shown keep them too.
      target.found->m_xScale = t->m_xScale;
      target.found->m_yScale = t->m_yScale;
      target.found->m_letterSpacing = t->m_letterSpacing;
      target.found->m_slantAngle = t->m_slantAngle;
      target.found->m_lineSpacing = t->m_lineSpacing;
    }
    LayAgain(view, target);
    target.found->UpdateCaret(&view, dc, TRUE);
    area = Union(area, BoundsOf(target.owner, TRUE));
  }
  Finish(doc, view, dc, area);
  return static_cast<int>(targets.size());
}

void InstallTextValueCommands(CChildFrame* child) {
  if (!child || !child->DrawingView()) return;
  // The drawing view is looked up at each call instead of being stored, so the handlers do nothing
  // once the frame has no view.
  auto view = [child]() -> SView* { return child->DrawingView() ? &child->DrawingView()->View() : nullptr; };
  child->OnCommand(cmd::kRotateText, [child, view] {
    if (SView* v = view()) RotateTexts(*v, child);
  });
  child->OnCommand(cmd::kTextSpacing, [child, view] {
    if (SView* v = view()) SetTextSpacing(*v, child);
  });
  child->OnCommand(cmd::kTextSpecification, [child, view] {
    if (SView* v = view()) SetTextSpecification(*v, child);
  });
  // Rotation asks TargetTexts, the same list RotateTexts works on, so the command is enabled
  // exactly when there is a text to turn.
  child->OnUpdate(cmd::kRotateText, [view](CmdUI& ui) {
    SView* v = view();
    ui.Enable(v && !TargetTexts(*v).empty());
  });
  // The spacing and the values of a text laid along a path change the text
  // the path carries; turning it would take its letters off the path.
  for (const CommandId id : {cmd::kTextSpacing, cmd::kTextSpecification})
    child->OnUpdate(id, [view](CmdUI& ui) {
      SView* v = view();
      ui.Enable(v && !TargetTextsAlongPaths(*v).empty());
    });
}

}  // namespace pavrino::app
