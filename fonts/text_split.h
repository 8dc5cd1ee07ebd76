// Splitting texts without moving a letter: each selected text becomes one
// text per drawable character, per word or per line, as one undo step each.
#pragma once

class SDoc;
class DocView;
class CDC;

namespace fonts {

inline constexpr unsigned kStrUndoSplitText = 33344;  // "Séparer le texte en caractère"

// Each returns the number of pieces made.
int SplitTextIntoCharacters(SDoc& doc, CDC* dc);
int SplitText(SDoc& doc, CDC* dc, int byWord);

}  // namespace fonts
