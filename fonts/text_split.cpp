/*
 * Cuts each selected text into new texts built from copies of its characters, which keep their
 * transforms. Both splitters gather the selected texts, save each one for undo, then fill pieces
 * that finish with an end-of-text character and hand them to AddPiece, which passes ownership to
 * the document. The save comes before the pieces of that text are added, because they join its
 * undo step.
 */
#include "fonts/text_split.h"

#include <memory>
#include <vector>

#include "document/doc.h"
#include "text/text_line.h"

namespace fonts {

namespace {

constexpr int kEndOfText = 1;
constexpr int kReturn = 13;

// Gathered into a separate list because the callers add elements to the document while they loop.
std::vector<ETextLine*> SelectedTexts(SDoc& doc) {
  std::vector<ETextLine*> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsSelected() && e->IsTextLine())
      if (ETextLine* t = e->GetTextLine()) out.push_back(t);
  return out;
}

// Adds the piece to the step of its text: undoing the split takes the pieces
// away and gives the text back.
void AddPiece(SDoc& doc, std::unique_ptr<ETextLine> piece) {
  piece->RecalcBounds(TRUE);
  piece->m_stepNumber = 0;
  piece->Select(FALSE);
  doc.AddElement(piece.release(), false);
}

}  // namespace

int SplitTextIntoCharacters(SDoc& doc, CDC* dc) {
  int pieces = 0;
  for (ETextLine* text : SelectedTexts(doc)) {
    doc.SaveElementForUndo(text, true, kStrUndoSplitText, true);
    for (int i = 0; i + 1 < text->GetCount(); ++i) {
      CCaractere& c = text->Char(i);
      if (!text->IsDrawableChar(c)) continue;
      auto piece = std::make_unique<ETextLine>();
      piece->Chars().push_back(c);
      CCaractere end = c;
      end.code = kEndOfText;
      const double advance = text->GetAdvanceWithTabs(c.code, dc, c, TRUE, TRUE);
      // The end mark is a copy of the letter, moved along its baseline by the advance cut to whole
      // units: 812.7 becomes 812.
      ETextLine::SlideCharAlongBaseline(end, static_cast<double>(static_cast<int>(advance)));
      piece->Chars().push_back(end);
      piece->ClearOutlinesOfChar(piece->Char(0));
      AddPiece(doc, std::move(piece));
      ++pieces;
    }
  }
  return pieces;
}

int SplitText(SDoc& doc, CDC* /*dc*/, int byWord) {
  int pieces = 0;
  for (ETextLine* text : SelectedTexts(doc)) {
    doc.SaveElementForUndo(text, true, kStrUndoSplitText, true);
    auto piece = std::make_unique<ETextLine>();
    for (int i = 0; i < text->GetCount(); ++i) {
      CCaractere& c = text->Char(i);
      if (text->IsDrawableChar(c)) {
        piece->Chars().push_back(c);
        piece->ClearOutlinesOfChar(piece->Char(0));
        continue;
      }
      // Inside a line a space or tab is left out; it ends a word.
      if (!byWord && c.code != kEndOfText && c.code != kReturn) continue;
      // In "AB\r\rCD" the first return closes AB and the second finds the piece empty, so no empty
      // text is added.
      if (piece->GetCount() == 0) continue;
      // Copying the separator leaves the end mark where the space, return or text end stood.
      CCaractere end = c;
      end.code = kEndOfText;
      piece->Chars().push_back(end);
      AddPiece(doc, std::move(piece));
      piece = std::make_unique<ETextLine>();
      ++pieces;
    }
  }
  return pieces;
}

}  // namespace fonts
