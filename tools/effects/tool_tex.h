// The text tool: a press on the paper starts a text, a press on a text puts
// its caret at the pressed character, typed characters and editing keys go
// to the text, and a drag highlights a run of characters on which the edit
// and style commands act. The caret of the text being typed (the
// document's text cursor) is shown, moved and erased by the functions below.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "text/text_records.h"
#include "text/text_settings.h"
#include "tools/tool.h"

class CDC;
class ETextLine;
class SDoc;
class SElem;
class SView;

// ---- the caret of the text being typed ----
// Creates the caret on the text in edit mode (nothing when one exists or no
// text is edited). With anchor the text recomputes its caret from its start
// transform, otherwise the caret goes back to the caret character's origin.
void ShowTextCursor(SDoc& doc, SView* view, CDC* dc, bool anchor, bool draw);
// Erases the caret from the screen and drops it.
void DeleteTextCursor(SView* view, CDC* dc);
// Drops the caret without drawing (before a repaint of everything).
void DiscardTextCursor();
// Paints the caret once more in XOR (the view's repaint calls it).
void DrawTextCursor(SView* view, CDC* dc);

// The first live text in edit mode, from the head of the list, or null.
ETextLine* FindTextInEditMode(const SDoc& doc);
// The topmost live text under a client point, or null. A text laid along a
// path counts as the text shown there.
ETextLine* FindTextAt(SDoc& doc, SView* view, int x, int y);

// Lays the text of a compound path (a text laid along a path) out again from
// its source text after the text tool changed it, and places its caret at
// the source's. The program installs it (the measures along a path live
// above the tools); without it the compound's own layout serves.
using TextOnPathRelayout = std::function<void(SView& view, SElem& compound)>;
void SetTextOnPathRelayout(TextOnPathRelayout relayout);
// Lays a compound path's text along its path again (the installed way).
void RelayTextOnPath(SView& view, SElem& compound);

// A character of rich text: its Windows-1252 byte (13 a line break), its
// font record (height in twips), font name, colour and height in inches.
struct StyledChar {
  int code = 0;
  LOGFONTA lf{};
  CString fontName;
  COLORREF color = 0;
  double height = 0.0;
};

class SToolTex : public STool, public TextToolState {
 public:
  SToolTex();
  ~SToolTex() override;

  void Deactivate(SView* view, CDC* dc) override;
  const char* GetName() const override { return "SToolTex"; }
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnChar(SView* view, CDC* dc, UINT ch, UINT repeat, UINT flags) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
  void Reset(SView* view) override;
  void AfterHScroll(SView* view, CDC* dc, int dx) override;

  // TextToolState: the ordered selection the text's setters act on.
  int FirstSelected() const override;
  int LastSelected() const override;
  void RedrawSelection(ElemView* view, CDC* dc) override;

  // ---- the state ----
  ETextLine* EditedText() const { return m_edited; }
  ETextLine* PressedText() const { return m_pressed; }
  // Set by the view's Text tool command to the text in edit mode.
  void SetEditedText(ETextLine* text) { m_edited = text; }
  // Forgets texts that left the document (removed empty texts, closed
  // drawings); keeps those still in it.
  void ForgetMissingTexts(const SDoc* doc);
  void ForgetAll() { m_edited = m_pressed = nullptr; ClearSelection(); }
  bool IsNewText() const { return m_newText != 0; }
  int SelectionFirst() const { return m_selFirst; }
  int SelectionLast() const { return m_selLast; }
  int HighlightFirst() const { return m_hlFirst; }
  int HighlightLast() const { return m_hlLast; }
  const std::vector<CTexteSelection>& Records() const { return m_records; }

  void ClearSelection();
  void RebuildCharacterRecords(ETextLine* text);
  // The device cell of character i (empty for the last character).
  CRect CellOf(SView* view, int i) const;
  // The lowest and highest character more than half inside the band.
  void FindCharactersInRect(SView* view, const CRect& band, int& first, int& last) const;
  void UpdateHighlight(SView* view, CDC* dc, const CRect& band, int first, int last, bool force);
  void EraseHighlight(SView* view, CDC* dc);

  // ---- edit and style commands on the selected characters ----
  bool HasTextSelection() const { return m_edited && m_selFirst >= 0; }
  // A copy of the edited text holding the highlighted characters, or null.
  ETextLine* CopySelectedCharacters() const;
  void DeleteSelection(SView* view, CDC* dc);
  // Types the Windows-1252 bytes at the selection (replacing it) or at the
  // caret; 13 is a line break. The caret stands before the pasted bytes.
  void PasteText(SView* view, CDC* dc, const std::string& bytes);
  // Types characters each in its own style (rich text of another program)
  // at the selection (replacing it) or at the caret; 13 is a line break.
  // The caret stands after them.
  void PasteStyledText(SView* view, CDC* dc, const std::vector<StyledChar>& chars);
  void SetItalic(SView* view, CDC* dc, bool on);
  void SetUnderline(SView* view, CDC* dc, bool on);
  bool IsSelectionItalic() const;
  bool IsSelectionUnderlined() const;
  // The font chosen (TrueType with its font record, or a vector font by its
  // file) given to the highlighted characters only: each is typed again over
  // itself in that font, keeping its place, size and colours; the rest of its
  // line follows its new width. False with nothing highlighted.
  bool ApplyFontToSelection(SView* view, CDC* dc, int trueType, const CString& fontName, const LOGFONTA& lf);
  // Subscript (mode 2) or superscript (mode 1). With a highlight, its
  // letters turn to the mode, or back to normal when all of them are in it
  // already; each is typed again over itself, smaller and lowered or raised,
  // and the rest of its line follows its new width. Without one, the caret's
  // character switches, and what is typed from there follows it. True when
  // letters of the text changed.
  bool SetScriptMode(SView* view, CDC* dc, int mode);
  // The check marks of the two commands: the highlighted letters all in the
  // mode, or without a highlight the mode typing goes on in.
  bool IsSubscriptMode() const { return IsScriptMode(2); }
  bool IsSuperscriptMode() const { return IsScriptMode(1); }

 private:
  void PasteAtCaret(SView* view, CDC* dc, const std::function<void(ETextLine&)>& typeAll, bool caretBack);
  // The compound path that shows the edited text along a path, or null.
  SElem* CompoundOfEdited(SView* view) const;
  // A text laid along a path keeps its characters in its compound path's
  // source text: the change is made there, from the edited text's caret and
  // selection, then the text is laid along the path again.
  void EditOnPath(SView* view, CDC* dc, SElem* compound, const std::function<void(ETextLine& source)>& edit);
  // Sub- or superscript on the selected letters of t, or where typing goes on.
  bool SwitchScriptMode(SView* view, CDC* dc, ETextLine& t, int mode);
  SDoc* DocOf(SView* view) const;
  // Opens the editor of the template text frame under the press (true), and
  // closes the other frames' editors.
  bool EditTemplatesAt(SView* view, CDC* dc, int x, int y);
  void PaintRange(SView* view, CDC* dc, int first, int last);
  // The characters first..last ordered, or false when none.
  bool OrderedSelection(int& first, int& last) const;
  bool IsScriptMode(int mode) const;

  ETextLine* m_pressed = nullptr;
  ETextLine* m_edited = nullptr;
  int m_newText = 0;
  std::vector<CTexteSelection> m_records;
  int m_selFirst = -1, m_selLast = -1;
  int m_hlFirst = -1, m_hlLast = -1;
  int m_lineCount = 0;
};

// The registered text tool (created on first use).
SToolTex& TextToolObject();
