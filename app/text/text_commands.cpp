#include "app/text/text_commands.h"

#include "tools/effects/tool_tex.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStatusBar>
#include <algorithm>
#include <QTimer>
#include <QFontInfo>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>
#include <climits>
#include <cstring>
#include <memory>

#include "app/shell/app_settings.h"
#include "app/shell/application.h"
#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/text/text_dialogs.h"
#include "app/text/text_on_path.h"
#include "app/text/text_value_commands.h"
#include "app/shell/texts.h"
#include "app/shell/units.h"
#include "color/pen_defaults.h"
#include "document/doc.h"
#include "elements/shapes/superpath.h"
#include "elements/sort.h"
#include "platform/file.h"
#include "platform/gfx/gdi.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/picture.h"
#include "lexiform/orthographe.h"
#include "text/text_line.h"
#include "text/text_paths.h"
#include "text/text_settings.h"
#include "text/vlm_font.h"
#include "view/view.h"
#include "view/view_dc.h"
#include "view/text_input.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// The slot of the text-on-path panel among the main window's panels: the
// message the panel sends to be closed.
constexpr unsigned kMsgTextOnPath = 0x413;
// Text on a path wants one path and one text selected.
constexpr UINT kStrSelectPathAndText = 93314;
constexpr UINT kUndoTextTransformation = 2702;
constexpr UINT kUndoJoinTextToPath = 2740;
constexpr UINT kUndoTextToPath = 2496;
constexpr UINT kUndoMove = 2474;
constexpr UINT kUndoMirror = 2477;

CRect BoundsOf(SElem* e, BOOL withPen) {
  CRect r;
  e->GetBounds(&r, withPen);
  return r;
}

CRect Union(const CRect& a, const CRect& b) {
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}

void Repaint(SDoc& doc, SView& view, const CRect& r) {
  doc.InvalidateDocRect(&view, r.left, r.top, r.right, r.bottom);
}

// The current text style, kept while a command sets its own.
struct SavedTextStyle {
  SavedTextStyle() : s(TextSettings()) {}
  ~SavedTextStyle() {
    CurrentTextSettings& t = TextSettings();
    t.fontName = s.fontName;
    t.trueTypeFont = s.trueTypeFont;
    t.fontKind = s.fontKind;
    t.height = s.height;
  }
  CurrentTextSettings s;
};

// The string of the fast text dialog for an edited text: line feeds are
// dropped and restart the column count, a tab fills to the next multiple of
// six columns.
CString EditedString(const CString& text) {
  CString out;
  int column = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text.GetAt(i);
    if (c == '\n') {
      column = 0;
    } else if (c == '\t') {
      for (int k = 0; k < 6 - column % 6; ++k) out.AppendChar(' ');
    } else {
      out.AppendChar(c);
      ++column;
    }
  }
  return out;
}

// The string of a new text: a tab fills to the next multiple of five
// columns since the last CR; the empty lines at the end are counted.
CString NewString(const CString& entry, int& trailingEmptyLines) {
  CString out;
  int column = 0;
  trailingEmptyLines = 0;
  char previous = 0;
  for (int i = 0; i < entry.GetLength(); ++i) {
    const char c = entry.GetAt(i);
    if (c == '\t') {
      for (int k = 0; k < 5 - column % 5; ++k) out.AppendChar(' ');
      column += 5 - column % 5;
    } else {
      out.AppendChar(c);
      column = c == '\r' ? 0 : column + 1;
    }
    if (c == '\r' && previous == '\r')
      ++trailingEmptyLines;
    else if (c != '\r')
      trailingEmptyLines = 0;
    previous = c;
  }
  return out;
}

// The text of a live text element or compound path, as a command changes
// it; empty for other elements, and for a compound path without its path or
// the text it was laid from (its letters could not be laid again).
TextTarget TargetOf(SElem* e) {
  if (!e || e->m_erased) return {};
  ETextLine* found = e->GetTextLine();
  if (!found) return {};
  if (e->IsTextLine()) return {found, found, e};
  auto* c = e->IsSuperPath() ? static_cast<CSuperPath*>(e) : nullptr;
  if (!c || !c->m_pathPart || !c->m_sourceText || !c->m_sourceText->IsTextLine()) return {};
  return {found, c->m_sourceText->GetTextLine(), e};
}

// The first selected text, or the one being typed; a text laid along a
// path is edited in the text the path carries.
TextTarget TextToEdit(SView& view, SDoc& doc) {
  for (SElem* e : doc.m_elements) {
    const TextTarget t = TargetOf(e);
    if (t.found && (t.found->IsSelected() || (view.CurrentToolId() == kTextToolId && t.found->m_editing))) return t;
  }
  return {};
}

void EditText(SView& view, SDoc& doc, CDC* dc, const TextTarget& target, const SDlgFastTexte& dlg, int trueType,
              bool trueTypeFromText, double height) {
  ETextLine* text = target.text;
  const CRect before = BoundsOf(target.owner, TRUE);
  if (trueTypeFromText) height = text->FontSizeToHeight(text->Char(0), height);
  doc.SaveElementForUndo(target.owner, false, kUndoTextTransformation, true);
  const CString string = EditedString(dlg.m_text);
  const int caret = std::clamp(text->m_caret, 0, text->GetCount() - 1);
  CurrentTextSettings& style = TextSettings();
  if (trueType) {
    style.trueTypeFont = dlg.m_chosenFont;
    style.fontKind = 1;
    style.fontName = dlg.m_fontName;
    style.height = height;
    text->SetFont(&view, dc, 1, dlg.m_fontName, 0);
    text->RecalcBounds(TRUE);
    if (dlg.m_heightEdited) {
      const double scale = ETextLine::GetCharScale(text->Char(0));
      const double r = scale != 0 ? height / scale : 1.0;
      const CRect b = BoundsOf(text, FALSE);
      text->Scale(b.left, b.top, r, FALSE);
      text->RecalcBounds(TRUE);
    }
  } else {
    style.trueTypeFont = text->m_lf;
    style.fontKind = text->IsTrueTypeChar(caret);
    style.fontName = text->GetFontFileName(caret);
    style.height = height;
    text->SetFont(&view, dc, 0, style.fontName, 0);
    text->RecalcBounds(TRUE);
  }
  text->SetBrushColor(dlg.m_fontColor, 0);
  text->SetString(string, dc, &view, 0);
  text->RecalcBounds(TRUE);
  // The text alone is selected, as the alignment commands would leave it;
  // its lines line up within its own bounds, in the same undo step.
  if (view.CurrentToolId() != kTextToolId) {
    doc.DeselectAll(&view);
    target.owner->Select(TRUE);
  }
  const CRect b = BoundsOf(text, FALSE);
  const int code = dlg.m_alignments.empty() ? 1 : dlg.m_alignments.front();
  if (code == 2) text->AlignRight(b.right, false);
  if (code == 1) text->AlignLeft(b.left, false);
  if (code == 3) text->AlignCentre((b.left + b.right) / 2, false);
  text->RecalcBounds(TRUE);
  LayAgain(view, target);
  doc.AddSelectionKind(target.owner);
  Repaint(doc, view, Union(before, BoundsOf(target.owner, TRUE)));
  doc.SetModified(TRUE);
  if (view.CurrentToolId() == kToolSel) {
    view.InvalidateSelectionMarks();
    view.RebuildTracker();
  }
}

