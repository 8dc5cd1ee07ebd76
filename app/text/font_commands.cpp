#include "app/text/font_commands.h"

#include <QAction>
#include <algorithm>
#include <cmath>
#include <climits>
#include <memory>

#include "app/shell/app_settings.h"
#include "app/shell/child_frame.h"
#include "app/text/font_chooser.h"
#include "app/shell/main_frame.h"
#include "app/shell/texts.h"
#include "app/text/font_missing.h"
#include "app/text/font_identification.h"
#include "app/text/font_modification.h"
#include "app/shell/profile_port.h"
#include "color/pen_defaults.h"
#include "document/doc.h"
#include "document/fonts.h"
#include "elements/shapes/superpath.h"
#include "fonts/shipped_fonts.h"
#include "fonts/font_maker.h"
#include "fonts/installed_fonts.h"
#include "fonts/text_split.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "tools/effects/tool_tex.h"
#include "text/text_settings.h"
#include "text/vlm_font.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr UINT kUndoFontChange = 2701;  // "&Annule   Changement de police"

CRect BoundsOf(SElem* e, BOOL withPen) {
  CRect r;
  e->GetBounds(&r, withPen);
  return r;
}

CRect Union(const CRect& a, const CRect& b) {
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}

// Line breaks of a text element (CR) and of the dialog's box (LF).
CString ToBox(CString s) {
  s.Replace("\r\n", "\n");
  s.Replace("\r", "\n");
  return s;
}

CString FromBox(CString s) {
  s.Replace("\r\n", "\r");
  s.Replace("\n", "\r");
  return s;
}

}  // namespace

const std::vector<CommandId>& FontCommands() {
  static const std::vector<CommandId> ids = {cmd::kChooseFont,       cmd::kStoreFontCharacter, cmd::kLetterToXAndStore,
                                             cmd::kLetterToXY,       cmd::kLetterToY,          cmd::kResetFontKerning,
                                             cmd::kStoreKerningPair, cmd::kSplitIntoCharacters, cmd::kSplitIntoWords,
                                             cmd::kSplitIntoLines,   cmd::kFontIdentification};
  return ids;
}

void InstallFontServices() {
  fonts::AppFonts().EnumInstalledFonts(0);
  // A drawing's font that the font folder lacks is first looked for among
  // the program's own fonts (the standard font of dimension lines, ...).
  vlm::SetSourceFolder(fonts::ShippedFontFolder());
  // The installed fonts answer the text's font questions, the missing-font
  // warning its questions about vector fonts.
  InstallMissingFontDialog();
}

void CheckStartupFont() {
  if (TextSettings().fontName.IsEmpty()) AfxMessageBox(kStrNoTrueTypeAtAll, MB_OK | MB_ICONEXCLAMATION);
}

void ReleaseFontServices() {
  fonts::AppFonts().Clear();
  SetFontServices(nullptr);
}

