#include "tools/effects/tool_tex.h"

#include <algorithm>
#include <cstdlib>

#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/shapes/superpath.h"
#include "elements/shapes/template.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "text/text_line.h"
#include "view/view.h"

namespace {

// The label of the step that keeps a text before it is laid out again.
constexpr UINT kUndoTextTransformation = 2702;

bool IsLiveIn(const SDoc* doc, const ETextLine* text) {
  if (!doc || !text) return false;
  for (SElem* e : doc->m_elements)
    if (e == text) return true;
  // A text shown along a path lives in its compound path.
  return doc->FindCompoundPath(const_cast<ETextLine*>(text)) != nullptr;
}

// The device rectangle of a document rectangle, normalised.
CRect DevRect(SView* view, int l, int t, int r, int b) {
  CRect d = view->DocToDevRect(l, t, r, b);
  d.NormalizeRect();
  return d;
}

// The text keeps the font it selects into a context and the one it replaced
// there. Every event of the tool brings a context of its own, which dies with
// the event: the text must neither select back an object of a context gone
// nor leave its font in one. The scope starts the text afresh on the event's
// context and takes its font out again at the end.
class DcFontScope {
 public:
  DcFontScope(ETextLine* text, CDC* dc) : m_text(text), m_dc(dc) {
    if (m_text) {
      m_text->m_savedFont = nullptr;
      m_text->m_fontSelected = 0;
    }
  }
  ~DcFontScope() {
    if (m_text) m_text->ReleaseFont(m_dc);
  }
  DcFontScope(const DcFontScope&) = delete;
  DcFontScope& operator=(const DcFontScope&) = delete;

 private:
  ETextLine* m_text;
  CDC* m_dc;
};

TextOnPathRelayout& Relayout() {
  static TextOnPathRelayout relayout;
  return relayout;
}

// The source text of a compound path, or null.
ETextLine* SourceOf(SElem* compound) {
  auto* c = dynamic_cast<CSuperPath*>(compound);
  if (!c || !c->m_sourceText || !c->m_sourceText->IsTextLine()) return nullptr;
  return c->m_sourceText->GetTextLine();
}

// Texts shown along a path carry their own edit flag (the document clears
// only its elements' flags).
void ClearTextOnPathEditFlags(SDoc& doc) {
  for (SElem* e : doc.m_elements)
    if (auto* c = dynamic_cast<CSuperPath*>(e))
      if (c->m_fittedText) c->m_fittedText->m_editing = 0;
}

}  // namespace

void SetTextOnPathRelayout(TextOnPathRelayout relayout) { Relayout() = std::move(relayout); }

void RelayTextOnPath(SView& view, SElem& compound) {
  if (Relayout())
    Relayout()(view, compound);
  else if (auto* c = dynamic_cast<CSuperPath*>(&compound))
    c->RefitText(&view, TRUE);
}

// ---------------------------------------------------------------- text cursor

ETextLine* FindTextInEditMode(const SDoc& doc) {
  for (SElem* e : doc.m_elements) {
    if (e->m_erased || !e->m_editing) continue;
    if (ETextLine* t = e->GetTextLine()) return t;
  }
  return nullptr;
}

ETextLine* FindTextAt(SDoc& doc, SView* view, int x, int y) {
  for (auto it = doc.m_elements.rbegin(); it != doc.m_elements.rend(); ++it) {
    SElem* e = *it;
    if (e->m_erased || !(e->IsTextLine() || e->IsSuperPath())) continue;
    auto* t = e->GetTextLine();
    if (!t || t->GetCount() < 2) continue;
    CRect b;
    t->GetBounds(&b, TRUE);
    CRect d = DevRect(view, b.left, b.top, b.right, b.bottom);
    d.InflateRect(3, 3);
    if (d.PtInRect(CPoint(x, y))) return t;
    // The glyphs may start right of the origin: the characters' cells count too.
    std::vector<CTexteSelection> records;
    t->BuildSelectionList(records);
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
      const CTexteSelection& r = records[i];
      const int right = records[i + 1].line == r.line ? records[i + 1].originX : r.right;
      const CRect cell = DevRect(view, r.originX, r.originY, right, r.originY + r.lineHeight);
      if (cell.PtInRect(CPoint(x, y))) return t;
    }
  }
  return nullptr;
}