void CreateTexts(SView& view, SDoc& doc, CDC* dc, const SDlgFastTexte& dlg, int trueType, double height) {
  const int pageWidth = doc.m_pageWidth, pageHeight = doc.m_pageHeight;
  CRect area(0, 0, 0, 0);
  bool any = false;
  int previousTop = 0, previousLines = 0;
  const double spacing = TextSettings().lineSpacing;
  for (std::size_t i = 0; i < dlg.m_texts.size(); ++i) {
    int trailing = 0;
    const CString string = NewString(dlg.m_texts[i], trailing);
    auto text = std::make_unique<ETextLine>();
    TextSettings().height = height;
    // Without a font of its own the dialog gives the current one.
    const CString fontName = dlg.m_fontName.IsEmpty() ? TextSettings().fontName : dlg.m_fontName;
    const LOGFONTA lf = trueType ? dlg.m_chosenFont : TextSettings().trueTypeFont;
    text->InitText(string, height, 0, 0, dc, &view, fontName, trueType, &lf, true);
    // The first text's top edge at the top of the page (its base line there
    // would leave its first line above the page).
    const CRect atOrigin = BoundsOf(text.get(), FALSE);
    const int above = i == 0 ? std::max(atOrigin.top, atOrigin.bottom) : 0;
    text->Move(0, 0, 0, pageHeight - above);
    if (i > 0) {
      const int y = static_cast<int>(previousTop - previousLines * height * kTextResolution * spacing);
      text->Move(0, pageHeight, BoundsOf(text.get(), FALSE).left, y);
      text->RecalcBounds(TRUE);
    }
    const double k = trueType ? -2.0 : 2.0;
    const CRect placed = BoundsOf(text.get(), FALSE);
    previousTop = static_cast<int>(std::max(placed.top, placed.bottom) + (1 - spacing) * height * kTextResolution * k);
    const int code = i < dlg.m_alignments.size() ? dlg.m_alignments[i] : 1;
    if (code == 2) text->AlignRight(pageWidth, false);
    if (code == 3) text->AlignCentre(pageWidth / 2, false);
    text->RecalcBounds(TRUE);
    previousLines = text->GetLineCount() + trailing;
    text->SetPenStyle(PS_NULL, 0);
    text->SetBrushColor(dlg.m_fontColor, 0);
    SElem* copy = text->Clone();
    copy->Select(TRUE);
    doc.AddElement(copy, true);
    const CRect b = BoundsOf(copy, TRUE);
    area = any ? Union(area, b) : b;
    any = true;
  }
  if (any) Repaint(doc, view, area);
}

}  // namespace

const std::vector<CommandId>& TextCommands() {
  static const std::vector<CommandId> ids = {cmd::kTextTool, cmd::kFastText, cmd::kMoveText, cmd::kMirrorText, cmd::kResetTextTransformations, cmd::kItalic, cmd::kUnderline, cmd::kSubscript, cmd::kSuperscript, cmd::kSpellCheck, cmd::kWriteOnCircle, cmd::kWriteOnCircleMenu,
                                             cmd::kWriteOnPath, cmd::kCopyText, cmd::kTextToPaths,
                                             cmd::kTextOutlinePaths, cmd::kTextContour};
  static const std::vector<CommandId> all = [] {
    std::vector<CommandId> v = ids;
    v.insert(v.end(), TextValueCommands().begin(), TextValueCommands().end());
    return v;
  }();
  return all;
}

// ---------------------------------------------------------------- fast text