bool OnChooseFont(SView& view, QWidget* parent) {
  SDoc* doc = view.GetDocument();
  if (!doc) return false;
  // The chooser ends with the selection tool current, whatever it took.
  struct SelectionToolAfter {
    SView& view;
    ~SelectionToolAfter() {
      if (view.CurrentToolId() != kToolSel) SetCurrentTool(&view, nullptr, kToolSel, TRUE);
    }
  } after{view};
  // With the text tool, the text being typed; otherwise the selected one.
  const bool typing = view.CurrentToolId() == kToolTex;
  SElem* selected = typing ? doc->FindTextInEditMode() : doc->FindSelectedText();
  ETextLine* text = selected ? selected->GetTextLine() : nullptr;
  SToolTex& tool = TextToolObject();
  if (typing && !text && tool.EditedText() && doc->FindCompoundPath(tool.EditedText())) text = tool.EditedText();
  // A text laid along a path is the one its compound path shows; the step
  // keeps the compound path, whose source text takes the font.
  SElem* owner = !text ? nullptr : typing ? doc->FindCompoundPath(text) : doc->FindSelectedTextOwner();
  SElem* compound = owner && owner->IsSuperPath() ? owner : nullptr;
  SElem* changing = compound ? compound : static_cast<SElem*>(text);
  CurrentTextSettings& current = TextSettings();

  CDlgPolice dlg(parent);
  CString sample("Pavrino");
  CString fontName = current.fontName;
  int trueType = current.fontKind;
  // The size shown: the text's (the character at the caret while typing,
  // else its first), 1 with the text tool and nothing typed, else the
  // default.
  double size = typing ? 1.0 : current.height;
  int typingAt = 0;  // the character whose size is shown
  dlg.m_lf = current.trueTypeFont;
  if (text && text->GetCount() > 0) {
    const CString s = text->GetString();
    const int at = typing ? std::clamp(text->m_caret, 0, text->GetCount() - 1) : 0;
    typingAt = at;
    size = ETextLine::GetCharScale(text->Char(at));
    // A text of one character shows the default font and the sample word,
    // at the text's own size.
    if (s.GetLength() >= 2) {
      sample = s.Left(8);
      fontName = text->GetFontFileName(at);
      trueType = text->IsTrueTypeChar(at) ? 1 : 0;
    }
    dlg.m_lf = text->m_lf;
    dlg.m_text = ToBox(s);
  }
  dlg.m_underline = dlg.m_lf.lfUnderline ? 1 : 0;
  dlg.m_strikeOut = dlg.m_lf.lfStrikeOut ? 1 : 0;
  dlg.SetInitialFont(size, trueType, sample, fontName, CDocFonts::VectorFontFolder(),
                     std::clamp(ProgramProfile().GetInt("Preference", "UnitFont", Prefs().displayUnit), 0, 5));
  if (dlg.exec() != QDialog::Accepted) return false;

  double chosenSize = 0;
  int chosenTrueType = 0;
  CString chosenName;
  LOGFONTA lf = current.trueTypeFont;
  dlg.GetChosenFont(chosenSize, chosenTrueType, chosenName, lf);
  // The choice is the font of new text from now on.
  current.fontKind = chosenTrueType;
  current.fontName = chosenName;
  if (chosenTrueType) current.trueTypeFont = lf;
  // The size too: the text tool types its next text at it.
  SetNewTextSize(chosenSize);

  std::unique_ptr<CDC> owned(view.CreateClientDC());
  CDC* dc = owned ? owned.get() : ScreenMeasureDC();
  const CString string = FromBox(dlg.m_text);
  // Characters highlighted by the text tool take the font alone.
  if (text && typing && tool.EditedText() == text && tool.FirstSelected() >= 0 &&
      (string.IsEmpty() || string == text->GetString())) {
    const CRect before = BoundsOf(changing, TRUE);
    doc->SaveElementForUndo(changing, false, kUndoFontChange, true);
    if (tool.ApplyFontToSelection(&view, dc, chosenTrueType, chosenName, lf)) {
      const CRect area = Union(before, BoundsOf(changing, TRUE));
      doc->InvalidateDocRect(&view, area.left, area.top, area.right, area.bottom);
      doc->SetModified(TRUE);
      return true;
    }
    doc->RevertLastStep(&view);
  }
  if (text) {
    // Along a path the text the path carries changes; it is laid along the
    // path again after.
    ETextLine* target = text;
    if (auto* c = dynamic_cast<CSuperPath*>(compound))
      if (c->m_sourceText && c->m_sourceText->IsTextLine()) target = c->m_sourceText->GetTextLine();
    const CRect before = BoundsOf(changing, TRUE);
    doc->SaveElementForUndo(changing, false, kUndoFontChange, true);
    target->SetFont(&view, dc, chosenTrueType, chosenName, 0);
    if (!string.IsEmpty() && string != target->GetString()) target->SetString(string, dc, &view, 0);
    target->RecalcBounds(TRUE);
    const int at = std::clamp(typingAt, 0, std::max(0, target->GetCount() - 1));
    const double newScale = target->GetCount() > 0 ? ETextLine::GetCharScale(target->Char(at)) : 0.0;
    // Scaled when the size shown was changed.
    if (chosenSize > 0 && newScale > 0 && std::abs(chosenSize - size) > 1e-6) {
      const CRect b = BoundsOf(target, FALSE);
      target->Scale(b.left, b.top, chosenSize / newScale, FALSE);
      target->RecalcBounds(TRUE);
    }
    if (compound) {
      RelayTextOnPath(view, *compound);
      text->m_caret = std::clamp(text->m_caret, 0, std::max(0, text->GetCount() - 1));
      text->RecalcBounds(TRUE);
      compound->RecalcBounds(TRUE);
    }
    const CRect area = Union(before, BoundsOf(changing, TRUE));
    doc->InvalidateDocRect(&view, area.left, area.top, area.right, area.bottom);
    doc->SetModified(TRUE);
    return true;
  }
  // Nothing typed in the window: the choice is only the font of new text.
  // A text of no letter would be invisible, and the text tool's next press
  // would take it away again, leaving an undo step that does nothing.
  if (string.IsEmpty()) return true;
  // A new text starting at the document origin. The size is a character
  // size, as the window reads and sets it on a text and as the text tool
  // types at it: not fitted to the face's ascent, which would make TrueType
  // capitals about a quarter smaller than asked.
  auto made = std::make_unique<ETextLine>();
  made->InitText(string, current.height, 0, 0, dc, &view, chosenName, chosenTrueType, &lf, false);
  made->RecalcBounds(TRUE);
  made->SetPenStyle(PS_NULL, 0);
  made->SetBrushColor(CurrentBrush.lbColor, 0);
  SElem* added = made.release();
  doc->DeselectAll(&view);
  added->Select(TRUE);
  doc->AddElement(added, true);
  const CRect b = BoundsOf(added, TRUE);
  doc->InvalidateDocRect(&view, b.left, b.top, b.right, b.bottom);
  doc->SetModified(TRUE);
  return true;
}