void ShowTextCursor(SDoc& doc, SView* view, CDC* dc, bool anchor, bool draw) {
  if (ActiveTextCursor()) return;
  ETextLine* text = FindTextInEditMode(doc);
  if (!text) return;
  if (anchor)
    text->UpdateAnchorRect();
  else
    text->MoveCaretTo(view, -1);
  STextCursor* cursor = CreateTextCursor();
  cursor->SetLine(text->m_classPoints[0].x, text->m_classPoints[0].y, text->m_classPoints[1].x,
                  text->m_classPoints[1].y);
  if (draw && view && dc) cursor->Draw(view, dc);
}

void DeleteTextCursor(SView* view, CDC* dc) {
  STextCursor* cursor = ActiveTextCursor();
  if (!cursor) return;
  // Taken off the screen where it is on it; a caret already taken away (or
  // never drawn) leaves nothing to take.
  if (view && dc && cursor->Shown()) cursor->Draw(view, dc);
  DestroyTextCursor();
}

void DiscardTextCursor() { DestroyTextCursor(); }

void DrawTextCursor(SView* view, CDC* dc) {
  STextCursor* cursor = ActiveTextCursor();
  if (!cursor) return;
  // The text it stood in gone (undone, erased), the caret goes with it: a
  // caret on the bare paper would wait for letters that go nowhere.
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc && !FindTextInEditMode(*doc)) {
    DiscardTextCursor();
    return;
  }
  cursor->Repaint(view, dc);
}

// ---------------------------------------------------------------- the tool

SToolTex& TextToolObject() {
  EnsureToolsRegistered();
  static SToolTex* tool = [] {
    if (auto* found = dynamic_cast<SToolTex*>(FindTool(kToolTex))) return found;
    return new SToolTex;  // lives as long as the program, like every tool
  }();
  return *tool;
}

SToolTex::SToolTex() : STool(kToolTex) { SetTextTool(this); }

SToolTex::~SToolTex() {
  if (TextTool() == this) SetTextTool(nullptr);
}

SDoc* SToolTex::DocOf(SView* view) const { return view ? view->GetDocument() : nullptr; }

SElem* SToolTex::CompoundOfEdited(SView* view) const {
  SDoc* doc = DocOf(view);
  return doc && m_edited ? doc->FindCompoundPath(m_edited) : nullptr;
}

void SToolTex::EditOnPath(SView* view, CDC* dc, SElem* compound,
                          const std::function<void(ETextLine& source)>& edit) {
  SDoc* doc = DocOf(view);
  ETextLine* source = SourceOf(compound);
  if (!doc || !source || !m_edited || source->GetCount() < 1) return;
  DeleteTextCursor(view, dc);
  {
    DcFontScope fonts(source, dc);
    // The source keeps the same characters as the text shown: the caret
    // goes to the same index. It is never shown on the page, so it draws
    // no caret of its own (nor scrolls the view to one) meanwhile.
    source->m_caret = std::clamp(m_edited->m_caret, 0, source->GetCount() - 1);
    source->SelectChar(source->m_caret);
    const int hadCaret = source->m_hasCaret;
    source->m_hasCaret = 0;
    if (dc) dc->SetROP2(R2_COPYPEN);
    edit(*source);
    source->m_hasCaret = hadCaret;
    source->m_caret = std::clamp(source->m_caret, 0, std::max(0, source->GetCount() - 1));
    source->RecalcBounds(1);
  }
  if (view) RelayTextOnPath(*view, *compound);
  m_edited->m_caret = std::clamp(source->m_caret, 0, std::max(0, m_edited->GetCount() - 1));
  m_edited->MoveCaretTo(view, -1);
  m_edited->RecalcBounds(1);
  compound->RecalcBounds(1);
  RebuildCharacterRecords(m_edited);
  doc->SetModified(TRUE);
  ShowTextCursor(*doc, view, dc, false, false);
  if (view) view->InvalidateArea(nullptr, TRUE);
}

void SToolTex::ForgetMissingTexts(const SDoc* doc) {
  if (m_edited && (!IsLiveIn(doc, m_edited) || m_edited->m_erased)) {
    m_edited = nullptr;
    ClearSelection();
  }
  if (m_pressed && !IsLiveIn(doc, m_pressed)) m_pressed = nullptr;
}

void SToolTex::ClearSelection() {
  m_records.clear();
  m_selFirst = m_selLast = m_hlFirst = m_hlLast = -1;
}

void SToolTex::RebuildCharacterRecords(ETextLine* text) {
  if (text) text->BuildSelectionList(m_records);
}

bool SToolTex::OrderedSelection(int& first, int& last) const {
  // The selection is the highlighted run, whichever way the drag went.
  if (m_hlFirst < 0 || m_hlLast < 0) return false;
  first = std::min(m_hlFirst, m_hlLast);
  last = std::max(m_hlFirst, m_hlLast);
  return true;
}