void OnFastText(SView& view, QWidget* parent) {
  SDoc* docp = view.GetDocument();
  if (!docp) return;
  SDoc& doc = *docp;
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  const int dpiY = dc->GetDeviceCaps(LOGPIXELSY) > 0 ? dc->GetDeviceCaps(LOGPIXELSY) : 96;

  SDlgFastTexte dlg(parent);
  dlg.m_height = TextSettings().height;
  dlg.m_fontColor = 0;
  int trueType = 0;
  bool trueTypeFromText = false;
  const TextTarget target = TextToEdit(view, doc);
  ETextLine* text = target.text;
  if (text && text->GetCount() > 0) {
    const int caret = std::clamp(text->m_caret, 0, text->GetCount() - 1);
    dlg.m_height = ETextLine::GetCharScale(text->Char(caret));
    dlg.m_fontColor = text->GetCharFillColor(0);
    if (text->IsTrueTypeChar(0)) {
      const double s = text->HeightToFontSize(&view, dc, text->Char(0), ETextLine::GetCharScale(text->Char(0)));
      dlg.m_height = s;
      LOGFONTA lf = text->m_lf;
      lf.lfHeight = -static_cast<LONG>(s * dpiY);
      lf.lfWidth = 0;
      dlg.m_font = lf;
      dlg.m_fontName = text->GetFontFileName(caret);
      trueType = 1;
      trueTypeFromText = true;
    }
    CString s = text->GetString();
    s.Replace("\r", "\r\n");
    dlg.m_text = s;
  }
  if (dlg.m_text.IsEmpty() && TextSettings().fontKind == 1 && !trueTypeFromText) {
    LOGFONTA lf = TextSettings().trueTypeFont;
    lf.lfHeight = -20;
    lf.lfWidth = 0;
    lf.lfUnderline = 0;
    lf.lfStrikeOut = 0;
    dlg.m_font = lf;
    dlg.m_fontColor = CurrentBrush.lbColor;
    dlg.m_fontName = TextSettings().fontName;
    trueType = 1;
  }
  if (dlg.exec() != QDialog::Accepted) return;

  const SavedTextStyle saved;
  // A TrueType font picked in the dialog makes the text TrueType.
  if (dlg.m_fontChosen) trueType = 1;
  double height = dlg.m_height;
  if (dlg.m_heightEdited) height = UnitToDevice(dlg.m_height, 1.0, Prefs().displayUnit, dpiY);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (text)
    EditText(view, doc, dc, target, dlg, trueType, trueTypeFromText, height);
  else
    CreateTexts(view, doc, dc, dlg, trueType, height);
  QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- text on a circle

void OnWriteTextOnCircle(SView& view, CMainFrame* frame) {
  SDoc* docp = view.GetDocument();
  if (!docp) return;
  SDoc& doc = *docp;
  SElem* circle = nullptr;
  bool ellipseOrPath = false;
  for (SElem* e : doc.m_elements) {
    if (!e || e->m_erased || !e->IsSelected()) continue;
    if (e->IsCircle()) {
      circle = e;
      break;
    }
    if (e->IsEllipse() || e->IsPath()) ellipseOrPath = true;
  }
  ETextLine* text = nullptr;
  for (SElem* e : doc.m_elements)
    if (e && !e->m_erased && e->IsSelected() && e->IsTextLine()) {
      text = e->GetTextLine();
      break;
    }
  if (circle && text) {
    ViewDC dcHolder(view);
    CDC* dc = dcHolder.get();
    CRect area = BoundsOf(text, TRUE);
    // The text is recorded as it is (on its old circle, if any) before it is
    // taken off: undo, or Cancel, gives it back where it was.
    const int stepBefore = doc.m_undoStep;
    doc.SaveSelectionForUndo(false, kUndoJoinTextToPath, true);
    const bool recorded = doc.m_undoStep != stepBefore;
    if (text->m_circleRadius != 0) {
      text->UnwrapFromCircle(text->m_circleRadius, text->m_circleX, text->m_circleY);
      text->m_circleRadius = 0;
      text->m_circleX = text->m_circleY = 0;
      text->m_circleRotation = 0;
      text->RecalcBounds(TRUE);
    }
    const CRect c = BoundsOf(circle, FALSE);
    const int width = std::abs(c.right - c.left);
    DDEcritureEnCercle dlg(frame);
    dlg.m_radius = view.ToDisplayUnit(width / 2);
    if (dlg.exec() != QDialog::Accepted) {
      if (recorded) {
        // Back as before the command, with the same selection.
        std::vector<SElem*> selected;
        for (SElem* e : doc.m_elements)
          if (e && !e->m_erased && e->IsSelected()) selected.push_back(e);
        doc.RevertLastStep(&view);
        doc.DeselectAll(&view);
        for (SElem* e : selected) {
          e->Select(TRUE);
          doc.AddSelectionKind(e);
        }
        view.InvalidateSelectionMarks();
      } else {
        text->m_circleRadius = 0;
      }
      Repaint(doc, view, Union(area, BoundsOf(text, TRUE)));
      return;
    }
    text->m_storedFlagA = dlg.m_side;
    double radius = view.FromDisplayUnit(dlg.m_radius);
    const CRect t = BoundsOf(text, FALSE);
    if (dlg.m_step != 0) radius += dlg.m_step * std::abs(t.bottom - t.top);
    if (dlg.m_reverse && radius > 0) radius = -radius;
    text->m_circleRadius = radius;
    double start = 0.0;
    if (radius != 0) {
      start = (dlg.m_start != 0) != (dlg.m_side != 0) ? 3.141592653589793 : 0.0;
      text->m_storedFlagB = dlg.m_start == 0 ? 1 : 0;
    }
    const int cx = std::min(c.left, c.right) + width / 2;
    const int cy = std::min(c.top, c.bottom) + width / 2;
    text->DistributeOnArc(&view, dc, start);
    text->Move(static_cast<int>(text->m_circleX), static_cast<int>(text->m_circleY), cx, cy);
    text->RecalcBounds(TRUE);
    area = Union(area, BoundsOf(text, TRUE));
    Repaint(doc, view, area);
    doc.SetModified(TRUE);
    return;
  }
  if ((circle || text) && ellipseOrPath && frame) {
    frame->PostCommand(cmd::kWriteOnPath);
    return;
  }
  AfxMessageBox(kStrSelectTextAndCircle, MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------- text to paths

void AddTextOutlinePaths(SDoc& doc, SView& view, ETextLine* text, CDC* dc, bool outline) {
  std::vector<EPath*> paths;
  text->ConvertToPaths(&view, dc, paths, TRUE, outline ? TRUE : FALSE, -1);
  text->RecalcBounds(TRUE);
  std::vector<SElem*> made;
  for (EPath* p : paths) {
    p->RecalcBounds(TRUE);
    if (!p->m_kinds.empty()) {
      SElem* clone = p->Clone();
      clone->RecalcBounds(TRUE);
      clone->Select(TRUE);
      made.push_back(clone);
    }
    delete p;
  }
  // The letters take the text's place among the elements, in the text's
  // order, each outline before the counters inside it so that they show as
  // holes; they join the step that took the text away. The contours kept
  // in a text that stays lie right above it.
  std::vector<SElem*> ordered;
  {
    SSort sort;
    SSort::Node root;
    for (SElem* e : made) sort.Insert(&root, e);
    sort.Collect(&root, ordered);
  }
  auto at = std::find(doc.m_elements.begin(), doc.m_elements.end(), static_cast<SElem*>(text));
  for (SElem* e : ordered) {
    doc.InsertElementAfter(at, e, false);
    at = at == doc.m_elements.end() ? std::prev(doc.m_elements.end()) : std::next(at);
  }
}

int ConvertTextToPaths(SView& view, bool outline) {
  SDoc* docp = view.GetDocument();
  if (!docp) return 0;
  SDoc& doc = *docp;
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  std::vector<ETextLine*> texts;
  for (SElem* e : doc.m_elements)
    if (e && !e->m_erased && e->IsSelected() && e->IsTextLine() && e->GetTextLine())
      texts.push_back(e->GetTextLine());
  DeleteTextCursor(&view, dc);
  bool changed = false;
  for (ETextLine* text : texts) {
    // One step per text: undoing it brings the text back and takes its paths away.
    const int before = doc.m_undoStep;
    doc.SaveElementForUndo(text, !outline, kUndoTextToPath, true);
    if (doc.m_undoStep == before) continue;
    const std::size_t count = doc.m_elements.size();
    AddTextOutlinePaths(doc, view, text, dc, outline);
    if (!outline || doc.m_elements.size() != count) {
      changed = true;
      continue;
    }
    // The text stays and its outline gave no path: nothing changed, and
    // no step is left for Undo to spend on nothing. The selection stays.
    std::vector<SElem*> selected;
    for (SElem* e : doc.m_elements)
      if (e && !e->m_erased && e->IsSelected()) selected.push_back(e);
    doc.RevertLastStep(&view);
    doc.DeselectAll(&view);
    for (SElem* e : selected) e->Select(TRUE);
  }
  if (texts.empty()) return 0;
  doc.RecomputeSelectionKinds(doc.m_elements);
  if (changed) doc.SetModified(TRUE);
  view.RebuildTracker();
  view.InvalidateSelectionMarks();
  view.InvalidateArea(nullptr, TRUE);
  return static_cast<int>(texts.size());
}

// ---------------------------------------------------------------- moving texts

std::vector<ETextLine*> TargetTexts(SView& view) {
  std::vector<ETextLine*> out;
  SDoc* doc = view.GetDocument();
  if (!doc) return out;
  const int tool = view.CurrentToolId();
  for (SElem* e : doc->m_elements) {
    if (!e || e->m_erased || !e->IsTextLine() || !e->GetTextLine()) continue;
    if (tool == kTextToolId && e->m_editing) {
      out.push_back(e->GetTextLine());
      break;
    }
    if (tool == kToolSel && e->IsSelected()) out.push_back(e->GetTextLine());
  }
  return out;
}

std::vector<TextTarget> TargetTextsAlongPaths(SView& view) {
  std::vector<TextTarget> out;
  SDoc* doc = view.GetDocument();
  if (!doc) return out;
  const int tool = view.CurrentToolId();
  for (SElem* e : doc->m_elements) {
    const TextTarget target = TargetOf(e);
    if (!target.found) continue;
    if (tool == kTextToolId && target.found->m_editing) {
      out.push_back(target);
      break;
    }
    if (tool == kToolSel && target.found->IsSelected()) out.push_back(target);
  }
  return out;
}

void LayAgain(SView& view, const TextTarget& target) {
  target.text->RecalcBounds(TRUE);
  if (target.owner && target.owner->IsSuperPath()) {
    RelayTextOnPath(view, *target.owner);
    target.found->RecalcBounds(TRUE);
    target.owner->RecalcBounds(TRUE);
  }
}

void MoveTexts(SView& view, QWidget* parent) {
  SDoc* docp = view.GetDocument();
  if (!docp) return;
  SDoc& doc = *docp;
  const std::vector<ETextLine*> texts = TargetTexts(view);
  if (texts.empty()) return;
  CRect first = BoundsOf(texts.front(), FALSE);
  first.NormalizeRect();
  // Left and bottom edges (y upwards: the bottom is the smaller y).
  const int left = first.left, bottom = first.top;
  MoveText dlg(parent);
  dlg.m_x = view.ToDisplayUnit(left);
  dlg.m_y = view.ToDisplayUnit(bottom);
  dlg.m_mode = 1;
  if (dlg.exec() != QDialog::Accepted) return;
  const double x = view.FromDisplayUnit(dlg.m_x), y = view.FromDisplayUnit(dlg.m_y);
  const int dx = static_cast<int>(dlg.m_mode == 0 ? x : x - left);
  const int dy = static_cast<int>(dlg.m_mode == 0 ? y : y - bottom);
  if (dx == 0 && dy == 0) return;
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  const bool typing = view.CurrentToolId() == kTextToolId;
  if (typing) DeleteTextCursor(&view, dc);
  bool firstText = true;
  for (ETextLine* t : texts) {
    Repaint(doc, view, BoundsOf(t, TRUE));
    // Every text of the command in one step.
    doc.SaveElementForUndo(t, false, kUndoMove, firstText);
    firstText = false;
    t->TranslateChars(dx, dy);
    t->RecalcBounds(TRUE);
    t->UpdateCaret(&view, dc, TRUE);
    Repaint(doc, view, BoundsOf(t, TRUE));
  }
  if (typing) ShowTextCursor(doc, &view, dc, false, true);
  doc.SetModified(TRUE);
  view.RebuildTracker();
  view.InvalidateSelectionMarks();
}

// ---------------------------------------------------------------- mirror, reset

namespace {

// Each target text recorded (one step for all), changed, and the area it
// covered before and after repainted with the caret hidden meanwhile.
template <class Change>
int TransformTexts(SView& view, UINT label, Change change) {
  SDoc* doc = view.GetDocument();
  if (!doc) return 0;
  const std::vector<ETextLine*> texts = TargetTexts(view);
  if (texts.empty()) return 0;
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  CRect area;
  bool first = true;
  for (ETextLine* t : texts) {
    doc->SaveElementForUndo(t, false, label, first);
    t->RecalcBounds(TRUE);
    const CRect before = BoundsOf(t, TRUE);
    area = first ? before : Union(area, before);
    first = false;
    change(*t, dc);
    t->RecalcBounds(TRUE);
    t->UpdateCaret(&view, dc, TRUE);
    area = Union(area, BoundsOf(t, TRUE));
  }
  area.NormalizeRect();
  const bool typing = view.CurrentToolId() == kTextToolId;
  if (typing) DeleteTextCursor(&view, dc);
  Repaint(*doc, view, area);
  if (typing) ShowTextCursor(*doc, &view, dc, false, true);
  doc->SetModified(TRUE);
  view.RebuildTracker();
  view.InvalidateSelectionMarks();
  return static_cast<int>(texts.size());
}

}  // namespace

int MirrorTexts(SView& view) {
  return TransformTexts(view, kUndoMirror, [](ETextLine& t, CDC*) { t.MirrorChars(); });
}

int ResetTextTransformations(SView& view) {
  return TransformTexts(view, kUndoTextTransformation,
                        [&view](ETextLine& t, CDC* dc) { t.ResetLayout(dc, &view); });
}

// ---------------------------------------------------------------- italic and underline

namespace {

// The view's italic and underline flags: toggled by the buttons, taken from
// the text tool while it is current.
struct TextStyleFlags {
  bool italic = false;
  bool underline = false;
};
TextStyleFlags& StyleFlags() {
  static TextStyleFlags flags;
  return flags;
}

// The selected texts, those laid along a path included (the text the path
// carries takes the style, the letters are laid again).
std::vector<TextTarget> SelectedTexts(SDoc& doc) {
  std::vector<TextTarget> out;
  for (SElem* e : doc.m_elements) {
    const TextTarget t = TargetOf(e);
    if (t.found && e->IsSelected() && t.found->IsSelected()) out.push_back(t);
  }
  return out;
}

int StyleSelectedTexts(SView& view, bool italic, bool on) {
  SDoc* doc = view.GetDocument();
  if (!doc) return 0;
  std::vector<TextTarget> targets;
  for (const TextTarget& t : SelectedTexts(*doc))
    if (t.text->GetCount() > 0) targets.push_back(t);
  if (targets.empty()) return 0;
  view.RebuildTracker();
  CRect area;
  bool any = false;
  for (const TextTarget& target : targets) {
    ETextLine* t = target.text;
    const CRect before = BoundsOf(target.owner, TRUE);
    doc->SaveElementForUndo(target.owner, false, italic ? cmd::kItalic : cmd::kUnderline, true);
    CRect r = italic ? t->SetItalicRange(&view, 0, t->GetCount() - 1, on ? 1 : 0)
                     : t->SetUnderlineRange(0, t->GetCount() - 1, on ? 1 : 0);
    r.NormalizeRect();
    if (target.found != t) r = BoundsOf(target.owner, TRUE);  // the carried text is not shown
    LayAgain(view, target);
    const CRect touched = Union(Union(before, BoundsOf(target.owner, TRUE)), r);
    area = any ? Union(area, touched) : touched;
    any = true;
  }
  area.NormalizeRect();
  Repaint(*doc, view, area);
  doc->SetModified(TRUE);
  view.RebuildTracker();
  view.InvalidateSelectionMarks();
  return static_cast<int>(targets.size());
}

}  // namespace

int SpellCheckSelection(SView& view) {
  SDoc* doc = view.GetDocument();
  if (!doc) return 0;
  // A program folder whose path has letters outside the program's text
  // ("Łódź") would come back with question marks in it: the spell checker
  // takes it itself from the user's data folder, which the program folder is.
  const std::filesystem::path program = Folders().program;
  const CString folder = PathFitsCString(program) ? CStringFromPath(program) : CString();
  // The list may change while a dialog is up: the targets are taken first.
  std::vector<TextTarget> targets;
  for (SElem* e : doc->m_elements) {
    const TextTarget t = TargetOf(e);
    if (t.found && e->IsSelected()) targets.push_back(t);
  }
  int changed = 0;
  for (const TextTarget& target : targets) {
    CString text = target.text->GetText();
    if (text.IsEmpty()) continue;
    const CString before = text;
    // Without a dictionary (the user was told) no other text is tried: the
    // same message once a text would be all the user got.
    if (Orthographe(folder, &text) == kOrthographeNoDictionary) break;
    if (text == before) continue;
    const CRect oldBounds = BoundsOf(target.owner, TRUE);
    // One undo step for the whole command, however many texts it changed.
    doc->SaveElementForUndo(target.owner, false, cmd::kSpellCheck, changed == 0);
    ViewDC dc(view);
    target.text->SetString(text, dc.get(), &view, 0);
    LayAgain(view, target);
    Repaint(*doc, view, Union(oldBounds, BoundsOf(target.owner, TRUE)));
    ++changed;
  }
  if (changed > 0) {
    doc->SetModified(TRUE);
    view.RebuildTracker();
    view.InvalidateSelectionMarks();
  }
  return changed;
}

int UnderlineSelectedTexts(SView& view, bool on) { return StyleSelectedTexts(view, false, on); }
int ItalicizeSelectedTexts(SView& view, bool on) { return StyleSelectedTexts(view, true, on); }

void OnTextStyle(SView& view, bool italic) {
  bool& flag = italic ? StyleFlags().italic : StyleFlags().underline;
  const int tool = view.CurrentToolId();
  if (tool == kTextToolId) {
    flag = !flag;
    ViewDC dc(view);
    if (dc.owned) view.OnPrepareDC(dc.get());
    SToolTex& t = TextToolObject();
    if (italic)
      t.SetItalic(&view, dc.get(), flag);
    else
      t.SetUnderline(&view, dc.get(), flag);
  } else if (tool == kToolSel) {
    flag = !flag;
    if (italic)
      ItalicizeSelectedTexts(view, flag);
    else
      UnderlineSelectedTexts(view, flag);
  }
}

void OnScriptMode(SView& view, int mode) {
  SDoc* doc = view.GetDocument();
  if (!doc || view.CurrentToolId() != kTextToolId) return;
  SToolTex& tool = TextToolObject();
  ETextLine* text = tool.EditedText();
  if (!text || text->GetCount() == 0) return;
  ViewDC dc(view);
  if (dc.owned) view.OnPrepareDC(dc.get());
  // Letters change with a highlight, or when the caret stands before one;
  // at the end of a line only the way typing goes on changes.
  const int caret = std::clamp(text->m_caret, 0, text->GetCount() - 1);
  const bool letters = tool.FirstSelected() >= 0 ||
                       (caret < text->GetCount() - 1 && text->Char(caret).code != kCodeReturn);
  // Along a path the step keeps the compound path, whose source text changes.
  SElem* compound = doc->FindCompoundPath(text);
  SElem* changing = compound ? compound : text;
  const CRect before = BoundsOf(changing, TRUE);
  if (letters) doc->SaveElementForUndo(changing, false, kUndoTextTransformation, true);
  const bool changed = tool.SetScriptMode(&view, dc.get(), mode);
  if (letters && !changed) {
    doc->RevertLastStep(&view);
    return;
  }
  if (changed) {
    const CRect area = Union(before, BoundsOf(changing, TRUE));
    doc->InvalidateDocRect(&view, area.left, area.top, area.right, area.bottom);
    doc->SetModified(TRUE);
  }
}

// ---------------------------------------------------------------- copies

void OnCopyText(SView& view, QWidget* parent) {
  SDoc* doc = view.GetDocument();
  if (!doc || !doc->HasSelection()) return;
  CopieTexte dlg(parent);
  dlg.m_count = 1;
  dlg.m_spacing = 0.25;
  if (dlg.exec() != QDialog::Accepted) return;
  const int count = static_cast<int>(dlg.m_count);
  if (count < 1) return;
  const int gap = static_cast<int>(dlg.m_spacing * kTextResolution);
  doc->MultipleCopiesInLine(&view, count, gap, gap, -1);
  view.InvalidateArea(nullptr, TRUE);
}

// ---------------------------------------------------------------- text on a path

TextOnPathReceivers& TextOnPathHandlers() {
  static TextOnPathReceivers receivers;
  return receivers;
}

DEcritureEnCercle* TextOnPathPanel(CMainFrame* frame) {
  return frame ? dynamic_cast<DEcritureEnCercle*>(frame->Panel(kMsgTextOnPath)) : nullptr;
}

DEcritureEnCercle* OpenTextOnPathPanel(CMainFrame* frame) {
  if (!frame) return nullptr;
  QWidget* w = frame->OpenPanel(kMsgTextOnPath, [frame](QWidget* parent) {
    auto* panel = new DEcritureEnCercle(parent);
    auto activeView = [frame]() -> SView* {
      CChildFrame* child = frame->ActiveChild();
      return child && child->DrawingView() ? &child->DrawingView()->View() : nullptr;
    };
    panel->onApply = [panel, activeView] {
      SView* v = activeView();
      if (!v) return;
      const auto& fit = TextOnPathHandlers().fit;
      if (!fit || !fit(*v, *panel))
        AfxMessageBox(LoadStringId(kStrSelectPathAndText), MB_OK);
    };
    panel->onSeparate = [frame, activeView] {
      SView* v = activeView();
      if (v && TextOnPathHandlers().separate) {
        TextOnPathHandlers().separate(*v);
        // Separated, the panel has nothing left to place.
        frame->ClosePanel(kMsgTextOnPath);
      }
    };
    panel->onClose = [frame] {
      frame->ClosePanel(kMsgTextOnPath);
      Router().Execute(cmd::kDeselectAll);
    };
    return panel;
  });
  auto* panel = dynamic_cast<DEcritureEnCercle*>(w);
  if (!panel) return nullptr;
  // Filled from a selected text fitted to a path, else back to its defaults.
  CChildFrame* child = frame->ActiveChild();
  SView* view = child && child->DrawingView() ? &child->DrawingView()->View() : nullptr;
  const auto& fill = TextOnPathHandlers().fill;
  if (!(view && fill && fill(*view, *panel))) panel->ResetControls();
  panel->raise();
  return panel;
}

// ---------------------------------------------------------------- installation

void InstallTextCommands(CChildFrame* child) {
  if (!child || !child->DrawingView()) return;
  InstallTextValueCommands(child);
  auto view = [child]() -> SView* { return child->DrawingView() ? &child->DrawingView()->View() : nullptr; };
  // The text tool: it takes up the text left in edit mode, if any.
  child->OnCommand(cmd::kTextTool, [child, view] {
    SView* v = view();
    if (!v || !v->GetDocument()) return;
    // New text at its own size, and the tool's own option bar.
    TextSettings().xScale = TextSettings().yScale = 1.0;
    if (CMainFrame* frame = child->MainFrame()) frame->ShowAndDockBar(Bar::kText);
    if (GetCurrentToolId() == kToolTex) return;
    SetCurrentTool(v, nullptr, kToolTex, TRUE);
    SToolTex& tool = TextToolObject();
    tool.SetEditedText(FindTextInEditMode(*v->GetDocument()));
    if (tool.EditedText()) {
      ViewDC dc(*v);
      ShowTextCursor(*v->GetDocument(), v, dc.get(), false, true);
    }
    child->DrawingView()->setFocus();
  });
  child->OnUpdate(cmd::kTextTool, [](CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(GetCurrentToolId() == kToolTex);
  });
  child->OnCommand(cmd::kFastText, [child, view] {
    if (SView* v = view()) OnFastText(*v, child);
  });
  child->OnUpdate(cmd::kFastText, [view](CmdUI& ui) {
    SView* v = view();
    ui.Enable(v && v->CurrentToolId() != 32);
  });
  for (CommandId id : {cmd::kWriteOnCircle, cmd::kWriteOnCircleMenu})
    child->OnCommand(id, [child, view] {
      if (SView* v = view()) OnWriteTextOnCircle(*v, child->MainFrame());
    });
  child->OnCommand(cmd::kWriteOnPath, [child] { OpenTextOnPathPanel(child->MainFrame()); });
  child->OnCommand(cmd::kMoveText, [child, view] {
    if (SView* v = view()) MoveTexts(*v, child);
  });
  child->OnUpdate(cmd::kMoveText, [view](CmdUI& ui) {
    SView* v = view();
    ui.Enable(v && !TargetTexts(*v).empty());
  });
  for (const CommandId id : {cmd::kMirrorText, cmd::kResetTextTransformations}) {
    child->OnCommand(id, [view, id] {
      SView* v = view();
      if (!v) return;
      if (id == cmd::kMirrorText)
        MirrorTexts(*v);
      else
        ResetTextTransformations(*v);
    });
    child->OnUpdate(id, [view](CmdUI& ui) {
      SView* v = view();
      ui.Enable(v && !TargetTexts(*v).empty());
    });
  }
  for (const bool italic : {true, false}) {
    const CommandId id = italic ? cmd::kItalic : cmd::kUnderline;
    child->OnCommand(id, [view, italic] {
      if (SView* v = view()) OnTextStyle(*v, italic);
    });
    child->OnUpdate(id, [view, italic](CmdUI& ui) {
      SView* v = view();
      const int tool = v ? v->CurrentToolId() : 0;
      ui.Enable(tool == kTextToolId || tool == kToolSel);
      bool& flag = italic ? StyleFlags().italic : StyleFlags().underline;
      if (tool == kTextToolId) {
        const SToolTex& t = TextToolObject();
        flag = italic ? t.IsSelectionItalic() : t.IsSelectionUnderlined();
      }
      ui.SetCheck(flag);
    });
  }
  for (const int mode : {2, 1}) {
    const CommandId id = mode == 2 ? cmd::kSubscript : cmd::kSuperscript;
    child->OnCommand(id, [view, mode] {
      if (SView* v = view()) OnScriptMode(*v, mode);
    });
    child->OnUpdate(id, [view, mode](CmdUI& ui) {
      SView* v = view();
      const SToolTex& t = TextToolObject();
      const bool typing = v && v->CurrentToolId() == kTextToolId && t.EditedText() != nullptr;
      ui.Enable(typing);
      ui.SetCheck(typing && (mode == 2 ? t.IsSubscriptMode() : t.IsSuperscriptMode()));
    });
  }
  child->OnCommand(cmd::kSpellCheck, [view] {
    if (SView* v = view()) SpellCheckSelection(*v);
  });
  child->OnUpdate(cmd::kSpellCheck, [view](CmdUI& ui) { ui.Enable(view() != nullptr); });
  child->OnCommand(cmd::kCopyText, [child, view] {
    if (SView* v = view()) OnCopyText(*v, child);
  });
  // The contour settings for the text being typed: it is selected first.
  child->OnCommand(cmd::kTextContour, [child, view] {
    SView* v = view();
    if (!v || !v->GetDocument()) return;
    if (ETextLine* t = FindTextInEditMode(*v->GetDocument())) {
      t->Select(TRUE);
      v->GetDocument()->RecomputeSelectionKinds(v->GetDocument()->m_elements);
    }
    if (CMainFrame* frame = child->MainFrame())
      if (QAction* contour = frame->Commands().Action(33098)) contour->trigger();  // Outils > Contour
  });
  // Texts of their own only: a text laid along a path is separated from its
  // path first ("Séparer" of the text-on-path panel).
  for (CommandId id : {cmd::kTextToPaths, cmd::kTextOutlinePaths}) {
    child->OnCommand(id, [view, id] {
      if (SView* v = view()) ConvertTextToPaths(*v, id == cmd::kTextOutlinePaths);
    });
    child->OnUpdate(id, [view](CmdUI& ui) {
      SView* v = view();
      SDoc* doc = v ? v->GetDocument() : nullptr;
      ui.Enable(doc && std::any_of(doc->m_elements.begin(), doc->m_elements.end(), [](SElem* e) {
                  return e && !e->m_erased && e->IsSelected() && e->IsTextLine();
                }));
    });
  }
  child->OnUpdate(cmd::kCopyText, [view](CmdUI& ui) {
    SView* v = view();
    ui.Enable(v && v->GetDocument() && v->GetDocument()->FindSelectedText() != nullptr);
  });
}

// ---------------------------------------------------------------- clipboard text

bool ClipboardHasText() {
  const QClipboard* cb = QGuiApplication::clipboard();
  const QMimeData* data = cb ? cb->mimeData() : nullptr;
  return data && data->hasText() && !data->text().trimmed().isEmpty();
}

namespace {

// The status bar of the frame, or of the program's main window, says how
// many characters Windows-1252 could not hold.
void ReportReplaced(CMainFrame* frame, int replaced) {
  if (!frame && COstravineApp::Instance()) frame = COstravineApp::Instance()->MainFrame();
  if (frame && frame->statusBar())
    frame->statusBar()->showMessage(
        QString::fromStdString(LoadStringId(kStrCharactersReplaced).ToUtf8()).arg(replaced));
}

// The installed style of a face closest to a weight and slant, as the
// installed font list describes it (so that the drawing finds it again when
// it is opened). False when the face is not installed.
bool InstalledStyle(const CString& face, int weight, bool italic, ENUMLOGFONTEXA& out) {
  std::vector<ENUMLOGFONTEXA> styles;
  FontServices().EnumFontFaces(face, styles);
  const ENUMLOGFONTEXA* best = nullptr;
  int bestScore = INT_MAX;
  for (const ENUMLOGFONTEXA& e : styles) {
    const int score = std::abs(static_cast<int>(e.elfLogFont.lfWeight) - weight) +
                      ((e.elfLogFont.lfItalic != 0) != italic ? 1000 : 0);
    if (score < bestScore) {
      bestScore = score;
      best = &e;
    }
  }
  if (!best) return false;
  out = *best;
  return true;
}

// The character's style on an installed style of its face: the list's font
// record with the character's height, slant, underline and strike-out.
void OnInstalledStyle(StyledChar& c, const ENUMLOGFONTEXA& style) {
  LOGFONTA lf = style.elfLogFont;
  lf.lfHeight = c.lf.lfHeight;
  lf.lfUnderline = c.lf.lfUnderline;
  lf.lfStrikeOut = c.lf.lfStrikeOut;
  lf.lfOutPrecision = c.lf.lfOutPrecision;
  lf.lfQuality = c.lf.lfQuality;
  c.lf = lf;
  c.fontName = style.elfFullName[0] ? CString(style.elfFullName) : CString(lf.lfFaceName);
}

void CopyFaceName(LOGFONTA& lf, const CString& face) {
  std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  std::strncpy(lf.lfFaceName, face.GetString(), sizeof lf.lfFaceName - 1);
}

QString FirstFamily(const QTextCharFormat& f) {
  const QVariant families = f.property(QTextFormat::FontFamilies);
  if (families.isValid()) {
    const QStringList list = families.toStringList();
    if (!list.isEmpty() && !list.front().isEmpty()) return list.front();
  }
  const QVariant family = f.property(QTextFormat::FontFamily);
  return family.isValid() ? family.toString() : QString();
}

}  // namespace

StyledChar RichCharStyle(const QTextCharFormat& f, double defaultPoints) {
  StyledChar c;
  LOGFONTA& lf = c.lf;
  const double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : defaultPoints;
  lf.lfHeight = static_cast<LONG>(std::lround(points * 20.0));
  lf.lfWeight = f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::Bold ? 700 : 400;
  lf.lfItalic = f.fontItalic() ? 1 : 0;
  lf.lfUnderline = f.fontUnderline() ? 1 : 0;
  lf.lfStrikeOut = f.fontStrikeOut() ? 1 : 0;
  lf.lfOutPrecision = 4;
  lf.lfQuality = 2;
  CopyFaceName(lf, CString::FromUtf8(FirstFamily(f).toStdString()));
  const QBrush fg = f.foreground();
  const QColor colour = f.hasProperty(QTextFormat::ForegroundBrush) && fg.style() != Qt::NoBrush
                            ? fg.color()
                            : QGuiApplication::palette().color(QPalette::Text);
  c.color = RGB(colour.red(), colour.green(), colour.blue());
  c.height = lf.lfHeight / 1440.0;
  return c;
}

bool ReadRichText(const QString& html, std::vector<StyledChar>& out, int* replaced) {
  out.clear();
  if (replaced) *replaced = 0;
  QTextDocument rich;
  rich.setHtml(html);
  const QTextBlock firstBlock = rich.begin();
  // A first line of two characters or fewer is left to the plain paste.
  if (!firstBlock.isValid() || firstBlock.text().trimmed().size() <= 2) return false;
  const double defaultPoints = rich.defaultFont().pointSizeF() > 0 ? rich.defaultFont().pointSizeF() : 12.0;
  // Without a face name on its first character, the plain paste does it.
  {
    auto it = firstBlock.begin();
    if (it.atEnd() || FirstFamily(it.fragment().charFormat()).isEmpty()) return false;
  }
  // The default font: the installed match of "Times New Roman", 500 twips.
  StyledChar fallback;
  {
    const QString family = QFontInfo(QFont(QStringLiteral("Times New Roman"))).family();
    fallback.lf.lfHeight = 500;
    fallback.lf.lfWeight = 400;
    fallback.lf.lfOutPrecision = 4;
    fallback.lf.lfQuality = 2;
    // Face names are kept in Windows-1252, as the installed fonts list them.
    const CString face = CString::FromUtf8(family.toStdString());
    CopyFaceName(fallback.lf, face);
    ENUMLOGFONTEXA style{};
    if (InstalledStyle(face, 400, false, style))
      OnInstalledStyle(fallback, style);
    else
      fallback.fontName = face;
    fallback.height = 500 / 1440.0;
    const QColor t = QGuiApplication::palette().color(QPalette::Text);
    fallback.color = RGB(t.red(), t.green(), t.blue());
  }
  bool firstInstalled = false;
  bool firstSeen = false;
  std::vector<StyledChar> chars;
  int count = 0;
  for (QTextBlock b = firstBlock; b.isValid(); b = b.next()) {
    if (b != firstBlock) {
      StyledChar br = chars.empty() ? fallback : chars.back();
      br.code = 13;
      chars.push_back(br);
    }
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      StyledChar style = RichCharStyle(frag.charFormat(), defaultPoints);
      const CString face(style.lf.lfFaceName);
      ENUMLOGFONTEXA installedStyle{};
      const bool installed = InstalledStyle(face, style.lf.lfWeight, style.lf.lfItalic != 0, installedStyle);
      if (installed)
        OnInstalledStyle(style, installedStyle);
      else
        style.fontName = face;
      if (!firstSeen) {
        firstSeen = true;
        firstInstalled = installed;
      }
      if (!firstInstalled) {
        const COLORREF colour = style.color;
        style = fallback;
        style.color = colour;
      }
      const QString text = frag.text().normalized(QString::NormalizationForm_C);
      for (char32_t cp : text.toUcs4()) {
        if (cp == U'\t' || cp == U'\n') continue;
        StyledChar c = style;
        if (cp == 0x2028 || cp == 0x2029 || cp == U'\r') {
          c.code = 13;
          chars.push_back(c);
          continue;
        }
        int r = 0;
        const std::string bytes = ToWindows1252(QString::fromUcs4(&cp, 1), &r);
        count += r;
        for (char byte : bytes) {
          c.code = static_cast<unsigned char>(byte);
          chars.push_back(c);
        }
      }
    }
  }
  // No break at the very end.
  while (!chars.empty() && chars.back().code == 13) chars.pop_back();
  if (chars.empty()) return false;
  // Long lines get a break after a blank as soon as the next blank lies more
  // than 80 characters past the previous break.
  const int n = static_cast<int>(chars.size());
  int breakAt = 0;
  for (int i = 0; i < n; ++i) {
    out.push_back(chars[static_cast<std::size_t>(i)]);
    const int code = chars[static_cast<std::size_t>(i)].code;
    if (code == 13) {
      breakAt = i + 1;
      continue;
    }
    if (code != ' ' || i + 1 <= breakAt || i >= n - 2) continue;
    int j = -1;
    for (int k = i + 2; k < n; ++k)
      if (chars[static_cast<std::size_t>(k)].code == ' ') {
        j = k;
        break;
      }
    if (j >= 0 && j - breakAt > 80) {
      StyledChar br = chars[static_cast<std::size_t>(i)];
      br.code = 13;
      out.push_back(br);
      breakAt = j;
    }
  }
  if (replaced) *replaced = count;
  return true;
}

bool PasteClipboardRichText(SView& view, CMainFrame* frame) {
  SDoc* doc = view.GetDocument();
  const QClipboard* cb = QGuiApplication::clipboard();
  const QMimeData* data = cb ? cb->mimeData() : nullptr;
  if (!doc || !data || !data->hasHtml()) return false;
  std::vector<StyledChar> chars;
  int replaced = 0;
  if (!ReadRichText(data->html(), chars, &replaced)) return false;
  SToolTex& tool = TextToolObject();
  tool.ForgetMissingTexts(doc);
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  if (GetCurrentToolId() == kToolTex && tool.EditedText()) {
    tool.PasteStyledText(&view, dc, chars);
  } else {
    const StyledChar& first = chars.front();
    auto* text = new ETextLine;
    text->InitText(CString(), first.height, 0, 0, dc, &view, first.fontName, 1, &first.lf, false);
    text->m_lineSpacing = 1.44;
    for (const StyledChar& c : chars) {
      if (c.code == 13)
        text->TypeAtCaret(&view, dc, 13);
      else
        text->TypeStyledChar(&view, dc, c.code, c.lf, c.fontName, c.color, c.height);
    }
    text->ReleaseFont(dc);
    text->m_savedFont = nullptr;
    text->m_fontSelected = 0;
    text->RecalcBounds(1);
    text->m_caret = text->GetCount() - 1;
    doc->DeselectAll(&view);
    text->Select(TRUE);
    doc->AddElement(text, true);
    CRect b;
    text->GetBounds(&b, TRUE);
    CRect d = view.DocToDevRect(b.left, b.top, b.right, b.bottom);
    d.NormalizeRect();
    d.InflateRect(5, 5);
    view.InvalidateArea(&d, TRUE);
  }
  // New text takes the font of the last character pasted.
  CurrentTextSettings& s = TextSettings();
  s.trueTypeFont = chars.back().lf;
  s.fontName = chars.back().fontName;
  s.fontKind = 1;
  ReportReplaced(frame, replaced);
  return true;
}

bool PasteClipboardText(SView& view, CMainFrame* frame) {
  SDoc* doc = view.GetDocument();
  if (!doc) return false;
  if (PasteClipboardRichText(view, frame)) return true;
  if (!ClipboardHasText()) return false;
  int replaced = 0;
  std::string bytes = ToWindows1252(QGuiApplication::clipboard()->mimeData()->text(), &replaced);
  SToolTex& tool = TextToolObject();
  tool.ForgetMissingTexts(doc);
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  if (GetCurrentToolId() == kToolTex && tool.EditedText()) {
    tool.PasteText(&view, dc, bytes);
  } else {
    // Tabs go, and blanks and line breaks at both ends.
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\t'), bytes.end());
    const auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
    while (!bytes.empty() && blank(bytes.back())) bytes.pop_back();
    std::size_t lead = 0;
    while (lead < bytes.size() && blank(bytes[lead])) ++lead;
    bytes.erase(0, lead);
    if (bytes.empty()) return false;
    CurrentTextSettings& s = TextSettings();
    auto* text = new ETextLine;
    CString content;
    for (char c : bytes) content.AppendChar(c);
    text->InitText(content, s.height, 0, 0, dc, &view, s.fontName, s.fontKind, &s.trueTypeFont, false);
    text->RecalcBounds(1);
    doc->DeselectAll(&view);
    text->Select(TRUE);
    doc->AddElement(text, true);
    CRect b;
    text->GetBounds(&b, TRUE);
    CRect d = view.DocToDevRect(b.left, b.top, b.right, b.bottom);
    d.NormalizeRect();
    d.InflateRect(5, 5);
    view.InvalidateArea(&d, TRUE);
  }
  ReportReplaced(frame, replaced);
  return true;
}

void InstallTextServices() {
  InstallTextElement();
  InstallTextOnPath();
  TextToolObject();
  SView::s_drawTextCaret = [](SView* v, CDC* dc) { DrawTextCursor(v, dc); };
  InitTextFontSettings();
  // A character of several contours becomes a picture group of kind 1
  // holding a copy of each, styled like the character.
  TextPathHooks().makePicture = [](std::vector<EPath*>& contours, const CCaractere& style) -> SElem* {
    auto* group = new EPicture(1);
    for (EPath* p : contours) group->AddElement(p, nullptr);
    group->RecalcBounds(1);
    group->SetBrushColor(style.fillColor, 0);
    group->SetBrushStyle(style.brushStyle, 0);
    group->SetPenColor(style.penColor, 0);
    group->SetPenWidth(style.penWidth, 0);
    group->SetPenStyle(style.penStyle, 0);
    return group;
  };
  // The document of the active drawing window, for the text operations
  // that add elements without being given one.
  ActiveTextDocument = []() -> SDoc* {
    COstravineApp* app = COstravineApp::Instance();
    CChildFrame* child = app && app->MainFrame() ? app->MainFrame()->ActiveChild() : nullptr;
    return DrawingOf(child);
  };
  // Vector fonts missing while a drawing was painted are asked for once the
  // paint is over; a replacement repaints the drawings.
  static QTimer* timer = nullptr;
  if (!timer) {
    timer = new QTimer(qApp);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, [] {
      if (vlm::PendingMissingFonts().empty() || QApplication::activeModalWidget()) return;
      if (!vlm::AskPendingMissingFonts()) return;
      for (QWidget* w : QApplication::topLevelWidgets())
        for (SViewWidget* v : w->findChildren<SViewWidget*>()) v->RedrawAll();
    });
    timer->start();
  }
}

}  // namespace pavrino::app