void OnStoreFontCharacter(SView& view, QWidget* parent) {
  SDoc* doc = view.GetDocument();
  if (!doc) return;
  ProfileStore& profile = ProgramProfile();
  fonts::FontMakerState state;
  state.fontName = CString(profile.GetString("Preference", "Fonte Creation", ""));
  state.lastChar = CString(profile.GetString("Preference", "LastCar", "A"));
  const fonts::FontMakerState before = state;
  fonts::StoreFontCharacter(*doc, CDocFonts::VectorFontFolder(), state, [parent](fonts::FontCharacterQuestion& q) {
    CFontModification dlg(parent);
    dlg.m_character = q.character;
    dlg.m_code = q.code;
    dlg.m_fontName = q.fontName;
    if (dlg.exec() != QDialog::Accepted) return false;
    q.character = dlg.m_character;
    q.fontName = dlg.m_fontName;
    return true;
  });
  if (state.fontName != before.fontName) profile.WriteString("Preference", "Fonte Creation", state.fontName.str());
  if (state.lastChar != before.lastChar) profile.WriteString("Preference", "LastCar", state.lastChar.str());
}

std::string FontButtonTip(SView& view) {
  SDoc* doc = view.GetDocument();
  ETextLine* text = nullptr;
  if (doc && view.CurrentToolId() == kToolTex)
    if (SElem* e = doc->FindTextInEditMode()) text = e->GetTextLine();
  const CurrentTextSettings& current = TextSettings();
  const bool trueType = text ? text->IsTrueTypeChar(-1) != 0 : current.fontKind == 1;
  const CString font = text ? text->GetFontFileName(-1) : current.fontName;
  if (trueType) return AppText(2480) + " : " + font.ToUtf8();
  CString name = font;
  const int cut = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
  if (cut >= 0) name = name.Mid(cut + 1);
  CString listed = GetPrivateProfileString("FILE", name.GetString(), name.GetString(),
                                           CDocFonts::VectorFontFolder() / "WinFile.NAM");
  if (listed.GetLength() > 60) listed = listed.Left(60);
  if (listed.CompareNoCase(name) == 0) return std::string();
  const int dot = listed.Find('.');
  if (dot >= 0) listed = listed.Left(dot);
  return AppText(2481) + " : " + listed.ToUtf8();
}