int SToolTex::FirstSelected() const {
  int f, l;
  return OrderedSelection(f, l) ? f : -1;
}

int SToolTex::LastSelected() const {
  int f, l;
  return OrderedSelection(f, l) ? l : -1;
}

CRect SToolTex::CellOf(SView* view, int i) const {
  const int n = static_cast<int>(m_records.size());
  if (i < 0 || i >= n - 1) return CRect(0, 0, 0, 0);
  const CTexteSelection& a = m_records[i];
  const CTexteSelection& b = m_records[i + 1];
  if (a.code == kCodeReturn) return DevRect(view, a.left, a.top, a.right, a.bottom);
  // From this origin to the next one, and up by the line's height.
  int right = b.originX;
  if (b.line != a.line || right <= a.originX) right = std::max(a.right, a.originX + 1);
  return DevRect(view, a.originX, a.originY, right, a.originY + std::max(a.lineHeight, 1));
}

void SToolTex::FindCharactersInRect(SView* view, const CRect& band, int& first, int& last) const {
  first = last = -1;
  const int n = static_cast<int>(m_records.size());
  for (int i = 0; i + 1 < n; ++i) {
    const CRect cell = CellOf(view, i);
    const long long area = static_cast<long long>(cell.Width()) * cell.Height();
    if (area <= 0) continue;
    CRect inter;
    if (!inter.IntersectRect(cell, band)) continue;
    const long long covered = static_cast<long long>(inter.Width()) * inter.Height();
    if (2 * covered > area) {
      if (first == -1) first = i;
      last = i;
    }
  }
}

void SToolTex::PaintRange(SView* view, CDC* dc, int first, int last) {
  if (!dc || first < 0 || last < first) return;
  CBrush brush(RGB(0, 0, 0));
  CBrush* oldBrush = dc->SelectObject(&brush);
  CPen pen(PS_NULL, 0, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  const int rop = dc->SetROP2(R2_NOTXORPEN);
  const int n = static_cast<int>(m_records.size());
  for (int i = first; i <= last && i < n - 1; ++i) {
    if (m_records[i].code == kCodeReturn) continue;
    const CRect c = CellOf(view, i);
    if (!c.IsRectEmpty()) dc->Rectangle(c.left, c.top, c.right, c.bottom);
  }
  dc->SetROP2(rop);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void SToolTex::UpdateHighlight(SView* view, CDC* dc, const CRect& band, int first, int last, bool force) {
  if (m_records.empty()) return;
  int a = first, b = last;
  if (first == -1) {
    FindCharactersInRect(view, band, a, b);
    if (a == m_hlFirst && b == m_hlLast && !force) return;
    if (a == -1) return;  // nothing under the band: the highlight stays
  }
  if (a == m_hlFirst && b == m_hlLast && !force) return;
  // The old run is painted away and the new one painted.
  if (m_hlFirst >= 0) PaintRange(view, dc, m_hlFirst, m_hlLast);
  PaintRange(view, dc, a, b);
  m_hlFirst = a;
  m_hlLast = b;
  m_selLast = b;
}

void SToolTex::EraseHighlight(SView* view, CDC* dc) {
  if (m_hlFirst >= 0) PaintRange(view, dc, m_hlFirst, m_hlLast);
  ClearSelection();
}

void SToolTex::RedrawSelection(ElemView* elemView, CDC* dc) {
  auto* view = dynamic_cast<SView*>(elemView);
  if (!view || m_hlFirst < 0 || !m_edited) return;
  RebuildCharacterRecords(m_edited);
  PaintRange(view, dc, m_hlFirst, m_hlLast);
}

// ---------------------------------------------------------------- mouse

bool SToolTex::EditTemplatesAt(SView* view, CDC* dc, int x, int y) {
  SDoc* doc = DocOf(view);
  if (!doc) return false;
  // A press on a text frame of a template opens the frame's own editor;
  // every other frame's editor closes (what was typed goes into it).
  bool started = false;
  for (SElem* e : doc->m_elements) {
    auto* frame = e->IsTemplate() ? dynamic_cast<CTemplate*>(e) : nullptr;
    if (!frame) continue;
    if (!started && !frame->m_erased && frame->HitTest(view, x, y, 0) && frame->m_kind == CTemplate::kText) {
      DeleteTextCursor(view, dc);
      ForgetMissingTexts(doc);
      if (m_edited && m_edited->IsBlank() && m_edited->m_redoList.empty()) m_edited = nullptr;
      if (m_pressed && m_pressed->IsBlank() && m_pressed->m_redoList.empty()) m_pressed = nullptr;
      doc->RemoveEmptyTexts();
      frame->BeginTextEdit(view);
      m_pressed = m_edited = nullptr;
      started = true;
    } else if (frame->IsEditing()) {
      frame->EndTextEdit(doc, view);
    }
  }
  return started;
}

void SToolTex::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = DocOf(view);
  if (!doc) return;
  if (EditTemplatesAt(view, dc, x, y)) return;
  STool::OnLButtonDown(view, dc, flags, x, y);
  ForgetMissingTexts(doc);
  DeleteTextCursor(view, dc);
  EraseHighlight(view, dc);
  ClearTextOnPathEditFlags(*doc);
  doc->ClearEditFlags();
  doc->DeselectAll(view);
  // An empty text left by an earlier press goes; the tool forgets it first.
  if (m_edited && m_edited->IsBlank() && m_edited->m_redoList.empty()) m_edited = nullptr;
  if (m_pressed && m_pressed->IsBlank() && m_pressed->m_redoList.empty()) m_pressed = nullptr;
  doc->RemoveEmptyTexts();

  ETextLine* text = FindTextAt(*doc, view, x, y);
  if (text) {
    m_newText = 0;
    text->m_unstarted = 0;
  } else {
    text = new ETextLine;
    doc->AppendElement(text);
    m_newText = 1;
  }
  m_edited = text;
  DcFontScope fonts(text, dc);
  text->Select(FALSE);
  text->m_editing = 1;
  // A text along a path is typed through its compound path, which is in
  // edit mode with it.
  if (SElem* compound = doc->FindCompoundPath(text)) compound->m_editing = 1;
  RebuildCharacterRecords(text);
  text->ClickAt(x, y, dc, view);
  RebuildCharacterRecords(text);
  m_selFirst = text->m_selFirst;
  m_selLast = -1;
  m_pressed = text;
}

void SToolTex::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnMouseMove(view, dc, flags, x, y);
  if (!(flags & MK_LBUTTON) || !m_pressed || m_pressed != m_edited || m_pressed->GetCount() < 2) return;
  ForgetMissingTexts(DocOf(view));
  if (!m_pressed) return;
  const int n = static_cast<int>(m_records.size());
  if (m_selFirst < 0 || m_selFirst >= n - 1) return;
  // From the anchor cell's left edge to the pointer, over the cell's height
  // stretched to the pointer.
  const CRect cell = CellOf(view, m_selFirst);
  CRect band(cell.left, std::min(cell.top, y), x, std::max(cell.bottom, y));
  band.NormalizeRect();
  m_lineCount = m_pressed->GetLineCount();
  UpdateHighlight(view, dc, band, -1, -1, false);
}

