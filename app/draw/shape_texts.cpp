/*
 * Lets the shapes create, change and measure text elements through a general interface, passing
 * each call to the ETextLine behind the element. T() does the cast and gives null for a missing
 * element or one of another kind; such calls then do nothing or return a neutral value. Creating a
 * text and setting its font also borrow the shared text settings: they are saved, overwritten for
 * the call and put back. One instance serves the program, handed over by
 * InstallShapeTextService().
 */
#include "app/draw/shape_texts.h"

#include "elements/services.h"
#include "elements/text_style.h"
#include "text/text_line.h"
#include "text/text_settings.h"

namespace pavrino::app {
namespace {

ETextLine* T(SElem* e) { return e && e->IsTextLine() ? static_cast<ETextLine*>(e) : nullptr; }

class TextLineService : public ElemTextService {
 public:
  // A new text takes the current text style: the one the shapes set for
  // their labels is handed to the text's own settings for the while.
  SElem* CreateTextLine() override {
    CurrentTextSettings& settings = TextSettings();
    // settings refers to the shared object while saved is a full copy, so the assignment at the
    // end undoes every change. The text has to be made between the two, while the borrowed values
    // are in force.
    const CurrentTextSettings saved = settings;
    settings.fontKind = CurrentTextStyle.trueType ? 1 : 0;
    settings.fontName = CurrentTextStyle.faceName;
    settings.trueTypeFont = CurrentTextStyle.logFont;
    settings.height = CurrentTextStyle.height;
    auto* t = new ETextLine;
    settings = saved;
    return t;
  }
  void InitText(SElem* text, const ElemTextInit& init) override {
    if (ETextLine* t = T(text))
      t->InitText(init.text, init.heightInches, init.deviceX, init.deviceY, init.dc, init.view, init.fontName,
                  init.trueType, init.logFont, init.fitHeight != 0);
  }
  void SetString(SElem* text, const CString& s, CDC* dc, ElemView* view) override {
    if (ETextLine* t = T(text)) t->SetString(s, dc ? dc : ScreenMeasureDC(), view, 0);
  }
  // The text takes the current text style's font, the one a shape sets for
  // its label while the label is made. Here and in SetString, without a
  // context the letters are measured on the screen, or they would all stand
  // on the first one.
  void SetFont(SElem* text, ElemView* view, CDC* dc, BOOL trueType, const CString& name) override {
    ETextLine* t = T(text);
    if (!t) return;
    CurrentTextSettings& settings = TextSettings();
    const CurrentTextSettings saved = settings;
    settings.fontKind = trueType ? 1 : 0;
    settings.fontName = name;
    // Only a TrueType font has a LOGFONT to hand over; for the other kind the settings keep the
    // one they had.
    if (trueType) settings.trueTypeFont = CurrentTextStyle.logFont;
    t->SetFont(view, dc ? dc : ScreenMeasureDC(), trueType, name, 0);
    settings = saved;
  }
  CString GetText(SElem* text) override {
    ETextLine* t = T(text);
    return t ? t->GetText() : CString();
  }
  CString GetString(SElem* text) override {
    ETextLine* t = T(text);
    return t ? t->GetString() : CString();
  }
  BOOL HitTestChars(SElem* text, ElemView* view, int x, int y) override {
    ETextLine* t = T(text);
    return t ? t->HitTestChars(view, x, y) : 0;
  }
  void ResetCharPositions(SElem* text) override {
    if (ETextLine* t = T(text)) t->RebuildLineBoxes();
  }
  void Align(SElem* text, int alignment, int x) override {
    ETextLine* t = T(text);
    if (!t) return;
    // 1 centres the text and 2 sets it to the right; any other number, 0 included, falls through
    // to the left.
    if (alignment == 1)
      t->AlignCentre(x, false);
    else if (alignment == 2)
      t->AlignRight(x, false);
    else
      t->AlignLeft(x, false);
  }
  int CharCount(SElem* text) override {
    ETextLine* t = T(text);
    return t ? t->GetCount() : 0;
  }
  COLORREF GetCharPenColor(SElem* text, int index) override {
    ETextLine* t = T(text);
    // The index is tested before the letter is touched. The 0 for a bad index is also the COLORREF
    // of black, so a caller cannot tell the two apart and should check CharCount() first.
    return t && t->IsValidIndex(index) ? t->GetCharPenColor(index) : 0;
  }
  COLORREF GetCharFillColor(SElem* text, int index) override {
    ETextLine* t = T(text);
    return t && t->IsValidIndex(index) ? t->GetCharFillColor(index) : 0;
  }
  bool GetCharFont(SElem* text, int index, LOGFONTA* logFont, CString* name, BOOL* trueType) override {
    ETextLine* t = T(text);
    // On false the outputs are left untouched. Each output pointer may be null when the caller
    // does not need that part.
    if (!t || !t->IsValidIndex(index)) return false;
    const CCaractere& c = t->Char(index);
    if (logFont) *logFont = c.lf;
    if (name) *name = c.fontName;
    if (trueType) *trueType = c.trueType;
    return true;
  }
  void GetCurrentFont(SElem* text, LOGFONTA* logFont, CString* name, BOOL* ownFont) override {
    ETextLine* t = T(text);
    // Nothing is written and nothing reported for an element that is no text, so callers should
    // set their variables beforehand.
    if (!t) return;
    if (logFont) *logFont = t->m_lf;
    if (name) *name = t->m_fontName;
    if (ownFont) *ownFont = TRUE;
  }
  double GetCharScale(SElem* text, int index) override {
    ETextLine* t = T(text);
    // A bad index gives 0.0, which a caller must not divide by.
    return t && t->IsValidIndex(index) ? ETextLine::GetCharScale(t->Char(index)) : 0.0;
  }
  double HeightToFontSize(SElem* text, ElemView* view, CDC* dc, int index, double value) override {
    ETextLine* t = T(text);
    // Without a valid letter to scale by, the value comes back unchanged.
    return t && t->IsValidIndex(index) ? t->HeightToFontSize(view, dc, t->Char(index), value) : value;
  }
  double GetRotation(SElem* text) override {
    ETextLine* t = T(text);
    return t ? t->m_circleRotation : 0.0;
  }
  // The placement a text laid on a path keeps: the start offset is in
  // document units in the source text.
  ElemTextPathSettings GetPathSettings(SElem* text) override {
    ElemTextPathSettings s;
    ETextLine* t = T(text);
    // An element that is no text gives the default settings.
    if (!t) return s;
    const ETextLine::PathPlacement p = t->GetPathPlacement();
    s.positionKind = p.position;
    s.spacing = p.startOffset;
    // The caret comes from the text itself, while the other fields come from its path placement.
    s.caretIndex = t->m_caret;
    s.direction = p.direction;
    s.offsetSide = p.inside;
    return s;
  }
  double GetAdvanceUpTo(SElem* text, int index, CDC* dc, ElemView*) override {
    ETextLine* t = T(text);
    return t ? t->GetAdvanceUpTo(index, dc) : 0.0;
  }
  double GetRangeWidth(SElem* text, int first, int last, CDC* dc, ElemView*) override {
    ETextLine* t = T(text);
    return t ? t->GetRangeWidth(first, last, dc) : 0.0;
  }
  void ClearChars(SElem* text) override {
    if (ETextLine* t = T(text)) t->Chars().clear();
  }
  void AppendPlacedChar(SElem* target, SElem* source, int index, int x, int y, double angle, int rx,
                        int ry) override {
    ETextLine* to = T(target);
    ETextLine* from = T(source);
    if (!to || !from || !from->IsValidIndex(index)) return;
    // Works on a copy, so the source text keeps its letter where it was. The letter gets its
    // origin first and is turned afterwards; it then goes to the end of the target, so letters
    // must be added in reading order.
    CCaractere c = from->Char(index);
    c.SetOrigin(x, y);
    c.Rotate(angle, rx, ry);
    to->Chars().push_back(c);
  }
  void UpdateCaret(SElem* text, ElemView* view, CDC* dc, int flag) override {
    if (ETextLine* t = T(text)) t->UpdateCaret(view, dc, flag);
  }
  void MoveCaretTo(SElem* text, ElemView* view, int index) override {
    if (ETextLine* t = T(text)) t->MoveCaretTo(view, index);
  }
  void SetLayoutValid(SElem* text) override {
    // No flag is set here: the layout is brought up to date by computing the bounds again.
    if (ETextLine* t = T(text)) t->RecalcBounds(0);
  }
};

}  // namespace

ElemTextService* ShapeTextService() {
  // Made on the first call and kept until the program ends, so the pointer may be held on to and
  // must not be deleted.
  static TextLineService service;
  return &service;
}

void InstallShapeTextService() { SetElemTextService(ShapeTextService()); }

}  // namespace pavrino::app