void InstallFontCommands(CChildFrame* child) {
  if (!child || !child->DrawingView()) return;
  child->OnCommand(cmd::kChooseFont, [child] {
    if (child->DrawingView()) OnChooseFont(child->DrawingView()->View(), child);
  });
  // Not while letters are being spaced; the button's tooltip names the font.
  child->OnUpdate(cmd::kChooseFont, [child](CmdUI& ui) {
    SViewWidget* w = child->DrawingView();
    ui.Enable(w && w->View().CurrentToolId() != kToolEspacement);
    CMainFrame* frame = child->MainFrame();
    if (!w || !frame) return;
    QAction* button = frame->Commands().Action(cmd::kChooseFont);
    if (!button->property("standardTip").isValid()) button->setProperty("standardTip", button->toolTip());
    const std::string tip = FontButtonTip(w->View());
    button->setToolTip(tip.empty() ? button->property("standardTip").toString() : QString::fromStdString(tip));
  });
  auto view = [child]() -> SView* { return child->DrawingView() ? &child->DrawingView()->View() : nullptr; };
  child->OnCommand(cmd::kStoreFontCharacter, [child, view] {
    if (SView* v = view()) OnStoreFontCharacter(*v, child);
  });
  auto move = [view](int keepX, int keepY) {
    if (SView* v = view(); v && v->GetDocument()) fonts::MoveSelectionToZero(*v->GetDocument(), v, keepX, keepY);
  };
  child->OnCommand(cmd::kLetterToXAndStore, [child, view, move] {
    move(0, 1);
    if (SView* v = view()) OnStoreFontCharacter(*v, child);
  });
  child->OnCommand(cmd::kLetterToXY, [move] { move(0, 0); });
  child->OnCommand(cmd::kLetterToY, [move] { move(1, 0); });
  child->OnCommand(cmd::kResetFontKerning, [view] {
    SView* v = view();
    if (!v || !v->GetDocument()) return;
    // A vector font is shared by every drawing that uses it: its kerning is
    // cleared only when the user says so (No is the default).
    CString fonts;
    for (SElem* e : v->GetDocument()->m_elements) {
      ETextLine* t = e && !e->m_erased && e->IsSelected() ? e->GetTextLine() : nullptr;
      if (!t || t->GetCount() == 0 || t->IsTrueTypeChar(0)) continue;
      CString name = t->GetFontFileName(0);
      const int cut = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
      if (cut >= 0) name = name.Mid(cut + 1);
      if (fonts.Find(name.GetString()) < 0) fonts += fonts.IsEmpty() ? name : CString(", ") + name;
    }
    if (fonts.IsEmpty()) return;
    CString question = LoadStringId(kStrClearKerningQuestion);
    question.Replace("%1", fonts);
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    std::unique_ptr<CDC> dc(v->CreateClientDC());
    fonts::ResetFontKerning(*v->GetDocument(), v, dc ? dc.get() : ScreenMeasureDC(),
                            [v](SElem& compound) { RelayTextOnPath(*v, compound); });
    v->GetDocument()->InvalidateDocRect(v, INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
  });
  child->OnCommand(cmd::kStoreKerningPair, [view] {
    SView* v = view();
    // Only while the letters are being spaced.
    if (!v || !v->GetDocument() || v->CurrentToolId() != kToolEspacement) return;
    std::unique_ptr<CDC> dc(v->CreateClientDC());
    fonts::StoreKerningPair(*v->GetDocument(), dc ? dc.get() : ScreenMeasureDC());
  });
  for (CommandId id : {cmd::kSplitIntoCharacters, cmd::kSplitIntoWords, cmd::kSplitIntoLines}) {
    child->OnCommand(id, [view, id] {
      SView* v = view();
      if (!v || !v->GetDocument()) return;
      SDoc& doc = *v->GetDocument();
      std::unique_ptr<CDC> dc(v->CreateClientDC());
      CDC* measure = dc ? dc.get() : ScreenMeasureDC();
      const int made = id == cmd::kSplitIntoCharacters ? fonts::SplitTextIntoCharacters(doc, measure)
                                                       : fonts::SplitText(doc, measure, id == cmd::kSplitIntoWords);
      if (made > 0 || doc.IsModified()) {
        doc.RecomputeSelectionKinds(doc.m_elements);
        v->DiscardTracker();
        doc.InvalidateDocRect(v, INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
      }
    });
    child->OnUpdate(id, [view](CmdUI& ui) {
      SView* v = view();
      ui.Enable(v && v->GetDocument() && v->GetDocument()->IsTextSelected());
    });
  }
  // The font identification window, program-wide.
  child->OnCommand(cmd::kFontIdentification, [child] { RecherchePolice::Toggle(child->MainFrame()); });
  child->OnUpdate(cmd::kFontIdentification, [view](CmdUI& ui) {
    SView* v = view();
    const int tool = v ? v->CurrentToolId() : 0;
    ui.Enable(v && v->GetDocument() &&
              (tool == kToolTex || (tool == kToolSel && !v->GetDocument()->IsTextSelected())));
  });
  // The moves need a selection; the others answer for themselves.
  for (CommandId id : {cmd::kLetterToXAndStore, cmd::kLetterToXY, cmd::kLetterToY, cmd::kStoreFontCharacter})
    child->OnUpdate(id, [view](CmdUI& ui) {
      SView* v = view();
      ui.Enable(v && v->GetDocument() && v->GetDocument()->HasSelection());
    });
}

}  // namespace pavrino::app