void SToolTex::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_edited && DocOf(view)) ShowTextCursor(*DocOf(view), view, dc, false, true);
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolTex::OnLButtonDblClk(SView* view, CDC* dc, UINT /*flags*/, int x, int y) {
  SDoc* doc = DocOf(view);
  ForgetMissingTexts(doc);
  if (!m_edited) return;
  // Laying the text out again takes its size, slant and placing away: one
  // undo step ("Transformation sur le texte", as the command that does the
  // same) gives them back. A text not typed into yet has nothing to keep.
  if (doc && !m_newText && m_edited->GetCount() > 1 &&
      std::find(doc->m_elements.begin(), doc->m_elements.end(), m_edited) != doc->m_elements.end()) {
    doc->SaveElementForUndo(m_edited, false, kUndoTextTransformation, true);
    doc->SetModified(TRUE);
  }
  DeleteTextCursor(view, dc);
  DcFontScope fonts(m_edited, dc);
  m_edited->ResetLayout(dc, view);
  const CPoint p = view->DevToDoc(x, y);
  TextSettings().transform.m02 = p.x;
  TextSettings().transform.m12 = p.y;
  m_edited->UpdateCaret(view, dc, 0);
  view->InvalidateArea(nullptr, TRUE);
}

void SToolTex::Reset(SView*) {}

void SToolTex::AfterHScroll(SView* view, CDC*, int dx) {
  if (!m_edited || dx <= 0 || !view) return;
  view->InvalidateArea(nullptr, TRUE);
}

void SToolTex::Deactivate(SView* view, CDC* dc) {
  STool::Deactivate(view, dc);
  if (!view) return;
  if (SDoc* doc = DocOf(view))
    for (SElem* e : doc->m_elements)
      if (auto* frame = e->IsTemplate() ? dynamic_cast<CTemplate*>(e) : nullptr)
        if (frame->IsEditing()) frame->EndTextEdit(doc, view);
  ForgetMissingTexts(DocOf(view));
  ClearSelection();
  m_edited = nullptr;
  DeleteTextCursor(view, dc);
  SDoc* doc = DocOf(view);
  if (!doc) return;
  if (m_pressed && m_pressed->IsBlank() && m_pressed->m_redoList.empty()) m_pressed = nullptr;
  doc->RemoveEmptyTexts();
  ForgetMissingTexts(doc);
}

// ---------------------------------------------------------------- keyboard

void SToolTex::OnChar(SView* view, CDC* dc, UINT ch, UINT repeat, UINT flags) {
  STool::OnChar(view, dc, ch, repeat, flags);
  // Of the control characters keys send, backspace, tab and the line break
  // edit the text; the others (Escape's among them) are no letters of a
  // sign: typed, they would stand in it as empty boxes, and be cut so.
  const UINT code = ch & 0xFF;
  if (code < 0x20 && code != 8 && code != 9 && code != kCodeReturn) return;
  SDoc* doc = DocOf(view);
  ForgetMissingTexts(doc);
  if (!m_edited || !doc) return;
  if (m_newText) {
    // The new text joins the undo history once, before its first
    // character: undoing that step takes the whole text away.
    doc->RecordTextInsertion(m_edited);
    m_newText = 0;
  }
  if (SElem* compound = CompoundOfEdited(view)) {
    EditOnPath(view, dc, compound, [&](ETextLine& source) { source.TypeAtCaret(view, dc, static_cast<int>(ch & 0xFF)); });
    return;
  }
  if (dc) dc->SetROP2(R2_COPYPEN);
  DcFontScope fonts(m_edited, dc);
  m_edited->TypeAtCaret(view, dc, static_cast<int>(ch & 0xFF));
  m_edited->RecalcBounds(1);
  doc->SetModified(TRUE);
}

void SToolTex::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  STool::OnKeyDown(view, dc, key, repeat, flags);
  if (key == VK_INSERT) {
    InsertModeOn = !InsertModeOn;  // typing inserts or overwrites
    return;
  }
  ForgetMissingTexts(DocOf(view));
  if (!m_edited) return;
  if (SElem* compound = CompoundOfEdited(view)) {
    const bool ctrl = g_ctrlDown;
    int first = -1, last = -1;
    if (!ctrl) {
      OrderedSelection(first, last);
      m_records.clear();
      m_selFirst = m_selLast = m_hlFirst = m_hlLast = -1;
    }
    EditOnPath(view, dc, compound, [&](ETextLine& source) {
      source.m_selFirst = first;
      source.m_selLast = last;
      source.HandleEditKey(view, dc, static_cast<int>(key), ctrl);
      source.m_selFirst = source.m_selLast = -1;
    });
    return;
  }
  DcFontScope fonts(m_edited, dc);
  if (g_ctrlDown) {
    m_edited->HandleEditKey(view, dc, static_cast<int>(key), true);
    return;
  }
  m_records.clear();
  int first = -1, last = -1;
  OrderedSelection(first, last);
  m_edited->m_selFirst = first;
  m_edited->m_selLast = last;
  m_selFirst = m_selLast = m_hlFirst = m_hlLast = -1;
  const int before = m_edited->GetCount();
  m_edited->HandleEditKey(view, dc, static_cast<int>(key), false);
  m_edited->m_selFirst = m_edited->m_selLast = -1;
  if (m_edited->GetCount() != before) {
    m_edited->RecalcBounds(1);
    if (SDoc* doc = DocOf(view)) doc->SetModified(TRUE);
  }
}

// ---------------------------------------------------------------- edit and style

ETextLine* SToolTex::CopySelectedCharacters() const {
  int first, last;
  if (!m_edited || !OrderedSelection(first, last)) return nullptr;
  auto* clone = static_cast<ETextLine*>(m_edited->Clone());
  clone->Chars().clear();
  for (int i = first; i <= last && i < m_edited->GetCount(); ++i) clone->Chars().push_back(m_edited->Char(i));
  clone->RecalcBounds(1);
  clone->m_caret = 0;
  clone->m_editing = 0;
  return clone;
}

void SToolTex::DeleteSelection(SView* view, CDC* dc) {
  int first, last;
  if (!m_edited || !OrderedSelection(first, last)) return;
  EraseHighlight(view, dc);
  if (SElem* compound = CompoundOfEdited(view)) {
    EditOnPath(view, dc, compound, [&](ETextLine& source) {
      source.DeleteChars(view, dc, first, last);
      source.m_caret = std::min(first, source.GetCount() - 1);
      source.SelectChar(source.m_caret);
    });
    return;
  }
  DcFontScope fonts(m_edited, dc);
  m_edited->DeleteChars(view, dc, first, last);
  m_edited->m_caret = std::min(first, m_edited->GetCount() - 1);
  // What is typed or pasted next goes where the letter after the cut now
  // stands, not where the first cut letter stood (a kerned pair moves it).
  m_edited->SelectChar(m_edited->m_caret);
  m_edited->RecalcBounds(1);
  if (SDoc* doc = DocOf(view)) doc->SetModified(TRUE);
  ClearSelection();
  if (view) view->InvalidateArea(nullptr, TRUE);
}

// Pasted characters go in at the caret, or in place of the highlighted ones;
// typeAll types them.  With caretBack the caret returns to where the paste
// began.
void SToolTex::PasteAtCaret(SView* view, CDC* dc, const std::function<void(ETextLine&)>& typeAll, bool caretBack) {
  SDoc* doc = DocOf(view);
  if (!m_edited || !doc) return;
  int first = -1, last = -1;
  const bool replace = OrderedSelection(first, last);
  int p = replace ? first : m_edited->m_caret;
  if (p < 0) return;
  if (m_newText) {
    doc->RecordTextInsertion(m_edited);
    m_newText = 0;
  }
  if (SElem* compound = CompoundOfEdited(view)) {
    if (replace) EraseHighlight(view, dc);
    ClearSelection();
    EditOnPath(view, dc, compound, [&](ETextLine& source) {
      if (replace) source.DeleteChars(view, dc, first, last);
      p = std::clamp(p, 0, source.GetCount() - 1);
      source.m_caret = p;
      source.SelectChar(p);
      typeAll(source);
      if (caretBack) source.m_caret = std::min(p, source.GetCount() - 1);
    });
    return;
  }
  DeleteTextCursor(view, dc);
  DcFontScope fonts(m_edited, dc);
  if (replace) {
    EraseHighlight(view, dc);
    m_edited->DeleteChars(view, dc, first, last);
  }
  p = std::clamp(p, 0, m_edited->GetCount() - 1);
  // The typing point moves to p with the style of the character there.
  m_edited->m_caret = p;
  m_edited->SelectChar(p);
  m_edited->StoreCaretCharStyle();
  m_edited->UpdateCaret(view, dc, 0);
  typeAll(*m_edited);
  ClearSelection();
  m_edited->RecalcBounds(1);
  if (caretBack) m_edited->m_caret = std::min(p, m_edited->GetCount() - 1);
  m_edited->StoreCaretCharStyle();
  m_edited->UpdateCaret(view, dc, 0);
  doc->SetModified(TRUE);
  if (view) view->InvalidateArea(nullptr, TRUE);
}

void SToolTex::PasteText(SView* view, CDC* dc, const std::string& bytes) {
  ForgetMissingTexts(DocOf(view));
  PasteAtCaret(
      view, dc, [&](ETextLine& target) {
        for (unsigned char c : bytes) target.TypeAtCaret(view, dc, c);
      },
      true);
}

void SToolTex::PasteStyledText(SView* view, CDC* dc, const std::vector<StyledChar>& chars) {
  ForgetMissingTexts(DocOf(view));
  if (chars.empty()) return;
  PasteAtCaret(
      view, dc, [&](ETextLine& target) {
        for (const StyledChar& c : chars) {
          if (c.code == 13)
            target.TypeAtCaret(view, dc, 13);
          else
            target.TypeStyledChar(view, dc, c.code, c.lf, c.fontName, c.color, c.height);
        }
      },
      false);
}

void SToolTex::SetItalic(SView* view, CDC* dc, bool on) {
  if (!m_edited) return;
  DeleteTextCursor(view, dc);
  int first, last;
  SElem* compound = CompoundOfEdited(view);
  if (compound && OrderedSelection(first, last)) {
    EditOnPath(view, dc, compound, [&](ETextLine& source) { source.SetItalicRange(view, first, last, on ? 1 : 0); });
  } else if (OrderedSelection(first, last)) {
    m_edited->SetItalicRange(view, first, last, on ? 1 : 0);
    m_edited->RecalcBounds(1);
    if (SDoc* doc = DocOf(view)) doc->SetModified(TRUE);
  }
  // Characters typed from now on follow the choice.
  m_edited->m_curItalic = on ? 1 : 0;
  m_edited->m_curLf.lfItalic = on ? 1 : 0;
  TextSettings().trueTypeFont.lfItalic = on ? 1 : 0;
  if (view) view->InvalidateArea(nullptr, TRUE);
}

void SToolTex::SetUnderline(SView* view, CDC* dc, bool on) {
  if (!m_edited) return;
  DeleteTextCursor(view, dc);
  int first, last;
  SElem* compound = CompoundOfEdited(view);
  if (compound && OrderedSelection(first, last)) {
    EditOnPath(view, dc, compound, [&](ETextLine& source) { source.SetUnderlineRange(first, last, on ? 1 : 0); });
  } else if (OrderedSelection(first, last)) {
    m_edited->SetUnderlineRange(first, last, on ? 1 : 0);
    if (SDoc* doc = DocOf(view)) doc->SetModified(TRUE);
  }
  m_edited->m_curUnderline = on ? 1 : 0;
  m_edited->m_curLf.lfUnderline = on ? 1 : 0;
  TextSettings().trueTypeFont.lfUnderline = on ? 1 : 0;
  if (view) view->InvalidateArea(nullptr, TRUE);
}

bool SToolTex::IsSelectionItalic() const {
  if (!m_edited) return true;
  int first, last;
  if (!OrderedSelection(first, last)) return m_edited->m_curItalic != 0;
  for (int i = first; i <= last && i < m_edited->GetCount(); ++i)
    if (!m_edited->Char(i).lf.lfItalic) return false;
  return true;
}

bool SToolTex::IsSelectionUnderlined() const {
  if (!m_edited) return true;
  int first, last;
  if (!OrderedSelection(first, last)) return m_edited->m_curUnderline != 0;
  for (int i = first; i <= last && i < m_edited->GetCount(); ++i)
    if (!m_edited->Char(i).lf.lfUnderline) return false;
  return true;
}

namespace {

// Each of t's characters first..last but line breaks typed again over itself
// in the font given, keeping its place, size and colours.
void RetypeInFont(SView* view, CDC* dc, ETextLine& t, int first, int last, int trueType, const CString& fontName,
                  const LOGFONTA& lf) {
  const int caret = t.m_caret;
  const double spacing = TextSettings().letterSpacing;
  for (int i = first; i <= last && i < t.GetCount() - 1; ++i) {
    const CCaractere c = t.Char(i);
    if (c.code == kCodeReturn) continue;  // a line break keeps its own
    t.m_caret = i;
    t.m_currentTransform = c.transform;
    t.m_curLf = trueType ? lf : c.lf;
    t.m_curTrueType = trueType ? 1 : 0;
    t.m_curFontName = fontName;
    t.m_curItalic = c.lf.lfItalic ? 1 : 0;
    t.m_curUnderline = c.lf.lfUnderline;
    t.m_curPenColor = c.penColor;
    t.m_curFillColor = c.fillColor;
    t.m_curBrushStyle = c.brushStyle;
    t.m_curBrushHatch = c.brushHatch;
    t.m_curPenStyle = c.penStyle;
    t.m_curPenWidth = c.penWidth;
    t.m_curScriptState = c.scriptState;
    TextSettings().letterSpacing = c.letterSpacing;
    t.TypeChar(1, view, dc, c.code, i, 0, 1, 0);
    // A font chosen is the letter's own, even the replacement of a missing one.
    if (i < t.GetCount()) {
      t.Char(i).replacedFontName.Empty();
      t.Char(i).replacementName.Empty();
    }
  }
  TextSettings().letterSpacing = spacing;
  t.m_caret = std::clamp(caret, 0, t.GetCount() - 1);
  t.SelectChar(t.m_caret);
}

}  // namespace

bool SToolTex::ApplyFontToSelection(SView* view, CDC* dc, int trueType, const CString& fontName, const LOGFONTA& lf) {
  int first, last;
  if (!m_edited || !OrderedSelection(first, last)) return false;
  if (SElem* compound = CompoundOfEdited(view)) {
    // Along a path the text the path carries takes the font; the letters
    // shown are laid out again from it.
    EditOnPath(view, dc, compound,
               [&](ETextLine& source) { RetypeInFont(view, dc, source, first, last, trueType, fontName, lf); });
    return true;
  }
  DeleteTextCursor(view, dc);
  {
    DcFontScope fonts(m_edited, dc);
    RetypeInFont(view, dc, *m_edited, first, last, trueType, fontName, lf);
  }
  m_edited->RecalcBounds(1);
  RebuildCharacterRecords(m_edited);
  if (SDoc* doc = DocOf(view)) doc->SetModified(TRUE);
  if (view) view->InvalidateArea(nullptr, TRUE);
  return true;
}

bool SToolTex::IsScriptMode(int mode) const {
  if (!m_edited) return false;
  int first, last;
  if (!OrderedSelection(first, last)) return m_edited->m_curScriptState == mode;
  bool any = false;
  for (int i = first; i <= last && i < m_edited->GetCount() - 1; ++i) {
    const CCaractere& c = m_edited->Char(i);
    if (c.code == kCodeReturn) continue;
    if (c.scriptState != mode) return false;
    any = true;
  }
  return any;
}

bool SToolTex::SetScriptMode(SView* view, CDC* dc, int mode) {
  if (!m_edited || (mode != 1 && mode != 2) || m_edited->GetCount() == 0) return false;
  if (SElem* compound = CompoundOfEdited(view)) {
    // Along a path the change is made on the text the path carries; the
    // letters shown are laid out again from it.
    bool changed = false;
    EditOnPath(view, dc, compound, [&](ETextLine& source) { changed = SwitchScriptMode(view, dc, source, mode); });
    return changed;
  }
  DeleteTextCursor(view, dc);
  bool changed;
  {
    DcFontScope fonts(m_edited, dc);
    changed = SwitchScriptMode(view, dc, *m_edited, mode);
  }
  m_edited->RecalcBounds(1);
  RebuildCharacterRecords(m_edited);
  if (SDoc* doc = DocOf(view)) {
    if (changed) doc->SetModified(TRUE);
    ShowTextCursor(*doc, view, dc, false, false);
  }
  if (view) view->InvalidateArea(nullptr, TRUE);
  return changed;
}

bool SToolTex::SwitchScriptMode(SView* view, CDC* dc, ETextLine& t, int mode) {
  if (t.GetCount() == 0) return false;
  const double spacing = TextSettings().letterSpacing;
  auto toggle = [&](int i) {
    if (mode == 2)
      t.ToggleSubscript(i);
    else
      t.ToggleSuperscript(i);
  };
  // Switched, then typed again over the old letter in its new size and
  // place: the rest of the line follows its new width.
  auto switchLetter = [&](int i) {
    const CCaractere old = t.Char(i);
    toggle(i);
    const CCaractere now = t.Char(i);
    t.Char(i) = old;
    t.m_caret = i;
    t.m_currentTransform = now.transform;
    t.m_curScriptState = now.scriptState;
    TextSettings().letterSpacing = old.letterSpacing;
    t.TypeChar(1, view, dc, old.code, i, 0, 1, 0);
  };
  const int end = t.GetCount() - 1;  // the place typing goes on from
  bool changed = false;
  int first, last;
  if (OrderedSelection(first, last)) {
    const int caret = t.m_caret;
    bool all = true;
    for (int i = first; i <= last && i < end; ++i)
      if (t.Char(i).code != kCodeReturn && t.Char(i).scriptState != mode) all = false;
    for (int i = first; i <= last && i < end; ++i) {
      const CCaractere& c = t.Char(i);
      if (c.code == kCodeReturn) continue;
      if (all ? c.scriptState != mode : c.scriptState != 0) continue;
      switchLetter(i);
      changed = true;
    }
    t.m_caret = std::clamp(caret, 0, t.GetCount() - 1);
    t.SelectChar(t.m_caret);
  } else {
    const int caret = std::clamp(t.m_caret, 0, end);
    t.StoreCaretCharStyle();
    const bool letter = caret < end && t.Char(caret).code != kCodeReturn;
    const int state = t.Char(caret).scriptState;
    if (letter) {
      // A letter in the other mode stays as it is.
      if (state == 0 || state == mode) {
        switchLetter(caret);
        changed = true;
      }
    } else {
      // Where typing goes on: one mode at a time.
      const CCaractere old = t.Char(caret);
      if (state != 0 && state != mode) {
        if (state == 2)
          t.ToggleSubscript(caret);
        else
          t.ToggleSuperscript(caret);
      }
      toggle(caret);
      const CCaractere now = t.Char(caret);
      // A line break inside the text keeps its place; the end of the text
      // carries the mode on.
      if (caret < end) t.Char(caret) = old;
      t.m_curScriptState = now.scriptState;
      t.m_currentTransform = now.transform;
    }
    t.m_caret = caret;
  }
  TextSettings().letterSpacing = spacing;
  return changed;
}
